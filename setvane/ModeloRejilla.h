#pragma once
// The data of one editing grid: the rows of one table (or of a filtered, ordered part of it) of
// the project's working copy, bound for editing. Rows are never added or deleted. An edited
// value passes its column's rule and then the editor's check before the model holds it; the
// edited row is written to the working copy as a whole, in one transaction, when the grid asks
// (the user left the row, the window closes). A row the database refuses is taken back to what
// the file holds and reported once.
#include "ReglasEditor.h"
#include "ValueItemsDelegate.h"

#include <QSqlError>
#include <QSqlTableModel>
#include <QSet>
#include <QVariantHash>
#include <functional>
#include <optional>

namespace setvane {

enum class TipoColumna {
    Clave,    // shown, locked
    Numero,   // range check (when the column has a range; else the editor's check decides)
    Texto,    // typed-text filter and fixed-width fill
    Eleccion, // shown through value items; picked from a drop-down where editable
    SiNo,     // a check box: any non-zero value is ticked; stores 1 or 0
};

struct Columna {
    QString campo;
    TipoColumna tipo = TipoColumna::Clave;
    int cabecera = 0;           // base id of the header; 0: `textoCabecera` as it is
    QString textoCabecera;
    int anchoTwips = 0;         // width as designed (15 twips a pixel); 0: the grid's default
    std::optional<RangoNumero> rango;
    QList<ValueItem> valores;   // choice columns
    bool editable = true;       // choice columns: whether the drop-down is offered
    bool oculta = false;
    bool boton = false;         // a "..." button in the cell
    bool centrada = false;
    bool anchoFijo = false;     // the user cannot resize it
    bool llenaAncho = false;    // takes the width the other columns leave

    static Columna de(TipoColumna tipo, const QString &campo, int cabecera, int anchoTwips)
    {
        Columna c;
        c.tipo = tipo;
        c.campo = campo;
        c.cabecera = cabecera;
        c.anchoTwips = anchoTwips;
        return c;
    }
    static Columna numero(const QString &campo, int cabecera, int anchoTwips, std::optional<RangoNumero> rango)
    {
        Columna c = de(TipoColumna::Numero, campo, cabecera, anchoTwips);
        c.rango = rango;
        return c;
    }
};

// A value about to be stored, as the editor's check sees it.
struct CambioCelda {
    QString campo;
    QVariant anterior;
    QVariant nuevo;          // after the column's rule; the check may correct it
    QVariantHash fila;       // the row as the grid holds it; the check may set other fields
    bool cancelar = false;   // the cell keeps its old value and nothing of the row changes
    int mensaje = 0;         // a message of the string table to show, 0 for none
    // Statements to run in the same transaction as the row's write.
    QList<std::function<bool(QSqlDatabase &, QSqlError &)>> alGuardar;
};
using Comprobacion = std::function<void(CambioCelda &)>;

class ModeloRejilla : public QSqlTableModel {
    Q_OBJECT
public:
    ModeloRejilla(const QSqlDatabase &db, QObject *parent = nullptr);

    // Binds the model to `tabla`. `filtro` is a condition with "?" for each of `valores`, bound
    // when the rows are read; `orden` the fields the rows are ordered by, in turn (empty: stored
    // order). Columns whose field the table lacks are left out. False when the rows cannot be
    // read.
    bool cargar(const QString &tabla, const QList<Columna> &columnas, const QString &filtro = {},
                const QVariantList &valores = {}, const QStringList &orden = {});
    // Reads the rows again with another bound condition (the same table and columns).
    bool cambiarFiltro(const QString &filtro, const QVariantList &valores);

    void setComprobacion(Comprobacion c) { comprobacion_ = std::move(c); }

    // The definition of a model column, or nullptr for a column no editor shows.
    const Columna *columna(int indice) const;
    int indiceCampo(const QString &campo) const { return fieldIndex(campo); }
    QList<int> columnasDefinidas() const { return orden_; }
    // Column-wide locks on top of the kinds.
    void bloquear(const QString &campo, bool bloqueada);
    bool bloqueada(const QString &campo) const;

    // The value of a field of a row, as the grid holds it (pending edits included).
    QVariant valor(int fila, const QString &campo) const;
    QVariantHash valoresFila(int fila) const;
    // Holds a value without the checks (a closing pass, say). The row is then written with
    // the next guardarFilas().
    bool ponerValor(int fila, const QString &campo, const QVariant &valor);

    // Whether some row holds edits not yet written, and whether this one does.
    bool hayEdiciones() const { return !editadas_.isEmpty() || !pendientes_.isEmpty(); }
    bool filaEditada(int fila) const { return editadas_.contains(fila); }
    // Writes every row the model holds edits for, padding its texts first, in one transaction.
    // On a refusal the rows go back to what the file holds and errorBaseDatos is emitted.
    bool guardarFilas();
    // Fills every text of the field shorter than the panel's width and writes those rows, all
    // in one transaction. True when texts were filled and written.
    bool rellenarTextos(const QString &campo);

    // The row the grid shows as current, for the row header's mark.
    void setFilaActual(int fila);

    // Styles an editor adds (bold, background) per cell.
    std::function<QVariant(const QModelIndex &, int role)> estilo;
    // Cells an editor locks one by one, on top of the kinds and the column locks.
    std::function<bool(const QModelIndex &)> celdaBloqueada;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    bool select() override;
    QString orderByClause() const override;
    // Rows are written only through guardarFilas(): a closing editor does not write its row, and
    // Escape in a cell drops that cell's typing only.
    bool submit() override { return true; }
    void revert() override {}

signals:
    // An edited value is about to be stored (before any rule).
    void antesDeGuardar(int fila, const QString &campo);
    // A stored value differs from what the cell held.
    void valorCambiado(int fila, const QString &campo);
    void mensajeSolicitado(int baseId);
    void errorBaseDatos(const QString &texto);

private:
    bool leerFilas();
    // Runs a write in one transaction; on a refusal everything goes back, the rows show what
    // the file holds and the error is reported.
    bool enTransaccion(const std::function<bool(QSqlError &)> &escritura, const QSet<int> &filas);
    void marcarEditada(int fila);

    QHash<int, Columna> columnas_;   // by model column
    QList<int> orden_;               // model columns in the editor's order
    QSet<QString> bloqueadas_;
    Comprobacion comprobacion_;
    QString tabla_;
    QString filtro_;
    QVariantList valoresFiltro_;
    QStringList camposOrden_;
    QList<std::function<bool(QSqlDatabase &, QSqlError &)>> pendientes_;
    QSet<int> editadas_;
    int filaActual_ = -1;
    bool interno_ = false;
    bool leyendo_ = false;
};

// The text of a database error as a message shows it.
QString textoError(const QSqlError &error);

} // namespace setvane
