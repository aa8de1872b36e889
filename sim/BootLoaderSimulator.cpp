/*
 * Simulates the boot loader byte by byte. onReadyRead adds incoming bytes to the `received_` log
 * and to the `input_` buffer. consume cuts frames out of that buffer, and `state_` decides how the
 * next bytes are framed. answer checks each frame, moves the state and updates the kernel, erased
 * sectors and flash. send swaps in any injected fault, logs the frame, writes the reply and emits
 * frameReceived. Erase and program commands are only recognised once `kernelLoaded_` or
 * `kernelResident_` is set. `nextAddress_` chains each program header to the block written before
 * it.
 */
#include "BootLoaderSimulator.h"

#include <QTimer>

#include <optional>

namespace varnel::sim {

namespace {
// Command bytes that open a frame in the Command state; they are also the phase byte of their
// replies.
constexpr quint8 kWake = 0x01;
constexpr quint8 kQuery = 0x02;
constexpr quint8 kErase = 0x03;
constexpr quint8 kProgram = 0x04;

// Eight-bit sum that wraps at 256, so 0xF0 and 0x20 sum to 0x10.
quint8 sum8(const QByteArray &bytes)
{
    quint8 s = 0;
    for (char c : bytes)
        s = quint8(s + quint8(c));
    return s;
}

// Every reply is two bytes: the phase, then a status.
QByteArray pair(quint8 phase, quint8 status)
{
    QByteArray b;
    b += char(phase);
    b += char(status);
    return b;
}
} // namespace

BootLoaderSimulator::BootLoaderSimulator(QObject *parent) : QObject(parent) {}

void BootLoaderSimulator::attach(varnel::Link *link)
{
    // Detaching first disconnects any earlier link and drops its half-read frame, so framing on
    // the new link starts in the Command state.
    detach();
    link_ = link;
    connect(link, &varnel::Link::readyRead, this, &BootLoaderSimulator::onReadyRead);
    // Bytes that arrived before the connection are handled now instead of waiting for more data.
    if (link->bytesAvailable() > 0)
        onReadyRead();
}

void BootLoaderSimulator::detach()
{
    if (link_)
        disconnect(link_, nullptr, this, nullptr);
    link_ = nullptr;
    // Only framing is reset; the loaded kernel, the flash, erased sectors and the logs survive a
    // detach.
    input_.clear();
    state_ = State::Command;
}

void BootLoaderSimulator::injectFault(BootFrameKind kind, int occurrence, const BootFault &fault)
{
    // A second fault for the same kind and occurrence replaces the first.
    faults_.insert({kind, occurrence}, fault);
}

QList<BootFrameKind> BootLoaderSimulator::kinds() const
{
    QList<BootFrameKind> out;
    for (const auto &f : frames_)
        out.append(f.kind);
    return out;
}

int BootLoaderSimulator::count(BootFrameKind kind) const
{
    int n = 0;
    for (const auto &f : frames_)
        n += f.kind == kind ? 1 : 0;
    return n;
}

QByteArray BootLoaderSimulator::flash(qint64 from, qint64 length) const
{
    // mid stops at the end of the programmed flash, and the rest is padded with 0xFF. With 256
    // bytes programmed, flash(200, 100) gives 56 real bytes and 44 of 0xFF.
    QByteArray out = flash_.mid(from, length);
    out.append(QByteArray(length - out.size(), char(0xFF)));
    return out;
}

void BootLoaderSimulator::clearLog()
{
    // Clearing `seen_` restarts the occurrence counts that faults match on, while faults not yet
    // used stay armed.
    frames_.clear();
    received_.clear();
    seen_.clear();
}

void BootLoaderSimulator::onReadyRead()
{
    if (!link_)
        return;
    const QByteArray bytes = link_->readAll();
    received_ += bytes;
    input_ += bytes;
    consume();
}

void BootLoaderSimulator::consume()
{
    // `link_` is a QPointer, so the loop also stops if the link is destroyed or detached while a
    // reply is being sent.
    while (!input_.isEmpty() && link_) {
        BootFrameKind kind = BootFrameKind::Unknown;
        int length = 1;
        switch (state_) {
        case State::Command: {
            const quint8 c = quint8(input_[0]);
            // Without a kernel, 0x03 and 0x04 start no frame and are taken as a one-byte Unknown
            // frame.
            const bool kernel = kernelLoaded_ || kernelResident_;
            if (c == kWake)
                kind = BootFrameKind::Wake;
            else if (c == kQuery)
                kind = BootFrameKind::Query;
            else if (kernel && c == kErase)
                kind = BootFrameKind::Erase, length = 3;
            else if (kernel && c == kProgram)
                kind = BootFrameKind::ProgramHeader, length = 6;
            break;
        }
        case State::KernelHeader: kind = BootFrameKind::KernelHeader, length = 3; break;
        // The kernel bytes announced by the header, followed by one sum byte.
        case State::KernelBytes: kind = BootFrameKind::KernelEnd, length = kernelCount_ + 1; break;
        case State::Block: kind = BootFrameKind::ProgramBlock, length = kBlock + 1; break;
        }
        if (input_.size() < length)
            return; // the rest of the frame is still on its way
        BootFrame frame;
        frame.kind = kind;
        frame.bytes = input_.left(length);
        input_.remove(0, length);
        // Unknown frames get an empty answer, so they are logged but neither answered nor counted
        // for faults.
        send(answer(kind, frame.bytes), kind, frame);
    }
}

QByteArray BootLoaderSimulator::answer(BootFrameKind kind, const QByteArray &f)
{
    auto at = [&](int i) { return quint8(f[i]); };
    switch (kind) {
    case BootFrameKind::Wake:
        // A wake or query clears the address chain, so the next program header may start at any
        // block.
        nextAddress_ = -1;
        return pair(kWake, 0x01);
    case BootFrameKind::Query:
        nextAddress_ = -1;
        if (kernelResident_ || kernelLoaded_)
            return pair(0x02, kKernelResident);
        // Only a loader with no kernel asks for one and starts reading the kernel header.
        state_ = State::KernelHeader;
        return pair(0x02, kSendKernel);
    case BootFrameKind::KernelHeader:
        // Header bytes are count high, count low and their sum: 0x01, 0x00, 0x01 announces 256
        // kernel bytes.
        if (quint8(at(0) + at(1)) != at(2)) {
            state_ = State::Command;
            return pair(0x02, kHeaderRefused);
        }
        kernelCount_ = at(0) << 8 | at(1);
        state_ = State::KernelBytes;
        return pair(0x02, kHeaderAccepted);
    case BootFrameKind::KernelEnd: {
        // The state goes back to Command whether or not the sum matches; a bad sum keeps any
        // earlier kernel.
        state_ = State::Command;
        const QByteArray bytes = f.left(kernelCount_);
        if (sum8(bytes) != at(kernelCount_))
            return pair(0x02, kKernelBadSum);
        kernel_ = bytes;
        kernelLoaded_ = true;
        return pair(0x02, kKernelAccepted);
    }
    case BootFrameKind::Erase:
        // The sector must be sent twice and be at most 11.
        if (at(1) != at(2) || at(1) > kLastSector)
            return pair(kErase, kEraseFailed);
        erased_.append(at(1));
        return pair(kErase, kErased);
    case BootFrameKind::ProgramHeader: {
        // Big-endian 24-bit address from bytes 2 to 4: 00 01 00 gives 256. Once a block is
        // written, the next header must name exactly the following block.
        const qint64 address = qint64(at(2)) << 16 | at(3) << 8 | at(4);
        const bool ok = at(1) == 0 && sum8(f.mid(1, 4)) == at(5) && address % kBlock == 0 &&
                        (nextAddress_ < 0 || address == nextAddress_);
        if (!ok)
            return pair(kProgram, kRefused);
        blockAddress_ = address;
        state_ = State::Block;
        return pair(kProgram, kAccepted);
    }
    case BootFrameKind::ProgramBlock: {
        // A refused block leaves `nextAddress_` unchanged, so the same address has to be sent
        // again with a new header.
        state_ = State::Command;
        const QByteArray data = f.left(kBlock);
        if (sum8(data) != at(kBlock))
            return pair(kProgram, kRefused);
        // The flash grows with 0xFF up to the block's end: a first block at 256 makes it 384 bytes
        // long, with 0 to 255 reading unprogrammed.
        if (flash_.size() < blockAddress_ + kBlock)
            flash_.append(QByteArray(blockAddress_ + kBlock - flash_.size(), char(0xFF)));
        flash_.replace(blockAddress_, kBlock, data);
        nextAddress_ = blockAddress_ + kBlock;
        return pair(kProgram, kAccepted);
    }
    case BootFrameKind::Any:
    case BootFrameKind::Unknown: break;
    }
    return {};
}

void BootLoaderSimulator::send(const QByteArray &proper, BootFrameKind kind, BootFrame &frame)
{
    QByteArray reply = proper;
    if (!reply.isEmpty()) {
        // Only answered frames are counted, per kind and under Any. A fault for the kind wins over
        // one for Any, and take makes each fault fire once.
        const int nth = ++seen_[kind];
        const int any = ++seen_[BootFrameKind::Any];
        std::optional<BootFault> fault;
        if (faults_.contains({kind, nth}))
            fault = faults_.take({kind, nth});
        else if (faults_.contains({BootFrameKind::Any, any}))
            fault = faults_.take({BootFrameKind::Any, any});
        if (fault) {
            switch (fault->type) {
            case BootFault::Silent: reply.clear(); break;
            case BootFault::OneByte: reply = reply.left(1); break;
            case BootFault::JunkAfter: reply += fault->bytes.isEmpty() ? QByteArray(1, char(0xA5)) : fault->bytes; break;
            case BootFault::Reply: reply = fault->bytes; break;
            case BootFault::Late: {
                const QByteArray late = reply;
                // The timer belongs to this object, and the delayed reply is written only if a
                // link is still attached and open then.
                QTimer::singleShot(fault->delayMs, this, [this, late] {
                    if (link_ && link_->isOpen())
                        link_->write(late);
                });
                reply.clear();
                break;
            }
            }
        }
    }
    // The log holds what went out at once, so a late or silent reply shows as empty; frameReceived
    // fires for every frame.
    frame.reply = reply;
    frames_.append(frame);
    if (!reply.isEmpty())
        link_->write(reply);
    emit frameReceived();
}

} // namespace varnel::sim
