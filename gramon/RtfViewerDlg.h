#pragma once
// Dialog 152: an information object's rich-text file, read-only, with its name below.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace gramon {

inline constexpr int IDD_RTF_VIEWER = 152;
inline constexpr int IDC_RTF_TEXT = 170;
inline constexpr int IDC_INFO_FILE_LABEL = 1140;
inline constexpr int IDC_INFO_FILE_NAME = 1135;

class CRtfViewerDlg : public QDialog {
    Q_OBJECT
public:
    // `folder` ends with a separator. A file that cannot be read shows an empty text.
    CRtfViewerDlg(const QString &folder, const QString &fileName, QWidget *parent = nullptr);

    QTextBrowser *textControl() const { return text_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QTextBrowser *text_;
    QLabel *label_;
    QLabel *name_;
    QPushButton *ok_;
};

} // namespace gramon
