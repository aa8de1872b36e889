#pragma once
// Which frames from the panel answer the request in hand.
//
// A reply that comes after its attempt gave up on it must not pass for the answer to a later
// request. Two things tell such a frame apart by its sequence number:
// - a panel that echoes the request's number in its replies: once two accepted replies in a
//   row carried their request's number, the link counts as echoing until it is opened again,
//   and every frame with another number is late or stray;
// - a request whose header wait ran out is still owed its reply: a frame that carries its
//   number while another request is awaited is that late reply, whether or not the panel
//   echoes (a panel that answers with a fixed number other than the one owed is not affected).
// Anything else is taken as the answer, as panels that never echo need.
#include <array>

namespace linkor {

class FiltroRespuestas {
public:
    static constexpr int kCoincidenciasEco = 2;

    // Every opening of the link: nothing learnt, nothing owed.
    void reiniciar();
    // An exchange starts, or goes on, under this number: replies owed under it from long
    // ago can no longer be told from the ones it will get.
    void numeroNuevo(int secuencia);
    // The header wait of an attempt under this number ran out.
    void sinRespuesta(int secuencia);
    // A frame with a good header and the number `recibida` came while `pedida` was awaited.
    // True when it answers something else: the caller drops it, and it is no longer owed.
    bool descartar(int recibida, int pedida);
    // The frame was taken as the answer to `pedida`.
    void aceptada(int recibida, int pedida);

    bool eco() const { return eco_; }

private:
    std::array<int, 256> debidas_{};
    int coincidencias_ = 0;
    bool eco_ = false;
};

} // namespace linkor
