// The built program on temporary manual folders, with a settings folder of its own.
#include "Language.h"
#include "Pagrel.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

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
    // The folder's files and their contents.
    QMap<QString, QByteArray> contents(const QString &path) const
    {
        QMap<QString, QByteArray> out;
        const QDir d(path);
        for (const QString &name : d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile f(d.filePath(name));
            out.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<dir>"));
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
