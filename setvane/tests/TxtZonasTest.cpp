// The zone texts editor, through its widgets, on a copy of the template.
#include "EditorPrueba.h"

#include "Database.h"
#include "Editores.h"
#include "TxtZonas.h"

#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// An empty zone text once padded: twenty blanks, the stored width of every zone text.
const QString kBlancos20(20, QLatin1Char(' '));
// Model column indexes: the zone number first, then its text.
constexpr int kColZona = 0;
constexpr int kColTexto = 1;

// Owns the editor under test. TearDown resets it before the base fixture, because ventana_ is its
// Qt parent. Destroying the window first would leave editor_ holding a deleted object.
class ZonasTest : public EditorTest {
protected:
    // cargar must succeed. The three event passes let show-time work run before the test touches
    // any widget.
    TxtZonas &abrir()
    {
        editor_ = std::make_unique<TxtZonas>(ventana_->store(), ventana_.get());
        EXPECT_TRUE(editor_->cargar());
        editor_->show();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return *editor_;
    }
    RejillaEditor &rejilla() { return *editor_->findChild<RejillaEditor *>(QStringLiteral("TDBZonas")); }
    QPushButton *pulsador(const char *nombre) { return editor_->findChild<QPushButton *>(QLatin1String(nombre)); }
    // Reads the stored text from the database, not from the grid, so it shows what was actually
    // written.
    QString zonaTexto(int zona)
    {
        return valor(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = ?"), {zona}).toString();
    }
    // Clicks Salir, then runs one event pass so the close completes.
    void cerrar()
    {
        pulsador("Salir")->click();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        editor_.reset();
        EditorTest::TearDown();
    }

    std::unique_ptr<TxtZonas> editor_;
};

} // namespace

TEST_F(ZonasTest, ShowsTheHundredZonesInOrderWithHeadersInTheCurrentLanguage)
{
    // The editor is reopened for each language and reset at the end of the iteration.
    for (const int idioma : {int(kEnglish), int(kRussian)}) {
        SCOPED_TRACE(idioma);
        setIdioma(idioma);
        TxtZonas &z = abrir();
        EXPECT_EQ(z.windowTitle(), texto(1051, idioma));
        EXPECT_EQ(z.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), texto(1052, idioma));
        EXPECT_EQ(pulsador("Imprimir")->text(), texto(1050, idioma));
        EXPECT_EQ(pulsador("Salir")->text(), texto(1049, idioma));
        RejillaEditor &r = rejilla();
        ASSERT_EQ(r.model()->rowCount(), 100);
        EXPECT_EQ(r.columnasMostradas(), (QList<int>{kColZona, kColTexto}));
        EXPECT_EQ(r.model()->headerData(kColZona, Qt::Horizontal).toString(), texto(1053, idioma));
        EXPECT_EQ(r.model()->headerData(kColTexto, Qt::Horizontal).toString(), texto(1054, idioma));
        // Rows are in zone order, 1 to 100.
        for (int fila = 0; fila < 100; ++fila)
            ASSERT_EQ(r.model()->index(fila, kColZona).data().toInt(), fila + 1);
        // The zone column is read-only, and the text column is editable.
        EXPECT_FALSE(r.model()->flags(r.model()->index(0, kColZona)).testFlag(Qt::ItemIsEditable));
        EXPECT_TRUE(r.model()->flags(r.model()->index(0, kColTexto)).testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(r.horizontalHeader()->sectionsMovable());
        editor_.reset();
    }
}

TEST_F(ZonasTest, AnEditedTextOpensTrimmedAndIsStoredPadded)
{
    // A stored text with leading and trailing blanks.
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = '  Hola    ' WHERE Zona = 3")});
    abrir();
    RejillaEditor &r = rejilla();
    QLineEdit *e = abrirCelda(r, 2, kColTexto);
    ASSERT_NE(e, nullptr);
    // The cell editor opens with the text trimmed and limited to 20 characters.
    EXPECT_EQ(e->text(), QStringLiteral("Hola"));
    EXPECT_EQ(e->maxLength(), 20);
    e->end(false);
    QTest::keyClicks(e, QStringLiteral(" mundo"));
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(zonaTexto(3), QStringLiteral("  Hola    ")) << "written before the row was left";
    dejarFila(r, 5);
    // "Hola mundo" is 10 characters plus 10 blanks, 20 in all. It is written when the row is left.
    EXPECT_EQ(zonaTexto(3), QStringLiteral("Hola mundo") + QString(10, QLatin1Char(' ')));
    EXPECT_EQ(r.currentIndex().row(), 5);
    EXPECT_FALSE(ventana_->isSaved());
}

TEST_F(ZonasTest, TypedAndPastedCharactersOfCode128OrMoreBecomeBlanks)
{
    abrir();
    RejillaEditor &r = rejilla();
    // Typed é and Ñ become blanks: "Caf" plus é as a blank, the typed space and Ñ as a blank. That
    // is 6 characters, padded with 14 blanks.
    escribir(r, 0, kColTexto, QStringLiteral("Caf\u00e9 \u00d1"));
    QLineEdit *e = abrirCelda(r, 1, kColTexto);
    ASSERT_NE(e, nullptr);
    // The paste path applies the same rule: "Ñandú" becomes " and ", padded with 15 blanks.
    QGuiApplication::clipboard()->setText(QStringLiteral("\u00d1and\u00fa"));
    e->paste();
    QTest::keyClick(e, Qt::Key_Return);
    dejarFila(r, 4);
    EXPECT_EQ(zonaTexto(1), QStringLiteral("Caf   ") + QString(14, QLatin1Char(' ')));
    EXPECT_EQ(zonaTexto(2), QStringLiteral(" and ") + QString(15, QLatin1Char(' ')));
}

TEST_F(ZonasTest, StoredCyrillicStaysWhenAnotherCharacterIsTyped)
{
    // Cyrillic read from the file is kept, while the typed é becomes a blank. "Пожар1 " is 7
    // characters plus 13 blanks.
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = 'Пожар' WHERE Zona = 1")});
    abrir();
    RejillaEditor &r = rejilla();
    QLineEdit *e = abrirCelda(r, 0, kColTexto);
    ASSERT_NE(e, nullptr);
    e->end(false);
    teclear(e, QStringLiteral("1\u00e9"));
    QTest::keyClick(e, Qt::Key_Return);
    dejarFila(r, 3);
    EXPECT_EQ(zonaTexto(1), QStringLiteral("Пожар1 ") + QString(13, QLatin1Char(' ')));
}

TEST_F(ZonasTest, ACellLeftUnchangedKeepsItsStoredValue)
{
    // 25 characters with two leading blanks, longer than the cell allows. Leaving it unchanged
    // must not trim or cut it.
    const QString largo = QStringLiteral("  ABCDEFGHIJKLMNOPQRSTUVW");
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = ? WHERE Zona = 1").replace(QStringLiteral("?"), QLatin1Char('\'') + largo + QLatin1Char('\''))});
    abrir();
    RejillaEditor &r = rejilla();
    QLineEdit *e = abrirCelda(r, 0, kColTexto);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text(), largo.trimmed());
    dejarFila(r, 3);
    EXPECT_FALSE(r.editando());
    EXPECT_EQ(zonaTexto(1), largo);
    EXPECT_TRUE(ventana_->isSaved());
}

TEST_F(ZonasTest, ACharacterKeyAnywhereInTheGridCountsAsAChange)
{
    abrir();
    RejillaEditor &r = rejilla();
    ASSERT_TRUE(ventana_->isSaved());
    // The key lands on the locked zone column. It still clears the saved flag, but no edit opens.
    r.setCurrentIndex(r.model()->index(4, kColZona));
    QTest::keyClick(&r, Qt::Key_A);
    EXPECT_FALSE(ventana_->isSaved());
    EXPECT_EQ(r.model()->index(4, kColZona).data().toInt(), 5);
    EXPECT_FALSE(r.editando()) << "the zone column is locked";
    // Keys that type nothing do not count.
    ventana_->setSaved(true);
    QTest::keyClick(&r, Qt::Key_Down);
    EXPECT_TRUE(ventana_->isSaved());
}

TEST_F(ZonasTest, AChangeWithoutAKeyCountsAsAChangeToo)
{
    abrir();
    RejillaEditor &r = rejilla();
    QLineEdit *e = abrirCelda(r, 0, kColTexto);
    ASSERT_NE(e, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("Dropped"));
    e->paste();
    // Commits without any key reaching the grid, as a drop followed by a mouse click would.
    r.setCurrentIndex(r.model()->index(3, kColTexto));
    EXPECT_FALSE(ventana_->isSaved());
    EXPECT_EQ(zonaTexto(1), QStringLiteral("Dropped") + QString(13, QLatin1Char(' ')));
}

TEST_F(ZonasTest, ClosingPadsShortTextsWritesThemAndCountsItAsAChange)
{
    // An empty text and a short one, both shorter than the 20 characters the close pass pads to.
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = '' WHERE Zona = 1"),
              QStringLiteral("UPDATE Zonas SET txtzona = 'abc' WHERE Zona = 7")});
    abrir();
    ASSERT_TRUE(ventana_->isSaved());
    cerrar();
    EXPECT_FALSE(editor_->isVisible());
    EXPECT_EQ(zonaTexto(1), kBlancos20);
    // "abc" plus 17 blanks.
    EXPECT_EQ(zonaTexto(7), QStringLiteral("abc") + QString(17, QLatin1Char(' ')));
    // After closing, every row is exactly 20 characters long.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM Zonas WHERE length(txtzona) <> 20")).toInt(), 0);
    EXPECT_FALSE(ventana_->isSaved());
}

TEST_F(ZonasTest, ClosingWithEveryTextAtTwentyLeavesTheFlagAlone)
{
    // The template's texts are already 20 long, so closing must leave the file byte for byte as it
    // was.
    const QByteArray antes = contenido(copia());
    abrir();
    editor_->close(); // the close box
    EXPECT_FALSE(editor_->isVisible());
    EXPECT_TRUE(ventana_->isSaved());
    EXPECT_EQ(contenido(copia()), antes);
}

TEST_F(ZonasTest, ClosingStoresTheCellBeingEdited)
{
    abrir();
    QLineEdit *e = abrirCelda(rejilla(), 9, kColTexto);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, QStringLiteral("Sala"));
    cerrar();
    // The open cell's text is committed when the editor closes: "Sala" plus 16 blanks.
    EXPECT_EQ(zonaTexto(10), QStringLiteral("Sala") + QString(16, QLatin1Char(' ')));
    EXPECT_FALSE(ventana_->isSaved());
}

TEST_F(ZonasTest, ResizingBelowTheMinimumKeepsTheMinimum)
{
    TxtZonas &z = abrir();
    // 354 x 483 is the minimum size. A smaller resize keeps it, and a larger one is honoured.
    EXPECT_EQ(z.size(), QSize(354, 483));
    z.resize(267, 267);
    EXPECT_EQ(z.size(), QSize(354, 483));
    z.resize(700, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(z.size(), QSize(700, 800));
    RejillaEditor &r = rejilla();
    // The text column takes the width the zone column leaves.
    EXPECT_EQ(r.columnWidth(kColZona) + r.columnWidth(kColTexto), r.viewport()->width());
    // Salir follows the bottom-right corner, staying within 40 pixels of it.
    QPushButton *salir = pulsador("Salir");
    EXPECT_GT(salir->geometry().bottom(), 800 - 40);
    EXPECT_GT(salir->geometry().right(), 700 - 40);
}

TEST_F(ZonasTest, TheFirstCurrentRowIsDisplayRowEleven)
{
    abrir();
    RejillaEditor &r = rejilla();
    // Number of rows visible. Placing row 11 needs at least 12 to be shown.
    const int mostradas = r.rowAt(r.viewport()->height() - 1) - r.rowAt(0) + 1;
    ASSERT_GE(mostradas, 12) << "the window shows fewer rows than the rule needs";
    EXPECT_EQ(r.currentIndex().row(), 11);
    EXPECT_EQ(r.model()->headerData(11, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    // With fewer rows shown, the last one shown.
    r.setFixedHeight(r.horizontalHeader()->height() + r.rowHeight(0) * 5 + 2 * r.frameWidth());
    QCoreApplication::processEvents();
    const int arriba = r.rowAt(0);
    r.irAFilaMostrada(kFilaMostradaZonas);
    const int fila = r.currentIndex().row();
    EXPECT_EQ(r.rowAt(0), arriba) << "the grid did not scroll";
    EXPECT_LT(fila, arriba + 11);
    // The chosen row fits in the viewport, and the next row does not.
    EXPECT_LE(r.rowViewportPosition(fila) + r.rowHeight(fila), r.viewport()->height());
    EXPECT_GT(r.rowViewportPosition(fila + 1) + r.rowHeight(fila + 1), r.viewport()->height());
}

TEST_F(ZonasTest, SalirDisablesItselfAndCloses)
{
    abrir();
    QPushButton *salir = pulsador("Salir");
    ASSERT_TRUE(salir->isEnabled());
    cerrar();
    EXPECT_FALSE(salir->isEnabled());
    EXPECT_FALSE(editor_->isVisible());
}

TEST_F(ZonasTest, TheMenuEntryAndTheToolbarButtonOpenItModallyOverTheMainWindow)
{
    conectarEditores(*ventana_);
    // Both the menu entry and the toolbar button are checked. The modal hook clicks Salir, so
    // trigger() returns.
    for (QAction *a : {accion("ZonasTextos"), boton("zonas")}) {
        QString nombre;
        QWidget *owner = nullptr;
        AlAbrirseModal alAbrir([&](QWidget *w) {
            nombre = w->objectName();
            owner = w->parentWidget();
            w->findChild<QPushButton *>(QStringLiteral("Salir"))->click();
        });
        a->trigger();
        EXPECT_TRUE(alAbrir.visto());
        EXPECT_EQ(nombre, QStringLiteral("TxtZonas"));
        EXPECT_EQ(owner, ventana_.get());
    }
    // Nothing of the editor outlives it.
    for (const QString &c : QSqlDatabase::connectionNames())
        EXPECT_FALSE(c.startsWith(QStringLiteral("setvane.editor."))) << c.toStdString();
}

TEST_F(ZonasTest, PrintsEveryZoneWithDatedHeadersAndNumberedPages)
{
    // SQL concatenation gives each zone the text "Zona <n>".
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = 'Zona ' || Zona")});
    abrir();
    pulsador("Imprimir")->click();
    EXPECT_EQ(impresion_.preparaciones, 1);
    ASSERT_EQ(impresion_.archivos.size(), 1);
    EXPECT_TRUE(pulsador("Imprimir")->isEnabled());
    const QString pdf = textoPdf(impresion_.archivos[0]);
    // Pages are split on form feeds, and a trailing empty piece is dropped.
    QStringList paginas = pdf.split(QLatin1Char('\f'));
    if (paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    ASSERT_GE(paginas.size(), 2) << pdf.toStdString();
    for (int n = 0; n < paginas.size(); ++n) {
        SCOPED_TRACE(n + 1);
        const QString &pagina = paginas[n];
        // Each page starts with the dated header and carries the page number matching its
        // position.
        EXPECT_TRUE(pagina.trimmed().startsWith(QStringLiteral("05/03/2024 - Zone Listing"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("Zone Text"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("Page: %1\n").arg(n + 1))) << pagina.toStdString();
    }
    // A zone number may be printed with a leading blank for alignment.
    for (int zona = 1; zona <= 100; ++zona)
        EXPECT_TRUE(pdf.contains(QStringLiteral("\n%1 Zona %1\n").arg(zona)) ||
                    pdf.contains(QStringLiteral("\n %1 Zona %1\n").arg(zona)))
            << zona;
}

TEST_F(ZonasTest, PrintHeadersAndFootersFollowTheLanguageAndTheLocale)
{
    setIdioma(kRussian);
    // The German locale makes the header date use dots.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    abrir();
    pulsador("Imprimir")->click();
    ASSERT_EQ(impresion_.archivos.size(), 1);
    const QString pdf = textoPdf(impresion_.archivos[0]);
    EXPECT_TRUE(pdf.contains(QStringLiteral("05.03.2024 - ") + texto(1055, kRussian).trimmed())) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(texto(1056, kRussian) + QStringLiteral(" 1"))) << pdf.toStdString();
}

TEST_F(ZonasTest, CancelInThePageSetupPrintsNothing)
{
    // The page setup is refused, so no file is produced and Imprimir stays enabled.
    impresion_.aceptar = false;
    abrir();
    QPushButton *imprimir = pulsador("Imprimir");
    imprimir->click();
    EXPECT_EQ(impresion_.preparaciones, 1);
    EXPECT_TRUE(impresion_.archivos.isEmpty());
    EXPECT_TRUE(imprimir->isEnabled());
}

TEST_F(ZonasTest, AWriteTheDatabaseRefusesIsReportedOnceAndChangesNothing)
{
    abrir();
    QSqlDatabase otra = varnel::openExistingDatabase(copia(), QStringLiteral("prueba-cerrojo"));
    // BEGIN IMMEDIATE on a second connection holds the write lock, so the editor's write is
    // refused.
    ASSERT_TRUE(QSqlQuery(otra).exec(QStringLiteral("BEGIN IMMEDIATE")));
    const QByteArray antes = contenido(copia());
    RejillaEditor &r = rejilla();
    const QStringList mensajes = mensajesDurante([&] {
        escribir(r, 0, kColTexto, QStringLiteral("Bloqueada"));
        dejarFila(r, 2);
    });
    ASSERT_EQ(mensajes.size(), 1);
    // One message with the application title prefix. The database's error text includes "locked".
    EXPECT_TRUE(mensajes[0].startsWith(AppTitle() + QStringLiteral(" | ")));
    EXPECT_TRUE(mensajes[0].contains(QStringLiteral("locked"))) << mensajes[0].toStdString();
    EXPECT_EQ(contenido(copia()), antes);
    // The grid shows what the file holds, and the editor goes on.
    EXPECT_EQ(r.model()->index(0, kColTexto).data().toString(), kBlancos20);
    EXPECT_EQ(r.currentIndex().row(), 2);
    // Releases the lock and drops the handle before closeDatabase, so the connection can be
    // removed.
    QSqlQuery(otra).exec(QStringLiteral("ROLLBACK"));
    otra = QSqlDatabase();
    varnel::closeDatabase(QStringLiteral("prueba-cerrojo"));

    const QStringList despues = mensajesDurante([&] {
        escribir(r, 0, kColTexto, QStringLiteral("Libre"));
        dejarFila(r, 3);
    });
    // With the lock gone, the next edit writes normally: "Libre" plus 15 blanks.
    EXPECT_TRUE(despues.isEmpty());
    EXPECT_EQ(zonaTexto(1), QStringLiteral("Libre") + QString(15, QLatin1Char(' ')));
}

TEST_F(ZonasTest, AMissingWorkingCopyIsReportedAndTheEditorDoesNotOpen)
{
    ASSERT_TRUE(QFile::remove(copia()));
    TxtZonas z(ventana_->store(), ventana_.get());
    bool cargado = true;
    // cargar reports the missing file once and returns false.
    const QStringList mensajes = mensajesDurante([&] { cargado = z.cargar(); });
    EXPECT_FALSE(cargado);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(copia())) << "opening never creates a working copy";
}

TEST_F(ZonasTest, AClosingPassTheDatabaseRefusesLeavesFileAndFlagAsTheyWere)
{
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = 'abc' WHERE Zona IN (2, 50)")});
    abrir();
    QSqlDatabase otra = varnel::openExistingDatabase(copia(), QStringLiteral("prueba-cerrojo"));
    ASSERT_TRUE(QSqlQuery(otra).exec(QStringLiteral("BEGIN IMMEDIATE")));
    const QByteArray antes = contenido(copia());
    // The padding pass on close is refused under the lock. The editor still hides, and the flag,
    // the file and the unpadded "abc" stay as they were.
    const QStringList mensajes = mensajesDurante([&] { cerrar(); });
    EXPECT_EQ(mensajes.size(), 1);
    EXPECT_FALSE(editor_->isVisible());
    EXPECT_TRUE(ventana_->isSaved());
    QSqlQuery(otra).exec(QStringLiteral("ROLLBACK"));
    otra = QSqlDatabase();
    varnel::closeDatabase(QStringLiteral("prueba-cerrojo"));
    EXPECT_EQ(contenido(copia()), antes);
    EXPECT_EQ(zonaTexto(2), QStringLiteral("abc"));
}
