#pragma once
// A monitor started as the program starts it, in a temporary program folder, with shortened
// timers and message boxes that record what they were asked.
#include "MonitorTestSupport.h"

#include "DeviceEvents.h"
#include "EventWait.h"
#include "GramonApp.h"
#include "MainFrame.h"
#include "MonitorPrompts.h"
#include "Resources.h"
#include "SafetyKeysDlg.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <deque>
#include <functional>

// A row of the event log as the tests compare it.
struct LogRow {
    int kind = -1;
    QString description;
    QString details;
    bool operator==(const LogRow &) const = default;
};

inline void PrintTo(const LogRow &r, std::ostream *os)
{
    *os << r.kind << " \"" << r.description.toStdString() << "\" \"" << r.details.toStdString() << '"';
}

struct RecordingPrompts : gramon::MonitorPrompts {
    QStringList messages;
    QStringList questions;
    std::deque<Answer> answers;  // Abort when empty
    // While a message is up, as long as a box would be: what its modal loop runs meanwhile (it
    // must run the event loop). Empty: the message is answered at once.
    std::function<void(const QString &)> whileShown;
    QStringList details;  // of each message, "" when it had none
    void message(const QString &text) override { detailedMessage(text, QString()); }
    void detailedMessage(const QString &text, const QString &detail) override
    {
        messages << text;
        details << detail;
        if (whileShown)
            whileShown(text);
    }
    Answer abortRetryIgnore(const QString &text) override
    {
        questions << text;
        if (answers.empty())
            return Answer::Abort;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
};

class Monitor : public MonitorFolder {
protected:
    static gramon::MonitorTimings shortTimings()
    {
        gramon::MonitorTimings t;
        t.watchdog = 150;
        t.watchdogSecondBrand = 120;
        t.watchdogSecondBrandDialog = 60;
        t.rotation = 100;
        t.flash = 20;
        t.clock = 100;
        // Output drains however slowly the kernel takes it: only a line that never drains
        // waits this long, and a case about one shortens it.
        t.closeWait = 20000;
        t.keypadTimeout = 300;
        t.incorrectKey = 30;
        t.replyWait = 1;
        return t;
    }
    void settings(const QVariantMap &values)
    {
        auto s = varnel::openKey("Software\\VARNEL\\gramon\\Settings");
        for (auto it = values.begin(); it != values.end(); ++it)
            s->setValue(it.key(), it.value());
    }
    // Port 9 names `device` through the ports file.
    void port9(const QString &device)
    {
        QSettings(config.filePath("Varnel/Ports.ini"), QSettings::IniFormat).setValue("COM9", device);
        settings({{"ComPort", 9}});
    }
    // Starts the monitor; false when it did not start.
    bool start(gramon::ProtocolFunctions protocol = {&::ProtocolName, &::RXDecoder, &::TXDecoder})
    {
        return startIn(folder(), protocol);
    }
    // The same from another program folder.
    bool startIn(const varnel::ProgramFolder &programFolder,
                 gramon::ProtocolFunctions protocol = {&::ProtocolName, &::RXDecoder, &::TXDecoder})
    {
        app = std::make_unique<gramon::CGramonApp>(programFolder, protocol);
        return app->InitInstance([&](gramon::CGramonApp &a) -> std::unique_ptr<QWidget> {
            auto f = std::make_unique<gramon::CMainFrame>(a, prompts, timings);
            if (!f->Create())
                return {};
            return f;
        });
    }
    gramon::CMainFrame &frame() { return *static_cast<gramon::CMainFrame *>(app->mainWindow()); }
    // The project "Office" filled by `rows`, and the event sounds, in the program folder.
    QString projectWithSounds(const QStringList &rows)
    {
        const QString path = project();
        if (path.isEmpty() || !varnel::fixtures::execute(path, rows))
            return QString();
        for (const char *file : {gramon::kSoundFirstAlarm, gramon::kSoundMultipleAlarm, gramon::kSoundFault,
                                 gramon::kSoundDisabled})
            if (!QFile::copy(varnel::fixtures::binDir() + '/' + file, dir.filePath(file)))
                return QString();
        return path;
    }
    // The program itself and its protocol library, copied into the program folder; its path.
    QString copyProgram()
    {
        for (const char *file : {"gramon", "libprotocol.so.1"})
            if (!QFile::copy(varnel::fixtures::binDir() + "/" + file, dir.filePath(file)))
                return QString();
        QFile::setPermissions(dir.filePath("gramon"), QFile::permissions(dir.filePath("gramon")) | QFile::ExeOwner);
        return dir.filePath("gramon");
    }
    // Its environment: offscreen, with the test's settings folder.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", config.path());
        return env;
    }
    void TearDown() override
    {
        app.reset();
        MonitorFolder::TearDown();
    }
    // The descriptions of the log's rows, oldest first.
    QStringList rows()
    {
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        QStringList out;
        if (q.exec("SELECT Descripcion FROM Eventos ORDER BY Id"))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }
    // The log's rows after the one numbered `afterId`, oldest first.
    QList<LogRow> logRows(int afterId = 0)
    {
        OtherConnection c(eventFile(), "QSQLITE_OPEN_READONLY");
        QSqlQuery q(c.db);
        QList<LogRow> out;
        q.prepare("SELECT Evento, Descripcion, Detalles FROM Eventos WHERE Id > ? ORDER BY Id");
        q.addBindValue(afterId);
        EXPECT_TRUE(q.exec());
        while (q.next())
            out << LogRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        return out;
    }
    static void spin(int ms)
    {
        varnel::EventWait(ms).until([] { return false; });
    }
    // A period of the monitor's timers that no test lasts: the test counts their time itself.
    static constexpr int kNever = 3600000;
    // One period of `timer` as the test counts time: its time-out, through the program's own
    // connections, whatever the wall clock says.
    static void fire(QTimer *timer)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
    }
    // Runs `act` on the modal keypad once it is up (from the event loop), and `then` on the
    // incorrect-key notice if one comes.
    static void onKeypad(std::function<void(gramon::CSafetyKeysDlg &)> act)
    {
        QTimer::singleShot(0, [act] {
            auto *keys = qobject_cast<gramon::CSafetyKeysDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(keys, nullptr);
            act(*keys);
        });
    }
    // Presses the digit buttons of `digits`, then OK.
    static void enter(gramon::CSafetyKeysDlg &keys, const QString &digits)
    {
        for (QChar d : digits) {
            const int id = d == u'0' ? gramon::IDC_DIGIT_0 : gramon::IDC_DIGIT_1 + (d.unicode() - u'1');
            keys.findChild<QPushButton *>(QString::number(id))->click();
        }
        keys.findChild<QPushButton *>(QString::number(gramon::IDOK))->click();
    }

    RecordingPrompts prompts;
    gramon::MonitorTimings timings = shortTimings();  // of the next start
    std::unique_ptr<gramon::CGramonApp> app;
};
