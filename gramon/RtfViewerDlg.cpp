/*
 * Builds the viewer's controls and reads the rich-text file into the browser once, in the
 * constructor. It then sizes the dialog to the screen and places every control by hand from the
 * dialog rectangle, both at construction and on every resize.
 */
#include "RtfViewerDlg.h"

#include "GramonTexts.h"
#include "Resources.h"
#include "RtfReader.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>

namespace gramon {

namespace {
// A larger file is not read at all, and the dialog shows an empty text.
constexpr qint64 kMaxRtfBytes = 64 << 20;  // an information text, not an archive
}

CRtfViewerDlg::CRtfViewerDlg(const QString &folder, const QString &fileName, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(IDD_RTF_VIEWER));
    setWindowTitle(text(kStrRtfViewerCaption));
    setModal(true);

    text_ = new QTextBrowser(this);
    text_->setObjectName(QString::number(IDC_RTF_TEXT));
    // Links in the text are not followed when clicked.
    text_->setOpenLinks(false);
    label_ = new QLabel(text(kStrInfoFileLabel), this);
    label_->setObjectName(QString::number(IDC_INFO_FILE_LABEL));
    label_->adjustSize();
    name_ = new QLabel(fileName, this);
    name_->setObjectName(QString::number(IDC_INFO_FILE_NAME));
    ok_ = new QPushButton(text(kStrOk), this);
    ok_->setObjectName(QString::number(IDOK));
    ok_->setDefault(true);
    // The OK button is at least six "M" widths wide.
    ok_->setMinimumWidth(ok_->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMM")));
    ok_->adjustSize();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    QFile file(folder + fileName);
    // A file that cannot be opened or is over the limit leaves the text empty.
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxRtfBytes)
        readRtf(file.readAll(), *text_->document());

    // 511 x 353 dialog units, cut to half the screen each way.
    QSize size(766, 574);
    if (const QScreen *s = screen()) {
        const QSize half = s->availableGeometry().size() / 2;
        // Each dimension is bounded separately: an available area of 1366 x 768 halves to 683 x
        // 384, so the dialog becomes 683 x 384.
        size = size.boundedTo(half);
    }
    resize(size);
    layOut();
}

void CRtfViewerDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOut();
}

// Fixed pixel margins: the text runs from 30 below the top to 80 above the bottom, the file-label
// row sits 70 above the bottom, and OK is right-aligned 40 above the bottom. The name starts 8
// pixels past the label's right edge.
void CRtfViewerDlg::layOut()
{
    const QRect r = rect();
    text_->setGeometry(QRect(QPoint(r.left() + 15, r.top() + 30), QPoint(r.right() - 15, r.bottom() - 80)));
    label_->move(r.left() + 15, r.bottom() - 70);
    name_->setGeometry(QRect(QPoint(label_->geometry().right() + 8, r.bottom() - 70),
                             QPoint(r.right() - 15, r.bottom() - 70 + label_->height())));
    ok_->move(r.right() - 15 - ok_->width(), r.bottom() - 40);
}

} // namespace gramon
