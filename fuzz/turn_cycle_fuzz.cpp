// Fuzz target: the turn cycle and the menu commands, driven by a byte string
// through the window's own handlers, with every rule checked after every
// action; a broken rule aborts.
//
// The bytes: a field size (mostly 10..15, now and then up to 63), the mode
// (against the computer, two humans, editing) with the level and the speed
// switch, the window events that arrive inside boxes and while the computer
// thinks; then one action per opcode byte: a press near a crossing or at any
// pixel (off the field too) with any button, a step back or forward, a new
// game with the size box's answers, a mode switch, the level, the speed
// switch, a zoom step, a save and load, a save whose file layer fails at
// one step, the last-dot flash, the moves menu, a run of presses on free
// crossings.
// The computer's work per input is bounded (level 3 and large fields cost
// more of the budget), and so is the replaying of long logs, so that every
// input runs within a few seconds.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "computer/helper_tables.h"
#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "history/file_io.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "support/checked_play.h"
#include "support/checking_host.h"
#include "temp_folder.h"
#include "view/field.h"

namespace {

using namespace kn;

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    bool Empty() const { return n_ == 0; }
    int Next() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

void Require(const std::string& fault, const char* action) {
    if (fault.empty()) return;
    std::fprintf(stderr, "broken rule after %s: %s\n", action, fault.c_str());
    std::abort();
}

// Removed when the run ends.
std::string SaveFolder() {
    static const fuzzing::TempFolder folder("krannovelt-fuzz-turns-");
    return folder.Path().string();
}

// A save through the file menu with one step of the file layer failing: the
// step, the error and when it strikes come from the input. Either the save
// goes through anyway (a taken temporary name is followed by another) and
// the file holds the game, or it says which file and why in the form of
// every failed save; the game stays as it was, the earlier file too (but
// when only the folder's sync failed: the file is in place by then), and no
// temporary file is left.
struct SaveFault {
    SaveStep step;
    int error;
    int skip, times;  // fails after `skip` calls of the step, `times` times (-1: always)
    int calls = 0;
    static int Hook(SaveStep step, void* context) {
        SaveFault& f = *static_cast<SaveFault*>(context);
        if (step != f.step || f.calls++ < f.skip || f.times == 0) return 0;
        if (f.times > 0) --f.times;
        return f.error;
    }
};

std::string FileText(const std::string& path) {
    std::string bytes;
    return ReadWholeFile(path, kMaxSavedGameBytes, bytes) ? bytes : std::string("(none)");
}

std::string FailedSave(GameState& s, checks::CheckingHost& host, GameState& before, int how, int when) {
    static const int kErrors[] = {ENOSPC,       EDQUOT, EIO,   EACCES, EPERM,  EROFS,  EEXIST, EFBIG,
                                  ENAMETOOLONG, ELOOP,  EBUSY, EINTR,  ENOENT, EMFILE, ENOMEM, ETIMEDOUT};
    const auto step = static_cast<SaveStep>(how % 7);
    SaveFault fault{step, kErrors[(how >> 3) % 16], when & 3, (when >> 2) == 63 ? -1 : 1 + (when >> 2)};
    const std::string path = SaveFolder() + "/game", target = path + ".knv";
    const std::string earlier = FileText(target);
    before = s;
    host.messages.clear();
    host.saveName = path;
    SetSaveFaultHook(SaveFault::Hook, &fault);
    SaveGClick(s, host);
    SetSaveFaultHook(nullptr, nullptr);
    // The message box may let a repaint in, which is all that may change.
    if (std::string d = checks::GameDifference(before, s); !d.empty()) return "a failed save changed " + d;
    const std::string now = FileText(target);
    if (host.messages.empty()) {
        if (now != SavedGameText(s)) return "a save that went through despite a fault left another file";
    } else {
        const char* reason = step == SaveStep::CreateTemporary && fault.error == ENOENT
                                 ? text::kReasonFolderTakesNoFiles
                                 : SaveFailureReason({fault.error, std::generic_category()});
        const std::string expected = std::string(text::kSaveFailed) + "«" + target + "»: " + reason + ".";
        if (host.messages.size() != 1 || host.messages[0] != expected)
            return "a failed save showed " + host.messages[0];
        if (now != (step == SaveStep::SyncFolder ? SavedGameText(s) : earlier)) return "a failed save changed the file";
    }
    for (const auto& e : std::filesystem::directory_iterator(SaveFolder()))
        if (e.path().filename().string().rfind(".knv-save-", 0) == 0) return "a save left " + e.path().string();
    return "";
}

// Menu mode by clicks, as the user reaches it.
void SetMode(checks::CheckedPlay& play, checks::CheckingHost& host, int mode) {
    if (host.Checked(MenuItem::Redaktor)) Require(play.Menu(RedaktorClick, "Редактирование"), "mode");
    if (host.Checked(MenuItem::ProtKomp)) Require(play.Menu(ProtKompClick, "Против Компьютера"), "mode");
    if (mode == 0) Require(play.Menu(ProtKompClick, "Против Компьютера"), "mode");
    if (mode == 2) Require(play.Menu(RedaktorClick, "Редактирование"), "mode");
}

// A size byte: below `large` a small field (10..15), from there on every
// size up to 63.
int FieldSize(int b, int large) {
    if (b < large) return kMinField + b % 6;
    return kMinField + (b - large) * (kMaxField - kMinField) / (255 - large);
}

std::string SizeText(int size, bool leadingZero) { return (leadingZero ? "0" : "") + std::to_string(size); }

// What the computer may still think this input: one unit is one reply at
// level 2 on a small field.
constexpr int kComputerBudget = 12;

int ReplyCost(const GameState& s, const checks::CheckingHost& host) {
    const int fieldCost = 1 + (s.FieldCols - kMinField) / 8;
    const Level& level = LevelOf(s.SkillLevel);
    return fieldCost * (host.Checked(MenuItem::Bistr) ? level.fastCost : level.cost);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    auto s = std::make_unique<GameState>();
    checks::CheckingHost host;
    checks::CheckedPlay play(*s, host);
    host.game = s.get();
    // As many helper threads as a search can have, on any machine, so that
    // the large searches share their work here as on the largest machine.
    LimitHelpers(*host.Helpers(), HelperTables::kCount);
    play.Start();

    // Header: size, mode and options, window events.
    const int sizeByte = in.Next();
    const int fieldSize = FieldSize(sizeByte, 224);
    const int modeByte = in.Next();
    const int eventByte = in.Next();
    host.repaintInBoxes = eventByte & 1;
    host.repaintWhileThinking = eventByte & 2;
    host.pressWhileThinking = eventByte & 4;
    host.closeWhileThinking = (eventByte & 0x18) == 0x18;

    host.sizeAnswers.push_back(SizeText(fieldSize, false));
    Require(play.NewGame(), "the first new game");
    if (((modeByte >> 2) & 7) == 7) Require(play.Menu(Na3Click, "Чуть умнее"), "level");
    if (modeByte & 0x20) Require(play.Menu(BistrClick, "Обеспечить наилучшее быстродействие"), "speed");
    SetMode(play, host, modeByte % 3);

    int budget = kComputerBudget;
    // Presses of all runs together: each is checked with a full redraw, whose
    // replay of every capture grows with the game, so a press on a large
    // field counts five times; this keeps every input within a few seconds.
    int runLeft = 150;
    int saves = 0, failedSaves = 0;
    auto before = std::make_unique<GameState>();
    // Every action checks or redraws the whole log at least once, so its cost
    // grows with the game: the log's length is counted per action, and the
    // input ends where the sum passes this (a game of some 750 turns).
    long replayWork = 0;
    constexpr long kReplayWork = 300000;
    while (!in.Empty() && (replayWork += s->HistoryCount + 1) <= kReplayWork) {
        const int op = in.Next();
        if (op < 160) {
            const bool computerMoves = checks::VersusComputer(host);
            if (computerMoves) {
                const int cost = ReplyCost(*s, host);
                if (cost > budget) {
                    in.Next();
                    in.Next();
                    continue;
                }
                budget -= cost;
            }
            const MouseButton button = op % 3 == 0   ? MouseButton::Left
                                       : op % 3 == 1 ? MouseButton::Right
                                                     : MouseButton::Middle;
            const int a = in.Next(), b = in.Next();
            if (op < 128) {
                // Near a crossing of the field or its border ring.
                const int step = s->CellStep;
                const int dx = ((op >> 2) & 7) * step / 8 - step / 2;
                const int dy = ((op >> 5) & 3) * step / 4 - step / 2;
                Require(play.PressAt(button, a % (s->FieldCols + 2), b % (s->FieldRows + 2), dx, dy), "a press");
            } else {
                // Any pixel of the window and around it.
                Require(play.Press(button, a * 6 - 100, b * 6 - 100), "a press at a pixel");
            }
        } else if (op < 176) {
            Require(play.Undo(), "a step back");
        } else if (op < 192) {
            Require(play.Redo(), "a step forward");
        } else if (op < 200) {
            // New game: a cancelled confirmation, refused answers, then a size.
            static const char* const kRefused[] = {"", "x", "5", "9", "64", "255", "1 5", "-10", "99999999999999999"};
            const int how = in.Next();
            if (how % 7 == 0) host.confirmAnswers.push_back(false);
            for (int i = 0; i < (how >> 3) % 4; ++i) host.sizeAnswers.push_back(kRefused[in.Next() % 9]);
            const int n = in.Next();
            const int newSize = FieldSize(n, 200);
            host.sizeAnswers.push_back(SizeText(newSize, how & 4));
            host.fallbackSize = std::to_string(newSize);
            Require(play.NewGame(), "a new game");
            host.sizeAnswers.clear();
            host.confirmAnswers.clear();
        } else if (op < 208) {
            Require(play.Menu(ProtKompClick, "Против Компьютера"), "Против Компьютера");
        } else if (op < 216) {
            Require(play.Menu(RedaktorClick, "Редактирование"), "Редактирование");
        } else if (op < 220) {
            Require(play.Menu(BistrClick, "Обеспечить наилучшее быстродействие"), "the speed switch");
        } else if (op < 224) {
            Require(play.Menu(Na2Click, "Кретин"), "Кретин");
        } else if (op < 226) {
            Require(play.Menu(Na3Click, "Чуть умнее"), "Чуть умнее");
        } else if (op < 232) {
            const bool larger = op < 229;
            Require(play.Menu(larger ? ShagVvClick : ShagVnClick, larger ? "Больше" : "Меньше"), "a zoom step");
        } else if (op < 240) {
            Require(play.SaveAndLoad(nullptr), "saving and loading the file text");
        } else if (op < 242) {
            // Through the file menu, a few times per input at most.
            if (saves++ < 3) {
                const std::string path = SaveFolder() + "/game";
                Require(play.SaveAndLoad(&path), "saving and loading through the file menu");
            }
        } else if (op < 244) {
            const int how = in.Next(), when = in.Next();
            if (failedSaves++ < 8) {
                Require(FailedSave(*s, host, *before, how, when), "a failed save");
                Require(play.Position(), "a failed save");
            }
        } else if (op < 248) {
            Require(play.Menu(FlashLastDot, "Последняя точка"), "the last-dot flash");
        } else if (op < 252) {
            Require(play.Menu(HodyClick, "Ходы"), "the moves menu");
        } else if (op < 254) {
            host.repaintInBoxes = !host.repaintInBoxes;
            host.repaintWhileThinking = !host.repaintWhileThinking;
        } else {
            // A run of presses on free crossings, from a given crossing on in
            // the field's order, so that short inputs reach full boards.
            const int presses = in.Next(), from = in.Next();
            const int cols = s->FieldCols, cells = cols * s->FieldRows;
            // Within a run only every 16th check replays the whole log; the
            // run's last position is replayed in any case.
            play.replayEvery = 16;
            int done = 0;
            for (int i = 0; i < cells && done < presses && runLeft > 0 && !BoardFull(*s); ++i) {
                const int k = (from * 37 + i) % cells;
                const int c = 1 + k / s->FieldRows, r = 1 + k % s->FieldRows;
                if (s->Board[c][r] != CellEmpty) continue;
                if (checks::VersusComputer(host)) {
                    const int cost = ReplyCost(*s, host);
                    if (cost > budget) break;
                    budget -= cost;
                }
                Require(play.PressAt(i % 2 == 0 ? MouseButton::Left : MouseButton::Right, c, r), "a run of presses");
                ++done;
                runLeft -= s->FieldCols <= 15 ? 1 : 5;
            }
            play.replayEvery = 1;
            if (done > 0) Require(play.Position(true), "a run of presses");
        }
    }
    Require(play.Position(true), "the last action");
    return 0;
}
