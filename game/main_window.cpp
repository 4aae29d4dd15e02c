/*
 * Sets up a 15 x 15 game against the computer at the default level, paints the field and answers
 * close requests. The first paint with a valid size draws the field anew and later ones only
 * redraw it; FieldShown tells the two apart.
 */
#include "game/main_window.h"

#include "core/levels.h"
#include "core/texts.h"
#include "view/field.h"
#include "view/redraw.h"

namespace kn {

void FormCreate(GameState& s, Host& host) {
    s.FieldCols = 15;
    s.FieldRows = 15;
    host.SetChecked(MenuItem::ProtKomp, true);
    // RedaktorClick refuses editing while ProtKomp is ticked, so its item starts disabled too.
    host.SetEnabled(MenuItem::Redaktor, false);
    for (const Level& level : kLevels) host.SetChecked(level.item, level.number == kDefaultLevel);
    s.SkillLevel = kDefaultLevel;
    s.CellStep = 20;
    s.DotSize = 5;
    DrawField(s, host, false);
}

void FormPaint(GameState& s, Host& host) {
    const bool sizeOk =
        s.FieldCols >= kMinField && s.FieldCols <= kMaxField && s.FieldRows >= kMinField && s.FieldRows <= kMaxField;
    if (!sizeOk) return;
    if (s.FieldShown == 0)
        DrawField(s, host, false);
    else
        RedrawAll(s, host);
    s.FieldShown = 1;
}

bool FormCloseQuery(GameState&, Host& host) {
    // While the computer thinks the window closes without a question.
    if (host.Caption() == text::kThinking) return true;
    return host.Confirm(text::kQuitQuestion);
}

}  // namespace kn
