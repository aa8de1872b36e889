#pragma once
// CAdditionalConfigDlg (dialog 189 "Additional configuration"): the size of the device symbols
// and the interface language. The opener sets both before showing it and reads them back on OK.
// A saver, when set, writes them on OK; the dialog closes only when it succeeds, so that a value
// that could not be written is told over the dialog and can be tried again.
#include <QDialog>
#include <QString>

#include <functional>

class QButtonGroup;
class QComboBox;

namespace gramon {

class CAdditionalConfigDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAdditionalConfigDlg(QWidget *parent = nullptr);

    // 0, 1, 2 for 16, 24, 32 pixels; -1 for none chosen.
    int m_iconSize = -1;
    // A code of the language list; anything else shows English.
    QString m_language;

    // The icon size position of a size in pixels (16 → 0, 32 → 2, anything else → 1), and
    // the size of a position.
    static int iconSizePosition(int pixels);
    static int iconSizePixels(int position);
    // The code of list position `index`; "ESP" for the first position and for no selection.
    static QString languageOfPosition(int index);

    // Writes m_iconSize and m_language; false when it told a failure and the dialog stays open.
    using Saver = std::function<bool(const CAdditionalConfigDlg &)>;
    void setSaver(Saver saver) { saver_ = std::move(saver); }

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QButtonGroup *sizes_;
    QComboBox *language_;
    bool loaded_ = false;
    Saver saver_;
};

} // namespace gramon
