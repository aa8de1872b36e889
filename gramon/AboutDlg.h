#pragma once
// The About box, dialog 100: the application icon, the program's title and version, OK.
#include <QDialog>

namespace gramon {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

} // namespace gramon
