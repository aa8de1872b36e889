#pragma once
// The plan's object archive: the Contents stream of a plan file, and the object lists that the
// clipboard carries. Little-endian; every class and object written takes the next number of
// one running count, and is later referred to by it.
//
// The reader treats its bytes as outside input: every read is checked against the bytes left,
// counts are capped by them, only the plan's own classes are made (draw objects in an object
// list, an item only inside an embedded object), schema 0 only, and back-references only to
// an object of the expected class.
#include "ByteStream.h"
#include "GdiStyle.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ledrix {

class CDrawDoc;
class CDrawObj;
class CDrawItem;

inline const char *const kContentsStream = "Contents";

// The classes an archive holds, by their place in the archive's table of class names.
enum PlanClassIndex : int { ClassRect, ClassPoly, ClassOleObj, ClassItem, ClassCount };

class PlanArchiveWriter {
public:
    // Texts go out in `codePage`; one the code page cannot hold goes out as UTF-16.
    explicit PlanArchiveWriter(int codePage) : codePage_(codePage) {}
    // Bytes go to `sink` in pieces as they are made (see ByteWriter).
    PlanArchiveWriter(int codePage, ByteWriter::Sink sink) : codePage_(codePage), out_(std::move(sink), kPiece) {}

    ByteWriter &out() { return out_; }
    QByteArray bytes() const { return out_.bytes(); }

    // uint16, or 0xFFFF and uint32.
    void writeCount(std::uint32_t n);
    // The object with its class tag and record, or a back-reference when it was written
    // already; 0 for none.
    void writeObject(const CDrawObj *object);
    void writeItem(const CDrawItem *item);
    void writeString(const QString &text);
    // The clipboard's form: a picture item's PNG follows its record, as uint32 length and
    // bytes, since no storage carries it there.
    void setInlinePictures(bool on) { inlinePictures_ = on; }

private:
    // Small enough to stay in the processor's cache while it is filled and handed on.
    static constexpr qsizetype kPiece = 64 * 1024;
    // A draw object is written once, from the object list; only items are referred to again,
    // so only their numbers are kept.
    bool writeRefOrClass(const void *object, int classIndex, bool referredAgain);
    void writeBase(const CDrawObj &object);

    int codePage_;
    bool inlinePictures_ = false;
    ByteWriter out_;
    std::uint32_t count_ = 0;
    QHash<const void *, std::uint32_t> numbers_;
    std::uint32_t classes_[ClassCount] = {};
};

class PlanArchiveReader {
public:
    // Texts are decoded from `codePage`; objects made belong to `doc` (items join its list).
    PlanArchiveReader(const QByteArray &bytes, int codePage, CDrawDoc *doc);
    PlanArchiveReader(ByteReader in, int codePage, CDrawDoc *doc);

    ByteReader &in() { return in_; }
    bool ok() const { return in_.ok() && error_.isEmpty(); }
    // Why reading stopped, for logs and tests.
    const QString &error() const { return error_; }
    void fail(const QString &why);

    // uint16, or 0xFFFF and uint32.
    std::uint32_t readCount();
    // A new draw object of the object list; a back-reference, an empty reference, another
    // class or a damaged record fail.
    std::unique_ptr<CDrawObj> readNewDrawObject();
    // A back-reference to an item this reader made, each at most once.
    CDrawItem *readItemBackReference();
    QString readString();
    // The clipboard's form (PlanArchiveWriter::setInlinePictures): a picture after each item.
    void setInlinePictures(bool on) { inlinePictures_ = on; }

private:
    struct Entry {
        bool isClass;
        int classIndex;
        void *object;
    };
    // A tag: a new class (registered, returned), a class tag or an object reference.
    struct Tag {
        enum Kind { Null, NewObject, BackReference } kind = Null;
        int classIndex = -1;
        std::uint32_t number = 0;
    };
    Tag readTag();
    void readBase(CDrawObj &object);
    bool readRecord(CDrawObj &object, int classIndex);
    std::unique_ptr<CDrawItem> readNewItem(CDrawObj &owner);

    ByteReader in_;
    int codePage_;
    bool inlinePictures_ = false;
    CDrawDoc *doc_;
    QString error_;
    std::vector<Entry> entries_;
    QHash<const void *, bool> itemsListed_;
    QHash<std::uint32_t, bool> itemNumbers_;
};

// The Contents stream of `doc`, with the area trailer `area`. Items whose object is not in
// the document's object list are left out.
QByteArray writeContents(const CDrawDoc &doc, QSize area, int codePage);
// The same bytes handed to `sink` in pieces, with `items` the list itemsToWrite gives; false
// when the sink refused one.
bool writeContents(const CDrawDoc &doc, QSize area, int codePage, const QList<CDrawItem *> &items,
                   const ByteWriter::Sink &sink);
// The items that writeContents writes, in their order.
QList<CDrawItem *> itemsToWrite(const CDrawDoc &doc);

struct ContentsResult {
    bool ok = false;
    QString error;
    std::optional<QSize> area;   // the trailer, or the default area when there is none
};
// The clipboard's object list: the count and the entries of `objects`, pictures inline. An
// embedded object of another program is left out: its content cannot travel without its storage.
QByteArray writeObjectList(const QList<CDrawObj *> &objects, int codePage);
// The objects of a clipboard object list, belonging to no document yet, their items in no
// item list; nullopt when the bytes are not exactly one well-formed list.
std::optional<std::vector<std::unique_ptr<CDrawObj>>> readObjectList(const QByteArray &bytes, int codePage);

// Reads the paper colour into `doc` and appends each object to its list as it is read; on
// failure the objects read before it stay.
ContentsResult readContents(const QByteArray &bytes, CDrawDoc &doc, int codePage);
// The same from a stream of `size` bytes that `pull` hands over in pieces of about
// kReadPiece bytes, so that it never lies in memory whole.
inline constexpr qsizetype kReadPiece = 64 * 1024;
ContentsResult readContents(const ByteReader::Pull &pull, qint64 size, CDrawDoc &doc, int codePage);

} // namespace ledrix
