#pragma once
// VrConf: the communication control that moves a configuration project between its
// database and one panel, over a serial line, a modem on it, or TCP/IP.
//
// Failed block exchanges come back as false; everything else (a port, connection or
// database that cannot be opened, a value that cannot be sent) is thrown to the host as
// varnel::HostError. The control shows no message.
#include "HostError.h"
#include "Intercambio.h"
#include "PropertyBag.h"

#include <QObject>
#include <QString>
#include <QVariant>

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
    using Tiempos = Intercambio::Tiempos;
    // The error a host sees from a section that hides its errors' own numbers.
    static constexpr std::uint32_t kErrorGenerico = linkor::kErrorGenerico;

    explicit VrConf(QObject *parent = nullptr);
    ~VrConf() override;

    // Connection properties. A put stores the value and sends PropertyChanged; only a
    // value that the port or connection refuses throws, leaving the earlier value.
    bool ConfOpen() const;
    void setConfOpen(bool open);
    QString DataBase() const { return dataBase_; }
    void setDataBase(const QString &path);
    short DirCentral() const { return intercambio_.dirCentral(); }
    void setDirCentral(short address);
    short ConfPort() const;
    void setConfPort(short port);
    bool TcpIp() const { return intercambio_.ajustes().tcpIp; }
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

    // Limits of the link's waits; tests and hosts may shorten them.
    void setTiempos(const Tiempos &tiempos) { intercambio_.setTiempos(tiempos); }
    const Tiempos &tiempos() const { return intercambio_.tiempos(); }

    // The exchange layer: the link, the database while open, the block exchanges and walks.
    Intercambio &intercambio() { return intercambio_; }
    const Intercambio &intercambio() const { return intercambio_; }

signals:
    // Progress after each block; a handler that sets Cancel stops the method after it.
    void Paquetes(short Min, short Max, short Valor, bool &Cancel);
    // The host's saved state of the control has changed.
    void PropertyChanged(const QString &name);

protected:
    // The model state is written by the model read.
    void setModelo(const QVariant &nTipo, const QVariant &nVers);
    // Refuses a call that arrives while a wait or the progress event is running.
    void guard() const { intercambio_.guard(); }

private:
    void open();
    bool leerModelo(QString &Cadena, QVariant &NVers, QVariant &NTipo, bool digitosVersion);
    void changed(const char *name) { emit PropertyChanged(QString::fromLatin1(name)); }

    Intercambio intercambio_;
    QString dataBase_;
    bool modem_ = false;
    QString telefono_;
    QString seqAT_;
    QVariant nTipo_;
    QVariant nVers_;
};

} // namespace linkor
