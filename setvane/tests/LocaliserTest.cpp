/*
 * Checks that TraducirFormulario replaces the texts of a window's elements with those of the
 * current language, looked up by base id in the program's StringTable. TestWindow builds a main
 * window whose menus, tool bar, widgets, tabs, table headers, value-item delegates, tree header
 * and combo box carry their ids in properties or item roles, with the ids' own digits or a marker
 * word as design text. Each test sets the language with setIdioma, localises, and compares the
 * results with tr, which reads the same table, or with the design texts that must survive. The
 * Localiser fixture puts the language back afterwards, because it is program-wide state seen by
 * every later test.
 */
#include "StringTable.h"
#include "TraducirFormulario.h"
#include "ValueItemsDelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace setvane;

namespace {

// Reads the expected text straight from the table. An absent entry becomes "<missing>", which no
// element here has as its design text, so a missing entry cannot pass by chance.
QString tr(int baseId, int lang)
{
    return StringTable::program().text(baseId, lang).value_or(QStringLiteral("<missing>"));
}

// Finds a child by object name and records a test failure that names it when there is none; the
// null result is still returned to the caller.
template <typename T> T *named(QWidget *w, const char *name)
{
    T *found = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The same lookup for actions, which are QObject children of the menus and tool bars rather than
// widgets in a layout.
QAction *action(QWidget *w, const char *name)
{
    QAction *found = w->findChild<QAction *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Creates the widget in parent's layout, so parent must already have one. An invalid textId leaves
// the property unset, which is how a case with no id differs from one whose id is an empty string.
template <typename T> T *add(QWidget *parent, const char *name, const QVariant &textId = {})
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    if (textId.isValid())
        w->setProperty(kTextIdProperty, textId);
    parent->layout()->addWidget(w);
    return w;
}

// Adds an action with its design text to a menu; as in add, an invalid textId means the action
// carries no id at all.
QAction *addAction(QWidget *menu, const char *name, const QString &design, const QVariant &textId)
{
    auto *a = new QAction(design, menu);
    a->setObjectName(QLatin1String(name));
    if (textId.isValid())
        a->setProperty(kTextIdProperty, textId);
    menu->addAction(a);
    return a;
}

// A window built the way the program's windows are: base ids in place of texts, design texts
// where an element has no id or a broken one.
struct TestWindow {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    // Having no parent, this menu is out of reach of window->findChild, so the tests read its
    // actions through ayuda itself. Declared after window, it is destroyed before it.
    std::unique_ptr<QMenu> ayuda = std::make_unique<QMenu>(); // a menu owned outside the window
    // The indices passed to the combo box's activated signal, in the order they were emitted.
    QList<int> modeSelections;
    // Two rows and six columns: columns 0 to 4 get header ids in kTextIdRole, column 5 only a
    // display text.
    QStandardItemModel model{2, 6};

    TestWindow()
    {
        QMainWindow *w = window.get();
        w->setObjectName(QStringLiteral("Inicio"));
        w->setProperty(kTextIdProperty, QStringLiteral("1000"));

        QMenu *archivo = w->menuBar()->addMenu(QStringLiteral("1001"));
        archivo->setObjectName(QStringLiteral("archivo"));
        archivo->menuAction()->setObjectName(QStringLiteral("archivoMenu"));
        archivo->menuAction()->setProperty(kTextIdProperty, 1001);
        addAction(archivo, "ArchNuevo", QStringLiteral("1002"), 1002);
        // The separator carries no id; the second test expects its text to stay empty.
        archivo->addSeparator()->setObjectName(QStringLiteral("separator"));
        // The id is given as a QString here and as an int on ArchNuevo; the first test expects
        // both forms to be looked up.
        addAction(archivo, "ArchSalir", QStringLiteral("1004"), QStringLiteral("1004"));
        QMenu *comunic = w->menuBar()->addMenu(QStringLiteral("1018"));
        comunic->menuAction()->setProperty(kTextIdProperty, 1018);
        // An invalid QVariant, so FLASHOR has no id and must keep its design text.
        addAction(comunic, "FLASHOR", QStringLiteral("FLASHOR"), {});
        QMenu *idiomas = comunic->addMenu(QStringLiteral("1045"));
        idiomas->menuAction()->setObjectName(QStringLiteral("IdiomasG"));
        idiomas->menuAction()->setProperty(kTextIdProperty, 1045);
        addAction(idiomas, "Castellano", QStringLiteral("1046"), 1046);
        ayuda->menuAction()->setProperty(kTextIdProperty, 1021);
        addAction(ayuda.get(), "AyudaAcercaDe", QStringLiteral("1022"), 1022);
        w->menuBar()->addMenu(ayuda.get());

        QToolBar *bar = w->addToolBar(QStringLiteral("Toolbar1"));
        bar->setObjectName(QStringLiteral("Toolbar1"));
        QAction *nuevo = bar->addAction(QStringLiteral("nuevo"));
        nuevo->setObjectName(QStringLiteral("nuevo"));
        // Only a tool-tip id: the first test expects entry 1028 as the tool tip, while save below
        // keeps its design tool tip for lack of one.
        nuevo->setProperty(kToolTipIdProperty, 1028);
        QAction *save = bar->addAction(QStringLiteral("save"));
        save->setObjectName(QStringLiteral("save"));
        save->setToolTip(QStringLiteral("design"));

        auto *central = new QWidget;
        central->setLayout(new QVBoxLayout);
        w->setCentralWidget(central);

        add<QLabel>(central, "lblProyecto", 1042)->setText(QStringLiteral("design"));
        add<QLabel>(central, "lblLetter", QStringLiteral("1043a"))->setText(QStringLiteral("design"));
        auto *ok = add<QPushButton>(central, "cmdOK", QStringLiteral("1043a"));
        ok->setText(QStringLiteral("design"));
        // A tool-tip id with a leading space and a trailing word; the first test expects entry
        // 1044 from it.
        ok->setProperty(kToolTipIdProperty, QStringLiteral(" 1044 cancel"));
        add<QPushButton>(central, "cmdNoId")->setText(QStringLiteral("design"));
        add<QGroupBox>(central, "Frame1", 1052)->setTitle(QStringLiteral("design"));
        add<QCheckBox>(central, "ckTCP", 1148)->setText(QStringLiteral("design"));
        // The line edit has a text id, yet the test expects its contents, "1", to survive; only
        // its tool tip is replaced.
        auto *port = add<QLineEdit>(central, "TxtPuerto", 1144);
        port->setText(QStringLiteral("1"));
        port->setProperty(kToolTipIdProperty, 1144);

        auto *tabs = add<QTabWidget>(central, "SSTab1");
        auto *detectors = new QWidget;
        // Tab ids sit on the page widgets, one as an int and one as a string; the second page has
        // no tool-tip id.
        detectors->setProperty(kTabTextIdProperty, 1063);
        detectors->setProperty(kTabToolTipIdProperty, QStringLiteral("1063"));
        tabs->addTab(detectors, QStringLiteral("1063"));
        auto *modules = new QWidget;
        modules->setProperty(kTabTextIdProperty, 1064);
        tabs->addTab(modules, QStringLiteral("1064"));

        auto *grid = add<QTableView>(central, "TDBLazos");
        grid->setModel(&model);
        const int headings[] = {1065, 1066, 1067, 1068, 1069};
        for (int c = 0; c < 5; ++c)
            model.setHeaderData(c, Qt::Horizontal, headings[c], kTextIdRole);
        model.setHeaderData(5, Qt::Horizontal, QStringLiteral("TxtTipo"), Qt::DisplayRole);
        // Each value item is a stored value, an id and a design text; the id is an int for value 0
        // and a string for value 10.
        grid->setItemDelegateForColumn(
            4, new ValueItemsDelegate({{0, 1073, QStringLiteral("1073")},
                                       {10, QStringLiteral("1074"), QStringLiteral("1074")}},
                                      grid));
        // Value items of this column are not among the localised ones.
        grid->setItemDelegateForColumn(
            3, new ValueItemsDelegate({{1, 1111, QStringLiteral("1111")}}, grid));

        auto *list = add<QTreeWidget>(central, "ListView1");
        list->setColumnCount(2);
        // Header column 0 gets its id through kTextIdRole; column 1 has only a design text and
        // must keep it.
        list->headerItem()->setData(0, kTextIdRole, 1053);
        list->headerItem()->setText(1, QStringLiteral("design"));

        auto *modos = add<QComboBox>(central, "Modos");
        // Eight items for ids 1118 to 1125, then 1180, each shown as its id's digits; the loop
        // below copies each text into kTextIdRole, so these ids are strings.
        for (int id = 1118; id <= 1125; ++id)
            modos->addItem(QString::number(id), QVariant());
        modos->addItem(QStringLiteral("1180"));
        for (int i = 0; i < modos->count(); ++i)
            modos->setItemData(i, modos->itemText(i), kTextIdRole);
        // Records each activation; the combo-box test expects localisation to activate every item
        // once, in order.
        QObject::connect(modos, &QComboBox::activated, [this](int i) { modeSelections.append(i); });
    }

    QWidget *w() const { return window.get(); }
};

class Localiser : public ::testing::TestWithParam<int> {
protected:
    // setIdioma changes the program-wide language, so the one in force before each test is put
    // back afterwards.
    void SetUp() override { saved_ = Idioma(); }
    void TearDown() override { setIdioma(saved_); }

private:
    int saved_ = 0;
};

} // namespace

TEST_P(Localiser, WindowShowsTheTextsOfItsLanguage)
{
    const int lang = GetParam();
    TestWindow t;
    QWidget *w = t.w();
    setIdioma(lang);
    TraducirFormulario(w);

    EXPECT_EQ(w->windowTitle(), tr(1000, lang));
    EXPECT_EQ(action(w, "archivoMenu")->text(), tr(1001, lang));
    EXPECT_EQ(action(w, "ArchNuevo")->text(), tr(1002, lang));
    EXPECT_EQ(action(w, "ArchSalir")->text(), tr(1004, lang));
    EXPECT_EQ(action(w, "IdiomasG")->text(), tr(1045, lang));
    EXPECT_EQ(action(w, "Castellano")->text(), tr(1046, lang));
    EXPECT_EQ(t.ayuda->menuAction()->text(), tr(1021, lang));
    EXPECT_EQ(t.ayuda->findChild<QAction *>(QStringLiteral("AyudaAcercaDe"))->text(), tr(1022, lang));
    EXPECT_EQ(action(w, "nuevo")->toolTip(), tr(1028, lang));
    EXPECT_EQ(named<QLabel>(w, "lblProyecto")->text(), tr(1042, lang));
    EXPECT_EQ(named<QPushButton>(w, "cmdOK")->text(), tr(1043, lang));
    EXPECT_EQ(named<QPushButton>(w, "cmdOK")->toolTip(), tr(1044, lang));
    EXPECT_EQ(named<QGroupBox>(w, "Frame1")->title(), tr(1052, lang));
    EXPECT_EQ(named<QCheckBox>(w, "ckTCP")->text(), tr(1148, lang));
    EXPECT_EQ(named<QLineEdit>(w, "TxtPuerto")->text(), QStringLiteral("1"));
    EXPECT_EQ(named<QLineEdit>(w, "TxtPuerto")->toolTip(), tr(1144, lang));

    auto *tabs = named<QTabWidget>(w, "SSTab1");
    EXPECT_EQ(tabs->tabText(0), tr(1063, lang));
    EXPECT_EQ(tabs->tabToolTip(0), tr(1063, lang));
    EXPECT_EQ(tabs->tabText(1), tr(1064, lang));

    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(t.model.headerData(c, Qt::Horizontal).toString(), tr(1065 + c, lang)) << c;
    auto *grid = named<QTableView>(w, "TDBLazos");
    auto *types = qobject_cast<ValueItemsDelegate *>(grid->itemDelegateForColumn(4));
    ASSERT_NE(types, nullptr);
    // displayText gets an int here and a string for value 10; both must find their value items.
    EXPECT_EQ(types->displayText(0, QLocale()), tr(1073, lang));
    EXPECT_EQ(types->displayText(QStringLiteral("10"), QLocale()), tr(1074, lang));
    EXPECT_EQ(named<QTreeWidget>(w, "ListView1")->headerItem()->text(0), tr(1053, lang));

    auto *modos = named<QComboBox>(w, "Modos");
    // An ASSERT because the loops below read items up to index 8.
    ASSERT_EQ(modos->count(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(modos->itemText(i), tr(1118 + i, lang)) << i;
    EXPECT_EQ(modos->itemText(8), tr(1180, lang));
}

// One instance per language index, from 0 to kLanguageCount - 1.
INSTANTIATE_TEST_SUITE_P(AllLanguages, Localiser, ::testing::Range(0, kLanguageCount));

TEST_F(Localiser, ElementsWithoutAUsableIdKeepTheirDesignTexts)
{
    TestWindow t;
    QWidget *w = t.w();
    setIdioma(kEnglish);
    TraducirFormulario(w);

    // Not a whole number where one is required; no id at all; a column whose value items are
    // not localised.
    EXPECT_EQ(named<QLabel>(w, "lblLetter")->text(), QStringLiteral("design"));
    EXPECT_EQ(named<QPushButton>(w, "cmdNoId")->text(), QStringLiteral("design"));
    EXPECT_EQ(action(w, "FLASHOR")->text(), QStringLiteral("FLASHOR"));
    // The separator must still be one, and still without text, after localisation.
    EXPECT_TRUE(action(w, "separator")->isSeparator());
    EXPECT_TRUE(action(w, "separator")->text().isEmpty());
    EXPECT_EQ(action(w, "save")->toolTip(), QStringLiteral("design"));
    EXPECT_EQ(t.model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("TxtTipo"));
    EXPECT_EQ(named<QTreeWidget>(w, "ListView1")->headerItem()->text(1), QStringLiteral("design"));
    auto *grid = named<QTableView>(w, "TDBLazos");
    auto *zoneItems = qobject_cast<ValueItemsDelegate *>(grid->itemDelegateForColumn(3));
    ASSERT_NE(zoneItems, nullptr);
    EXPECT_EQ(zoneItems->displayText(1, QLocale()), QStringLiteral("1111"));
    // A stored value without a value item shows as itself.
    auto *types = qobject_cast<ValueItemsDelegate *>(grid->itemDelegateForColumn(4));
    // 100 matches neither value item of column 4, whose values are 0 and 10.
    EXPECT_EQ(types->displayText(100, QLocale()), QStringLiteral("100"));
}

TEST_F(Localiser, IdsMissingFromTheTableLeaveEverythingAsDesigned)
{
    // Each case puts the same id on the window, a label, a button's text and the button's tool
    // tip, under one language.
    struct Case { const char *what; QVariant id; int language; };
    const Case cases[] = {
        {"below the table", 999, kEnglish},
        {"above the table", kLastBaseId + 1, kSpanish},
        {"above the last block", kLastBaseId + 1, kDanish},
        {"empty", QString(), kEnglish},
        {"placeholder", QStringLiteral("Label1"), kEnglish},
        {"too large", QStringLiteral("99999999999999999999"), kEnglish},
        {"hexadecimal", QStringLiteral("0x3E8"), kEnglish},
        {"language past the table", 1042, 7},
        {"negative language", 1042, -1},
    };
    // A fresh window per case, so a text written by one case cannot carry over into the next.
    for (const Case &c : cases) {
        QWidget window;
        window.setWindowTitle(QStringLiteral("design"));
        window.setProperty(kTextIdProperty, c.id);
        window.setLayout(new QVBoxLayout);
        add<QLabel>(&window, "label", c.id)->setText(QStringLiteral("design"));
        auto *button = add<QPushButton>(&window, "button", c.id);
        button->setText(QStringLiteral("design"));
        button->setProperty(kToolTipIdProperty, c.id);
        setIdioma(c.language);
        TraducirFormulario(&window);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("design")) << c.what;
        EXPECT_EQ(named<QLabel>(&window, "label")->text(), QStringLiteral("design")) << c.what;
        EXPECT_EQ(button->text(), QStringLiteral("design")) << c.what;
        // The button had no design tool tip, so an empty one shows that nothing was written from
        // the bad id.
        EXPECT_TRUE(button->toolTip().isEmpty()) << c.what;
    }
}

TEST_F(Localiser, ComboBoxEndsOnItsLastItemAfterChoosingEachInTurn)
{
    TestWindow t;
    setIdioma(kEnglish);
    TraducirFormulario(t.w());
    auto *modos = named<QComboBox>(t.w(), "Modos");
    // Activating each of the 9 items in turn leaves index 8, the last, selected.
    EXPECT_EQ(modos->currentIndex(), 8);
    EXPECT_EQ(modos->currentText(), tr(1180, kEnglish));
    EXPECT_EQ(t.modeSelections, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Localiser, AWindowCanBeLocalisedAgainInAnotherLanguage)
{
    TestWindow t;
    setIdioma(kSpanish);
    TraducirFormulario(t.w());
    // The second pass must still find the ids after the first has replaced the design texts with
    // Spanish ones.
    setIdioma(kPolish);
    TraducirFormulario(t.w());
    EXPECT_EQ(t.w()->windowTitle(), tr(1000, kPolish));
    EXPECT_EQ(action(t.w(), "ArchNuevo")->text(), tr(1002, kPolish));
    EXPECT_EQ(named<QComboBox>(t.w(), "Modos")->itemText(0), tr(1118, kPolish));
    EXPECT_EQ(t.model.headerData(0, Qt::Horizontal).toString(), tr(1065, kPolish));
}

TEST_F(Localiser, SelectionHandlerMayRemoveWidgetsStillToBeLocalised)
{
    QWidget window;
    window.setLayout(new QVBoxLayout);
    auto *combo = add<QComboBox>(&window, "combo");
    combo->addItem(QStringLiteral("1118"));
    combo->setItemData(0, 1118, kTextIdRole);
    auto *later = add<QLabel>(&window, "later", 1042);
    // The handler deletes a label that comes after the combo box; the test passes only if
    // localisation does not go on to use it once it is gone.
    QObject::connect(combo, &QComboBox::activated, [later] { delete later; });
    setIdioma(kEnglish);
    TraducirFormulario(&window);
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("later")), nullptr);
    EXPECT_EQ(combo->itemText(0), tr(1118, kEnglish));
}
