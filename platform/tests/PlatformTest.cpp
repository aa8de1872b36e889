#include "AnsiCodePage.h"
#include "Database.h"
#include "HostError.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace varnel;

TEST(SettingsStore, MapsKeyPathsToFilesAndGroups)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString base = config.path() + "/Varnel/";
    struct Case { QString key, file, group; };
    const Case cases[] = {
        {"HKEY_CURRENT_USER\\Software\\Varnel\\Gramon\\Settings", base + "Gramon.ini", "Settings"},
        {"HKCU\\Software\\Varnel", base + "VARNEL.ini", ""},
        {"Software\\VARNEL", base + "VARNEL.ini", ""},
        {"Software\\varnel\\varnel\\Vexa700", base + "VARNEL.ini", "Vexa700"},
        {"Software\\Varnel\\Ledrix\\Recent File List\\Sub", base + "Ledrix.ini", "Recent File List/Sub"},
        {"Software\\Local AppWizard-Generated Applications\\Chronel\\Settings",
         base + "Chronel.ini", "Settings"},
    };
    for (const Case &c : cases) {
        const SettingsLocation loc = locateKey(c.key);
        EXPECT_EQ(loc.file, c.file) << c.key.toStdString();
        EXPECT_EQ(loc.group, c.group) << c.key.toStdString();
    }
    for (const char *bad : {"Software\\Varnel\\..\\x", "Software\\Varnel\\a/b", "HKCU\\Software"})
        EXPECT_THROW(locateKey(bad), HostError) << bad;

    {
        auto s = openAppSection("VARNEL", "Vexa700");
        s->setValue("Idioma", 3);
    }
    auto again = openKey("HKCU\\Software\\VARNEL\\VARNEL\\Vexa700");
    EXPECT_EQ(again->value("Idioma").toInt(), 3);
    EXPECT_TRUE(QFile::exists(base + "VARNEL.ini"));
    EXPECT_THROW(openAppSection("..", "x"), HostError);

    // A file that exists lends its spelling to every other spelling of its key.
    openKey("Software\\Varnel\\Gramon\\Settings")->setValue("IconSize", 32);
    EXPECT_EQ(locateKey("Software\\VARNEL\\GRAMON\\Settings").file, base + "Gramon.ini");
    EXPECT_EQ(openKey("Software\\varnel\\gramon\\Settings")->value("IconSize").toInt(), 32);
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(ProgramFolder, KeepsNamesInside)
{
    const ProgramFolder folder("/opt/varnel/bin/");
    EXPECT_EQ(folder.path(), QString("/opt/varnel/bin"));
    EXPECT_EQ(folder.file("Config/a.vr7"), QString("/opt/varnel/bin/Config/a.vr7"));
    for (const char *bad : {"../x", "Config/../../x", "/etc/passwd", ""})
        EXPECT_THROW(folder.file(bad), HostError) << bad;
    EXPECT_EQ(ProgramFolder::ofExecutable("/opt/varnel/bin/setvane").path(), QString("/opt/varnel/bin"));
}

TEST(Database, OpensOnlyExistingDatabases)
{
    QTemporaryDir dir;
    auto numberOf = [](const QString &path) {
        try {
            openExistingDatabase(path, "t");
        } catch (const HostError &e) {
            return e.number();
        }
        closeDatabase("t");
        return 0;
    };
    const QString missing = dir.path() + "/missing.vr7";
    EXPECT_EQ(numberOf(missing), HostError::CannotOpenDatabase);
    EXPECT_FALSE(QFile::exists(missing)); // never created
    EXPECT_EQ(numberOf(""), HostError::CannotOpenDatabase);
    EXPECT_EQ(numberOf(dir.path()), HostError::CannotOpenDatabase); // a folder

    const QString junk = dir.path() + "/junk.vr7";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(numberOf(junk), HostError::NotADatabase);

    // A name with characters that mean something in a URI still opens that very file.
    const QString odd = dir.path() + "/a #?%b.vr7";
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(odd);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("CREATE TABLE t (x INTEGER)");
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
    {
        QSqlDatabase db = openExistingDatabase(odd, "t");
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("INSERT INTO t VALUES (1)")); // read and write
    }
    closeDatabase("t");
    closeDatabase("t");
}

TEST(AnsiCodePage, FollowsTheProcessValue)
{
    EXPECT_EQ(ansiCodePage(), 1252);
    setAnsiCodePage(1251);
    EXPECT_EQ(toAnsi(QString::fromUtf8("Зона")), QByteArray("\xC7\xEE\xED\xE0"));
    EXPECT_EQ(fromAnsi("\xC7"), QString::fromUtf8("З"));
    setAnsiCodePage(1252);
    EXPECT_EQ(fromAnsi("\xC7"), QString::fromUtf8("Ç"));
}
