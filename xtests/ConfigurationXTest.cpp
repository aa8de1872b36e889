// The configuration program on a real X server: it starts from its program folder in the
// language of its settings, its about box draws and closes with Return, and a project made with
// New, a zone text typed into the grid, Save and Send reaches the panel simulator.
#include "Boxes.h"
#include "Desk.h"

#include "Ajustes.h"
#include "CodePage.h"
#include "Inicio.h"
#include "Intercambio.h"
#include "PanelCyrillicMap.h"
#include "PanelSimulator.h"
#include "ProjectStore.h"
#include "PtyLink.h"
#include "RejillaEditor.h"
#include "Seleccion.h"
#include "StringTable.h"
#include "TextoPanel.h"
#include "Transfer.h"
#include "TxtZonas.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QToolBar>

using namespace varnel::xtest;

namespace {

// The serial port the person types into the transfer options; a pseudo-terminal stands for it.
constexpr int kPort = 9;
// The link's wait for each reply. A panel that never answers is given up after every try of
// an exchange; the transfer's end is waited for longer than that, so that such a fault shows
// as the program's own message.
constexpr int kReplySeconds = 10;
constexpr int kTransferSeconds = 3 * linkor::Intercambio::kIntentos * kReplySeconds;

class ConfigurationXTest : public RealWindowTest {
protected:
    void SetUp() override
    {
        RealWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The program keeps its interface language in its own settings section.
        setvane::guardarIdioma(*setvane::abrirSeccion(), russian() ? setvane::kRussian : setvane::kEnglish);
        // The panel's replies come through this process's own event loop: on a loaded machine
        // only a panel that does not answer at all makes the link wait this long.
        setvane::setTiemposTransfer({60000, kReplySeconds * 1000, kReplySeconds * 1000, kReplySeconds * 1000});
    }
    void TearDown() override
    {
        window.reset();
        setvane::setTiemposTransfer({});
        RealWindowTest::TearDown();
    }
    bool russian() const { return language() == QLatin1String("RUS"); }

    QPointer<setvane::Inicio> start(Person &person)
    {
        person.post([this] { window = setvane::Main(programFolder()); });
        QPointer<setvane::Inicio> frame = person.waitForShownWindow<setvane::Inicio>();
        if (frame && !person.activate(frame))
            return nullptr;
        return frame;
    }
    // The toolbar button of the command with key `key`.
    static QPointer<QWidget> button(Person &person, const QPointer<setvane::Inicio> &frame, const char *key)
    {
        return person.gui([&] {
            auto *bar = frame->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
            return QPointer<QWidget>(bar ? bar->findChild<QWidget *>(QLatin1String(key)) : nullptr);
        });
    }
    static QPointer<QAction> action(Person &person, const QPointer<setvane::Inicio> &frame, const char *name)
    {
        return person.gui([&] { return QPointer<QAction>(frame->findChild<QAction *>(QLatin1String(name))); });
    }
    // What the panel shows for `text` once it is stored: the panel's width, in the bytes the
    // link carries in this language (in Russian, the panel's own Cyrillic codes).
    QByteArray panelBytes(const QString &text) const
    {
        QByteArray bytes = varnel::encodeCodePage(varnel::rellenarTextoPanel(text), russian() ? 1251 : 1252);
        if (russian()) {
            for (char &c : bytes)
                c = char(varnel::PanelCyrillicMap::haciaPanel(std::uint8_t(c)));
        }
        return bytes;
    }

    std::unique_ptr<setvane::Inicio> window;
};

TEST_P(ConfigurationXTest, StartsAndItsAboutBoxDrawsAndClosesWithReturn)
{
    runScenario([&](Person &person) {
        QPointer<setvane::Inicio> frame = start(person);
        ASSERT_TRUE(frame);
        // The menus speak the language of the settings.
        const QString file = person.gui([&] { return frame->findChild<QMenu *>(QStringLiteral("archivo"))->title(); });
        EXPECT_FALSE(file.isEmpty());
        EXPECT_EQ(file, setvane::StringTable::program()
                            .text(1001, russian() ? setvane::kRussian : setvane::kEnglish)
                            .value_or(QString()));
        openAndCloseWithReturn(person, frame, QStringLiteral("AyudaAcercaDe"));
        saveGrab(person, frame, QStringLiteral("setvane"));
    });
}

// New from the toolbar with the name typed into its box; the zone texts from the menu by the
// mouse, one text typed into the grid; Save by the menu's mnemonics; Send from the toolbar,
// the port typed into the transfer options and Start clicked. The simulator behind that port
// holds the typed text, and so does the saved project file.
TEST_P(ConfigurationXTest, ANewProjectsZoneTextTypedSavedAndSentReachesThePanel)
{
    const QString typed = QStringLiteral("Stair B floor 2");
    varnel::PtyLink port;
    varnel::sim::PanelSimulator panel;
    panel.attach(&port);
    {
        QSettings ports(settingsFolder() + QStringLiteral("/Ports.ini"), QSettings::IniFormat);
        ports.setValue(QStringLiteral("COM%1").arg(kPort), port.slavePath());
    }
    int zone = 0;
    QString projectFile;
    runScenario([&](Person &person) {
        QPointer<setvane::Inicio> frame = start(person);
        ASSERT_TRUE(frame);

        // New: the name typed into its box, OK with Return.
        person.clickOn(button(person, frame, "nuevo"));
        ASSERT_TRUE(person.waitForFocusedWindow<QDialog>(QStringLiteral("NvoProyecto")));
        person.type(QStringLiteral("Tower"));
        person.key(Qt::Key_Return);
        ASSERT_TRUE(person.waitFor([&] { return frame->store().isProjectOpen(); }, "the new project to open"));
        projectFile = person.gui([&] { return frame->store().archivos().proyecto; });
        ASSERT_TRUE(person.waitForFocusedWindow<setvane::Inicio>());

        // Zones / Texts with the mouse.
        ASSERT_TRUE(chooseWithMouse(person, person.gui([&] { return QPointer<QMenuBar>(frame->menuBar()); }),
                                    action(person, frame, "ZonasTextos")));
        QPointer<setvane::TxtZonas> editor = person.waitForFocusedWindow<setvane::TxtZonas>();
        ASSERT_TRUE(editor);
        const QPointer<setvane::RejillaEditor> grid = person.gui([&] { return QPointer<setvane::RejillaEditor>(editor->rejilla()); });
        // Once shown, the editor makes a row of its own current; the person clicks after that.
        ASSERT_TRUE(person.waitFor([&] { return grid->currentIndex().isValid(); }, "the grid's current cell"));
        const auto [keyColumn, textColumn] = person.gui([&] {
            const QList<int> shown = grid->columnasMostradas();
            return std::pair{shown.value(0, -1), shown.value(1, -1)};
        });
        ASSERT_GE(textColumn, 0);
        constexpr int kRow = 2;
        zone = person.gui([&] { return grid->model()->index(kRow, keyColumn).data().toInt(); });
        ASSERT_GT(zone, 0);
        person.click(person.gui([&] {
            return grid->viewport()->mapToGlobal(grid->visualRect(grid->model()->index(kRow, textColumn)).center());
        }));
        ASSERT_TRUE(person.waitFor([&] { return grid->currentIndex() == grid->model()->index(kRow, textColumn); },
                                   "the clicked cell to be current"));
        // The first key opens the cell's editor over the old text, the rest follow it.
        person.type(typed);
        ASSERT_TRUE(person.waitFor(
            [&] {
                auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
                return line && line->text() == typed;
            },
            "the typed text in the cell's editor"));
        person.key(Qt::Key_Return);
        ASSERT_TRUE(person.waitFor([&] { return !grid->editando(); }, "the cell's editor to close"));
        person.clickOn(person.gui([&] { return QPointer<QWidget>(editor->findChild<QPushButton *>(QStringLiteral("Salir"))); }));
        ASSERT_TRUE(person.waitFor([&] { return !editor || !editor->isVisible(); }, "the zone texts to close"));
        ASSERT_TRUE(person.waitForFocusedWindow<setvane::Inicio>());
        EXPECT_FALSE(person.gui([&] { return frame->isSaved(); })) << "the typed text counts as a change";

        // File / Save with the mnemonics.
        ASSERT_TRUE(chooseWithKeys(person, person.gui([&] { return QPointer<QMenuBar>(frame->menuBar()); }),
                                   action(person, frame, "Save")));
        ASSERT_TRUE(person.waitFor([&] { return frame->isSaved(); }, "the project to be saved"));

        // Send from the toolbar: the port typed over the one offered, Start.
        person.clickOn(button(person, frame, "pccent"));
        QPointer<setvane::Seleccion> options = person.waitForFocusedWindow<setvane::Seleccion>();
        ASSERT_TRUE(options);
        const auto child = [&](const char *name) {
            return person.gui([&] { return QPointer<QWidget>(options->findChild<QWidget *>(QLatin1String(name))); });
        };
        const QPointer<QWidget> portBox = child("TxtPuerto");
        person.clickOn(portBox);
        ASSERT_TRUE(person.waitFor([&] { return portBox->hasFocus(); }, "the port box to take the focus"));
        person.key(Qt::Key_A, Qt::ControlModifier);
        person.type(QString::number(kPort));
        ASSERT_TRUE(person.waitFor([&] { return qobject_cast<QLineEdit *>(portBox.data())->text() == QString::number(kPort); },
                                   "the port typed"));
        const QPointer<QWidget> startButton = child("Iniciar");
        person.clickOn(startButton);
        // The run ends with its window closed and Start enabled again; a message box means it
        // failed.
        QString message;
        ASSERT_TRUE(person.waitFor(
            [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    message = box->text();
                return !message.isEmpty()
                       || (panel.requestCount() > 0 && startButton->isEnabled()
                           && !options->findChild<setvane::Transfer *>());
            },
            "the transfer to end", kTransferSeconds));
        EXPECT_TRUE(message.isEmpty()) << "the transfer said: " << message.toStdString();
        if (!message.isEmpty())
            answerWithReturn(person);

        // The panel holds the text in its zone's block of ten.
        const int first = (zone - 1) / 10 * 10;
        const QByteArray block = person.gui([&] { return panel.block({1, first, first + 9, 0}); });
        EXPECT_EQ(block.mid((zone - first - 1) * varnel::kLongitudTextoPanel, varnel::kLongitudTextoPanel).toStdString(),
                  panelBytes(typed).toStdString())
            << "zone " << zone;

        person.clickOn(child("Cancelar"));
        ASSERT_TRUE(person.waitForFocusedWindow<setvane::Inicio>());
        saveGrab(person, frame, QStringLiteral("setvane_sent"));
    });
    panel.detach();

    // The saved project file holds the text at the panel's width.
    ASSERT_FALSE(projectFile.isEmpty());
    ASSERT_GT(zone, 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saved"));
        db.setDatabaseName(projectFile);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = ?"));
        q.addBindValue(zone);
        ASSERT_TRUE(q.exec() && q.next());
        EXPECT_EQ(q.value(0).toString().toStdString(), varnel::rellenarTextoPanel(typed).toStdString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("saved"));
}

VARNEL_IN_EVERY_LANGUAGE(ConfigurationXTest);

} // namespace
