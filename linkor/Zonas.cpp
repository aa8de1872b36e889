// Zone texts (block type 1) and general events (block type 5).
#include "VrConf.h"

namespace linkor {

using comunicaciones::Bloque;

namespace {
// The block types put in the selector, and the number of zone texts in each block.
constexpr int kTipoZonas = 1;
constexpr int kTipoEventosGenerales = 5;
constexpr int kZonasPorBloque = 10;

// 20 characters from data bytes pos..pos+19, NULs and blanks kept as they came.
QString DecodificarZona(const DatosBloque &datos, int pos)
{
    // Reply data has no prefix, so record k starts at byte 20 k.
    return datos.Texto(pos, kLongitudTexto);
}

// The first 20 characters of txtzona; a shorter or Null text is an error.
void CodificarZona(Bloque &buffer, const Recordset &fila, int pos)
{
    CodificarTexto(buffer, fila, QStringLiteral("txtzona"), pos, kLongitudTexto);
}

// Each general event value is one two-byte word.
int DecodificarEventoGeneral(const DatosBloque &datos, int pos)
{
    return datos.Palabra(pos);
}

void CodificarEventoGeneral(Bloque &buffer, const Recordset &fila, int pos)
{
    PalabraBloque(buffer, pos, fila.Campo(QStringLiteral("Value")));
}

class SeccionZonas : public Seccion {
public:
    // A 701 panel has 50 zones (5 blocks) and any other has 100 (10 blocks).
    explicit SeccionZonas(bool modelo701) : zonas_(modelo701 ? 50 : 100) {}
    QString tabla() const override { return QStringLiteral("Zonas"); }
    QString consulta() const override { return QStringLiteral("SELECT * FROM Zonas ORDER BY Zona ASC"); }
    int bloques() const override { return zonas_ / kZonasPorBloque; }
    Selector selector(int b) const override
    {
        // p1 and p2 are the first and last zone of the block: block 2 asks for zones 20 to 29.
        return {kTipoZonas, b * kZonasPorBloque, b * kZonasPorBloque + kZonasPorBloque - 1, 0};
    }
    int registros(int) const override { return kZonasPorBloque; }
    Progreso progreso(int b) const override
    {
        // Progress counts zones done: block 2 of a 100-zone panel reports {100, 30}.
        return {static_cast<short>(zonas_), static_cast<short>((b + 1) * kZonasPorBloque)};
    }
    void asignar(const DatosBloque &datos, int, int k, Recordset &fila) const override
    {
        const QString texto = DecodificarZona(datos, k * kLongitudTexto);
        fila.Edit();
        fila.Asignar(QStringLiteral("txtzona"), texto);
    }
    // 210 bytes hold the 8-byte prefix, ten 20-byte texts (208 bytes) and two bytes more.
    int longitud(int) const override { return 210; }
    // On a send, the texts follow the 8-byte prefix that PrefijoBloque writes, so record k sits at
    // 8 + 20 k.
    int posicion(int, int k) const override { return 8 + k * kLongitudTexto; }
    void codificar(Bloque &buffer, int pos, const Recordset &fila, int, int) const override
    {
        CodificarZona(buffer, fila, pos);
    }

private:
    int zonas_;
};

class SeccionEventosGenerales : public Seccion {
public:
    QString tabla() const override { return QStringLiteral("GeneralEvents"); }
    QString consulta() const override
    {
        return QStringLiteral("SELECT * FROM GeneralEvents ORDER BY EvNum ASC");
    }
    // Four blocks, each selected by its index i and carrying one record. Block i's value is the
    // word at 2 i of its reply, and at 8 + 2 i of its 40-byte send buffer.
    int bloques() const override { return 4; }
    Selector selector(int i) const override { return {kTipoEventosGenerales, i, 0, 0}; }
    int registros(int) const override { return 1; }
    Progreso progreso(int i) const override { return {4, static_cast<short>(i + 1)}; }
    // On a receive, once a block is stored, any later error reaches the host as the generic
    // number.
    bool errorGenerico() const override { return true; }
    void asignar(const DatosBloque &datos, int i, int, Recordset &fila) const override
    {
        const int valor = DecodificarEventoGeneral(datos, 2 * i);
        fila.Edit();
        fila.Asignar(QStringLiteral("Value"), valor);
    }
    int longitud(int) const override { return 40; }
    int posicion(int i, int) const override { return 8 + 2 * i; }
    void codificar(Bloque &buffer, int pos, const Recordset &fila, int, int) const override
    {
        CodificarEventoGeneral(buffer, fila, pos);
    }
};
} // namespace

bool VrConf::DescargaZonas()
{
    // The zone count follows the model from the last model read.
    return intercambio_.Leer(SeccionZonas(esModelo701()));
}

bool VrConf::CargarZonas()
{
    return intercambio_.Escribir(SeccionZonas(esModelo701()));
}

bool VrConf::GetGeneralEvents()
{
    return intercambio_.Leer(SeccionEventosGenerales());
}

bool VrConf::SetGeneralEvents()
{
    return intercambio_.Escribir(SeccionEventosGenerales());
}

} // namespace linkor
