#pragma once
// Compound (structured-storage) files: a storage is a folder of named streams and storages.
// A file is read into a tree of its storages and streams and written from one: the tree lets a
// storage that nobody here understands be copied back exactly as it was read. One stream of the
// root may stay out of the tree, so that a large one (a plan's Contents) never lies in memory
// whole: read, its bytes are handed over in pieces as they are asked for (StreamPieces); written,
// they are made in pieces as the file is written (ProducedStream). A file on the disc is read
// where its sectors lie rather than loaded first. A damaged file (chains that loop, meet or run
// off the file, sizes the file cannot hold, a directory tree that loops) is refused with the
// reason; no size a file claims makes the reader take more memory than the file's length allows.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace varnel {

using ClassId = std::array<std::uint8_t, 16>;

struct CompoundStream {
    QString name;
    QByteArray data;
    bool operator==(const CompoundStream &) const = default;
};

struct CompoundStorage {
    QString name;          // empty for the root
    ClassId classId{};
    std::vector<CompoundStream> streams;
    std::vector<CompoundStorage> storages;

    const QByteArray *stream(const QString &streamName) const;
    const CompoundStorage *storage(const QString &storageName) const;
    // Replaces the stream or storage of that name, or appends it.
    void setStream(const QString &streamName, QByteArray data);
    void setStorage(CompoundStorage child);
    // Names of the streams and storages, in the order they are held.
    QStringList entryNames() const;
    bool operator==(const CompoundStorage &) const = default;
};

// Why a read or write failed; the message is for logs and tests, not for users.
struct CompoundError {
    QString message;
};

// A stream of the root whose bytes are made while the file is written: `produce` hands them to
// `put` in pieces and returns false when a put failed or it could not make them. A large
// stream thus goes to the file without ever lying in memory whole.
struct ProducedStream {
    using Put = std::function<bool(const char *data, qsizetype size)>;
    QString name;
    std::function<bool(const Put &put)> produce;
};

// The bytes of one stream, read in order as they are asked for.
class StreamPieces {
public:
    virtual ~StreamPieces() = default;
    virtual qint64 size() const = 0;
    // Up to `max` next bytes into `into`: how many (0 at the end), or -1 when the file is
    // damaged or cannot be read there; error() then says why.
    virtual qint64 read(char *into, qint64 max) = 0;
    virtual QString error() const = 0;
};

class CompoundFile {
public:
    // Storages nest at most this deep; deeper trees are refused as damaged.
    static constexpr int kMaxDepth = 32;

    static std::optional<CompoundStorage> read(const QString &path, CompoundError *error = nullptr);
    // The tree without the root's stream `streamName`, which `consume` reads in pieces once the
    // rest of the tree is read (with nullptr when there is none): a large stream never lies in
    // memory whole. `consume` is not called when the file cannot be read as a whole.
    using Consumer = std::function<void(const CompoundStorage &tree, StreamPieces *stream)>;
    static std::optional<CompoundStorage> read(const QString &path, const QString &streamName, const Consumer &consume,
                                               CompoundError *error = nullptr);
    static std::optional<CompoundStorage> fromBytes(const QByteArray &bytes, CompoundError *error = nullptr);
    static std::optional<CompoundStorage> fromBytes(const QByteArray &bytes, const QString &streamName,
                                                    const Consumer &consume, CompoundError *error = nullptr);
    // Writes a temporary file in the same folder and renames it over `path`, so that a crash
    // or a failed write leaves the old file as it was.
    static bool write(const QString &path, const CompoundStorage &root, CompoundError *error = nullptr);
    // The same, with one more stream of the root made as the file is written; `root` must hold
    // no entry of its name.
    static bool write(const QString &path, const CompoundStorage &root, const ProducedStream &produced,
                      CompoundError *error = nullptr);
    static std::optional<QByteArray> toBytes(const CompoundStorage &root, CompoundError *error = nullptr);
};

} // namespace varnel
