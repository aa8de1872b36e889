/*
 * Tests the main list window through the ViewerFolder fixture. Rows are put in with addRows, the
 * viewer is launched with start, commands are fired with trigger, and results are read back
 * through cell, column, heading and icon. The tests cover row order and column sizes, the text and
 * icon for each kind, and Refresh after writes from the monitor's CTabEvent. They also cover a
 * missing log, language files, tool and status bars, the about box, and that viewing, refreshing
 * and printing leave the log file byte for byte unchanged. Between viewer runs, app.reset ends the
 * running instance so that the next start reads its settings afresh.
 */
#include "ViewerTestSupport.h"
#include "Files.h"

#include "Artwork.h"
#include "ChronelTexts.h"
#include "ProjectFixtures.h"
#include "Resources.h"
#include "GramonTexts.h"
#include "CommandPrompts.h"
#include "LanguageFiles.h"
#include "MenuMnemonics.h"
#include "TabEvent.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

using namespace chronel;
using namespace chronel::test;

namespace {

using List = ViewerFolder;

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Draws the icon at 16x16 and scale 1.0, so pixel comparisons do not depend on the screen's device
// pixel ratio.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16), 1.0).toImage();
}

} // namespace

TEST_F(List, TheWindowShowsTheRowsNewestFirstUnderItsFiveColumns)
{
    addRows({{"09:00:01", "01/03/2024", 0, "Session start", ""},
             {"09:00:02", "01/03/2024", 1, "Communication error", "Panel: 004 Loop: 000 Address: 000    "},
             {"09:00:03", "02/03/2024", 2, "Fire", "Panel: 001 Loop: 002 Address: 017    Kitchen"}});
    // A table with rows opens without any message box.
    EXPECT_EQ(messageDuring([&] { start(); }), QString());

    EXPECT_EQ(frame().windowTitle(), QString("Event Viewer"));
    EXPECT_TRUE(frame().isMaximized());
    const QStringList headings = {"TIME", "DATE", "EVENT", "DESCRIPTION", "DETAILS"};
    // Widths are in pixels for TIME, DATE, EVENT, DESCRIPTION and DETAILS, in that order.
    const int widths[] = {90, 80, 100, 200, 300};
    ASSERT_EQ(view().header()->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(heading(i), headings[i]);
        EXPECT_EQ(view().header()->sectionSize(i), widths[i]);
    }
    // The rows appear in the reverse of the order they were added: 09:00:03 comes first.
    EXPECT_EQ(column(kColumnTime), QStringList({"09:00:03", "09:00:02", "09:00:01"}));
    EXPECT_EQ(column(kColumnDate), QStringList({"02/03/2024", "01/03/2024", "01/03/2024"}));
    EXPECT_EQ(column(kColumnDescription), QStringList({"Fire", "Communication error", "Session start"}));
    EXPECT_EQ(cell(0, kColumnDetails), QString("Panel: 001 Loop: 002 Address: 017    Kitchen"));
}

TEST_F(List, EachKindHasItsTextAndIconAndAnUnknownKindShowsItsNumber)
{
    struct Case {
        qint64 kind;
        const char *text;
        // Known kinds map to their icon ids; 0 marks the kinds -1, 3 and 7, which have no named
        // text.
        int icon;  // 0: none
    } cases[] = {{0, "INFO", IDI_INFO}, {1, "FAULT", IDI_FAULT}, {2, "ALARM", IDI_ALARM},
                 {7, "7", 0},           {-1, "-1", 0},           {3, "3", 0}};
    QList<Row> rows;
    // The cases are prepended so that rows are added in reverse. With newest first, display row i
    // then matches cases[i].
    for (const Case &c : cases)
        rows.prepend(Row{"10:00:00", "07/03/2024", c.kind, QString("kind %1").arg(c.kind), ""});
    addRows(rows);
    start();
    ASSERT_EQ(rowCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(cell(i, kColumnDescription), QString("kind %1").arg(c.kind));
        EXPECT_EQ(cell(i, kColumnEvent), QString(c.text)) << c.kind;
        if (c.icon == 0) {
            // Nothing drawn; the place is kept so that the times stay in line.
            const QImage drawn = iconImage(icon(i, kColumnTime));
            // The icon counts as blank only if every pixel of the 16x16 image is fully
            // transparent.
            bool blank = true;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    blank = blank && qAlpha(drawn.pixel(x, y)) == 0;
            EXPECT_TRUE(blank) << c.kind;
        } else {
            // Icons are compared by their drawn pixels, because two QIcon objects for the same
            // picture need not compare equal.
            EXPECT_EQ(iconImage(icon(i, kColumnTime)), iconImage(viewerIcon(c.icon))) << c.kind;
        }
        // Only the TIME column carries an icon; from DATE onwards each icon is null.
        for (int other = kColumnDate; other < kColumnCount; ++other)
            EXPECT_TRUE(icon(i, other).isNull());
    }
    // The three icons are told apart.
    EXPECT_NE(iconImage(viewerIcon(IDI_INFO)), iconImage(viewerIcon(IDI_FAULT)));
    EXPECT_NE(iconImage(viewerIcon(IDI_FAULT)), iconImage(viewerIcon(IDI_ALARM)));
}

TEST_F(List, AnEmptyTableGivesAnEmptyListAndNoMessage)
{
    EXPECT_EQ(messageDuring([&] { start(); }), QString());
    EXPECT_EQ(rowCount(), 0);
    // Unlike a failed open, an empty table leaves the recordset open.
    EXPECT_TRUE(view().recordset().IsOpen());
    EXPECT_EQ(messageDuring([&] { trigger(ID_REFRESH); }), QString());
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(List, RefreshShowsWhatTheMonitorAppendedAndDropsWhatItTrimmed)
{
    // 2001 rows make "row 0" the oldest. Once the monitor adds a row, that row is the one expected
    // to be trimmed.
    addNumberedRows(2001);
    start();
    ASSERT_EQ(rowCount(), 2001);
    EXPECT_EQ(column(kColumnDescription).constLast(), QString("row 0"));

    gramon::CTabEvent monitor{varnel::ProgramFolder(data.path())};
    // A fixed clock makes the new row's time and date known: 23:59:58 on 08/03/2024.
    monitor.setClock([] { return QDateTime(QDate(2024, 3, 8), QTime(23, 59, 58)); });
    ASSERT_TRUE(monitor.Open()) << monitor.lastError().toStdString();
    // Kind 1 with panel 4 should show as FAULT with details "Panel: 004 Loop: 000 Address: 000
    // ".
    ASSERT_TRUE(monitor.LogEvent(1, gramon::kStrCommunicationError, "", 4, 0, 0));
    // A snapshot: nothing changes until Refresh.
    EXPECT_EQ(cell(0, kColumnDescription), QString("row 2000"));

    trigger(ID_REFRESH);
    // Trace: 2001 rows plus 1 appended, minus the oldest ("row 0") dropped, leaves 2001 again.
    ASSERT_EQ(rowCount(), 2001);
    EXPECT_EQ(cell(0, kColumnTime), QString("23:59:58"));
    EXPECT_EQ(cell(0, kColumnDate), QString("08/03/2024"));
    EXPECT_EQ(cell(0, kColumnEvent), QString("FAULT"));
    EXPECT_EQ(cell(0, kColumnDescription), QString("Communication error"));
    EXPECT_EQ(cell(0, kColumnDetails), QString("Panel: 004 Loop: 000 Address: 000    "));
    EXPECT_EQ(column(kColumnDescription).constLast(), QString("row 1"));
    EXPECT_FALSE(column(kColumnDescription).contains("row 0"));

    // The monitor keeps appending while the viewer holds the file open.
    ASSERT_TRUE(monitor.LogEvent(0, gramon::kStrSessionEnd, "", 0, 0, 0));
    trigger(ID_REFRESH);
    EXPECT_EQ(cell(0, kColumnDescription), QString("Session end"));
    ASSERT_GT(rowCount(), 0);
    // The second append drops "row 1" in the same way, so "row 2" is now the oldest.
    EXPECT_EQ(column(kColumnDescription).constLast(), QString("row 2"));
}

TEST_F(List, AMissingFileIsNeverCreatedAndRefreshReadsItOnceItIsThere)
{
    // The installed bytes are kept so that the file can be put back later in this test.
    const QByteArray installed = varnel::test::fileBytes(eventFile());
    ASSERT_TRUE(QFile::remove(eventFile()));
    EXPECT_TRUE(messageDuring([&] { start(); }).contains("Event.mdb"));
    EXPECT_TRUE(messageDuring([&] { trigger(ID_REFRESH); }).contains("Event.mdb"));
    // Neither start nor Refresh created the log or any side file in the data folder.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    {
        QFile f(eventFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(installed);
    }
    addRows({{"11:11:11", "07/03/2024", 2, "Fire", ""}});
    // With the file back in place, Refresh reads it without any message.
    EXPECT_EQ(messageDuring([&] { trigger(ID_REFRESH); }), QString());
    EXPECT_EQ(column(kColumnDescription), QStringList({"Fire"}));
}

TEST_F(List, TheLanguageFileGivesTheTextsAndWithoutItTheyAreEnglish)
{
    {
        QFile ita(program.filePath("chronellen_ITA.txt"));
        ASSERT_TRUE(ita.open(QIODevice::WriteOnly));
        // Only six ids are given for Italian. The missing title stays English, as the "ITA" case
        // expects.
        ita.write("130 \"ORA\"\n129 \"DATA\"\n131 \"EVENTO\"\n132 \"DESCRIZIONE\"\n133 \"DETTAGLI\"\n135 \"GUASTO\"\n");
    }
    addRows({{"10:00:00", "07/03/2024", 1, "x", ""}});
    struct Case {
        const char *language;  // nullptr: no value
        QStringList headings;
        const char *fault;
        const char *title;
    } cases[] = {
        {"ITA", {"ORA", "DATA", "EVENTO", "DESCRIZIONE", "DETTAGLI"}, "GUASTO", "Event Viewer"},
        {"ESP", {"TIME", "DATE", "EVENT", "DESCRIPTION", "DETAILS"}, "FAULT", "Event Viewer"},
        {"RUS", {"ВРЕМЯ", "ДАТА", "СОБЫТИЕ", "ОПИСАНИЕ", "ПОДРОБНОСТИ"}, "НЕИСПР.", "Просмотр событий"},
        {nullptr, {"TIME", "DATE", "EVENT", "DESCRIPTION", "DETAILS"}, "FAULT", "Event Viewer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language ? c.language : "none");
        if (c.language)
            ASSERT_TRUE(varnel::writeLanguage(c.language));
        else
            QFile::remove(config.filePath("Varnel/VARNEL.ini"));
        start();
        for (int i = 0; i < kColumnCount; ++i)
            EXPECT_EQ(heading(i), c.headings[i]);
        EXPECT_EQ(cell(0, kColumnEvent), QString(c.fault));
        EXPECT_EQ(frame().windowTitle(), QString(c.title));
        // Each case resets the viewer, so the next start reads the language setting again.
        app.reset();
    }
    // Once the viewer ends, the texts revert to English.
    EXPECT_EQ(text(kStrTime), QString("TIME"));  // English again once the viewer ends
}

// Every shipped language file gives every English text, placeholders and prompt splits kept.
TEST(ChronelLanguageFiles, CoverTheEnglishTable)
{
    ASSERT_FALSE(texts().english().isEmpty());
    // Each shipped language file is compared against the English table in the resource, id by id.
    const QStringList problems = varnel::test::languageFilesProblems(
        QStringLiteral(":/chronel/strings/en.txt"), varnel::fixtures::binDir(), QLatin1String(kLanguageFileStem));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Started in each language with the shipped file, the menus and Qt's standard buttons speak
// that language, no menu has two items on one key, and each command's status prompt and tool
// tip are the two parts of its prompt text.
TEST_F(List, StartsInEveryLanguageOfTheSuite)
{
    struct Case {
        const char *code;
        const char *fileMenu;
        const char *qtCancel;
    } cases[] = {
        {"ENG", "&File", "Cancel"}, {"ESP", "&Archivo", "Cancelar"}, {"ITA", "&File", "Annulla"},
        {"RUS", "&Файл", "Отмена"}, {"PL", "&Plik", "Anuluj"},       {"DK", "&Filer", "Annuller"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The shipped file for the code is copied into the program folder before the language is
        // chosen.
        ASSERT_TRUE(varnel::test::copyLanguageFile(varnel::fixtures::binDir(), program.path(),
                                                   QLatin1String(kLanguageFileStem), QLatin1String(c.code)));
        ASSERT_TRUE(varnel::writeLanguage(QLatin1String(c.code)));
        start();
        const QMenuBar *bar = frame().menuBar();
        ASSERT_FALSE(bar->actions().isEmpty());
        EXPECT_EQ(bar->actions().first()->text(), QString::fromUtf8(c.fileMenu));
        // An empty string means no menu has two items sharing one mnemonic key.
        EXPECT_EQ(varnel::test::menuBarMnemonicFaults(*bar), "");
        EXPECT_EQ(varnel::test::qtCancelText(), QString::fromUtf8(c.qtCancel));
        // Each prompt text is checked to split into a status part and a tool-tip part.
        const varnel::test::PromptCheck prompts = varnel::test::commandPromptFaults(frame(), [](int id) { return text(id); });
        EXPECT_EQ(prompts.faults, "");
        for (int id : {ID_REFRESH, ID_PRINT_TO_FILE, ID_FILE_PRINT_PREVIEW, ID_APP_EXIT})
            EXPECT_TRUE(prompts.prompts.contains(id)) << id;
        app.reset();
    }
}

TEST_F(List, TheBarsAndTheirPromptsAndTheMenuShowOrHideThem)
{
    start();
    auto *toolBar = frame().findChild<QToolBar *>(QString::number(AFX_IDW_TOOLBAR));
    ASSERT_NE(toolBar, nullptr);
    QStringList buttons;
    for (QAction *a : toolBar->actions())
        buttons << (a->isSeparator() ? QString("|") : a->objectName());
    // Button object names are the command ids written as numbers; "|" marks a separator.
    EXPECT_EQ(buttons, QStringList({"32771", "|", "57609", "57607", "57664"}));
    for (QAction *a : toolBar->actions())
        EXPECT_TRUE(a->isSeparator() || !a->icon().isNull());
    EXPECT_EQ(frame().command(ID_REFRESH)->statusTip(), QString("Refresh the event viewer"));
    EXPECT_EQ(frame().command(ID_REFRESH)->toolTip(), QString("Refresh"));
    EXPECT_EQ(frame().command(ID_PRINT_TO_FILE)->statusTip(), QString("Print event report to a file"));
    EXPECT_EQ(frame().command(ID_FILE_PRINT)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    QStatusBar *status = frame().statusBar();
    // Each view command starts checked. The first trigger hides its bar and unchecks it; the
    // second trigger shows the bar again.
    for (auto [command, bar] : {std::pair<int, QWidget *>{ID_VIEW_TOOLBAR, toolBar}, {ID_VIEW_STATUS_BAR, status}}) {
        QAction *toggle = frame().command(command);
        ASSERT_TRUE(toggle->isCheckable() && toggle->isChecked());
        toggle->trigger();
        EXPECT_FALSE(bar->isVisible());
        EXPECT_FALSE(toggle->isChecked());
        toggle->trigger();
        EXPECT_TRUE(bar->isVisible());
    }
}

TEST_F(List, TheAboutBoxShowsTheProgramAndCloses)
{
    start();
    QString caption, program;
    bool picture = false, seen = false;
    // The watcher answers the modal dialog from inside trigger, which would otherwise block until
    // it closed.
    QPointer<QTimer> watch = varnel::test::whenModal<QDialog>([&](QDialog *about) {
        seen = true;
        caption = about->windowTitle();
        if (auto *title = about->findChild<QLabel *>("title"))
            program = title->text();
        if (auto *bitmap = about->findChild<QLabel *>(QString::number(IDB_ABOUT)))
            picture = !bitmap->pixmap().isNull();
        // OK is found by the object name taken from IDOK.
        about->findChild<QPushButton *>(QString::number(IDOK))->click();
    });
    trigger(ID_APP_ABOUT);
    delete watch.data();
    EXPECT_TRUE(seen);
    EXPECT_EQ(caption, QString("About the Event Viewer..."));
    EXPECT_EQ(program, QString("Lumora Event viewer v3.03"));
    EXPECT_TRUE(picture);
}

TEST_F(List, TheViewerLeavesTheFileAsItWas)
{
    addNumberedRows(30);
    {
        // Every row in the file itself, nothing left in the side files.
        OtherConnection c(eventFile());
        // A TRUNCATE checkpoint moves everything into the main file, so the digest covers all rows
        // and there is no side file to compare.
        c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const QByteArray before = digest(eventFile());
    ASSERT_FALSE(before.isEmpty());
    start();
    trigger(ID_REFRESH);
    // The print dialogs are answered so that printing goes to a PDF in the output folder.
    PdfPrintDialogs printing;
    printing.file = out.filePath("report.pdf");
    view().setPrintDialogs(&printing);
    trigger(ID_FILE_PRINT);
    // The dialogs are unset before app.reset, so the view does not keep a pointer to this local
    // object.
    view().setPrintDialogs(nullptr);
    app.reset();
    // Opening, refreshing, printing and closing must not change one byte of the log.
    EXPECT_EQ(digest(eventFile()), before);
    OtherConnection c(eventFile());
    EXPECT_EQ(c.one("SELECT count(*) FROM Eventos").toInt(), 30);
}
