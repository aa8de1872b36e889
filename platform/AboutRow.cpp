/*
 * Builds a one-row About box inside a caller's QDialog: the icon, an optional picture, the bold
 * title and a default OK that accepts, placed left to right in one grid row with object names from
 * the parts.
 */
#include "AboutRow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace varnel {

void buildAboutRow(QDialog &dialog, const AboutRowParts &parts)
{
    dialog.setWindowTitle(parts.caption);
    dialog.setModal(true);

    auto *icon = new QLabel(&dialog);
    icon->setObjectName(parts.iconName);
    icon->setPixmap(parts.icon);
    icon->setFixedSize(parts.iconSize, parts.iconSize);

    auto *title = new QLabel(parts.title, &dialog);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *ok = new QPushButton(parts.okText, &dialog);
    ok->setObjectName(parts.okName);
    ok->setDefault(true);
    // OK is at least six capital Ms wide, so a short label still gives a full-sized button.
    ok->setMinimumWidth(ok->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto *layout = new QGridLayout(&dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setHorizontalSpacing(16);
    int column = 0;
    layout->addWidget(icon, 0, column++, Qt::AlignTop);
    if (!parts.picture.isNull()) {
        auto *picture = new QLabel(&dialog);
        picture->setObjectName(parts.pictureName);
        picture->setPixmap(parts.picture);
        layout->addWidget(picture, 0, column++, Qt::AlignTop);
    }
    // The title's column alone stretches, at least 180 pixels wide; OK follows it, in column 2
    // without a picture and 3 with one.
    const int titleColumn = column++;
    layout->addWidget(title, 0, titleColumn, Qt::AlignVCenter);
    layout->addWidget(ok, 0, column, Qt::AlignTop);
    layout->setColumnStretch(titleColumn, 1);
    layout->setColumnMinimumWidth(titleColumn, 180);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace varnel
