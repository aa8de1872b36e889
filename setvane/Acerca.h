#pragma once
// The about box: the logo and the program's version.
#include <QDialog>

class QLabel;
class QPushButton;

namespace setvane {

inline constexpr int kVersionMayor = 3;
inline constexpr int kVersionMenor = 0;
inline constexpr int kVersionRevision = 8;
inline constexpr int kNumeroCompilacion = 223;

// "Cendra-CONFIG v<major>.<minor><revision>-223": no point between minor and revision.
QString textoVersion(int mayor, int menor, int revision);

class Acerca : public QDialog {
    Q_OBJECT
public:
    // `logo` is the picture shown (stretched to its frame).
    Acerca(const QPixmap &logo, QWidget *owner);
};

} // namespace setvane
