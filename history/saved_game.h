// The saved-game file (.knv).
//
// A text file of lines ended by CR LF: the header line, then
// "FieldCols;FieldRows;CapturedRed;CapturedGreen;HistoryCount;HistoryPos;",
// then two record lines "side;turn;column;row;" per turn of the whole log,
// in the order the turn's dots were played. Loading checks the whole file
// before it touches the game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/game_state.h"
#include "core/platform.h"

namespace kn {

// No valid file comes near this size (a full log is about 120 KB); larger
// files are refused unread.
inline constexpr std::size_t kMaxSavedGameBytes = 4u * 1024u * 1024u;

// The file's text for the current game, lines ended by CR LF.
std::string SavedGameText(const GameState& s);

// Checks a whole file and, when it is a valid game, fills `into` and
// returns true: the field size, the two counts, HistoryCount, HistoryPos,
// the whole log (MoveLogX, MoveLogY, MoveLogFirst; records above
// HistoryCount cleared) and, when a record line named a side, LastPlayer
// (that side) and CurrentPlayer (the other one; Red otherwise). Nothing
// else of `into` is written. A rejected file leaves `into` untouched.
bool ParseSavedGame(std::string_view bytes, GameState& into);

// The name a save writes for the name chosen in the dialog: ".knv" is
// appended unless the name already ends in it.
std::string SaveTargetName(const std::string& chosen);

// Whether a chosen name can only be a folder: it ends in a slash, or its
// last part is "." or "..". The extension appended to it would make a
// hidden file in that folder ("dd/" to "dd/.knv") or beside it ("." to
// "..knv"), not the file meant.
bool NamesAFolder(const std::string& chosen);

void SaveGClick(GameState& s, Host& host);
void LoadGClick(GameState& s, Host& host);
// What «Загрузить» does once the file is chosen and the question answered:
// the file `name` replaces the game and names the window, or the message
// "Неправильный файл" leaves the game as it was.
void LoadGameFile(GameState& s, Host& host, const std::string& name);

}  // namespace kn
