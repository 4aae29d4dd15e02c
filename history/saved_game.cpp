// The two commands of the file menu.
#include "history/saved_game.h"

#include <algorithm>
#include <memory>
#include <system_error>

#include "core/texts.h"
#include "history/file_io.h"
#include "view/field.h"
#include "view/redraw.h"

namespace kn {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string SaveTargetName(const std::string& chosen) {
    return EndsWith(chosen, text::kFileExtension) ? chosen : chosen + text::kFileExtension;
}

bool NamesAFolder(const std::string& chosen) {
    const std::string last = chosen.substr(chosen.rfind('/') + 1);
    return last.empty() || last == "." || last == "..";
}

void SaveGClick(GameState& s, Host& host) {
    const auto chosen = host.AskSaveFileName();
    if (!chosen || chosen->empty()) return;
    const std::string target = SaveTargetName(*chosen);
    if (const std::error_code ec = ReplaceFileContents(target, SavedGameText(s)))
        host.ShowMessage(std::string(text::kSaveFailed) + "«" + target + "»: " + SaveFailureReason(ec) + ".");
}

void LoadGClick(GameState& s, Host& host) {
    const auto chosen = host.AskOpenFileName();
    if (!chosen) return;
    if (!host.Confirm(text::kLoadQuestion)) return;
    LoadGameFile(s, host, *chosen);
}

void LoadGameFile(GameState& s, Host& host, const std::string& name) {
    // The file is read and checked whole before the current game is touched.
    std::string bytes;
    // A copy, so that what the file does not set (LastPlayer when it names
    // no side) stays as it was.
    auto loaded = std::make_unique<GameState>(s);
    if (!ReadWholeFile(name, kMaxSavedGameBytes, bytes) || !ParseSavedGame(bytes, *loaded)) {
        host.ShowMessage(text::kBadFile);
        return;
    }

    // The reset runs for the loaded size, so that the new field's border
    // ring is cleared even when an earlier, larger game left dots there.
    s.FieldCols = loaded->FieldCols;
    s.FieldRows = loaded->FieldRows;
    DrawField(s, host, false);
    s.CapturedRed = loaded->CapturedRed;
    s.CapturedGreen = loaded->CapturedGreen;
    s.HistoryCount = loaded->HistoryCount;
    s.HistoryPos = loaded->HistoryPos;
    std::copy(&loaded->MoveLogX[0][0], &loaded->MoveLogX[0][0] + kLogSize * 3, &s.MoveLogX[0][0]);
    std::copy(&loaded->MoveLogY[0][0], &loaded->MoveLogY[0][0] + kLogSize * 3, &s.MoveLogY[0][0]);
    std::copy(loaded->MoveLogFirst, loaded->MoveLogFirst + kLogSize, s.MoveLogFirst);
    s.CurrentPlayer = loaded->CurrentPlayer;
    s.LastPlayer = loaded->LastPlayer;
    RedrawAll(s, host);
    host.SetPanelText(0, text::TurnText(s.CurrentPlayer));
    host.SetPanelText(1, text::ScoreText(s.CapturedRed, s.CapturedGreen));
    host.SetCaption(name);
}

}  // namespace kn
