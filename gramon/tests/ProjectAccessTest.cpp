/*
 * Tests for opening a project: how its path is split into parts, how the project database and its
 * symbol library are opened, how a new open replaces the last one, and how failures are refused
 * and reported. The ProjectAccess fixture builds on MonitorFolder's temporary program folder. It
 * wires a MonitorProject to a RecordingReport, and every open goes through the fixture's open(),
 * which sets the paths first and then opens. Tests check the report's calls in order, the named
 * SQLite connections, the record sets the project exposes, and that no SQLite side files are left
 * beside a file that failed.
 */
#include "MonitorTestSupport.h"

#include "GramonTexts.h"
#include "Language.h"
#include "ProjectAccess.h"
#include "Rights.h"
#include "Resources.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QUrl>

#include <functional>

using namespace gramon;

namespace {

// What the project access reported, in order: "line <label> <text id>", "clear <label>",
// "message <text id>".
struct RecordingReport : ProjectReport {
    // Kept in the order of the calls, so tests can compare the whole list with EXPECT_EQ or
    // require it to be empty.
    QStringList calls;
    void showDisplayText(int label, int textId) override { calls << QStringLiteral("line %1 %2").arg(label).arg(textId); }
    void clearDisplayText(int label) override { calls << QStringLiteral("clear %1").arg(label); }
    void showMessage(int textId) override { calls << QStringLiteral("message %1").arg(textId); }
};

// The exact sequence for a project that cannot be opened: two display lines, then one message.
// Order and count both matter because the list is compared whole.
const QStringList kProjectFailure = {"line 1030 1040", "line 1031 1041", "message 159"};
// A library failure clears label 1031, the same label the project failure writes to, and shows a
// different message. It produces none of the project lines.
const QStringList kLibraryFailure = {"clear 1031", "message 160"};

// Named ProjectAccess so that each TEST_F reads ProjectAccess.<case>. dir, folder() and project()
// come from MonitorFolder's temporary program folder.
class ProjectAccess : public MonitorFolder {
protected:
    bool open(const QString &path)
    {
        // SetProjectPaths fills projectPath, projectFolder and projectName from the string alone
        // (see the first test). OpenProject then opens the file.
        access.SetProjectPaths(path);
        return access.OpenProject(path);
    }
    QString openFile() const
    {
        // QSqlDatabase::database with open=false only looks up the named connection without
        // reopening it. databaseName is the file the project connection points at.
        return QSqlDatabase::database(access.project().projectConnection(), false).databaseName();
    }

    // Declared before access on purpose: members are built in declaration order, and access takes
    // this report at construction.
    RecordingReport report;
    MonitorProject access{folder(), report};
};

} // namespace

TEST_F(ProjectAccess, PathsSplitIntoFolderAndNameWithoutLookingAtTheDisk)
{
    // The path does not exist; the split is done on the string only. The folder keeps its trailing
    // slash. Only the last suffix is dropped, so "Office.v2.prj" gives the name "Office.v2".
    access.SetProjectPaths("/nowhere/Plans/Office.v2.prj");
    EXPECT_EQ(access.projectPath(), QString("/nowhere/Plans/Office.v2.prj"));
    EXPECT_EQ(access.projectFolder(), QString("/nowhere/Plans/"));
    EXPECT_EQ(access.projectName(), QString("Office.v2"));
    // The program, Objects and Projects folders come from the folder given at construction, not
    // from the project path.
    EXPECT_EQ(access.ProgramFolder(), dir.path());
    EXPECT_EQ(access.ObjectsFolder(), dir.path() + "/Objects");
    EXPECT_EQ(access.ProjectsFolder(), dir.path() + "/Projects");
    EXPECT_FALSE(access.projectOpen());
}

TEST_F(ProjectAccess, OpenAddsFileNameSilentlyAndSetsEveryDeviceToNormal)
{
    const QString path = project();
    {
        OtherConnection c(path);
        // Dropping FileName forces the open to add the column back. The empty report two steps on
        // shows this happens without any message.
        ASSERT_TRUE(c.exec("ALTER TABLE Dispositivos DROP COLUMN FileName"));
        for (int id = 1; id <= 4; ++id)
            ASSERT_TRUE(c.exec("INSERT INTO Dispositivos (ID_Dispositivo, Estado) VALUES (?, ?)", {id, id - 1}));
    }
    ASSERT_TRUE(open(path));
    EXPECT_TRUE(access.projectOpen());
    EXPECT_TRUE(report.calls.isEmpty()) << report.calls.join(';').toStdString();
    {
        OtherConnection c(path);
        EXPECT_TRUE(varnel::fixtures::columnNames(c.db, "Dispositivos").contains("FileName"));
        // Checked through a separate connection, so the reset of Estado to 0 is on disk and not
        // only in the record set.
        EXPECT_EQ(c.one("SELECT count(*) FROM Dispositivos WHERE Estado <> 0").toInt(), 0);
    }
    auto *d = access.project().dispositivos();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->recordCount(), 4);
    for (d->moveFirst(); !d->isEOF(); d->moveNext())
        EXPECT_EQ(d->Estado.value(), 0) << d->ID_Dispositivo.value();
    ASSERT_NE(access.project().planos(), nullptr);
    // After the open, planos is positioned on the record with ID_Plano 0.
    EXPECT_EQ(access.project().planos()->ID_Plano.value(), 0);  // the home plan
    ASSERT_NE(access.project().simbolos(), nullptr);
    // The symbols come from the library, so a non-zero count shows the library was opened along
    // with the project.
    EXPECT_GT(access.project().simbolos()->recordCount(), 0);
}

TEST_F(ProjectAccess, AnEmptyDeviceTableOpens)
{
    ASSERT_TRUE(open(project()));
    EXPECT_TRUE(access.projectOpen());
    EXPECT_EQ(access.project().dispositivos()->recordCount(), 0);
    EXPECT_TRUE(report.calls.isEmpty());
}

TEST_F(ProjectAccess, SymbolLibraryFollowsTheLanguageValueAtEveryOpen)
{
    const QString path = project();
    struct Case {
        const char *value;  // nullptr: no value
        const char *library;
    } cases[] = {
        {nullptr, "LibreriaObjetos_ENG.bdo"},
        {"RUS", "LibreriaObjetos_RUS.bdo"},
        {"../../etc/passwd", "LibreriaObjetos_ENG.bdo"},
        {"RUS/../../x", "LibreriaObjetos_ENG.bdo"},
        {"ITA", "LibreriaObjetos_ITA.bdo"},
    };
    // Every case reopens the same project after rewriting the language value, so each open reads
    // the value afresh. With no value, or with a value holding "/" or "..", the ENG library is
    // used, which keeps the path inside Objects. "RUS" and "ITA" choose their own file.
    for (const Case &c : cases) {
        if (c.value)
            varnel::openKey(varnel::kLanguageKey)->setValue(varnel::kLanguageValue, c.value);
        else
            varnel::openKey(varnel::kLanguageKey)->remove(varnel::kLanguageValue);
        ASSERT_TRUE(open(path)) << c.library;
        EXPECT_EQ(access.libraryPath(), dir.path() + "/Objects/" + c.library);
        // The library connection's name is a file URI that may carry "?" options. section('?',0,0)
        // keeps only the part before them, which is compared with the encoded URL of libraryPath.
        EXPECT_EQ(QSqlDatabase::database(access.project().libraryConnection(), false).databaseName().section('?', 0, 0),
                  QUrl::fromLocalFile(access.libraryPath()).toString(QUrl::FullyEncoded));
    }
    EXPECT_TRUE(report.calls.isEmpty());
}

TEST_F(ProjectAccess, ASecondOpenClosesTheFirst)
{
    const QString first = project("First");
    const QString second = project("Second");
    ASSERT_TRUE(open(first));
    EXPECT_TRUE(openFile().contains("First.prj"));
    ASSERT_TRUE(open(second));
    EXPECT_TRUE(openFile().contains("Second.prj"));
    EXPECT_EQ(access.projectName(), QString("Second"));
    // The first file is no longer held: another program can take it whole.
    OtherConnection c(first, "QSQLITE_BUSY_TIMEOUT=0");
    EXPECT_TRUE(c.exec("BEGIN EXCLUSIVE"));
    c.exec("ROLLBACK");
    // A failed open after a good one leaves nothing open.
    ASSERT_FALSE(open(dir.filePath("Projects/Gone/Gone.prj")));
    EXPECT_FALSE(access.projectOpen());
    EXPECT_FALSE(access.project().projectDatabaseOpen());
    // A failed open also drops the record sets, so dispositivos() returns nullptr again.
    EXPECT_EQ(access.project().dispositivos(), nullptr);
}

TEST_F(ProjectAccess, AProjectThatCannotBeOpenedIsReportedAndNeverCreated)
{
    struct Case {
        const char *what;
        // make is called inside the loop, after the report is cleared, so each file is created
        // just before its own open.
        std::function<QString()> make;
    } cases[] = {
        {"missing", [&] { return dir.filePath("Projects/Gone/Gone.prj"); }},
        {"not a database", [&] {
             const QString p = dir.filePath("garbage.prj");
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(4096, 'x'));
             return p;
         }},
        {"no device table", [&] {
             const QString p = project("NoDevices");
             varnel::fixtures::execute(p, {"DROP TABLE Dispositivos"});
             return p;
         }},
        {"no device table, in WAL mode, read-only", [&] {
             const QString p = project("NoDevicesWal");
             varnel::fixtures::execute(p, {"DROP TABLE Dispositivos", "PRAGMA journal_mode=WAL"});
             // Read-only after the WAL switch, so the open cannot write the -wal or -shm files the
             // loop checks for.
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return p;
         }},
        {"cut short, in WAL mode", [&] {
             const QString p = project("CutWal");
             varnel::fixtures::execute(p, {"PRAGMA journal_mode=WAL"});
             // Cuts the file to 4096 bytes, which leaves a damaged database.
             QFile::resize(p, 4096);
             return p;
         }},
        {"cut short, in WAL mode, read-only", [&] {
             const QString p = project("CutWalRo");
             varnel::fixtures::execute(p, {"PRAGMA journal_mode=WAL"});
             QFile::resize(p, 4096);
             QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return p;
         }},
    };
    for (const Case &c : cases) {
        report.calls.clear();
        const QString path = c.make();
        // Recorded so the last check can show the open neither created the missing file nor
        // removed an existing one.
        const bool existed = QFileInfo::exists(path);
        bool opened = false;
        {
            // The scope keeps the WithoutRightsOverride alive for the open call only; the checks
            // run after it is gone.
            const varnel::test::WithoutRightsOverride user;
            opened = open(path);
        }
        EXPECT_FALSE(opened) << c.what;
        // None of SQLite's side files may remain beside the project after a refusal, even one in
        // WAL mode.
        for (const char *side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFileInfo::exists(path + side)) << c.what << side;
        EXPECT_EQ(report.calls, kProjectFailure) << c.what << ": " << report.calls.join(';').toStdString();
        EXPECT_FALSE(access.projectOpen()) << c.what;
        EXPECT_FALSE(access.project().projectDatabaseOpen()) << c.what;
        EXPECT_FALSE(access.project().libraryOpen()) << c.what;
        EXPECT_EQ(access.project().dispositivos(), nullptr) << c.what;
        EXPECT_EQ(access.project().planos(), nullptr) << c.what;
        EXPECT_EQ(access.project().simbolos(), nullptr) << c.what;
        EXPECT_EQ(QFileInfo::exists(path), existed) << c.what;
    }
    // The missing case must not create its folder either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Projects/Gone")));
    // Only the first 36 characters of the English text are compared.
    EXPECT_EQ(text(kStrProjectNotFound).left(36), QString("Cannot find the working project! The"));
}

TEST_F(ProjectAccess, AMissingOrDamagedLibraryIsReportedAndClosesTheProjectToo)
{
    const QString path = project();
    const QString library = dir.filePath("Objects/LibreriaObjetos_ENG.bdo");
    struct Case {
        const char *what;
        std::function<void()> damage;
    } cases[] = {
        {"missing", [&] { QFile::remove(library); }},
        {"no symbol table", [&] {
             // gramon.bin is a database but has no symbol table. The copy succeeds because the
             // previous case removed the library.
             QFile::copy(dir.filePath("gramon.bin"), library);  // a database, but not a library
         }},
        {"no symbol table, in WAL mode, read-only", [&] {
             // Removed first because QFile::copy does not overwrite an existing file.
             QFile::remove(library);
             QFile::copy(dir.filePath("gramon.bin"), library);
             // The owner gets write access just long enough to switch the file to WAL, then the
             // file is made read-only.
             QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner);
             varnel::fixtures::execute(library, {"PRAGMA journal_mode=WAL"});
             QFile::setPermissions(library, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         }},
    };
    for (const Case &c : cases) {
        report.calls.clear();
        c.damage();
        bool opened = false;
        {
            const varnel::test::WithoutRightsOverride user;
            opened = open(path);
        }
        EXPECT_FALSE(opened) << c.what;
        // A library failure closes the project too, so side files are checked beside both files.
        for (const QString &file : {path, library})
            for (const char *side : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(QFileInfo::exists(file + side)) << c.what << side;
        // Only the library's clear and message appear, none of the project failure lines.
        EXPECT_EQ(report.calls, kLibraryFailure) << c.what << ": " << report.calls.join(';').toStdString();
        EXPECT_FALSE(access.projectOpen()) << c.what;
        EXPECT_FALSE(access.project().projectDatabaseOpen()) << c.what;
        EXPECT_FALSE(access.project().libraryOpen()) << c.what;
        EXPECT_EQ(access.project().dispositivos(), nullptr) << c.what;
    }
}
