#include "CompoundFile.h"

#include "WriteAll.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include <unistd.h>

namespace varnel {

namespace {

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GsfPtr = std::unique_ptr<T, Unref>;

void setError(CompoundError *error, const QString &message)
{
    if (error)
        error->message = message;
}

bool readInfile(GsfInfile *infile, CompoundStorage &into, int depth, CompoundError *error)
{
    if (depth > CompoundFile::kMaxDepth) {
        setError(error, QStringLiteral("storages nest too deep"));
        return false;
    }
    const int count = gsf_infile_num_children(infile);
    for (int i = 0; i < count; ++i) {
        const char *rawName = gsf_infile_name_by_index(infile, i);
        GsfPtr<GsfInput> child(gsf_infile_child_by_index(infile, i));
        if (!rawName || !child) {
            setError(error, QStringLiteral("unreadable entry %1").arg(i));
            return false;
        }
        const QString name = QString::fromUtf8(rawName);
        const bool isStorage = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
        if (isStorage) {
            CompoundStorage storage;
            storage.name = name;
            if (GSF_IS_INFILE_MSOLE(child.get()))
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), storage.classId.data());
            if (!readInfile(GSF_INFILE(child.get()), storage, depth + 1, error))
                return false;
            into.storages.push_back(std::move(storage));
            continue;
        }
        const gsf_off_t size = gsf_input_size(child.get());
        if (size < 0 || size > gsf_off_t(std::numeric_limits<int>::max())) {
            setError(error, QStringLiteral("stream %1 has an impossible size").arg(name));
            return false;
        }
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && !gsf_input_read(child.get(), size_t(size), reinterpret_cast<guint8 *>(data.data()))) {
            setError(error, QStringLiteral("stream %1 cannot be read").arg(name));
            return false;
        }
        into.streams.push_back({name, std::move(data)});
    }
    return true;
}

// Entry names of a compound file: at most 31 UTF-16 units, none of / \ : !
bool validName(const QString &name)
{
    if (name.isEmpty() || name.size() > 31)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c == u':' || c == u'!';
    });
}

bool writeStream(GsfOutfile *outfile, const CompoundStream &stream, CompoundError *error)
{
    if (!validName(stream.name)) {
        setError(error, QStringLiteral("invalid entry name %1").arg(stream.name));
        return false;
    }
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(outfile, stream.name.toUtf8().constData(), FALSE));
    if (!child) {
        setError(error, QStringLiteral("stream %1 cannot be made").arg(stream.name));
        return false;
    }
    const bool ok = (stream.data.isEmpty()
                     || gsf_output_write(child.get(), size_t(stream.data.size()),
                                         reinterpret_cast<const guint8 *>(stream.data.constData())))
                    && gsf_output_close(child.get());
    if (!ok) {
        setError(error, QStringLiteral("stream %1 cannot be written").arg(stream.name));
        return false;
    }
    return true;
}

bool writeOutfile(GsfOutfile *outfile, const CompoundStorage &storage, int depth, CompoundError *error);

bool writeStorage(GsfOutfile *outfile, const CompoundStorage &sub, int depth, CompoundError *error)
{
    if (!validName(sub.name)) {
        setError(error, QStringLiteral("invalid entry name %1").arg(sub.name));
        return false;
    }
    GsfPtr<GsfOutput> child(gsf_outfile_new_child(outfile, sub.name.toUtf8().constData(), TRUE));
    if (!child || !GSF_IS_OUTFILE_MSOLE(child.get())) {
        setError(error, QStringLiteral("storage %1 cannot be made").arg(sub.name));
        return false;
    }
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.get()), sub.classId.data());
    if (!writeOutfile(GSF_OUTFILE(child.get()), sub, depth + 1, error))
        return false;
    if (!gsf_output_close(child.get())) {
        setError(error, QStringLiteral("storage %1 cannot be closed").arg(sub.name));
        return false;
    }
    return true;
}

bool writeOutfile(GsfOutfile *outfile, const CompoundStorage &storage, int depth, CompoundError *error)
{
    if (depth > CompoundFile::kMaxDepth) {
        setError(error, QStringLiteral("storages nest too deep"));
        return false;
    }
    // libgsf keeps a storage's entries in a sorted list that it searches from its head for each
    // new one: made last in the directory's order first, every entry goes in at the head, and a
    // plan with many embedded objects costs no search per object.
    // The directory's order of names is the shorter first, then by their capitals; each name's
    // capitals are made once, not once per comparison.
    struct Entry {
        qsizetype size;
        QString capitals;
        const CompoundStream *stream;
        const CompoundStorage *storage;
    };
    std::vector<Entry> entries;
    entries.reserve(storage.streams.size() + storage.storages.size());
    for (const CompoundStream &stream : storage.streams)
        entries.push_back({stream.name.size(), stream.name.toUpper(), &stream, nullptr});
    for (const CompoundStorage &sub : storage.storages)
        entries.push_back({sub.name.size(), sub.name.toUpper(), nullptr, &sub});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.size != b.size)
            return a.size > b.size;
        return b.capitals < a.capitals;
    });
    for (const Entry &entry : entries) {
        const bool ok = entry.stream ? writeStream(outfile, *entry.stream, error)
                                     : writeStorage(outfile, *entry.storage, depth, error);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

const QByteArray *CompoundStorage::stream(const QString &streamName) const
{
    for (const CompoundStream &s : streams)
        if (s.name == streamName)
            return &s.data;
    return nullptr;
}

const CompoundStorage *CompoundStorage::storage(const QString &storageName) const
{
    for (const CompoundStorage &s : storages)
        if (s.name == storageName)
            return &s;
    return nullptr;
}

void CompoundStorage::setStream(const QString &streamName, QByteArray data)
{
    for (CompoundStream &s : streams) {
        if (s.name == streamName) {
            s.data = std::move(data);
            return;
        }
    }
    streams.push_back({streamName, std::move(data)});
}

void CompoundStorage::setStorage(CompoundStorage child)
{
    for (CompoundStorage &s : storages) {
        if (s.name == child.name) {
            s = std::move(child);
            return;
        }
    }
    storages.push_back(std::move(child));
}

QStringList CompoundStorage::entryNames() const
{
    QStringList names;
    for (const CompoundStream &s : streams)
        names.append(s.name);
    for (const CompoundStorage &s : storages)
        names.append(s.name);
    return names;
}

namespace {

std::optional<CompoundStorage> readInput(GsfInput *input, CompoundError *error)
{
    GError *gerror = nullptr;
    GsfPtr<GsfInfile> infile(gsf_infile_msole_new(input, &gerror));
    if (!infile) {
        setError(error, gerror ? QString::fromUtf8(gerror->message) : QStringLiteral("not a compound file"));
        if (gerror)
            g_error_free(gerror);
        return std::nullopt;
    }
    CompoundStorage root;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(infile.get()), root.classId.data());
    if (!readInfile(infile.get(), root, 0, error))
        return std::nullopt;
    return root;
}

} // namespace

std::optional<CompoundStorage> CompoundFile::read(const QString &path, CompoundError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    // libgsf reads the blocks it needs straight from the file, through a stream of its own on
    // the same descriptor, and each stream's bytes straight into its array: no copy of the
    // whole file is held first.
    initGsf();
    const int fd = ::dup(file.handle());
    FILE *stream = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!stream) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    // The input owns the stream from here and closes it with itself.
    GsfPtr<GsfInput> input(gsf_input_stdio_new_FILE(QFile::encodeName(path).constData(), stream, FALSE));
    if (!input) {
        setError(error, QStringLiteral("no input"));
        return std::nullopt;
    }
    return readInput(input.get(), error);
}

std::optional<CompoundStorage> CompoundFile::fromBytes(const QByteArray &bytes, CompoundError *error)
{
    initGsf();
    GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()),
                                                gsf_off_t(bytes.size()), FALSE));
    if (!input) {
        setError(error, QStringLiteral("no input"));
        return std::nullopt;
    }
    return readInput(input.get(), error);
}

namespace {

// Builds the file in memory and hands its bytes to `take` while they are still libgsf's, so a
// save copies them once, into the file, rather than first into a QByteArray.
bool withFileBytes(const CompoundStorage &root, CompoundError *error,
                   const std::function<bool(const char *data, qsizetype size)> &take)
{
    initGsf();
    GsfPtr<GsfOutput> sink(gsf_output_memory_new());
    bool ok = false;
    {
        GsfPtr<GsfOutfile> outfile(gsf_outfile_msole_new(sink.get()));
        if (!outfile) {
            setError(error, QStringLiteral("no writer"));
            return false;
        }
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(outfile.get()), root.classId.data());
        ok = writeOutfile(outfile.get(), root, 0, error);
        // Closing writes the directory and allocation tables.
        ok = gsf_output_close(GSF_OUTPUT(outfile.get())) && ok;
    }
    if (!ok) {
        if (error && error->message.isEmpty())
            error->message = QStringLiteral("the compound file cannot be closed");
        return false;
    }
    const gsf_off_t size = gsf_output_size(sink.get());
    const guint8 *data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    return take(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace

std::optional<QByteArray> CompoundFile::toBytes(const CompoundStorage &root, CompoundError *error)
{
    std::optional<QByteArray> bytes;
    withFileBytes(root, error, [&](const char *data, qsizetype size) {
        bytes = QByteArray(data, size);
        return true;
    });
    return bytes;
}

bool CompoundFile::write(const QString &path, const CompoundStorage &root, CompoundError *error)
{
    return withFileBytes(root, error, [&](const char *data, qsizetype size) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !writeAll(file, data, size) || !file.commit()) {
            setError(error, file.errorString());
            return false;
        }
        return true;
    });
}

} // namespace varnel
