#pragma once
// The form localiser. Windows are built with base ids in place of their texts; localising a
// window puts the texts of the current language in their place. The ids stay where they are,
// so a window can be localised again.
//
// Where an element keeps its base id, and what it sets:
//   the window itself          property textId             window title
//   label (QLabel)             property textId             text
//   menu entry or menu title   property textId on the QAction (QMenu::menuAction for menus)
//   toolbar button             property toolTipId on the QAction   tooltip
//   tab of a QTabWidget        properties tabTextId, tabToolTipId on the tab's page
//   column header of a view    header data, role kTextIdRole        header text
//   grid value items           ValueItem::displayId (delegates of columns 4, 0, 1 and 2)
//   combo box item             item data, role kTextIdRole          item text
//   any other widget           property textId (its leading number) button text or frame title;
//                              property toolTipId (its leading number) tooltip
//
// Ids are whole numbers or texts holding one. A value that is not (empty, a placeholder, a
// separator), or an id without a text in the table, leaves the element as it was.
#include <QWidget>

namespace setvane {

inline constexpr char kTextIdProperty[] = "textId";
inline constexpr char kToolTipIdProperty[] = "toolTipId";
inline constexpr char kTabTextIdProperty[] = "tabTextId";
inline constexpr char kTabToolTipIdProperty[] = "tabToolTipId";
inline constexpr int kTextIdRole = Qt::UserRole + 1000;

// Localises `ventana` and every widget in it, in the order the widgets were created, into the
// current language. Each combo box ends with its last item selected, after the localiser made
// every item current in turn and emitted activated() for it, as a user's choice would: windows
// connect their selection handler to activated().
void TraducirFormulario(QWidget *ventana);

} // namespace setvane
