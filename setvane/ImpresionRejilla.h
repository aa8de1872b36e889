#pragma once
// Printing the editors' grids. Each grid prints as a document of its own: on every page a
// header with the date and the editor's title, the column headers, and a centred footer with
// the page number. The printer, the page-setup step and the date come from one small service,
// which tests replace with one that writes PDF files.
#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>

class QPrinter;
class QWidget;

namespace setvane {

class RejillaEditor;

inline constexpr int kStrPagina = 1056; // "Page:"

class ServicioImpresion {
public:
    virtual ~ServicioImpresion() = default;
    // The page-setup step: printer, paper and margins, set on `impresora`. False when cancelled.
    virtual bool prepararPaginas(QPrinter &impresora, QWidget *owner) = 0;
    // Whether the system has a printer to print on without asking.
    virtual bool hayImpresora() const = 0;
    // Called before each document goes to `impresora`.
    virtual void antesDeDocumento(QPrinter &impresora) { (void)impresora; }
    // Today, as the print headers show it.
    virtual QDate hoy() const = 0;
};

// The service in use: the system's printers and clock unless a test set another.
ServicioImpresion &servicioImpresion();
void setServicioImpresion(ServicioImpresion *servicio); // nullptr: the system's again

// What a printed table holds: its column headers with relative widths and alignments, and
// the texts of its cells, row by row.
struct TablaImpresa {
    struct ColumnaImpresa {
        QString cabecera;
        int ancho = 1;
        bool centrada = false;
    };
    QList<ColumnaImpresa> columnas;
    QList<QStringList> filas;
};

// A grid as it prints: every row of its model with its shown columns, their headers and widths.
TablaImpresa tablaDeRejilla(const RejillaEditor &rejilla);

// One grid (or a table built for printing) and the title of its pages.
struct DocumentoRejilla {
    DocumentoRejilla(const RejillaEditor *r, QString t, QString s = QStringLiteral("  - "))
        : rejilla(r), titulo(std::move(t)), separador(std::move(s))
    {
    }
    DocumentoRejilla(TablaImpresa t, QString titulo_) : titulo(std::move(titulo_)), tabla(std::move(t)) {}

    const RejillaEditor *rejilla = nullptr;
    QString titulo;
    QString separador = QStringLiteral("  - "); // between the date and the title
    TablaImpresa tabla;                          // printed when there is no grid
};

// The header line of a page: the date of `fecha` in the default locale's pattern, the
// separator and the title.
QString cabeceraPagina(QDate fecha, const DocumentoRejilla &documento);

// Prints the document's grid (or its table). False when the printer could not be started.
bool imprimirRejilla(QPrinter &impresora, const DocumentoRejilla &documento, QDate fecha);

} // namespace setvane
