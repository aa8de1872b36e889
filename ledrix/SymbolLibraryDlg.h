#pragma once
// CSymbolLibraryDlg (dialog 116 "Objects"): the active symbols of the library, with their
// icons, in id order. In management mode (Edit > Library Objects...) symbols are made, edited
// and deleted; in selection mode (Draw > Objects...) only the list shows, and a double-click
// ends the dialog with OK, the Simbolos set standing on the chosen symbol.
#include "GraphicRecordsets.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace varnel {
class IconCache;
}

namespace ledrix {

inline constexpr int kDlgSymbolLibrary = 116;
inline constexpr int kIdcSymbolList = 128;
inline constexpr int kIdcSymbolEdit = 129;
inline constexpr int kIdcSymbolNew = 3;
inline constexpr int kIdcSymbolDelete = 4;
inline constexpr int kIdcSymbolCancel = 2;

class CSymbolLibraryDlg : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Management, Selection };

    CSymbolLibraryDlg(varnel::Simbolos &set, varnel::IconCache &icons, Mode mode = Mode::Management,
                      QWidget *parent = nullptr);

    // The id the next new symbol takes.
    qint32 nextSymbolId() const { return nextId_; }
    // The symbol chosen in selection mode, after OK.
    qint32 chosenSymbolId() const { return chosen_; }

    void OnNew();
    void OnEdit();
    void OnDelete();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillList();
    // Stands the set on the selected symbol; false when none is selected or found.
    bool selectChosen();
    void onDoubleClick(QTreeWidgetItem *item);
    // Updates the pending add-new or edit; on failure says so and drops it.
    bool store();
    // Runs the symbol editor on the pending add-new or edit; stores it on OK with a name.
    void editPending(bool existing);

    varnel::Simbolos &set_;
    varnel::IconCache &icons_;
    Mode mode_;
    QTreeWidget *list_;
    qint32 nextId_ = 0;
    qint32 chosen_ = -1;
};

} // namespace ledrix
