#pragma once
// The About box, dialog 100: the program icon, bitmap 134, the program's name and version, OK.
#include <QDialog>

namespace chronel {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

} // namespace chronel
