#pragma once
// The summary information of a plan: title, author, revision, edit time, dates and counts,
// kept as the summary property set of the plan file.
#include "PropSet.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace varnel {
struct CompoundStorage;
}

namespace ledrix {

// Property ids of the summary section.
enum SummaryPid : std::uint32_t {
    PID_CODEPAGE = 1,
    PID_TITLE = 2,
    PID_SUBJECT = 3,
    PID_AUTHOR = 4,
    PID_KEYWORDS = 5,
    PID_COMMENTS = 6,
    PID_TEMPLATE = 7,
    PID_LASTAUTHOR = 8,
    PID_REVNUMBER = 9,
    PID_EDITTIME = 10,
    PID_LASTPRINTED = 11,
    PID_CREATE_DTM = 12,
    PID_LASTSAVE_DTM = 13,
    PID_PAGECOUNT = 14,
    PID_WORDCOUNT = 15,
    PID_CHARCOUNT = 16,
    PID_APPNAME = 18,
    PID_SECURITY = 0x80000002,
};

// The stream's name in the root storage.
QString summaryStreamName();

// Now as a FILETIME: 100-ns units since 1601-01-01 UTC. Tests set their own clock; an empty
// function goes back to the system's.
using FileTimeClock = std::function<std::uint64_t()>;
std::uint64_t fileTimeNow();
void setFileTimeClock(FileTimeClock clock);
std::uint64_t toFileTime(std::int64_t msecsSinceEpoch);

// The code pages a plan's single-byte texts may be in.
bool isPlanCodePage(int codePage);

class CDocSummary : public CPropSet {
public:
    CDocSummary();
    CDocSummary(const CDocSummary &) = delete;
    CDocSummary &operator=(const CDocSummary &) = delete;

    CPropSection *summarySection() const { return section_; }

    QString title() const { return text(PID_TITLE); }
    QString subject() const { return text(PID_SUBJECT); }
    QString author() const { return text(PID_AUTHOR); }
    QString keywords() const { return text(PID_KEYWORDS); }
    QString comments() const { return text(PID_COMMENTS); }
    QString templateName() const { return text(PID_TEMPLATE); }
    QString lastAuthor() const { return text(PID_LASTAUTHOR); }
    QString appName() const { return text(PID_APPNAME); }
    QString revisionNumber() const { return text(PID_REVNUMBER); }
    void setTitle(const QString &v) { setText(PID_TITLE, v); }
    void setSubject(const QString &v) { setText(PID_SUBJECT, v); }
    void setAuthor(const QString &v) { setText(PID_AUTHOR, v); }
    void setKeywords(const QString &v) { setText(PID_KEYWORDS, v); }
    void setComments(const QString &v) { setText(PID_COMMENTS, v); }
    void setTemplateName(const QString &v) { setText(PID_TEMPLATE, v); }
    void setLastAuthor(const QString &v) { setText(PID_LASTAUTHOR, v); }
    void setAppName(const QString &v) { setText(PID_APPNAME, v); }

    // Leading decimal digits + 1, stored back as "%lu"; no leading digits count as 0.
    void IncrementRevision();

    void StartEditTimer();
    void AddEditTime();
    // Whole minutes of the stored edit time and of the time since the timer started: "%lu min".
    QString editTime() const;
    std::uint64_t editTimeTicks() const { return fileTime(PID_EDITTIME); }
    void setEditTimeTicks(std::uint64_t ticks) { setFileTime(PID_EDITTIME, ticks); }

    void RecordCreateDate() { setFileTime(PID_CREATE_DTM, fileTimeNow()); }
    void RecordSaveDate() { setFileTime(PID_LASTSAVE_DTM, fileTimeNow()); }
    void RecordPrintDate() { setFileTime(PID_LASTPRINTED, fileTimeNow()); }
    // In the user's local date and time format; empty when never recorded.
    QString lastPrinted() const { return dateText(PID_LASTPRINTED); }
    QString created() const { return dateText(PID_CREATE_DTM); }
    QString lastSaved() const { return dateText(PID_LASTSAVE_DTM); }
    std::uint64_t fileTime(std::uint32_t pid) const;
    void setFileTime(std::uint32_t pid, std::uint64_t value);

    void setPageCount(std::uint32_t n) { setCount(PID_PAGECOUNT, n); }
    void setWordCount(std::uint32_t n) { setCount(PID_WORDCOUNT, n); }
    void setCharCount(std::uint32_t n) { setCount(PID_CHARCOUNT, n); }
    void setSecurity(std::uint32_t n) { setCount(PID_SECURITY, n); }
    QString pageCount() const { return countText(PID_PAGECOUNT); }
    QString wordCount() const { return countText(PID_WORDCOUNT); }
    QString charCount() const { return countText(PID_CHARCOUNT); }
    QString security() const { return countText(PID_SECURITY); }

    // Property 1 when it names one of the plan code pages, else 0.
    int storedCodePage() const;
    // The code page single-byte strings are read in: the stored one, else the interface's.
    int textCodePage() const;
    // Re-encodes the single-byte strings in `codePage` and records it in property 1. A string
    // the code page cannot hold becomes a UTF-16 string.
    void setCodePage(int codePage);

    bool WriteToStorage(varnel::CompoundStorage &storage) const;
    // False when the stream is missing or damaged; the summary then stays as it was.
    bool ReadFromStorage(const varnel::CompoundStorage &storage);
    // The same on the stream's bytes.
    bool readStream(const QByteArray &bytes);

private:
    QString text(std::uint32_t pid) const;
    void setText(std::uint32_t pid, const QString &value);
    QString dateText(std::uint32_t pid) const;
    void setCount(std::uint32_t pid, std::uint32_t n);
    QString countText(std::uint32_t pid) const;
    void fillFreshSection(CPropSection &section) const;

    CPropSection *section_ = nullptr;
    std::uint64_t editTimerStart_ = 0;
};

} // namespace ledrix
