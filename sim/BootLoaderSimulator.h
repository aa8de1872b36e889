#pragma once
// The panel's boot loader, for trying and testing the firmware upgrader: it takes the wake
// and the kernel query, loads a kernel (header, bytes and sums checked), then erases
// sectors and programs 128-byte blocks whose addresses must run on by 128. It keeps what
// it erased and programmed, and can misbehave on purpose.
#include "Link.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

namespace varnel::sim {

enum class BootFrameKind {
    Any, // for faults: the n-th frame that gets a reply, whatever it is
    Wake,
    Query,
    KernelHeader,
    KernelEnd, // the kernel bytes and their sum
    Erase,
    ProgramHeader,
    ProgramBlock,
    Unknown, // a byte that starts no frame; never answered
};

// What the loader does instead of its proper reply to one frame. The frame itself is
// still taken as it would be: only what goes back changes.
struct BootFault {
    enum Type {
        Silent,    // no reply
        OneByte,   // only the reply's first byte
        Late,      // the reply, `delayMs` later
        JunkAfter, // the reply and one more byte, `bytes` (0xA5 when empty)
        Reply,     // `bytes` instead of the reply
    };
    Type type = Silent;
    QByteArray bytes;
    int delayMs = 0;

    static BootFault silent() { return {Silent, {}, 0}; }
    static BootFault oneByte() { return {OneByte, {}, 0}; }
    static BootFault late(int ms) { return {Late, {}, ms}; }
    static BootFault junkAfter() { return {JunkAfter, {}, 0}; }
    static BootFault reply(quint8 phase, quint8 status)
    {
        QByteArray b;
        b += char(phase);
        b += char(status);
        return {Reply, b, 0};
    }
};

struct BootFrame {
    BootFrameKind kind = BootFrameKind::Unknown;
    QByteArray bytes;
    QByteArray reply; // as sent, after any fault
};

class BootLoaderSimulator : public QObject {
    Q_OBJECT
public:
    // Statuses the loader answers with (phase 2: kernel, 3: erase, 4: program).
    static constexpr quint8 kSendKernel = 0x01;
    static constexpr quint8 kKernelResident = 0x20;
    static constexpr quint8 kHeaderAccepted = 0x02;
    static constexpr quint8 kHeaderRefused = 0x12;
    static constexpr quint8 kKernelAccepted = 0x03;
    static constexpr quint8 kKernelBadSum = 0x13;
    static constexpr quint8 kErased = 0x01;
    static constexpr quint8 kEraseFailed = 0x11;
    static constexpr quint8 kAccepted = 0x01;
    static constexpr quint8 kRefused = 0x00;
    static constexpr int kLastSector = 11;
    static constexpr int kBlock = 128;

    explicit BootLoaderSimulator(QObject *parent = nullptr);

    // Serves the loader's side of a link; the link stays owned by the caller.
    void attach(varnel::Link *link);
    void detach();

    // A loader whose kernel is already in place answers the query with 0x20.
    void setKernelResident(bool resident) { kernelResident_ = resident; }
    // The n-th (from 1) frame of a kind gets `fault` instead of its proper reply, once.
    void injectFault(BootFrameKind kind, int occurrence, const BootFault &fault);

    const QList<BootFrame> &frames() const { return frames_; }
    QList<BootFrameKind> kinds() const;
    int count(BootFrameKind kind) const;
    // Every byte received, in order.
    const QByteArray &received() const { return received_; }
    const QByteArray &kernel() const { return kernel_; }
    bool kernelLoaded() const { return kernelLoaded_; }
    const QList<int> &erasedSectors() const { return erased_; }
    // Programmed flash from `from`; bytes never programmed read 0xFF.
    QByteArray flash(qint64 from, qint64 length) const;
    // One past the highest programmed address (0 before any block).
    qint64 flashEnd() const { return flash_.size(); }
    void clearLog();

signals:
    void frameReceived();

private:
    enum class State { Command, KernelHeader, KernelBytes, Block };
    void onReadyRead();
    void consume();
    void send(const QByteArray &reply, BootFrameKind kind, BootFrame &frame);
    QByteArray answer(BootFrameKind kind, const QByteArray &frame);

    QPointer<varnel::Link> link_;
    QByteArray input_;
    State state_ = State::Command;
    bool kernelResident_ = false;
    bool kernelLoaded_ = false;
    int kernelCount_ = 0;
    qint64 blockAddress_ = -1;
    qint64 nextAddress_ = -1; // -1: the first header of a session may start anywhere
    QByteArray kernel_;
    QByteArray flash_;
    QList<int> erased_;
    QList<BootFrame> frames_;
    QByteArray received_;
    QMap<BootFrameKind, int> seen_;
    QMap<QPair<BootFrameKind, int>, BootFault> faults_;
};

} // namespace varnel::sim
