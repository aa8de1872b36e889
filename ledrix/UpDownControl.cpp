/*
 * Steps the whole number in a line edit within a range, by the up and down buttons or by the arrow
 * keys typed in the edit. The edit's text is the value; position_ only keeps the last stepped
 * value for when the text holds no number. An event filter on the buddy turns the arrow keys into
 * steps.
 */
#include "UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ledrix {

UpDownControl::UpDownControl(QLineEdit *buddy, QWidget *parent) : QWidget(parent), buddy_(buddy)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setObjectName(QStringLiteral("up"));
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setObjectName(QStringLiteral("down"));
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton *button : {up_, down_}) {
        button->setAutoRepeat(true);
        // The buttons never take the focus, so it stays in the edit and typing goes on after a
        // click.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(16);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    buddy_->installEventFilter(this);
    setFixedHeight(buddy_->sizeHint().height());
}

void UpDownControl::setRange(int minimum, int maximum)
{
    // Bounds given the wrong way round are swapped, and the position is pulled into the new range.
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
}

void UpDownControl::stepBy(int steps)
{
    bool ok = false;
    const int shown = buddy_->text().trimmed().toInt(&ok);
    if (ok)
        position_ = shown;
    // The sum is taken in 64 bits, so a step from the largest int doesn't overflow before the
    // clamp; with range 0 to 100 and 98 shown, +5 writes 100.
    position_ = int(std::clamp<qint64>(qint64(position_) + steps, minimum_, maximum_));
    buddy_->setText(QString::number(position_));
}

bool UpDownControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ledrix
