#pragma once
// VrConf: the communication control that moves a configuration project between its
// database and one panel, over a serial line, a modem on it, or TCP/IP.
//
// Failed block exchanges come back as false; everything else (a port, connection or
// database that cannot be opened, a value that cannot be sent) is thrown to the host as
// varnel::HostError. The control shows no message.
#include "FiltroRespuestas.h"
#include "HostError.h"
#include "PropertyBag.h"
#include "Seccion.h"
#include "comunicaciones.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace varnel {
class SerialLink;
class TcpLink;
class Link;
} // namespace varnel

namespace linkor {

class VrConf : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ConfOpen READ ConfOpen WRITE setConfOpen)
    Q_PROPERTY(QString DataBase READ DataBase WRITE setDataBase)
    Q_PROPERTY(short DirCentral READ DirCentral WRITE setDirCentral)
    Q_PROPERTY(short ConfPort READ ConfPort WRITE setConfPort)
    Q_PROPERTY(bool TcpIp READ TcpIp WRITE setTcpIp)
    Q_PROPERTY(QString Ip READ Ip WRITE setIp)
    Q_PROPERTY(int Port READ Port WRITE setPort)
    Q_PROPERTY(bool Modem READ Modem WRITE setModem)
    Q_PROPERTY(QString Telefono READ Telefono WRITE setTelefono)
    Q_PROPERTY(QString SeqAT READ SeqAT WRITE setSeqAT)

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

    explicit VrConf(QObject *parent = nullptr);
    ~VrConf() override;

    // Connection properties. A put stores the value and sends PropertyChanged; only a
    // value that the port or connection refuses throws, leaving the earlier value.
    bool ConfOpen() const;
    void setConfOpen(bool open);
    QString DataBase() const { return dataBase_; }
    void setDataBase(const QString &path);
    short DirCentral() const { return dirCentral_; }
    void setDirCentral(short address);
    short ConfPort() const;
    void setConfPort(short port);
    bool TcpIp() const { return tcpIp_; }
    void setTcpIp(bool on);
    QString Ip() const;
    void setIp(const QString &host);
    // A TCP port, 0 (not set) to 65535; other values throw Overflow.
    int Port() const;
    void setPort(int port);
    bool Modem() const { return modem_; }
    void setModem(bool on);
    QString Telefono() const { return telefono_; }
    void setTelefono(const QString &number);
    QString SeqAT() const { return seqAT_; }
    void setSeqAT(const QString &prefix);

    // Saved properties, with their keys and defaults.
    void ReadProperties(const PropertyBag &bag);
    void WriteProperties(PropertyBag &bag) const;

    // Panel model and firmware version from the last model read; empty before it.
    QVariant NTipo() const { return nTipo_; }
    QVariant NVers() const { return nVers_; }
    bool esModelo701() const;

    // Model and firmware text of the panel: Cadena gets the 80-character text, NVers and
    // NTipo the stored model state. False when the exchange failed (nothing changes).
    bool DescargaModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo);
    bool GetVersionStringEx(QString &Cadena, QVariant &NVers, QVariant &NTipo);

    // Sections: Descarga* and GetGeneralEvents read from the panel into the database,
    // Cargar* and SetGeneralEvents write the database to the panel. True when every block
    // moved or the host cancelled; false when a block exchange failed.
    bool DescargaZonas();
    bool CargarZonas();
    bool GetGeneralEvents();
    bool SetGeneralEvents();
    bool DescargaLocales();
    bool CargarLocales();
    bool DescargaLazos(short Lazo);
    bool CargarLazos(short Lazo);
    bool DescargaManiobras();
    bool CargarManiobras();
    bool DescargaEvLogicos();
    bool CargarEvLogicos();

    // The block walks that the sections share.
    bool Leer(const Seccion &seccion);
    bool Escribir(const Seccion &seccion);
    static constexpr std::uint32_t kErrorGenerico = 0x80040001u;
    // The error a host sees from a section that hides its errors' own numbers.
    static varnel::HostError ErrorGenerico(const varnel::HostError &original);

    // The link's exchanges, for the section methods.
    short SiguienteSecuencia();
    short NuevaSecuencia();
    short Secuencia() const { return secuencia_; }
    bool LeerBloque(short sequence, QByteArray &data, short &length, short type, short parameter1,
                    short parameter2, short parameter3);
    bool EscribirBloque(const comunicaciones::Cabecera &header, const comunicaciones::Bloque &block,
                        short length);
    // The project database while the link is open.
    QSqlDatabase BaseDatos() const;

    // Raises Paquetes and returns the host's Cancel.
    bool RaisePaquetes(short Min, short Max, short Valor);

    void setTiempos(const Tiempos &tiempos) { tiempos_ = tiempos; }
    const Tiempos &tiempos() const { return tiempos_; }

    varnel::SerialLink &CmConf() { return *cmConf_; }
    varnel::TcpLink &NetConf() { return *netConf_; }

signals:
    // Progress after each block; a handler that sets Cancel stops the method after it.
    void Paquetes(short Min, short Max, short Valor, bool &Cancel);
    // The host's saved state of the control has changed.
    void PropertyChanged(const QString &name);

protected:
    // The model state is written by the model read.
    void setModelo(const QVariant &nTipo, const QVariant &nVers)
    {
        nTipo_ = nTipo;
        nVers_ = nVers;
    }
    // Refuses a call that arrives while a wait or the progress event is running.
    void guard() const;

private:
    class WaitScope;
    // Marks a member call under way. The outermost one carries out a close that the host
    // asked for meanwhile, when it ends: declared before a call's recordsets and queries, it
    // outlives them, so the database is never closed under them.
    class Llamada {
    public:
        explicit Llamada(VrConf *c) : c_(c) { ++c_->llamadas_; }
        ~Llamada()
        {
            if (--c_->llamadas_ == 0 && c_->closePending_)
                c_->close();
        }
        Llamada(const Llamada &) = delete;
        Llamada &operator=(const Llamada &) = delete;

    private:
        VrConf *c_;
    };
    // What came in answer to one attempt.
    enum class Llegada { Respuesta, NadaATiempo, CrcErroneo };

    void open();
    void close();
    bool leerModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo, bool digitosVersion);
    bool MarcarModem();
    void VaciarEntrada();
    void EnviarPeticion(const comunicaciones::Cabecera &header, const comunicaciones::Cabecera &request);
    void EnviarBloque(const comunicaciones::Cabecera &header, const std::vector<std::uint8_t> &block);
    bool EsperarConexion();
    bool esperarBytes(qint64 count, QDeadlineTimer plazo);
    Llegada esperarCabecera(int secuencia, QDeadlineTimer plazo, comunicaciones::Cabecera &recibida);
    varnel::Link &link() const;
    void changed(const char *name) { emit PropertyChanged(QString::fromLatin1(name)); }

    varnel::SerialLink *cmConf_;
    varnel::TcpLink *netConf_;
    QString dataBase_;
    short dirCentral_ = 0;
    bool tcpIp_ = false;
    bool modem_ = false;
    QString telefono_;
    QString seqAT_;
    short secuencia_ = 0;
    QVariant nTipo_;
    QVariant nVers_;
    QString connectionName_;
    bool baseAbierta_ = false;
    Tiempos tiempos_;
    bool waiting_ = false;
    bool raising_ = false;
    bool closePending_ = false;
    int llamadas_ = 0; // member calls under way, nested
    FiltroRespuestas filtro_;
};

} // namespace linkor
