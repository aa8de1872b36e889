/*
 * Writes and reads a plan's drawing as a tagged binary archive. The archive holds a paper colour,
 * a counted list of rectangle, polygon and embedded objects, a list of back references to the
 * embedded items, and the drawing area. PlanArchiveWriter numbers classes and objects in one
 * running count as it writes them, and PlanArchiveReader rebuilds the same numbering in entries_.
 * A tag can therefore name a new class, an instance of a known class, or an object read before.
 * Strings carry a length prefix in the plan's code page, or are written as UTF-16 when the code
 * page cannot hold them.
 */
#include "PlanArchive.h"

#include "AnsiCodePage.h"
#include "CodePage.h"
#include "Dib.h"
#include "DrawDoc.h"
#include "DrawObj.h"


#include <algorithm>
#include <cstring>

namespace ledrix {

namespace {

// Tag values: 0xFFFF opens a class name, and bit 0x8000 marks a known class number. 0x7FFF
// announces a 32-bit number whose top bit marks a class. 0xFFFE after a 0xFF length byte marks a
// UTF-16 string.
constexpr std::uint16_t kNewClassTag = 0xFFFF;
constexpr std::uint16_t kClassTag = 0x8000;
constexpr std::uint16_t kBigTag = 0x7FFF;
constexpr std::uint32_t kBigClassTag = 0x80000000;
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;

// The names are indexed by the Class constants; a new-class tag spells one out, and reading
// matches it byte for byte.
constexpr const char *kClassNames[] = {"CDrawRect", "CDrawPoly", "CDrawOleObj", "CDrawItem"};

bool isAscii(QStringView text)
{
    // A string that is all ASCII is written with toLatin1 and needs no code page round trip.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (unsigned char)c < 0x80; });
}

// The text in the code page, or nullopt when the code page cannot hold it.
std::optional<QByteArray> exactBytes(const QString &text, int codePage)
{
    // ASCII is the same in every plan code page.
    if (isAscii(text))
        return text.toLatin1();
    QByteArray bytes = varnel::encodeCodePage(text, codePage);
    // An encoding counts as exact only if decoding it gives back the same text, so a letter
    // replaced on the way fails the test.
    if (varnel::decodeCodePage(bytes, codePage) != text)
        return std::nullopt;
    return bytes;
}

void writeLength(ByteWriter &out, std::uint32_t length)
{
    // Lengths below 255 take one byte, and lengths up to 0xFFFD take 0xFF followed by 16 bits.
    // Anything larger takes 0xFF, then 0xFFFF, then 32 bits. 0xFFFE never appears as a 16-bit
    // length, because the reader takes it for the UTF-16 marker, so a length of 0xFFFE uses the
    // 32-bit form. For example, 300 is written as 0xFF followed by 300 in 16 bits.
    if (length < 0xFF) {
        out.u8(std::uint8_t(length));
    } else if (length < 0xFFFE) {
        out.u8(0xFF);
        out.u16(std::uint16_t(length));
    } else {
        out.u8(0xFF);
        out.u16(0xFFFF);
        out.u32(length);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writer

void PlanArchiveWriter::writeCount(std::uint32_t n)
{
    // Counts below 0xFFFF take 16 bits, while 0xFFFF and above are written as 0xFFFF followed by
    // 32 bits, as readCount expects.
    if (n < 0xFFFF) {
        out_.u16(std::uint16_t(n));
    } else {
        out_.u16(0xFFFF);
        out_.u32(n);
    }
}

void PlanArchiveWriter::writeString(const QString &text)
{
    // An exact encoding, either ASCII or bytes that decode back to the same text, goes out as a
    // length followed by the bytes.
    if (const std::optional<QByteArray> bytes = exactBytes(text, codePage_)) {
        writeLength(out_, std::uint32_t(bytes->size()));
        out_.raw(*bytes);
        return;
    }
    // Letters the code page lacks go out as UTF-16 rather than as '?'.
    out_.u8(0xFF);
    out_.u16(kUnicodeMarker);
    // Here the length counts UTF-16 units, not bytes.
    writeLength(out_, std::uint32_t(text.size()));
    for (const QChar c : text)
        out_.u16(c.unicode());
}

// Writes the tag for `object` and returns true when its record must follow. A null object is tag
// 0. With `referredAgain`, an object written before becomes a back reference to its number.
// Otherwise the class goes first, either as 0x8000|number for a known class or by name for a new
// one, which takes the next number. The object then takes the next number as well. For example,
// the first rectangle gets class 1 and object 2, and a second rectangle writes tag 0x8001 and
// becomes object 3.
bool PlanArchiveWriter::writeRefOrClass(const void *object, int classIndex, bool referredAgain)
{
    if (!object) {
        out_.u16(0);
        return false;
    }
    if (referredAgain) {
        if (const auto it = numbers_.constFind(object); it != numbers_.constEnd()) {
            if (*it < kBigTag) {
                out_.u16(std::uint16_t(*it));
            } else {
                out_.u16(kBigTag);
                out_.u32(*it);
            }
            return false;
        }
    }
    // A class number of 0 in classes_ means the class has not been written yet.
    if (const std::uint32_t c = classes_[classIndex]; c != 0) {
        if (c < kBigTag) {
            out_.u16(std::uint16_t(kClassTag | c));
        } else {
            out_.u16(kBigTag);
            out_.u32(kBigClassTag | c);
        }
    } else {
        const char *name = kClassNames[classIndex];
        const auto length = std::uint16_t(std::strlen(name));
        out_.u16(kNewClassTag);
        out_.u16(0);
        out_.u16(length);
        out_.raw(name, length);
        // The class takes its number from the same count as the objects, which keeps the reader's
        // entries_ in step.
        classes_[classIndex] = ++count_;
    }
    // Every object takes a number, even one never referred to again, because the reader pushes an
    // entry for each object it reads.
    ++count_;
    // Only objects that may be named again are kept in numbers_.
    if (referredAgain)
        numbers_.insert(object, count_);
    return true;
}

void PlanArchiveWriter::writeBase(const CDrawObj &o)
{
    // This field order is the record layout that readBase reads back, so the two must change
    // together.
    out_.i32(o.position.left);
    out_.i32(o.position.top);
    out_.i32(o.position.right);
    out_.i32(o.position.bottom);
    out_.u16(std::uint16_t(o.usePen));
    out_.u32(o.pen.style);
    out_.i32(o.pen.widthX);
    out_.i32(o.pen.widthY);
    out_.u32(o.pen.colour);
    out_.u16(std::uint16_t(o.useBrush));
    out_.u32(o.brush.style);
    out_.u32(o.brush.colour);
    out_.i32(o.brush.hatch);
    out_.u16(std::uint16_t(o.useFont));
    const LogFont &f = o.font;
    out_.i32(f.height);
    out_.i32(f.width);
    out_.i32(f.escapement);
    out_.i32(f.orientation);
    out_.i32(f.weight);
    for (std::uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision,
                           f.clipPrecision, f.quality, f.pitchAndFamily})
        out_.u8(b);
    // In the ANSI code page the stored face name bytes go out unchanged. Otherwise the face is
    // encoded, cut to leave room for a terminating zero, and padded with zeros to kFaceNameSize.
    if (codePage_ == varnel::ansiCodePage()) {
        out_.raw(f.faceName.data(), kFaceNameSize);
    } else {
        QByteArray face = varnel::encodeCodePage(f.face(), codePage_).left(kFaceNameSize - 1);
        face.append(QByteArray(kFaceNameSize - face.size(), '\0'));
        out_.raw(face);
    }
    out_.u32(o.textColour);
    writeString(o.text);
}

void PlanArchiveWriter::writeObject(const CDrawObj *object)
{
    // The first of the three casts that matches picks the class. An object matching none of them
    // goes out as the null tag 0, with no record.
    const auto *rect = dynamic_cast<const CDrawRect *>(object);
    const auto *poly = rect ? nullptr : dynamic_cast<const CDrawPoly *>(object);
    const auto *ole = rect || poly ? nullptr : dynamic_cast<const CDrawOleObj *>(object);
    const int classIndex = rect ? ClassRect : poly ? ClassPoly : ClassOleObj;
    if (!writeRefOrClass(rect || poly || ole ? object : nullptr, classIndex, false))
        return;
    writeBase(*object);
    if (rect) {
        out_.u16(std::uint16_t(rect->kind));
        out_.i32(rect->roundness.x());
        out_.i32(rect->roundness.y());
    } else if (poly) {
        // The count is clamped to 0..0xFFFF to fit its 16-bit field, and the capacity is kept at
        // least as large as the count. Points past the end of the list go out as (0,0), so exactly
        // `count` points follow.
        const std::uint32_t count = std::uint32_t(std::clamp(poly->pointCount, 0, 0xFFFF));
        out_.u16(std::uint16_t(count));
        out_.u16(std::uint16_t(std::clamp<std::int32_t>(poly->pointCapacity, std::int32_t(count), 0xFFFF)));
        for (std::uint32_t i = 0; i < count; ++i) {
            const QPoint p = qsizetype(i) < poly->points.size() ? poly->points[i] : QPoint();
            out_.i32(p.x());
            out_.i32(p.y());
        }
    } else if (ole) {
        out_.i32(ole->extent.width());
        out_.i32(ole->extent.height());
        // The item's record, if there is one, follows its owner directly, and that is where the
        // item takes its number.
        writeItem(ole->item.get());
    }
}

void PlanArchiveWriter::writeItem(const CDrawItem *item)
{
    // Items are numbered so the item list at the end can refer back to them. The first write of an
    // item is its full record, and any later write is a back reference.
    if (!writeRefOrClass(item, ClassItem, true))
        return;
    out_.u32(CDrawItem::kItemFormTag);
    out_.u32(item->itemNumber);
    out_.u32(item->adviseAspect);
    out_.u16(item->monikerFlag);
    out_.u32(item->drawAspect);
    // Picture bytes are carried inside the record only when setInlinePictures has turned this on,
    // as writeObjectList does.
    if (inlinePictures_) {
        const QByteArray &png = item->pictureBytes();
        out_.u32(std::uint32_t(png.size()));
        out_.raw(png);
    }
}

// ---------------------------------------------------------------------------------------
// Reader

PlanArchiveReader::PlanArchiveReader(const QByteArray &bytes, int codePage, CDrawDoc *doc)
    : PlanArchiveReader(ByteReader(bytes), codePage, doc)
{
}

PlanArchiveReader::PlanArchiveReader(ByteReader in, int codePage, CDrawDoc *doc)
    : in_(std::move(in)), codePage_(codePage), doc_(doc)
{
}

void PlanArchiveReader::fail(const QString &why)
{
    // Only the first reason is kept, but the stream is failed every time, so later checks of it
    // see the failure.
    if (error_.isEmpty())
        error_ = why;
    in_.fail();
}

std::uint32_t PlanArchiveReader::readCount()
{
    const std::uint16_t small = in_.u16();
    return small == 0xFFFF ? in_.u32() : small;
}

QString PlanArchiveReader::readString()
{
    // One length in its three forms; `unicode` is set by the UTF-16 marker, which may come
    // only once, before the length proper.
    bool unicode = false;
    // The reader mirrors writeLength, with the UTF-16 marker allowed only in the position right
    // after the first 0xFF.
    std::uint32_t length = in_.u8();
    if (length == 0xFF) {
        std::uint16_t wide = in_.u16();
        if (wide == kUnicodeMarker) {
            unicode = true;
            length = in_.u8();
            if (length == 0xFF) {
                wide = in_.u16();
                if (wide == kUnicodeMarker) {
                    fail(QStringLiteral("a string marked UTF-16 twice"));
                    return {};
                }
                length = wide == 0xFFFF ? in_.u32() : wide;
            }
        } else {
            length = wide == 0xFFFF ? in_.u32() : wide;
        }
    }
    // fits receives the size of one unit, 1 byte per code page character or 2 per UTF-16 unit, so
    // a bad length fails before anything is allocated.
    if (!in_.ok() || !in_.fits(length, unicode ? 2 : 1)) {
        fail(QStringLiteral("a string longer than the bytes left"));
        return {};
    }
    if (!unicode) {
        const QByteArray bytes = in_.bytes(qsizetype(length));
        // ASCII bytes skip the code page decoding.
        return isAscii(bytes) ? QString::fromLatin1(bytes) : varnel::decodeCodePage(bytes, codePage_);
    }
    QString text(qsizetype(length), Qt::Uninitialized);
    for (std::uint32_t i = 0; i < length; ++i)
        text[qsizetype(i)] = QChar(in_.u16());
    return text;
}

// Reads one tag. A tag of 0 is Null. A new class name must have schema 0 and match a known class,
// and it adds a class entry. Any other tag names an entry by number from 1 to entries_.size() and
// must agree with it about being a class. A class reference means a new object of that class
// follows; an object reference is a back reference.
PlanArchiveReader::Tag PlanArchiveReader::readTag()
{
    const std::uint16_t tag = in_.u16();
    if (!in_.ok()) {
        fail(QStringLiteral("the stream ends before a tag"));
        return {};
    }
    if (tag == 0)
        return {};
    if (tag == kNewClassTag) {
        const std::uint16_t schema = in_.u16();
        const std::uint16_t length = in_.u16();
        const QByteArray name = in_.bytes(length);
        if (!in_.ok()) {
            fail(QStringLiteral("the stream ends in a class name"));
            return {};
        }
        if (schema != 0) {
            fail(QStringLiteral("schema %1 of %2").arg(schema).arg(QString::fromLatin1(name)));
            return {};
        }
        int index = -1;
        for (int i = 0; i < ClassCount; ++i)
            if (name == kClassNames[i])
                index = i;
        if (index < 0) {
            fail(QStringLiteral("unknown class %1").arg(QString::fromLatin1(name.toPercentEncoding())));
            return {};
        }
        // The class takes the next number, as on the writer's side; the returned number 0 means
        // the tag names no existing entry.
        entries_.push_back({true, index, nullptr});
        return {Tag::NewObject, index, 0};
    }
    std::uint32_t number;
    bool isClass;
    if (tag == kBigTag) {
        const std::uint32_t big = in_.u32();
        isClass = (big & kBigClassTag) != 0;
        // Bit 31 marks a class, and the low 31 bits are the number.
        number = big & ~kBigClassTag;
    } else {
        isClass = (tag & kClassTag) != 0;
        number = tag & ~std::uint32_t(kClassTag);
    }
    // Number 0 is never assigned, so it fails along with any number beyond the entries read so
    // far.
    if (!in_.ok() || number == 0 || number > entries_.size()) {
        fail(QStringLiteral("reference %1 out of range").arg(number));
        return {};
    }
    const Entry &entry = entries_[number - 1];
    if (entry.isClass != isClass) {
        fail(QStringLiteral("reference %1 to the wrong kind of entry").arg(number));
        return {};
    }
    return {isClass ? Tag::NewObject : Tag::BackReference, entry.classIndex, number};
}

void PlanArchiveReader::readBase(CDrawObj &o)
{
    o.position.left = in_.i32();
    o.position.top = in_.i32();
    o.position.right = in_.i32();
    o.position.bottom = in_.i32();
    o.usePen = in_.u16();
    o.pen.style = in_.u32();
    o.pen.widthX = in_.i32();
    o.pen.widthY = in_.i32();
    o.pen.colour = in_.u32();
    o.useBrush = in_.u16();
    o.brush.style = in_.u32();
    o.brush.colour = in_.u32();
    o.brush.hatch = in_.i32();
    o.useFont = in_.u16();
    LogFont &f = o.font;
    f.height = in_.i32();
    f.width = in_.i32();
    f.escapement = in_.i32();
    f.orientation = in_.i32();
    f.weight = in_.i32();
    for (std::uint8_t *b : {&f.italic, &f.underline, &f.strikeOut, &f.charSet, &f.outPrecision,
                            &f.clipPrecision, &f.quality, &f.pitchAndFamily})
        *b = in_.u8();
    std::array<char, kFaceNameSize> face{};
    in_.raw(face.data(), face.size());
    // In the ANSI code page the bytes are kept as they are. Elsewhere only the bytes before the
    // first zero are decoded, and a face with no zero is decoded whole.
    if (codePage_ == varnel::ansiCodePage()) {
        f.faceName = face;
    } else {
        const auto end = std::find(face.begin(), face.end(), '\0');
        f.setFace(varnel::decodeCodePage(QByteArray(face.data(), int(end - face.begin())), codePage_));
    }
    o.textColour = in_.u32();
    o.text = readString();
}

// Reads an item record whose tag has already been read. Item numbers must be unique within the
// stream, which itemNumbers_ tracks. `owner` is taken to be the embedded object holding the item,
// since readRecord calls this only for one.
std::unique_ptr<CDrawItem> PlanArchiveReader::readNewItem(CDrawObj &owner)
{
    const std::uint32_t form = in_.u32();
    const std::uint32_t number = in_.u32();
    const std::uint32_t advise = in_.u32();
    const std::uint16_t moniker = in_.u16();
    const std::uint32_t drawAspect = in_.u32();
    if (!in_.ok()) {
        fail(QStringLiteral("the stream ends in an item record"));
        return nullptr;
    }
    if (form != CDrawItem::kItemFormTag) {
        fail(QStringLiteral("item form %1").arg(form));
        return nullptr;
    }
    if (itemNumbers_.contains(number)) {
        fail(QStringLiteral("item number %1 twice").arg(number));
        return nullptr;
    }
    itemNumbers_.insert(number, true);
    auto item = std::make_unique<CDrawItem>(doc_, static_cast<CDrawOleObj *>(&owner), number);
    item->adviseAspect = advise;
    item->monikerFlag = moniker;
    item->drawAspect = drawAspect;
    if (inlinePictures_) {
        const std::uint32_t length = in_.u32();
        if (!in_.ok() || !in_.fits(length, 1)) {
            fail(QStringLiteral("a picture longer than the bytes left"));
            return nullptr;
        }
        if (!item->loadPicture(in_.bytes(qsizetype(length)))) {
            fail(QStringLiteral("a picture that does not read"));
            return nullptr;
        }
    }
    return item;
}

bool PlanArchiveReader::readRecord(CDrawObj &object, int classIndex)
{
    readBase(object);
    switch (classIndex) {
    case ClassRect: {
        auto &rect = static_cast<CDrawRect &>(object);
        rect.kind = in_.u16();
        const std::int32_t x = in_.i32();
        const std::int32_t y = in_.i32();
        rect.roundness = QPoint(x, y);
        break;
    }
    case ClassPoly: {
        auto &poly = static_cast<CDrawPoly &>(object);
        const std::uint16_t count = in_.u16();
        const std::uint16_t capacity = in_.u16();
        // Each point is two 32-bit values, 8 bytes in all, so a count beyond the bytes left fails
        // before the resize.
        if (!in_.fits(count, 8)) {
            fail(QStringLiteral("more points than bytes"));
            return false;
        }
        poly.pointCount = count;
        // A count above the capacity cannot be held as read: the capacity grows to it.
        poly.pointCapacity = std::max(count, capacity);
        poly.points.resize(count);
        for (int i = 0; i < count; ++i) {
            const std::int32_t x = in_.i32();
            const std::int32_t y = in_.i32();
            poly.points[i] = QPoint(x, y);
        }
        break;
    }
    case ClassOleObj: {
        auto &ole = static_cast<CDrawOleObj &>(object);
        const std::int32_t cx = in_.i32();
        const std::int32_t cy = in_.i32();
        ole.extent = QSize(cx, cy);
        // A stream that is already short skips the tag, and the check at the end of this method
        // reports the failure.
        if (!in_.ok())
            break;
        const Tag tag = readTag();
        if (!ok())
            return false;
        // The item must be new here, since a back reference would give one item two owners.
        if (tag.kind == Tag::BackReference) {
            fail(QStringLiteral("an item that belongs to two objects"));
            return false;
        }
        // A Null tag leaves the object without an item.
        if (tag.kind == Tag::NewObject) {
            if (tag.classIndex != ClassItem) {
                fail(QStringLiteral("a draw object inside an embedded object"));
                return false;
            }
            // The item's entry is pushed before its record is read, matching the writer's
            // numbering. Its pointer stays null until the item exists, which readItemBackReference
            // relies on.
            entries_.push_back({false, ClassItem, nullptr});
            const std::size_t slot = entries_.size() - 1;
            std::unique_ptr<CDrawItem> item = readNewItem(object);
            if (!item)
                return false;
            entries_[slot].object = item.get();
            ole.item = std::move(item);
        }
        break;
    }
    default:
        break;
    }
    if (!in_.ok()) {
        fail(QStringLiteral("the stream ends inside a %1 record").arg(QLatin1String(kClassNames[classIndex])));
        return false;
    }
    return ok();
}

// Reads one entry of an object list, whose tag must introduce a new rectangle, polygon or embedded
// object. The object's entry is pushed before its record, so its number comes before that of any
// item inside it, as in the writer. On failure the object is dropped and nullptr is returned.
std::unique_ptr<CDrawObj> PlanArchiveReader::readNewDrawObject()
{
    const Tag tag = readTag();
    if (!ok())
        return nullptr;
    if (tag.kind == Tag::Null) {
        fail(QStringLiteral("an empty reference in the object list"));
        return nullptr;
    }
    if (tag.kind == Tag::BackReference) {
        fail(QStringLiteral("an object listed twice"));
        return nullptr;
    }
    std::unique_ptr<CDrawObj> object;
    switch (tag.classIndex) {
    case ClassRect: object = std::make_unique<CDrawRect>(); break;
    case ClassPoly: object = std::make_unique<CDrawPoly>(); break;
    case ClassOleObj: object = std::make_unique<CDrawOleObj>(); break;
    default:
        fail(QStringLiteral("an item in the object list"));
        return nullptr;
    }
    // The document may be null, as readObjectList passes.
    object->document = doc_;
    entries_.push_back({false, tag.classIndex, object.get()});
    if (!readRecord(*object, tag.classIndex))
        return nullptr;
    return object;
}

// Reads one entry of the item list, which must be a back reference to an item read inside an
// object. Each item may be listed at most once, which itemsListed_ tracks.
CDrawItem *PlanArchiveReader::readItemBackReference()
{
    const Tag tag = readTag();
    if (!ok())
        return nullptr;
    if (tag.kind != Tag::BackReference || tag.classIndex != ClassItem) {
        fail(QStringLiteral("the item list holds something other than an item read before"));
        return nullptr;
    }
    auto *item = static_cast<CDrawItem *>(entries_[tag.number - 1].object);
    // A null pointer marks an item entry whose record never completed.
    if (!item || itemsListed_.contains(item)) {
        fail(QStringLiteral("an item listed twice"));
        return nullptr;
    }
    itemsListed_.insert(item, true);
    return item;
}

// ---------------------------------------------------------------------------------------

QList<CDrawItem *> itemsToWrite(const CDrawDoc &doc)
{
    // Collects the items whose object is itself in doc.objects, keeping the order of doc.items.
    // Only these items get numbers while the objects are written, so only they can be referred
    // back to.
    QList<CDrawItem *> out;
    if (doc.items.isEmpty())
        return out;
    // The objects that own an item, found in one pass over the object list: the look-ups go to
    // a table as small as the item list, whatever the number of objects.
    QHash<const CDrawObj *, bool> listed;
    listed.reserve(doc.items.size());
    for (const CDrawItem *item : doc.items) {
        // An item counts only if its object points back at it.
        if (item->drawObject && item->drawObject->item.get() == item)
            listed.insert(item->drawObject, false);
    }
    for (const CDrawObj *object : doc.objects) {
        if (const auto it = listed.find(object); it != listed.end())
            *it = true;
    }
    for (CDrawItem *item : doc.items) {
        if (item->drawObject && item->drawObject->item.get() == item
            && listed.value(static_cast<const CDrawObj *>(item->drawObject)))
            out.append(item);
    }
    return out;
}

namespace {

void writeContentsTo(PlanArchiveWriter &writer, const CDrawDoc &doc, QSize area, const QList<CDrawItem *> &items)
{
    // The layout is the paper colour, the object count and objects, a 32-bit item count with the
    // item back references, and finally the area's width and height. Items come after the objects,
    // so each one is already numbered.
    ByteWriter &out = writer.out();
    out.u32(doc.paperColour);
    writer.writeCount(std::uint32_t(doc.objects.size()));
    for (const CDrawObj *object : doc.objects)
        writer.writeObject(object);
    out.u32(std::uint32_t(items.size()));
    for (const CDrawItem *item : items)
        writer.writeItem(item);
    out.i32(area.width());
    out.i32(area.height());
}

} // namespace

QByteArray writeContents(const CDrawDoc &doc, QSize area, int codePage)
{
    PlanArchiveWriter writer(codePage);
    writeContentsTo(writer, doc, area, itemsToWrite(doc));
    return writer.bytes();
}

bool writeContents(const CDrawDoc &doc, QSize area, int codePage, const QList<CDrawItem *> &items,
                   const ByteWriter::Sink &sink)
{
    PlanArchiveWriter writer(codePage, sink);
    writeContentsTo(writer, doc, area, items);
    // Success is what finish() on the writer's output reports.
    return writer.out().finish();
}

QByteArray writeObjectList(const QList<CDrawObj *> &objects, int codePage)
{
    // Embedded objects whose item is something other than a picture are left out. Objects without
    // an item, and pictures, are kept, with the pictures carried inline.
    QList<const CDrawObj *> kept;
    for (const CDrawObj *object : objects) {
        const auto *ole = dynamic_cast<const CDrawOleObj *>(object);
        if (!ole || !ole->item || ole->item->isPicture())
            kept.append(object);
    }
    PlanArchiveWriter writer(codePage);
    writer.setInlinePictures(true);
    writer.writeCount(std::uint32_t(kept.size()));
    for (const CDrawObj *object : std::as_const(kept))
        writer.writeObject(object);
    return writer.bytes();
}

std::optional<std::vector<std::unique_ptr<CDrawObj>>> readObjectList(const QByteArray &bytes, int codePage)
{
    // There is no document, so the objects read are not attached to one.
    PlanArchiveReader reader(bytes, codePage, nullptr);
    reader.setInlinePictures(true);
    ByteReader &in = reader.in();
    const std::uint32_t count = reader.readCount();
    // Every object needs at least a 2-byte tag, so a count above half the bytes left is refused
    // before any object is read.
    if (!in.ok() || !in.fits(count, 2))
        return std::nullopt;
    std::vector<std::unique_ptr<CDrawObj>> objects;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::unique_ptr<CDrawObj> object = reader.readNewDrawObject();
        if (!object || !reader.ok())
            return std::nullopt;
        objects.push_back(std::move(object));
    }
    // Any trailing bytes make the whole list invalid.
    if (!reader.ok() || !in.atEnd())
        return std::nullopt;
    return objects;
}

namespace {

// Fills `doc` while reading, so objects read before a failure stay in doc.objects. The paper
// colour is kept only if it was read whole.
ContentsResult readContentsFrom(PlanArchiveReader &reader, CDrawDoc &doc)
{
    ContentsResult result;
    ByteReader &in = reader.in();
    const Colorref paper = in.u32();
    if (in.ok())
        doc.paperColour = paper;
    const std::uint32_t count = reader.readCount();
    // After the failure the loop below does not start, since it checks reader.ok().
    if (!in.fits(count, 2))
        reader.fail(QStringLiteral("more objects than bytes"));
    for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
        std::unique_ptr<CDrawObj> object = reader.readNewDrawObject();
        if (object)
            doc.objects.append(object.release());
    }
    // The item list only checks its back references, each one through readItemBackReference.
    const std::uint32_t itemCount = in.u32();
    if (reader.ok() && !in.fits(itemCount, 2))
        reader.fail(QStringLiteral("more items than bytes"));
    for (std::uint32_t i = 0; i < itemCount && reader.ok(); ++i)
        reader.readItemBackReference();
    if (!reader.ok()) {
        // A failure without a recorded reason is reported as an early end of the stream.
        result.error = reader.error().isEmpty() ? QStringLiteral("the stream ends early") : reader.error();
        return result;
    }
    if (in.remaining() == 0) {
        // With no trailer at all, the default plan area is used.
        result.area = kDefaultPlanArea;
    } else {
        // A short trailer: the bytes present count, the missing ones are zero.
        char trailer[8] = {};
        // At most 8 bytes are read, and any bytes beyond the area are ignored.
        const qsizetype present = std::min<qsizetype>(in.remaining(), 8);
        in.raw(trailer, std::size_t(present));
        std::int32_t w, h;
        std::memcpy(&w, trailer, 4);
        std::memcpy(&h, trailer + 4, 4);
        result.area = QSize(qFromLittleEndian(w), qFromLittleEndian(h));
        // An area no mouse input could reach, or larger than any plan picture, is not one.
        if (result.area->width() < 1 || result.area->height() < 1 || result.area->width() > varnel::kMaxPictureSide
            || result.area->height() > varnel::kMaxPictureSide)
            result.area = kDefaultPlanArea;
    }
    result.ok = true;
    return result;
}

} // namespace

ContentsResult readContents(const QByteArray &bytes, CDrawDoc &doc, int codePage)
{
    PlanArchiveReader reader(bytes, codePage, &doc);
    return readContentsFrom(reader, doc);
}

ContentsResult readContents(const ByteReader::Pull &pull, qint64 size, CDrawDoc &doc, int codePage)
{
    // The stream is pulled in pieces of kReadPiece bytes, and `size` gives its total length.
    PlanArchiveReader reader(ByteReader(pull, size, kReadPiece), codePage, &doc);
    return readContentsFrom(reader, doc);
}

} // namespace ledrix
