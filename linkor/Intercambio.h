#pragma once
// The exchange layer under VrConf: the link to one panel and the project database while it is
// open, the two block exchanges with their retries, waits, sequence numbers and reply filter,
// and the block walks that the sections share. VrConf is the host's face of it.
//
// Every frame sent and received is written in hex, with the cause of each failed attempt, to
// the logging category "varnel.link" (off unless QT_LOGGING_RULES switch it on).
#include "FiltroRespuestas.h"
#include "HostError.h"
#include "LinkFactory.h"
#include "Seccion.h"
#include "comunicaciones.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace linkor {

// The model whose panels take the 701 commands and block layouts. NTipo as the model read
// left it: a number (or a text of one) equal to 701.
bool esModelo701(const QVariant &nTipo);

// Why the last exchange failed (the public result is a bare false).
enum class Fallo {
    Ninguno,
    SinRespuesta,  // nothing came in time
    CrcCabecera,   // a reply header with a bad CRC
    CrcDatos,      // a data part with a bad CRC
    DatosCortos,   // a data part shorter than its header announced, or empty
    TramaVieja,    // only frames that answer other requests came
    EnlaceCerrado, // the link closed, was closed during the wait, or never came up
    ErrorPuerto,   // the port refused to write
};
const char *textoFallo(Fallo fallo);

class Intercambio {
public:
    // Limits of the link's waits, in milliseconds; tests shorten them.
    struct Tiempos {
        int portadora = 60000;  // carrier after dialling
        int conexionTcp = 6000; // TCP connection, at the start of each exchange
        int cabecera = 3000;    // reply header
        int datos = 3000;       // data part of a read reply
    };
    static constexpr int kIntentos = 4;
    static constexpr std::uint32_t kBusyHresult = 0x80010001u; // call rejected by callee

    Intercambio();
    ~Intercambio();
    Intercambio(const Intercambio &) = delete;
    Intercambio &operator=(const Intercambio &) = delete;

    // The properties that choose the link; the link is made from them at each opening.
    varnel::LinkSettings &ajustes() { return ajustes_; }
    const varnel::LinkSettings &ajustes() const { return ajustes_; }
    short dirCentral() const { return dirCentral_; }
    void setDirCentral(short address) { dirCentral_ = address; }
    bool modelo701() const { return modelo701_; }
    void setModelo701(bool on) { modelo701_ = on; }
    void setTiempos(const Tiempos &tiempos) { tiempos_ = tiempos; }
    const Tiempos &tiempos() const { return tiempos_; }

    // Opens the link and then the database; `marcado` (not empty) is dialled on a serial
    // link, whose port closes again when no carrier comes. Throws varnel::HostError, leaving
    // closed what this opening opened.
    void abrir(const QString &baseDatos, const QByteArray &marcado);
    // Closes link and database, at once or, during a call, when the outermost call ends.
    void cerrar();
    // A serial link is open (what ConfOpen reports).
    bool serieAbierta() const;
    // The link of the current properties while it exists; null when none.
    varnel::Link *link() const;
    // The project database while the link is open.
    QSqlDatabase BaseDatos() const;

    // Refuses a call that arrives while a wait or the progress event is running.
    void guard() const;

    short SiguienteSecuencia();
    short NuevaSecuencia();
    short Secuencia() const { return secuencia_; }
    bool LeerBloque(short sequence, QByteArray &data, short &length, short type, short parameter1,
                    short parameter2, short parameter3);
    bool EscribirBloque(const comunicaciones::Cabecera &header, const comunicaciones::Bloque &block,
                        short length);
    // The cause of the last exchange's failure; Ninguno after one that succeeded.
    Fallo ultimoFallo() const { return fallo_; }

    // The block walks of every section (defined with the walk itself).
    bool Leer(const Seccion &seccion);
    bool Escribir(const Seccion &seccion);

    // The host's progress handler: gets Min, Max, Valor and returns its Cancel.
    void setProgreso(std::function<bool(short, short, short)> progreso) { progreso_ = std::move(progreso); }
    // Raises the progress event and returns the host's Cancel (also true after a close
    // asked for from the handler).
    bool RaisePaquetes(short Min, short Max, short Valor);

private:
    class WaitScope;
    // Marks a member call under way. The outermost one carries out a close that the host
    // asked for meanwhile, when it ends: declared before a call's recordsets and queries, it
    // outlives them, so the database is never closed under them.
    class Llamada {
    public:
        explicit Llamada(Intercambio *c) : c_(c) { ++c_->llamadas_; }
        ~Llamada()
        {
            if (--c_->llamadas_ == 0 && c_->closePending_)
                c_->cerrarAhora();
        }
        Llamada(const Llamada &) = delete;
        Llamada &operator=(const Llamada &) = delete;

    private:
        Intercambio *c_;
    };
    // What came in answer to one attempt.
    enum class Llegada { Respuesta, NadaATiempo, CrcErroneo };

    void cerrarAhora();
    bool marcar(const QByteArray &marcado);
    void enviar(const QByteArray &trama);
    bool esperarConexion();
    bool esperarBytes(qint64 count, QDeadlineTimer plazo);
    Llegada esperarCabecera(int secuencia, QDeadlineTimer plazo, comunicaciones::Cabecera &recibida);
    varnel::Link &enlace() const;
    void fallo(Fallo causa, int intento);

    varnel::LinkSettings ajustes_;
    std::unique_ptr<varnel::Link> link_;
    bool linkTcp_ = false; // the kind of link_
    short dirCentral_ = 0;
    bool modelo701_ = false;
    short secuencia_ = 0;
    QString connectionName_;
    bool baseAbierta_ = false;
    Tiempos tiempos_;
    bool waiting_ = false;
    bool raising_ = false;
    bool closePending_ = false;
    int llamadas_ = 0; // member calls under way, nested
    FiltroRespuestas filtro_;
    Fallo fallo_ = Fallo::Ninguno;
    bool viejaDescartada_ = false; // a stale frame was dropped during this attempt
    std::function<bool(short, short, short)> progreso_;
};

} // namespace linkor
