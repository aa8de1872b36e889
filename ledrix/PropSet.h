#pragma once
// Property sets as compound files keep them (the summary information stream): a header, a list
// of sections, and in each section typed values found through a table of id and offset pairs.
// Values are kept in the stream's own encoding, so a set read and written again keeps them.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ledrix {

using Fmtid = std::array<std::uint8_t, 16>;

// {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
inline constexpr Fmtid FMTID_SummaryInformation{0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};

// Value types.
enum PropType : std::uint32_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_VECTOR = 0x1000,
};

struct CPropItem {
    std::uint32_t id = 0;
    std::uint32_t type = VT_EMPTY;
    QByteArray value;   // as in the stream; a string starts with its uint32 length
};

class CPropSection {
public:
    explicit CPropSection(const Fmtid &fmtid = {}) : formatId(fmtid) {}

    Fmtid formatId{};
    std::uint32_t size = 0;
    QList<CPropItem> properties;
    QMap<QString, std::uint32_t> dictionary;
    QString sectionName;

    std::uint32_t count() const { return std::uint32_t(properties.size()); }
    // Replaces the type and value of the property `id`, or appends it.
    bool Set(std::uint32_t id, const QByteArray &value, std::uint32_t type);
    // The value buffer, or nullopt when the id is absent.
    std::optional<QByteArray> Get(std::uint32_t id) const;
    const CPropItem *item(std::uint32_t id) const;
    // A name is entered once; a second entry of the same name is refused.
    bool addName(const QString &name, std::uint32_t id);

    // Appends the section to `out`; its value offsets count from its own start.
    void write(QByteArray &out) const;
    // Reads the section at `offset` of `set`; false when its header or table lies outside.
    // Values that lie outside or have types not known here are dropped.
    bool read(const QByteArray &set, qsizetype offset);
};

class CPropSet {
public:
    std::uint16_t byteOrder = 0xFFFE;
    std::uint16_t format = 0;
    // High word 2: the set was written on a 32-bit system; there is no platform version.
    std::uint32_t systemVersion = 0x00020000;
    Fmtid classId{};
    QList<std::shared_ptr<CPropSection>> sections;

    // The section for `fmtid`: the existing one, else a new one appended.
    CPropSection *AddSection(const Fmtid &fmtid);
    CPropSection *GetSection(const Fmtid &fmtid) const;

    QByteArray write() const;
    // Replaces the sections by those of `bytes`; false, leaving the set as it was, when the
    // header or a section list entry is cut short or a section lies outside the stream.
    bool read(const QByteArray &bytes);
};

// The encoded value of a typed property: the value bytes as `type` stores them. Known here:
// the types of the list in PropSet.cpp, and vectors of them.
bool isKnownPropType(std::uint32_t type);

} // namespace ledrix
