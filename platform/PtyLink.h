#pragma once
// The master side of a pseudo-terminal as a link: whatever opens the slave path (a
// SerialLink, say) talks to whoever holds this. Used by the simulators.
#include "Link.h"

class QSocketNotifier;

namespace varnel {

class PtyLink : public Link {
    Q_OBJECT
public:
    // Throws varnel::HostError when no pseudo-terminal can be made.
    explicit PtyLink(QObject *parent = nullptr);
    ~PtyLink() override;

    QString slavePath() const { return slavePath_; }

    // The pseudo-terminal is open from its making until close().
    void open() override {}
    bool isOpen() const override { return masterFd_ >= 0; }
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 maxBytes) override;
    void write(const QByteArray &bytes) override;
    void close() override;

private:
    void drain();
    void flush();

    int masterFd_ = -1;
    int slaveFd_ = -1; // kept open so the master sees no hang-up while nobody holds the slave
    QString slavePath_;
    QByteArray buffer_;
    QByteArray pending_;
    QSocketNotifier *notifier_ = nullptr;
    QSocketNotifier *writeNotifier_ = nullptr;
};

} // namespace varnel
