#include "AnsiCodePage.h"
#include "Database.h"
#include "HostError.h"
#include "ModemDial.h"
#include "PasswordVerifier.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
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
    for (const char *bad : {"../x", "Config/../../x", "/etc/passwd", "", "."})
        EXPECT_THROW(folder.file(bad), HostError) << bad;
    // A program folder at the root gets no second separator.
    const ProgramFolder root("/");
    EXPECT_EQ(root.file("Config"), QString("/Config"));
    for (const char *bad : {"..", ".", "../x"})
        EXPECT_THROW(root.file(bad), HostError) << bad;
    EXPECT_EQ(ProgramFolder::ofExecutable("/opt/varnel/bin/setvane").path(), QString("/opt/varnel/bin"));
}

namespace {
// A database file holding one empty table t.
bool makeDatabase(const QString &path)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make");
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec("CREATE TABLE t (x INTEGER)");
        db.close();
    }
    QSqlDatabase::removeDatabase("make");
    return ok;
}
} // namespace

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
    EXPECT_EQ(numberOf(dir.path()), HostError::NotADatabase); // a folder is no database file

    const QString junk = dir.path() + "/junk.vr7";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(numberOf(junk), HostError::NotADatabase);

    // A name with characters that mean something in a URI still opens that very file.
    const QString odd = dir.path() + "/a #?%b.vr7";
    ASSERT_TRUE(makeDatabase(odd));
    {
        QSqlDatabase db = openExistingDatabase(odd, "t");
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("INSERT INTO t VALUES (1)")); // read and write
    }
    closeDatabase("t");
    closeDatabase("t");
}

// A read-only opening takes a file the user may not write, and writes nothing to it.
TEST(Database, ReadOnlyOpeningNeverWrites)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/catalogue.mdb";
    ASSERT_TRUE(makeDatabase(path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        QSqlDatabase db = openReadOnlyDatabase(path, "ro");
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("SELECT count(*) FROM t"));
        EXPECT_FALSE(q.exec("INSERT INTO t VALUES (1)"));
    }
    closeDatabase("ro");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    const QString missing = dir.path() + "/missing.mdb";
    EXPECT_THROW(openReadOnlyDatabase(missing, "ro"), HostError);
    EXPECT_FALSE(QFile::exists(missing));
}

// Only a working copy gives up the disk sync of its commits; a project file never does.
TEST(Database, OnlyWorkingCopiesCommitWithoutSync)
{
    QTemporaryDir dir;
    auto make = [&](const QString &name) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(makeDatabase(path)) << qPrintable(name);
        return path;
    };
    auto synchronous = [](const QString &path) {
        int value = -1;
        {
            QSqlQuery q(openWorkingCopyDatabase(path, "w"));
            if (q.exec("PRAGMA synchronous") && q.next())
                value = q.value(0).toInt();
        }
        closeDatabase("w");
        return value;
    };
    EXPECT_EQ(synchronous(make("Obra.tmp")), 0);
    EXPECT_EQ(synchronous(make("Obra2.TMP")), 0);
    EXPECT_EQ(synchronous(make("TMP.RUS")), 0);
    for (const char *name : {"Obra.vr7", "Obra.tmp.vr7", "tmp", "Obra.prj"})
        EXPECT_GT(synchronous(make(name)), 0) << name;
    // What a working copy holds is still written and read back.
    const QString copy = make("Datos.tmp");
    {
        QSqlDatabase db = openWorkingCopyDatabase(copy, "w");
        EXPECT_TRUE(QSqlQuery(db).exec("INSERT INTO t VALUES (7)"));
    }
    closeDatabase("w");
    {
        QSqlQuery q(openExistingDatabase(copy, "r"));
        EXPECT_TRUE(q.exec("SELECT x FROM t") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 7);
    }
    closeDatabase("r");
}

TEST(AnsiCodePage, FollowsTheProcessValue)
{
    EXPECT_EQ(ansiCodePage(), 1252);
    setAnsiCodePage(1251);
    EXPECT_EQ(toAnsi(QString::fromUtf8("Зона")), QByteArray("\xC7\xEE\xED\xE0"));
    EXPECT_EQ(fromAnsi("\xC7"), QString::fromUtf8("З"));
    EXPECT_EQ(fromAnsiChar('\xC7'), QString::fromUtf8("З").front());
    EXPECT_EQ(toAnsiChar(QString::fromUtf8("Ç").front()), '?');
    setAnsiCodePage(1252);
    EXPECT_EQ(fromAnsi("\xC7"), QString::fromUtf8("Ç"));
    EXPECT_EQ(fromAnsiChar('\xC7'), QString::fromUtf8("Ç").front());
    EXPECT_EQ(toAnsiChar(QString::fromUtf8("Ç").front()), '\xC7');
}

TEST(PasswordVerifier, MatchesOnlyItsSecretAndKeepsNoClearText)
{
    const QString v = varnel::makePasswordVerifier(QStringLiteral("3517"), 1000);
    EXPECT_FALSE(v.contains(QStringLiteral("3517")));
    EXPECT_TRUE(varnel::checkPasswordVerifier(QStringLiteral("3517"), v));
    for (const char *wrong : {"3518", "", "35170", " 3517", "3517 "})
        EXPECT_FALSE(varnel::checkPasswordVerifier(QString::fromLatin1(wrong), v)) << wrong;
    EXPECT_NE(varnel::makePasswordVerifier(QStringLiteral("3517"), 1000), v); // salted
    // Malformed verifiers match nothing, not even an empty code.
    for (const char *bad : {"", "3517", "pbkdf2-sha256$1000$$", "md5$1$AAAA$AAAA", "pbkdf2-sha256$0$AAAA$AAAA",
                            "pbkdf2-sha256$99999999999$AAAA$AAAA"})
        EXPECT_FALSE(varnel::checkPasswordVerifier(QString(), QString::fromLatin1(bad))) << bad;
}

TEST(PasswordVerifier, ChecksVerifiersOfTheStandardDerivation)
{
    // PBKDF2-HMAC-SHA256 of "password" with the salt "salt": the published test values, so
    // verifiers stored by any earlier build keep matching whatever computes the derivation.
    const QString salt = QString::fromLatin1(QByteArray("salt").toBase64());
    const struct {
        int rounds;
        const char *key;
    } known[] = {{1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
                 {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"}};
    for (const auto &k : known) {
        const QString verifier = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                                     .arg(k.rounds)
                                     .arg(salt, QString::fromLatin1(QByteArray::fromHex(k.key).toBase64()));
        EXPECT_TRUE(varnel::checkPasswordVerifier(QStringLiteral("password"), verifier)) << k.rounds;
        EXPECT_FALSE(varnel::checkPasswordVerifier(QStringLiteral("Password"), verifier)) << k.rounds;
    }
    // New verifiers carry the rounds they were made with and keep matching when the rounds
    // of later ones change.
    const int before = varnel::passwordIterations();
    varnel::setPasswordIterations(7);
    const QString v = varnel::makePasswordVerifier(QStringLiteral("3517"));
    EXPECT_TRUE(v.startsWith(QStringLiteral("pbkdf2-sha256$7$"))) << v.toStdString();
    varnel::setPasswordIterations(before);
    EXPECT_TRUE(varnel::checkPasswordVerifier(QStringLiteral("3517"), v));
}

TEST(ModemDial, OnlyDialCharactersAndPrintableCommandsPass)
{
    struct Case {
        const char *text;
        bool number;
        bool command;
    } cases[] = {
        {"", true, true},
        {"0,123 456-7 (89) *#+WPT", true, true},
        {"ATDT", false, true},
        {"12a", false, true},
        {"w", false, true},
        {"1\r", false, false},
        {"ATDT\nATH", false, false},
        {"1;2", false, true},
        {"\x7f", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(varnel::isDialNumber(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(varnel::isModemCommand(QString::fromLatin1(c.text)), c.command) << c.text;
    }
    EXPECT_FALSE(varnel::isModemCommand(QString::fromUtf8("ATDТ")));  // a Cyrillic letter
    EXPECT_FALSE(varnel::isDialNumber(QString::fromUtf8("１２")));     // full-width digits
}

namespace {
// Another program holding a database: the sqlite3 shell, with an exclusive lock taken and kept
// until the holder goes.
class LockHolder {
public:
    explicit LockHolder(const QString &path)
    {
        shell_.setProcessChannelMode(QProcess::MergedChannels);
        shell_.start("sqlite3", {path});
        if (!shell_.waitForStarted(20000))
            return;
        shell_.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nCREATE TABLE IF NOT EXISTS held (x);\nSELECT 'locked';\n");
        // The answer comes once the lock is held.
        QByteArray out;
        while (!out.contains("locked") && shell_.waitForReadyRead(20000))
            out += shell_.readAll();
        holding_ = out.contains("locked");
    }
    ~LockHolder()
    {
        shell_.write("ROLLBACK;\n.quit\n");
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(20000))
            shell_.kill();
    }
    bool holding() const { return holding_; }

private:
    QProcess shell_;
    bool holding_ = false;
};
} // namespace

// A file another program holds is "in use", not "not a database", for the writer and the reader.
TEST(Database, AFileHeldByAnotherProgramIsInUse)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Event.mdb");
    ASSERT_TRUE(makeDatabase(path));
    auto numberOf = [&](bool readOnly) {
        try {
            if (readOnly)
                openReadOnlyDatabase(path, "held", 50);
            else
                openExistingDatabase(path, "held", 50);
        } catch (const HostError &e) {
            return e.number();
        }
        closeDatabase("held");
        return 0;
    };
    {
        LockHolder holder(path);
        ASSERT_TRUE(holder.holding());
        EXPECT_EQ(numberOf(false), HostError::DatabaseInUse);
        EXPECT_EQ(numberOf(true), HostError::DatabaseInUse);
    }
    EXPECT_EQ(numberOf(false), 0);
    EXPECT_EQ(numberOf(true), 0);
}

// Files that hold password or access-code verifiers are readable by their owner only, whether
// they are new or were left with wider rights; writes through the settings keep that.
TEST(SettingsStore, PrivateKeysKeepTheirFileToTheOwner)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    auto othersCanRead = [](const QString &file) {
        return (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                            QFileDevice::WriteOther)) != 0;
    };
    const QString file = locateKey("Software\\VARNEL\\gramon\\Settings").file;

    // Reading makes no file.
    openPrivateKey("Software\\VARNEL\\gramon\\Settings", KeyAccess::Read);
    EXPECT_FALSE(QFile::exists(file));

    // New: made owner-only before anything is in it.
    {
        auto s = openPrivateKey("Software\\VARNEL\\gramon\\Settings", KeyAccess::Write);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_FALSE(othersCanRead(file));
        s->setValue("Ps1", "verifier");
        s->sync();
        EXPECT_EQ(s->status(), QSettings::NoError);
    }
    EXPECT_FALSE(othersCanRead(file));
    EXPECT_EQ(openKey("Software\\VARNEL\\gramon\\Settings")->value("Ps1").toString(), QString("verifier"));

    // Left readable by everyone: narrowed at the next opening, and a write keeps it so.
    ASSERT_TRUE(QFile::setPermissions(file, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(othersCanRead(file));
    {
        auto s = openPrivateKey("Software\\VARNEL\\gramon\\Settings", KeyAccess::Read);
        EXPECT_FALSE(othersCanRead(file));
        s->setValue("Ps2", "other");
    }
    EXPECT_FALSE(othersCanRead(file));
    EXPECT_EQ(openKey("Software\\VARNEL\\gramon\\Settings")->value("Ps1").toString(), QString("verifier"));

    // A folder where the file should be is left alone and refused.
    const QString folderInPlace = locateKey("Software\\VARNEL\\flashor\\Settings").file;
    ASSERT_TRUE(QDir().mkpath(folderInPlace));
    const QFileDevice::Permissions before = QFile::permissions(folderInPlace);
    EXPECT_FALSE(makeOwnerOnly(folderInPlace, true));
    EXPECT_EQ(QFile::permissions(folderInPlace), before);
    qunsetenv("XDG_CONFIG_HOME");
}
