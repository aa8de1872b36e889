#pragma once
// The editing grid of the section editors: a table view over a ModeloRejilla. Columns keep the
// editor's order and cannot be moved by the user; the row header marks the current row and a
// row with edits not yet written; one line of column headers. An edited row is written when
// the current cell leaves it, which keeps the current cell and the scroll position.
#include "ModeloRejilla.h"

#include <QKeyEvent>
#include <QTableView>

namespace setvane {

// Draws and edits the cells of one column by its kind. Its value items (choice columns) are
// those the form localiser translates.
class DelegadoRejilla : public ValueItemsDelegate {
    Q_OBJECT
public:
    DelegadoRejilla(const Columna &columna, QObject *parent);

    const Columna &columna() const { return columna_; }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the cell button of a cell is drawn.
    static QRect rectBoton(const QRect &celda);

signals:
    // A key that types a character went to an open cell editor.
    void teclaEnEditor(QKeyEvent *evento);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    Columna columna_;
};

class RejillaEditor : public QTableView {
    Q_OBJECT
public:
    explicit RejillaEditor(QWidget *parent = nullptr);
    using QTableView::edit;

    void setModelo(ModeloRejilla *modelo);
    ModeloRejilla *modelo() const { return modelo_; }

    // Stores an open cell edit through the checks and writes every edited row. False when the
    // database refused the write (the model has reported it).
    bool terminarEdicion();
    // The current row becomes display row n (counted from 0 among the rows shown), or the last
    // row shown when fewer are shown; the current column stays.
    void irAFilaMostrada(int n);
    // The columns shown, in their order on screen.
    QList<int> columnasMostradas() const;
    // A cell as it is printed: value-item texts for codes, a tick or nothing for yes/no.
    QString textoCelda(int fila, int columna) const;
    // Whether a cell editor is open.
    bool editando() const { return state() == QAbstractItemView::EditingState; }
    // Re-applies the columns' order, widths and visibility (after the rows were read again).
    void aplicarColumnas();

signals:
    // A key that types a character, in the grid or in an open cell editor.
    void teclaPulsada(QKeyEvent *evento);
    void edicionIniciada(const QModelIndex &indice);
    void celdaActualCambiada(const QModelIndex &actual, const QModelIndex &anterior);
    void botonCelda(int fila, int columna);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ModeloRejilla *modelo_ = nullptr;
};

// Twips of the designs, 15 to a pixel.
inline int pixeles(int twips)
{
    return twips / 15;
}

} // namespace setvane
