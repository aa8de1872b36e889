#pragma once
// The viewer's pictures, drawn as vectors so that they stay sharp at every scale.
#include <QIcon>
#include <QPixmap>

namespace chronel {

// The toolbar's buttons, by their command numbers.
QIcon commandIcon(int commandId);
// The icon of resource number `id`: IDR_MAINFRAME or IDI_INFO, IDI_FAULT, IDI_ALARM; a null
// icon for any other number.
QIcon viewerIcon(int id);
// The icon of an event kind: IDI_INFO + kind for kinds 0 to 2, a null icon for any other.
QIcon kindIcon(qint64 evento);
// Bitmap IDB_ABOUT at the given device pixel ratio.
QPixmap aboutBitmap(qreal devicePixelRatio);

} // namespace chronel
