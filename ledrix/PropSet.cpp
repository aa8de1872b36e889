/*
 * Reads and writes a property-set stream of typed (VT_) values, grouped into sections keyed by a
 * 16-byte format id. CPropSet::read parses the header and the section list, then each
 * CPropSection::read parses its id/offset table, its values and its dictionary of names. The write
 * methods lay the same structure out again and patch the offsets and sizes once they are known.
 * Property values are kept as raw bytes after their type word, so any value that parses is written
 * back unchanged, with padding added again.
 */
#include "PropSet.h"

#include "AnsiCodePage.h"
#include "ByteStream.h"

#include <algorithm>
#include <cstring>

namespace ledrix {

namespace {

// One section-list entry is a 16-byte format id followed by a 4-byte offset.
constexpr qsizetype kSectionEntrySize = 20;
// Property id 0 holds the section's dictionary of names, not a typed value.
constexpr std::uint32_t kDictionaryId = 0;
// At most this many bytes are written for one dictionary name.
constexpr std::uint32_t kMaxNameBytes = 255;

// Bytes of one element of `type` when they are fixed; 0 for length-prefixed; -1 for unknown.
int fixedSize(std::uint32_t type)
{
    // Fixed-size types return their byte count. VT_EMPTY returns -2 because it has no bytes at
    // all. Types from VT_BLOB up to 75 are treated as length-prefixed.
    switch (type) {
    case VT_EMPTY: return -2;   // no bytes at all
    case VT_I2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_R4: return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_FILETIME: return 8;
    case VT_CLSID: return 16;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR: return 0;
    default: return type >= VT_BLOB && type <= 75 ? 0 : -1;
    }
}

// Steps over one element of `type`; the reader fails when it does not fit.
void skipElement(ByteReader &in, std::uint32_t type)
{
    const int fixed = fixedSize(type);
    if (fixed == -2)
        return;
    if (fixed > 0) {
        in.skip(fixed);
        return;
    }
    const std::uint32_t length = in.u32();
    // A VT_LPWSTR length counts 2-byte units, so a length of 5 means 10 bytes; other
    // length-prefixed types count bytes.
    const std::uint64_t bytes = type == VT_LPWSTR ? std::uint64_t(length) * 2 : length;
    if (in.fits(bytes, 1))
        in.skip(qsizetype(bytes));
}

// The value bytes of a property of `type` starting at the reader, or nullopt.
std::optional<QByteArray> readValue(const QByteArray &set, qsizetype at, std::uint32_t type)
{
    if (!isKnownPropType(type))
        return std::nullopt;
    ByteReader in(set, at);
    const qsizetype start = in.position();
    if (type & VT_VECTOR) {
        const std::uint32_t base = type & ~std::uint32_t(VT_VECTOR);
        const std::uint32_t count = in.u32();
        const int fixed = fixedSize(base);
        // Each element needs at least its fixed size, or 4 bytes for a length prefix, so a count
        // larger than the rest of the stream is refused before the loop.
        if (!in.fits(count, fixed > 0 ? std::uint64_t(fixed) : 4))
            return std::nullopt;
        for (std::uint32_t i = 0; i < count && in.ok(); ++i)
            skipElement(in, base);
    } else {
        skipElement(in, type);
    }
    if (!in.ok())
        return std::nullopt;
    // The returned bytes hold the vector count and the length prefixes, but not the type word or
    // any trailing padding.
    return set.mid(start, in.position() - start);
}

void writeName(ByteWriter &w, std::uint32_t id, const QString &name)
{
    QByteArray bytes = varnel::toAnsi(name);
    bytes.append('\0');
    if (bytes.size() > qsizetype(kMaxNameBytes))
        bytes.truncate(kMaxNameBytes);
    w.u32(id);
    w.u32(std::uint32_t(bytes.size()));
    w.raw(bytes);
}

} // namespace

bool isKnownPropType(std::uint32_t type)
{
    // A vector of VT_EMPTY is refused; otherwise only the base type needs a known size.
    const std::uint32_t base = type & ~std::uint32_t(VT_VECTOR);
    if ((type & VT_VECTOR) && base == VT_EMPTY)
        return false;
    return fixedSize(base) != -1;
}

bool CPropSection::Set(std::uint32_t id, const QByteArray &value, std::uint32_t type)
{
    // An existing id is overwritten in place, so properties keep their order; a new id is
    // appended. It never fails.
    for (CPropItem &item : properties) {
        if (item.id == id) {
            item.type = type;
            item.value = value;
            return true;
        }
    }
    properties.append({id, type, value});
    return true;
}

std::optional<QByteArray> CPropSection::Get(std::uint32_t id) const
{
    const CPropItem *found = item(id);
    if (!found)
        return std::nullopt;
    // String types are stored with their 4-byte length prefix, which is cut off here; the
    // remaining bytes are returned undecoded.
    if (found->type == VT_LPSTR || found->type == VT_LPWSTR || found->type == VT_BSTR)
        return found->value.mid(4);
    return found->value;
}

const CPropItem *CPropSection::item(std::uint32_t id) const
{
    for (const CPropItem &item : properties)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool CPropSection::addName(const QString &name, std::uint32_t id)
{
    // Duplicate names are refused, but one id may be given under several names.
    if (dictionary.contains(name))
        return false;
    dictionary.insert(name, id);
    return true;
}

void CPropSection::write(QByteArray &out) const
{
    QList<CPropItem> list = properties;
    bool hasDictionary = false;
    for (const CPropItem &item : list)
        hasDictionary = hasDictionary || item.id == kDictionaryId;
    // Every written section carries a dictionary, even an empty one; then it holds only the
    // section name.
    if (!hasDictionary)
        list.append({kDictionaryId, VT_EMPTY, {}});

    ByteWriter w;
    // The section size is unknown until everything is written, so 0 is reserved here and patched
    // at the end.
    w.u32(0);
    w.u32(std::uint32_t(list.size()));
    const qsizetype table = w.size();
    w.zeros(8 * list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const CPropItem &item = list[i];
        w.patchU32(table + 8 * i, item.id);
        // Value offsets are relative to the start of the section.
        w.patchU32(table + 8 * i + 4, std::uint32_t(w.size()));
        if (item.id == kDictionaryId) {
            // The count includes entry 0, which carries the section name ahead of the named ids.
            w.u32(std::uint32_t(dictionary.size() + 1));
            writeName(w, 0, sectionName);
            for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
                writeName(w, it.value(), it.key());
            continue;
        }
        w.u32(item.type);
        w.raw(item.value);
        // Pads each value to a multiple of 4 bytes: a 7-byte value gets 1 zero byte, an 8-byte
        // value gets none.
        w.zeros((4 - item.value.size() % 4) % 4);
    }
    w.patchU32(0, std::uint32_t(w.size()));
    out.append(w.bytes());
}

bool CPropSection::read(const QByteArray &set, qsizetype offset)
{
    // An offset equal to the stream size passes this check but then fails at the first u32 read.
    if (offset < 0 || offset > set.size())
        return false;
    ByteReader in(set, offset);
    const std::uint32_t sectionSize = in.u32();
    const std::uint32_t propertyCount = in.u32();
    if (!in.ok() || !in.fits(propertyCount, 8))
        return false;
    QList<CPropItem> list;
    QMap<QString, std::uint32_t> names;
    QString name;
    for (std::uint32_t i = 0; i < propertyCount; ++i) {
        const std::uint32_t id = in.u32();
        const std::uint32_t valueOffset = in.u32();
        if (!in.ok())
            return false;
        // The sum is formed in 64 bits so that a large stored offset cannot wrap around.
        const qint64 at = qint64(offset) + valueOffset;
        // A failure inside one property drops only that property; the section still reads.
        if (at > set.size())
            continue;   // a value outside the stream is dropped with the rest of its property
        if (id == kDictionaryId) {
            ByteReader d(set, qsizetype(at));
            const std::uint32_t entries = d.u32();
            if (!d.fits(entries, 8))
                continue;
            QMap<QString, std::uint32_t> read;
            QString readName;
            for (std::uint32_t e = 0; e < entries && d.ok(); ++e) {
                const std::uint32_t entryId = d.u32();
                const std::uint32_t length = d.u32();
                // The stored length is capped by what remains, so the request is bounded by the
                // stream rather than by the stored number.
                QByteArray bytes = d.bytes(qsizetype(std::min<std::uint32_t>(length, std::uint32_t(d.remaining()) + 1)));
                if (!d.ok())
                    break;
                const qsizetype nul = bytes.indexOf('\0');
                if (nul >= 0)
                    bytes.truncate(nul);
                const QString text = varnel::fromAnsi(bytes);
                // When a name repeats, the first id read for it is kept.
                if (entryId == 0)
                    readName = text;
                else if (!read.contains(text))
                    read.insert(text, entryId);
            }
            // A damaged dictionary is dropped whole: neither its names nor its placeholder are
            // kept.
            if (!d.ok())
                continue;
            names = read;
            name = readName;
            // Only a placeholder is listed for the dictionary; write rebuilds it from `dictionary`
            // and `sectionName`.
            list.append({kDictionaryId, VT_EMPTY, {}});
            continue;
        }
        ByteReader t(set, qsizetype(at));
        const std::uint32_t type = t.u32();
        if (!t.ok())
            continue;
        // The value starts after its 4-byte type word; unknown types yield nullopt here.
        const std::optional<QByteArray> value = readValue(set, qsizetype(at) + 4, type);
        if (!value)
            continue;   // a property that cannot be written back is dropped
        list.append({id, type, *value});
    }
    // The members change only once the whole table was read, so a failed read leaves the section
    // as it was.
    size = sectionSize;
    properties = list;
    dictionary = names;
    sectionName = name;
    return true;
}

CPropSection *CPropSet::AddSection(const Fmtid &fmtid)
{
    if (CPropSection *found = GetSection(fmtid))
        return found;
    // Sections are held by shared_ptr, so a returned pointer stays valid as the list grows. There
    // is never more than one section per format id.
    sections.append(std::make_shared<CPropSection>(fmtid));
    return sections.last().get();
}

CPropSection *CPropSet::GetSection(const Fmtid &fmtid) const
{
    for (const auto &section : sections)
        if (section->formatId == fmtid)
            return section.get();
    return nullptr;
}

QByteArray CPropSet::write() const
{
    ByteWriter w;
    // The header is 28 bytes, followed by 20 bytes for each section. With one section, that
    // section starts at offset 48.
    w.u16(byteOrder);
    w.u16(format);
    w.u32(systemVersion);
    w.raw(classId.data(), qsizetype(classId.size()));
    w.u32(std::uint32_t(sections.size()));
    const qsizetype list = w.size();
    w.zeros(kSectionEntrySize * sections.size());
    QByteArray out = w.bytes();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const qsizetype start = out.size();
        sections[i]->write(out);
        // Each list entry is filled only after its section is written, because its absolute offset
        // is known only then.
        std::memcpy(out.data() + list + kSectionEntrySize * i, sections[i]->formatId.data(), 16);
        const std::uint32_t le = qToLittleEndian(std::uint32_t(start));
        std::memcpy(out.data() + list + kSectionEntrySize * i + 16, &le, 4);
    }
    return out;
}

bool CPropSet::read(const QByteArray &bytes)
{
    ByteReader in(bytes);
    const std::uint16_t order = in.u16();
    const std::uint16_t fmt = in.u16();
    const std::uint32_t version = in.u32();
    Fmtid cls{};
    in.raw(cls.data(), cls.size());
    const std::uint32_t count = in.u32();
    if (!in.ok() || !in.fits(count, kSectionEntrySize))
        return false;
    QList<std::shared_ptr<CPropSection>> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        Fmtid id{};
        in.raw(id.data(), id.size());
        const std::uint32_t offset = in.u32();
        if (!in.ok())
            return false;
        auto section = std::make_shared<CPropSection>(id);
        // A single section that fails makes the whole set fail; nothing is assigned until every
        // section has been read.
        if (!section->read(bytes, qsizetype(offset)))
            return false;
        read.append(section);
    }
    byteOrder = order;
    format = fmt;
    systemVersion = version;
    classId = cls;
    sections = read;
    return true;
}

} // namespace ledrix
