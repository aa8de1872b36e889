#pragma once
// The manoeuvre editor: one manoeuvre's 100 zones shown as runs of one mode and time, and a
// range of zones set to a mode and time at once. Opened over an output editor, on the
// manoeuvre its Esquema cell names.
#include "ReglasManiobras.h"
#include "VentanaEditor.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace setvane {

inline constexpr int kStrManiobra = 1114;      // "Action:"
inline constexpr int kStrModificar = 1115;     // "&Change"
inline constexpr int kStrCabeceraLista = 1116; // "Zone Range   Mode   Seconds"
inline constexpr int kStrManiobras = 1117;     // "Actions"
inline constexpr int kStrParametros = 1126;    // "Error: Incorrect Parameters"
// The mode texts, by mode.
inline constexpr int kStrModos[kModosManiobra] = {1118, 1119, 1120, 1121, 1122, 1123, 1124, 1125, 1180};
// Headers of the print table: start zone, end zone, mode, time.
inline constexpr int kStrCabecerasImpresion[4] = {1127, 1128, 1129, 1130};
// 7110 x 5880 twips.
inline constexpr QSize kTamanoManiobras(474, 392);

class SalManiobras : public VentanaEditor {
    Q_OBJECT
public:
    SalManiobras(ProjectStore &store, QWidget *owner);

    // The opening sequence, all but the showing: binds the window to manoeuvre n of the working
    // copy, localises it and builds the list. False, with the message shown, when the working
    // copy cannot be opened.
    bool cargar(int n);

    void NumManiobra(qint16 n);
    // Reads the manoeuvre's rows again, rebuilds the list and the print table and selects the
    // first line.
    void ActualizaLista();

    int maniobra() const { return maniobra_; }
    const QList<TramoManiobra> &tramos() const { return tramos_; }
    // What Print prints: one row per line, then blank rows up to the table's size.
    TablaImpresa tablaImpresion() const;
    // A mode's text as the editor shows it, without the blanks the table keeps.
    QString textoModo(int modo) const;

private:
    void elegirLinea(int fila);
    void elegirModo(int modo);
    void modificar();

    QLabel *lbManiobra_ = nullptr;
    QGroupBox *marcoLista_ = nullptr;
    QListWidget *lista_ = nullptr;
    QLineEdit *zonaIni_ = nullptr;
    QLineEdit *zonaFin_ = nullptr;
    QComboBox *modos_ = nullptr;
    QLineEdit *tiempo_ = nullptr;
    QPushButton *modificar_ = nullptr;
    QList<TramoManiobra> tramos_;
    int maniobra_ = 0;
};

} // namespace setvane
