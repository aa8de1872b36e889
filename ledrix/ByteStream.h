#pragma once
// Little-endian reading and writing of the plan file's streams. The reader checks every read
// against the bytes left: once a read fails, it stays failed and every later read gives 0,
// so a parser can read a record and check once.
#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace ledrix {

// Reads from bytes in memory, or from a stream of known size that `pull` hands over in
// pieces; the pieces are held in a window that moves along, so a large stream never lies in
// memory whole.
class ByteReader {
public:
    // Up to `max` next bytes into `into`: how many, or 0 or less when no more can be had.
    using Pull = std::function<qint64(char *into, qint64 max)>;

    explicit ByteReader(const QByteArray &bytes, qsizetype start = 0, qsizetype end = -1)
        : data_(bytes.constData()), end_(end < 0 || end > bytes.size() ? bytes.size() : end),
          pos_(start < 0 || start > end_ ? end_ : start), total_(end_)
    {
    }
    ByteReader(Pull pull, qint64 size, qsizetype piece)
        : data_(nullptr), end_(0), pos_(0), total_(size < 0 ? 0 : size), pull_(std::move(pull)), piece_(piece)
    {
    }

    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    qint64 remaining() const { return ok_ ? total_ - position() : 0; }
    qint64 position() const { return passed_ + pos_; }
    bool atEnd() const { return remaining() == 0; }

    template <typename T>
    T read()
    {
        static_assert(std::is_integral_v<T>);
        if (!need(sizeof(T)))
            return T(0);
        T value;
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += qsizetype(sizeof(T));
        return qFromLittleEndian(value);
    }
    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    std::int32_t i32() { return read<std::int32_t>(); }
    std::uint64_t u64() { return read<std::uint64_t>(); }

    QByteArray bytes(qsizetype count)
    {
        if (count < 0 || !need(std::size_t(count)))
            return {};
        QByteArray out(data_ + pos_, count);
        pos_ += count;
        return out;
    }
    void raw(void *into, std::size_t count)
    {
        if (!need(count)) {
            std::memset(into, 0, count);
            return;
        }
        std::memcpy(into, data_ + pos_, count);
        pos_ += qsizetype(count);
    }
    void skip(qsizetype count)
    {
        if (count >= 0 && need(std::size_t(count)))
            pos_ += count;
    }
    // A count of items of at least `minItemSize` bytes each that must fit in what is left.
    bool fits(std::uint64_t count, std::uint64_t minItemSize)
    {
        if (ok_ && count <= std::uint64_t(remaining()) / (minItemSize ? minItemSize : 1))
            return true;
        ok_ = false;
        return false;
    }

private:
    bool need(std::size_t count)
    {
        if (ok_ && count <= std::size_t(end_ - pos_))
            return true;
        if (ok_ && pull_ && count <= std::uint64_t(remaining()) && refill(qsizetype(count)))
            return true;
        ok_ = false;
        return false;
    }
    // Moves what is left of the window to its start and pulls until `count` bytes are there.
    bool refill(qsizetype count)
    {
        const qsizetype left = end_ - pos_;
        const qsizetype want = std::max<qsizetype>(count, qsizetype(std::min<qint64>(piece_, remaining())));
        if (window_.size() < want) {
            QByteArray larger(want, Qt::Uninitialized);
            if (left > 0)
                std::memcpy(larger.data(), data_ + pos_, std::size_t(left));
            window_.swap(larger);
        } else if (left > 0 && pos_ > 0) {
            std::memmove(window_.data(), data_ + pos_, std::size_t(left));
        }
        char *base = window_.data();
        passed_ += pos_;
        pos_ = 0;
        end_ = left;
        data_ = base;
        while (end_ < want) {
            const qint64 got = pull_(base + end_, want - end_);
            if (got <= 0)
                return end_ >= count;
            end_ += qsizetype(got);
        }
        return true;
    }

    const char *data_;
    qsizetype end_;
    qsizetype pos_;
    qint64 total_;
    qint64 passed_ = 0;   // bytes before the window
    bool ok_ = true;
    Pull pull_;
    qsizetype piece_ = 0;
    QByteArray window_;
};

// Appends go into room reserved ahead, doubling as it fills, so that a stream of many small
// values costs one copy per byte rather than a reallocation check and insert per value.
// A writer given a sink instead hands its bytes on in pieces of about `piece` bytes, so a
// large stream never lies in memory whole; once the sink refuses, nothing more goes to it.
// bytes(), size() and patchU32() are for a writer without a sink.
class ByteWriter {
public:
    using Sink = std::function<bool(const char *data, qsizetype size)>;

    ByteWriter() = default;
    ByteWriter(Sink sink, qsizetype piece) : sink_(std::move(sink)), piece_(piece) {}

    // Hands what is left to the sink; false when the sink refused any piece.
    bool finish()
    {
        flush();
        return sinkOk_;
    }
    QByteArray &bytes()
    {
        out_.resize(size_);
        return out_;
    }
    const QByteArray &bytes() const
    {
        out_.resize(size_);
        return out_;
    }
    qsizetype size() const { return size_; }

    template <typename T>
    void write(T value)
    {
        static_assert(std::is_integral_v<T>);
        const T le = qToLittleEndian(value);
        std::memcpy(room(qsizetype(sizeof(T))), &le, sizeof(T));
    }
    void u8(std::uint8_t v) { write(v); }
    void u16(std::uint16_t v) { write(v); }
    void u32(std::uint32_t v) { write(v); }
    void i32(std::int32_t v) { write(v); }
    void u64(std::uint64_t v) { write(v); }
    void raw(const void *data, qsizetype size)
    {
        if (size > 0)
            std::memcpy(room(size), data, std::size_t(size));
    }
    void raw(const QByteArray &data) { raw(data.constData(), data.size()); }
    void zeros(qsizetype count)
    {
        if (count > 0)
            std::memset(room(count), 0, std::size_t(count));
    }
    // Overwrites a value written earlier.
    void patchU32(qsizetype at, std::uint32_t v)
    {
        const std::uint32_t le = qToLittleEndian(v);
        std::memcpy(out_.data() + at, &le, sizeof le);
    }

private:
    // `count` bytes at the end, to be filled by the caller.
    char *room(qsizetype count)
    {
        if (sink_ && size_ > 0 && count > out_.size() - size_)
            flush();
        const qsizetype at = size_;
        if (count > out_.size() - at)
            out_.resize(std::max(at + count, sink_ ? piece_ : 2 * out_.size() + 256));
        size_ = at + count;
        return out_.data() + at;
    }
    void flush()
    {
        if (sink_ && size_ > 0 && sinkOk_)
            sinkOk_ = sink_(out_.constData(), size_);
        size_ = 0;
    }

    mutable QByteArray out_;
    qsizetype size_ = 0;
    Sink sink_;
    qsizetype piece_ = 0;
    bool sinkOk_ = true;
};

} // namespace ledrix
