#include "Tabla.h"

#include "Database.h"
#include "HostError.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

namespace chronel {

namespace {
Q_LOGGING_CATEGORY(lcViewer, "varnel.viewer", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on
QAtomicInt g_tablaCount;

// A first slice fills a screen at once; later ones grow so that a million rows cost the list
// a few dozen layouts, not thousands.
constexpr qsizetype kFirstSliceRows = 64;
constexpr qsizetype kLargestSliceRows = 131072;
// A slice goes at least this often while a slow file is read, so the list keeps moving.
constexpr qint64 kSliceIntervalMs = 100;
// How often a read without a lock is tried while other programs write the file during it.
constexpr int kImmutableReadTries = 3;

// What an open that threw found.
varnel::DatabaseFailure failureOf(const varnel::HostError &e)
{
    if (const auto *d = dynamic_cast<const varnel::DatabaseError *>(&e))
        return d->failure();
    return {varnel::DatabaseFault::Other, 0, 0, e.description()};
}
} // namespace

// ----- EventBlock -----

void EventBlock::add(const EventRow &row)
{
    const QByteArray fields[4] = {row.Fecha.toUtf8(), row.Hora.toUtf8(), row.Descripcion.toUtf8(),
                                  row.Detalles.toUtf8()};
    add(row.Id, row.Evento, fields);
}

void EventBlock::add(qint64 id, qint64 evento, const QByteArray (&fields)[4])
{
    Row r{id, evento, quint32(text_.size()), {}};
    for (int f = 0; f < 4; ++f) {
        r.length[f] = quint32(fields[f].size());
        text_ += fields[f];
    }
    rows_.push_back(r);
}

void EventBlock::squeeze()
{
    rows_.shrink_to_fit();
    text_.squeeze();
}

QString EventBlock::text(qsizetype i, EventField field) const
{
    const Row &r = rows_[size_t(i)];
    qsizetype at = r.begin;
    for (int f = 0; f < int(field); ++f)
        at += r.length[f];
    return QString::fromUtf8(text_.constData() + at, r.length[int(field)]);
}

// ----- EventSnapshot -----

EventSnapshot EventSnapshot::ofRows(const std::vector<EventRow> &rows)
{
    auto block = std::make_shared<EventBlock>();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        block->add(*it);
    EventSnapshot s;
    s.append(std::move(block));
    return s;
}

void EventSnapshot::append(std::shared_ptr<const EventBlock> block)
{
    if (!block || block->size() == 0)
        return;
    starts_.push_back(size_);
    size_ += block->size();
    blocks_.push_back(std::move(block));
}

void EventSnapshot::clear()
{
    blocks_.clear();
    starts_.clear();
    size_ = 0;
}

std::pair<const EventBlock *, qsizetype> EventSnapshot::locate(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < size_);
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), i);
    const size_t b = size_t(next - starts_.begin()) - 1;
    return {blocks_[b].get(), i - starts_[b]};
}

EventRow EventSnapshot::row(qsizetype i) const
{
    const auto [block, at] = locate(i);
    return {block->id(at),
            block->text(at, EventField::Fecha),
            block->text(at, EventField::Hora),
            block->text(at, EventField::Descripcion),
            block->text(at, EventField::Detalles),
            block->evento(at)};
}

QString EventSnapshot::text(qsizetype i, EventField field) const
{
    const auto [block, at] = locate(i);
    return block->text(at, field);
}

qint64 EventSnapshot::evento(qsizetype i) const
{
    const auto [block, at] = locate(i);
    return block->evento(at);
}

// ----- the reading thread -----

// Reads Eventos newest first through a connection of its own, in one statement: one read
// transaction, so the rows are those committed when it began. A log read without a lock
// (immutable) has no such transaction: a writer that came during the read may have changed pages
// under it, so such a read is made again from the start. Slices, starts again and the end are
// handed to the recordset's thread; the recordset drops those of a read it abandoned.
class EventReader : public QThread {
public:
    using Deliver = std::function<void(std::shared_ptr<const EventBlock>)>;
    using Finish = std::function<void(varnel::DatabaseFailure)>;

    EventReader(QString path, QString connection, int busyWaitMs, Deliver deliver, std::function<void()> restart,
                Finish finish, std::function<void()> sliceHook)
        : path_(std::move(path)), connection_(std::move(connection)), busyWaitMs_(busyWaitMs),
          deliver_(std::move(deliver)), restart_(std::move(restart)), finish_(std::move(finish)),
          sliceHook_(std::move(sliceHook))
    {
    }
    ~EventReader() override { stop(); }

    void stop()
    {
        cancelled_ = true;
        wait();
    }

protected:
    void run() override
    {
        varnel::DatabaseFailure failure;
        bool written = false; // a writer changed the file during an earlier try
        for (int tries = 0; tries < kImmutableReadTries && !cancelled_; ++tries) {
            if (written)
                restart_();
            std::optional<varnel::FileStamp> immutableSince;
            try {
                failure = read(&immutableSince);
            } catch (const varnel::HostError &e) {
                failure = failureOf(e);
            }
            varnel::closeDatabase(connection_);
            // Whatever such a read found, rows or a fault, may come of pages changed under it.
            written = immutableSince && !varnel::unchangedSince(path_, *immutableSince);
            if (!written)
                break;
            qCDebug(lcViewer) << "event file written during a read without a lock:" << path_;
        }
        if (written)
            failure = {varnel::DatabaseFault::WrittenDuringRead, 0, 0, {}};
        if (!cancelled_)
            finish_(failure);
    }

private:
    varnel::DatabaseFailure read(std::optional<varnel::FileStamp> *immutableSince)
    {
        QSqlDatabase db = varnel::openEventDatabaseForReading(path_, connection_, busyWaitMs_, immutableSince);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT [Id], [Evento], [Fecha], [Hora], [Descripcion], [Detalles] "
                                   "FROM [Eventos] ORDER BY [Id] DESC")))
            return varnel::databaseFailure(db, q.lastError(), false);
        auto block = std::make_shared<EventBlock>();
        qsizetype sliceRows = kFirstSliceRows;
        QElapsedTimer sinceSlice;
        sinceSlice.start();
        auto handOver = [&] {
            block->squeeze();
            deliver_(std::move(block));
            block = std::make_shared<EventBlock>();
            if (sliceHook_)
                sliceHook_();
            sinceSlice.restart();
        };
        QByteArray fields[4];
        while (!cancelled_ && q.next()) {
            for (int f = 0; f < 4; ++f)
                fields[f] = q.value(2 + f).toString().toUtf8();
            block->add(q.value(0).toLongLong(), q.value(1).toLongLong(), fields);
            if (block->size() >= sliceRows || ((block->size() & 255) == 0 && sinceSlice.elapsed() >= kSliceIntervalMs)) {
                sliceRows = std::min(sliceRows * 2, kLargestSliceRows);
                handOver();
            }
        }
        const varnel::DatabaseFailure failure =
            q.lastError().isValid() ? varnel::databaseFailure(db, q.lastError(), false) : varnel::DatabaseFailure{};
        q.finish();
        if (failure.fault == varnel::DatabaseFault::None && block->size() > 0 && !cancelled_)
            handOver();
        return failure;
    }

    const QString path_;
    const QString connection_;
    const int busyWaitMs_;
    const Deliver deliver_;
    const std::function<void()> restart_;
    const Finish finish_;
    const std::function<void()> sliceHook_;
    std::atomic<bool> cancelled_ = false;
};

// ----- CTabla -----

CTabla::CTabla(QString path, int busyWaitMs)
    : path_(std::move(path)), connection_(QStringLiteral("viewer-events-%1").arg(g_tablaCount.fetchAndAddRelaxed(1))),
      busyWaitMs_(busyWaitMs)
{
}

CTabla::~CTabla()
{
    stopReading();
    varnel::closeDatabase(connection_);
}

bool CTabla::Open()
{
    Close();
    // The checks run here, so that a file that cannot be read is told before the window is
    // used; the rows come from the reading thread's own connection.
    try {
        varnel::openEventDatabaseForReading(path_, connection_, busyWaitMs_);
    } catch (const varnel::HostError &e) {
        return fail(failureOf(e));
    }
    // Nothing is held between reads: a log of an earlier version, in WAL mode, held open here
    // would keep the monitor from taking it out of that mode.
    varnel::closeDatabase(connection_);
    open_ = true;
    return Requery();
}

bool CTabla::Requery()
{
    if (!IsOpen())
        return Open();
    stopReading();
    clearRows();
    failure_ = {};
    const quint64 generation = ++generation_;
    reader_ = std::make_unique<EventReader>(
        path_, connection_ + QStringLiteral("-reader"), busyWaitMs_,
        [this, generation](std::shared_ptr<const EventBlock> block) {
            QMetaObject::invokeMethod(this, [this, generation, block] { take(generation, block); },
                                      Qt::QueuedConnection);
        },
        [this, generation] {
            QMetaObject::invokeMethod(this, [this, generation] { restart(generation); }, Qt::QueuedConnection);
        },
        [this, generation](varnel::DatabaseFailure failure) {
            QMetaObject::invokeMethod(this, [this, generation, failure] { finish(generation, failure); },
                                      Qt::QueuedConnection);
        },
        sliceHook_);
    reader_->start();
    emit readStarted();
    return true;
}

void CTabla::take(quint64 generation, const std::shared_ptr<const EventBlock> &block)
{
    if (generation != generation_ || !reader_)
        return;
    const qsizetype first = rows_.size();
    emit rowsAboutToArrive(first, first + block->size() - 1);
    rows_.append(block);
    emit rowsArrived();
}

void CTabla::restart(quint64 generation)
{
    if (generation != generation_ || !reader_)
        return;
    clearRows();
    emit readStarted();
}

void CTabla::finish(quint64 generation, const varnel::DatabaseFailure &failure)
{
    if (generation != generation_ || !reader_)
        return;
    reader_.reset();
    if (failure.fault != varnel::DatabaseFault::None) {
        fail(failure);
        emit readFinished(false);
        return;
    }
    qCDebug(lcViewer) << "read" << rows_.size() << "events from" << path_;
    emit readFinished(true);
}

bool CTabla::waitUntilRead()
{
    if (!isReading())
        return true;
    QEventLoop loop;
    const QMetaObject::Connection done = connect(this, &CTabla::readFinished, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(done);
    return !isReading();
}

void CTabla::setSliceHook(std::function<void()> hook)
{
    sliceHook_ = std::move(hook);
}

void CTabla::stopReading()
{
    if (!reader_)
        return;
    reader_->stop();
    reader_.reset();
    ++generation_;
}

void CTabla::clearRows()
{
    emit aboutToClear();
    rows_.clear();
    emit cleared();
}

void CTabla::Close()
{
    stopReading();
    varnel::closeDatabase(connection_);
    open_ = false;
}

bool CTabla::IsOpen() const
{
    return open_;
}

bool CTabla::fail(const varnel::DatabaseFailure &why)
{
    // A failed read leaves nothing half shown: no rows, and the next query opens afresh.
    Close();
    clearRows();
    failure_ = why;
    qCWarning(lcViewer) << "event file not read: fault" << int(why.fault) << "code" << why.sqliteCode << "errno"
                        << why.systemError << why.detail;
    return false;
}

} // namespace chronel
