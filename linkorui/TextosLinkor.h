#pragma once
// The control's own texts, in the one language the component speaks, looked up by number.
#include <QList>
#include <QString>

namespace linkor {

enum TextoLinkor : int {
    kTxtGeneral = 100,          // the property page's caption
    kTxtSerie = 101,
    kTxtConfPort = 102,
    kTxtTcp = 103,
    kTxtActivarTcp = 104,
    kTxtIp = 105,
    kTxtPuerto = 106,
    kTxtErrorAplicar = 107,
    kTxtTituloAplicacion = 108,
    kTxtAcercaDe = 109,         // followed by the application title
    kTxtVersion = 110,          // followed by the version
    kTxtAceptar = 111,
    kTxtFabricante = 112,       // the maker's name and contact lines, five of them
    kTxtDerechos = 117,         // the year and the maker's name
};
inline constexpr int kLineasFabricante = 5;

// The text of a number; empty for a number the table lacks.
QString textoLinkor(int numero);
// The numbers of the table, in its order (a number given twice shows twice).
QList<int> numerosTextosLinkor();

} // namespace linkor
