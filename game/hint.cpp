#include "game/hint.h"

#include <string>

#include "computer/computer_move.h"
#include "game/strong_reply.h"
#include "view/flash_dot.h"

namespace kn {

void PodskazClick(GameState& s, Host& host) {
    if (s.ComputerBusy == 1 || host.Checked(MenuItem::Redaktor) || BoardFull(s)) return;
    const int side = s.CurrentPlayer;
    const std::string caption = host.Caption();
    BeginComputerThinking(s, host);
    int col = 0, row = 0;
    const bool found = StrongDot(s, host, side, col, row);
    EndComputerThinking(host);
    host.SetCaption(caption);
    host.SetProgress(0);
    s.ComputerBusy = 0;
    // A window closed while the engine thought shows nothing more: the
    // flash would keep the program running for its second and a half.
    if (!found || !host.ProcessMessages()) return;

    FlashDot(s, host, side, col, row);
}

}  // namespace kn
