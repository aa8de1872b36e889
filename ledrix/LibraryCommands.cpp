/*
 * Opens the symbol library dialog on the open project's Simbolos set, in selection or management
 * mode. On OK it runs symbolChosen, then returns the id of the symbol the set stands on.
 */
#include "LibraryCommands.h"

#include "DrawView.h"
#include "SymbolLibraryDlg.h"

namespace ledrix {

CLibraryCommands::CLibraryCommands(varnel::GraphicProject &project, varnel::IconCache &icons, CDrawView &view)
    : project_(project), icons_(icons), view_(view)
{
}

CLibraryCommands::~CLibraryCommands() = default;

std::optional<qint32> CLibraryCommands::choose(bool selection)
{
    varnel::Simbolos *set = project_.simbolos();
    // With no open project or no Simbolos set, nothing is shown and the result is nullopt.
    if (!project_.projectOpen() || !set)
        return std::nullopt;
    CSymbolLibraryDlg dialog(*set, icons_,
                             selection ? CSymbolLibraryDlg::Mode::Selection : CSymbolLibraryDlg::Mode::Management,
                             &view_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (symbolChosen)
        symbolChosen();
    return qint32(set->ID_Simbolo);
}

} // namespace ledrix
