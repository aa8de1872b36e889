// The information object's dialog through its widgets: the names it takes, the files it makes,
// and the rich-text editor it starts.
#include "DialogTestSupport.h"
#include "Files.h"
#include "EditorProfile.h"
#include "GraphicTestSupport.h"
#include "InfoObjectDlg.h"
#include "LedrixTexts.h"
#include "RichTextEditor.h"

#include "Grab.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// Fixture that gives each test an Information folder inside the temporary folder from
// GraphicFolder; the dialog lists its files from there and creates new ones there.
class InfoObjectDlgTest : public GraphicFolder {
protected:
    void SetUp() override
    {
        GraphicFolder::SetUp();
        info = dir.path() + QStringLiteral("/Information");
        // Asserted so that a test stops before any dialog is opened on a folder that does not
        // exist.
        ASSERT_TRUE(QDir().mkpath(info));
    }
    void TearDown() override
    {
        // Clears any opener a test installed. That lambda captures the test's locals by reference,
        // so it must not outlive the test.
        setDesktopOpener({});
        GraphicFolder::TearDown();
    }
    // Creates or truncates a file in the information folder. The content defaults to empty, giving
    // a zero-byte file. A name such as "../outside.rtf" puts the file beside the folder instead of
    // in it.
    void write(const QString &name, const QByteArray &content = {})
    {
        QFile f(info + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read(const QString &name) const
    {
        return varnel::test::fileBytes(info + QLatin1Char('/') + name, "<missing>");
    }
    static void setEditor(const QString &program)
    {
        // Stores the editor program in the profile's settings section. The dialog reads it on each
        // Edit click: the missing-program test changes it on an open dialog and gets a different
        // outcome each time.
        openProfileSection(QLatin1String(kProfileSettings))->setValue(QLatin1String(kRichTextEditorKey), program);
    }
    // Widgets are found by object name. The combo box is the editable file field, and its text
    // decides what OK and Edit act on.
    static QComboBox *field(QDialog *d) { return d->findChild<QComboBox *>(QStringLiteral("169")); }
    static QPushButton *editButton(QDialog *d) { return d->findChild<QPushButton *>(QStringLiteral("4")); }

    // Shows the dialog with `stored` as the device's file.
    std::unique_ptr<CInfoObjectDlg> dialog(const QString &stored = {}, bool placement = false)
    {
        // The members are set before show() and processEvents(), so the widgets the tests inspect
        // already reflect the stored name and the placement flag.
        auto d = std::make_unique<CInfoObjectDlg>(info);
        // The label checks in the listing test expect this type text to appear as "Information
        // Object".
        d->m_typeText = text(137);
        d->m_name = QStringLiteral("Evacuation plan");
        d->m_fileName = stored;
        d->m_placement = placement;
        d->show();
        QApplication::processEvents();
        return d;
    }
    // Clicks `button`, answers the boxes it shows with OK and returns their numbers.
    static QStringList click(QPushButton *button)
    {
        // The watcher exists before the click, so boxes opened while the click runs are caught and
        // answered.
        AnswerBoxes boxes;
        button->click();
        return boxes.shown;
    }
    QPushButton *ok(QDialog *d)
    {
        // Finds OK inside the button box named "buttons". The dialog must have that box, or the
        // pointer is null.
        return d->findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok);
    }

    QString info;
};

// A typed name with no ".rtf" ending gets one added, so "plan" becomes "plan.rtf" and an empty
// name becomes ".rtf". An ending is recognised without regard to case ("X.RTF"), but only after a
// dot, so "reportrtf" stays as typed. A name matching an existing file keeps that file's bytes,
// even a non-RTF one such as "notes". A name holding ':', '?' or a path part shows box 61454 and
// leaves the dialog open.
TEST_F(InfoObjectDlgTest, OkCompletesTheNameAndMakesAnEmptyFileButNeverTruncatesOne)
{
    write(QStringLiteral("old.rtf"), "{\\rtf1 kept}");
    write(QStringLiteral("notes"), "plain");
    struct Case {
        QString typed;
        QStringList boxes;
        QString stored;      // m_fileName after OK; empty: the dialog stayed open
        QByteArray content;  // of the stored file
    };
    const Case cases[] = {
        {QStringLiteral("plan"), {}, QStringLiteral("plan.rtf"), {}},
        {QStringLiteral("X.RTF"), {}, QStringLiteral("X.RTF"), {}},
        {QStringLiteral("reportrtf"), {}, QStringLiteral("reportrtf"), {}},
        {QString(), {}, QStringLiteral(".rtf"), {}},
        {QStringLiteral("old"), {}, QStringLiteral("old.rtf"), "{\\rtf1 kept}"},
        {QStringLiteral("old.rtf"), {}, QStringLiteral("old.rtf"), "{\\rtf1 kept}"},
        {QStringLiteral("notes"), {}, QStringLiteral("notes"), "plain"},
        {QStringLiteral("a:b"), {QStringLiteral("61454")}, QString(), {}},
        {QStringLiteral("../up"), {QStringLiteral("61454")}, QString(), {}},
        {QStringLiteral("what?"), {QStringLiteral("61454")}, QString(), {}},
    };
    // Each case opens a fresh dialog on the same folder, so files made by earlier cases stay in
    // place.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto d = dialog();
        field(d.get())->setEditText(c.typed);
        EXPECT_EQ(click(ok(d.get())), c.boxes);
        if (c.stored.isEmpty()) {
            EXPECT_TRUE(d->isVisible()) << "an invalid name keeps the dialog open";
            continue;
        }
        EXPECT_EQ(d->result(), kResultOk);
        EXPECT_EQ(d->m_fileName, c.stored);
        // A newly made file is expected to be empty, not filled with any RTF skeleton.
        EXPECT_EQ(read(c.stored), c.content);
    }
    // The "../up" case must not have created "up.rtf" in the parent of the information folder.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/up.rtf")));
}

TEST_F(InfoObjectDlgTest, OpeningListsTheRtfFilesAndKeepsOnlyAStoredNameWhoseFileIsThere)
{
    // Three RTF files differ in the case of their names and ending. "x.txt" must not be listed.
    // "information.rtf" is the name that placement falls back to.
    for (const char *name : {"b.rtf", "A.rtf", "c.RTF", "x.txt", "information.rtf"})
        write(QLatin1String(name));
    // A directory with an .rtf ending must be neither listed nor accepted as the stored file.
    QDir(info).mkdir(QStringLiteral("folder.rtf"));
    write(QStringLiteral("../outside.rtf"));
    struct Case {
        QString stored;
        bool placement;
        QString shown;
    };
    // When placing, a stored name whose file is missing gives way to "information.rtf". Otherwise
    // a missing file shows an empty field. An existing stored file is kept either way.
    const Case cases[] = {
        {QStringLiteral("b.rtf"), false, QStringLiteral("b.rtf")},
        {QStringLiteral("gone.rtf"), false, QString()},
        {QStringLiteral("gone.rtf"), true, QStringLiteral("information.rtf")},
        {QString(), true, QStringLiteral("information.rtf")},
        {QStringLiteral("b.rtf"), true, QStringLiteral("b.rtf")},
        // Names from a project that are no plain file name are no file of the device.
        {QStringLiteral("../outside.rtf"), false, QString()},
        {QStringLiteral("sub/b.rtf"), false, QString()},
        {QStringLiteral(".."), false, QString()},
        {QStringLiteral("folder.rtf"), false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        auto d = dialog(c.stored, c.placement);
        QStringList entries;
        for (int i = 0; i < field(d.get())->count(); ++i)
            entries << field(d.get())->itemText(i);
        // Only RTF files are listed, and the order ignores letter case: A, b, c, information.
        EXPECT_EQ(entries, (QStringList{QStringLiteral("A.rtf"), QStringLiteral("b.rtf"), QStringLiteral("c.RTF"),
                                        QStringLiteral("information.rtf")}));
        EXPECT_EQ(field(d.get())->currentText(), c.shown);
        // Edit is usable exactly when the field holds text. The later steps show this also follows
        // typing and picking from the list.
        EXPECT_EQ(editButton(d.get())->isEnabled(), !c.shown.isEmpty());
        QPushButton *remove = d->findChild<QPushButton *>(QStringLiteral("3"));
        // While placing, the button named "3" is both hidden and disabled, so there is nothing to
        // delete yet.
        EXPECT_EQ(remove->isVisible(), !c.placement);
        EXPECT_EQ(remove->isEnabled(), !c.placement);
    }
    auto d = dialog();
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("141"))->text(), QStringLiteral("Information Object"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("135"))->text(), QStringLiteral("Evacuation plan"));
    field(d.get())->setEditText(QStringLiteral("x"));
    EXPECT_TRUE(editButton(d.get())->isEnabled());
    field(d.get())->setEditText(QString());
    EXPECT_FALSE(editButton(d.get())->isEnabled());
    // Index 1 is "b.rtf" in the sorted list checked above.
    field(d.get())->setCurrentIndex(1);
    EXPECT_TRUE(editButton(d.get())->isEnabled());
    // The button named "3" closes the dialog with kResultDelete, with no confirmation box.
    EXPECT_TRUE(click(d->findChild<QPushButton *>(QStringLiteral("3"))).isEmpty()) << "Delete asks nothing";
    EXPECT_EQ(d->result(), kResultDelete);
    auto cancelled = dialog(QStringLiteral("b.rtf"));
    // Cancel leaves m_fileName as stored, with no completion applied.
    press(cancelled.get(), QDialogButtonBox::Cancel);
    EXPECT_EQ(cancelled->result(), kResultCancel);
    EXPECT_EQ(cancelled->m_fileName, QStringLiteral("b.rtf"));
}

// A script standing in for the editor writes the number of its arguments and each argument.
class EditorStartTest : public InfoObjectDlgTest {
protected:
    void SetUp() override
    {
        InfoObjectDlgTest::SetUp();
        ASSERT_TRUE(scripts.isValid());
        script = scripts.path() + QStringLiteral("/rtf-editor");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes "args.part" and then renames it. Once "args" exists it is complete, so
        // received() never reads half a file. The last line, from pwd -P, is the editor's working
        // directory with links resolved.
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/args\"\n"
                "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd -P; } > \"$out.part\"\n"
                "mv \"$out.part\" \"$out\"\n");
        f.close();
        // Without the owner execute bit the dialog could not start the script.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // The lines the script wrote, once it ran.
    QStringList received()
    {
        const QString out = scripts.path() + QStringLiteral("/args");
        // Waits up to 20 seconds. On timeout the empty list fails the comparison instead of
        // hanging the test.
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(out); }, 20000))
            return {};
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // Drops the empty piece after the final newline.
        lines.removeLast();
        // Removed so that the next Edit waits for a fresh file and not this one.
        QFile::remove(out);
        return lines;
    }

    QTemporaryDir scripts;
    QString script;
};

// Spaces, quotes, ';', "$()", backticks and a leading '-' must all reach the editor unchanged, as
// a single full-path argument. The final loop checks that no "pwned" file appeared in any likely
// working directory, which would mean a shell had run part of a name.
TEST_F(EditorStartTest, TheEditorGetsThePathAsItsOneArgumentWhateverTheNameHolds)
{
    setEditor(script);
    const QString names[] = {
        QStringLiteral("with spaces.rtf"), QStringLiteral("it's 'quoted'.rtf"), QStringLiteral("a;touch pwned;b.rtf"),
        QStringLiteral("$(touch pwned).rtf"), QStringLiteral("`touch pwned`.rtf"), QStringLiteral("-h.rtf"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        auto d = dialog();
        field(d.get())->setEditText(name);
        EXPECT_TRUE(click(editButton(d.get())).isEmpty());
        const QString path = info + QLatin1Char('/') + name;
        // Expects exactly one argument, the full path, and the information folder as the editor's
        // working directory.
        EXPECT_EQ(received(), (QStringList{QStringLiteral("1"), path, QDir(info).canonicalPath()}));
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
        // A name that already ends in ".rtf" is left as typed.
        EXPECT_EQ(field(d.get())->currentText(), name);
    }
    for (const QString &where : {info, scripts.path(), dir.path(), QDir::currentPath()})
        EXPECT_FALSE(QFileInfo::exists(where + QStringLiteral("/pwned"))) << where.toStdString();
}

TEST_F(EditorStartTest, EditCompletesTheNameAndMakesTheFileWritableFirst)
{
    setEditor(script);
    write(QStringLiteral("locked.rtf"), "{\\rtf1 x}");
    // Owner read only, so Edit must add owner write before starting the editor and must leave the
    // content as it was.
    QFile::setPermissions(info + QStringLiteral("/locked.rtf"), QFileDevice::ReadOwner);
    auto d = dialog();
    field(d.get())->setEditText(QStringLiteral("locked.rtf"));
    click(editButton(d.get()));
    EXPECT_EQ(received().value(1), info + QStringLiteral("/locked.rtf"));
    EXPECT_TRUE(QFileInfo(info + QStringLiteral("/locked.rtf")).permissions() & QFileDevice::WriteOwner);
    EXPECT_EQ(read(QStringLiteral("locked.rtf")), QByteArray("{\\rtf1 x}"));

    field(d.get())->setEditText(QStringLiteral("fresh"));
    click(editButton(d.get()));
    EXPECT_EQ(received().value(1), info + QStringLiteral("/fresh.rtf"));
    EXPECT_EQ(field(d.get())->currentText(), QStringLiteral("fresh.rtf"));
    // Completing "fresh" creates "fresh.rtf", and the list is filled again so the new file appears
    // in it.
    EXPECT_NE(field(d.get())->findText(QStringLiteral("fresh.rtf")), -1) << "the list is filled again";

    field(d.get())->setEditText(QStringLiteral("bad|name"));
    EXPECT_EQ(click(editButton(d.get())), QStringList{QStringLiteral("61454")});
}

TEST_F(EditorStartTest, ABareNameIsLookedUpOnThePathAndAMissingProgramSays61449)
{
    const QByteArray path = qgetenv("PATH");
    // Puts the script folder first on PATH so the bare name resolves to the script.
    qputenv("PATH", scripts.path().toLocal8Bit() + ':' + path);
    EXPECT_EQ(resolveEditorProgram(QStringLiteral("rtf-editor")), script);
    setEditor(QStringLiteral("rtf-editor"));
    auto d = dialog();
    field(d.get())->setEditText(QStringLiteral("plan"));
    EXPECT_TRUE(click(editButton(d.get())).isEmpty());
    EXPECT_EQ(received().value(1), info + QStringLiteral("/plan.rtf"));
    // PATH is restored before the missing-program cases, so a bare name is searched on the normal
    // path only.
    qputenv("PATH", path);

    // Missing cases: a bare name on no PATH entry, an absolute path that does not exist, a
    // relative path with a slash, and "plan.rtf", which exists but is a document and not the
    // script. Each shows box 61449 and keeps the dialog open.
    for (const QString &missing : {QStringLiteral("no-such-editor-here"), scripts.path() + QStringLiteral("/none"),
                                   QStringLiteral("relative/rtf-editor"), info + QStringLiteral("/plan.rtf")}) {
        SCOPED_TRACE(missing.toStdString());
        setEditor(missing);
        EXPECT_EQ(click(editButton(d.get())), QStringList{QStringLiteral("61449")});
        EXPECT_TRUE(d->isVisible());
    }
}

TEST_F(EditorStartTest, WithoutASettingTheDesktopOpensTheFile)
{
    setEditor(QString());
    QList<QUrl> opened;
    bool answer = true;
    // Stands in for the desktop opener. It records the URL and returns whatever `answer` currently
    // holds.
    setDesktopOpener([&](const QUrl &url) {
        opened << url;
        return answer;
    });
    auto d = dialog();
    field(d.get())->setEditText(QStringLiteral("a b#c"));
    EXPECT_TRUE(click(editButton(d.get())).isEmpty());
    ASSERT_EQ(opened.size(), 1);
    // The space and '#' survive as part of the local file path; '#' is not taken as a URL
    // fragment. The name also gets its ".rtf" ending.
    EXPECT_EQ(opened.constFirst().toLocalFile(), info + QStringLiteral("/a b#c.rtf"));
    // A failing opener produces box 61449.
    answer = false;
    EXPECT_EQ(click(editButton(d.get())), QStringList{QStringLiteral("61449")});
}

// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST_F(InfoObjectDlgTest, GrabDialog)
{
    const QString out = qEnvironmentVariable("VARNEL_GRAB_DIR");
    // Grabs run only on request. Without the variable the test is skipped and writes nothing.
    if (out.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(out);
    write(QStringLiteral("information.rtf"));
    write(QStringLiteral("Stair B evacuation.rtf"));
    const QHash<int, QString> russian{
        {kStrDevicePropsCaption, QStringLiteral("Свойства устройства")},
        {kStrDevicePropsType, QStringLiteral("Тип:")},
        {kStrDevicePropsDevice, QStringLiteral("Устройство:")},
        {kStrDevicePropsDelete, QStringLiteral("Удалить")},
        {kStrInfoFile, QStringLiteral("Файл:")},
        {kStrInfoEdit, QStringLiteral("Изменить")},
        {kStrInfoHint, QStringLiteral("Введите имя нового файла или выберите существующий в списке, чтобы изменить его.")},
        {kStrInfoRtfOnly, QStringLiteral("Редактор принимает только файлы в формате RTF (.rtf).")},
        {137, QStringLiteral("Информационный объект")},
        {kStrOk, QStringLiteral("ОК")},
        {kStrCancel, QStringLiteral("Отмена")},
    };
    for (const char *language : {"en", "ru"}) {
        if (QByteArray(language) == "ru")
            texts().setLookup([&](int id) -> std::optional<QString> {
                const auto it = russian.constFind(id);
                return it == russian.constEnd() ? std::nullopt : std::optional<QString>(*it);
            });
        auto d = dialog(QStringLiteral("Stair B evacuation.rtf"));
        EXPECT_TRUE(varnel::test::saveGrabs(*d, out, QStringLiteral("ledrix_info_%1").arg(language)));
        auto placing = dialog(QString(), true);
        EXPECT_TRUE(varnel::test::saveGrabs(*placing, out, QStringLiteral("ledrix_info_place_%1").arg(language)));
    }
    texts().setLookup({});
}

} // namespace
