#pragma once
// The loop editor: the devices of one loop, detectors (addresses 1 to 125) on one tab and
// modules (128 to 252) on the other, with their texts, zones, types, events and thresholds.
#include "ValidacionLazos.h"
#include "VentanaEditor.h"

class QCheckBox;
class QLabel;
class QTabWidget;

namespace setvane {

inline constexpr int kStrDirLazos = 1057;       // "Loop Addresses"
inline constexpr int kStrFiltro = 1058;         // "Show only elements configured"
inline constexpr int kStrTotal = 1059;          // "Total:"
inline constexpr int kStrListadoLazos = 1062;   // "Loops Listing  "
inline constexpr int kStrDetectores = 1063;     // "&Detectors"
inline constexpr int kStrModulos = 1064;        // "&Modules"
// 11820 x 7035 twips.
inline constexpr QSize kTamanoDirLazos(788, 469);
// On activation and after a tab change the current row is this display row.
inline constexpr int kFilaMostradaLazos = 10;
inline constexpr int kUltimaDireccionDetector = 125;
inline constexpr int kUltimaDireccionModulo = 252;

class DirLazos : public VentanaEditor {
    Q_OBJECT
public:
    DirLazos(ProjectStore &store, QWidget *owner);

    // Binds the loop's detector and module rows (loop 1 to 5) and localises the window. False,
    // with the message shown, when the working copy cannot be read.
    bool LazoSeleccionado(int lazo);

    int lazo() const { return lazo_; }
    RejillaEditor *rejillaDetectores() const { return detectores_; }
    RejillaEditor *rejillaModulos() const { return modulos_; }
    // The grid of the tab shown.
    RejillaEditor *rejillaMostrada() const;

protected:
    void activar() override;
    void alCerrar() override;

private:
    ModeloRejilla *crearModelo(RejillaEditor *rejilla, bool modulos);
    QList<Columna> columnas(bool modulos) const;
    QVariantList parametros(bool modulos) const;
    void cambiarPestana(int indice);
    void filtrar(bool activo);
    void alMoverCelda(ModeloRejilla *modelo, const QModelIndex &actual);

    QTabWidget *pestanas_ = nullptr;
    RejillaEditor *detectores_ = nullptr;
    RejillaEditor *modulos_ = nullptr;
    ModeloRejilla *modeloDetectores_ = nullptr;
    ModeloRejilla *modeloModulos_ = nullptr;
    QCheckBox *filtro_ = nullptr;
    QLabel *ltotal_ = nullptr;
    QLabel *total_ = nullptr;
    int lazo_ = 0;
    int version_ = -1;
    int pestana_ = 0;
};

} // namespace setvane
