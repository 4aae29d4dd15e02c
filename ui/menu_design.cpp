/*
 * Holds the menu tree as one flat table, in which each row names its parent instead of holding its
 * children. MainMenuDesign hands out the whole table for walking in order, and DesignOf picks a
 * row by using the item's enumeration value as its index. Both depend on the order of the rows: a
 * row must stand at its item's own value and after its parent's row.
 */
#include "ui/menu_design.h"

#include <array>

#include "core/texts.h"

namespace {

using kn::MenuItem;
namespace t = kn::text;
// Stands in the parent field of a top-level menu and has no row of its own, so a walk up the
// parents must stop here and not pass it to DesignOf.
constexpr MenuItem kTop = MenuItem::Count;

// The table is made at the first call, so it is ready even for a caller that runs during static
// initialisation. A new item needs a row at the place of its enumeration value: putting it beside
// its siblings instead would shift the later rows and make DesignOf return the wrong ones. That is
// no hindrance to a submenu, whose rows need not be adjacent: Failes is row 0, with items in rows
// 1, 2, 23 and 24.
const std::array<MenuDesign, kn::kMenuItemCount>& Table() {
    static const std::array<MenuDesign, kn::kMenuItemCount> table{{
        {MenuItem::Failes, kTop, t::kMenuFailes, {}, false, false, true},
        {MenuItem::SaveG, MenuItem::Failes, t::kMenuSaveG, QKeySequence(Qt::Key_F2), false, false, false},
        {MenuItem::LoadG, MenuItem::Failes, t::kMenuLoadG, QKeySequence(Qt::Key_F3), false, false, false},
        {MenuItem::Servis, kTop, t::kMenuServis, {}, false, false, true},
        {MenuItem::NewG, MenuItem::Servis, t::kMenuNewG, {}, false, false, false},
        {MenuItem::ProtKomp, MenuItem::Servis, t::kMenuProtKomp, {}, true, false, false},
        {MenuItem::Redaktor, MenuItem::Servis, t::kMenuRedaktor, {}, true, false, false},
        {MenuItem::Bistr, MenuItem::Servis, t::kMenuBistr, {}, true, false, false},
        {MenuItem::Level, MenuItem::Servis, t::kMenuLevel, {}, false, false, true},
        {MenuItem::Na2, MenuItem::Level, t::kMenuNa2, {}, true, true, false},
        {MenuItem::Na3, MenuItem::Level, t::kMenuNa3, {}, true, true, false},
        {MenuItem::Na4, MenuItem::Level, t::kMenuNa4, {}, true, true, false},
        {MenuItem::Hody, kTop, t::kMenuHody, {}, false, false, true},
        {MenuItem::Undo, MenuItem::Hody, t::kMenuUndo, QKeySequence(Qt::CTRL | Qt::Key_U), false, false, false},
        {MenuItem::Redo, MenuItem::Hody, t::kMenuRedo, QKeySequence(Qt::CTRL | Qt::Key_R), false, false, false},
        {MenuItem::LastDot, MenuItem::Hody, t::kMenuLastDot, QKeySequence(Qt::CTRL | Qt::Key_V), false, false, false},
        {MenuItem::Podskaz, MenuItem::Hody, t::kMenuPodskaz, QKeySequence(Qt::CTRL | Qt::Key_H), false, false, false},
        {MenuItem::Pole, kTop, t::kMenuPole, {}, false, false, true},
        {MenuItem::ShagVv, MenuItem::Pole, t::kMenuShagVv, QKeySequence(Qt::SHIFT | Qt::Key_Insert), false, false,
         false},
        {MenuItem::ShagVn, MenuItem::Pole, t::kMenuShagVn, QKeySequence(Qt::CTRL | Qt::Key_Insert), false, false,
         false},
        {MenuItem::Vopros, kTop, t::kMenuVopros, {}, false, false, true},
        {MenuItem::Help, MenuItem::Vopros, t::kMenuHelp, QKeySequence(Qt::Key_F1), false, false, false},
        {MenuItem::N1, MenuItem::Vopros, t::kMenuN1, QKeySequence(Qt::CTRL | Qt::Key_F1), false, false, false},
        {MenuItem::ExportSgf, MenuItem::Failes, t::kMenuExportSgf, {}, false, false, false},
        {MenuItem::ImportSgf, MenuItem::Failes, t::kMenuImportSgf, {}, false, false, false},
        {MenuItem::Razbor, MenuItem::Hody, t::kMenuRazbor, {}, false, false, false},
    }};
    return table;
}

}  // namespace

// The span points into the static table, so it stays valid after the call.
std::span<const MenuDesign> MainMenuDesign() { return Table(); }

const MenuDesign& DesignOf(kn::MenuItem item) {
    // The table follows the order of the MenuItem enumeration.
    return Table()[static_cast<std::size_t>(item)];
}
