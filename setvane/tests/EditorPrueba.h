#pragma once
// Shared ground of the section editors' tests: a main window with a project open (a copy of
// the template), printing to PDF files, reading the working copy through a connection of the
// test's own, and driving the grid's cells.
#include "ImpresionRejilla.h"
#include "RejillaEditor.h"
#include "VentanaEditor.h"
#include "VentanaPrueba.h"

#include <QLineEdit>
#include <QPrinter>
#include <memory>

namespace setvane::prueba {

// Prints into numbered PDF files and counts the page-setup steps; the date is fixed.
struct ImpresionPdf : ServicioImpresion {
    QString carpeta;
    QStringList archivos;
    int preparaciones = 0;
    bool aceptar = true;
    bool impresora = true;
    QDate fecha{2024, 3, 5};

    bool prepararPaginas(QPrinter &, QWidget *) override
    {
        ++preparaciones;
        return aceptar;
    }
    bool hayImpresora() const override { return impresora; }
    void antesDeDocumento(QPrinter &p) override
    {
        const QString archivo = QStringLiteral("%1/doc%2.pdf").arg(carpeta).arg(archivos.size() + 1);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(archivo);
        archivos << archivo;
    }
    QDate hoy() const override { return fecha; }
};

// The text of a PDF file, each run of blanks made one blank; pages end with "\f".
QString textoPdf(const QString &archivo);

// Types each character as a key press that carries it, accented and Cyrillic letters too.
void teclear(QWidget *destino, const QString &texto);

class EditorTest : public VentanaTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The working copy of the open project.
    QString copia() const { return ventana_->store().RutaProyecto(); }
    // Runs statements on the working copy through a connection of the test's own.
    void ejecutar(const QStringList &sentencias);
    // The first column of every row a query gives, on the working copy.
    QVariantList columna(const QString &sql, const QVariantList &valores = {});
    QVariant valor(const QString &sql, const QVariantList &valores = {});

    // Opens the cell's editor (a line edit), types `texto` into it and stores it (Return).
    QLineEdit *abrirCelda(RejillaEditor &rejilla, int fila, int columna);
    void escribir(RejillaEditor &rejilla, int fila, int columna, const QString &texto);
    // Moves the current cell to another row, which writes the row left.
    void dejarFila(RejillaEditor &rejilla, int fila);

    // Makes an editor over the main window, loads it and shows it.
    template <typename Ventana, typename... Args>
    std::unique_ptr<Ventana> cargarEditor(Args... args)
    {
        auto v = std::make_unique<Ventana>(args..., ventana_->store(), ventana_.get());
        EXPECT_TRUE(v->cargar());
        v->show();
        procesar();
        return v;
    }
    // Lets the event loop run a few rounds (layouts, queued messages).
    static void procesar();
    // The model column of a field of the grid.
    static int col(RejillaEditor &r, const char *campo) { return r.modelo()->indiceCampo(QLatin1String(campo)); }

    // The message boxes that came up while a step ran, each answered with its default button.
    QStringList mensajesDurante(const std::function<void()> &paso);

    ImpresionPdf impresion_;
    QTemporaryDir pdfs_;
    QLocale localeAntes_;
};

} // namespace setvane::prueba
