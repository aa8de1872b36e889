#pragma once
// CAboutBox (dialog 100): the picture, the program's icon twice, the product line and a
// second line, and OK.
#include <QDialog>

namespace ledrix {

inline constexpr int kDlgAbout = 100;

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget *parent = nullptr);
};

} // namespace ledrix
