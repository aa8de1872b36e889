/*
 * Tests for the monitor application's start. They cover reading the settings once, with defaults
 * for absent or unreadable values, and choosing the language file, code page and Cyrillic
 * conversion from the language value. They also cover asking the protocol library its name once to
 * choose the road, and building and showing the main window through a factory. Further tests cover
 * passwords stored as salted verifiers in an owner-only file, the about box, and whether each
 * shipped language file covers the English table. The protocol functions are stubs: the name comes
 * from g_stubName, which each test sets before constructing CGramonApp, and g_nameCalls counts how
 * often it is asked.
 */
#include "MonitorTestSupport.h"
#include "Files.h"

#include "AboutDlg.h"
#include "AnsiCodePage.h"
#include "GramonApp.h"
#include "GramonTexts.h"
#include "Language.h"
#include "LanguageFiles.h"
#include "Resources.h"
#include "SettingsStore.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

using namespace gramon;

namespace {

// Protocol functions of no library: a name chosen by the test, and a count of the calls.
const char *g_stubName = nullptr;
// Reset before each app is built, so the count belongs to one InitInstance.
int g_nameCalls = 0;
// May return nullptr. That case must give the road None and an empty protocolName.
const char *stubName()
{
    ++g_nameCalls;
    return g_stubName;
}
// Returns an empty frame. The tests only check that the app keeps this function's address as
// RXDecoder.
DecodedFrame stubRx(uint8_t, uint8_t, uint8_t)
{
    return DecodedFrame{};
}
const ReplyBuffer *stubTx(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return nullptr;
}
// The member order (name, RX, TX) matches the list used for the linked library further down.
constexpr ProtocolFunctions kStubs{stubName, stubRx, stubTx};

// Returned as unique_ptr so the caller's scope decides when QSettings is destroyed, which is when
// its writes reach the file.
std::unique_ptr<QSettings> settingsSection()
{
    return varnel::openKey(QStringLiteral("Software\\VARNEL\\gramon\\Settings"));
}

} // namespace

TEST_F(MonitorFolder, StartWithoutSettingsTakesTheDefaultsAndWritesNothing)
{
    // Set before construction; with this name the start takes a road.
    g_stubName = "Varnel";
    CGramonApp app(folder(), kStubs);
    ASSERT_TRUE(app.InitInstance());
    const GramonSettings &s = app.settings();
    EXPECT_EQ(s.ComPort, 0);
    EXPECT_EQ(s.SoftDir, 0);
    EXPECT_EQ(s.HardDir, 0);
    // An empty InitSheet means no project is opened at start.
    EXPECT_EQ(s.InitSheet, QString());  // no project to open
    EXPECT_EQ(s.UseModem, 0);
    EXPECT_EQ(s.MCommand, QString());
    EXPECT_EQ(s.NTelf, QString());
    EXPECT_EQ(s.IconSize, 24);
    // A missing password value counts as the empty password, so "" matches and "0" does not.
    EXPECT_TRUE(app.isPassword1(QString()));
    EXPECT_TRUE(app.isPassword2(QString()));
    EXPECT_FALSE(app.isPassword1(QStringLiteral("0")));
    EXPECT_EQ(app.languageCode(), QString());
    EXPECT_FALSE(app.languageLibrary().loaded());
    EXPECT_FALSE(app.cyrillicConversion());
    EXPECT_EQ(text(kStrSessionStart), QString("Session start"));
    // Without a language value, the code page stays at 1252.
    EXPECT_EQ(varnel::ansiCodePage(), 1252);
    EXPECT_EQ(app.mainWindow(), nullptr);
    // Taking the defaults creates no settings file.
    EXPECT_TRUE(settingsFiles().isEmpty()) << settingsFiles().join(',').toStdString();
}

TEST_F(MonitorFolder, StartReadsEverySettingOnceAndKeepsDefaultsForUnreadableValues)
{
    {
        auto s = settingsSection();
        s->setValue("ComPort", 3);
        s->setValue("SoftDir", "7");
        // "7" is read as the number 7, but "x1" cannot be read as a number and leaves HardDir at
        // 0.
        s->setValue("HardDir", "x1");  // not a number: the default
        s->setValue("InitSheet", "Office");
        s->setValue("UseModem", 1);
        s->setValue("MCommand", "ATDT");
        s->setValue("NTelf", "0,123 456");
        s->setValue("IconSize", 32);
    }
    // Read after the block above has destroyed the QSettings. The later comparison shows the start
    // did not rewrite the file.
    const QByteArray before = varnel::test::fileBytes(config.filePath("Varnel/gramon.ini"));
    ASSERT_FALSE(before.isEmpty());
    g_stubName = "Varnel";
    CGramonApp app(folder(), kStubs);
    ASSERT_TRUE(app.InitInstance());
    const GramonSettings &s = app.settings();
    EXPECT_EQ(s.ComPort, 3);
    EXPECT_EQ(s.SoftDir, 7);
    EXPECT_EQ(s.HardDir, 0);
    EXPECT_EQ(s.InitSheet, QString("Office"));
    EXPECT_EQ(s.UseModem, 1);
    EXPECT_EQ(s.MCommand, QString("ATDT"));
    EXPECT_EQ(s.NTelf, QString("0,123 456"));
    EXPECT_EQ(s.IconSize, 32);
    QFile f(config.filePath("Varnel/gramon.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Read once: a later change of the file is not seen.
    settingsSection()->setValue("ComPort", 5);
    EXPECT_EQ(app.settings().ComPort, 3);
}

TEST_F(MonitorFolder, LanguageValueChoosesTheLanguageFileAndTheCyrillicConversion)
{
    struct Case {
        const char *value;        // nullptr: no value
        const char *fileTried;
        bool loaded;
        const char *sessionStart;
        bool cyrillic;
        int codePage;
    } cases[] = {
        {nullptr, "", false, "Session start", false, 1252},
        {"RUS", "gramonlen_RUS.txt", true, "Начало сеанса", true, 1251},
        {"ITA", "gramonlen_ITA.txt", false, "Session start", false, 1252},  // no such file: English
        {"../RUS", "", false, "Session start", false, 1252},               // not a code: nothing tried
    };
    // With no value, nothing is tried. "RUS" loads its file and turns on Cyrillic conversion and
    // code page 1251. "ITA" names a file that is absent, so the texts stay English. "../RUS" is
    // not a code, so no file name is tried at all.
    for (const Case &c : cases) {
        if (c.value)
            varnel::openKey(varnel::kLanguageKey)->setValue(varnel::kLanguageValue, c.value);
        else
            varnel::openKey(varnel::kLanguageKey)->remove(varnel::kLanguageValue);
        g_stubName = "Varnel";
        CGramonApp app(folder(), kStubs);
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.languageLibrary().fileName(), QString(c.fileTried)) << c.fileTried;
        EXPECT_EQ(app.languageLibrary().loaded(), c.loaded) << c.fileTried;
        EXPECT_EQ(text(kStrSessionStart), QString::fromUtf8(c.sessionStart)) << c.fileTried;
        // A number the file lacks falls back to English.
        EXPECT_EQ(text(kStrAboutProgram), QString("Lumora-Graphic v3.03"));
        EXPECT_EQ(app.cyrillicConversion(), c.cyrillic) << c.fileTried;
        EXPECT_EQ(varnel::ansiCodePage(), c.codePage) << c.fileTried;
        // The converter is applied only when Cyrillic conversion is on: "AB" becomes "ab" for RUS
        // and is returned unchanged otherwise.
        app.setPanelTextConverter([](const QString &t) { return t.toLower(); });
        EXPECT_EQ(app.panelTextToAnsi("AB"), c.cyrillic ? QString("ab") : QString("AB"));
        // ExitInstance brings back the English texts. The code page is set back to 1252 explicitly
        // after the loop.
        app.ExitInstance();
        EXPECT_EQ(text(kStrSessionStart), QString("Session start"));
    }
    varnel::setAnsiCodePage(1252);
}

TEST_F(MonitorFolder, ProtocolNameIsAskedOnceAndChoosesTheRoad)
{
    struct Case {
        const char *name;
        ProtocolRoad road;
    } cases[] = {
        {"Varnel", ProtocolRoad::Varnel},
        {"Duvane", ProtocolRoad::Duvane},
        {"Other", ProtocolRoad::None},
        {"varnel", ProtocolRoad::None},
        {nullptr, ProtocolRoad::None},
    };
    // The match is case-sensitive: "varnel" gives None, as do an unknown name and a null one.
    for (const Case &c : cases) {
        g_stubName = c.name;
        g_nameCalls = 0;
        CGramonApp app(folder(), kStubs);
        ASSERT_TRUE(app.InitInstance());
        // Exactly one call per start, whatever name comes back.
        EXPECT_EQ(g_nameCalls, 1) << (c.name ? c.name : "null");
        EXPECT_EQ(app.road(), c.road) << (c.name ? c.name : "null");
        EXPECT_EQ(app.protocolName(), QString(c.name ? c.name : ""));
        // The app keeps the RX function it was given on every road, None included.
        EXPECT_EQ(app.protocol().RXDecoder, &stubRx);
    }
    // The delivered library, as the program links it.
    CGramonApp delivered(folder(), {&::ProtocolName, &::RXDecoder, &::TXDecoder});
    ASSERT_TRUE(delivered.InitInstance());
    EXPECT_EQ(delivered.road(), ProtocolRoad::Varnel);
}

TEST_F(MonitorFolder, MainWindowIsShownMaximisedWithoutMaximiseBoxAndItsFailureEndsTheStart)
{
    g_stubName = "Varnel";
    CGramonApp failing(folder(), kStubs);
    // A factory that returns an empty pointer makes InitInstance fail.
    EXPECT_FALSE(failing.InitInstance([](CGramonApp &) { return std::unique_ptr<QWidget>(); }));

    CGramonApp app(folder(), kStubs);
    QWidget *made = nullptr;
    // The factory receives the application being started.
    ASSERT_TRUE(app.InitInstance([&](CGramonApp &a) {
        EXPECT_EQ(&a, &app);
        auto w = std::make_unique<QWidget>();
        made = w.get();
        return w;
    }));
    ASSERT_EQ(app.mainWindow(), made);
    EXPECT_TRUE(made->isVisible());
    EXPECT_TRUE(made->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(made->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MonitorFolder, PasswordsAreStoredAsVerifiersThatOnlyTheirTextMatches)
{
    // The value stored is a verifier, not "abc", as the checks below show.
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps1", "abc"));
    const QString first = settingsSection()->value("Ps1").toString();
    EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps1", "abc"));
    // Empty text, reversed text, different case, added or removed characters are all rejected.
    for (const char *other : {"", "cba", "ABC", "abc ", "ab", "abcd"})
        EXPECT_FALSE(CheckProtectedSetting("Settings", "Ps1", other)) << other;
    EXPECT_NE(first, QString("abc"));
    EXPECT_NE(first, QString("cba"));
    EXPECT_FALSE(first.contains("abc"));
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps1", "abc"));
    // Each write draws a new salt, so two stored values never show whether their passwords are
    // equal.
    EXPECT_NE(settingsSection()->value("Ps1").toString(), first);  // a fresh salt each write
    EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps1", "abc"));

    // A missing value is the empty password.
    EXPECT_TRUE(CheckProtectedSetting("Settings", "Ps2", ""));
    EXPECT_FALSE(CheckProtectedSetting("Settings", "Ps2", "0"));
    // A section that would leave the settings folder is refused.
    EXPECT_FALSE(WriteProtectedSetting("../x", "Ps1", "abc"));
    EXPECT_FALSE(CheckProtectedSetting("../x", "Ps1", ""));

    // The application holds the verifiers read at start, never the texts.
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps2", "4711"));
    g_stubName = "Varnel";
    CGramonApp app(folder(), kStubs);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.isPassword1("abc"));
    EXPECT_FALSE(app.isPassword1("4711"));
    EXPECT_TRUE(app.isPassword2("4711"));
    EXPECT_FALSE(app.isPassword2(""));
    // The settings hold the verifiers read at start, never the password texts.
    EXPECT_NE(app.settings().Ps1, QString("abc"));
    EXPECT_NE(app.settings().Ps2, QString("4711"));
    // A later change takes effect at the next start.
    ASSERT_TRUE(WriteProtectedSetting("Settings", "Ps1", "new"));
    // The app still accepts the old password until the next start.
    EXPECT_TRUE(app.isPassword1("abc"));

    // The verifiers are for the owner's eyes only, also when the file was left open to others.
    const QString file = varnel::locateKey("Software\\VARNEL\\gramon\\Settings").file;
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // After the writes, the file gives no read or write rights to group or others.
    EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions());
    // Opened up to group and others on purpose; the next start takes those rights away again.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    CGramonApp again(folder(), kStubs);
    ASSERT_TRUE(again.InitInstance());
    EXPECT_EQ(QFile::permissions(file) & others, QFileDevice::Permissions());
}

TEST_F(MonitorFolder, AboutBoxShowsTheIconAndProgramAndClosesWithOk)
{
    CAboutDlg about;
    // The object names follow the resource ids, so widgets are found by IDD_ABOUTBOX and IDOK.
    EXPECT_EQ(about.objectName(), QString::number(IDD_ABOUTBOX));
    EXPECT_EQ(about.windowTitle(), QString("About the GUI..."));
    auto *title = about.findChild<QLabel *>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString("Lumora-Graphic v3.03"));
    auto *icon = about.findChild<QLabel *>("icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    auto *ok = about.findChild<QPushButton *>(QString::number(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QString("OK"));
    EXPECT_TRUE(ok->isDefault());
    // QDialog::open returns at once, unlike exec, so the test can click OK itself.
    about.open();
    ASSERT_TRUE(about.isVisible());
    ok->click();
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// Every shipped language file gives every English text, placeholders and prompt splits kept.
TEST(GramonLanguageFiles, CoverTheEnglishTable)
{
    // An empty English table would make the coverage check pass with nothing compared.
    ASSERT_FALSE(texts().english().isEmpty());
    // Compares each language file in the bin folder whose name starts with kLanguageFileStem
    // against the English table in the resources.
    const QStringList problems = varnel::test::languageFilesProblems(
        QStringLiteral(":/gramon/strings/en.txt"), varnel::fixtures::binDir(), QLatin1String(kLanguageFileStem));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}
