#pragma once
// The firmware catalogue "Languages.mdb": per language, the image of each panel model.
#include <QList>
#include <QString>
#include <QStringList>

namespace flashor {

inline constexpr char kArchivoCatalogo[] = "Languages.mdb";
inline constexpr char kCarpetaReleases[] = "Releases";
inline constexpr int kModelos = 3; // 1-loop panel, 2-loop panel, 230 VAC repeater

class Catalogo {
public:
    // Reads the active rows, in the order of their language. False on any failure (no file,
    // no table, too few fields); the catalogue is then empty.
    bool cargar(const QString &archivo);
    // The Language list: row n of the listed rows is entry n.
    const QStringList &idiomas() const { return idiomas_; }
    // The image name of a listed row for a model (0 to 2); empty when the cell holds none.
    QString nombre(int idioma, int modelo) const;
    // The FirePanelModel list: texts 1044, 1045 and 1047.
    static QStringList modelos();

private:
    QStringList idiomas_;
    QList<QStringList> nombres_;
};

} // namespace flashor
