#pragma once
// The one-row About box the monitor and the event viewer share: the program's icon, an
// optional picture, the program's title in bold, and OK on the right.
#include <QDialog>
#include <QPixmap>
#include <QString>

namespace varnel {

struct AboutRowParts {
    QString caption;
    QString title;
    QString okText;
    QString okName;          // the OK button's object name
    QPixmap icon;
    int iconSize = 32;
    QString iconName;
    QPixmap picture;         // left out when null
    QString pictureName;
};

// Lays `dialog` out as a fixed-size modal About box that OK closes.
void buildAboutRow(QDialog &dialog, const AboutRowParts &parts);

} // namespace varnel
