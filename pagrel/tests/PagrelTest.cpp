// The built program on temporary manual folders, with a settings folder of its own.
#include "Language.h"
#include "Pagrel.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// Folder contents read as text in failure messages.
void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kNeutral = QString::fromLatin1(pagrel::kNeutralManual);

QString manualName(const char *code)
{
    for (const pagrel::Manual &m : pagrel::kManuals) {
        if (qstrcmp(m.code, code) == 0)
            return QString::fromLatin1(m.file);
    }
    return kNeutral;
}

class Pagrel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manuals.isValid() && config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }

    // Each manual holds its own code, so a moved file shows where it came from.
    void put(const QStringList &codes)
    {
        for (const QString &code : codes) {
            QFile f(manuals.filePath(code == "neutral" ? kNeutral : manualName(qPrintable(code))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("manual " + code.toLatin1());
        }
    }
    // The folder's entries and the contents of its files; links, folders and pipes are named
    // as such (a pipe is not opened: that would wait for a writer).
    QMap<QString, QByteArray> contents(const QString &path) const
    {
        QMap<QString, QByteArray> out;
        const QDir d(path);
        for (const QFileInfo &info : d.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            QByteArray what;
            if (info.isSymLink()) {
                what = "<link to " + info.symLinkTarget().toUtf8() + ">";
            } else if (info.isDir()) {
                what = "<dir>";
            } else if (!info.isFile()) {
                what = "<special>";
            } else {
                QFile f(info.filePath());
                what = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
            }
            out.insert(info.fileName(), what);
        }
        return out;
    }
    void setLanguage(const QVariant &value)
    {
        auto s = varnel::openKey("Software\\Varnel");
        if (value.isValid())
            s->setValue("Language", value);
        else
            s->remove("Language");
    }
    struct Result {
        int exitCode;
        QByteArray out, err;
    };
    Result run(const QStringList &arguments, const QString &workingDir = QString())
    {
        QProcess p;
        p.setProgram(qEnvironmentVariable("VARNEL_BIN_DIR") + "/pagrel");
        p.setArguments(arguments);
        if (!workingDir.isEmpty())
            p.setWorkingDirectory(workingDir);
        p.start();
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

    QTemporaryDir manuals;
    QTemporaryDir config;
};

} // namespace

TEST_F(Pagrel, TheChosenManualTakesTheNeutralName)
{
    const QStringList all = {"neutral", "ENG", "RUS", "ITA", "ESP", "PL", "DK"};
    struct Case {
        const char *what;
        QVariant value;  // invalid: no value
        QStringList present;
        QByteArray neutralAfter;  // empty: no neutral file
    };
    const Case cases[] = {
        {"RUS", QString("RUS"), all, "manual RUS"},
        {"lower case", QString("rus"), all, "manual ENG"},
        {"no such code", QString("FR"), all, "manual ENG"},
        {"empty", QString(""), all, "manual ENG"},
        {"no value", QVariant(), all, "manual ENG"},
        {"a text cut at its NUL", QString("DK") + QChar(0) + "X", all, "manual DK"},
        {"some files", QString("ITA"), {"ITA", "PL"}, "manual ITA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(manuals.path()).removeRecursively();
        QDir().mkpath(manuals.path());
        put(c.present);
        setLanguage(c.value);
        const Result r = run({manuals.path(), "ignored", "arguments"});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.isEmpty() && r.err.isEmpty()) << r.err.toStdString();
        QMap<QString, QByteArray> expected;
        if (!c.neutralAfter.isEmpty())
            expected.insert(kNeutral, c.neutralAfter);
        EXPECT_EQ(contents(manuals.path()), expected);

        // A second run finds the chosen copy gone and the neutral manual in place: all is done.
        const Result again = run({manuals.path()});
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_TRUE(again.err.isEmpty()) << again.err.toStdString();
        EXPECT_EQ(contents(manuals.path()), expected);
    }
}

// When the chosen copy is missing, no manual is deleted; without a neutral manual either the
// run fails, naming the missing file.
TEST_F(Pagrel, AMissingChosenManualDeletesNothing)
{
    struct Case {
        const char *what;
        QStringList present;
        int exitCode;
    };
    const Case cases[] = {
        {"the neutral manual there", {"neutral", "ENG", "RUS"}, 0},
        {"other languages only", {"ENG", "RUS", "DK"}, 3},
        {"nothing there", {}, 3},
    };
    setLanguage(QString("ESP"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(manuals.path()).removeRecursively();
        QDir().mkpath(manuals.path());
        put(c.present);
        const auto before = contents(manuals.path());
        const Result r = run({manuals.path()});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(contents(manuals.path()), before);
        if (c.exitCode == 0) {
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        } else {
            EXPECT_TRUE(r.err.contains(manualName("ESP").toUtf8())) << r.err.toStdString();
        }
    }
}

// Only a regular file under the chosen name is a manual: whatever else stands there (looked at
// without following a link) counts as missing, so no manual is deleted and none is renamed.
TEST_F(Pagrel, AChosenManualThatIsNotARegularFileCountsAsMissing)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outsideFile = elsewhere.filePath("manual.pdf");
    {
        QFile f(outsideFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("manual elsewhere");
    }
    const QString outsideFolder = elsewhere.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(outsideFolder + "/inside"));

    struct Kind {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *cause;  // empty: a manual, taken
    };
    const Kind kinds[] = {
        {"a regular file",
         [](const QString &p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write("manual DK") == 9;
         },
         ""},
        {"a folder", [](const QString &p) { return QDir().mkpath(p + "/inside"); }, "is a folder"},
        {"a link to a file", [&](const QString &p) { return QFile::link(outsideFile, p); }, "is a symbolic link"},
        {"a link to a folder", [&](const QString &p) { return QFile::link(outsideFolder, p); }, "is a symbolic link"},
        {"a named pipe", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; },
         "is a pipe"},
    };
    setLanguage(QString("DK"));
    const QString chosen = manualName("DK");
    for (const Kind &kind : kinds) {
        for (const bool neutralThere : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (neutralThere ? ", the neutral manual there" : ", no neutral manual"));
            QDir(manuals.path()).removeRecursively();
            QDir().mkpath(manuals.path());
            put(neutralThere ? QStringList{"neutral", "ENG", "RUS"} : QStringList{"ENG", "RUS"});
            ASSERT_TRUE(kind.make(manuals.filePath(chosen)));
            const auto before = contents(manuals.path());
            const Result r = run({manuals.path()});
            const bool manual = *kind.cause == 0;
            EXPECT_EQ(r.exitCode, manual || neutralThere ? 0 : 3);
            if (manual) {
                EXPECT_EQ(contents(manuals.path()), (QMap<QString, QByteArray>{{kNeutral, "manual DK"}}));
            } else {
                EXPECT_EQ(contents(manuals.path()), before);
            }
            if (manual || neutralThere) {
                EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
            } else {
                EXPECT_TRUE(r.err.contains(manuals.filePath(chosen).toUtf8())) << r.err.toStdString();
                EXPECT_TRUE(r.err.contains(kind.cause)) << r.err.toStdString();
            }
        }
    }
    // What the links point at is left alone.
    QFile outside(outsideFile);
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), QByteArray("manual elsewhere"));
    EXPECT_TRUE(QFileInfo(outsideFolder + "/inside").isDir());
}

// A chosen manual that cannot be looked at is told with the cause, not as missing: here its
// path is longer than the system takes, in a folder whose own path is not.
TEST_F(Pagrel, AChosenManualThatCannotBeLookedAtIsToldWithItsCause)
{
    setLanguage(QString("DK"));
    const QString chosen = manualName("DK");
    QString folder = manuals.path();
    const int wanted = PATH_MAX - 2 - int(chosen.size()) / 2;
    while (QFile::encodeName(folder).size() < wanted) {
        const int room = wanted - int(QFile::encodeName(folder).size()) - 1;
        folder += '/' + QString(std::min(room < 1 ? 1 : room, 200), 'd');
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFileInfo(folder).isDir());
    ASSERT_GE(QFile::encodeName(folder + '/' + chosen).size(), PATH_MAX);
    const Result r = run({folder});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(std::strerror(ENAMETOOLONG))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("is missing")) << r.err.toStdString();
}

TEST_F(Pagrel, RefusesWithoutTouchingAnything)
{
    put({"neutral", "ENG", "RUS"});
    const auto before = contents(manuals.path());

    // A value that is not text.
    for (const QVariant &v : {QVariant(QByteArray("RUS")), QVariant(QStringList{"RUS", "ENG"})}) {
        setLanguage(v);
        const Result r = run({manuals.path()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains("Language")) << r.err.toStdString();
        EXPECT_EQ(contents(manuals.path()), before);
    }

    // No folder: the usage line, and nothing in the current folder is touched.
    setLanguage(QString("RUS"));
    for (const QStringList &args : {QStringList(), QStringList{""}}) {
        const Result r = run(args, manuals.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith("usage:")) << r.err.toStdString();
        EXPECT_EQ(contents(manuals.path()), before);
    }
}

TEST_F(Pagrel, ACopyThatCannotBeDeletedIsNoFailureAChosenOneThatCannotBeRenamedIs)
{
    setLanguage(QString("ENG"));
    // A copy that cannot be deleted: a folder in its place.
    put({"neutral", "ENG"});
    ASSERT_TRUE(QDir(manuals.path()).mkpath(manualName("DK") + "/inside"));
    EXPECT_EQ(run({manuals.path()}).exitCode, 0);
    EXPECT_EQ(contents(manuals.path()).value(kNeutral), QByteArray("manual ENG"));
    EXPECT_TRUE(QFileInfo(manuals.filePath(manualName("DK"))).isDir());

    // The chosen copy cannot take the neutral name (a folder holds that name): it fails, and
    // no other copy is deleted.
    QDir(manuals.path()).removeRecursively();
    QDir().mkpath(manuals.path());
    put({"RUS", "ITA"});
    ASSERT_TRUE(QDir(manuals.path()).mkpath(kNeutral + "/inside"));
    setLanguage(QString("RUS"));
    auto before = contents(manuals.path());
    Result r = run({manuals.path()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(manualName("RUS").toUtf8())) << r.err.toStdString();
    EXPECT_EQ(contents(manuals.path()), before);

    // A read-only folder (its permissions bind every user but root): the same.
    if (geteuid() != 0) {
        QDir(manuals.filePath(kNeutral)).removeRecursively();
        ASSERT_TRUE(QFile::setPermissions(manuals.path(), QFile::ReadOwner | QFile::ExeOwner));
        before = contents(manuals.path());
        r = run({manuals.path()});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_FALSE(r.err.isEmpty());
        EXPECT_EQ(contents(manuals.path()), before);
        QFile::setPermissions(manuals.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A folder that does not exist.
    r = run({manuals.filePath("none")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains("none")) << r.err.toStdString();
}

TEST_F(Pagrel, ReadsTheValueTheSettingsDialogsWrite)
{
    put({"neutral", "ENG", "ITA", "DK"});
    ASSERT_TRUE(varnel::writeLanguage("ITA"));
    EXPECT_EQ(run({manuals.path()}).exitCode, 0);
    EXPECT_EQ(contents(manuals.path()), (QMap<QString, QByteArray>{{kNeutral, "manual ITA"}}));
}
