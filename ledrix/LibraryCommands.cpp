#include "LibraryCommands.h"

#include "DrawView.h"
#include "PlanCommands.h"
#include "SymbolLibraryDlg.h"

namespace ledrix {

CLibraryCommands::CLibraryCommands(varnel::GraphicProject &project, varnel::IconCache &icons, CDrawView &view)
    : project_(project), icons_(icons), view_(view)
{
    view_.hooks.commands.insert(ID_DRAW_OBJECTS, [this] { OnDrawObjects(); });
    view_.hooks.commands.insert(ID_LIBRARY_OBJECTS, [this] { OnLibraryObjects(); });
}

CLibraryCommands::~CLibraryCommands()
{
    view_.hooks.commands.remove(ID_DRAW_OBJECTS);
    view_.hooks.commands.remove(ID_LIBRARY_OBJECTS);
}

void CLibraryCommands::OnDrawObjects()
{
    run(true);
}

void CLibraryCommands::OnLibraryObjects()
{
    run(false);
}

void CLibraryCommands::run(bool selection)
{
    varnel::Simbolos *set = project_.simbolos();
    if (!project_.projectOpen() || !set)
        return;
    CSymbolLibraryDlg dialog(*set, icons_,
                             selection ? CSymbolLibraryDlg::Mode::Selection : CSymbolLibraryDlg::Mode::Management,
                             &view_);
    if (dialog.exec() == QDialog::Accepted && symbolChosen)
        symbolChosen();
}

} // namespace ledrix
