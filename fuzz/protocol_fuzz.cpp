// Arbitrary byte streams into the frame receiver: every record handed back must keep its texts
// NUL-terminated within their fields, and nothing may read or write out of bounds. The reply
// builder gets arguments from the same input: a reply it builds must be a frame whose CRCs
// check, and the high bytes of its arguments must change nothing.
//
// Input: mode (bit 0: the stream as it is, else built into frames), own address, six bytes of
// reply arguments (command, sequence, length byte, data byte, source, destination), the stream.
#include "FrameReceiver.h"
#include "ProtocolLibrary.h"
#include "comunicaciones.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

void check(const DecodedFrame &f)
{
    for (const char *text : {f.text1, f.text2, f.text3, f.text4})
        if (std::memchr(text, 0, PROTOCOL_TEXT_SIZE) == nullptr)
            std::abort();
}

void appendCrc(std::vector<std::uint8_t> &out, std::uint16_t crc)
{
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// Turns the input into frames whose CRCs match, with some noise between them, so that the
// decoding behind both checks is reached and not only the hunt for a header.
std::vector<std::uint8_t> framed(const std::uint8_t *in, std::size_t size)
{
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t { return at < size ? in[at++] : 0; };
    while (at < size) {
        const std::uint8_t control = next();
        for (int noise = control & 3; noise > 0; --noise)
            out.push_back(next());
        std::vector<std::uint8_t> header{0xA5, 0x53};
        for (int i = 0; i < 6; ++i)
            header.push_back(next());   // destination, source, L, function, sub-code, sequence
        if (control & 4)
            header[5] = FunctionPanelMessage;
        appendCrc(header, comunicaciones::Crc16Buffer(0, header));
        if (control & 8)
            header[9] ^= 1;
        out.insert(out.end(), header.begin(), header.end());
        const std::uint8_t length = header[4];
        if (length == 0)
            continue;
        std::vector<std::uint8_t> data;
        for (int i = 0; i + 2 < length; ++i)
            data.push_back(next());
        out.insert(out.end(), data.begin(), data.end());
        if (length == 1)
            out.push_back(next());
        else
            appendCrc(out, comunicaciones::Crc16Buffer(0, data));
    }
    return out;
}

void checkReply(const std::uint8_t *args, std::uint8_t high)
{
    const std::int32_t cmd = args[0], seq = args[1], len = args[2], dataByte = args[3], src = args[4],
                       dst = args[5];
    const ReplyBuffer *reply = TXDecoder(dataByte, src, dst, cmd, seq, len, 0);
    if (reply == nullptr)
        return;
    if (reply->count != 10 && reply->count != 16)
        std::abort();
    const std::vector<std::uint8_t> frame(reply->bytes, reply->bytes + reply->count);
    comunicaciones::Cabecera header{};
    if (!comunicaciones::ComprobarCabecera(header, frame) || header[2] != dst || header[3] != src ||
        header[6] != cmd || header[7] != seq)
        std::abort();
    if (frame.size() == 16 &&
        !comunicaciones::ComprobarBloque(std::span<const std::uint8_t>(frame).subspan(10), 6))
        std::abort();

    const std::int32_t h = std::int32_t(std::uint32_t(high) << 8) | std::int32_t(std::uint32_t(high) << 24);
    const ReplyBuffer *again = TXDecoder(dataByte | h, src | h, dst | h, cmd | h, seq | h, len | h, h);
    if (again == nullptr || again->count != frame.size() ||
        std::memcmp(again->bytes, frame.data(), frame.size()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t kHead = 8;
    if (size < kHead)
        return 0;
    const std::uint8_t ownAddress = data[1];
    checkReply(data + 2, data[0] | 0x80);
    const std::vector<std::uint8_t> stream = (data[0] & 1)
                                                 ? std::vector<std::uint8_t>(data + kHead, data + size)
                                                 : framed(data + kHead, size - kHead);

    // A fresh receiver makes every finding reproducible from its input alone; the exported one
    // carries its state from input to input, as it does in the monitor.
    protocol::FrameReceiver fresh;
    for (std::uint8_t b : stream) {
        check(fresh.feed(b, ownAddress));
        check(RXDecoder(b, ownAddress, 0));
    }
    return 0;
}
