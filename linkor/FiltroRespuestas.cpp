/*
 * Keeps a count of owed replies for each low byte of a sequence number, and a streak of accepted
 * replies that carried their request's number. descartar uses up an owed count first and otherwise
 * falls back on the learnt echo flag.
 */
#include "FiltroRespuestas.h"

namespace linkor {

namespace {
int indice(int secuencia)
{
    // Masking with 0xFF keeps every index within debidas_'s 256 entries.
    return secuencia & 0xFF;
}
} // namespace

void FiltroRespuestas::reiniciar()
{
    debidas_.fill(0);
    coincidencias_ = 0;
    eco_ = false;
}

void FiltroRespuestas::numeroNuevo(int secuencia)
{
    debidas_[indice(secuencia)] = 0;
}

void FiltroRespuestas::sinRespuesta(int secuencia)
{
    ++debidas_[indice(secuencia)];
}

bool FiltroRespuestas::descartar(int recibida, int pedida)
{
    if (indice(recibida) == indice(pedida))
        return false;
    int &debida = debidas_[indice(recibida)];
    if (debida > 0) {
        --debida;
        return true;
    }
    return eco_;
}

void FiltroRespuestas::aceptada(int recibida, int pedida)
{
    if (indice(recibida) != indice(pedida)) {
        coincidencias_ = 0;
        return;
    }
    if (++coincidencias_ >= kCoincidenciasEco)
        eco_ = true;
}

} // namespace linkor
