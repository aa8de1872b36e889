/*
 * These are the helpers behind EditorTest. SetUp sends printing to PDF files in a temporary
 * folder, shortens the editors' busy wait and fixes a UK English locale before the main window
 * starts with a project; TearDown undoes each of these. Test reads use their own named connection
 * to the working copy, opened and closed for each query. The cell helpers open a grid cell's line
 * edit, send key events and commit with Return, while mensajesDurante polls for modal message
 * boxes during a step and answers them.
 */
#include "EditorPrueba.h"

#include "Database.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QKeyEvent>
#include <QTest>

namespace setvane::prueba {

QString textoPdf(const QString &archivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), archivo, QStringLiteral("-")});
    // The tool gets up to 30 s. A missing, slow or failing pdftotext yields a marker text that no
    // expectation matches.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // Runs of spaces and tabs become one blank, so expectations do not depend on the column
    // padding of -layout; newlines and form feeds stay.
    static const QRegularExpression blancos(QStringLiteral("[ \\t]+"));
    texto.replace(blancos, QStringLiteral(" "));
    return texto;
}

void teclear(QWidget *destino, const QString &texto)
{
    for (const QChar c : texto) {
        // ASCII characters use their upper-case code, which matches Qt's letter key codes. Any
        // other character, such as é, gets Key_unknown and travels only in the event's text.
        const int tecla = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent pulsada(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(destino, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(c));
        QApplication::sendEvent(destino, &soltada);
    }
}

void EditorTest::SetUp()
{
    VentanaTest::SetUp();
    ASSERT_TRUE(pdfs_.isValid());
    impresion_.carpeta = pdfs_.path();
    setServicioImpresion(&impresion_);
    // A short busy wait keeps the tests' waits on locks brief; TearDown restores 2000.
    setEsperaOcupadoEditores(100);
    localeAntes_ = QLocale();
    // A fixed locale makes number and date formats, the printed date among them, the same on every
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    arrancar();
    proyectoAbierto();
}

void EditorTest::TearDown()
{
    QLocale::setDefault(localeAntes_);
    setServicioImpresion(nullptr);
    setEsperaOcupadoEditores(2000);
    VentanaTest::TearDown();
}

void EditorTest::ejecutar(const QStringList &sentencias)
{
    ASSERT_TRUE(fixtures::execute(copia(), sentencias));
}

QVariantList EditorTest::columna(const QString &sql, const QVariantList &valores)
{
    QVariantList filas;
    {
        // The connection is opened and closed on every call under one name, so none lingers
        // between queries.
        QSqlDatabase db = varnel::openExistingDatabase(copia(), QStringLiteral("prueba-lectura"));
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        while (q.next())
            filas << q.value(0);
    }
    // The connection is closed only after the scope has destroyed the database and query handles.
    varnel::closeDatabase(QStringLiteral("prueba-lectura"));
    return filas;
}

QVariant EditorTest::valor(const QString &sql, const QVariantList &valores)
{
    const QVariantList filas = columna(sql, valores);
    // A query that gives no row yields a null QVariant.
    return filas.isEmpty() ? QVariant() : filas.first();
}

QLineEdit *EditorTest::abrirCelda(RejillaEditor &rejilla, int fila, int columna)
{
    const QModelIndex i = rejilla.model()->index(fila, columna);
    rejilla.setCurrentIndex(i);
    rejilla.edit(i);
    auto *editor = qobject_cast<QLineEdit *>(rejilla.indexWidget(i));
    EXPECT_NE(editor, nullptr) << "no line edit in row " << fila << " column " << columna;
    return editor;
}

void EditorTest::escribir(RejillaEditor &rejilla, int fila, int columna, const QString &texto)
{
    QLineEdit *editor = abrirCelda(rejilla, fila, columna);
    // abrirCelda has already recorded the failure; returning here avoids using a null editor.
    if (!editor)
        return;
    // The old text is selected so that the typed text replaces it.
    editor->selectAll();
    teclear(editor, texto);
    QTest::keyClick(editor, Qt::Key_Return);
}

void EditorTest::dejarFila(RejillaEditor &rejilla, int fila)
{
    // The current column is kept, or column 0 is used when no cell is current.
    const int columna = rejilla.currentIndex().isValid() ? rejilla.currentIndex().column() : 0;
    rejilla.setCurrentIndex(rejilla.model()->index(fila, columna));
}

void EditorTest::procesar()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QStringList EditorTest::mensajesDurante(const std::function<void()> &paso)
{
    QStringList textos;
    QTimer vigia;
    // The timer fires every 5 ms. A message box opened by paso runs its own event loop, in which
    // the timer still fires and answers the box, so paso can return.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            textos << caja->windowTitle() + QStringLiteral(" | ") + caja->text();
            EXPECT_EQ(caja->icon(), QMessageBox::Warning);
            // The box is answered with its default button if it has one, otherwise with Ok.
            caja->done(caja->defaultButton() ? caja->standardButton(caja->defaultButton()) : QMessageBox::Ok);
        }
    });
    vigia.start(5);
    paso();
    // Messages a check asks for come up once the cell editor has gone.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    vigia.stop();
    return textos;
}

} // namespace setvane::prueba
