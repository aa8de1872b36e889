/*
 * Drives the panel's boot loader over a serial link. transferir checks the image size, then runs
 * UploadKernel, EraseFlash and ProgramFlash in that order. Each phase is built on intercambio,
 * which sends one frame and returns the two-byte reply, or nothing on a time-out. Progress goes to
 * the FlashView bars and messages to its box. Port and file faults travel as HostError up to
 * TransferFirmware, which shows them, closes the port and lifts the busy pointer. The reply
 * time-out and the boot-sector option are object state read during every transfer.
 */
#include "Flash_H8.h"

#include "EventWait.h"
#include "Link.h"
#include "Textos.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace flashor {

// Off by default: QT_LOGGING_RULES="varnel.boot*=true" shows every frame and failure.
Q_LOGGING_CATEGORY(lcBoot, "varnel.boot", QtCriticalMsg)

using varnel::HostError;

namespace {
// Byte values of the loader protocol as the code below uses them: the first bytes of frames sent,
// and the phase and status bytes of replies.
constexpr char kDespertar = 0x01;
constexpr char kConsulta = 0x02;
constexpr quint8 kFaseKernel = 0x02;
constexpr quint8 kFaseBorrado = 0x03;
constexpr quint8 kFaseGrabar = 0x04;
constexpr quint8 kKernelResidente = 0x20;
constexpr quint8 kCabeceraAceptada = 0x02;
constexpr quint8 kCabeceraRechazada = 0x12;
constexpr quint8 kKernelAceptado = 0x03;
constexpr quint8 kSectorBorrado = 0x01;
constexpr quint8 kBorradoFallo = 0x11;
constexpr quint8 kBorradoFallo31 = 0x31;
constexpr quint8 kAceptado = 0x01;

// The busy pointer for the length of a transfer; restored before any message shows.
class CursorOcupado {
public:
    // Only a QGuiApplication has a cursor to change; under a plain QCoreApplication, or with no
    // application, the pointer is left alone and activo_ stays false.
    CursorOcupado() : activo_(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (activo_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursorOcupado() { quitar(); }
    // Clearing activo_ makes a second call restore nothing, such as the destructor after an
    // explicit quitar, so the override stack is popped once only.
    void quitar()
    {
        if (activo_)
            QGuiApplication::restoreOverrideCursor();
        activo_ = false;
    }

private:
    bool activo_;
};

HostError falloArchivo(const QFile &file)
{
    return HostError::runtime(HostError::FileNotFound,
                              QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
}

// A short read, including an end of file before n bytes, throws the same FileNotFound error as a
// failed open, so callers never get a partial buffer.
QByteArray leer(QFile &file, qint64 n)
{
    const QByteArray bytes = file.read(n);
    if (bytes.size() != n)
        throw falloArchivo(file);
    return bytes;
}

// Blocks of a remainder, rounded to the nearest whole number with halves to even.
int bloquesRedondeados(qint64 restante)
{
    // With kBloque 128 the halfway point is 64. 320 bytes give q 2, r 64 and an even q, so 2
    // blocks. 448 bytes give q 3 and r 64 with an odd q, so 4. 300 bytes give q 2 and r 44, so 2.
    const qint64 q = restante / Flash_H8::kBloque;
    const qint64 r = restante % Flash_H8::kBloque;
    const qint64 mitad = Flash_H8::kBloque / 2;
    return int(q + ((r > mitad || (r == mitad && q % 2 == 1)) ? 1 : 0));
}
} // namespace

// Adds each byte as unsigned and wraps modulo 256, so the hex bytes F0 and 20 sum to 10. Every
// checksum of the kernel and image frames uses it.
quint8 suma8(const QByteArray &bytes)
{
    quint8 s = 0;
    for (char c : bytes)
        s = quint8(s + quint8(c));
    return s;
}

Flash_H8::Flash_H8(varnel::Link &puerto, FlashView &vista, QString carpetaPrograma)
    : puerto_(puerto), vista_(vista), carpetaPrograma_(std::move(carpetaPrograma))
{
}

// The rate is set before open so the port starts at 38400; RTS and DTR are raised only once it is
// open.
void Flash_H8::abrirPuerto(varnel::Link &puerto)
{
    puerto.setBaudRate(kBaudios);
    puerto.open();
    puerto.setRtsDtr(true);
}

void Flash_H8::cerrarPuerto(varnel::Link &puerto)
{
    puerto.setRtsDtr(false);
    puerto.close();
}

// Closing after a failed open keeps a half-opened port from staying held with its lines raised.
bool Flash_H8::abrirPuertoArranque()
{
    try {
        abrirPuerto(puerto_);
        return true;
    } catch (const HostError &e) {
        ShowPortError(e);
        cerrarPuerto(puerto_);
        return false;
    }
}

void Flash_H8::ShowPortError(const HostError &fallo)
{
    qCWarning(lcBoot) << "port fault:" << fallo.number() << fallo.description();
    switch (fallo.number()) {
    case HostError::InvalidPortNumber: vista_.mostrarMensaje(kTxtInvalidPort); break;
    case HostError::PortAlreadyOpen: vista_.mostrarMensaje(kTxtPortAlreadyOpen); break;
    case HostError::PermissionDenied: vista_.mostrarMensaje(kTxtCommunicationError, fallo.description()); break;
    default: vista_.mostrarMensaje(kTxtCommunicationError); break;
    }
}

// Without the boot sector the image is programmed from 0x8000, so it must be longer than that:
// 0x8000 bytes is refused and 0x8001 passes. The upper bound admits an image of exactly 0x1000000
// bytes.
bool Flash_H8::imagenValida(qint64 longitud, bool bootSector)
{
    const qint64 inicio = bootSector ? 0 : kInicioSinBootSector;
    return longitud > inicio && longitud <= kFinDirecciones;
}

void Flash_H8::enviar(const QByteArray &bytes)
{
    qCDebug(lcBoot) << "send" << bytes.size() << "bytes:" << bytes.left(16).toHex(' ');
    puerto_.write(bytes);
}

std::optional<Flash_H8::Respuesta> Flash_H8::intercambio(const QByteArray &trama)
{
    // A reply that came after its own wait had ended must not answer this frame.
    const QByteArray viejo = puerto_.read(-1);
    if (!viejo.isEmpty())
        qCDebug(lcBoot) << "dropped stale bytes" << viejo.toHex(' ');
    enviar(trama);
    QByteArray llegado;
    // The predicate is checked each time readyRead or stateChanged fires. It ends the wait once
    // two bytes are in hand or the port has closed; otherwise the wait lasts tiempoRespuesta_ ms.
    varnel::EventWait espera(tiempoRespuesta_);
    espera.wakeOn(&puerto_, &varnel::Link::readyRead).wakeOn(&puerto_, &varnel::Link::stateChanged);
    espera.until([&] {
        if (llegado.size() < 2 && puerto_.isOpen())
            llegado += puerto_.read(-1); // bytes after the first two of this batch are dropped
        return llegado.size() >= 2 || !puerto_.isOpen();
    });
    // A port closed under the exchange is thrown rather than treated as a time-out, so
    // TransferFirmware shows a port error and closes the port.
    if (!puerto_.isOpen())
        throw HostError::runtime(HostError::PortNotOpen, QStringLiteral("The port closed during an exchange"));
    if (llegado.size() < 2) {
        qCDebug(lcBoot) << "time-out after" << trama.left(6).toHex(' ') << "with" << llegado.toHex(' ');
        return std::nullopt;
    }
    qCDebug(lcBoot) << "reply" << llegado.left(2).toHex(' ');
    return Respuesta{quint8(llegado[0]), quint8(llegado[1])};
}

int Flash_H8::UploadKernel(const QString &archivoKernel)
{
    intercambio(QByteArray(1, kDespertar)); // the loader's answer to the wake means nothing
    // The loader must answer the query in the kernel phase. Status kKernelResidente means a kernel
    // is already running, and the upload is skipped.
    const auto consulta = intercambio(QByteArray(1, kConsulta));
    if (!consulta || consulta->fase != kFaseKernel)
        return KernelFallo;
    if (consulta->estado == kKernelResidente) {
        barra(Barra::Kernel, 0, 100, 100); // a bar with no count of its own, full
        return KernelResidente;
    }

    QFile file(archivoKernel);
    if (!file.open(QIODevice::ReadOnly))
        throw falloArchivo(file);
    // The first four bytes are a big-endian offset to the kernel code. For example, 00 00 00 10
    // puts the kernel at byte 16, and its count is the file size less 16.
    const QByteArray inicio = leer(file, 4);
    const quint32 desplazamiento = (quint32(quint8(inicio[0])) << 24) | (quint32(quint8(inicio[1])) << 16) |
                                   (quint32(quint8(inicio[2])) << 8) | quint32(quint8(inicio[3]));
    // Offsets from 0x80000000 up throw an overflow before they are used as a signed file position.
    if (desplazamiento >= 0x80000000u)
        throw HostError::overflow();
    const qint64 longitud = file.size();
    // The header holds only 16 bits of count, and an offset past the end leaves no kernel.
    if (qint64(desplazamiento) > longitud || longitud - qint64(desplazamiento) > kMaxKernel) {
        qCWarning(lcBoot) << "kernel refused: offset" << desplazamiento << "in a file of" << longitud << "bytes";
        return KernelFallo;
    }
    const int cuenta = int(longitud - desplazamiento);
    barra(Barra::Kernel, 0, cuenta, 0);
    if (!file.seek(desplazamiento))
        throw falloArchivo(file);

    // Header frame: count high byte, low byte, then their 8-bit sum. A count of 0x1234 gives 12 34
    // 46.
    const quint8 alto = quint8(cuenta >> 8), bajo = quint8(cuenta & 0xFF);
    QByteArray cabecera;
    cabecera += char(alto);
    cabecera += char(bajo);
    cabecera += char(quint8(alto + bajo));
    const auto r = intercambio(cabecera);
    if (!r || r->fase != kFaseKernel)
        return KernelFallo;
    if (r->estado == kCabeceraRechazada)
        return KernelRechazado;
    if (r->estado != kCabeceraAceptada)
        return KernelFallo;

    // The running sum covers every kernel byte and is sent alone, after the last block, as the
    // final frame.
    quint8 suma = 0;
    int valor = 0;
    for (int restante = cuenta; restante > 0;) {
        const int n = std::min(restante, kBloque);
        const QByteArray trozo = leer(file, n);
        suma = quint8(suma + suma8(trozo));
        // The bar advances only while more than one block remains, so the last block shows only
        // when the final acknowledgement fills the bar.
        if (restante > kBloque) {
            valor += kBloque;
            barra(Barra::Kernel, 0, cuenta, valor);
        }
        restante -= n;
        enviar(trozo); // back to back: the loader acknowledges only the whole kernel
    }
    file.close();
    const auto fin = intercambio(QByteArray(1, char(suma)));
    if (!fin)
        return KernelFallo;
    // Only a kernel-phase reply with a status other than kKernelAceptado counts as unconfirmed;
    // any other two-byte reply ends as KernelCargado.
    if (fin->fase == kFaseKernel && fin->estado != kKernelAceptado)
        return KernelNoConfirmado;
    barra(Barra::Kernel, 0, cuenta, cuenta);
    return KernelCargado;
}

int Flash_H8::EraseFlash()
{
    // Sector 0 is erased only with the boot-sector option. The bar still runs from 0 to
    // kUltimoSector, so without that option the first confirmed sector shows 1 of 11.
    const int primero = bootSector_ ? 0 : 1;
    barra(Barra::Borrado, 0, kUltimoSector, 0);
    for (int sector = primero; sector <= kUltimoSector; ++sector) {
        // Each erase frame is the phase byte followed by the sector number twice.
        QByteArray trama;
        trama += char(kFaseBorrado);
        trama += char(sector);
        trama += char(sector);
        const auto r = intercambio(trama);
        if (!r)
            return BorradoFallo;
        if (r->fase == kFaseBorrado) {
            if (r->estado == kSectorBorrado)
                barra(Barra::Borrado, 0, kUltimoSector, sector);
            else if (r->estado == kBorradoFallo)
                return BorradoFallo;
            else if (r->estado == kBorradoFallo31)
                return BorradoFallo31;
        }
        // any other reply leaves the sector unconfirmed and goes on
    }
    return BorradoHecho;
}

int Flash_H8::ProgramFlash(const QString &imagen)
{
    QFile file(imagen);
    if (!file.open(QIODevice::ReadOnly))
        throw falloArchivo(file);
    const qint64 inicio = bootSector_ ? 0 : kInicioSinBootSector;
    if (!imagenValida(file.size(), bootSector_))
        return CabeceraRechazada; // nothing sent: TransferFirmware refuses such an image first
    if (!file.seek(inicio))
        throw falloArchivo(file);
    qint64 restante = file.size() - inicio;
    // The bar maximum is the rounded block count plus one. For example, 300 bytes after the start
    // give 2 + 1 = 3, which is also the number of blocks sent, since the last partial block is
    // padded.
    const int maximo = bloquesRedondeados(restante) + 1;
    barra(Barra::Grabar, 0, maximo, 0);

    quint32 direccion = quint32(inicio);
    int valor = 0;
    for (;;) {
        // Address frame: phase byte, a zero, the address in three bytes high first, then the 8-bit
        // sum of the four address bytes. Address 0x8000 gives 04 00 00 80 00 80.
        QByteArray cabecera;
        cabecera += char(kFaseGrabar);
        cabecera += char(0); // A3: addresses have 24 bits
        cabecera += char((direccion >> 16) & 0xFF);
        cabecera += char((direccion >> 8) & 0xFF);
        cabecera += char(direccion & 0xFF);
        cabecera += char(suma8(cabecera.mid(1)));
        // Advanced here, after the frame is built, so the next pass addresses the following block.
        direccion += kBloque;
        const auto r = intercambio(cabecera);
        // A reply of another phase is let through; only no reply, or a programming-phase reply
        // with a status other than kAceptado, stops the write.
        if (!r || (r->fase == kFaseGrabar && r->estado != kAceptado))
            return CabeceraRechazada;

        QByteArray bloque;
        if (restante >= kBloque) {
            bloque = leer(file, kBloque);
            restante -= kBloque;
        } else {
            bloque = leer(file, restante);
            // A partial last block is filled with 0xFF bytes, so every data frame is 128 bytes
            // plus its sum byte, 129 in all.
            bloque.append(QByteArray(kBloque - bloque.size(), char(0xFF)));
            restante = 0;
        }
        bloque += char(suma8(bloque));
        const auto b = intercambio(bloque);
        if (!b || (b->fase == kFaseGrabar && b->estado != kAceptado))
            return BloqueRechazado;
        barra(Barra::Grabar, 0, maximo, ++valor);
        if (restante == 0) {
            barra(Barra::Grabar, 0, maximo, maximo);
            return Grabado;
        }
    }
}

// Returns 0 on success or the text id of the message to show; it shows nothing itself.
int Flash_H8::transferir(const QString &imagen)
{
    // Refuse an image that cannot go before the first byte is on the line.
    {
        // The block scope closes this check's file before the kernel upload opens its own file.
        QFile file(imagen);
        if (!file.open(QIODevice::ReadOnly))
            throw falloArchivo(file);
        if (!imagenValida(file.size(), bootSector_)) {
            qCWarning(lcBoot) << "image refused:" << file.size() << "bytes";
            return kTxtTransferError;
        }
    }
    // A resident kernel and a freshly loaded one both allow erasing. A rejected header, a missing
    // confirmation or a failed exchange all end with the upload message.
    const int kernel = UploadKernel(QDir(carpetaPrograma_).filePath(QLatin1String(kArchivoKernel)));
    if (kernel != KernelResidente && kernel != KernelCargado)
        return kTxtUploadError;
    // Programming over flash that was not erased could pass for a success: stop here.
    if (EraseFlash() != BorradoHecho)
        return kTxtEraseError;
    if (ProgramFlash(imagen) != Grabado)
        return kTxtTransferError;
    return 0;
}

bool Flash_H8::TransferFirmware(const QString &imagen)
{
    if (imagen.isEmpty()) {
        vista_.mostrarMensaje(kTxtIncorrectFileName);
        return false;
    }
    // Set here so the pointer stays busy for the whole transfer, including the file checks in
    // transferir.
    CursorOcupado cursor;
    int mensaje = 0;
    try {
        mensaje = transferir(imagen);
    } catch (const HostError &e) {
        // The pointer is lifted before the box and the port is closed after it, so the message
        // shows with a normal pointer.
        cursor.quitar();
        ShowPortError(e);
        cerrarPuerto(puerto_);
        return false;
    }
    // Failures reported by a result code leave the port open; only a thrown fault closes it.
    cursor.quitar();
    if (mensaje != 0) {
        vista_.mostrarMensaje(mensaje);
        return false;
    }
    return true;
}

} // namespace flashor
