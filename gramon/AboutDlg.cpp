/*
 * Builds the About box by filling an about-row description with the caption, program title, OK
 * button text and name, and the application icon, then letting buildAboutRow lay the dialog out.
 */
#include "AboutDlg.h"

#include "AboutRow.h"
#include "Artwork.h"
#include "GramonTexts.h"
#include "Resources.h"

namespace gramon {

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
    parts.iconSize = 48;
    // Drawn at the dialog's device pixel ratio, so the 48-pixel icon stays sharp on high-density
    // screens.
    parts.icon = monitorIcon(IDR_MAINFRAME).pixmap(QSize(48, 48), devicePixelRatio());
    parts.iconName = QStringLiteral("icon");
    varnel::buildAboutRow(*this, parts);
}

} // namespace gramon
