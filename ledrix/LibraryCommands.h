#pragma once
// The symbol library as Draw > Objects... (selection mode) and Edit > Library Objects...
// (management mode) open it, on the open project's Simbolos set. The commands themselves belong
// to device placement (CDeviceRecords), which arms its tool on the symbol chosen here.
#include "GraphicProject.h"

#include <functional>
#include <optional>

namespace varnel {
class IconCache;
}

namespace ledrix {

class CDrawView;

class CLibraryCommands {
public:
    CLibraryCommands(varnel::GraphicProject &project, varnel::IconCache &icons, CDrawView &view);
    ~CLibraryCommands();
    CLibraryCommands(const CLibraryCommands &) = delete;
    CLibraryCommands &operator=(const CLibraryCommands &) = delete;

    // Runs when the library ends with OK, the Simbolos set standing on the chosen symbol:
    // device placement arms its tool here.
    std::function<void()> symbolChosen;

    // Shows the library; the id of the symbol the set stands on after OK, or nullopt.
    std::optional<qint32> choose(bool selection);

    varnel::GraphicProject &project_;
    varnel::IconCache &icons_;
    CDrawView &view_;
};

} // namespace ledrix
