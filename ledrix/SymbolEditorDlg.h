#pragma once
// CSymbolEditorDlg (dialog 119 "Device symbol editor"): one symbol of the library, on the
// current row of the Simbolos set it is given: its type, name, the icons of its four states
// and whether it is the module of a conventional zone. On OK the fields are written into the
// row, which the caller then updates or drops. The type of an existing symbol is fixed.
#include "GraphicRecordsets.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace varnel {
class IconCache;
}

namespace ledrix {

inline constexpr int kDlgSymbolEditor = 119;
inline constexpr int kIdcSymbolType = 134;
inline constexpr int kIdcSymbolName = 135;
inline constexpr int kIdcSymbolZone = 165;
inline constexpr int kIdcSymbolEnter = 163;
inline constexpr int kIdcSymbolExit = 164;

// The four icon rows: edit, picture and Browse button of each, in the order shown.
enum SymbolIconRow { IconNormal = 0, IconAlarm = 1, IconDisabled = 2, IconFault = 3 };
inline constexpr int kSymbolIconRows = 4;
struct SymbolIconControls {
    int edit;
    int picture;
    int browse;
};
inline constexpr SymbolIconControls kSymbolIconControls[kSymbolIconRows] = {
    {140, 146, 136}, {130, 147, 137}, {132, 148, 138}, {131, 149, 139}};

class CSymbolEditorDlg : public QDialog {
    Q_OBJECT
public:
    CSymbolEditorDlg(varnel::Simbolos &set, varnel::IconCache &icons, bool existingSymbol,
                     QWidget *parent = nullptr);

    // Asks for an icon file, starting in the objects folder; empty for Cancel. By default a
    // file dialog; tests replace it.
    std::function<QString(const QString &objectsFolder)> askIconFile;

    void accept() override;
    void OnBrowse(SymbolIconRow row);

private:
    void OnTypeChanged(int index);
    void applyType(int type);
    void showIcon(SymbolIconRow row);
    QString chooseIconFile();

    varnel::Simbolos &set_;
    varnel::IconCache &icons_;
    bool existing_;
    QComboBox *type_;
    QLineEdit *name_;
    QLineEdit *iconEdits_[kSymbolIconRows];
    QLabel *pictures_[kSymbolIconRows];
    QCheckBox *zone_;
    // The type list is being set by the editor itself, not chosen.
    bool settingType_ = false;
};

} // namespace ledrix
