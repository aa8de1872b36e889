#pragma once
// Flash_H8: loads a firmware image into a panel through its serial boot loader.
//
// Three phases over one open port: a small programming kernel is sent into the panel, the
// kernel erases the flash sector by sector, then the image is written in blocks of 128
// bytes, each with its address. Frames are raw bytes with 8-bit sums; every reply is two
// bytes, [phase, status]. Each exchange writes a frame and waits, keeping the interface
// alive, until two bytes have come or the reply time-out has passed.
#include "HostError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace varnel {
class Link;
}

namespace flashor {

inline constexpr char kArchivoKernel[] = "down2633.ker";

// The three bars of the transfer page.
enum class Barra { Kernel, Borrado, Grabar }; // pBarKernel, pBarBorrado, pBarGrabar

// What the transfer shows of itself.
class FlashView {
public:
    virtual ~FlashView() = default;
    // A message of the string table in a box with only OK; `detalle`, when given, follows
    // the text on a line of its own.
    virtual void mostrarMensaje(int id, const QString &detalle = {}) = 0;
    // Range and value of one bar.
    virtual void barra(Barra barra, int minimo, int maximo, int valor) = 0;
};

class Flash_H8 {
public:
    static constexpr int kTiempoRespuesta = 10000; // ms, per exchange
    static constexpr qint32 kBaudios = 38400;
    static constexpr int kBloque = 128;
    static constexpr int kUltimoSector = 11;
    static constexpr qint64 kInicioSinBootSector = 0x8000;
    static constexpr qint64 kMaxKernel = 0xFFFF;        // the header holds 16 bits of count
    static constexpr qint64 kFinDirecciones = 0x1000000; // 24-bit addresses

    // UploadKernel
    enum ResultadoKernel { KernelFallo = 0, KernelResidente = 1, KernelRechazado = 2,
                           KernelNoConfirmado = 3, KernelCargado = 4 };
    // EraseFlash
    enum ResultadoBorrado { BorradoHecho = 0, BorradoFallo = 1, BorradoFallo31 = 2 };
    // ProgramFlash
    enum ResultadoGrabar { Grabado = 0, CabeceraRechazada = 1, BloqueRechazado = 2 };

    // `carpetaPrograma` holds the kernel file.
    Flash_H8(varnel::Link &puerto, FlashView &vista, QString carpetaPrograma);

    void setTiempoRespuesta(int ms) { tiempoRespuesta_ = ms; }
    int tiempoRespuesta() const { return tiempoRespuesta_; }
    // The boot-sector option (tmpCheckbox): also erase sector 0 and program from address 0.
    void setBootSector(bool on) { bootSector_ = on; }
    bool bootSector() const { return bootSector_; }

    // The port at 38400 8N1 without handshake, RTS and DTR raised. Throws HostError.
    static void abrirPuerto(varnel::Link &puerto);
    // RTS and DTR lowered, then closed; harmless when closed.
    static void cerrarPuerto(varnel::Link &puerto);
    // Opens the boot port; a fault is shown by ShowPortError, the port is closed, and false.
    bool abrirPuertoArranque();

    // The whole transfer of an image; true when it was programmed. Every failure shows its
    // message; a fault (file or port) also closes the port.
    bool TransferFirmware(const QString &imagen);
    int UploadKernel(const QString &archivoKernel);
    int EraseFlash();
    int ProgramFlash(const QString &imagen);

    // 1039 for an invalid port, 1040 for a port in use, 1041 for anything else; a refused
    // permission carries the link's word on the dialout group.
    void ShowPortError(const varnel::HostError &fallo);

    // Whether an image of `longitud` bytes has something to program and fits the addresses.
    static bool imagenValida(qint64 longitud, bool bootSector);

private:
    struct Respuesta {
        quint8 fase = 0;
        quint8 estado = 0;
    };
    // Writes a frame and waits for its reply; nullopt on a time-out.
    std::optional<Respuesta> intercambio(const QByteArray &trama);
    void enviar(const QByteArray &bytes);
    void barra(Barra b, int minimo, int maximo, int valor) { vista_.barra(b, minimo, maximo, valor); }
    int transferir(const QString &imagen);

    varnel::Link &puerto_;
    FlashView &vista_;
    QString carpetaPrograma_;
    int tiempoRespuesta_ = kTiempoRespuesta;
    bool bootSector_ = false;
};

// The 8-bit sum of the bytes.
quint8 suma8(const QByteArray &bytes);

} // namespace flashor
