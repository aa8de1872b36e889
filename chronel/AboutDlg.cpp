#include "AboutDlg.h"

#include "Artwork.h"
#include "ChronelTexts.h"
#include "Resources.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace chronel {

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(IDD_ABOUTBOX));
    setWindowTitle(text(kStrAboutCaption));
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QString::number(IDR_MAINFRAME));
    icon->setPixmap(viewerIcon(IDR_MAINFRAME).pixmap(QSize(32, 32), devicePixelRatio()));
    icon->setFixedSize(32, 32);

    auto *bitmap = new QLabel(this);
    bitmap->setObjectName(QString::number(IDB_ABOUT));
    bitmap->setPixmap(aboutBitmap(devicePixelRatio()));

    auto *title = new QLabel(text(kStrAboutProgram), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    auto *ok = new QPushButton(text(kStrOk), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    ok->setMinimumWidth(ok->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setHorizontalSpacing(16);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(bitmap, 0, 1, Qt::AlignTop);
    layout->addWidget(title, 0, 2, Qt::AlignVCenter);
    layout->addWidget(ok, 0, 3, Qt::AlignTop);
    layout->setColumnStretch(2, 1);
    layout->setColumnMinimumWidth(2, 180);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace chronel
