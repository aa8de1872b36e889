#include "ConversionRusa.h"

#include "ProjectStore.h"

namespace setvane {

QString rutaTmpRus(const ProjectStore &store)
{
    return ProjectStore::conBarra(store.carpetaConfig()) + QLatin1String(kTmpRus);
}

} // namespace setvane
