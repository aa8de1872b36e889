// An event log the viewer cannot show is told in the interface language, naming the file, with
// SQLite's own text at most as the box's detail; a sound log in a folder the viewer cannot
// write (an archive, a read-only share) is shown.
#include "ViewerTestSupport.h"
#include "FileLimit.h"
#include "Files.h"
#include "Rights.h"

#include "ChronelTexts.h"
#include "DatabaseFailure.h"
#include "EventDatabase.h"
#include "Language.h"
#include "ProjectFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>

#include <unistd.h>

using namespace chronel;
using namespace chronel::test;

namespace {

class Failures : public ViewerFolder {
protected:
    // What the viewer's message box said, if one showed, while `act` ran.
    struct Told {
        bool shown = false;
        QString text;
        QString detail;
    };
    Told toldDuring(const std::function<void()> &act)
    {
        Told told;
        QPointer<QTimer> watch = varnel::test::whenModal<QMessageBox>([&](QMessageBox *box) {
            told = {true, box->text(), box->detailedText()};
            box->accept();
        });
        act();
        delete watch.data();
        return told;
    }
    // A copy of the installed log in `folder`, with `rows` rows "row 0" ... written by a
    // connection that has closed (nothing beside it): as the monitor writes them, or in WAL mode
    // as earlier versions left them.
    static void makeLog(const QString &folder, int rows, const QString &details = QStringLiteral(""), bool wal = false)
    {
        const QString log = folder + "/Event.mdb";
        ASSERT_TRUE(QFile::copy(varnel::fixtures::binDir() + "/Event.mdb", log));
        QFile::setPermissions(log, QFile::permissions(log) | QFile::WriteOwner);
        OtherConnection c(log);
        if (wal) {
            ASSERT_TRUE(c.exec("PRAGMA journal_mode=WAL"));
        }
        ASSERT_TRUE(c.exec("BEGIN"));
        for (int i = 0; i < rows; ++i)
            ASSERT_TRUE(c.exec("INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) VALUES (?, ?, ?, ?, ?)",
                               {"07/03/2024", "10:00:00", i % 3, QString("row %1").arg(i), details}));
        ASSERT_TRUE(c.exec("COMMIT"));
    }
};

// Each state of the log, in English and in Russian, through the viewer's own start.
TEST_F(Failures, EachStateOfTheLogIsToldInTheLanguageNamingTheFile)
{
    struct State {
        const char *name;
        // Leaves the log in the folder; what it returns is kept while the viewer starts.
        std::function<std::shared_ptr<void>(const QString &folder)> make;
        bool frozen;        // the folder refuses every change while the viewer reads
        const char *english; // what the message says; nullptr: the rows show, no message
        const char *russian;
    };
    const State states[] = {
        {"missing",
         [](const QString &folder) {
             makeLog(folder, 1);
             QFile::remove(folder + "/Event.mdb");
             return nullptr;
         },
         false, "cannot be found", "не найден"},
        {"junk",
         [](const QString &folder) {
             EXPECT_TRUE(varnel::test::writeFileBytes(folder + "/Event.mdb", QByteArray(4096, 'x')));
             return nullptr;
         },
         false, "is damaged or is not an event log", "повреждён или не является журналом событий"},
        {"cut short",
         [](const QString &folder) {
             makeLog(folder, 4000, QString(200, 'a'));
             const QString log = folder + "/Event.mdb";
             EXPECT_TRUE(QFile::resize(log, QFileInfo(log).size() / 3 / 4096 * 4096));
             return nullptr;
         },
         false, "is damaged or is not an event log", "повреждён или не является журналом событий"},
        {"no table",
         [](const QString &folder) {
             makeLog(folder, 1);
             varnel::fixtures::execute(folder + "/Event.mdb", {"DROP TABLE Eventos"});
             return nullptr;
         },
         false, "is damaged or is not an event log", "повреждён или не является журналом событий"},
        {"held by another connection",
         [](const QString &folder) {
             makeLog(folder, 3);
             auto holder = std::make_shared<OtherConnection>(folder + "/Event.mdb", "QSQLITE_BUSY_TIMEOUT=0");
             EXPECT_TRUE(holder->exec("PRAGMA locking_mode=EXCLUSIVE"));
             EXPECT_TRUE(holder->exec("BEGIN EXCLUSIVE"));
             EXPECT_TRUE(holder->exec("INSERT INTO Eventos (Descripcion) VALUES ('held')"));
             return std::shared_ptr<void>(holder);
         },
         false, "is in use by another program", "занят другой программой"},
        {"sound, in a folder that refuses writes",
         [](const QString &folder) {
             makeLog(folder, 30);
             return nullptr;
         },
         true, nullptr, nullptr},
        {"sound, in WAL mode, in a folder that refuses writes",
         [](const QString &folder) {
             makeLog(folder, 30, QStringLiteral(""), true);
             EXPECT_FALSE(QFile::exists(folder + "/Event.mdb-wal"));
             EXPECT_FALSE(QFile::exists(folder + "/Event.mdb-shm"));
             return nullptr;
         },
         true, nullptr, nullptr},
        {"with a -wal file beside it, in a folder that refuses writes",
         [](const QString &folder) {
             // Copied while the monitor had rows in the write-ahead file, as an archive taken
             // from a running system holds it.
             const QString live = folder + "-live";
             EXPECT_TRUE(QDir().mkpath(live));
             makeLog(live, 30, QStringLiteral(""), true);
             {
                 OtherConnection monitor(live + "/Event.mdb");
                 EXPECT_TRUE(monitor.exec("PRAGMA wal_autocheckpoint=0"));
                 EXPECT_TRUE(monitor.exec("INSERT INTO Eventos (Descripcion) VALUES ('in the wal')"));
                 EXPECT_TRUE(QFile::copy(live + "/Event.mdb", folder + "/Event.mdb"));
                 EXPECT_TRUE(QFile::copy(live + "/Event.mdb-wal", folder + "/Event.mdb-wal"));
             }
             return nullptr;
         },
         true, "cannot be read in this folder", "нельзя прочитать в этой папке"},
    };
    QStringList skipped;
    int n = 0;
    for (const char *language : {"ENG", "RUS"}) {
        ASSERT_TRUE(varnel::writeLanguage(language));
        const bool russian = QLatin1String(language) == QLatin1String("RUS");
        for (const State &s : states) {
            SCOPED_TRACE(std::string(language) + ": " + s.name);
            const QString folder = data.filePath(QString("log%1").arg(n++));
            ASSERT_TRUE(QDir().mkpath(folder));
            const std::shared_ptr<void> keep = s.make(folder);
            const QString log = folder + "/Event.mdb";
            ASSERT_TRUE(QDir::setCurrent(folder));
            std::unique_ptr<varnel::test::ImmutableFile> frozen;
            if (s.frozen) {
                frozen = std::make_unique<varnel::test::ImmutableFile>(folder);
                if (!frozen->ok()) {
                    skipped << s.name;
                    continue;
                }
                // The folder really refuses: nothing can be made in it.
                ASSERT_FALSE(QFile(folder + "/probe").open(QIODevice::WriteOnly));
            }
            const Told told = toldDuring([&] { start(); });
            if (!s.english) {
                EXPECT_FALSE(told.shown) << told.text.toStdString();
                ASSERT_EQ(rowCount(), 30);
                EXPECT_EQ(cell(0, kColumnDescription), QString("row 29"));
                EXPECT_EQ(column(kColumnDescription).constLast(), QString("row 0"));
            } else {
                ASSERT_TRUE(told.shown);
                EXPECT_TRUE(told.text.contains(russian ? s.russian : s.english)) << told.text.toStdString();
                EXPECT_TRUE(told.text.contains(QDir::toNativeSeparators(log))) << told.text.toStdString();
                // The rest is in the language: no English word but the file's name.
                QString words = told.text;
                words.remove(QDir::toNativeSeparators(log));
                if (russian) {
                    EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << told.text.toStdString();
                }
                // SQLite's own text is no more than the detail.
                if (!told.detail.isEmpty()) {
                    EXPECT_FALSE(told.text.contains(told.detail)) << told.text.toStdString();
                }
                // The window opens all the same, empty, under its columns.
                EXPECT_EQ(rowCount(), 0);
                EXPECT_EQ(view().header()->count(), kColumnCount);
                EXPECT_FALSE(view().recordset().IsOpen());
                EXPECT_TRUE(frame().isVisible());
            }
            app.reset();
            frozen.reset();
            ASSERT_TRUE(QDir::setCurrent(data.path()));
        }
    }
    if (!skipped.isEmpty())
        GTEST_SKIP() << "the immutable attribute cannot be set here; not run: "
                     << skipped.join(", ").toStdString();
}

// A log in a folder the viewer may not enter cannot be read: it is not missing.
TEST_F(Failures, ALogInAFolderTheViewerMayNotEnterIsToldAsOneItCannotRead)
{
    const QString folder = data.filePath("closed");
    ASSERT_TRUE(QDir().mkpath(folder));
    makeLog(folder, 3);
    const QString log = QDir::toNativeSeparators(folder + "/Event.mdb");
    QStringList told;
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner));
    for (const char *language : {"ENG", "RUS"}) {
        ASSERT_TRUE(varnel::writeLanguage(language));
        const varnel::test::WithoutRightsOverride user;
        if (!user.ok())
            break;
        told << toldDuring([&] { start(); }).text;
        app.reset();
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir::setCurrent(data.path()));
    if (told.isEmpty())
        GTEST_SKIP() << "root's power over file rights cannot be given up here";
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], text(kStrLogCannotRead).arg(log));
    EXPECT_TRUE(told[0].contains("cannot be read")) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains("нельзя прочитать") && told[1].contains(log)) << told[1].toStdString();
}

// Every fault the viewer tells has its text in every language of the suite, with the file; what
// SQLite said is only the detail, and a fault of another cause is told with the system's words
// for it when the system gave some.
TEST_F(Failures, EveryFaultHasItsTextInEveryLanguageAndSQLitesWordsOnlyInTheDetail)
{
    using varnel::DatabaseFault;
    const QString log = QDir::toNativeSeparators(data.filePath("Event.mdb"));
    const DatabaseFault faults[] = {DatabaseFault::Missing,         DatabaseFault::Damaged,
                                    DatabaseFault::InUse,           DatabaseFault::CannotRead,
                                    DatabaseFault::InterruptedSave, DatabaseFault::WrittenDuringRead,
                                    DatabaseFault::Other};
    QStringList english;
    for (const varnel::LanguageCode &language : varnel::LanguageCodes) {
        SCOPED_TRACE(language.code);
        const varnel::LanguageLibrary library(texts().english(), varnel::ProgramFolder(varnel::fixtures::binDir()),
                                              QLatin1String(kLanguageFileStem), QLatin1String(language.code));
        texts().setLanguage(&library);
        QStringList texts;
        for (DatabaseFault fault : faults) {
            QString detail;
            // Side files a killed writer left, as SQLite tells them.
            const QString shown = logFailureText({fault, 15, 0, "locking protocol"}, data.filePath("Event.mdb"), &detail);
            EXPECT_TRUE(shown.contains(log)) << shown.toStdString();
            EXPECT_FALSE(shown.contains('%')) << shown.toStdString();
            EXPECT_FALSE(shown.contains("locking protocol")) << shown.toStdString();
            EXPECT_EQ(detail, QString("locking protocol"));
            texts << shown;
        }
        EXPECT_EQ(texts.constLast(), text(kStrLogOtherNoCause).arg(log));
        // A cause the system gave follows the sentence; SQLite's words stay behind.
        QString detail;
        const QString full =
            logFailureText({DatabaseFault::Other, 778, ENOSPC, "disk I/O error"}, data.filePath("Event.mdb"), &detail);
        EXPECT_EQ(full, text(kStrLogOther).arg(log, qt_error_string(ENOSPC)));
        EXPECT_EQ(detail, QString("disk I/O error (%1)").arg(qt_error_string(ENOSPC)));
        texts << full;
        chronel::texts().setLanguage(nullptr);
        EXPECT_EQ(texts.size(), QSet<QString>(texts.begin(), texts.end()).size()) << "two faults told alike";
        if (QLatin1String(language.code) == QLatin1String(varnel::kEnglishCode))
            english = texts;
        else
            for (int i = 0; i < texts.size(); ++i)
                EXPECT_NE(texts[i], english.value(i)) << "not translated: " << texts[i].toStdString();
    }
}

// The viewer cannot open a log because the process has too many files open: in Russian the box
// says so in Russian, the system's words included, and SQLite's English is only its detail.
TEST_F(Failures, TooManyOpenFilesIsToldInTheLanguageWithSQLitesWordsOnlyInTheDetail)
{
    const QString folder = data.filePath("many");
    ASSERT_TRUE(QDir().mkpath(folder));
    makeLog(folder, 3);
    const QString path = folder + "/Event.mdb";
    varnel::DatabaseFailure failure;
    {
        {
            const varnel::test::NoMoreFiles limit;
            ASSERT_TRUE(limit.set());
            try {
                varnel::openEventDatabaseForReading(path, "too-many-files");
            } catch (const varnel::DatabaseError &e) {
                failure = e.failure();
            }
        }
        varnel::closeDatabase("too-many-files");
    }
    ASSERT_EQ(failure.fault, varnel::DatabaseFault::Other);
    ASSERT_EQ(failure.systemError, EMFILE);
    ASSERT_FALSE(failure.detail.isEmpty());
    const varnel::LanguageLibrary library(texts().english(), varnel::ProgramFolder(varnel::fixtures::binDir()),
                                          QLatin1String(kLanguageFileStem), QStringLiteral("RUS"));
    texts().setLanguage(&library);
    varnel::applyInterfaceLanguage(QStringLiteral("RUS"));
    QMessageBox box;
    setUpLogFailureBox(box, failure, path);
    const QString told = box.text();
    const QString detail = box.detailedText();
    texts().setLanguage(nullptr);
    varnel::applyInterfaceLanguage(QString());
    const QString log = QDir::toNativeSeparators(path);
    QString words = told;
    words.remove(log);
    EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromUtf8("Слишком много открытых файлов"))) << told.toStdString();
    EXPECT_TRUE(detail.contains(failure.detail)) << detail.toStdString();
}

} // namespace
