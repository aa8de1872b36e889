/*
 * Keeps the document's SummaryInformation property set, in a section either created with default
 * values or read from the compound file's summary stream. Typed accessors read and write its
 * strings, file times and counts. Strings are stored as code-page text (VT_LPSTR) when the
 * section's code page can hold them, and as UTF-16 (VT_LPWSTR) otherwise. Each string read decodes
 * with textCodePage. Times are FILETIME values in 100-nanosecond ticks; setFileTimeClock can
 * replace the clock, and the edit timer adds the span since StartEditTimer to the stored edit
 * time.
 */
#include "DocSummary.h"

#include "AnsiCodePage.h"
#include "ByteStream.h"
#include "CodePage.h"
#include "CompoundFile.h"

#include <QDateTime>
#include <QLocale>

namespace ledrix {

namespace {

// FILETIME of 1970-01-01 UTC.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ULL;
// Sixty seconds of 10,000,000 ticks each, a FILETIME tick being 100 nanoseconds.
constexpr std::uint64_t kTicksPerMinute = 600000000ULL;

FileTimeClock &clock()
{
    static FileTimeClock c;
    return c;
}

QByteArray lpstrValue(const QByteArray &text)
{
    ByteWriter w;
    // The stated length counts the terminating NUL; e.g. "0" is written as length 2, the byte '0'
    // and a 0 byte.
    w.u32(std::uint32_t(text.size() + 1));
    w.raw(text);
    w.u8(0);
    return w.bytes();
}

QByteArray lpwstrValue(const QString &text)
{
    ByteWriter w;
    // The length counts UTF-16 units plus the NUL, not bytes; e.g. "ab" gives 3 followed by six
    // bytes.
    w.u32(std::uint32_t(text.size() + 1));
    for (const QChar c : text)
        w.u16(c.unicode());
    w.u16(0);
    return w.bytes();
}

// The text of a string value: up to its first NUL, within its stated length.
QString stringOf(const CPropItem &item, int codePage)
{
    ByteReader in(item.value);
    const std::uint32_t length = in.u32();
    if (item.type == VT_LPSTR) {
        // A stated length beyond the value's bytes is cut to what remains, so a short value yields
        // what it holds.
        QByteArray bytes = in.bytes(std::min<qsizetype>(length, in.remaining()));
        const qsizetype nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        return varnel::decodeCodePage(bytes, codePage);
    }
    if (item.type == VT_LPWSTR) {
        QString out;
        // Reading stops at the stated length, at a NUL unit or when fewer than two bytes remain,
        // whichever comes first.
        for (std::uint32_t i = 0; i < length && in.remaining() >= 2; ++i) {
            const std::uint16_t unit = in.u16();
            if (unit == 0)
                break;
            out.append(QChar(unit));
        }
        return out;
    }
    // A value of any other type reads as empty text.
    return {};
}

} // namespace

QString summaryStreamName()
{
    // The stream name begins with the character 5, as the compound-file name of the summary
    // property stream does.
    return QString(QChar(5)) + QStringLiteral("SummaryInformation");
}

std::uint64_t toFileTime(std::int64_t msecsSinceEpoch)
{
    // One millisecond is 10,000 ticks, counted on from the FILETIME of the Unix epoch.
    return kUnixEpochFileTime + std::uint64_t(msecsSinceEpoch) * 10000ULL;
}

std::uint64_t fileTimeNow()
{
    // An unset clock falls back to the system time.
    if (clock())
        return clock()();
    return toFileTime(QDateTime::currentMSecsSinceEpoch());
}

void setFileTimeClock(FileTimeClock c)
{
    clock() = std::move(c);
}

bool isPlanCodePage(int codePage)
{
    // Only these three code pages are taken from a stored summary; any other counts as unset.
    return codePage == 1250 || codePage == 1251 || codePage == 1252;
}

CDocSummary::CDocSummary()
{
    classId = FMTID_SummaryInformation;
    section_ = AddSection(FMTID_SummaryInformation);
    fillFreshSection(*section_);
}

void CDocSummary::fillFreshSection(CPropSection &s) const
{
    ByteWriter codePage;
    codePage.u16(std::uint16_t(varnel::ansiCodePage()));
    // The fresh section's code page is the ANSI code page, so its empty strings decode with it.
    s.Set(PID_CODEPAGE, codePage.bytes(), VT_I2);
    for (std::uint32_t pid : {PID_TITLE, PID_SUBJECT, PID_AUTHOR, PID_KEYWORDS, PID_COMMENTS,
                              PID_TEMPLATE, PID_LASTAUTHOR})
        s.Set(pid, lpstrValue({}), VT_LPSTR);
    s.Set(PID_REVNUMBER, lpstrValue("0"), VT_LPSTR);
    const QByteArray zero8(8, '\0');
    const QByteArray zero4(4, '\0');
    for (std::uint32_t pid : {PID_EDITTIME, PID_LASTPRINTED, PID_LASTSAVE_DTM, PID_CREATE_DTM})
        s.Set(pid, zero8, VT_FILETIME);
    for (std::uint32_t pid : {PID_PAGECOUNT, PID_WORDCOUNT, PID_CHARCOUNT})
        s.Set(pid, zero4, VT_I4);
    s.Set(PID_APPNAME, lpstrValue({}), VT_LPSTR);
    s.Set(PID_SECURITY, zero4, VT_I4);
}

int CDocSummary::storedCodePage() const
{
    const CPropItem *item = section_ ? section_->item(PID_CODEPAGE) : nullptr;
    if (!item || item->type != VT_I2 || item->value.size() < 2)
        return 0;
    const int codePage = ByteReader(item->value).u16();
    // E.g. a stored 65001 reads as 0, so textCodePage falls back to the ANSI code page.
    return isPlanCodePage(codePage) ? codePage : 0;
}

int CDocSummary::textCodePage() const
{
    const int stored = storedCodePage();
    return stored ? stored : varnel::ansiCodePage();
}

void CDocSummary::setCodePage(int codePage)
{
    // The old code page is read before PID_CODEPAGE is overwritten, since each string is decoded
    // with it.
    const int old = textCodePage();
    for (CPropItem &item : section_->properties) {
        if (item.type != VT_LPSTR)
            continue;
        const QString text = stringOf(item, old);
        const QByteArray bytes = varnel::encodeCodePage(text, codePage);
        // A string that does not survive the round trip through the new code page becomes UTF-16,
        // so its text is kept.
        if (varnel::decodeCodePage(bytes, codePage) == text) {
            item.value = lpstrValue(bytes);
        } else {
            item.type = VT_LPWSTR;
            item.value = lpwstrValue(text);
        }
    }
    ByteWriter w;
    w.u16(std::uint16_t(codePage));
    section_->Set(PID_CODEPAGE, w.bytes(), VT_I2);
}

QString CDocSummary::text(std::uint32_t pid) const
{
    const CPropItem *item = section_ ? section_->item(pid) : nullptr;
    return item ? stringOf(*item, textCodePage()) : QString();
}

void CDocSummary::setText(std::uint32_t pid, const QString &value)
{
    const int codePage = textCodePage();
    const QByteArray bytes = varnel::encodeCodePage(value, codePage);
    // Code-page bytes are used only if they decode back to the same text and hold no NUL, which
    // would cut the string short on reading.
    if (varnel::decodeCodePage(bytes, codePage) == value && !bytes.contains('\0'))
        section_->Set(pid, lpstrValue(bytes), VT_LPSTR);
    else
        section_->Set(pid, lpwstrValue(value), VT_LPWSTR);
}

void CDocSummary::IncrementRevision()
{
    const QString current = revisionNumber();
    std::uint64_t value = 0;
    // Only the leading digits count; e.g. "41" becomes "42", and a revision starting with a
    // non-digit reads as 0 and becomes "1".
    for (const QChar c : current) {
        if (c < u'0' || c > u'9')
            break;
        const std::uint64_t digit = std::uint64_t(c.unicode() - u'0');
        // The comparison saturates at UINT64_MAX instead of letting value * 10 + digit wrap.
        value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
    }
    setText(PID_REVNUMBER, QString::number(value + 1));
}

void CDocSummary::StartEditTimer()
{
    editTimerStart_ = fileTimeNow();
}

void CDocSummary::AddEditTime()
{
    const std::uint64_t now = fileTimeNow();
    // A clock that went back gives a span of 0, not a huge unsigned difference.
    const std::uint64_t since = now > editTimerStart_ ? now - editTimerStart_ : 0;
    setFileTime(PID_EDITTIME, fileTime(PID_EDITTIME) + since);
}

QString CDocSummary::editTime() const
{
    const std::uint64_t now = fileTimeNow();
    const std::uint64_t since = now > editTimerStart_ ? now - editTimerStart_ : 0;
    // The running span is added for display only; minutes are truncated, e.g. 3 stored minutes
    // plus 90 seconds shows "4 min".
    return QStringLiteral("%1 min").arg((fileTime(PID_EDITTIME) + since) / kTicksPerMinute);
}

std::uint64_t CDocSummary::fileTime(std::uint32_t pid) const
{
    const CPropItem *item = section_ ? section_->item(pid) : nullptr;
    // A missing, mistyped or short value reads as 0, which dateText treats as unset.
    if (!item || item->type != VT_FILETIME || item->value.size() < 8)
        return 0;
    return ByteReader(item->value).u64();
}

void CDocSummary::setFileTime(std::uint32_t pid, std::uint64_t value)
{
    ByteWriter w;
    w.u64(value);
    section_->Set(pid, w.bytes(), VT_FILETIME);
}

QString CDocSummary::dateText(std::uint32_t pid) const
{
    const std::uint64_t ft = fileTime(pid);
    if (ft == 0)
        return {};
    // Both sides are in milliseconds before the subtraction; e.g. the epoch's FILETIME gives 0 ms.
    const std::int64_t msecs = (std::int64_t(ft / 10000ULL) - std::int64_t(kUnixEpochFileTime / 10000ULL));
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!utc.isValid())
        return {};
    return QLocale().toString(utc.toLocalTime(), QLocale::ShortFormat);
}

void CDocSummary::setCount(std::uint32_t pid, std::uint32_t n)
{
    ByteWriter w;
    w.u32(n);
    section_->Set(pid, w.bytes(), VT_I4);
}

QString CDocSummary::countText(std::uint32_t pid) const
{
    const CPropItem *item = section_ ? section_->item(pid) : nullptr;
    // Both I4 and UI4 are accepted, and either is shown as unsigned.
    if (!item || (item->type != VT_I4 && item->type != VT_UI4) || item->value.size() < 4)
        return {};
    return QString::number(ByteReader(item->value).u32());
}

bool CDocSummary::WriteToStorage(varnel::CompoundStorage &storage) const
{
    // The stream is always replaced, and the result is always true.
    storage.setStream(summaryStreamName(), write());
    return true;
}

bool CDocSummary::ReadFromStorage(const varnel::CompoundStorage &storage)
{
    const QByteArray *stream = storage.stream(summaryStreamName());
    return stream && readStream(*stream);
}

bool CDocSummary::readStream(const QByteArray &bytes)
{
    // Reading into a temporary leaves this summary untouched when the stream is refused.
    CPropSet read;
    if (!read.read(bytes))
        return false;
    byteOrder = read.byteOrder;
    format = read.format;
    systemVersion = read.systemVersion;
    classId = read.classId;
    sections = read.sections;
    section_ = GetSection(FMTID_SummaryInformation);
    if (!section_) {
        // Without its section the summary has nothing to show or update: start a fresh one.
        section_ = AddSection(FMTID_SummaryInformation);
        fillFreshSection(*section_);
    }
    return true;
}

} // namespace ledrix
