#pragma once
// The control's about box, shown by ShowAboutBox in a design environment.
#include <QDialog>

class QLabel;

namespace linkor {

// The component's version, major.minor.build.revision.
struct VersionComponente {
    int mayor = 0;
    int menor = 0;
    int build = 0;
    int revision = 0;
};
inline constexpr VersionComponente kVersionVrConf{2, 0, 0, 1};

// "Versión " and major.minor.revision, without leading zeros.
QString textoVersion(const VersionComponente &version);

// The component's logo, 64 x 48 logical pixels, drawn for the given device pixel ratio.
QPixmap logoVrConf(qreal ratio = 1.0);

// 4875 x 3150 twips.
inline constexpr QSize kTamanoAcerca(325, 210);

class Acerca : public QDialog {
    Q_OBJECT
public:
    explicit Acerca(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows a new about box modally, owned by no window.
void ShowAboutBox();

} // namespace linkor
