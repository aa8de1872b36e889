/*
 * Builds the About box: it fills a varnel::AboutRowParts with the caption, the program title, the
 * OK text, a 32-pixel program icon and the About bitmap, each named by its resource number, and
 * hands them to varnel::buildAboutRow to lay out.
 */
#include "AboutDlg.h"

#include "AboutRow.h"
#include "Artwork.h"
#include "ChronelTexts.h"
#include "Resources.h"

namespace chronel {

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QString::number(IDD_ABOUTBOX));
    varnel::AboutRowParts parts;
    parts.caption = text(kStrAboutCaption);
    parts.title = text(kStrAboutProgram);
    parts.okText = text(kStrOk);
    parts.okName = QString::number(IDOK);
    parts.iconSize = 32;
    // The icon and the bitmap are both drawn at this dialog's device pixel ratio, so they stay
    // sharp on high-density screens.
    parts.icon = viewerIcon(IDR_MAINFRAME).pixmap(QSize(32, 32), devicePixelRatio());
    parts.iconName = QString::number(IDR_MAINFRAME);
    parts.picture = aboutBitmap(devicePixelRatio());
    parts.pictureName = QString::number(IDB_ABOUT);
    varnel::buildAboutRow(*this, parts);
}

} // namespace chronel
