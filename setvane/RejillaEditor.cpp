/*
 * Implements the grid's cell delegate and its table view. DelegadoRejilla builds an editor for
 * each column kind, loads it from the model's edit role, and writes back only what the user
 * changed; it keeps the pre-edit text and the opening choice as editor properties. RejillaEditor
 * installs one delegate per defined column and re-applies the column layout after each model
 * reset. It writes edited rows when the current row changes or an edit is finished, and relays
 * typed keys, started edits, cell moves and cell-button clicks as signals.
 */
#include "RejillaEditor.h"

#include "TextoPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace setvane {

namespace {

// Editor property holding the text after the last accepted change; the input filter compares each
// new text against it. It is set when the editor is loaded and after every edit.
const char kPrevio[] = "textoPrevio";
// Editor property holding the choice index the combo box opened on, so an unchanged choice is not
// written back.
const char kInicial[] = "indiceInicial";
const QString kMarcaSi = QStringLiteral("\u2713");

bool escribeCaracter(const QKeyEvent *e)
{
    return !e->text().isEmpty();
}

} // namespace

DelegadoRejilla::DelegadoRejilla(const Columna &columna, QObject *parent)
    : ValueItemsDelegate(columna.valores, parent), columna_(columna)
{
}

QWidget *DelegadoRejilla::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    switch (columna_.tipo) {
    case TipoColumna::Texto: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        // Every character the user brings in is filtered, however it comes (keys, paste,
        // drop, input method); what the cell held before is left alone.
        connect(e, &QLineEdit::textEdited, e, [e](const QString &nuevo) {
            // The cursor position lets the filter tell which characters the change brought in. The
            // filtered text then becomes the base for the next change.
            const QString filtrado = filtrarEntrada(e->property(kPrevio).toString(), nuevo, e->cursorPosition());
            if (filtrado != nuevo) {
                const int cursor = e->cursorPosition();
                e->setText(filtrado);
                e->setCursorPosition(qMin(cursor, int(filtrado.size())));
                // setText clears the modified flag and moves the cursor to the end, so both are
                // restored. Without the flag, setModelData would drop the edit and a row refresh
                // would overwrite it.
                e->setModified(true);
            }
            e->setProperty(kPrevio, filtrado);
        });
        return e;
    }
    case TipoColumna::Numero: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        return e;
    }
    case TipoColumna::Eleccion: {
        auto *e = new QComboBox(parent);
        for (const ValueItem &item : items())
            e->addItem(item.displayValue, item.value);
        return e;
    }
    case TipoColumna::Clave:
    case TipoColumna::SiNo:
        return nullptr;
    }
    return nullptr;
}

void DelegadoRejilla::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QVariant valor = index.data(Qt::EditRole);
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        if (e->isModified())
            return; // the user's typing is not replaced by a refresh of the row
        QString texto = valor.toString();
        if (columna_.tipo == TipoColumna::Texto) {
            texto = textoParaEditar(texto);
            // A stored text longer than the panel's width is not cut by merely opening it.
            e->setMaxLength(qMax(int(varnel::kLongitudTextoPanel), int(texto.size())));
        }
        e->setText(texto);
        e->setProperty(kPrevio, texto);
        e->setModified(false);
        return;
    }
    if (auto *e = qobject_cast<QComboBox *>(editor)) {
        const ValueItem *item = itemFor(valor);
        // The combo was filled from items() in order, so an item's offset in that list is its
        // combo index. A value with no item gives -1, an empty choice.
        const int i = item ? int(item - items().constData()) : -1;
        e->setCurrentIndex(i);
        e->setProperty(kInicial, i);
    }
}

void DelegadoRejilla::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A cell left unchanged keeps its stored value.
    if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        if (e->isModified())
            model->setData(index, e->text(), Qt::EditRole);
        return;
    }
    if (auto *e = qobject_cast<QComboBox *>(editor)) {
        const int i = e->currentIndex();
        // No choice (-1) and the opening choice are not written.
        if (i >= 0 && i != e->property(kInicial).toInt())
            model->setData(index, e->itemData(i), Qt::EditRole);
    }
}

QRect DelegadoRejilla::rectBoton(const QRect &celda)
{
    // The button is square up to 20 pixels wide, at the cell's right edge: a cell 30 high gets a
    // button 20 wide, a cell 16 high one 16 wide.
    const int ancho = qMin(celda.height(), 20);
    return QRect(celda.right() - ancho + 1, celda.top(), ancho, celda.height());
}

void DelegadoRejilla::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cell is drawn as usual first. The button is only painted over its right end; presses on
    // it are caught in RejillaEditor::mousePressEvent.
    ValueItemsDelegate::paint(painter, option, index);
    if (!columna_.boton)
        return;
    QStyleOptionButton boton;
    boton.rect = rectBoton(option.rect);
    boton.text = QStringLiteral("\u2026");
    boton.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget *w = option.widget;
    QStyle *estilo = w ? w->style() : QApplication::style();
    estilo->drawControl(QStyle::CE_PushButton, &boton, painter, w);
}

bool DelegadoRejilla::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(event);
        if (escribeCaracter(tecla))
            emit teclaEnEditor(tecla);
    }
    return ValueItemsDelegate::eventFilter(object, event);
}

RejillaEditor::RejillaEditor(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets a typed character open the current cell's editor, after keyPressEvent has
    // reported the key through teclaPulsada.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSortingEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView *filas = verticalHeader();
    filas->setSectionResizeMode(QHeaderView::Fixed);
    filas->setDefaultSectionSize(fontMetrics().height() + 6);
    filas->setFixedWidth(fontMetrics().height() + 4);
    filas->setHighlightSections(false);
}

void RejillaEditor::setModelo(ModeloRejilla *modelo)
{
    modelo_ = modelo;
    setModel(modelo);
    for (const int c : modelo->columnasDefinidas()) {
        auto *d = new DelegadoRejilla(*modelo->columna(c), this);
        connect(d, &DelegadoRejilla::teclaEnEditor, this, &RejillaEditor::teclaPulsada);
        setItemDelegateForColumn(c, d);
    }
    // After each model reset, the hidden state, order, resize modes and widths are set again from
    // the column definitions.
    connect(modelo, &QAbstractItemModel::modelReset, this, &RejillaEditor::aplicarColumnas);
    aplicarColumnas();
}

void RejillaEditor::aplicarColumnas()
{
    if (!modelo_)
        return;
    QHeaderView *h = horizontalHeader();
    const QList<int> orden = modelo_->columnasDefinidas();
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const Columna *def = modelo_->columna(c);
        const bool oculta = !def || def->oculta;
        if (isColumnHidden(c) != oculta)
            setColumnHidden(c, oculta);
    }
    for (int i = 0; i < orden.size(); ++i) {
        const int c = orden[i];
        const Columna *def = modelo_->columna(c);
        // Columns are placed left to right, so moving a column from a later visual position never
        // disturbs those already placed.
        if (h->visualIndex(c) != i)
            h->moveSection(h->visualIndex(c), i);
        // A width from the design applies only to columns that do not stretch: 1500 twips give 100
        // pixels.
        h->setSectionResizeMode(c, def->llenaAncho ? QHeaderView::Stretch
                                   : def->anchoFijo ? QHeaderView::Fixed
                                                    : QHeaderView::Interactive);
        if (def->anchoTwips > 0 && !def->llenaAncho)
            h->resizeSection(c, pixeles(def->anchoTwips));
    }
}

bool RejillaEditor::terminarEdicion()
{
    if (!modelo_)
        return true;
    if (state() == QAbstractItemView::EditingState) {
        // The open editor sits at the current index. Its value passes through the delegate's
        // setModelData before the edited rows are written.
        if (QWidget *editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    return modelo_->guardarFilas();
}

void RejillaEditor::irAFilaMostrada(int n)
{
    if (!modelo_ || modelo_->rowCount() == 0)
        return;
    const int arriba = qMax(0, rowAt(0));
    // rowAt gives -1 below the last row, so a grid with empty space at the bottom takes its last
    // row as the lowest shown.
    int abajo = rowAt(viewport()->height() - 1);
    if (abajo < 0)
        abajo = modelo_->rowCount() - 1;
    // A row cut by the bottom edge is not shown; making it current would scroll the grid.
    if (abajo > arriba && rowViewportPosition(abajo) + rowHeight(abajo) > viewport()->height())
        --abajo;
    // Example: rows 5 to 14 are on screen and 14 is cut off, so abajo becomes 13. Then n = 3 gives
    // row 8 and n = 20 gives row 13.
    const int fila = qMin(arriba + n, abajo);
    int columna = currentIndex().isValid() ? currentIndex().column() : -1;
    // With no current cell, or a hidden current column, the first column shown on screen is used,
    // or 0 when none is shown.
    if (columna < 0 || isColumnHidden(columna)) {
        const QList<int> mostradas = columnasMostradas();
        columna = mostradas.isEmpty() ? 0 : mostradas.first();
    }
    setCurrentIndex(modelo_->index(fila, columna));
}

QList<int> RejillaEditor::columnasMostradas() const
{
    QList<int> columnas;
    const QHeaderView *h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!isColumnHidden(c) && modelo_ && modelo_->columna(c))
            columnas.append(c);
    }
    return columnas;
}

QString RejillaEditor::textoCelda(int fila, int columna) const
{
    const QModelIndex i = modelo_->index(fila, columna);
    const Columna *def = modelo_->columna(columna);
    if (def && def->tipo == TipoColumna::SiNo)
        return i.data(Qt::CheckStateRole).toInt() == Qt::Checked ? kMarcaSi : QString();
    if (auto *d = qobject_cast<ValueItemsDelegate *>(itemDelegateForColumn(columna)))
        return d->displayText(i.data(Qt::DisplayRole), locale());
    return i.data(Qt::DisplayRole).toString();
}

void RejillaEditor::keyPressEvent(QKeyEvent *event)
{
    if (escribeCaracter(event))
        emit teclaPulsada(event);
    QTableView::keyPressEvent(event);
}

bool RejillaEditor::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Calls for cells that are already open, or whose trigger opens nothing, return without the
    // signal. edicionIniciada is emitted only when this call opened an editor where none was open.
    const bool abierto = state() == QAbstractItemView::EditingState;
    const bool ok = QTableView::edit(index, trigger, event);
    if (ok && !abierto && state() == QAbstractItemView::EditingState)
        emit edicionIniciada(index);
    return ok;
}

void RejillaEditor::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The view first stores what an open cell editor holds, then the row that was left is
    // written.
    QTableView::currentChanged(current, previous);
    if (modelo_) {
        modelo_->setFilaActual(current.row());
        // Writing only when the row changes lets several cells of one row be edited before the row
        // is written. hayEdiciones avoids a write when nothing changed.
        if (current.row() != previous.row() && modelo_->hayEdiciones())
            modelo_->guardarFilas();
    }
    emit celdaActualCambiada(current, previous);
}

void RejillaEditor::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex i = indexAt(event->position().toPoint());
    if (i.isValid() && modelo_) {
        const Columna *def = modelo_->columna(i.column());
        // A press on the drawn button makes the cell current and emits botonCelda without opening
        // an editor. A press anywhere else goes to the view.
        if (def && def->boton && DelegadoRejilla::rectBoton(visualRect(i)).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            emit botonCelda(i.row(), i.column());
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

} // namespace setvane
