/*
 * Backs the editors' grids with a QSqlTableModel. cargar picks the table, the columns the table
 * actually has, a filter with bound values and a sort order. leerFilas reads rows through a
 * prepared query instead of the model's own select. Edits enter through setData: it normalises the
 * value, lets the comprobacion_ hook adjust other fields or cancel, and marks the row as edited.
 * guardarFilas writes the queued actions and the model's edits in one transaction, which rolls
 * back entirely on failure. The row header shows the current and edited marks, and database
 * failures are reported through errorBaseDatos.
 */
#include "ModeloRejilla.h"

#include "Numero.h"
#include "TraducirFormulario.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

namespace setvane {

namespace {

// Values as the grid compares them: numbers by value whatever their type, else by text.
bool mismoValor(const QVariant &a, const QVariant &b)
{
    // A null never equals a non-null. Two strings always compare as text, so "05" and "5" differ.
    // Otherwise, if both values read as numbers, they compare by numeric value.
    if (a.isNull() != b.isNull())
        return false;
    const auto na = varnel::leerNumero(a);
    const auto nb = varnel::leerNumero(b);
    const bool textoA = a.typeId() == QMetaType::QString;
    const bool textoB = b.typeId() == QMetaType::QString;
    if (na && nb && !(textoA && textoB))
        return *na == *nb;
    return a.toString() == b.toString();
}

// Marks of the row header: the current row and a row with edits not yet written.
const QString kMarcaActual = QStringLiteral("\u25B6");
// When a row is both current and edited, headerData shows the edited mark.
const QString kMarcaEditada = QStringLiteral("\u270E");

} // namespace

QString textoError(const QSqlError &error)
{
    const QString texto = error.text().trimmed();
    return texto.isEmpty() ? QStringLiteral("database error") : texto;
}

ModeloRejilla::ModeloRejilla(const QSqlDatabase &db, QObject *parent) : QSqlTableModel(parent, db)
{
    // guardarFilas and rellenarTextos still write with explicit submitAll calls.
    setEditStrategy(QSqlTableModel::OnRowChange);
}

bool ModeloRejilla::cargar(const QString &tabla, const QList<Columna> &columnas, const QString &filtro,
                           const QVariantList &valores, const QStringList &orden)
{
    tabla_ = tabla;
    filtro_ = filtro;
    valoresFiltro_ = valores;
    camposOrden_ = orden;
    columnas_.clear();
    orden_.clear();
    // setTable comes first, so fieldIndex resolves against the new table. columnas_ is keyed by
    // field index, and orden_ keeps the columns in the order given.
    setTable(tabla_);
    for (const Columna &c : columnas) {
        const int i = fieldIndex(c.campo);
        if (i < 0)
            continue; // older projects lack some fields: the column is simply not there
        Columna definida = c;
        if (definida.textoCabecera.isEmpty() && definida.cabecera > 0)
            definida.textoCabecera = QString::number(definida.cabecera);
        columnas_.insert(i, definida);
        orden_.append(i);
    }
    return leerFilas();
}

bool ModeloRejilla::cambiarFiltro(const QString &filtro, const QVariantList &valores)
{
    filtro_ = filtro;
    valoresFiltro_ = valores;
    return leerFilas();
}

bool ModeloRejilla::select()
{
    // Every select call, from anywhere, goes through leerFilas. The only exception is the base
    // select that leerFilas runs itself while leyendo_ is set.
    return leyendo_ ? QSqlTableModel::select() : leerFilas();
}

bool ModeloRejilla::leerFilas()
{
    // A re-read drops all edit marks, queued actions and the current row.
    editadas_.clear();
    pendientes_.clear();
    filaActual_ = -1;
    // The table model's own select forgets every row it kept, written ones included; with a
    // condition no row meets it reads nothing, and the rows come from the bound query below.
    // The columns stay as they are, and with them the grid's layout.
    leyendo_ = true;
    QSqlTableModel::setFilter(QStringLiteral("0"));
    const bool vacio = QSqlTableModel::select();
    // With the real filter restored, selectStatement builds the SQL from filtro_ and
    // orderByClause. An empty statement means the base select or the statement failed.
    QSqlTableModel::setFilter(filtro_);
    leyendo_ = false;
    const QString sql = vacio ? selectStatement() : QString();
    if (sql.isEmpty()) {
        emit errorBaseDatos(textoError(lastError()));
        return false;
    }
    QSqlQuery consulta(database());
    if (!consulta.prepare(sql)) {
        emit errorBaseDatos(textoError(consulta.lastError()));
        return false;
    }
    // Values are bound positionally, in order, so valoresFiltro_ must match the filter's
    // placeholders one for one.
    for (const QVariant &v : valoresFiltro_)
        consulta.addBindValue(v);
    if (!consulta.exec()) {
        emit errorBaseDatos(textoError(consulta.lastError()));
        return false;
    }
    QSqlQueryModel::setQuery(std::move(consulta));
    // Printing and the closing passes walk every row, not only those fetched for the screen.
    while (canFetchMore())
        fetchMore();
    return !lastError().isValid();
}

QString ModeloRejilla::orderByClause() const
{
    // The fields are the editor's own names, never a user's text; one the table lacks is left out.
    QStringList campos;
    // For example, order fields {"Zona", "Nombre"} on a table without Nombre give "ORDER BY"
    // followed by the driver-quoted Zona alone.
    for (const QString &campo : camposOrden_) {
        if (fieldIndex(campo) >= 0)
            campos << database().driver()->escapeIdentifier(campo, QSqlDriver::FieldName);
    }
    return campos.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + campos.join(QStringLiteral(", "));
}

const Columna *ModeloRejilla::columna(int indice) const
{
    const auto it = columnas_.constFind(indice);
    // Returns null for a field that cargar did not define. Such a cell shows plain data and is
    // never editable.
    return it == columnas_.cend() ? nullptr : &*it;
}

void ModeloRejilla::bloquear(const QString &campo, bool bloqueada)
{
    // Field names are stored in lower case, so locking is case-insensitive. The dataChanged signal
    // over the whole column makes views re-read its flags.
    if (bloqueada)
        bloqueadas_.insert(campo.toLower());
    else
        bloqueadas_.remove(campo.toLower());
    const int c = fieldIndex(campo);
    if (c >= 0 && rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

bool ModeloRejilla::bloqueada(const QString &campo) const
{
    return bloqueadas_.contains(campo.toLower());
}

QVariant ModeloRejilla::valor(int fila, const QString &campo) const
{
    const int c = fieldIndex(campo);
    if (c < 0)
        return {};
    return QSqlTableModel::data(index(fila, c), Qt::EditRole);
}

QVariantHash ModeloRejilla::valoresFila(int fila) const
{
    QVariantHash valores;
    const QSqlRecord r = record();
    for (int c = 0; c < r.count(); ++c)
        valores.insert(r.fieldName(c), QSqlTableModel::data(index(fila, c), Qt::EditRole));
    return valores;
}

bool ModeloRejilla::ponerValor(int fila, const QString &campo, const QVariant &valor)
{
    const int c = fieldIndex(campo);
    if (c < 0 || fila < 0 || fila >= rowCount())
        return false;
    // An equal value counts as success without a write, so the row is not marked as edited.
    if (mismoValor(this->valor(fila, campo), valor))
        return true;
    // interno_ makes flags return the base flags and setData pass straight to the base. This lets
    // the code write key, locked and choice cells that users cannot edit.
    interno_ = true;
    const bool ok = QSqlTableModel::setData(index(fila, c), valor, Qt::EditRole);
    interno_ = false;
    if (ok)
        marcarEditada(fila);
    return ok;
}

void ModeloRejilla::marcarEditada(int fila)
{
    // The header is refreshed only on a row's first edit.
    if (!editadas_.contains(fila)) {
        editadas_.insert(fila);
        emit headerDataChanged(Qt::Vertical, fila, fila);
    }
}

bool ModeloRejilla::guardarFilas()
{
    if (editadas_.isEmpty() && pendientes_.isEmpty())
        return true;
    const QSet<int> filas = editadas_;
    // A row's edit ends with its texts at the panel's width.
    for (const int fila : filas) {
        for (auto it = columnas_.cbegin(); it != columnas_.cend(); ++it) {
            if (it->tipo == TipoColumna::Texto)
                ponerValor(fila, it->campo, rellenarTexto(valor(fila, it->campo).toString()));
        }
    }
    // The queued actions are taken out before the write, so each runs at most once, whatever the
    // outcome.
    const auto pendientes = std::exchange(pendientes_, {});
    // The queued actions run before the model's row edits, inside the same transaction.
    return enTransaccion(
        [&](QSqlError &error) {
            QSqlDatabase db = database();
            for (const auto &accion : pendientes) {
                if (!accion(db, error))
                    return false;
            }
            if (!QSqlTableModel::submitAll()) {
                error = lastError();
                return false;
            }
            return true;
        },
        filas);
}

bool ModeloRejilla::rellenarTextos(const QString &campo)
{
    // Outstanding edits are written first, so submitAll below carries only the padding.
    if (!guardarFilas())
        return false;
    QSet<int> filas;
    const bool ok = enTransaccion(
        [&](QSqlError &error) {
            for (int fila = 0; fila < rowCount(); ++fila) {
                const QString texto = valor(fila, campo).toString();
                if (rellenarTexto(texto) == texto)
                    continue;
                filas.insert(fila);
                // One row at a time: the model holds the edits of one row only.
                if (!ponerValor(fila, campo, rellenarTexto(texto)) || !QSqlTableModel::submitAll()) {
                    error = lastError();
                    return false;
                }
                // Returns true only when at least one row was padded and every write succeeded. No
                // change and a failure both give false.
                editadas_.remove(fila);
            }
            return true;
        },
        filas);
    return ok && !filas.isEmpty();
}

bool ModeloRejilla::enTransaccion(const std::function<bool(QSqlError &)> &escritura, const QSet<int> &filas)
{
    QSqlDatabase db = database();
    QSqlError error;
    // A failed begin skips the write but still takes the failure path below.
    bool ok = db.transaction();
    if (!ok)
        error = db.lastError();
    if (ok)
        ok = escritura(error);
    if (ok && !db.commit()) {
        ok = false;
        error = db.lastError();
    }
    // `filas` may have grown while the write ran.
    const QSet<int> tocadas = filas + editadas_;
    editadas_.clear();
    if (!ok) {
        db.rollback();
        // revertAll drops the model's cached edits. selectRow re-reads each touched row from the
        // database.
        revertAll();
        // Rows already sent within the transaction show what the file holds again.
        for (const int fila : tocadas)
            selectRow(fila);
    }
    // The edit marks of every touched row were cleared above, so their headers are redrawn.
    for (const int fila : tocadas)
        emit headerDataChanged(Qt::Vertical, fila, fila);
    if (!ok)
        emit errorBaseDatos(textoError(error));
    return ok;
}

void ModeloRejilla::setFilaActual(int fila)
{
    // -1 means no current row. Each header refresh only happens for an index within rowCount.
    if (fila == filaActual_)
        return;
    const int anterior = filaActual_;
    filaActual_ = fila;
    if (anterior >= 0 && anterior < rowCount())
        emit headerDataChanged(Qt::Vertical, anterior, anterior);
    if (fila >= 0 && fila < rowCount())
        emit headerDataChanged(Qt::Vertical, fila, fila);
}

QVariant ModeloRejilla::data(const QModelIndex &index, int role) const
{
    const Columna *c = columna(index.column());
    // The estilo hook is tried first for defined columns; an invalid result falls through to the
    // defaults.
    if (c && estilo) {
        const QVariant v = estilo(index, role);
        if (v.isValid())
            return v;
    }
    // A yes/no cell is checked for any non-zero number. It has no display text, so only the
    // checkbox shows.
    if (c && c->tipo == TipoColumna::SiNo) {
        if (role == Qt::CheckStateRole) {
            const auto n = varnel::leerNumero(QSqlTableModel::data(index, Qt::EditRole));
            return (n && *n != 0) ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole)
            return {};
    }
    if (c && c->centrada && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QSqlTableModel::data(index, role);
}

Qt::ItemFlags ModeloRejilla::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QSqlTableModel::flags(index);
    // Empty flags, as for an invalid index, are returned unchanged.
    if (interno_ || !f)
        return f;
    const Columna *c = columna(index.column());
    bool editable = f.testFlag(Qt::ItemIsEditable);
    f &= ~Qt::ItemIsEditable;
    // A cell can be edited only if its column is defined, not locked, and not refused by
    // celdaBloqueada, and its type allows it. Keys are never editable, choices only if the column
    // says so, and yes/no cells become user-checkable instead. Numbers and texts keep the base
    // editability.
    if (!c || bloqueada(c->campo) || (celdaBloqueada && celdaBloqueada(index)))
        return f;
    switch (c->tipo) {
    case TipoColumna::Clave:
        editable = false;
        break;
    case TipoColumna::Eleccion:
        editable = editable && c->editable;
        break;
    case TipoColumna::SiNo:
        if (editable)
            f |= Qt::ItemIsUserCheckable;
        editable = false;
        break;
    case TipoColumna::Numero:
    case TipoColumna::Texto:
        break;
    }
    return editable ? f | Qt::ItemIsEditable : f;
}

bool ModeloRejilla::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (interno_)
        return QSqlTableModel::setData(index, value, role);
    const Columna *c = columna(index.column());
    if (!c || !index.isValid())
        return false;
    QVariant nuevo = value;
    // A checkbox click is accepted only on user-checkable cells and becomes 1 or 0. Any other role
    // must be EditRole on an editable cell.
    if (c->tipo == TipoColumna::SiNo && role == Qt::CheckStateRole) {
        if (!flags(index).testFlag(Qt::ItemIsUserCheckable))
            return false;
        nuevo = value.toInt() == Qt::Checked ? 1 : 0;
    } else if (role != Qt::EditRole || !flags(index).testFlag(Qt::ItemIsEditable)) {
        return false;
    }
    const int fila = index.row();
    emit antesDeGuardar(fila, c->campo);

    CambioCelda cambio;
    cambio.campo = c->campo;
    cambio.anterior = valor(fila, c->campo);
    // The hook gets the previous value and a snapshot of the whole row. It may change other
    // fields, set a message, cancel, or queue alGuardar actions.
    cambio.fila = valoresFila(fila);
    switch (c->tipo) {
    case TipoColumna::Numero:
        // A numeric value passes through comprobarRango only if the column has a range.
        if (c->rango)
            nuevo = comprobarRango(nuevo, *c->rango);
        break;
    case TipoColumna::Texto:
        nuevo = rellenarTexto(nuevo.toString());
        break;
    case TipoColumna::SiNo: {
        const auto n = varnel::leerNumero(nuevo);
        nuevo = (n && *n != 0) ? 1 : 0;
        break;
    }
    case TipoColumna::Eleccion:
    case TipoColumna::Clave:
        break;
    }
    cambio.nuevo = nuevo;
    if (comprobacion_)
        comprobacion_(cambio);
    // The message is sent before the cancel check, so a cancelling check can still explain itself.
    if (cambio.mensaje)
        emit mensajeSolicitado(cambio.mensaje);
    if (cambio.cancelar)
        return false;

    // Queued actions count as a change even when no value differs. Other fields are applied first,
    // skipping the edited field by a case-insensitive name match. The edited field is applied
    // last.
    bool cambiado = !cambio.alGuardar.isEmpty();
    for (auto it = cambio.fila.cbegin(); it != cambio.fila.cend(); ++it) {
        if (it.key().compare(c->campo, Qt::CaseInsensitive) == 0)
            continue;
        if (!mismoValor(valor(fila, it.key()), it.value())) {
            ponerValor(fila, it.key(), it.value());
            cambiado = true;
        }
    }
    if (!mismoValor(cambio.anterior, cambio.nuevo)) {
        ponerValor(fila, c->campo, cambio.nuevo);
        cambiado = true;
    }
    // Queued actions wait for the next guardarFilas, where they run inside its transaction.
    pendientes_ += cambio.alGuardar;
    if (cambiado) {
        marcarEditada(fila);
        emit valorCambiado(fila, c->campo);
    }
    // An edit that is not cancelled returns true even when nothing changed.
    return true;
}

QVariant ModeloRejilla::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole) {
            if (editadas_.contains(section))
                return kMarcaEditada;
            return section == filaActual_ ? kMarcaActual : QString();
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QSqlTableModel::headerData(section, orientation, role);
    }
    const Columna *c = columna(section);
    if (c) {
        if (role == Qt::DisplayRole)
            return c->textoCabecera;
        // Gives the string table id for translation, or no value when the column has no id.
        if (role == kTextIdRole)
            return c->cabecera > 0 ? QVariant(c->cabecera) : QVariant();
    }
    return QSqlTableModel::headerData(section, orientation, role);
}

bool ModeloRejilla::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // For defined columns the text is kept in the Columna, so it lasts across re-reads. Other
    // headers go to the base model.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && columnas_.contains(section)) {
        columnas_[section].textoCabecera = value.toString();
        emit headerDataChanged(orientation, section, section);
        return true;
    }
    return QSqlTableModel::setHeaderData(section, orientation, value, role);
}

} // namespace setvane
