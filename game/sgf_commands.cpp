#include "game/sgf_commands.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "core/levels.h"
#include "core/texts.h"
#include "history/file_io.h"
#include "view/field.h"
#include "view/redraw.h"

namespace kn {

SgfPlayers PlayersOf(const GameState& s, const Host& host) {
    if (!host.Checked(MenuItem::ProtKomp)) return {text::kSgfReds, text::kSgfGreens};
    // Against the computer the human keeps the colour of CurrentPlayer.
    const std::string computer = text::SgfComputer(LevelOf(s.SkillLevel).name);
    if (s.CurrentPlayer == 2) return {computer, text::kSgfHuman};
    return {text::kSgfHuman, computer};
}

void ExportSgfClick(GameState& s, Host& host) {
    std::string record, message;
    if (!SgfText(s, PlayersOf(s, host), SgfDate(std::time(nullptr)), record, message)) {
        host.ShowMessage(message);
        return;
    }
    const auto chosen = host.AskSgfSaveFileName();
    if (!chosen || chosen->empty()) return;
    const std::string target = SgfTargetName(*chosen);
    if (const std::error_code ec = ReplaceFileContents(target, record)) host.ShowMessage(SgfWriteFailure(target, ec));
}

void ImportSgfClick(GameState& s, Host& host) {
    const auto chosen = host.AskSgfOpenFileName();
    if (!chosen) return;
    if (!host.Confirm(text::kLoadQuestion)) return;

    // The record is read and played whole before the current game is touched.
    std::string bytes, message;
    auto imported = std::make_unique<GameState>(s);
    if (!ReadSgfFile(*chosen, bytes, message) || !ImportSgf(bytes, *imported, message)) {
        host.ShowMessage(message);
        return;
    }

    // As a load does: the reset for the record's size, then its log.
    s.FieldCols = imported->FieldCols;
    s.FieldRows = imported->FieldRows;
    DrawField(s, host, false);
    s.HistoryCount = imported->HistoryCount;
    s.HistoryPos = imported->HistoryPos;
    std::copy(&imported->MoveLogX[0][0], &imported->MoveLogX[0][0] + kLogSize * 3, &s.MoveLogX[0][0]);
    std::copy(&imported->MoveLogY[0][0], &imported->MoveLogY[0][0] + kLogSize * 3, &s.MoveLogY[0][0]);
    std::copy(imported->MoveLogFirst, imported->MoveLogFirst + kLogSize, s.MoveLogFirst);
    s.CurrentPlayer = imported->CurrentPlayer;
    s.LastPlayer = imported->LastPlayer;

    // A record has no computer in it: two humans go on from it, the side
    // that did not place the last dot to move.
    host.SetChecked(MenuItem::ProtKomp, false);
    host.SetChecked(MenuItem::Redaktor, false);
    host.SetEnabled(MenuItem::Redaktor, true);

    RedrawAll(s, host);
    host.SetPanelText(0, text::TurnText(s.CurrentPlayer));
    host.SetPanelText(1, text::ScoreText(s.CapturedRed, s.CapturedGreen));
    host.SetCaption(*chosen);
}

}  // namespace kn
