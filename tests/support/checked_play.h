// The window's actions, each followed by the checks of what it must do and
// of every rule of the position. Every action returns the first broken rule
// as text, or "" when all hold; the caller decides how to fail.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/game_state.h"
#include "core/levels.h"
#include "core/platform.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "game/turn_cycle.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "support/checking_host.h"
#include "support/invariants.h"
#include "view/field.h"

namespace kn::checks {

// What one press did, for the callers' figures.
struct PressOutcome {
    bool placed = false;   // the press put a dot
    bool replied = false;  // the computer answered it
    double seconds = 0;    // how long the press took, the computer's reply included, the checks not
};

// The mode lives in the host's menu ticks, not in GameState, so a caller that changes a tick
// changes what Press and Step expect from then on. With neither item ticked, two humans play.
inline bool VersusComputer(const Host& h) { return h.Checked(MenuItem::ProtKomp); }
inline bool Editing(const Host& h) { return h.Checked(MenuItem::Redaktor); }
inline bool TwoHumans(const Host& h) { return !VersusComputer(h) && !Editing(h); }

// Each action works the same way: copy the game into before_, clear the host's messages, run the
// real handler, then compare the result with the copy. The rules of the action itself come first
// and the general rules of the position last, so the text returned names the most specific broken
// rule.
class CheckedPlay {
public:
    // Both are kept as references and must outlive this object. The host must be the one whose
    // queues and ticks the caller sets, since the expected results are read from it.
    CheckedPlay(GameState& s, CheckingHost& host) : s_(s), host_(host) {}

    // A started window (created and painted once) in play against the computer.
    void Start() {
        // Nothing is checked here; the first check comes with the next action or a direct call of
        // Position.
        FormCreate(s_, host_);
        FormPaint(s_, host_);
    }

    // The full redraw is compared with play at every `replayEvery`-th check
    // (1: always) and whenever `replay` asks for it.
    int replayEvery = 1;

    std::string Position(bool replay = false) {
        // The counter advances only when a replay is neither asked for nor due every time. With
        // replayEvery = 3, the third, sixth and ninth such calls replay. The test for <= 1 comes
        // first and so also keeps a zero away from the remainder.
        const bool now = replay || replayEvery <= 1 || ++checks_ % replayEvery == 0;
        return position_.Fault(s_, now);
    }

    // A press at client pixel (x, y). An ignored press must change nothing
    // at all; a played one must open the right record, log the dot of the
    // right side where the pixel points, have the computer answer on a
    // crossing that was free, show the game-over message exactly when it
    // fills the board, and leave the side to move and the status texts right.
    std::string Press(MouseButton button, int x, int y, PressOutcome* outcome = nullptr) {
        PressOutcome local;
        PressOutcome& out = outcome ? *outcome : local;
        // Cleared before anything can return, so an ignored press doesn't leave the caller the
        // figures of the press before it.
        out = {};
        *before_ = s_;
        // Taken before the press, because in the editor the turn panel must still show this very
        // text afterwards.
        const std::string panel0 = host_.PanelText(0);
        const bool versus = VersusComputer(host_), editing = Editing(host_);
        const int c = PixelToGrid(s_, x), r = PixelToGrid(s_, y);
        // Decided before the handler runs, since afterwards the crossing holds the new dot.
        // OnField stands before the table lookup, so a pixel beyond the field is never used as an
        // index.
        const bool playable = s_.ComputerBusy == 0 && OnField(s_, c, r) && s_.Board[c][r] == CellEmpty;
        host_.messages.clear();
        const auto t0 = std::chrono::steady_clock::now();
        FormMouseDown(s_, host_, button, x, y);
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The comparison is the whole one, scratch tables included: an ignored press may not even
        // start a search or a capture.
        if (!playable) {
            if (std::string d = StateDifference(*before_, s_); !d.empty()) return "an ignored press changed " + d;
            if (!host_.messages.empty()) return "an ignored press showed " + host_.messages.front();
            return "";
        }
        out.placed = true;
        // The handler and this check could agree on a wrong crossing, so the distance is measured
        // back in pixels. With CellStep 15 half is 7, and a pixel 8 away from its crossing on
        // either axis is a fault.
        const int half = s_.CellStep / 2;
        if (std::abs(CrossingPixel(s_, c) - x) > half || std::abs(CrossingPixel(s_, r) - y) > half)
            return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") maps to the far crossing " + At(c, r);

        const GameState& b = *before_;
        // Straight after a turn the press goes behind the whole log; otherwise it goes behind the
        // shown position. After stepping back from 10 to 7, LastWasTurn is 0 and the press opens
        // record 8.
        const int t = b.LastWasTurn == 1 ? b.HistoryCount + 1 : b.HistoryPos + 1;
        if (s_.HistoryCount != t || s_.HistoryPos != t || s_.LastWasTurn != 1)
            return "the press opened record " + std::to_string(s_.HistoryCount) + " (pos " +
                   std::to_string(s_.HistoryPos) + "), expected " + std::to_string(t);
        if (std::string d = LogDifference(b, s_, t - 1); !d.empty()) return "the press changed the earlier " + d;
        // These are the turns that had been stepped back over, 9 and 10 in the example of 7 out of
        // 10. Coordinates on the field start at 1, so 0 marks an empty slot.
        for (int u = t + 1; u <= b.HistoryCount; ++u)
            if (s_.MoveLogX[u][1] != 0 || s_.MoveLogX[u][2] != 0)
                return "record " + std::to_string(u) + " was not dropped";

        // In the editor the button chooses the side, whoever was to move; in the other modes the
        // side to move places the dot with either button.
        const int human = editing ? (button == MouseButton::Left ? 1 : 2) : b.CurrentPlayer;
        const int other = 3 - human;
        if (s_.MoveLogX[t][human] != c || s_.MoveLogY[t][human] != r)
            return "the human's dot is not logged at " + At(c, r);
        if (s_.PlacedCol != c || s_.PlacedRow != r) return "PlacedCol/PlacedRow not the press";
        // Counted after the handler, so it covers the computer's reply as well as the human's dot.
        const bool full = BoardFull(s_);

        // The reply shares the record of the dot it answers, in the other side's slot; column 0
        // there means no reply.
        const int rc = s_.MoveLogX[t][other], rr = s_.MoveLogY[t][other];
        if (versus && rc != 0) {
            out.replied = true;
            if (!OnField(s_, rc, rr)) return "the reply " + At(rc, rr) + " lies off the field";
            // The old board doesn't have the human's new dot yet, so that crossing has to be
            // excluded separately. The field check above keeps the lookup in range.
            if (b.Board[rc][rr] != CellEmpty || (rc == c && rr == r))
                return "the reply " + At(rc, rr) + " went to a crossing that was not free";
            if (s_.ReplyCol != rc || s_.ReplyRow != rr) return "ReplyCol/ReplyRow not the logged reply";
            if (s_.LastPlayer != other) return "LastPlayer not the computer after its reply";
            if (host_.Caption() != text::kYourMove) return "caption after the reply: " + host_.Caption();
        } else if (rc != 0) {
            return "a press without the computer logged a second dot";
        } else {
            // A missing reply is right only when the human's dot took the last free crossing.
            if (versus && !full) return "the computer did not reply on a board with free crossings";
            if (s_.LastPlayer != human) return "LastPlayer not the human's side";
        }

        int gameOver = 0;
        for (const auto& m : host_.messages) {
            if (m != text::kGameOver) return "the press showed " + m;
            ++gameOver;
        }
        // The message is due once, whether the human's dot or the reply filled the board.
        if (gameOver != (full ? 1 : 0))
            return "game-over message shown " + std::to_string(gameOver) +
                   " times, board full: " + (full ? "yes" : "no");

        // Against the computer the turn comes back to the human within the same press, so the side
        // stays. In the editor it becomes the side just placed, and between two humans it passes
        // on, from 1 to 2 or from 2 to 1.
        const int expectPlayer = versus ? b.CurrentPlayer : editing ? human : other;
        if (s_.CurrentPlayer != expectPlayer)
            return "CurrentPlayer " + std::to_string(s_.CurrentPlayer) + " after the press";
        if (host_.PanelText(1) != text::ScoreText(s_.CapturedRed, s_.CapturedGreen)) return "score panel stale";
        if (host_.PanelText(0) != (editing ? panel0 : text::TurnText(s_.CurrentPlayer))) return "turn panel wrong";
        if (host_.Progress() != 0) return "progress bar left at " + std::to_string(host_.Progress());
        if (std::string f = MenusFault(); !f.empty()) return f;
        return Position();
    }

    // A press on crossing (c, r), off its centre by (dx, dy) pixels.
    std::string PressAt(MouseButton button, int c, int r, int dx = 0, int dy = 0, PressOutcome* outcome = nullptr) {
        // Press works out the crossing from the pixel again, so an offset of more than half a cell
        // is judged as a press on the neighbour it reaches.
        return Press(button, CrossingPixel(s_, c) + dx, CrossingPixel(s_, r) + dy, outcome);
    }

    std::string Undo() { return Step(true); }
    std::string Redo() { return Step(false); }

    // The new-game command; the caller queues the size box's answers.
    std::string NewGame() {
        *before_ = s_;
        // The answer is only looked at here, before the command takes it off the queue. An empty
        // queue counts as OK, as in the host's Confirm.
        const bool proceeds = host_.confirmAnswers.empty() || host_.confirmAnswers.front();
        host_.messages.clear();
        NewGClick(s_, host_);
        if (!proceeds) {
            // Only the game is compared, not the scratch, since the host may repaint while the
            // question is open.
            if (std::string d = GameDifference(*before_, s_); !d.empty()) return "a cancelled new game changed " + d;
            return "";
        }
        if (s_.FieldCols != s_.FieldRows) return "a new game on a field that is not square";
        if (s_.HistoryCount != 0 || s_.HistoryPos != 0 || s_.LastWasTurn != 0 || s_.CurrentPlayer != 1)
            return "a new game kept its log or side";
        if (host_.PanelText(0) != text::kRedsToMove || host_.PanelText(1) != "0:0") return "new game's status texts";
        return Position();
    }

    // Saving and loading back, through the file text or through the file
    // menu's commands on `path` (without extension).
    std::string SaveAndLoad(const std::string* path) {
        *before_ = s_;
        const GameState& b = *before_;
        // The side expected to have moved last: a first-side mark of 2 in the last record gives 1,
        // any other mark gives 2, and an empty log gives 0. After loading, the side to move must
        // be 3 minus this.
        const int lastSide = b.HistoryCount == 0 ? 0 : b.MoveLogFirst[b.HistoryCount] == 2 ? 1 : 2;
        host_.messages.clear();
        if (path == nullptr) {
            *loaded_ = s_;
            // The text is parsed into a separate copy, so a refusal leaves the running game alone.
            // The copy starts from the game, so a member the parser doesn't set keeps its present
            // value.
            if (!ParseSavedGame(SavedGameText(s_), *loaded_)) return "a saved game's text is refused";
            s_.FieldCols = loaded_->FieldCols;
            s_.FieldRows = loaded_->FieldRows;
            DrawField(s_, host_, false);
            // The log has to be in place before RedrawAll, which rebuilds the board and its
            // captures from it.
            CopyLog(*loaded_, s_);
            s_.CurrentPlayer = loaded_->CurrentPlayer;
            s_.LastPlayer = loaded_->LastPlayer;
            RedrawAll(s_, host_);
        } else {
            host_.saveName = *path;
            SaveGClick(s_, host_);
            if (!host_.messages.empty()) return "saving showed " + host_.messages.front();
            if (std::string d = StateDifference(b, s_); !d.empty()) return "saving changed " + d;
            // The load is pointed at the name that saving derives from the path, and the caption
            // must then show that same name.
            host_.openName = SaveTargetName(*path);
            LoadGClick(s_, host_);
            if (!host_.messages.empty()) return "loading a saved game showed " + host_.messages.front();
            if (host_.Caption() != *host_.openName) return "caption after loading: " + host_.Caption();
            if (host_.PanelText(1) != text::ScoreText(s_.CapturedRed, s_.CapturedGreen)) return "score after loading";
        }
        if (s_.FieldCols != b.FieldCols || s_.FieldRows != b.FieldRows) return "the loaded field has another size";
        if (s_.HistoryCount != b.HistoryCount || s_.HistoryPos != b.HistoryPos) return "the loaded log counters differ";
        if (std::string d = LogDifference(b, s_, b.HistoryCount); !d.empty()) return "the loaded log differs at " + d;
        // Only whether side 2 went first is compared.
        for (int t = 1; t <= b.HistoryCount; ++t)
            if ((s_.MoveLogFirst[t] == 2) != (b.MoveLogFirst[t] == 2)) return "the loaded turn order differs";
        if (std::memcmp(s_.Board, b.Board, sizeof s_.Board) != 0) return "the loaded board differs";
        if (s_.CapturedRed != b.CapturedRed || s_.CapturedGreen != b.CapturedGreen) return "the loaded counts differ";
        // With this at 0 the next press continues from HistoryPos, so a game saved after stepping
        // back still drops its later records when play goes on.
        if (s_.LastWasTurn != 0) return "LastWasTurn set after loading";
        if (lastSide != 0 && (s_.CurrentPlayer != 3 - lastSide || s_.LastPlayer != lastSide))
            return "side to move after loading";
        if (lastSide == 0 && (s_.CurrentPlayer != 1 || s_.LastPlayer != b.LastPlayer))
            return "side after loading an empty game";
        return Position();
    }

    // A menu command that switches a mode, the level or the zoom, or only
    // shows something: the game itself must stay as it was.
    template <class Command>
    std::string Menu(Command command, const char* name) {
        *before_ = s_;
        host_.messages.clear();
        command(s_, host_);
        if (!host_.messages.empty()) return std::string(name) + " showed " + host_.messages.front();
        if (host_.Checked(MenuItem::ProtKomp) && host_.Checked(MenuItem::Redaktor)) return "two modes ticked";
        // The two must be opposites: the editor can be chosen exactly while the computer is not
        // playing, so equal values are the fault.
        if (host_.Enabled(MenuItem::Redaktor) == host_.Checked(MenuItem::ProtKomp))
            return "Редактирование enabled together with Против Компьютера";
        const Level* ticked = nullptr;
        int tickedCount = 0;
        for (const Level& level : kLevels) {
            if (!host_.Checked(level.item)) continue;
            ticked = &level;
            ++tickedCount;
        }
        // This must come before ticked is used, as it is null when no level is ticked.
        if (tickedCount != 1) return "both or no level ticked";
        if (s_.SkillLevel != ticked->number) return "SkillLevel differs from the ticked level";
        // The dot is a quarter of the step but at least 3: steps 5 to 15 give 3, step 20 gives 5,
        // step 35 gives 8.
        if (s_.CellStep < 5 || s_.CellStep > 35 || s_.DotSize != (s_.CellStep / 4 <= 2 ? 3 : s_.CellStep / 4))
            return "zoom out of its range";
        // Everything but the level and the view stays as it was.
        GameState& b = *before_;
        // The allowed changes are copied into the snapshot, so the comparison below can report
        // only forbidden ones. From here on before_ is no longer the exact state before the
        // command.
        b.SkillLevel = s_.SkillLevel;
        b.CellStep = s_.CellStep;
        b.DotSize = s_.DotSize;
        b.FieldHeightPx = s_.FieldHeightPx;
        b.FieldShown = s_.FieldShown;
        if (std::string d = GameDifference(b, s_); !d.empty()) return std::string(name) + " changed " + d;
        return Position();
    }

    // Changes made through this reference between actions aren't blamed on the next action,
    // because each takes its own snapshot first.
    GameState& Game() { return s_; }

private:
    std::string Step(bool back) {
        *before_ = s_;
        const bool moves = back ? s_.HistoryPos > 0 : s_.HistoryPos < s_.HistoryCount;
        // Between two humans a step hands the turn over; against the computer and in the editor
        // the side to move stays.
        const bool flips = TwoHumans(host_);
        host_.messages.clear();
        if (back)
            UndoMove(s_, host_);
        else
            RedoMove(s_, host_);
        const char* name = back ? "step back" : "step forward";
        if (!moves) {
            if (std::string d = StateDifference(*before_, s_); !d.empty())
                return std::string("a refused ") + name + " changed " + d;
            return "";
        }
        const GameState& b = *before_;
        if (s_.HistoryPos != b.HistoryPos + (back ? -1 : 1) || s_.HistoryCount != b.HistoryCount)
            return std::string(name) + " moved the counters wrongly";
        // The whole log is compared, not just the shown part: a step moves only HistoryPos, and
        // the records beyond it are what a step forward needs.
        if (std::string d = LogDifference(b, s_, kMaxTurns); !d.empty())
            return std::string(name) + " changed the log at " + d;
        if (s_.LastWasTurn != 0) return std::string(name) + " left LastWasTurn set";
        if (s_.CurrentPlayer != (flips ? 3 - b.CurrentPlayer : b.CurrentPlayer))
            return std::string(name) + ": side to move";
        if (s_.LastPlayer != b.LastPlayer) return std::string(name) + " changed LastPlayer";
        if (host_.PanelText(0) != text::TurnText(s_.CurrentPlayer) ||
            host_.PanelText(1) != text::ScoreText(s_.CapturedRed, s_.CapturedGreen))
            return std::string(name) + ": status texts";
        if (!host_.messages.empty()) return std::string(name) + " showed " + host_.messages.front();
        return Position();
    }

    std::string MenusFault() const {
        for (MenuItem m : {MenuItem::Failes, MenuItem::Servis, MenuItem::Hody, MenuItem::Pole, MenuItem::Vopros})
            if (!host_.Enabled(m)) return "a top menu left disabled";
        return "";
    }

    // The board and the chains are left out on purpose of the copy's users: a full redraw must
    // follow to bring them into line with the log.
    static void CopyLog(const GameState& from, GameState& to) {
        to.CapturedRed = from.CapturedRed;
        to.CapturedGreen = from.CapturedGreen;
        to.HistoryCount = from.HistoryCount;
        to.HistoryPos = from.HistoryPos;
        std::memcpy(to.MoveLogX, from.MoveLogX, sizeof to.MoveLogX);
        std::memcpy(to.MoveLogY, from.MoveLogY, sizeof to.MoveLogY);
        std::memcpy(to.MoveLogFirst, from.MoveLogFirst, sizeof to.MoveLogFirst);
    }

    GameState& s_;
    CheckingHost& host_;
    PositionChecker position_;
    long long checks_ = 0;
    // One snapshot serves all actions, and each overwrites it, so a reference to it is good only
    // until the next action. Owning it through a unique_ptr also makes the class impossible to
    // copy.
    std::unique_ptr<GameState> before_ = std::make_unique<GameState>();
    std::unique_ptr<GameState> loaded_ = std::make_unique<GameState>();
};

}  // namespace kn::checks
