/*
 * Prints grids page by page with QPainter. tablaDeRejilla copies a grid's shown columns and
 * displayed cell texts into a TablaImpresa. imprimirRejilla spreads those columns over the page
 * width in proportion to their widths. On each page it draws the header line, the shaded column
 * headings, as many rows as fit and a numbered footer. servicioImpresion gives the service set by
 * a test, or else a static one using the print dialog, the default printer and today's date.
 */
#include "ImpresionRejilla.h"

#include "ReglasEditor.h"
#include "RejillaEditor.h"
#include "StringTable.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace setvane {

namespace {

class ImpresionSistema : public ServicioImpresion {
public:
    bool prepararPaginas(QPrinter &impresora, QWidget *owner) override
    {
        QPrintDialog dialogo(&impresora, owner);
        return dialogo.exec() == QDialog::Accepted;
    }
    // A null default printer means none is set up on the system.
    bool hayImpresora() const override { return !QPrinterInfo::defaultPrinter().isNull(); }
    QDate hoy() const override { return QDate::currentDate(); }
};

ServicioImpresion *g_servicio = nullptr;

} // namespace

ServicioImpresion &servicioImpresion()
{
    static ImpresionSistema sistema;
    // The system service is a function-local static, so it still exists while a test service is
    // set and returns once that is cleared.
    return g_servicio ? *g_servicio : sistema;
}

void setServicioImpresion(ServicioImpresion *servicio)
{
    // The service is not owned here: the caller keeps it alive until it sets another or nullptr.
    g_servicio = servicio;
}

QString cabeceraPagina(QDate fecha, const DocumentoRejilla &documento)
{
    return fechaImpresion(fecha, QLocale()) + documento.separador + documento.titulo;
}

TablaImpresa tablaDeRejilla(const RejillaEditor &rejilla)
{
    TablaImpresa tabla;
    const ModeloRejilla *modelo = rejilla.modelo();
    if (!modelo)
        return tabla;
    // Only shown columns print, in the order columnasMostradas gives, in both the headings and the
    // rows.
    const QList<int> columnas = rejilla.columnasMostradas();
    for (const int c : columnas) {
        const Columna *def = modelo->columna(c);
        // Widths are at least 1 so even a zero-width column gets a share. Centred columns and
        // yes/no columns print centred.
        tabla.columnas.append({modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                               qMax(1, rejilla.columnWidth(c)),
                               def && (def->centrada || def->tipo == TipoColumna::SiNo)});
    }
    for (int fila = 0; fila < modelo->rowCount(); ++fila) {
        QStringList celdas;
        for (const int c : columnas)
            celdas << rejilla.textoCelda(fila, c);
        tabla.filas.append(celdas);
    }
    return tabla;
}

bool imprimirRejilla(QPrinter &impresora, const DocumentoRejilla &documento, QDate fecha)
{
    // A grid without a model prints nothing and returns false; a document without a grid prints
    // its own table.
    if (documento.rejilla && !documento.rejilla->modelo())
        return false;
    const TablaImpresa tabla = documento.rejilla ? tablaDeRejilla(*documento.rejilla) : documento.tabla;
    QPainter p;
    if (!p.begin(&impresora))
        return false;

    QFont letra(QStringLiteral("DejaVu Sans"));
    letra.setPointSizeF(9);
    QFont negrita = letra;
    negrita.setBold(true);
    p.setFont(letra);
    const QFontMetricsF fm(letra, &impresora);
    const qreal alto = fm.height() * 1.35;
    const qreal margen = fm.height() * 0.3;
    // Drawing coordinates are device pixels at the printer's resolution, with the origin at the
    // paintable area's corner.
    const QRectF pagina(QPointF(0, 0), impresora.pageLayout().paintRectPixels(impresora.resolution()).size());

    // Relative widths of the columns, stretched over the page's width.
    qreal total = 0;
    for (const TablaImpresa::ColumnaImpresa &c : tabla.columnas)
        total += qMax(1, c.ancho);
    QList<qreal> anchos;
    for (const TablaImpresa::ColumnaImpresa &c : tabla.columnas)
        anchos.append(total > 0 ? pagina.width() * qMax(1, c.ancho) / total : 0);

    const QString cabecera = cabeceraPagina(fecha, documento);
    const QString textoPagina = text(kStrPagina).value_or(QString());
    const int filas = int(tabla.filas.size());
    const qreal arribaFilas = alto * 2.5;
    const qreal abajoFilas = pagina.height() - alto * 1.5;
    // Rows lie between 2.5 row heights from the top, below the header and headings, and 1.5 from
    // the bottom, above the footer. Example: row height 20 on a page 1000 high gives (970 - 50) /
    // 20 = 46 rows. Even a tiny page gets at least one row.
    const int porPagina = qMax(1, int((abajoFilas - arribaFilas) / alto));

    auto celda = [&](qreal x, qreal y, qreal ancho, const QString &texto, const QFont &f, int alineacion) {
        const QRectF r(x, y, ancho, alto);
        p.drawRect(r);
        p.setFont(f);
        const QRectF dentro = r.adjusted(margen, 0, -margen, 0);
        // Text too long for its cell is cut with an ellipsis on the right, measured in the cell's
        // own font and inside its margins.
        p.drawText(dentro, alineacion | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(f, &impresora).elidedText(texto, Qt::ElideRight, dentro.width()));
    };

    int numero = 0;
    int fila = 0;
    // As a do-while, an empty table still prints one page with its header, headings and footer.
    do {
        if (numero > 0)
            impresora.newPage();
        ++numero;
        p.setPen(Qt::black);
        p.setFont(letra);
        p.drawText(QRectF(0, 0, pagina.width(), alto), Qt::AlignLeft | Qt::AlignVCenter, cabecera);
        qreal x = 0;
        const qreal yCabeceras = alto * 1.5;
        for (int i = 0; i < tabla.columnas.size(); ++i) {
            p.fillRect(QRectF(x, yCabeceras, anchos[i], alto), QColor(224, 224, 224));
            celda(x, yCabeceras, anchos[i], tabla.columnas[i].cabecera, negrita, Qt::AlignLeft);
            x += anchos[i];
        }
        qreal y = arribaFilas;
        // fila carries over between pages, so each page continues where the last one stopped.
        for (int k = 0; k < porPagina && fila < filas; ++k, ++fila) {
            x = 0;
            const QStringList &celdas = tabla.filas[fila];
            for (int i = 0; i < tabla.columnas.size(); ++i) {
                // value(i) gives an empty string when a row has fewer cells than there are
                // columns.
                celda(x, y, anchos[i], celdas.value(i), letra,
                      tabla.columnas[i].centrada ? Qt::AlignHCenter : Qt::AlignLeft);
                x += anchos[i];
            }
            y += alto;
        }
        p.setFont(letra);
        p.drawText(QRectF(0, pagina.height() - alto, pagina.width(), alto), Qt::AlignHCenter | Qt::AlignVCenter,
                   textoPagina + QLatin1Char(' ') + QString::number(numero));
    } while (fila < filas);
    // The result is whether the painter ended without error.
    return p.end();
}

} // namespace setvane
