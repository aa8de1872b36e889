#pragma once
// Flash_H8 against the boot-loader simulator over an in-memory serial line.
#include "BootLoaderSimulator.h"
#include "Flash_H8.h"
#include "HostError.h"
#include "LinkFactory.h"
#include "MemoryLink.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace flashor::test {

// What the transfer showed: its messages, its bars, and whether the busy pointer was up.
class RecordingView : public FlashView {
public:
    struct Bar {
        int minimum = -1, maximum = -1, value = -1;
        QList<int> values;
    };
    QList<int> messages;
    QStringList details;
    QMap<Barra, Bar> bars;
    bool busySeen = false;

    void mostrarMensaje(int id, const QString &detalle) override
    {
        messages.append(id);
        details.append(detalle);
    }
    void barra(Barra b, int minimo, int maximo, int valor) override
    {
        Bar &bar = bars[b];
        bar.minimum = minimo;
        bar.maximum = maximo;
        bar.value = valor;
        bar.values.append(valor);
        const QCursor *cursor = QGuiApplication::overrideCursor();
        busySeen = busySeen || (cursor && cursor->shape() == Qt::WaitCursor);
    }
};

// Bytes that differ from block to block, so that a misplaced block shows.
inline QByteArray pattern(qint64 n, int seed = 1)
{
    QByteArray out(n, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xFF);
    }
    return out;
}

inline QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out += char(b);
    return out;
}

inline quint8 sum(const QByteArray &b)
{
    unsigned s = 0;
    for (char c : b)
        s += quint8(c);
    return quint8(s & 0xFF);
}

// The kernel file: a big-endian offset, filler up to it, then the kernel.
inline QByteArray kernelFile(const QByteArray &kernel, quint32 offset = 12)
{
    QByteArray file = bytes({int(offset >> 24), int((offset >> 16) & 0xFF), int((offset >> 8) & 0xFF), int(offset & 0xFF)});
    if (offset > 4)
        file += QByteArray(offset - 4, char(0xEE));
    return file + kernel;
}

// A port that a case may point at another device between opens, as a user picks another port:
// each open makes the link of its device through the link factory.
class TestPort : public varnel::Link {
public:
    void setDevice(const QString &device) { device_ = device; }
    qint32 baudRate() const { return baud_; }

    void open() override
    {
        if (!link_ || !link_->isOpen()) {
            link_ = varnel::makeSerialLink(device_);
            connect(link_.get(), &Link::readyRead, this, &Link::readyRead);
            connect(link_.get(), &Link::stateChanged, this, &Link::stateChanged);
        }
        link_->setBaudRate(baud_);
        link_->open();
    }
    bool isOpen() const override { return link_ && link_->isOpen(); }
    qint64 bytesAvailable() const override { return link_ ? link_->bytesAvailable() : 0; }
    QByteArray read(qint64 maxBytes) override { return link_ ? link_->read(maxBytes) : QByteArray(); }
    void flushInput() override
    {
        if (link_)
            link_->flushInput();
    }
    void write(const QByteArray &bytes) override
    {
        if (!link_)
            throw varnel::HostError::runtime(varnel::HostError::PortNotOpen, QStringLiteral("Port is not open"));
        link_->write(bytes);
    }
    void close() override
    {
        if (link_)
            link_->close();
    }
    bool carrierDetect() const override { return link_ && link_->carrierDetect(); }
    void setBaudRate(qint32 baud) override { baud_ = baud; }
    void setRtsDtr(bool on) override
    {
        if (link_)
            link_->setRtsDtr(on);
    }

private:
    QString device_;
    qint32 baud_ = 9600;
    std::unique_ptr<varnel::Link> link_;
};

struct BootFixture {
    // The reply wait. On the in-memory line the loader's reply is in the port one pass of the
    // event loop after the frame, whatever the wait, so only silence waits it out: it is short.
    static constexpr int kTiempoRespuesta = 30;
    QTemporaryDir folder;
    varnel::MemoryPipe pipe;
    varnel::sim::BootLoaderSimulator loader;
    TestPort port;
    RecordingView view;
    Flash_H8 flash{port, view, folder.path()};
    QString name;

    BootFixture()
    {
        static int next = 0;
        name = QStringLiteral("boot%1").arg(++next);
        varnel::MemoryPorts::publish(name, pipe.b());
        loader.attach(pipe.a());
        port.setDevice(QStringLiteral("mem:") + name);
        flash.setTiempoRespuesta(kTiempoRespuesta);
        Flash_H8::abrirPuerto(port);
    }
    ~BootFixture() { varnel::MemoryPorts::withdraw(name); }

    void writeFile(const QString &fileName, const QByteArray &content) const
    {
        QFile f(folder.filePath(fileName));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            throw std::runtime_error("cannot write a test file");
    }
    void writeKernel(const QByteArray &kernel, quint32 offset = 12) const
    {
        writeFile(QLatin1String(kArchivoKernel), kernelFile(kernel, offset));
    }
    QString writeImage(const QByteArray &image) const
    {
        writeFile(QStringLiteral("image.cde"), image);
        return folder.filePath(QStringLiteral("image.cde"));
    }
    // Every byte the upgrader put on the line.
    QByteArray wire() const { return pipe.b()->written(); }
};

} // namespace flashor::test
