/*
 * Tests how the stored Language value picks the numbered text file and the symbol library, and how
 * that value is read and written under different spellings of its settings key. It also tests that
 * the path builders refuse names that would leave their folder, that every shipped symbol library
 * opens with matching ids and loadable icons, and how IconCache keeps what it has loaded. Texts
 * from a ledrixen_<code>.txt file lie over the program's own English texts, and any number the
 * file lacks falls back to English.
 */
#include "GraphicTestSupport.h"

#include "HostError.h"
#include "IconCache.h"
#include "Language.h"
#include "SettingsStore.h"

#include <QFile>
#include <QSettings>

using namespace varnel;

namespace {
// The program's own English texts.
NumberedTexts english()
{
    NumberedTexts t;
    t.addData(QStringLiteral("110 \"Navigation Object\"\n111 \"Analogue device\"\n"), QStringLiteral("english"));
    return t;
}

// ASSERT_TRUE in a void helper returns only from the helper on failure, so the caller carries on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}
} // namespace

TEST_F(GraphicFolder, LanguageValueChoosesTextsAndSymbolLibrary)
{
    const NumberedTexts own = english();
    // The ITA file is renamed away only for the "without a file" case and renamed back at the end
    // of that case.
    writeFile(dir.path() + "/ledrixen_ITA.txt", "110 \"Oggetto di navigazione\"\n");
    writeFile(dir.path() + "/ledrixen_RUS.txt", "110 \"Объект навигации\"\n");

    struct Case {
        const char *what;
        QVariant stored;          // invalid: no value
        bool itaFile;             // the Italian file is there
        const char *language;     // Language()
        int listIndex;
        const char *text110;
        const char *library;
    };
    // A stored text that passes the checks becomes Language() even without a file (ESP, ITA) or a
    // list entry (FR), and it names the library. A path, a separator, nine characters, empty text,
    // bytes or a list all read as "" and give list index 1 and the ENG library.
    const Case cases[] = {
        {"no value", QVariant(), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
        {"ITA with a file", QString("ITA"), true, "ITA", 2, "Oggetto di navigazione", "LibreriaObjetos_ITA.bdo"},
        {"ITA without a file", QString("ITA"), false, "ITA", 2, "Navigation Object", "LibreriaObjetos_ITA.bdo"},
        {"RUS", QString("RUS"), true, "RUS", 3, "Объект навигации", "LibreriaObjetos_RUS.bdo"},
        {"ESP without a file", QString("ESP"), true, "ESP", 0, "Navigation Object", "LibreriaObjetos_ESP.bdo"},
        {"a code of no list", QString("FR"), true, "FR", 1, "Navigation Object", "LibreriaObjetos_FR.bdo"},
        {"a path", QString("../x"), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
        {"a separator", QString("A/B"), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
        {"overlong", QString("ABCDEFGHI"), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
        {"empty", QString(""), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
        {"not text", QVariant(QByteArray("ITA")), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
        {"a list", QVariant(QStringList{"ITA", "RUS"}), true, "", 1, "Navigation Object", "LibreriaObjetos_ENG.bdo"},
    };
    for (const Case &c : cases) {
        {
            // Each case first stores its value, or removes the value when stored is invalid,
            // before Language() reads it.
            auto s = openKey(kLanguageKey);
            if (c.stored.isValid())
                s->setValue(kLanguageValue, c.stored);
            else
                s->remove(kLanguageValue);
        }
        if (!c.itaFile)
            QFile::rename(dir.path() + "/ledrixen_ITA.txt", dir.path() + "/away.txt");
        const QString value = Language();
        EXPECT_EQ(value, QString::fromUtf8(c.language)) << c.what;
        EXPECT_EQ(languageListIndex(value), c.listIndex) << c.what;
        const LanguageLibrary texts = LanguageLibrary::forCurrentLanguage(own, folder(), "ledrixen");
        EXPECT_EQ(texts.text(110), QString::fromUtf8(c.text110)) << c.what;
        // Number 111 is in neither language file, so it comes from the program's own texts in
        // every case.
        EXPECT_EQ(texts.text(111), QString("Analogue device")) << c.what; // a number the file lacks
        EXPECT_EQ(graphic::symbolLibrary(folder()), folder().file(QString("Objects/") + c.library)) << c.what;
        if (!c.itaFile)
            QFile::rename(dir.path() + "/away.txt", dir.path() + "/ledrixen_ITA.txt");
    }
    EXPECT_EQ(languageCodeAt(3), QString("RUS"));
    EXPECT_EQ(languageCodeAt(6), QString("ENG"));
    EXPECT_STREQ(LanguageCodes[0].listText, "Español");
    EXPECT_EQ(ansiCodePageForLanguage("RUS"), 1251);
    EXPECT_EQ(ansiCodePageForLanguage("PL"), 1250);
    for (const char *other : {"", "ENG", "ESP", "rus", "DK"})
        EXPECT_EQ(ansiCodePageForLanguage(other), 1252) << other;
}

TEST_F(GraphicFolder, LanguageIsOneValueUnderEveryKeySpelling)
{
    // The settings dialogs write through the helper; the manual tool names the key "Software\Varnel".
    ASSERT_TRUE(writeLanguage("PL"));
    // writeLanguage stores under the "Software\Varnel" spelling, and both the
    // HKEY_CURRENT_USER-prefixed and the upper-case spellings below reach that same value.
    EXPECT_EQ(openKey("Software\\Varnel")->value("Language").toString(), QString("PL"));
    EXPECT_EQ(readStoredLanguage().text, QString("PL"));
    openKey("HKEY_CURRENT_USER\\Software\\Varnel")->setValue("Language", "DK");
    EXPECT_EQ(Language(), QString("DK"));
    // All the spellings end up in a single VARNEL.ini under the test's own config folder.
    EXPECT_EQ(QDir(config.path() + "/Varnel").entryList(QDir::Files), QStringList({"VARNEL.ini"}));
    // writeLanguage refuses "../x" and leaves the stored DK in place.
    EXPECT_FALSE(writeLanguage("../x"));
    EXPECT_EQ(Language(), QString("DK"));

    // Reading cuts a text at its first NUL, and tells a stored list from text.
    openKey("Software\\VARNEL")->setValue("Language", QString("RUS") + QChar(0) + "junk");
    EXPECT_EQ(readStoredLanguage().text, QString("RUS"));
    openKey("Software\\VARNEL")->setValue("Language", QStringList{"A", "B"});
    EXPECT_EQ(readStoredLanguage().kind, StoredLanguage::NotText);
    openKey("Software\\VARNEL")->remove("Language");
    EXPECT_EQ(readStoredLanguage().kind, StoredLanguage::Missing);
}

TEST_F(GraphicFolder, PathsStayInTheirFolders)
{
    const QString base = dir.path();
    // Every path is built under the program folder. A project lives in Projects/<name>/<name>.prj,
    // with its working copy beside it as .tmp.
    EXPECT_EQ(graphic::projectTemplate(folder()), base + "/gramon.bin");
    EXPECT_EQ(graphic::projectFile(folder(), "Office"), base + "/Projects/Office/Office.prj");
    EXPECT_EQ(graphic::workingCopy(folder(), "Office"), base + "/Projects/Office/Office.tmp");
    EXPECT_EQ(graphic::planDocumentName(12), QString("XX12.prt"));
    EXPECT_EQ(graphic::planPictureName(0), QString("XX0.prd"));
    EXPECT_EQ(graphic::objectFile(folder(), "SmokeNO.ico"), base + "/Objects/SmokeNO.ico");
    EXPECT_EQ(graphic::informationFile(folder(), "Stairs.rtf"), base + "/Information/Stairs.rtf");
    // Each of these names, including empty, dot, dot-dot and either slash, makes all three
    // builders throw HostError.
    for (const char *bad : {"", ".", "..", "../x", "a/b", "a\\b"}) {
        EXPECT_THROW(graphic::projectFile(folder(), bad), HostError) << bad;
        EXPECT_THROW(graphic::objectFile(folder(), bad), HostError) << bad;
        EXPECT_THROW(graphic::informationFile(folder(), bad), HostError) << bad;
    }
}

TEST_F(GraphicFolder, ShippedLibrariesAgreeAndTheirIconsLoad)
{
    QList<qint32> englishIds;
    IconCache small(folder().file("Objects"), 16), editor(folder().file("Objects"), 24),
        large(folder().file("Objects"), 32);
    // Every language's library is opened under both bindings. The editor binding also checks
    // Activo, that Puerto is set only on analogue devices, and that each symbol's four icons load
    // at 16, 24 and 32 as square pixmaps.
    for (const LanguageCode &code : LanguageCodes) {
        SCOPED_TRACE(code.code);
        for (const Binding binding : {Binding::PlanEditor, Binding::Monitor}) {
            GraphicProject p(binding, "library");
            p.openProjectDatabase(project());
            p.openSymbolLibrary(graphic::symbolLibrary(folder(), code.code));
            ASSERT_NO_THROW(p.openRecordsets());
            Simbolos &s = *p.simbolos();
            QList<qint32> ids;
            QSet<int> types;
            bool zoneModule = false;
            for (s.moveFirst(); !s.isEOF(); s.moveNext()) {
                ids << s.ID_Simbolo;
                types << s.Tipo;
                EXPECT_FALSE(s.Denominacion.value().isEmpty());
                EXPECT_LE(s.Denominacion.value().size(), 50);
                if (binding == Binding::Monitor)
                    continue;
                EXPECT_TRUE(s.Activo.value());
                EXPECT_TRUE(!s.Puerto || s.Tipo == kAnalogueDevice) << s.ID_Simbolo;
                zoneModule = zoneModule || (s.Puerto && s.Tipo == kAnalogueDevice);
                for (const QString &icon : {s.BitmapNormal.value(), s.BitmapAlarma.value(), s.BitmapAveria.value(),
                                            s.BitmapDesconexion.value()}) {
                    for (IconCache *cache : {&small, &editor, &large}) {
                        const QIcon i = cache->icon(icon);
                        ASSERT_FALSE(i.isNull()) << icon.toStdString();
                        EXPECT_EQ(i.pixmap(cache->size()).size(), QSize(cache->size(), cache->size()));
                    }
                }
            }
            // englishIds comes from the first library read, which is the first entry in
            // LanguageCodes; every other library must list the same ids in the same order.
            if (englishIds.isEmpty())
                englishIds = ids;
            EXPECT_EQ(ids, englishIds);
            EXPECT_EQ(types.size(), kDeviceTypeCount);
            if (binding == Binding::PlanEditor) {
                EXPECT_TRUE(zoneModule);
            }
        }
    }
    // The icons a new symbol starts from.
    for (const char *icon : {"defaultNO.ico", "defaultAL.ico", "defaultAV.ico", "defaultDE.ico"})
        EXPECT_FALSE(editor.icon(icon).isNull()) << icon;
}

TEST_F(GraphicFolder, IconCacheKeepsWhatItLoadedAndComparesNamesExactly)
{
    IconCache cache(folder().file("Objects"), 24);
    // A missing file, a different letter case and a path outside the folder all give a null icon.
    EXPECT_TRUE(cache.icon("Missing.ico").isNull());
    EXPECT_TRUE(cache.icon("smokeno.ico").isNull());
    EXPECT_TRUE(cache.icon("../gramon.bin").isNull());
    const QIcon smoke = cache.icon("SmokeNO.ico");
    ASSERT_FALSE(smoke.isNull());
    // One icon file also yields a pixmap at a 2.0 device pixel ratio.
    EXPECT_FALSE(smoke.pixmap(QSize(24, 24), 2.0).isNull());

    // Nothing leaves the cache: a file that appears or goes later changes nothing until a restart.
    ASSERT_TRUE(QFile::copy(folder().file("Objects/HeatNO.ico"), folder().file("Objects/Missing.ico")));
    ASSERT_TRUE(QFile::remove(folder().file("Objects/SmokeNO.ico")));
    // Missing.ico was already looked up and missed, so the copy made after that still gives null.
    // SmokeNO.ico still loads after its file is removed.
    EXPECT_TRUE(cache.icon("Missing.ico").isNull());
    EXPECT_FALSE(cache.icon("SmokeNO.ico").isNull());
    writeFile(folder().file("Objects/Junk.ico"), "not an icon");
    EXPECT_TRUE(cache.icon("Junk.ico").isNull());
}
