/*
 * Compares two DecodedFrame records field by field for test failures. kFields holds each field's
 * name, offset and width, taken from the struct itself. differences walks that list, compares each
 * span with memcmp and shows both sides through showField and showBytes. setText fills a text
 * field the way the receiver leaves it, so expected records compare byte for byte.
 */
#pragma once
// Whole-record comparison of DecodedFrame with a readable list of the fields that differ.
#include "ProtocolLibrary.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace prototest {

struct FieldSpan {
    const char *name;
    std::size_t offset;
    std::size_t width;
    bool text;
};

// offsetof and sizeof keep each span in step with the struct. Only listed fields are compared, so
// the reserved ones are listed too.
#define PROTOTEST_FIELD(f, t) FieldSpan{#f, offsetof(DecodedFrame, f), sizeof(DecodedFrame::f), t}
inline constexpr FieldSpan kFields[] = {
    PROTOTEST_FIELD(result, false),       PROTOTEST_FIELD(incidentNumber, false),
    PROTOTEST_FIELD(messageCode, false),  PROTOTEST_FIELD(statusFlags, false),
    PROTOTEST_FIELD(reserved1, false),    PROTOTEST_FIELD(subCode, false),
    PROTOTEST_FIELD(destination, false),  PROTOTEST_FIELD(source, false),
    PROTOTEST_FIELD(sequence, false),     PROTOTEST_FIELD(hasData, false),
    PROTOTEST_FIELD(text1, true),         PROTOTEST_FIELD(text2, true),
    PROTOTEST_FIELD(text3, true),         PROTOTEST_FIELD(text4, true),
    PROTOTEST_FIELD(panel, false),        PROTOTEST_FIELD(loop, false),
    PROTOTEST_FIELD(zone, false),         PROTOTEST_FIELD(address, false),
    PROTOTEST_FIELD(hour, false),         PROTOTEST_FIELD(minute, false),
    PROTOTEST_FIELD(detail, false),       PROTOTEST_FIELD(eventByte7, false),
    PROTOTEST_FIELD(eventByte8, false),   PROTOTEST_FIELD(reserved2, false),
};
#undef PROTOTEST_FIELD

inline std::string showBytes(const unsigned char *p, std::size_t n, bool text)
{
    std::string out;
    char buf[8];
    for (std::size_t i = 0; i < n; ++i) {
        // Printable text shows as itself, while other bytes and backslashes show as \xNN, so "AB"
        // followed by zeros reads AB\x00\x00. Binary fields show each byte as two hex digits and a
        // space.
        if (text && p[i] >= 0x20 && p[i] < 0x7F && p[i] != '\\') {
            out += static_cast<char>(p[i]);
        } else {
            std::snprintf(buf, sizeof buf, text ? "\\x%02X" : "%02X ", p[i]);
            out += buf;
        }
    }
    return out;
}

inline std::string showField(const DecodedFrame &f, const FieldSpan &field)
{
    const auto *p = reinterpret_cast<const unsigned char *>(&f) + field.offset;
    // result is the only four-byte number and prints as a signed value; the other one-byte fields
    // print in decimal.
    if (field.name == std::string_view("result"))
        return std::to_string(f.result);
    if (field.width == 1)
        return std::to_string(*p);
    return (field.text ? "\"" : "") + showBytes(p, field.width, field.text) + (field.text ? "\"" : "");
}

// Empty when the records are equal byte for byte.
inline std::string differences(const DecodedFrame &expected, const DecodedFrame &actual)
{
    std::string out;
    for (const FieldSpan &field : kFields) {
        const auto *e = reinterpret_cast<const unsigned char *>(&expected) + field.offset;
        const auto *a = reinterpret_cast<const unsigned char *>(&actual) + field.offset;
        if (std::memcmp(e, a, field.width) != 0)
            out += std::string("  ") + field.name + ": expected " + showField(expected, field) +
                   ", got " + showField(actual, field) + "\n";
    }
    return out;
}

// Sets a text field as the receiver writes it: the characters, then zeros to the end.
template <std::size_t N> void setText(char (&field)[N], std::string_view text)
{
    std::memset(field, 0, N);
    // Copies at most N - 1 characters so the last byte stays 0: a 45-character text in a 41-byte
    // field keeps 40.
    std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

} // namespace prototest
