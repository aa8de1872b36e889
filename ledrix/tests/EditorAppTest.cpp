// The plan editor's start-up, main window, Settings dialog, close and accelerators, through
// their widgets.
#include "AboutBox.h"
#include "AnsiCodePage.h"
#include "CommandPrompts.h"
#include "DevicePropertiesDlg.h"
#include "DialogTestSupport.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "FontDialog.h"
#include "Grab.h"
#include "GraphicTestSupport.h"
#include "InfoObjectDlg.h"
#include "LinePropsPage.h"
#include "LanguageFiles.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "MenuMnemonics.h"
#include "MessageBoxes.h"
#include "MainFrame.h"
#include "PlanCommands.h"
#include "PropertySheet.h"
#include "ProjectFixtures.h"
#include "SettingsDlg.h"
#include "SettingsStore.h"
#include "SummaryPages.h"
#include "TextInputDlg.h"
#include "ViewTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// A program folder with the graphic project files and a settings folder of its own; the
// editor's state is reset around each test.
class EditorAppTest : public GraphicFolder {
protected:
    // Runs the base set-up first, so the folder exists, then empties the editor's shared context
    // and sets code page 1252, so no earlier test's language or settings carry over.
    void SetUp() override
    {
        GraphicFolder::SetUp();
        EditorContext::reset();
        varnel::setAnsiCodePage(1252);
    }
    // Ends the application while the context and texts it started with are still in place. Then it
    // resets the context, the code page and the text lookup, so the next test starts with the
    // English table and 1252.
    void TearDown() override
    {
        app.reset();
        EditorContext::reset();
        varnel::setAnsiCodePage(1252);
        texts().setLookup({});
        GraphicFolder::TearDown();
    }
    // The ASSERT returns only from this helper, not from the calling test. A file that cannot be
    // opened therefore fails the test but lets the caller go on.
    void writeFile(const QString &name, const QByteArray &data)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // An invalid QVariant removes the stored value instead of writing one. This is how the "no
    // value" case is made. sync() makes the change visible to the next start().
    void setLanguage(const QVariant &value)
    {
        const auto settings = varnel::openKey(QLatin1String(varnel::kLanguageKey));
        if (value.isValid())
            settings->setValue(QLatin1String(varnel::kLanguageValue), value);
        else
            settings->remove(QLatin1String(varnel::kLanguageValue));
        settings->sync();
    }
    // Reads back what Settings stored, so tests check the stored text and not the dialog.
    QString storedLanguage() const { return varnel::readStoredLanguage().text; }
    // The file behind the language key; the Settings tests compare its modification time to tell
    // whether anything was written.
    QString languageFile() const { return varnel::locateKey(QLatin1String(varnel::kLanguageKey)).file; }
    // Replaces any running application with a new one on the test folder. It expects InitInstance
    // to succeed with the given command line; `arguments` holds the files to open.
    CEditorApp &start(const QStringList &arguments = {})
    {
        app = std::make_unique<CEditorApp>(folder());
        EXPECT_TRUE(app->InitInstance(arguments));
        return *app;
    }
    // Valid only after start(); the view belongs to the current main frame and goes away with
    // app.reset().
    CDrawView &view() { return *app->mainFrame()->view(); }

    // Held here so a test can end the program mid-way with app.reset() and start it again in
    // another language.
    std::unique_ptr<CEditorApp> app;
};

// Runs the Settings command, lets `act` work on the dialog, and returns the texts of the
// messages shown after it.
QStringList runSettings(CDrawView &view, const std::function<void(CSettingsDlg *)> &act)
{
    // Each entry is the box's object name, a space, then its text, so a test can check which
    // message appeared and what it said.
    QStringList messages;
    // QPointer turns null if the watcher timer is destroyed before the command returns; deleting a
    // null pointer then does nothing.
    QPointer<QTimer> messageWatch;
    // The message-box watcher is armed only once the Settings dialog is modal. Boxes raised by OK
    // or Cancel are caught, and boxes shown before the dialog are not.
    whenModal<CSettingsDlg>([&](CSettingsDlg *dialog) {
        messageWatch = whenModal<QMessageBox>([&](QMessageBox *box) {
            messages << box->objectName() + QLatin1Char(' ') + box->text();
            box->accept();
        });
        act(dialog);
    });
    // The command runs the dialog modally, so by the time it returns, `act` has run and every
    // message box has been answered.
    view.OnCmdMsg(ID_SETTINGS);
    // Stops the watcher so it cannot answer a message box of a later step or test.
    delete messageWatch.data();
    return messages;
}

// Controls are found by an object name that is their control ID in decimal; a missing control
// gives null.
QComboBox *languageList(QWidget *dialog)
{
    return dialog->findChild<QComboBox *>(QString::number(kIdcLanguage));
}

// Same lookup by ID as languageList, for the size fields; returns null if no line edit has that
// ID.
QLineEdit *field(QWidget *dialog, int id)
{
    return dialog->findChild<QLineEdit *>(QString::number(id));
}

} // namespace

// Each case stores a language value, starts the program and checks the application name, the code
// page and the window title, then ends the program again.
TEST_F(EditorAppTest, StartsInTheLanguageOfItsFileOrInEnglish)
{
    writeFile(QStringLiteral("ledrixen_ITA.txt"), "57344 \"Editor di piante\"\n");
    struct Case {
        const char *what;
        QVariant stored;
        const char *appName;
        int codePage;
    };
    // The code page follows the language code even without a file: RUS gives 1251 and PL gives
    // 1250 while all texts stay English. A value such as "../x" is not taken as a code, so it
    // gives English and 1252.
    const Case cases[] = {
        {"no value", QVariant(), "Plan Editor", 1252},
        {"Italian with its file", QStringLiteral("ITA"), "Editor di piante", 1252},
        {"Russian without a file", QStringLiteral("RUS"), "Plan Editor", 1251},
        {"Polish without a file", QStringLiteral("PL"), "Plan Editor", 1250},
        {"not a code", QStringLiteral("../x"), "Plan Editor", 1252},
    };
    // The cases share the one folder and settings store; each case overwrites the stored value
    // before its own start.
    for (const Case &c : cases) {
        setLanguage(c.stored);
        start();
        EXPECT_EQ(text(kStrAppName), QString::fromUtf8(c.appName)) << c.what;
        EXPECT_EQ(varnel::ansiCodePage(), c.codePage) << c.what;
        EXPECT_TRUE(app->mainFrame()->windowTitle().startsWith(QString::fromUtf8(c.appName))) << c.what;
        // English answers what the file lacks.
        EXPECT_EQ(text(kStrLevelPane), QStringLiteral("Level: 0    ")) << c.what;
        // Ending the program must restore the English table. Otherwise the next case, or a later
        // test, would see Italian texts.
        app.reset();
        EXPECT_EQ(text(kStrAppName), QStringLiteral("Plan Editor"));
    }
    // Italian without its file starts in English.
    QFile::remove(dir.filePath(QStringLiteral("ledrixen_ITA.txt")));
    // With the file removed, the stored code alone must not switch the texts: the program falls
    // back to English and reports its language as not loaded.
    setLanguage(QStringLiteral("ITA"));
    start();
    EXPECT_EQ(text(kStrAppName), QStringLiteral("Plan Editor"));
    EXPECT_FALSE(app->language().loaded());
}

// Every shipped language file gives every English text, placeholders, prompt splits and keys kept.
TEST(LedrixLanguageFiles, CoverTheEnglishTable)
{
    // An empty English table would make the comparison below pass trivially, so it is required
    // first.
    ASSERT_FALSE(texts().english().isEmpty());
    // Compares each shipped language file under the stem in the program folder with the English
    // resource. Problems come back as lines of text, joined into the failure message.
    const QStringList problems = varnel::test::languageFilesProblems(QStringLiteral(":/ledrix/strings/en.txt"),
                                                                     varnel::fixtures::binDir(), QLatin1String(kLanguageStem));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Started in each language with the shipped file, the editor's menus, its own message-box
// buttons, the Open Project filter and Qt's standard buttons speak that language, no menu has
// two items on one key, and each command's status prompt and tool tip are the two parts of its
// prompt text.
TEST_F(EditorAppTest, StartsInEveryLanguageOfTheSuite)
{
    // One row per shipped language code, with the texts expected from its file and from Qt's own
    // catalogue.
    struct Case {
        const char *code;
        const char *fileMenu;
        const char *yes;        // the editor's own button text
        const char *qtCancel;   // Qt's standard button, from Qt's catalogue
        const char *projects;   // the filter of Open Project
    };
    // Qt's Cancel comes from Qt's catalogue, not from the program's files. Its row checks that the
    // program also loads Qt's translation for the chosen language.
    const Case cases[] = {
        {"ENG", "&File", "&Yes", "Cancel", "Archivos de proyecto (*.prj)"},
        {"ESP", "&Archivo", "&Sí", "Cancelar", "Archivos de proyecto (*.prj)"},
        {"ITA", "&File", "&Sì", "Annulla", "File di progetto (*.prj)"},
        {"RUS", "&Файл", "&Да", "Отмена", "Файлы проектов (*.prj)"},
        {"PL", "&Plik", "&Tak", "Anuluj", "Pliki projektów (*.prj)"},
        {"DK", "&Filer", "&Ja", "Annuller", "Projektfiler (*.prj)"},
    };
    // Each language is tested in a fresh program, because texts are loaded only at start.
    for (const Case &c : cases) {
        // The shipped file is copied into the test folder first. Storing the code alone would fall
        // back to English, as the previous test shows.
        ASSERT_TRUE(varnel::test::copyLanguageFile(varnel::fixtures::binDir(), dir.path(), QLatin1String(kLanguageStem),
                                                   QLatin1String(c.code)));
        setLanguage(QString::fromLatin1(c.code));
        start();
        const QMenuBar *bar = app->mainFrame()->menuBar();
        ASSERT_FALSE(bar->actions().isEmpty());
        EXPECT_EQ(bar->actions().first()->text(), QString::fromUtf8(c.fileMenu)) << c.code;
        EXPECT_EQ(text(kStrYes), QString::fromUtf8(c.yes)) << c.code;
        // An empty string means no menu, and not the bar itself, has two entries on one marked
        // letter.
        EXPECT_EQ(varnel::test::menuBarMnemonicFaults(*bar), "") << c.code;
        EXPECT_EQ(varnel::test::qtCancelText(), QString::fromUtf8(c.qtCancel)) << c.code;
        // The lambda reads texts through the running program's lookup, so the check sees the
        // language just loaded. `prompts` maps each command ID to its prompt.
        const varnel::test::PromptCheck prompts =
            varnel::test::commandPromptFaults(*app->mainFrame(), [](int id) { return text(id); });
        EXPECT_EQ(prompts.faults, "") << c.code;
        // A sample of commands from the draw, edit, file and view menus that must have a prompt,
        // so an empty map cannot pass.
        for (int id : {ID_DRAW_LINE, ID_EDIT_COPY, ID_FILE_PRINT, ID_VIEW_GRID})
            EXPECT_TRUE(prompts.prompts.contains(id)) << c.code << " " << id;
        // The menu entries show their keys after a real tab.
        EXPECT_EQ(view().action(ID_EDIT_COPY)->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl+C")) << c.code;
        QStringList filters;
        // The dialog is rejected at once, so Open Project only reports its filter and opens
        // nothing.
        whenModal<QFileDialog>([&](QFileDialog *dialog) {
            filters = dialog->nameFilters();
            dialog->reject();
        });
        // The command shows the file dialog modally; the filters are read before it returns.
        view().OnCmdMsg(ID_OPEN_PROJECT);
        EXPECT_EQ(filters, QStringList{QString::fromUtf8(c.projects)}) << c.code;
        // Ends this language's program before the next row copies another file and starts again.
        app.reset();
    }
    // Ended, the program leaves Qt's own texts in English.
    EXPECT_EQ(varnel::test::qtCancelText(), QStringLiteral("Cancel"));
}

TEST_F(EditorAppTest, OpensTheFileOfItsCommandLine)
{
    // A one-object plan written to disk, so opening it can be checked by the object count.
    const QString plan = dir.filePath(QStringLiteral("hall.drw"));
    {
        // The document lives only in this block, so it is destroyed and no longer holds the file
        // when the program opens it.
        CDrawDoc doc;
        doc.AddObject(makeRect(ShapeKind::rectangle, {0, 10, 10, 0}));
        ASSERT_TRUE(doc.SaveExport(plan));
    }
    // The plan's path as the only argument makes start-up open it.
    start({plan});
    EXPECT_EQ(app->document().objects.size(), 1);
    EXPECT_EQ(app->document().title(), QStringLiteral("hall.drw"));
    // Opening from the command line also adds the path to the recent-file list.
    EXPECT_EQ(app->recentFiles().files(), QStringList{plan});
    // ExitInstance writes the recent list to the profile; File1 holds the newest entry.
    app->ExitInstance();
    EXPECT_EQ(openProfileSection(QLatin1String(kRecentFileSection))->value("File1").toString(), plan);

    // A file that does not open ends the program, after the document's message.
    app.reset();
    // The second program must start from an empty context, not from the one the first program left
    // behind.
    EditorContext::reset();
    QString shown;
    // The watcher must be armed before InitInstance, since the failure message is shown during
    // start-up.
    whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    // Built by hand rather than with start(), because start() expects InitInstance to succeed.
    app = std::make_unique<CEditorApp>(folder());
    // A file that does not open makes InitInstance return false, so the program ends after the
    // message.
    EXPECT_FALSE(app->InitInstance({dir.filePath(QStringLiteral("missing.drw"))}));
    EXPECT_EQ(shown, QStringLiteral("Failed to open document."));
}

TEST_F(EditorAppTest, MainWindowHasItsBarsAndPanes)
{
    // Checks the frame's bars, panes and status labels, then its state once the window is shown.
    start();
    CMainFrame *frame = app->mainFrame();
    QStringList buttons;
    // Separators are written as "|" and buttons by their object name, the command ID in decimal,
    // so both lists compare as text.
    for (QAction *a : frame->toolBar()->actions())
        buttons << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    QStringList expected;
    // In toolbarButtons() an ID of 0 stands for a separator.
    for (int id : toolbarButtons())
        expected << (id == 0 ? QStringLiteral("|") : QString::number(id));
    EXPECT_EQ(buttons, expected);
    // Every real button needs an icon; a separator has none and is skipped.
    for (QAction *a : frame->toolBar()->actions())
        EXPECT_TRUE(a->isSeparator() || !a->icon().isNull()) << a->objectName().toStdString();
    // The second tool bar has no actions, yet keeps its fixed height.
    EXPECT_TRUE(frame->secondToolBar()->actions().isEmpty());
    EXPECT_EQ(frame->secondToolBar()->height(), kSecondToolbarHeight);
    // With no plan loaded, the plan pane shows a placeholder name inside its dashes.
    EXPECT_EQ(frame->planPane()->text(), QStringLiteral("Plan:--------------------[Nameless]--------------------"));
    EXPECT_EQ(frame->levelPane()->text(), QStringLiteral("Level: 0    "));
    // These status-bar panes are found by their IDs as object names; only their presence is
    // checked.
    for (int id : {59137, 59138, 59139})
        EXPECT_NE(frame->statusBar()->findChild<QLabel *>(QString::number(id)), nullptr) << id;
    EXPECT_NE(frame->secondStatusBar()->findChild<QLabel *>(QStringLiteral("pane")), nullptr);

    // Status tip and tool tip are the two parts of the command's prompt text, here read from the
    // English table.
    QAction *line = view().action(ID_DRAW_LINE);
    EXPECT_EQ(line->statusTip(), QStringLiteral("Draw a line"));
    EXPECT_EQ(line->toolTip(), QStringLiteral("Line"));

    // The window state is checked only after showMainWindow; before it the frame is not shown.
    app->showMainWindow();
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The title uses a different placeholder name for an unsaved plan than the plan pane does.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Plan Editor - Unnamed"));
}

// Each menu's entries, and the bar's captions, have marked letters of their own.
TEST_F(EditorAppTest, EveryMenuEntryHasAMnemonicOfItsOwn)
{
    // Checks the English menus at start-up; the language test repeats this for every shipped file.
    start();
    EXPECT_EQ(varnel::test::menuBarMnemonicFaults(*app->mainFrame()->menuBar()), "");
}

TEST_F(EditorAppTest, WithoutProjectTheProjectCommandsAreDisabledInTheWidgets)
{
    // Checks which commands are enabled before any project is open.
    start();
    CMainFrame *frame = app->mainFrame();
    // Enabled states are computed only when updateCommandUI runs, so it must come before any
    // check.
    view().updateCommandUI();
    const QList<int> disabled = {ID_DRAW_SELECT, ID_DRAW_LINE, ID_DRAW_RECT, ID_DRAW_ROUNDRECT, ID_DRAW_ELLIPSE,
                                 ID_DRAW_POLYGON, ID_DRAW_TEXT, ID_DRAW_OBJECTS, ID_SAVE_PROJECT,
                                 ID_CLOSE_PROJECT, ID_GO_UP, ID_GO_HOME, ID_VIEW_TREE};
    // These commands sit on the tool bar, so the check looks at the button widget the user would
    // click, not just the action.
    for (int id : disabled) {
        QWidget *button = frame->toolBar()->widgetForAction(view().action(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->isEnabled()) << id;
    }
    // Commands that need no project stay enabled.
    for (int id : {ID_NEW_PROJECT, ID_OPEN_PROJECT, ID_FILE_PRINT, ID_APP_ABOUT})
        EXPECT_TRUE(frame->toolBar()->widgetForAction(view().action(id))->isEnabled()) << id;
    // Commands with no tool-bar button are checked on the action itself.
    for (int id : {ID_DELETE_PROJECT, ID_LIBRARY_OBJECTS, ID_OBJECT_MOVETOFRONT, ID_OBJECT_MOVETOBACK,
                   ID_OBJECT_MOVEFORWARD, ID_OBJECT_MOVEBACK})
        EXPECT_FALSE(view().action(id)->isEnabled()) << id;
    // Clicks on the plan reach nothing: the area is 0 x 0.
    mouse(view(), QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
    // A press and release at the origin of a 0 x 0 area must not create an object.
    mouse(view(), QEvent::MouseButtonRelease, {0, 0});
    EXPECT_TRUE(app->document().objects.isEmpty());
}

TEST_F(EditorAppTest, UpAndHomeOnlyOnASubPlan)
{
    // Checks when Up and Home are enabled as the current plan changes.
    start();
    // The view needs the project attached before its enabled states can depend on the project's
    // plans.
    view().setProject(&app->project());
    view().updateCommandUI();
    // Before the project is opened there is no sub-plan to go up from.
    EXPECT_FALSE(view().action(ID_GO_UP)->isEnabled());
    open(app->project(), project());
    // A second plan is added at level 1, so the project has a top plan, ID 0, and a sub-plan, ID
    // 1.
    varnel::PlanoActivo &plans = *app->project().planos();
    plans.addNew();
    plans.ID_Plano = 1;
    plans.Nivel = 1;
    // The new record must be stored before FindPlan can move to it.
    ASSERT_TRUE(plans.update());
    // Each pair is a plan ID and whether Up and Home are then enabled: 0 gives false and 1 gives
    // true.
    for (const auto &[plan, enabled] : {std::pair{0, false}, std::pair{1, true}}) {
        // FindPlan moves the current record to the plan, which is what updateCommandUI reads.
        ASSERT_TRUE(varnel::FindPlan(plans, plan));
        view().updateCommandUI();
        EXPECT_EQ(view().action(ID_GO_UP)->isEnabled(), enabled) << plan;
        EXPECT_EQ(app->mainFrame()->toolBar()->widgetForAction(view().action(ID_GO_HOME))->isEnabled(), enabled)
            << plan;
    }
    // Closes the project so the fixture's files are released before tear-down.
    app->project().close();
}

TEST_F(EditorAppTest, SettingsWithoutValueShowEnglishAndOkWritesIt)
{
    // Checks what Settings show when no language is stored, and what OK writes.
    start();
    QString shownLanguage;
    bool widthEnabled = true;
    QString width;
    const QStringList messages = runSettings(view(), [&](CSettingsDlg *dialog) {
        shownLanguage = languageList(dialog)->currentText();
        // Without an open project both project-size fields must be disabled; one enabled field
        // sets this to true.
        widthEnabled = field(dialog, kIdcProjectWidth)->isEnabled() || field(dialog, kIdcProjectHeight)->isEnabled();
        // The texts are joined, so "00" means the project width and the client width each show 0.
        width = field(dialog, kIdcProjectWidth)->text() + field(dialog, kIdcClientWidth)->text();
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(shownLanguage, QStringLiteral("English"));
    EXPECT_FALSE(widthEnabled);
    EXPECT_EQ(width, QStringLiteral("00"));
    // OK stores ENG even though no language was stored before.
    EXPECT_EQ(storedLanguage(), QStringLiteral("ENG"));
    // Changing the stored language shows one restart message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("61447 In order for the changes to take effect, the program must be restarted")});
    // The running program keeps its language.
    EXPECT_EQ(varnel::ansiCodePage(), 1252);
}

TEST_F(EditorAppTest, SettingsWriteOnlyAChangedLanguage)
{
    // Each case stores a language, picks a list entry and presses OK. It records the stored value,
    // whether a message appeared, and whether the language file was written.
    struct Case {
        const char *stored;
        // From the rows, index 1 is English, 3 Russian and 4 Polish.
        int choose;            // list index
        const char *after;
        bool message;
    };
    // Choosing the language already stored writes nothing and shows no message. An unknown stored
    // code is shown as English, so keeping English still counts as a change: OK stores ENG and
    // shows the message.
    const Case cases[] = {
        {"ENG", 1, "ENG", false},
        {"RUS", 3, "RUS", false},
        {"RUS", 4, "PL", true},
        {"XYZ", 1, "ENG", true},   // anything else shows English; OK stores it
    };
    start();
    for (const Case &c : cases) {
        setLanguage(QString::fromLatin1(c.stored));
        // An old modification time set before each run; if it survives, the dialog did not write
        // the file.
        const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
        {
            QFile f(languageFile());
            // Opened read-write only so setFileTime can change the time on the open file.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const QStringList messages = runSettings(view(), [&](CSettingsDlg *dialog) {
            languageList(dialog)->setCurrentIndex(c.choose);
            press(dialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(storedLanguage(), QString::fromLatin1(c.after)) << c.stored << c.choose;
        EXPECT_EQ(messages.size(), c.message ? 1 : 0) << c.stored << c.choose;
        // The file's time changes exactly when the restart message is shown.
        EXPECT_EQ(QFileInfo(languageFile()).lastModified() == old, !c.message) << c.stored << c.choose;
    }
    // Cancel changes nothing.
    setLanguage(QStringLiteral("DK"));
    app->project().setProjectOpen(true);
    EditorContext::current().g_projectSize = QSize(865, 525);
    const QStringList messages = runSettings(view(), [&](CSettingsDlg *dialog) {
        languageList(dialog)->setCurrentIndex(0);
        // Edits both a language and a size before Cancel, so neither may be applied.
        field(dialog, kIdcProjectWidth)->setText(QStringLiteral("900"));
        press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(storedLanguage(), QStringLiteral("DK"));
    // The shared project size keeps its old value.
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(865, 525));
}

TEST_F(EditorAppTest, SettingsShowTheSizesOfAnOpenProject)
{
    // Checks the size fields with a project open, and that OK applies an edited width.
    start();
    app->project().setProjectOpen(true);
    EditorContext::current().g_projectSize = QSize(865, 525);
    // The client fields show 698 x 398 for a view resized to 700 x 400: two pixels less in each
    // direction than the widget.
    view().resize(700, 400);
    QStringList shown;
    bool enabled = false;
    bool clientReadOnly = false;
    runSettings(view(), [&](CSettingsDlg *dialog) {
        // The order matches `shown` below: client width, client height, project width, project
        // height.
        for (int id : {kIdcClientWidth, kIdcClientHeight, kIdcProjectWidth, kIdcProjectHeight})
            shown << field(dialog, id)->text();
        enabled = field(dialog, kIdcProjectWidth)->isEnabled() && field(dialog, kIdcProjectHeight)->isEnabled();
        // The client size can only be read, while the project size can be edited once a project is
        // open.
        clientReadOnly = field(dialog, kIdcClientWidth)->isReadOnly();
        field(dialog, kIdcProjectWidth)->setText(QStringLiteral("965"));
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(shown, (QStringList{"698", "398", "865", "525"}));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(clientReadOnly);
    // OK applies the edited width; the height keeps 525.
    EXPECT_EQ(EditorContext::current().g_projectSize, QSize(965, 525));
}

TEST_F(EditorAppTest, ClosingAModifiedPlanAsksFirst)
{
    // Checks that closing the window with a modified plan asks first, and what each answer does.
    start();
    app->showMainWindow();
    CMainFrame *frame = app->mainFrame();
    int closed = 0;
    // Counts project closes through the document's hook.
    app->document().hooks.closeProject = [&] { ++closed; };
    app->project().setProjectOpen(true);
    // A modified plan in an open project is the case that must ask first.
    app->document().SetModifiedFlag();

    QString asked;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->objectName();
        // Cancel is the default button, so Enter keeps the window open.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    // close() returns false when the close is refused; the window and project stay open and no
    // close happens.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(asked, QStringLiteral("61455"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(app->project().projectOpen());
    EXPECT_EQ(closed, 0);

    // With OK the window closes and the project is closed once.
    whenModal<QMessageBox>([&](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(closed, 1);
    // OK closes without saving, so the modified flag is still set.
    EXPECT_TRUE(app->document().IsModified()); // nothing was saved
}

TEST_F(EditorAppTest, EachAcceleratorRunsItsCommand)
{
    // Every table entry is tried with a project open and an object selected, so each command is
    // enabled when its key arrives.
    start();
    app->showMainWindow();
    app->project().setProjectOpen(true);
    EditorContext::current().g_projectSize = QSize(865, 525);
    QList<int> ran;
    // Each action's data is its command ID; triggered actions are logged in order, so a key firing
    // two commands would show as two entries.
    for (QAction *a : view().actions())
        QObject::connect(a, &QAction::triggered, a, [&ran, a] { ran << a->data().toInt(); });
    // The clipboard commands are replaced by no-ops, so the test never touches the clipboard.
    for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE})
        view().hooks.commands.insert(id, [] {});
    // Paste is enabled only when something can be pasted; the hook says there always is.
    view().hooks.canPaste = [] { return true; };

    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        int command;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Letters work with and without Shift. Keypad + and - move one step and, with Ctrl, to front
    // or back. The text field is what a real key event carries: the control character for
    // Ctrl+letter, empty for Insert and the Shift+Delete combination.
    const Case cases[] = {
        {Qt::Key_S, none, "s", ID_DRAW_SELECT},           {Qt::Key_S, Qt::ShiftModifier, "S", ID_DRAW_SELECT},
        {Qt::Key_L, none, "l", ID_DRAW_LINE},             {Qt::Key_L, Qt::ShiftModifier, "L", ID_DRAW_LINE},
        {Qt::Key_R, none, "r", ID_DRAW_RECT},             {Qt::Key_R, Qt::ShiftModifier, "R", ID_DRAW_RECT},
        {Qt::Key_N, none, "n", ID_DRAW_ROUNDRECT},        {Qt::Key_N, Qt::ShiftModifier, "N", ID_DRAW_ROUNDRECT},
        {Qt::Key_E, none, "e", ID_DRAW_ELLIPSE},          {Qt::Key_E, Qt::ShiftModifier, "E", ID_DRAW_ELLIPSE},
        {Qt::Key_G, none, "g", ID_VIEW_GRID},             {Qt::Key_G, Qt::ShiftModifier, "G", ID_VIEW_GRID},
        {Qt::Key_Plus, Qt::ShiftModifier, "+", ID_OBJECT_MOVETOFRONT},
        {Qt::Key_Underscore, Qt::ShiftModifier, "_", ID_OBJECT_MOVETOBACK},
        {Qt::Key_Equal, none, "=", ID_OBJECT_MOVEFORWARD},
        {Qt::Key_Minus, none, "-", ID_OBJECT_MOVEBACK},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", ID_OBJECT_MOVEFORWARD},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "+", ID_OBJECT_MOVETOFRONT},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", ID_OBJECT_MOVEBACK},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, "-", ID_OBJECT_MOVETOBACK},
        {Qt::Key_A, Qt::ControlModifier, "\x01", ID_EDIT_SELECT_ALL},
        {Qt::Key_C, Qt::ControlModifier, "\x03", ID_EDIT_COPY},
        {Qt::Key_Insert, Qt::ControlModifier, "", ID_EDIT_COPY},
        {Qt::Key_X, Qt::ControlModifier, "\x18", ID_EDIT_CUT},
        {Qt::Key_Delete, Qt::ShiftModifier, "", ID_EDIT_CUT},
        {Qt::Key_V, Qt::ControlModifier, "\x16", ID_EDIT_PASTE},
        {Qt::Key_Insert, Qt::ShiftModifier, "", ID_EDIT_PASTE},
        {Qt::Key_Delete, none, "\x7f", ID_EDIT_CLEAR},
        {Qt::Key_P, Qt::ControlModifier, "\x10", ID_FILE_PRINT},
        {Qt::Key_Return, Qt::AltModifier, "\r", ID_EDIT_PROPERTIES},
        {Qt::Key_Escape, none, "\x1b", ID_CANCEL_EDIT},
    };
    for (const Case &c : cases) {
        // One object selected with the select tool: every command of the table is enabled.
        view().ClearPlanDrawing();
        auto *object = makeRect(ShapeKind::rectangle, {0, 10, 10, 0});
        app->document().AddObject(object);
        app->document().AddObject(makeRect(ShapeKind::rectangle, {20, 10, 30, 0}));
        view().SelectObj(object);
        EditorContext::current().s_currentTool = ToolSelect;
        ran.clear();
        // Commands that open a dialog, such as Print or Properties, have it rejected at once, so
        // sendEvent returns.
        QPointer<QTimer> dialogs = whenModal<QDialog>([](QDialog *d) { d->reject(); });
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        // Keys go to the viewport, the widget that receives them when the user types on the plan.
        QApplication::sendEvent(view().viewport(), &press);
        // Stops the dialog watcher before the next key, so it cannot reject a dialog of a later
        // step.
        delete dialogs.data();
        EXPECT_EQ(ran, QList<int>{c.command}) << c.key << " " << int(c.modifiers) << " " << c.text;
    }
    // A letter with Ctrl is not the letter's accelerator.
    ran.clear();
    // Ctrl+S carries its control character, like the table's Ctrl keys, but must not run the S
    // tool.
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    QApplication::sendEvent(view().viewport(), &ctrlS);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(EditorAppTest, DroppedFileOpensWithoutProject)
{
    // A saved one-object plan to drop on the frame.
    const QString plan = dir.filePath(QStringLiteral("drop.drw"));
    {
        CDrawDoc doc;
        doc.AddObject(makeRect(ShapeKind::ellipse, {0, 10, 10, 0}));
        ASSERT_TRUE(doc.SaveExport(plan));
    }
    start();
    CMainFrame *frame = app->mainFrame();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(plan)});
    // Open project first: the drop must add nothing. Then, without a project, it adds the plan's
    // one object.
    for (bool projectOpen : {true, false}) {
        app->project().setProjectOpen(projectOpen);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &enter);
        // The drag is accepted only without a project.
        EXPECT_EQ(enter.isAccepted(), !projectOpen);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &drop);
        EXPECT_EQ(app->document().objects.size(), projectOpen ? 0 : 1);
    }
}

TEST_F(EditorAppTest, AboutBoxShowsTheProduct)
{
    // The About box is built without the program running.
    CAboutBox about;
    const QList<QLabel *> labels = about.findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *l : labels)
        texts << l->text();
    // One label must carry the product name and version text exactly.
    EXPECT_TRUE(texts.contains(QStringLiteral("Lumora-Editor v3.03")));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About the Plan Editor..."));
    // Both icon labels must hold a picture.
    EXPECT_FALSE(about.findChild<QLabel *>(QStringLiteral("icon1"))->pixmap().isNull());
    EXPECT_FALSE(about.findChild<QLabel *>(QStringLiteral("icon2"))->pixmap().isNull());
}

// Pictures of the windows in English and Russian, to look at:
// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST_F(EditorAppTest, GrabWindows)
{
    // Saves window pictures only when the variable names a folder; otherwise the test is skipped.
    const QString out = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(out);
    // Each language as its shipped file brings it.
    for (const char *code : {"ENG", "ESP", "ITA", "RUS", "PL", "DK"}) {
        // As in the language test, each language needs its shipped file in the folder before
        // start.
        varnel::test::copyLanguageFile(varnel::fixtures::binDir(), dir.path(), QLatin1String(kLanguageStem),
                                       QLatin1String(code));
        const QString language = QString::fromLatin1(code).toLower();
        setLanguage(QString::fromLatin1(code));
        start();
        CMainFrame *frame = app->mainFrame();
        // An open project with a 560 x 300 area and a fixed 96 DPI, so every language's picture
        // shows the same plan.
        app->project().setProjectOpen(true);
        EditorContext::current().g_projectSize = QSize(560, 300);
        view().SetAreaSize(QSize(560, 300));
        view().setDpi(96, 96);
        view().m_showGrid = true;
        // PendingText is set before the text object is added, so the new text shape takes it. It
        // is cleared right after, so later objects do not.
        EditorContext::current().PendingText = QStringLiteral("Fire exit");
        app->document().AddObject(makeRect(ShapeKind::text, {-250, 130, -50, 90}));
        EditorContext::current().PendingText.clear();
        CDrawRect *ellipse = makeRect(ShapeKind::ellipse, {20, 100, 120, 20});
        app->document().AddObject(ellipse);
        // The view is activated before the ellipse is selected; the selection then appears in the
        // picture.
        view().OnActivateView(true);
        view().SelectObj(ellipse);
        // Clipboard and objects commands become no-ops and paste is allowed, so those buttons
        // appear enabled.
        for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_DRAW_OBJECTS})
            view().hooks.commands.insert(id, [] {});
        view().hooks.canPaste = [] { return true; };
        view().updateCommandUI();
        frame->resize(900, 520);
        frame->show();
        // Lets the shown window lay out and paint before grab().
        QApplication::processEvents();
        EXPECT_TRUE(frame->grab().save(QStringLiteral("%1/ledrix_main_%2.png").arg(out, language)));
        // A command's status prompt in the status bar, its tool tip over its tool-bar button.
        QAction *line = view().action(ID_DRAW_LINE);
        // Puts the Line command's status prompt in the status bar for one picture, then clears it.
        line->showStatusText(frame);
        EXPECT_TRUE(frame->grab().save(QStringLiteral("%1/ledrix_prompt_%2.png").arg(out, language)));
        frame->statusBar()->clearMessage();
        QWidget *lineButton = frame->toolBar()->widgetForAction(line);
        ASSERT_NE(lineButton, nullptr);
        EXPECT_TRUE(varnel::test::saveToolTipGrabs(*lineButton, out, QStringLiteral("ledrix_tooltip_") + language));
        const QList<QAction *> popups = frame->menuBar()->actions();
        // Each menu of the bar is popped up, grabbed and hidden in turn, so only one is open at a
        // time.
        for (int i = 0; i < popups.size(); ++i) {
            QMenu *menu = popups[i]->menu();
            menu->popup(frame->mapToGlobal(QPoint(20, 20)));
            QApplication::processEvents();
            EXPECT_TRUE(menu->grab().save(QStringLiteral("%1/ledrix_menu%2_%3.png").arg(out).arg(i).arg(language)));
            menu->hide();
        }
        // The Settings fields are set directly and the dialog is shown without running it, so no
        // OK or Cancel is needed.
        CSettingsDlg settings;
        settings.m_language = QStringLiteral("RUS");
        settings.m_projectWidth = 865;
        settings.m_projectHeight = 525;
        settings.m_clientWidth = 700;
        settings.m_clientHeight = 400;
        settings.show();
        QApplication::processEvents();
        EXPECT_TRUE(settings.grab().save(QStringLiteral("%1/ledrix_settings_%2.png").arg(out, language)));
        CTextInputDlg textInput;
        textInput.show();
        QApplication::processEvents();
        EXPECT_TRUE(textInput.grab().save(QStringLiteral("%1/ledrix_text_%2.png").arg(out, language)));
        CAboutBox about;
        about.show();
        QApplication::processEvents();
        EXPECT_TRUE(about.grab().save(QStringLiteral("%1/ledrix_about_%2.png").arg(out, language)));
        // Shows a dialog, grabs it and hides it again, naming the file after the dialog and the
        // language.
        const auto grabDialog = [&](QWidget &dialog, const char *name) {
            dialog.show();
            QApplication::processEvents();
            EXPECT_TRUE(dialog.grab().save(QStringLiteral("%1/ledrix_%2_%3.png").arg(out, QLatin1String(name), language)));
            dialog.hide();
        };
        {
            // These dialogs live only in this block, so they are destroyed before app.reset() ends
            // the program.
            FontDialog font(LogFont{}, rgb(0, 0, 0));
            grabDialog(font, "font");
            CAnalogDeviceDlg device;
            grabDialog(device, "analogdevice");
            CConvDeviceDlg conventional;
            grabDialog(conventional, "convdevice");
            CAnalogPanelDlg panel;
            grabDialog(panel, "analogpanel");
            CNavObjectDlg navigation;
            grabDialog(navigation, "navobject");
            CInfoObjectDlg info(dir.path());
            grabDialog(info, "infoobject");
            CDocSummary summary;
            CDocPropertiesSheet sheet(summary);
            grabDialog(sheet, "docproperties");
            PropertySheet lines(text(kStrProperties));
            lines.addPage(new CLinePropsPage);
            grabDialog(lines, "lineproperties");
        }
        // Message boxes that name files and causes, with paths as long as real ones.
        const QString projectDir = QDir::toNativeSeparators(dir.path() + QStringLiteral("/Projects/Edificio Norte/"));
        const QString prj = projectDir + QStringLiteral("Edificio Norte.prj");
        const struct {
            const char *name;
            int id;
            QString shown;
        } boxes[] = {
            {"box_refused", kStrProjectRefused, text(kStrProjectRefused).arg(prj, text(kStrCauseNotAProject))},
            {"box_interrupted", kStrProjectRefused,
             text(kStrProjectRefused).arg(prj, text(kStrCauseInterruptedSave).arg(text(kStrCauseNoWriteRight)))},
            {"box_plan_not_saved", kStrPlanNotSaved,
             text(kStrPlanNotSaved).arg(projectDir + QStringLiteral("XX12.prd"), text(kStrCauseDiscFull))},
            {"box_commit", kStrCommitFailed, text(kStrCommitFailed).arg(prj, text(kStrCauseInUse))},
            {"box_not_put_back", kStrAreaPlansNotPutBack,
             text(kStrAreaPlansNotPutBack)
                 .arg(QStringLiteral("Planta 2"),
                      text(kStrAreaPlanKeptAs).arg(QStringLiteral("Planta 1"), projectDir + QStringLiteral("XX1.prt"),
                                                   projectDir + QStringLiteral("XX1.prt.undo")) +
                          QLatin1Char('\n') +
                          text(kStrAreaPlanKeptAs).arg(QStringLiteral("Planta 1"), projectDir + QStringLiteral("XX1.prd"),
                                                       projectDir + QStringLiteral("XX1.prd.undo")))},
        };
        // The watcher grabs each box as it appears and accepts it; showText shows the box modally.
        for (const auto &b : boxes) {
            whenModal<QMessageBox>([&](QMessageBox *box) {
                EXPECT_TRUE(box->grab().save(QStringLiteral("%1/ledrix_%2_%3.png").arg(out, QLatin1String(b.name), language)));
                box->accept();
            });
            showText(frame, b.id, b.shown);
        }
        // The tool bar is rendered at scale 1 and 2. The pixmap is sized by the ratio, and setting
        // the device pixel ratio draws the tool bar at its normal size in sharper pixels.
        for (qreal ratio : {1.0, 2.0}) {
            QPixmap pixmap(frame->toolBar()->size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            frame->toolBar()->render(&pixmap);
            pixmap.save(QStringLiteral("%1/ledrix_toolbar_%2_%3x.png").arg(out, language).arg(ratio));
        }
        // Ends this language's program and empties the context before the next language starts.
        app.reset();
        EditorContext::reset();
    }
}
