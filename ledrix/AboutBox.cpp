/*
 * Builds the about dialog: a fixed-size picture on top, then a group box with the program icon on
 * each side of a bold product line and a wrapped, centred second line, and a single OK button that
 * accepts the dialog. Every widget gets an object name, the dialog's being its id 100, so each can
 * be found by name. The layout's fixed-size constraint sizes the window from its contents. The
 * group box is pinned to the picture's width, so the second line wraps at 320 pixels.
 */
#include "AboutBox.h"

#include "LedrixTexts.h"
#include "PlanIcons.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledrix {

namespace {
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 110;
constexpr int kIconSize = 32;
} // namespace

CAboutBox::CAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(kDlgAbout));
    setWindowTitle(text(kStrAboutCaption));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("155"));
    // The picture is asked for at the label's size and the widget's device pixel ratio; the label
    // keeps 320 x 110 logical pixels whatever the pixmap holds.
    picture->setPixmap(aboutPicture(kPictureWidth, kPictureHeight, devicePixelRatioF()));
    picture->setFixedSize(kPictureWidth, kPictureHeight);

    auto *frame = new QGroupBox(this);
    const QIcon icon = programIcon();
    // Both side icons come from the one QIcon fetched above; each call makes a new 32 x 32 label
    // in the frame under the given object name.
    auto iconLabel = [&](const char *name) {
        auto *l = new QLabel(frame);
        l->setObjectName(QLatin1String(name));
        l->setPixmap(icon.pixmap(kIconSize, kIconSize));
        return l;
    };
    auto *product = new QLabel(text(kStrAboutProduct), frame);
    product->setObjectName(QStringLiteral("product"));
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    auto *line = new QLabel(text(kStrAboutLine), frame);
    line->setObjectName(QStringLiteral("line"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    auto *texts = new QVBoxLayout;
    texts->addWidget(product, 0, Qt::AlignHCenter);
    texts->addWidget(line, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout(frame);
    row->addWidget(iconLabel("icon1"), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel("icon2"), 0, Qt::AlignVCenter);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(text(kStrOk));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    // With SetFixedSize the dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    frame->setFixedWidth(kPictureWidth);
}

} // namespace ledrix
