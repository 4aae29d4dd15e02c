#include "game/strong_reply.h"

#include <memory>

#include "computer/computer_move.h"
#include "engine/strong_engine.h"

namespace kn {

const Level& StrongLevel() {
    for (const Level& level : kLevels)
        if (level.kind == ComputerKind::Strong) return level;
    return LevelOf(kDefaultLevel);  // not reached: the table has a strong row
}

bool StrongDot(const GameState& s, Host& host, int side, int& col, int& row) {
    EngineHandle own;
    EngineHandle& handle = host.StrongEngine() != nullptr ? *host.StrongEngine() : own;
    if (!handle.engine) handle.engine = std::make_shared<strong::Engine>();

    const Level& level = StrongLevel();
    strong::Limits limits;
    limits.timeMs =
        handle.timeMs > 0 ? handle.timeMs : (host.Checked(MenuItem::Bistr) ? level.fastThinkMs : level.thinkMs);
    limits.playouts = handle.playouts;
    limits.threads = handle.threads;
    // The engine reads the position before its threads start, but a repaint
    // meanwhile rebuilds the game's tables: it reads a copy.
    const auto position = std::make_unique<GameState>(s);
    const strong::Suggestion dot = handle.engine->Think(*position, side, limits, [&host](int percent) {
        host.SetProgress(percent);
        return host.ProcessMessages();
    });
    col = dot.col;
    row = dot.row;
    return dot.col != 0;
}

void ComputerReply(GameState& s, Host& host) {
    if (LevelOf(s.SkillLevel).kind != ComputerKind::Strong) {
        ChooseComputerDot(s, host);
        return;
    }
    BeginComputerThinking(s, host);
    int col = 0, row = 0;
    StrongDot(s, host, Opponent(s.CurrentPlayer), col, row);
    PlaceComputerDot(s, host, col, row);
    EndComputerThinking(host);
}

}  // namespace kn
