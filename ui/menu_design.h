// The main window's menu tree as designed: every item with its parent,
// caption, short-cut key and whether it is ticked by radio group.
#pragma once

#include <span>

#include <QKeySequence>

#include "core/platform.h"

struct MenuDesign {
    kn::MenuItem item;
    kn::MenuItem parent;  // MenuItem::Count for the five top-level menus
    const char* caption;
    QKeySequence shortcut;
    bool checkable;
    bool radio;    // one of the level's radio group
    bool submenu;  // opens items of its own
};

// In display order; a parent comes before its items.
std::span<const MenuDesign> MainMenuDesign();
const MenuDesign& DesignOf(kn::MenuItem item);
inline bool IsTopLevel(kn::MenuItem item) { return DesignOf(item).parent == kn::MenuItem::Count; }
