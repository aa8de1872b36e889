#pragma once
// The commands that open the symbol library: Draw > Objects... in selection mode and
// Edit > Library Objects... in management mode, on the open project's Simbolos set.
#include "GraphicProject.h"

#include <functional>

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

    void OnDrawObjects();
    void OnLibraryObjects();

private:
    void run(bool selection);

    varnel::GraphicProject &project_;
    varnel::IconCache &icons_;
    CDrawView &view_;
};

} // namespace ledrix
