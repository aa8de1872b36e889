// The symbol library dialog and the symbol editor, through their widgets, on a copy of the
// built English library.
#include "DialogTestSupport.h"
#include "DrawView.h"
#include "EditorApp.h"
#include "EditorContext.h"
#include "GraphicTestSupport.h"
#include "IconCache.h"
#include "LedrixTexts.h"
#include "LibraryCommands.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "PlanCommands.h"
#include "SymbolEditorDlg.h"
#include "SymbolLibrary.h"
#include "SymbolLibraryDlg.h"

#include "Grab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QTreeWidget>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// libraryPath is set in SetUp to the ENG library in the test folder, and tests may rewrite that
// file before calling openLibrary. openLibrary opens the project and builds the icon cache, and it
// must run before library(), which dereferences icons. row() and rowCount() read the file itself,
// so they show what was written rather than what the dialog displays.
class SymbolLibraryTest : public GraphicFolder {
protected:
    void SetUp() override
    {
        GraphicFolder::SetUp();
        libraryPath = varnel::graphic::symbolLibrary(folder(), QStringLiteral("ENG"));
    }
    void openLibrary()
    {
        open(graphic, project());
        // The cache holds icons from the project's objects folder at size 24.
        icons = std::make_unique<varnel::IconCache>(varnel::graphic::objectsFolder(folder()), 24);
    }
    // The project's symbol recordset. The dialog and the editor move its current row, so tests
    // read ID_Simbolo and the icon fields from it after they act.
    varnel::Simbolos &set() { return *graphic.simbolos(); }
    // The Browse button is expected to start its file dialog in this folder.
    QString objectsDir() const { return dir.path() + QStringLiteral("/Objects"); }

    // The dialog is shown and events are processed before it is returned, so visibility and
    // default-button checks see a laid-out dialog. It is not modal, so tests click its buttons
    // directly.
    std::unique_ptr<CSymbolLibraryDlg> library(CSymbolLibraryDlg::Mode mode = CSymbolLibraryDlg::Mode::Management)
    {
        auto dialog = std::make_unique<CSymbolLibraryDlg>(set(), *icons, mode);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
    // Each control is found by an object name equal to its numeric id; the symbol list is "128".
    static QTreeWidget *list(QDialog *d) { return d->findChild<QTreeWidget *>(QStringLiteral("128")); }
    static QPushButton *button(QDialog *d, int id) { return d->findChild<QPushButton *>(QString::number(id)); }
    // The item texts come back in display order.
    static QStringList names(QDialog *d)
    {
        QStringList out;
        for (int i = 0; i < list(d)->topLevelItemCount(); ++i)
            out << list(d)->topLevelItem(i)->text(0);
        return out;
    }
    // An exact text match yields the first hit. A null result lets callers check that a name is no
    // longer listed.
    static QTreeWidgetItem *item(QDialog *d, const QString &name)
    {
        const QList<QTreeWidgetItem *> found = list(d)->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.constFirst();
    }
    // The ASSERT ends only this helper; the calling test carries on with its recorded failure.
    static void selectItem(QDialog *d, const QString &name)
    {
        QTreeWidgetItem *i = item(d, name);
        ASSERT_NE(i, nullptr) << name.toStdString();
        list(d)->setCurrentItem(i);
    }
    // The row of `id` as the library file holds it, or an empty map.
    QVariantMap row(qint32 id) const
    {
        QVariantMap out;
        OtherConnection db(libraryPath);
        QSqlQuery q(db.db);
        q.prepare(QStringLiteral("SELECT * FROM Simbolos WHERE ID_Simbolo = ?"));
        q.addBindValue(id);
        if (q.exec() && q.next()) {
            const QSqlRecord fields = q.record();
            for (int i = 0; i < fields.count(); ++i)
                out.insert(fields.fieldName(i), q.value(i));
        }
        return out;
    }
    // Counts every row, active or not, so a delete that only clears Activo leaves the count as it
    // was.
    int rowCount() const
    {
        OtherConnection db(libraryPath);
        return db.one(QStringLiteral("SELECT COUNT(*) FROM Simbolos")).toInt();
    }

    QString libraryPath;
    varnel::GraphicProject graphic{varnel::Binding::PlanEditor, QStringLiteral("libtest")};
    std::unique_ptr<varnel::IconCache> icons;
};

// Symbol 13 is deactivated in the file before the library opens. The list then offers 12 items
// holding ids 1 to 12 in order, each with an icon. Edit, New, Delete and button 2 are all visible
// in management mode.
TEST_F(SymbolLibraryTest, ListsTheActiveSymbolsInIdOrderWithTheirIcons)
{
    ASSERT_TRUE(varnel::fixtures::execute(libraryPath, {QStringLiteral("UPDATE Simbolos SET Activo = 0 WHERE ID_Simbolo = 13")}));
    openLibrary();
    auto dialog = library();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Objects"));
    QTreeWidget *l = list(dialog.get());
    EXPECT_EQ(l->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(l->columnWidth(0), 300);
    EXPECT_EQ(l->iconSize(), QSize(16, 16));
    ASSERT_EQ(l->topLevelItemCount(), 12) << "the inactive symbol 13 is not offered";
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(l->topLevelItem(i)->data(0, Qt::UserRole).toInt(), i + 1);
        EXPECT_FALSE(l->topLevelItem(i)->icon(0).isNull());
    }
    EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("Access to plan"));
    // The highest listed id is 12, yet 14 is offered: the next id is the highest id in the file,
    // 13, plus one, whether or not that row is active.
    EXPECT_EQ(dialog->nextSymbolId(), 14) << "an inactive row still counts for the next id";
    EXPECT_TRUE(button(dialog.get(), 129)->isDefault());
    for (int id : {129, 3, 4, 2})
        EXPECT_TRUE(button(dialog.get(), id)->isVisible()) << id;
}

// With every row deleted, nothing is listed and the next id is 0. The first symbol is stored as
// row 0, after which 1 is offered.
TEST_F(SymbolLibraryTest, AnEmptyLibraryShowsNothingAndItsFirstSymbolTakesIdZero)
{
    ASSERT_TRUE(varnel::fixtures::execute(libraryPath, {QStringLiteral("DELETE FROM Simbolos")}));
    openLibrary();
    auto dialog = library();
    EXPECT_EQ(list(dialog.get())->topLevelItemCount(), 0);
    EXPECT_EQ(dialog->nextSymbolId(), 0);
    // boxes collects the message boxes shown while it lives; an empty list means none appeared.
    AnswerBoxes boxes;
    // The editor action is queued before New is clicked, because the click opens the editor
    // modally and returns only once it closes.
    whenModal<CSymbolEditorDlg>([](CSymbolEditorDlg *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("135"))->setText(QStringLiteral("First"));
        press(editor, QDialogButtonBox::Ok);
    });
    button(dialog.get(), 3)->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(names(dialog.get()), QStringList{QStringLiteral("First")});
    EXPECT_EQ(row(0).value(QStringLiteral("Denominacion")).toString(), QStringLiteral("First"));
    EXPECT_EQ(dialog->nextSymbolId(), 1);
}

// A new symbol opens on the entry shown as "Analogue device", of five types, with an empty name,
// the four default icon names, each with a picture, and an unticked, usable zone box; boxes 163
// and 164 stay hidden. Ticking the zone box and naming the symbol stores row 14 with Tipo 1, the
// default icons and a non-zero Puerto.
TEST_F(SymbolLibraryTest, ANewSymbolStartsFromTheDefaultsAndIsStoredOnOkWithAName)
{
    openLibrary();
    auto dialog = library();
    const int before = rowCount();
    bool checked = false;
    whenModal<CSymbolEditorDlg>([&](CSymbolEditorDlg *editor) {
        auto *type = editor->findChild<QComboBox *>(QStringLiteral("134"));
        EXPECT_TRUE(type->isEnabled());
        EXPECT_EQ(type->count(), 5);
        EXPECT_EQ(type->currentText(), QStringLiteral("Analogue device"));
        EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("135"))->text(), QString());
        const QString icons[] = {QStringLiteral("defaultNO.ico"), QStringLiteral("defaultAL.ico"),
                                 QStringLiteral("defaultDE.ico"), QStringLiteral("defaultAV.ico")};
        // The icon rows follow the controls table, which must list them in the order normal,
        // alarm, disable, fault to match icons[].
        for (int i = 0; i < kSymbolIconRows; ++i) {
            EXPECT_EQ(editor->findChild<QLineEdit *>(QString::number(kSymbolIconControls[i].edit))->text(), icons[i]);
            EXPECT_FALSE(editor->findChild<QLabel *>(QString::number(kSymbolIconControls[i].picture))->pixmap().isNull());
        }
        auto *zone = editor->findChild<QCheckBox *>(QStringLiteral("165"));
        EXPECT_TRUE(zone->isVisible() && zone->isEnabled());
        EXPECT_FALSE(zone->isChecked());
        for (const char *radio : {"163", "164"})
            EXPECT_FALSE(editor->findChild<QWidget *>(QLatin1String(radio))->isVisible());
        // checked proves that the editor action ran. Without it, an editor that never opened would
        // leave every expectation inside it unchecked and the test passing.
        checked = true;
        zone->setChecked(true);
        editor->findChild<QLineEdit *>(QStringLiteral("135"))->setText(QStringLiteral("Zone module B"));
        press(editor, QDialogButtonBox::Ok);
    });
    button(dialog.get(), 3)->click();
    ASSERT_TRUE(checked);
    EXPECT_EQ(rowCount(), before + 1);
    const QVariantMap r = row(14);
    EXPECT_EQ(r.value(QStringLiteral("Denominacion")).toString(), QStringLiteral("Zone module B"));
    EXPECT_EQ(r.value(QStringLiteral("Tipo")).toInt(), 1);
    EXPECT_EQ(r.value(QStringLiteral("BitmapNormal")).toString(), QStringLiteral("defaultNO.ico"));
    EXPECT_EQ(r.value(QStringLiteral("BitmapAlarma")).toString(), QStringLiteral("defaultAL.ico"));
    EXPECT_EQ(r.value(QStringLiteral("BitmapAveria")).toString(), QStringLiteral("defaultAV.ico"));
    EXPECT_EQ(r.value(QStringLiteral("BitmapDesconexion")).toString(), QStringLiteral("defaultDE.ico"));
    EXPECT_NE(r.value(QStringLiteral("Puerto")).toInt(), 0);
    EXPECT_NE(r.value(QStringLiteral("Activo")).toInt(), 0) << "the library's default lists it";
    EXPECT_TRUE(names(dialog.get()).contains(QStringLiteral("Zone module B")));
    // Row 14 was just added, so 15 is offered next.
    EXPECT_EQ(dialog->nextSymbolId(), 15);
}

// Each case gets its own AnswerBoxes, so shown holds only that case's boxes. Both times the editor
// stands on id 14. Afterwards no row 14 exists, the row count and the 13 listed items are
// unchanged, and 14 is offered again.
TEST_F(SymbolLibraryTest, ARefusedOrCancelledNewSymbolLeavesNoRowAndItsIdIsOfferedAgain)
{
    openLibrary();
    auto dialog = library();
    const int before = rowCount();
    struct Case {
        const char *what;
        bool ok;
        QStringList boxes;
    };
    const Case cases[] = {{"Cancel", false, {}}, {"OK without a name", true, {QStringLiteral("125")}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerBoxes boxes;
        qint32 offered = -1;
        whenModal<CSymbolEditorDlg>([&](CSymbolEditorDlg *editor) {
            offered = set().ID_Simbolo;
            press(editor, c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        button(dialog.get(), 3)->click();
        EXPECT_EQ(offered, 14);
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(rowCount(), before);
        EXPECT_TRUE(row(14).isEmpty());
        EXPECT_EQ(dialog->nextSymbolId(), 14);
        EXPECT_EQ(list(dialog.get())->topLevelItemCount(), 13);
    }
}

// Each case starts a new symbol, fills the name and alarm icon, ticks the zone box and then picks
// a type. Any change clears the tick and keeps the texts. Index 0 shows box 123 and falls back to
// the entry shown as "Analogue device", so its row holds Tipo 1; indexes 2 to 4 are stored as
// given. Because the tick is gone, Puerto is always 0.
TEST_F(SymbolLibraryTest, ChangingTheTypeOfANewSymbolFollowsItsRules)
{
    openLibrary();
    auto dialog = library();
    struct Case {
        int type;
        QStringList boxes;
        QString shownType;  // the entry selected afterwards
        bool zoneEnabled;
    };
    const Case cases[] = {
        {0, {QStringLiteral("123")}, QStringLiteral("Analogue device"), true},
        {2, {}, QStringLiteral("Analogue panel"), false},
        {3, {}, QStringLiteral("Conventional device"), false},
        {4, {QStringLiteral("61450")}, QStringLiteral("Information object"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        AnswerBoxes boxes;
        whenModal<CSymbolEditorDlg>([&](CSymbolEditorDlg *editor) {
            auto *zone = editor->findChild<QCheckBox *>(QStringLiteral("165"));
            auto *name = editor->findChild<QLineEdit *>(QStringLiteral("135"));
            auto *alarm = editor->findChild<QLineEdit *>(QStringLiteral("130"));
            name->setText(QStringLiteral("Typed"));
            alarm->setText(QStringLiteral("SmokeAL.ico"));
            zone->setChecked(true);
            auto *type = editor->findChild<QComboBox *>(QStringLiteral("134"));
            type->setCurrentIndex(c.type);
            EXPECT_EQ(type->currentText(), c.shownType);
            EXPECT_FALSE(zone->isChecked()) << "the tick goes with any change";
            EXPECT_EQ(zone->isEnabled(), c.zoneEnabled);
            EXPECT_EQ(name->text(), QStringLiteral("Typed"));
            EXPECT_EQ(alarm->text(), QStringLiteral("SmokeAL.ico"));
            press(editor, QDialogButtonBox::Ok);
        });
        button(dialog.get(), 3)->click();
        EXPECT_EQ(boxes.shown, c.boxes);
        // Every case ends in OK with a name, so each is expected to add a row. The symbol just
        // stored is therefore the next id minus one.
        const qint32 id = dialog->nextSymbolId() - 1;
        const QVariantMap r = row(id);
        EXPECT_EQ(r.value(QStringLiteral("Tipo")).toInt(), c.type == 0 ? 1 : c.type);
        EXPECT_EQ(r.value(QStringLiteral("Puerto")).toInt(), 0);
        EXPECT_EQ(r.value(QStringLiteral("BitmapAlarma")).toString(), QStringLiteral("SmokeAL.ico"));
    }
}

// askIconFile is replaced so that no file dialog opens; it records the starting folder and returns
// the case's path. An empty path is Cancel. The two files outside the Objects folder or with the
// upper-case ICO suffix are each refused with their box, and the Fault field keeps
// "defaultAV.ico". A path that resolves into the folder through ".." is taken as the bare name
// "HeatAV.ico".
TEST_F(SymbolLibraryTest, BrowseTakesOnlyIconsOfTheObjectsFolder)
{
    openLibrary();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/SmokeNO.ico");
    QFile::copy(objectsDir() + QStringLiteral("/SmokeNO.ico"), outside);
    QFile::copy(objectsDir() + QStringLiteral("/SmokeNO.ico"), objectsDir() + QStringLiteral("/X.ICO"));
    struct Case {
        QString chosen;
        QStringList boxes;
        QString field;  // the Fault field afterwards
    };
    const Case cases[] = {
        {outside, {QStringLiteral("133")}, QStringLiteral("defaultAV.ico")},
        {objectsDir() + QStringLiteral("/X.ICO"), {QStringLiteral("109")}, QStringLiteral("defaultAV.ico")},
        {objectsDir() + QStringLiteral("/sub/../HeatAV.ico"), {}, QStringLiteral("HeatAV.ico")},
        {QString(), {}, QStringLiteral("defaultAV.ico")},  // Cancel
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        // A new symbol of id 99 is started for each case, and cancelUpdate below drops it, so
        // every case begins from the same defaults.
        ASSERT_TRUE(startNewSymbol(set(), 99));
        CSymbolEditorDlg editor(set(), *icons, false);
        QString startedIn;
        editor.askIconFile = [&](const QString &folder) {
            startedIn = folder;
            return c.chosen;
        };
        editor.show();
        AnswerBoxes boxes;
        auto *fault = editor.findChild<QLineEdit *>(QStringLiteral("131"));
        auto *picture = editor.findChild<QLabel *>(QStringLiteral("149"));
        const QImage before = picture->pixmap().toImage();
        editor.findChild<QPushButton *>(QStringLiteral("139"))->click();
        EXPECT_EQ(QDir(startedIn), QDir(objectsDir()));
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(fault->text(), c.field);
        // The picture must change exactly when the field does, so the same defaults that keep the
        // field also keep the image.
        EXPECT_EQ(picture->pixmap().toImage() == before, c.field == QStringLiteral("defaultAV.ico"));
        set().cancelUpdate();
    }
}

// Editing an existing symbol locks its type, and the zone box cannot be changed. Symbol 8 shows
// the box ticked, matching its non-zero Puerto, while symbol 9 hides the box.
TEST_F(SymbolLibraryTest, EditingAnExistingSymbolKeepsItsTypeAndRefusesAnEmptyName)
{
    openLibrary();
    auto dialog = library();
    // The zone module (8) shows its tick, fixed; a panel (9) shows no box.
    struct Opening {
        QString name;
        bool zoneVisible;
        bool zoneTicked;
    };
    for (const Opening &o : {Opening{QStringLiteral("Conventional zone module"), true, true},
                             Opening{QStringLiteral("Fire alarm panel"), false, false}}) {
        SCOPED_TRACE(o.name.toStdString());
        selectItem(dialog.get(), o.name);
        whenModal<CSymbolEditorDlg>([&](CSymbolEditorDlg *editor) {
            EXPECT_FALSE(editor->findChild<QComboBox *>(QStringLiteral("134"))->isEnabled());
            auto *zone = editor->findChild<QCheckBox *>(QStringLiteral("165"));
            EXPECT_EQ(zone->isVisible(), o.zoneVisible);
            EXPECT_FALSE(zone->isEnabled());
            EXPECT_EQ(zone->isChecked(), o.zoneTicked);
            press(editor, QDialogButtonBox::Cancel);
        });
        button(dialog.get(), 129)->click();
    }
    EXPECT_NE(row(8).value(QStringLiteral("Puerto")).toInt(), 0);

    // An empty name: 125, and the row as it was.
    selectItem(dialog.get(), QStringLiteral("Heat detector"));
    {
        // The normal icon field 140 was changed too, yet row 3 keeps its old name and HeatNO.ico,
        // so a refused OK stores none of the edit.
        AnswerBoxes boxes;
        whenModal<CSymbolEditorDlg>([](CSymbolEditorDlg *editor) {
            editor->findChild<QLineEdit *>(QStringLiteral("135"))->clear();
            editor->findChild<QLineEdit *>(QStringLiteral("140"))->setText(QStringLiteral("SmokeNO.ico"));
            press(editor, QDialogButtonBox::Ok);
        });
        button(dialog.get(), 129)->click();
        EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("125")});
    }
    EXPECT_EQ(row(3).value(QStringLiteral("Denominacion")).toString(), QStringLiteral("Heat detector"));
    EXPECT_EQ(row(3).value(QStringLiteral("BitmapNormal")).toString(), QStringLiteral("HeatNO.ico"));

    // A double-click edits in management mode.
    whenModal<CSymbolEditorDlg>([](CSymbolEditorDlg *editor) {
        editor->findChild<QLineEdit *>(QStringLiteral("135"))->setText(QStringLiteral("Heat detector A1"));
        press(editor, QDialogButtonBox::Ok);
    });
    // The list's double-click signal is emitted directly. In management mode it opens the editor
    // as Edit does, and the dialog stays open.
    Q_EMIT list(dialog.get())->itemDoubleClicked(item(dialog.get(), QStringLiteral("Heat detector")), 0);
    EXPECT_EQ(row(3).value(QStringLiteral("Denominacion")).toString(), QStringLiteral("Heat detector A1"));
    EXPECT_TRUE(names(dialog.get()).contains(QStringLiteral("Heat detector A1")));
    EXPECT_TRUE(dialog->isVisible()) << "management mode stays open";
}

// Delete only clears Activo, so the row count never changes. "Access to plan" is refused with box
// 122 and stays active. For Sounder, box 126 asks first: Cancel keeps it, and Ok hides it from the
// list.
TEST_F(SymbolLibraryTest, DeleteHidesASymbolAndKeepsItsRowButRefusesNavigationSymbols)
{
    openLibrary();
    auto dialog = library();
    struct Case {
        QString name;
        qint32 id;
        QMessageBox::StandardButton answer;
        QStringList boxes;
        bool listed;
    };
    const Case cases[] = {
        {QStringLiteral("Access to plan"), 1, QMessageBox::Ok, {QStringLiteral("122")}, true},
        {QStringLiteral("Sounder"), 6, QMessageBox::Cancel, {QStringLiteral("126")}, true},
        {QStringLiteral("Sounder"), 6, QMessageBox::Ok, {QStringLiteral("126")}, false},
    };
    const int before = rowCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        selectItem(dialog.get(), c.name);
        // Each box shown in the case is answered with that case's button.
        AnswerBoxes boxes(c.answer);
        button(dialog.get(), 4)->click();
        EXPECT_EQ(boxes.shown, c.boxes);
        EXPECT_EQ(item(dialog.get(), c.name) != nullptr, c.listed);
        EXPECT_EQ(row(c.id).value(QStringLiteral("Activo")).toInt() != 0, c.listed);
    }
    EXPECT_EQ(rowCount(), before);
    // Devices made from it still find it, and its icons, by id.
    ASSERT_TRUE(varnel::FindSymbol(set(), 6));
    EXPECT_EQ(set().BitmapNormal.value(), QStringLiteral("SounderNO.ico"));
    EXPECT_FALSE(icons->icon(set().BitmapNormal).isNull());
    // Nothing selected: Delete and Edit do nothing.
    list(dialog.get())->clearSelection();
    // With nothing selected, neither Delete nor Edit shows any box.
    AnswerBoxes none;
    button(dialog.get(), 4)->click();
    button(dialog.get(), 129)->click();
    EXPECT_TRUE(none.shown.isEmpty());
}

// Selection mode hides and disables Edit, New and Delete and keeps button 2. A double-click
// accepts and hides the dialog, reports id 4 and leaves the recordset on that row.
TEST_F(SymbolLibraryTest, SelectionModeShowsOnlyTheListAndADoubleClickChooses)
{
    openLibrary();
    auto dialog = library(CSymbolLibraryDlg::Mode::Selection);
    for (int id : {129, 3, 4}) {
        EXPECT_FALSE(button(dialog.get(), id)->isVisible()) << id;
        EXPECT_FALSE(button(dialog.get(), id)->isEnabled()) << id;
    }
    EXPECT_TRUE(button(dialog.get(), 2)->isVisible());
    QTreeWidgetItem *smoke = item(dialog.get(), QStringLiteral("Multisensor detector"));
    ASSERT_NE(smoke, nullptr);
    Q_EMIT list(dialog.get())->itemDoubleClicked(smoke, 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->chosenSymbolId(), 4);
    EXPECT_EQ(set().ID_Simbolo.value(), 4) << "the set stands on the chosen symbol";
}

// Pictures of the dialogs for looking at, in English and Russian:
// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST_F(SymbolLibraryTest, GrabDialogs)
{
    const QString out = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(out);
    const QHash<int, QString> russian{
        {kStrLibraryCaption, QStringLiteral("Объекты")},
        {kStrLibraryEdit, QStringLiteral("&Изменить")},
        {kStrLibraryNew, QStringLiteral("&Создать")},
        {kStrLibraryDelete, QStringLiteral("&Удалить")},
        {kStrCancel, QStringLiteral("Отмена")},
        {kStrOk, QStringLiteral("ОК")},
        {kStrSymbolCaption, QStringLiteral("Редактор символа устройства")},
        {kStrSymbolType, QStringLiteral("Тип:")},
        {kStrSymbolName, QStringLiteral("Название:")},
        {kStrSymbolIcons, QStringLiteral("Значки этого устройства")},
        {kStrSymbolNormal, QStringLiteral("Норма:")},
        {kStrSymbolAlarm, QStringLiteral("Тревога:")},
        {kStrSymbolDisable, QStringLiteral("Отключение:")},
        {kStrSymbolFault, QStringLiteral("Неисправность:")},
        {kStrSymbolBrowse, QStringLiteral("Обзор...")},
        {kStrSymbolZone, QStringLiteral("Неадресный шлейф")},
        {kStrSymbolTypeList + 0, QStringLiteral("Объект перехода")},
        {kStrSymbolTypeList + 1, QStringLiteral("Адресное устройство")},
        {kStrSymbolTypeList + 2, QStringLiteral("Адресная панель")},
        {kStrSymbolTypeList + 3, QStringLiteral("Неадресное устройство")},
        {kStrSymbolTypeList + 4, QStringLiteral("Информационный объект")},
    };
    // The en pass calls openLibrary, which builds the icon cache. The ru pass installs the Russian
    // texts and reopens the project on Office2 with the RUS library, in the order database,
    // library, recordsets, and reuses the cache built on the en pass, so en must come first.
    for (const char *language : {"en", "ru"}) {
        const bool ru = QByteArray(language) == "ru";
        if (ru) {
            texts().setLookup([&](int id) -> std::optional<QString> {
                const auto it = russian.constFind(id);
                return it == russian.constEnd() ? std::nullopt : std::optional<QString>(*it);
            });
            graphic.close();
            graphic.openProjectDatabase(project(QStringLiteral("Office2")));
            graphic.openSymbolLibrary(varnel::graphic::symbolLibrary(folder(), QStringLiteral("RUS")));
            graphic.openRecordsets();
        } else {
            openLibrary();
        }
        auto dialog = library();
        // The second item is selected so that the grab shows a highlighted row.
        list(dialog.get())->setCurrentItem(list(dialog.get())->topLevelItem(1));
        EXPECT_TRUE(varnel::test::saveGrabs(*dialog, out, QStringLiteral("ledrix_library_%1").arg(language)));
        auto selection = library(CSymbolLibraryDlg::Mode::Selection);
        EXPECT_TRUE(varnel::test::saveGrabs(*selection, out, QStringLiteral("ledrix_library_select_%1").arg(language)));
        // FindSymbol moves the recordset to symbol 8, and edit() opens it for the editor.
        // cancelUpdate drops the edit, and the new symbol 50 is dropped the same way after its
        // grab.
        ASSERT_TRUE(varnel::FindSymbol(set(), 8));
        set().edit();
        CSymbolEditorDlg existing(set(), *icons, true);
        EXPECT_TRUE(varnel::test::saveGrabs(existing, out, QStringLiteral("ledrix_symbol_%1").arg(language)));
        set().cancelUpdate();
        startNewSymbol(set(), 50);
        CSymbolEditorDlg fresh(set(), *icons, false);
        EXPECT_TRUE(varnel::test::saveGrabs(fresh, out, QStringLiteral("ledrix_symbol_new_%1").arg(language)));
        set().cancelUpdate();
    }
    texts().setLookup({});
}

} // namespace

namespace {

// Runs the whole editor application on the project. EditorContext is reset before the app is built
// and again after it is destroyed, so no state passes between tests. symbolChosen appends the
// project's current symbol id to chosen each time it fires.
class LibraryCommandsTest : public SymbolLibraryTest {
protected:
    void SetUp() override
    {
        SymbolLibraryTest::SetUp();
        EditorContext::reset();
        app = std::make_unique<CEditorApp>(folder());
        ASSERT_TRUE(app->InitInstance({}));
        open(app->project(), project());
        app->libraryCommands()->symbolChosen = [this] { chosen << app->project().simbolos()->ID_Simbolo; };
    }
    void TearDown() override
    {
        app.reset();
        EditorContext::reset();
        SymbolLibraryTest::TearDown();
    }
    CDrawView &view() { return *app->mainFrame()->view(); }

    std::unique_ptr<CEditorApp> app;
    QList<qint32> chosen;
};

// The Objects command opens the library with New hidden, which is the selection mode. A
// double-click on the fifth item, whose id is 5 because items run in id order from 1, reports that
// symbol. Library Objects opens it with New shown, and closing with button 2 adds nothing to
// chosen.
TEST_F(LibraryCommandsTest, ObjectsChoosesASymbolAndLibraryObjectsManagesTheLibrary)
{
    bool selection = false;
    whenModal<CSymbolLibraryDlg>([&](CSymbolLibraryDlg *dialog) {
        selection = !dialog->findChild<QPushButton *>(QStringLiteral("3"))->isVisible();
        auto *l = dialog->findChild<QTreeWidget *>(QStringLiteral("128"));
        Q_EMIT l->itemDoubleClicked(l->topLevelItem(4), 0);
    });
    view().OnCmdMsg(ID_DRAW_OBJECTS);
    EXPECT_TRUE(selection);
    EXPECT_EQ(chosen, QList<qint32>{5});

    whenModal<CSymbolLibraryDlg>([&](CSymbolLibraryDlg *dialog) {
        selection = !dialog->findChild<QPushButton *>(QStringLiteral("3"))->isVisible();
        dialog->findChild<QPushButton *>(QStringLiteral("2"))->click();
    });
    view().OnCmdMsg(ID_LIBRARY_OBJECTS);
    EXPECT_FALSE(selection);
    EXPECT_EQ(chosen.size(), 1) << "Cancel chooses nothing";
}

} // namespace
