// Placeholder until this section's blocks are built.
#include "VrConf.h"

namespace linkor {

bool VrConf::DescargaManiobras()
{
    throw varnel::HostError::runtime(445, QStringLiteral("Object doesn't support this action"));
}

bool VrConf::CargarManiobras()
{
    throw varnel::HostError::runtime(445, QStringLiteral("Object doesn't support this action"));
}

} // namespace linkor
