/*
 * A password keypad: digits come from the buttons or from typing into the field, and accept
 * compares the entry with the application's two passwords. Password 1 is checked first, so an
 * entry matching both ends with IDPASSWORD1. A wrong entry hides the keypad, shows
 * CIncorrectKeyDlg for noticeMs, and ends with IDCANCEL. A single-shot timer started at the first
 * showing ends the dialog with IDCANCEL, and every ending goes through end, which stops that
 * timer.
 */
#include "SafetyKeysDlg.h"

#include "Artwork.h"
#include "GramonApp.h"
#include "GramonTexts.h"
#include "Resources.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace gramon {

namespace {
QLabel *iconLabel(QWidget *parent, int side)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::number(IDI_KEYS));
    // The pixmap is requested at the parent's device pixel ratio, so the icon stays sharp on
    // scaled screens.
    l->setPixmap(monitorIcon(IDI_KEYS).pixmap(QSize(side, side), parent->devicePixelRatio()));
    l->setFixedSize(side, side);
    return l;
}
} // namespace

// A frameless notice centred on the primary screen that closes itself with IDOK after lifeMs.
CIncorrectKeyDlg::CIncorrectKeyDlg(int lifeMs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::number(IDD_INCORRECT_KEY));
    setModal(true);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto *notice = new QLabel(text(kStrIncorrectKey), frame);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    notice->setMargin(6);
    QFont big = notice->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    notice->setFont(big);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 8, 8, 8);
    row->addWidget(iconLabel(frame, 32));
    row->addWidget(notice, 1);
    row->addWidget(iconLabel(frame, 32));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    // The size is fixed before adjustSize, so the rectangle used for centring is the final one.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The single shot is bound to this dialog, so it does not fire after the dialog is destroyed.
    QTimer::singleShot(lifeMs, this, [this] { done(IDOK); });
}

CSafetyKeysDlg::CSafetyKeysDlg(const CGramonApp &app, int timeoutMs, int noticeMs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      app_(app), noticeMs_(noticeMs)
{
    setObjectName(QString::number(IDD_SAFETY_KEYS));
    setWindowTitle(text(kStrSafetyKeysCaption));
    setModal(true);

    auto *prompt = new QLabel(text(kStrIntroducePassword), this);
    prompt->setObjectName(QStringLiteral("prompt"));

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(IDC_PASSWORD));
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(kMaxEntry);
    // Room for 14 zero digits.
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);

    auto *ok = new QPushButton(text(kStrOk), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *cancel = new QPushButton(text(kStrCancel), this);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *digits = new QGridLayout;
    digits->setSpacing(6);
    const int side = fontMetrics().height() * 2;
    for (int d = 0; d <= 9; ++d) {
        auto *b = new QPushButton(QString::number(d), this);
        b->setObjectName(QString::number(d == 0 ? IDC_DIGIT_0 : IDC_DIGIT_1 + d - 1));
        b->setAutoDefault(false);
        // Without focus the digit buttons leave the focus in the field, and Enter still reaches
        // the default OK.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(side, side);
        connect(b, &QPushButton::clicked, this, [this, d] { digit(d); });
        // "1" to "5" on the first row, "6" to "9" and "0" on the second.
        const int slot = d == 0 ? 9 : d - 1;
        digits->addWidget(b, slot / 5, slot % 5);
    }

    auto *left = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->addWidget(iconLabel(this, 32));
    top->addWidget(prompt, 1);
    left->addLayout(top);
    left->addLayout(digits);
    auto *right = new QVBoxLayout;
    right->addWidget(edit_);
    right->addStretch();
    right->addWidget(ok);
    right->addWidget(cancel);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(14);
    layout->addLayout(left);
    layout->addLayout(right);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(timeoutMs);
    // The time-out ends the keypad whatever was pressed, without a notice.
    connect(timer_, &QTimer::timeout, this, [this] { end(IDCANCEL); });
}

void CSafetyKeysDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The timer is only started when it is not already running, so showing the keypad again does
    // not extend the time-out.
    if (!timer_->isActive())
        timer_->start();
    edit_->setFocus();
}

void CSafetyKeysDlg::digit(int d)
{
    // Once the entry holds kMaxEntry digits, further digit presses are ignored.
    if (entry_.size() >= kMaxEntry)
        return;
    // The digits extend the entry last taken from or shown in the field; what was typed into
    // the field since then gives way to it.
    entry_ += QChar(u'0' + d);
    edit_->setText(entry_);
}

void CSafetyKeysDlg::accept()
{
    timer_->stop();
    // The field's text, cut to kMaxEntry, becomes the entry, so typed and clicked digits are
    // compared alike.
    entry_ = edit_->text().left(kMaxEntry);
    // The password-2 match is kept even when password 1 also matches.
    matchesPassword2_ = app_.isPassword2(entry_);
    if (app_.isPassword1(entry_)) {
        end(IDPASSWORD1);
        return;
    }
    if (matchesPassword2_) {
        end(IDPASSWORD2);
        return;
    }
    // The notice is parented to the keypad's parent and runs modally until its own timer closes
    // it; only then does the keypad end.
    hide();
    CIncorrectKeyDlg notice(noticeMs_, parentWidget());
    notice.exec();
    end(IDCANCEL);
}

void CSafetyKeysDlg::reject()
{
    end(IDCANCEL);
}

void CSafetyKeysDlg::end(int result)
{
    // Stopping the timer keeps a later time-out from calling done a second time.
    timer_->stop();
    done(result);
}

} // namespace gramon
