/*
 * Lists the library's active symbols with their normal icons and, in management mode, adds, edits
 * and marks them deleted through the one shared Simbolos set. Every change takes the same path:
 * the set is put into add-new or edit, the symbol editor writes its fields into that pending row,
 * store updates it or cancels it, and fillList reads the library again. selectChosen stands the
 * set on the row whose id the selected item carries. In selection mode a double-click, or Enter,
 * records that row's id and accepts the dialog.
 */
#include "SymbolLibraryDlg.h"

#include "IconCache.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "SymbolEditorDlg.h"
#include "SymbolLibrary.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ledrix {

namespace {

constexpr int kColumnWidth = 300;
constexpr int kListIconSize = 16;
constexpr int kVisibleRows = 14;

// The control id goes into the object name, as for the dialog and the list, so findChild can look
// the button up by the id as text.
QPushButton *button(int id, int label, QWidget *parent)
{
    auto *b = new QPushButton(text(label), parent);
    b->setObjectName(QString::number(id));
    return b;
}

} // namespace

CSymbolLibraryDlg::CSymbolLibraryDlg(varnel::Simbolos &set, varnel::IconCache &icons, Mode mode, QWidget *parent)
    : QDialog(parent), set_(set), icons_(icons), mode_(mode)
{
    setObjectName(QString::number(kDlgSymbolLibrary));
    setWindowTitle(text(kStrLibraryCaption));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QString::number(kIdcSymbolList));
    list_->setColumnCount(1);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setIconSize(QSize(kListIconSize, kListIconSize));
    list_->header()->setStretchLastSection(false);
    list_->setColumnWidth(0, kColumnWidth);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list holds exactly 14 rows and one 300-pixel column plus room for the vertical scroll
    // bar; a row is the taller of the font and the 16-pixel icon, plus 4. With a 14-pixel font a
    // row is 20 high and the list 280 plus its frame.
    const int frame = 2 * list_->frameWidth();
    const int rowHeight = std::max(list_->fontMetrics().height(), kListIconSize) + 4;
    list_->setFixedSize(kColumnWidth + list_->verticalScrollBar()->sizeHint().width() + frame,
                        rowHeight * kVisibleRows + frame);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &CSymbolLibraryDlg::onDoubleClick);

    QPushButton *edit = button(kIdcSymbolEdit, kStrLibraryEdit, this);
    QPushButton *add = button(kIdcSymbolNew, kStrLibraryNew, this);
    QPushButton *remove = button(kIdcSymbolDelete, kStrLibraryDelete, this);
    QPushButton *cancel = button(kIdcSymbolCancel, kStrCancel, this);
    // Edit is the default button, so Enter in management mode edits; the other buttons never take
    // the default when they get the focus.
    edit->setDefault(true);
    for (QPushButton *b : {add, remove, cancel})
        b->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &CSymbolLibraryDlg::OnEdit);
    connect(add, &QPushButton::clicked, this, &CSymbolLibraryDlg::OnNew);
    connect(remove, &QPushButton::clicked, this, &CSymbolLibraryDlg::OnDelete);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(edit);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // With no Edit button left, Enter in selection mode is handled by keyPressEvent instead.
    if (mode_ == Mode::Selection) {
        for (QPushButton *b : {edit, add, remove}) {
            b->setEnabled(false);
            b->hide();
        }
    }
    fillList();
    list_->setFocus();
}

void CSymbolLibraryDlg::fillList()
{
    list_->clear();
    const SymbolRows rows = readSymbolRows(set_);
    for (const SymbolRow &row : rows.active) {
        auto *item = new QTreeWidgetItem(list_, {row.name});
        item->setIcon(0, icons_.icon(row.normalIcon));
        item->setData(0, Qt::UserRole, row.id);
    }
    // nextId_ only grows: it keeps the highest value seen over every read, so a later read that
    // fails and gives 0 doesn't lower it.
    nextId_ = std::max(nextId_, rows.nextId);
}

bool CSymbolLibraryDlg::selectChosen()
{
    const QList<QTreeWidgetItem *> selected = list_->selectedItems();
    if (selected.isEmpty())
        return false;
    // fillList put each symbol's id into Qt::UserRole; findFirst moves the set onto the row with
    // that id.
    return set_.findFirst(varnel::Simbolos::byId(selected.constFirst()->data(0, Qt::UserRole).toInt()));
}

bool CSymbolLibraryDlg::store()
{
    if (set_.update())
        return true;
    // The pending add or edit is dropped, so the set is not left in add-new or edit mode after a
    // failed write.
    set_.cancelUpdate();
    showMessage(this, kStrDiskWriteError);
    return false;
}

void CSymbolLibraryDlg::OnNew()
{
    // Inserted only on OK with a name, so a refused or cancelled symbol leaves no row behind
    // and the next New offers the same id.
    if (startNewSymbol(set_, nextId_))
        editPending(false);
}

void CSymbolLibraryDlg::OnEdit()
{
    // Nothing happens unless the selection leads to a row and the set agrees to edit it.
    if (selectChosen() && set_.edit())
        editPending(true);
}

void CSymbolLibraryDlg::editPending(bool existing)
{
    CSymbolEditorDlg editor(set_, icons_, existing, this);
    if (editor.exec() != QDialog::Accepted) {
        // Cancel drops the pending row, so an existing symbol keeps its stored values and a new
        // one leaves no row.
        set_.cancelUpdate();
        return;
    }
    // An empty name is refused only after the editor has closed: the message shows and the whole
    // pending row is dropped, for an existing symbol as well as a new one.
    if (set_.Denominacion.value().isEmpty()) {
        showMessage(this, kStrSymbolNeedsName);
        set_.cancelUpdate();
        return;
    }
    if (store())
        fillList();
}

void CSymbolLibraryDlg::OnDelete()
{
    if (!selectChosen())
        return;
    // The set already stands on the selected row, so its Tipo is the chosen symbol's.
    if (set_.Tipo == varnel::kNavigationObject) {
        showMessage(this, kStrNavSymbolUndeletable);
        return;
    }
    if (!askOkCancel(this, kStrDeleteSymbolQuestion))
        return;
    // The row stays, so devices made from the symbol keep their icons.
    if (!set_.edit())
        return;
    // With Activo cleared the symbol leaves the list at the next read, yet readSymbolRows still
    // counts its id, so no new symbol takes it.
    set_.Activo = false;
    if (store())
        fillList();
}

void CSymbolLibraryDlg::onDoubleClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // In single selection this also selects the item, and both OnEdit and selectChosen act on the
    // selection.
    list_->setCurrentItem(item);
    if (mode_ == Mode::Management) {
        OnEdit();
        return;
    }
    if (!selectChosen())
        return;
    // The set is left standing on this symbol; callers read chosen_ through chosenSymbolId after
    // OK.
    chosen_ = set_.ID_Simbolo;
    accept();
}

void CSymbolLibraryDlg::keyPressEvent(QKeyEvent *event)
{
    // Without the Edit button, Enter chooses the selected symbol as a double-click does.
    if (mode_ == Mode::Selection && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Only a current item that is also selected counts, so Enter with nothing selected does
        // nothing; in selection mode the key never reaches QDialog.
        if (QTreeWidgetItem *item = list_->currentItem(); item && item->isSelected())
            onDoubleClick(item);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace ledrix
