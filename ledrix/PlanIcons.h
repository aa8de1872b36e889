#pragma once
// The plan editor's own artwork, drawn in code so that it stays sharp at every scale: the
// toolbar buttons (16 x 16), the program icon and the About box's picture.
#include <QIcon>
#include <QPixmap>

namespace ledrix {

// The button of a command of toolbar 2; a null icon for any other command.
QIcon commandIcon(int commandId);
// The program's icon (icon 2).
QIcon programIcon();
// The icon of every item of the plan tree (icon 134), 16 x 16.
QIcon planTreeIcon();
// The icon of a device whose symbol or icon file is missing, `size` x `size`.
QIcon missingSymbolIcon(int size);
// The About box's picture (bitmap 155), `width` x `height` logical pixels at `ratio`.
QPixmap aboutPicture(int width, int height, qreal ratio);

} // namespace ledrix
