#pragma once
// The panel's storm as the tests of the monitor's ending count it: the monitoring panel
// simulator sends events without a pause, each named in its zone text by a number of seven
// digits (digits pass the panel's Cyrillic conversion as they are), and each event the panel
// saw answered is looked for in the event log and in the text files the ending writes beside it.
#include "Files.h"
#include "MonitorPanel.h"
#include "OtherConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

// The event a text names, or "".
inline QString namedEvent(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("\\d{7}"));
    return name.match(text).captured();
}

class PanelStorm {
public:
    // Every `alarmEvery`-th event is an alarm (0: none is).
    PanelStorm(varnel::sim::MonitorPanel &panel, int alarmEvery) : panel_(panel), alarmEvery_(alarmEvery)
    {
        // Each message sent puts the next behind it: the panel never pauses.
        connection_ = QObject::connect(&panel_, &varnel::sim::MonitorPanel::frameSent, &panel_, [this] {
            ++sent_;
            if (storming_)
                post();
        });
    }
    ~PanelStorm() { QObject::disconnect(connection_); }
    PanelStorm(const PanelStorm &) = delete;
    PanelStorm &operator=(const PanelStorm &) = delete;

    void start()
    {
        storming_ = true;
        post();
    }
    // What is queued or awaited is given up.
    void stop()
    {
        storming_ = false;
        panel_.abort();
    }
    // Messages the panel sent.
    int sent() const { return sent_; }
    // The events the panel saw answered, in order.
    QStringList answered() const
    {
        QStringList out;
        for (const varnel::sim::MonitorExchange &x : panel_.exchanges())
            if (x.ok())
                out << namedEvent(QString::fromLatin1(x.sent));
        return out;
    }

private:
    void post()
    {
        ::sim::PanelEvent e;
        e.loop = 2;
        e.address = 17;
        const int n = ++posted_;
        const std::string zone = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')).leftJustified(20).toStdString();
        e.zoneText = zone;
        e.pointText = "POINT";
        const bool alarm = alarmEvery_ > 0 && n % alarmEvery_ == 0;
        panel_.post(panel_.event(alarm ? PanelMessageAlarm : PanelMessageOtherEvent, e));
    }

    varnel::sim::MonitorPanel &panel_;
    int alarmEvery_;
    QMetaObject::Connection connection_;
    bool storming_ = false;
    int posted_ = 0;
    int sent_ = 0;
};

// The text files the ending wrote beside the log at `log`.
inline QStringList textFilesBeside(const QString &log)
{
    const QDir folder = QFileInfo(log).dir();
    QStringList out;
    for (const QString &name : folder.entryList({QStringLiteral("Event-unwritten-*.txt")}, QDir::Files))
        out << folder.filePath(name);
    return out;
}

// The events in the log at `log`, in order; no other program may hold it.
inline QStringList eventsInLog(const QString &log)
{
    OtherConnection c(log, QStringLiteral("QSQLITE_OPEN_READONLY"));
    QSqlQuery q(c.db);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT Detalles FROM Eventos ORDER BY Id")));
    QStringList out;
    while (q.next())
        if (const QString name = namedEvent(q.value(0).toString()); !name.isEmpty())
            out << name;
    return out;
}

// The events in the text files beside it, in order.
inline QStringList eventsInTextFiles(const QString &log)
{
    QStringList out;
    for (const QString &file : textFilesBeside(log)) {
        const QStringList lines = QString::fromUtf8(varnel::test::fileBytes(file)).split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < lines.size(); ++i) {  // after the header
            const QStringList fields = lines[i].split(QLatin1Char('\t'));
            if (fields.size() == 5)
                if (const QString name = namedEvent(fields[4]); !name.isEmpty())
                    out << name;
        }
    }
    return out;
}

// A place where the events the panel saw answered are looked for, with the events it holds in
// the order it holds them.
struct KeptEvents {
    std::string place;
    QStringList events;
};

// Each event in `answered` is kept exactly once in `places`, and the places, taken in their
// order, hold their events in the order the panel sent them; the figures go to the output,
// after `way`.
inline void expectEveryAnsweredEventKept(const QStringList &answered, const std::vector<KeptEvents> &places,
                                         const std::string &way)
{
    QStringList kept;
    for (const KeptEvents &p : places)
        kept += p.events;
    QStringList lost;
    for (const QString &name : answered)
        if (!kept.contains(name))
            lost << name;
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " answered but kept nowhere, the first: "
                                << lost.mid(0, 10).join(QStringLiteral(", ")).toStdString();
    // The panel numbers its events as it sends them: a row twice, or one a file took from
    // another, breaks the rise.
    const auto broken = std::adjacent_find(kept.begin(), kept.end(), std::greater_equal<QString>());
    EXPECT_TRUE(broken == kept.end()) << "kept out of order or twice: " << broken->toStdString() << " then "
                                      << std::next(broken)->toStdString();
    // An event handled as the port closed may be kept without its reply reaching the panel,
    // which then sends it again: kept without an answer is no loss.
    EXPECT_GE(kept.size(), answered.size());
    std::cout << "[ FIGURES  ] " << way << ": the panel saw " << answered.size() << " events answered;";
    for (const KeptEvents &p : places)
        std::cout << " " << p.place << " " << p.events.size() << ",";
    std::cout << " kept without an answer " << kept.size() - (answered.size() - lost.size()) << ", lost "
              << lost.size() << std::endl;
}

// The same for the log at `log` and the text files beside it.
inline void expectEveryAnsweredEventKept(const QStringList &answered, const QString &log, const std::string &way)
{
    expectEveryAnsweredEventKept(answered, {{"the log", eventsInLog(log)}, {"the text file", eventsInTextFiles(log)}},
                                 way);
}
