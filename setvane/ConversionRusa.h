#pragma once
// The two steps around a transfer in the Russian interface: the preparation of the copy the
// control works on, and its completion after the sequence.
#include "ReglasTransfer.h"

namespace setvane {

class ProjectStore;

inline constexpr char kTmpRus[] = "TMP.RUS";

// The copy "TMP.RUS" in the project folder "Config".
QString rutaTmpRus(const ProjectStore &store);

class ConversionRusa {
public:
    virtual ~ConversionRusa() = default;
    // Runs before the control is given its database; false ends the run before any link opens.
    virtual bool preparar(bool recibir) = 0;
    // Runs after the sequence however it ended, with what the run moved; false is reported as
    // an error after the link.
    virtual bool completar(bool recibir, const SeccionesMovidas &movidas) = 0;
};

// Leaves every file as it is.
class ConversionRusaNula : public ConversionRusa {
public:
    bool preparar(bool) override { return true; }
    bool completar(bool, const SeccionesMovidas &) override { return true; }
};

} // namespace setvane
