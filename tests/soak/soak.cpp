// krannovelt_soak: whole games to a full board, every press checked.
//
// Plays games on 10x10 to 63x63 fields against the computer at both levels,
// with and without the speed switch, with the human as Red or Green, between
// two humans and in editing mode. Human presses come from a seeded generator:
// mostly near the dots already played, some anywhere on the window, on
// occupied crossings and off the field. Between presses it steps back and
// forward, saves and loads (through the file text and through the file
// menu on a temporary folder), zooms and starts new games through the size
// box. After every action every rule of the position is checked (see
// tests/support/invariants.h and checked_play.h); the first broken rule ends
// the run with exit status 1.
//
// Without arguments it plays a bounded set meant for every test run; --full
// plays every size in every mode to a full board. --seed N changes the
// generator's seed, --only TEXT plays only the games whose name holds TEXT,
// --slow SECONDS saves the game before every computer reply that took longer
// (soak-slow-<game>-<press>.knv) and names the press, to replay it;
// --threads N lets the computer use at most N threads.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "computer/helper_tables.h"
#include "core/game_state.h"
#include "core/texts.h"
#include "game/menu_commands.h"
#include "history/history.h"
#include "history/saved_game.h"
#include "support/checked_play.h"
#include "support/checking_host.h"
#include "support/seeded_random.h"
#include "view/field.h"

#include <unistd.h>

namespace {

using namespace kn;
using checks::CheckedPlay;
using checks::CheckingHost;
using Clock = std::chrono::steady_clock;

enum class Mode { Computer, TwoHumans, Editing };

struct GameSetup {
    int size = 10;
    Mode mode = Mode::TwoHumans;
    int level = 2;
    bool fast = false;
    bool humanGreen = false;
    int presses = 0;      // placed human dots before the game stops; 0: to a full board
    bool events = false;  // repaints and presses arrive while the computer thinks
    // Steps, saves and zooms (each a full redraw) per 100 of the usual rate,
    // and how often the check replays the whole log (1: after every action).
    int extras = 100;
    int replayEvery = 1;
};

std::string Name(const GameSetup& g) {
    std::string n = std::to_string(g.size) + "x" + std::to_string(g.size) + " ";
    if (g.mode == Mode::TwoHumans) n += "two humans";
    if (g.mode == Mode::Editing) n += "editing";
    if (g.mode == Mode::Computer) {
        n += "computer L" + std::to_string(g.level);
        if (g.fast) n += " fast";
        if (g.humanGreen) n += " human Green";
        if (g.events) n += " events";
    }
    n += g.presses == 0 ? " full" : " " + std::to_string(g.presses) + " dots";
    return n;
}

struct Figures {
    long long games = 0, fullBoards = 0, presses = 0, placed = 0, ignored = 0, replies = 0;
    long long steps = 0, saves = 0, newGames = 0, zooms = 0;
    double replySeconds = 0, slowestReply = 0;
    // Every reply's crossing folded in turn: two builds that play the same
    // set reply alike when their hashes agree.
    std::uint64_t replyHash = 0;

    void Add(const Figures& f) {
        games += f.games;
        fullBoards += f.fullBoards;
        presses += f.presses;
        placed += f.placed;
        ignored += f.ignored;
        replies += f.replies;
        steps += f.steps;
        saves += f.saves;
        newGames += f.newGames;
        zooms += f.zooms;
        replySeconds += f.replySeconds;
        if (f.slowestReply > slowestReply) slowestReply = f.slowestReply;
        replyHash = replyHash * 1099511628211ull + f.replyHash;
    }
};

class Soak {
public:
    // One game in a freshly started window, with a generator of its own, so
    // that --only plays a game exactly as the whole set does.
    Soak(std::uint64_t seed, int index, std::filesystem::path folder, double slowReply, int threads)
        : seed_(seed),
          index_(index),
          rng_(seed * 1000003u + static_cast<std::uint64_t>(index)),
          folder_(std::move(folder)),
          slowReply_(slowReply) {
        host_.game = s_.get();
        if (threads > 0) LimitHelpers(*host_.Helpers(), threads - 1);
        play_.Start();
        Check(play_.Position(), "start-up");
    }

    Figures Play(const GameSetup& g) {
        setup_ = &g;
        fig_ = {};
        fig_.games = 1;
        presses_ = 0;
        host_.repaintInBoxes = g.events;
        host_.repaintWhileThinking = g.events;
        host_.pressWhileThinking = g.events;
        play_.replayEvery = g.replayEvery;
        StartGame(g);

        int idle = 0;
        while (!BoardFull(*s_) && (g.presses == 0 || fig_.placed < g.presses)) {
            Between();
            if (BoardFull(*s_)) break;
            checks::PressOutcome out;
            // After a run of refused presses, aim at a free crossing.
            const bool aim = idle >= 12;
            if (slowReply_ > 0) SaveGameBefore();
            PressSomewhere(aim, out);
            const double seconds = out.seconds;
            ++fig_.presses;
            ++presses_;
            if (!out.placed) {
                ++fig_.ignored;
                ++idle;
                continue;
            }
            idle = 0;
            ++fig_.placed;
            if (out.replied) {
                ++fig_.replies;
                fig_.replyHash = (fig_.replyHash ^ (s_->ReplyCol * 64u + s_->ReplyRow)) * 1099511628211ull;
                fig_.replySeconds += seconds;
                if (seconds > fig_.slowestReply) fig_.slowestReply = seconds;
                if (slowReply_ > 0 && seconds > slowReply_) NoteSlowReply(seconds);
            }
        }
        if (g.presses == 0) {
            if (!BoardFull(*s_)) Fail("the game stopped before the board was full");
            Check(play_.Position(true), "the full board");
            ++fig_.fullBoards;
            // A full board refuses every press.
            for (int i = 0; i < 5; ++i) {
                checks::PressOutcome out;
                PressSomewhere(false, out);
                if (out.placed) Fail("a full board took a dot");
            }
            // The finished game survives saving and loading, and every
            // position of it can be stepped back to and forward again.
            SaveAndLoad(true);
            if (s_->HistoryCount <= 400) WalkTheLog();
        }
        return fig_;
    }

private:
    void Check(const std::string& fault, const char* action) {
        if (!fault.empty()) Fail(std::string(action) + ": " + fault);
    }

    [[noreturn]] void Fail(const std::string& what) {
        std::fprintf(stderr, "SOAK FAILURE with seed %llu in game %d (%s), press %lld: %s\n",
                     static_cast<unsigned long long>(seed_), index_, setup_ ? Name(*setup_).c_str() : "-", presses_,
                     what.c_str());
        const std::string file = "soak-failure.knv";
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            const std::string text = SavedGameText(*s_);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
            std::fprintf(stderr, "the game as it stands is in %s\n", file.c_str());
        }
        std::exit(1);
    }

    // The game as it stands, turns stepped back left out: loaded, it is
    // the position the next press meets.
    void SaveGameBefore() {
        auto now = std::make_unique<GameState>(*s_);
        now->HistoryCount = now->HistoryPos;
        gameBefore_ = SavedGameText(*now);
    }

    // The game as it stood before a slow reply, for replaying that press.
    void NoteSlowReply(double seconds) {
        const std::string file = "soak-slow-" + std::to_string(index_) + "-" + std::to_string(presses_) + ".knv";
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(gameBefore_.data(), 1, gameBefore_.size(), f);
            std::fclose(f);
        }
        std::printf("slow reply: %.2f s to the press on (%d, %d) at level %d%s; the game before it is in %s\n", seconds,
                    s_->PlacedCol, s_->PlacedRow, setup_->level, setup_->fast ? " with best speed" : "", file.c_str());
        std::fflush(stdout);
    }

    void Menu(void (*command)(GameState&, Host&), const char* name) { Check(play_.Menu(command, name), name); }

    void SetMode(Mode m) {
        if (host_.Checked(MenuItem::Redaktor)) Menu(RedaktorClick, "Редактирование");
        if (host_.Checked(MenuItem::ProtKomp)) Menu(ProtKompClick, "Против Компьютера");
        if (m == Mode::Computer) Menu(ProtKompClick, "Против Компьютера");
        if (m == Mode::Editing) Menu(RedaktorClick, "Редактирование");
    }

    void StartGame(const GameSetup& g) {
        // The size box first gets a few answers it must refuse.
        static const char* const kRefused[] = {"", "abc", "5", "9", "64", "300", "1 5", "-12", "99999999999999"};
        const int refused = rng_.Below(3);
        for (int i = 0; i < refused; ++i) host_.sizeAnswers.push_back(kRefused[rng_.Below(9)]);
        host_.sizeAnswers.push_back((rng_.Percent(30) ? "0" : "") + std::to_string(g.size));
        SetMode(Mode::TwoHumans);
        Check(play_.NewGame(), "new game");
        ++fig_.newGames;
        if (s_->FieldCols != g.size) Fail("the size box started a game of another size");
        const Level& level = LevelOf(g.level);
        if (!host_.Checked(level.item))
            Check(play_.Menu([&level](GameState& s, Host& host) { LevelClick(s, host, level); }, "level"), "level");
        if (host_.Checked(MenuItem::Bistr) != g.fast) Menu(BistrClick, "Обеспечить наилучшее быстродействие");
        if (g.mode == Mode::Computer && g.humanGreen) {
            // Red's first dot between two humans, then the computer takes Red.
            checks::PressOutcome out;
            Check(play_.PressAt(MouseButton::Left, g.size / 2, g.size / 2, 0, 0, &out), "Red's first dot");
            if (!out.placed) Fail("Red's first dot was refused");
            ++fig_.presses;
            ++fig_.placed;
        }
        SetMode(g.mode);
        if (g.mode == Mode::Computer && s_->CurrentPlayer != (g.humanGreen ? 2 : 1)) Fail("the human's colour");
    }

    // One in a thousand, scaled by the game's rate of extras.
    bool PerMille(int rate) { return rng_.Below(100000) < rate * setup_->extras; }

    // Steps, saves and zooms between two presses.
    void Between() {
        if (PerMille(30)) {
            const int back = rng_.Between(1, 4);
            for (int i = 0; i < back; ++i) Check(play_.Undo(), "step back");
            const int forward = rng_.Below(back + 2);
            for (int i = 0; i < forward; ++i) Check(play_.Redo(), "step forward");
            fig_.steps += back + forward;
        }
        if (PerMille(10)) SaveAndLoad(rng_.Percent(25));
        if (PerMille(10)) {
            const bool larger = rng_.Percent(50);
            Menu(larger ? ShagVvClick : ShagVnClick, larger ? "Больше" : "Меньше");
            ++fig_.zooms;
        }
        if (PerMille(10)) Menu(HodyClick, "Ходы");
    }

    void SaveAndLoad(bool viaFiles) {
        if (viaFiles) {
            const std::string path = (folder_ / ("game" + std::to_string(fig_.saves % 3))).string();
            Check(play_.SaveAndLoad(&path), "save and load through the file menu");
        } else {
            Check(play_.SaveAndLoad(nullptr), "save and load through the file text");
        }
        ++fig_.saves;
    }

    // Every position of the game, back to the empty field and forward again.
    void WalkTheLog() {
        const int count = s_->HistoryCount;
        while (s_->HistoryPos > 0) Check(play_.Undo(), "step back to the start");
        for (int i = 0; i < count; ++i) Check(play_.Redo(), "step forward to the end");
        fig_.steps += 2LL * count;
        if (!BoardFull(*s_)) Fail("stepping through the whole log did not give the full board back");
    }

    MouseButton Button() {
        const int b = rng_.Below(10);
        return b < 5 ? MouseButton::Left : b < 8 ? MouseButton::Right : MouseButton::Middle;
    }

    void PressSomewhere(bool aim, checks::PressOutcome& out) {
        const GameState& s = *s_;
        const int n = s.FieldCols, step = s.CellStep;
        const int jitter = (step - 1) / 2;
        const int dx = rng_.Between(-jitter, jitter), dy = rng_.Between(-jitter, jitter);
        const MouseButton button = Button();
        std::string fault;
        if (aim) {
            int c = 0, r = 0;
            FreeCrossing(c, r);
            fault = play_.PressAt(button, c, r, dx, dy, &out);
        } else if (const int kind = rng_.Below(100); kind < 60 && s.HistoryPos > 0) {
            // Near a dot of the shown game.
            const int t = rng_.Between(1, s.HistoryPos);
            const int side = s.MoveLogX[t][1] != 0 ? 1 : 2;
            const int c = s.MoveLogX[t][side] + rng_.Between(-2, 2);
            const int r = s.MoveLogY[t][side] + rng_.Between(-2, 2);
            fault = play_.PressAt(button, c, r, dx, dy, &out);
        } else if (kind < 92) {
            fault = play_.PressAt(button, rng_.Between(1, n), rng_.Between(1, n), dx, dy, &out);
        } else {
            // Anywhere on the window and a little beyond it.
            const int w = FieldWidthPx(s), h = FieldHeightOf(s) + 40;
            fault = play_.Press(button, rng_.Between(-20, w + 20), rng_.Between(-20, h + 20), &out);
        }
        Check(fault, "press");
    }

    void FreeCrossing(int& col, int& row) {
        const GameState& s = *s_;
        int free = 0;
        for (int c = 1; c <= s.FieldCols; ++c)
            for (int r = 1; r <= s.FieldRows; ++r) free += s.Board[c][r] == CellEmpty;
        int pick = rng_.Below(free);
        for (int c = 1; c <= s.FieldCols; ++c) {
            for (int r = 1; r <= s.FieldRows; ++r) {
                if (s.Board[c][r] == CellEmpty && pick-- == 0) {
                    col = c;
                    row = r;
                    return;
                }
            }
        }
    }

    std::uint64_t seed_;
    int index_;
    testing::SeededRandom rng_;
    std::filesystem::path folder_;
    double slowReply_;
    std::string gameBefore_;
    std::unique_ptr<GameState> s_ = std::make_unique<GameState>();
    CheckingHost host_;
    CheckedPlay play_{*s_, host_};
    const GameSetup* setup_ = nullptr;
    long long presses_ = 0;
    Figures fig_;
};

std::vector<GameSetup> BoundedSet() {
    std::vector<GameSetup> set;
    // Full redraws on the largest field cost a replay of up to 3969 dots
    // each, so there the rarer extras and a sampled replay check.
    GameSetup large{63, Mode::TwoHumans};
    large.extras = 10;
    large.replayEvery = 40;
    for (int size : {10, 15, 30}) set.push_back({size, Mode::TwoHumans});
    set.push_back(large);
    for (int size : {10, 30}) set.push_back({size, Mode::Editing});
    large.mode = Mode::Editing;
    set.push_back(large);
    set.push_back({10, Mode::Computer, 2});
    set.push_back({10, Mode::Computer, 2, true});
    set.push_back({10, Mode::Computer, 2, false, true});
    set.push_back({15, Mode::Computer, 2});
    set.push_back({15, Mode::Computer, 2, false, false, 30, true});
    set.push_back({10, Mode::Computer, 3, true, false, 0});
    set.push_back({10, Mode::Computer, 3, false, false, 0});
    set.push_back({15, Mode::Computer, 3, false, true, 30});
    set.push_back({30, Mode::Computer, 2, false, false, 60});
    set.push_back({30, Mode::Computer, 3, true, false, 30});
    set.push_back({63, Mode::Computer, 2, true, false, 30});
    return set;
}

std::vector<GameSetup> FullSet() {
    std::vector<GameSetup> set;
    for (int size : {10, 15, 30, 63}) {
        set.push_back({size, Mode::TwoHumans});
        set.push_back({size, Mode::Editing});
        for (int level : {2, 3}) {
            for (bool fast : {false, true}) set.push_back({size, Mode::Computer, level, fast});
            set.push_back({size, Mode::Computer, level, false, true});
        }
        set.push_back({size, Mode::Computer, 2, false, false, 0, true});
    }
    return set;
}

}  // namespace

int main(int argc, char** argv) {
    bool full = false;
    std::uint64_t seed = 20050121;
    std::string only;
    double slowReply = 0;
    int threads = 0;  // the computer's threads at most; 0: as the machine allows
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full") {
            full = true;
        } else if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--slow" && i + 1 < argc) {
            slowReply = std::strtod(argv[++i], nullptr);
        } else if (a == "--threads" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: krannovelt_soak [--full] [--seed N] [--only TEXT] [--slow SECONDS] [--threads N]\n");
            return 2;
        }
    }

    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("krannovelt-soak-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    const auto start = Clock::now();
    Figures total;
    const std::vector<GameSetup> set = full ? FullSet() : BoundedSet();
    std::printf("soak: %s set, seed %llu\n", full ? "full" : "bounded", static_cast<unsigned long long>(seed));
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (!only.empty() && Name(set[i]).find(only) == std::string::npos) continue;
        const auto t0 = Clock::now();
        Soak soak(seed, static_cast<int>(i), folder, slowReply, threads);
        const Figures f = soak.Play(set[i]);
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::printf(
            "%-40s %6lld presses %5lld dots %5lld replies (slowest %.3f s, hash %016llx) %5lld steps %3lld "
            "saves %7.2f s\n",
            Name(set[i]).c_str(), f.presses, f.placed, f.replies, f.slowestReply,
            static_cast<unsigned long long>(f.replyHash), f.steps, f.saves, seconds);
        std::fflush(stdout);
        total.Add(f);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "total: %lld games (%lld to a full board), %lld presses (%lld placed, %lld ignored), %lld computer "
        "replies (%.2f s, slowest %.3f s, hash %016llx), %lld steps, %lld save/load round trips, %lld new games, "
        "%lld zooms, %.2f s\n",
        total.games, total.fullBoards, total.presses, total.placed, total.ignored, total.replies, total.replySeconds,
        total.slowestReply, static_cast<unsigned long long>(total.replyHash), total.steps, total.saves, total.newGames,
        total.zooms, seconds);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
