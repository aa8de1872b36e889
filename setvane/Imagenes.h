#pragma once
// The pictures built into the program: the logo shown when no "logo.bmp" is found, and the
// toolbar pictures of the image list, by key.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace setvane {

QPixmap logoIncorporado();
// The picture of an image-list key ("nuevo", "abrir", "zonas", "lazo1" ... "lt"); a null
// icon for an unknown key.
QIcon imagenDeLista(const QString &clave);

} // namespace setvane
