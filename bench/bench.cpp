// krannovelt-bench: the computer's reply times on a fixed set of positions.
//
// The positions come from seeded games on fields of 15, 30 and 63 columns
// (the computer replying at level 2 with the best-speed switch): early,
// middle and crowded ones. Each set is one field size and phase, one level
// and one setting of the switch. For every set the fast computer and, where
// it finishes within the cap, the reference computer choose the reply for
// each position; the table shows the median, the 95th percentile and the
// maximum time per reply, the trial dots per reply and the median ratio of
// reference time to fast time. Both must choose the same crossing.
//
//   krannovelt-bench [--cap SECONDS] [--no-reference] [--sizes 15,30,63] [--positions N]
//                    [--phase early|middle|crowded] [--levels 2,3] [--repeat K] [--cache DIR] [--replies]
//                    [--pick K] [--threads N]
//   krannovelt-bench --game FILE.knv --press C,R [--level 2|3] [--fast] [--repeat K] [--threads N]
//
// --phase and --levels pick sets, --repeat times each fast reply K times
// (for a profiler; the figures are then per reply). --cache DIR keeps the
// collected positions in DIR and reads them from there next time: playing
// the seeded 63 x 63 games takes minutes. --replies prints every fast
// reply's crossing, time and trial dots, to compare two builds; --pick K
// times only the K-th position of each set. --threads N lets the computer
// use at most N threads (by default one more than its helpers, as many as
// the machine has processors for, up to four). The helpers' tables are
// kept from one reply to the next, as the window keeps them. --game loads
// a saved game as the window's «Загрузить» does and times the reply to one
// press.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "computer/computer_move.h"
#include "computer/helper_tables.h"
#include "core/game_state.h"
#include "game/main_window.h"
#include "game/turn_cycle.h"
#include "games/seeded_play.h"
#include "history/saved_game.h"
#include "reference/reply.h"
#include "reference/reply_choice.h"
#include "reference/reply_state.h"
#include "view/field.h"

namespace {

using namespace kn;
using Clock = std::chrono::steady_clock;

struct Phase {
    const char* name;
    int turn;  // the position is the one before the reply of this turn
};

// The turns of each field size's phases.
std::vector<Phase> PhasesFor(int size) {
    if (size == 15) return {{"early", 4}, {"middle", 25}, {"crowded", 70}};
    if (size == 30) return {{"early", 5}, {"middle", 80}, {"crowded", 250}};
    return {{"early", 5}, {"middle", 150}, {"crowded", 400}};
}

// Positions before the computer's replies of the given turns, from seeded
// games of `games` seeds, `perGame` consecutive replies each.
std::vector<std::vector<std::unique_ptr<GameState>>> CollectPositions(int size, const std::vector<Phase>& phases,
                                                                      int games, int perGame) {
    std::vector<std::vector<std::unique_ptr<GameState>>> out(phases.size());
    for (int g = 0; g < games; ++g) {
        auto game = std::make_unique<GameState>();
        games::GameHost host;
        games::StartGame(*game, host, {size, 2, true, 1 + g % 2, 1000u + static_cast<unsigned>(size * 10 + g)});
        int turn = 0;
        host.onThinking = [&](const GameState& before) {
            for (size_t p = 0; p < phases.size(); ++p)
                if (turn >= phases[p].turn && turn < phases[p].turn + perGame)
                    out[p].push_back(std::make_unique<GameState>(before));
        };
        games::Random random(77u + static_cast<unsigned>(g));
        const int last = phases.back().turn + perGame;
        for (turn = 1; turn <= last; ++turn) {
            int c = 0, r = 0;
            if (!games::NextPress(*game, random, c, r)) break;
            games::Press(*game, host, c, r);
        }
    }
    return out;
}

// The positions of one field size, read from the cache folder when it has
// them and written there otherwise.
std::vector<std::vector<std::unique_ptr<GameState>>> PositionsFor(int size, const std::vector<Phase>& phases, int games,
                                                                  int perGame, const std::string& cacheDir) {
    static_assert(std::is_trivially_copyable_v<GameState>);
    const std::string path = cacheDir + "/positions-" + std::to_string(size) + "-" + std::to_string(games) + "x" +
                             std::to_string(perGame) + ".bin";
    if (!cacheDir.empty()) {
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::vector<std::vector<std::unique_ptr<GameState>>> out(phases.size());
            bool ok = true;
            for (auto& set : out) {
                std::uint32_t n = 0;
                ok = ok && std::fread(&n, sizeof n, 1, f) == 1 && n <= 1000;
                for (std::uint32_t k = 0; ok && k < n; ++k) {
                    auto st = std::make_unique<GameState>();
                    ok = std::fread(st.get(), sizeof(GameState), 1, f) == 1;
                    set.push_back(std::move(st));
                }
            }
            std::fclose(f);
            if (ok) return out;
        }
    }
    auto out = CollectPositions(size, phases, games, perGame);
    if (!cacheDir.empty()) {
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            for (const auto& set : out) {
                const auto n = static_cast<std::uint32_t>(set.size());
                std::fwrite(&n, sizeof n, 1, f);
                for (const auto& st : set) std::fwrite(st.get(), sizeof(GameState), 1, f);
            }
            std::fclose(f);
        }
    }
    return out;
}

// A window that asks to close once the cap has passed: the reference's
// search then ends at once, and the reply counts as over the cap.
class CappedHost : public BasicHost {
public:
    explicit CappedHost(double seconds)
        : deadline_(Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {}
    bool ProcessMessages() override {
        if (Clock::now() > deadline_) over = true;
        return !over;
    }
    bool over = false;

private:
    Clock::time_point deadline_;
};

struct Sample {
    double fastMs = 0, refMs = 0;
    std::uint64_t fastDots = 0, refDots = 0;
    bool refDone = false;
};

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Each level's figures over all its sets.
struct Totals {
    double worstMs = 0;
    std::size_t replies = 0;
    std::vector<double> ratios;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A window that opens the given file when asked for one.
class LoadingHost : public BasicHost {
public:
    explicit LoadingHost(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> AskOpenFileName() override { return path_; }

private:
    std::string path_;
};

// Times the computer's reply to a press at (col, row) in a saved game.
int TimeSavedGame(const std::string& path, int col, int row, int level, bool bistr, int repeat, int threads) {
    auto loaded = std::make_unique<GameState>();
    LoadingHost host(path);
    if (threads > 0) LimitHelpers(*host.Helpers(), threads - 1);
    FormCreate(*loaded, host);
    LoadGClick(*loaded, host);
    if (loaded->HistoryCount == 0) {
        std::fprintf(stderr, "krannovelt-bench: %s holds no game\n", path.c_str());
        return 2;
    }
    host.SetChecked(MenuItem::ProtKomp, true);
    host.SetChecked(MenuItem::Bistr, bistr);
    loaded->SkillLevel = static_cast<std::uint8_t>(level);
    std::vector<double> ms;
    int replyCol = 0, replyRow = 0;
    for (int k = 0; k < repeat; ++k) {
        auto s = std::make_unique<GameState>(*loaded);
        const auto t0 = Clock::now();
        FormMouseDown(*s, host, MouseButton::Left, CrossingPixel(*s, col), CrossingPixel(*s, row));
        ms.push_back(Ms(Clock::now() - t0));
        replyCol = s->ReplyCol;
        replyRow = s->ReplyRow;
    }
    std::printf("%s, press on (%d, %d), level %d%s: reply (%d, %d), median %.2f ms, max %.2f ms over %d\n",
                path.c_str(), col, row, level, bistr ? "+B" : "", replyCol, replyRow, Percentile(ms, 0.5),
                Percentile(ms, 1.0), repeat);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double cap = 10;
    bool reference = true;
    int perGame = 3;
    std::vector<int> sizes = {15, 30, 63};
    std::vector<int> levels = {2, 3};
    std::string onlyPhase;
    int repeat = 1;
    int pick = -1;    // only this position of each set
    int threads = 0;  // the computer's threads at most; 0: as the machine allows
    std::string cacheDir;
    bool printReplies = false;
    std::string gameFile;
    int pressCol = 0, pressRow = 0, gameLevel = 2;
    bool gameBistr = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--cap") && i + 1 < argc) {
            cap = std::atof(argv[++i]);
        } else if (!std::strcmp(argv[i], "--no-reference")) {
            reference = false;
        } else if (!std::strcmp(argv[i], "--positions") && i + 1 < argc) {
            perGame = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            sizes.clear();
            for (char* t = std::strtok(argv[++i], ","); t; t = std::strtok(nullptr, ",")) sizes.push_back(std::atoi(t));
        } else if (!std::strcmp(argv[i], "--levels") && i + 1 < argc) {
            levels.clear();
            for (char* t = std::strtok(argv[++i], ","); t; t = std::strtok(nullptr, ","))
                levels.push_back(std::atoi(t));
        } else if (!std::strcmp(argv[i], "--phase") && i + 1 < argc) {
            onlyPhase = argv[++i];
        } else if (!std::strcmp(argv[i], "--game") && i + 1 < argc) {
            gameFile = argv[++i];
        } else if (!std::strcmp(argv[i], "--press") && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%d,%d", &pressCol, &pressRow) == 2) {
            ++i;
        } else if (!std::strcmp(argv[i], "--level") && i + 1 < argc) {
            gameLevel = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--fast")) {
            gameBistr = true;
        } else if (!std::strcmp(argv[i], "--replies")) {
            printReplies = true;
        } else if (!std::strcmp(argv[i], "--cache") && i + 1 < argc) {
            cacheDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--pick") && i + 1 < argc) {
            pick = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: krannovelt-bench [--cap SECONDS] [--no-reference] [--sizes 15,30,63] [--positions N]\n"
                         "                        [--phase early|middle|crowded] [--levels 2,3] [--repeat K] [--cache "
                         "DIR] [--replies] [--pick K] [--threads N]\n"
                         "       krannovelt-bench --game FILE.knv --press C,R [--level 2|3] [--fast] [--repeat K] "
                         "[--threads N]\n");
            return 2;
        }
    }

    if (!gameFile.empty()) return TimeSavedGame(gameFile, pressCol, pressRow, gameLevel, gameBistr, repeat, threads);

    std::printf("%-20s %-6s %4s | %9s %9s %9s %11s | %9s %9s %9s %11s | %7s\n", "set", "level", "pos", "fast med",
                "p95", "max", "trials", "ref med", "p95", "max", "trials", "ratio");
    std::printf("%s\n", std::string(132, '-').c_str());
    HelperHandle helpers;  // kept from one reply to the next, as a window keeps them
    if (threads > 0) LimitHelpers(helpers, threads - 1);
    int mismatches = 0;
    std::map<std::string, Totals> totals;
    for (const int size : sizes) {
        const auto phases = PhasesFor(size);
        const auto positions = PositionsFor(size, phases, 3, perGame, cacheDir);
        for (size_t p = 0; p < phases.size(); ++p) {
            if (!onlyPhase.empty() && onlyPhase != phases[p].name) continue;
            for (const int level : levels) {
                for (const bool bistr : {false, true}) {
                    std::vector<Sample> samples;
                    bool refCapped = !reference;
                    for (size_t k = 0; k < positions[p].size(); ++k) {
                        if (pick >= 0 && static_cast<size_t>(pick) != k) continue;
                        GameState s = *positions[p][k];
                        s.SkillLevel = static_cast<std::uint8_t>(level);
                        Sample sm;
                        auto t0 = Clock::now();
                        ReplyPick fast = PickReply(s, bistr, nullptr, &helpers);
                        for (int again = 1; again < repeat; ++again) fast = PickReply(s, bistr, nullptr, &helpers);
                        sm.fastMs = Ms(Clock::now() - t0) / repeat;
                        sm.fastDots = fast.trialDots;
                        if (printReplies)
                            std::printf("reply %dx%d %s level %d%s #%zu: %d,%d (%.2f ms, %lld trials)\n", size, size,
                                        phases[p].name, level, bistr ? "+B" : "", k, fast.col, fast.row, sm.fastMs,
                                        static_cast<long long>(fast.trialDots));
                        if (!refCapped) {
                            CappedHost host(cap);
                            auto thinking = std::make_unique<GameState>(s);
                            auto rs = std::make_unique<reference::ReplyState>();
                            thinking->ComputerBusy = 1;
                            rs->Opponent = Opponent(s.CurrentPlayer);
                            rs->host = &host;
                            t0 = Clock::now();
                            reference::ChooseReplyCrossing(*thinking, *rs, ReplyDepths(level, bistr));
                            sm.refMs = Ms(Clock::now() - t0);
                            sm.refDots = rs->TrialDots;
                            if (host.over) {
                                refCapped = true;  // the rest of the set would take as long
                            } else {
                                sm.refDone = true;
                                if (thinking->ReplyCol != fast.col || thinking->ReplyRow != fast.row) {
                                    ++mismatches;
                                    std::printf("MISMATCH size %d %s level %d%s: fast %d,%d reference %d,%d\n", size,
                                                phases[p].name, level, bistr ? " fast" : "", fast.col, fast.row,
                                                thinking->ReplyCol, thinking->ReplyRow);
                                }
                            }
                        }
                        samples.push_back(sm);
                    }
                    std::vector<double> fastMs, refMs, ratios;
                    double fastDots = 0, refDots = 0;
                    for (const auto& sm : samples) {
                        fastMs.push_back(sm.fastMs);
                        fastDots += static_cast<double>(sm.fastDots);
                        if (sm.refDone) {
                            refMs.push_back(sm.refMs);
                            refDots += static_cast<double>(sm.refDots);
                            ratios.push_back(sm.refMs / std::max(sm.fastMs, 1e-3));
                        }
                    }
                    const std::string set = std::to_string(size) + "x" + std::to_string(size) + " " + phases[p].name;
                    const std::string lv = std::to_string(level) + (bistr ? "+B" : "");
                    Totals& total = totals[lv];
                    for (const auto& sm : samples) total.worstMs = std::max(total.worstMs, sm.fastMs);
                    total.replies += samples.size();
                    total.ratios.insert(total.ratios.end(), ratios.begin(), ratios.end());
                    std::printf("%-20s %-6s %4zu | %9.2f %9.2f %9.2f %11.0f |", set.c_str(), lv.c_str(), samples.size(),
                                Percentile(fastMs, 0.5), Percentile(fastMs, 0.95), Percentile(fastMs, 1.0),
                                fastDots / static_cast<double>(std::max<size_t>(samples.size(), 1)));
                    if (refMs.size() == samples.size() && !samples.empty()) {
                        std::printf(" %9.2f %9.2f %9.2f %11.0f | %7.1f\n", Percentile(refMs, 0.5),
                                    Percentile(refMs, 0.95), Percentile(refMs, 1.0),
                                    refDots / static_cast<double>(refMs.size()), Percentile(ratios, 0.5));
                    } else if (!reference) {
                        std::printf(" %9s %9s %9s %11s | %7s\n", "-", "-", "-", "-", "-");
                    } else {
                        std::printf(" %9s %9s %9s %11s | %7s\n", ">cap", "", "", "", "");
                    }
                    std::fflush(stdout);
                }
            }
        }
    }
    std::printf("times in ms per reply; trials: trial dots per reply; ratio: median of reference/fast\n");
    for (const auto& [lv, total] : totals) {
        std::printf("level %-4s slowest fast reply %.2f ms of %zu", lv.c_str(), total.worstMs, total.replies);
        if (!total.ratios.empty())
            std::printf("; median ratio reference/fast %.1f over the %zu replies the reference finished",
                        Percentile(total.ratios, 0.5), total.ratios.size());
        std::printf("\n");
    }
    if (mismatches > 0) std::printf("%d MISMATCHES\n", mismatches);
    return mismatches > 0 ? 1 : 0;
}
