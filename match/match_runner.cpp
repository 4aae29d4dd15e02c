#include "match/match_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/seeded_random.h"
#include "history/file_io.h"
#include "history/saved_game.h"
#include "match/game_record.h"

namespace kn::match {

namespace {

// The middle square openings are drawn from: a quarter of the field off
// each edge.
void MiddleSquare(int size, int& lo, int& hi) {
    lo = size / 4 + 1;
    hi = size - size / 4;
}

using Clock = std::chrono::steady_clock;

// The two players of one place at the match's table, kept from one game
// to the next: a strong engine's tables are big, and making and dropping
// them for every game while other games think makes those wait on the
// process's memory.
struct Seats {
    std::unique_ptr<Player> players[2];
};

class Game {
public:
    Game(const MatchSettings& m, int index, Seats& seats, const std::function<void()>& dotPlayed)
        : m_(m), game_(m.size), players_(seats.players), dotPlayed_(dotPlayed) {
        r_.index = index;
        r_.redEngine = index % 2;
    }

    GameResult Play() {
        PlayerSettings ps;
        ps.threads = m_.threads;
        ps.helperThreads = m_.jobs > 1 ? 0 : -1;
        ps.graceMs = m_.graceMs;
        ps.tuning = m_.tuning;
        const std::uint64_t seed = m_.seed + static_cast<std::uint64_t>(r_.index);
        for (int e = 0; e < 2; ++e)
            if (!players_[e]) players_[e] = MakePlayer(m_.engines[e], ps);
        // Both are launched before either is asked, so that one that ends at
        // once has failed before the other is waited for.
        for (int e = 0; e < 2; ++e) {
            std::string error;
            if (!players_[e]->Launch(error)) return Forfeit(e, "could not start: " + error);
            launched_[e] = true;
        }
        for (int e = 0; e < 2; ++e) {
            std::string error;
            if (!players_[e]->NewGame(m_.size, seed, error)) return Forfeit(e, "could not start: " + error);
        }
        for (const OpeningDot& d : MakeOpening(m_.size, m_.openingDots, m_.seed, r_.index / 2))
            if (!Place(d.side, d.col, d.row)) return Finish();

        int side = 1;
        while (!game_.Full() && !(m_.moves > 0 && game_.DotsOf(1) >= m_.moves && game_.DotsOf(2) >= m_.moves)) {
            const int e = EngineOf(side);
            int col = 0, row = 0;
            std::string error;
            const auto start = Clock::now();
            const bool ok = players_[e]->Choose(side, m_.timeMs[e], col, row, error);
            const int ms =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
            r_.slowestMs[e] = std::max(r_.slowestMs[e], ms);
            if (!ok) return Forfeit(e, error);
            if (!game_.Free(col, row))
                return Forfeit(e, "suggested " + std::to_string(col - 1) + " " + std::to_string(row - 1) +
                                      ", which is not a free crossing");
            if (!Place(side, col, row)) return Finish();
            side = 3 - side;
        }
        return Finish();
    }

private:
    int EngineOf(int side) const { return side == 1 ? r_.redEngine : 1 - r_.redEngine; }

    // The dot on the referee's board, then told to both players.
    bool Place(int side, int col, int row) {
        game_.Play(side, col, row);
        if (dotPlayed_) dotPlayed_();
        for (int e = 0; e < 2; ++e) {
            std::string error;
            if (!players_[e]->Played(side, col, row, error)) {
                Forfeit(e, error);
                return false;
            }
        }
        return true;
    }

    // Engine e failed just now, for the reason why. The other may have
    // failed before it unasked (a program that ended while e was being
    // waited for): then both are broken, and the one that failed first
    // loses, the message saying so. e failed when its program ended, if it
    // ended by itself, or else now. An other not launched for this game yet
    // may still hold the last game's program, which says nothing of this one.
    GameResult Forfeit(int e, const std::string& why) {
        const int other = 1 - e;
        Clock::time_point failed = Clock::now(), ended;
        std::string endedWhy, otherWhy;
        if (players_[e]->EndedUnasked(ended, endedWhy)) failed = std::min(failed, ended);
        if (!launched_[other] || !players_[other]->EndedUnasked(ended, otherWhy)) {
            r_.forfeitedBy = e;
            r_.message = why;
            return Finish();
        }
        const bool otherFirst = ended < failed;
        const auto apart =
            std::chrono::duration_cast<std::chrono::milliseconds>(otherFirst ? failed - ended : ended - failed);
        const char* const letter[2] = {"A", "B"};
        r_.forfeitedBy = otherFirst ? other : e;
        r_.message = (otherFirst ? otherWhy : why) + "; it failed first, and " + letter[otherFirst ? e : other] +
                     " failed too, " + std::to_string(apart.count()) + " ms later: " + (otherFirst ? why : otherWhy);
        return Finish();
    }

    GameResult Finish() {
        // A player that failed may be in any state: the next game gets new ones.
        if (r_.forfeitedBy >= 0) {
            players_[0].reset();
            players_[1].reset();
        }
        const GameState& s = game_.State();
        r_.capturedRed = s.CapturedRed;
        r_.capturedGreen = s.CapturedGreen;
        r_.redDots = game_.DotsOf(1);
        r_.greenDots = game_.DotsOf(2);
        if (r_.forfeitedBy >= 0) {
            r_.winner = 1 - r_.forfeitedBy;
        } else if (s.CapturedGreen != s.CapturedRed) {
            r_.winner = EngineOf(s.CapturedGreen > s.CapturedRed ? 1 : 2);
        }
        if (!m_.saveDir.empty()) Save();
        return r_;
    }

    void Save() {
        const std::string path = (std::filesystem::path(m_.saveDir) / SavedGameName(r_.index, m_.games)).string();
        std::error_code ec;
        std::filesystem::create_directories(m_.saveDir, ec);
        ec = ReplaceFileContents(path, SavedGameText(game_.State()));
        if (ec)
            r_.saveError = "cannot write " + path + ": " + ec.message();
        else
            r_.savedFile = path;
    }

    const MatchSettings& m_;
    GameRecord game_;
    std::unique_ptr<Player> (&players_)[2];  // the seats'
    GameResult r_;
    bool launched_[2] = {false, false};  // for this game
    const std::function<void()>& dotPlayed_;
};

}  // namespace

int MaxOpeningDots(int size) {
    int lo = 0, hi = 0;
    MiddleSquare(size, lo, hi);
    return (hi - lo + 1) * (hi - lo + 1) / 4;
}

std::vector<OpeningDot> MakeOpening(int size, int dotsPerSide, std::uint64_t seed, int k) {
    std::vector<OpeningDot> dots;
    int lo = 0, hi = 0;
    MiddleSquare(size, lo, hi);
    dotsPerSide = std::clamp(dotsPerSide, 0, MaxOpeningDots(size));
    // Each opening its own stream, the same whatever the number of games.
    SeededRandom random(seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ull + 1);
    GameRecord g(size);
    for (int i = 0; i < 2 * dotsPerSide; ++i) {
        const int side = i % 2 == 0 ? 1 : 2;
        std::vector<std::pair<int, int>> free;
        for (int c = lo; c <= hi; ++c)
            for (int r = lo; r <= hi; ++r)
                if (g.Free(c, r)) free.emplace_back(c, r);
        if (free.empty()) break;
        const auto [c, r] = free[static_cast<std::size_t>(random.Below(static_cast<int>(free.size())))];
        g.Play(side, c, r);
        dots.push_back({side, c, r});
    }
    return dots;
}

std::string SavedGameName(int index, int games) {
    const int width = std::max<int>(3, static_cast<int>(std::to_string(games).size()));
    std::string number = std::to_string(index + 1);
    if (static_cast<int>(number.size()) < width) number.insert(0, width - number.size(), '0');
    return "game-" + number + ".knv";
}

GameResult PlayMatchGame(const MatchSettings& settings, int index, const std::function<void()>& dotPlayed) {
    Seats seats;
    Game game(settings, index, seats, dotPlayed);
    return game.Play();
}

std::vector<GameResult> RunMatch(const MatchSettings& settings, const MatchObserver& observer) {
    const int games = std::max(0, settings.games);
    std::vector<GameResult> results(static_cast<std::size_t>(games));
    std::atomic<int> next{0};
    std::mutex report;
    int finished = 0;
    const std::function<void()> dotPlayed = [&] {
        if (!observer.dotPlayed) return;
        std::lock_guard<std::mutex> lock(report);
        observer.dotPlayed();
    };
    auto work = [&] {
        Seats seats;
        for (int i = next++; i < games; i = next++) {
            GameResult r = Game(settings, i, seats, dotPlayed).Play();
            std::lock_guard<std::mutex> lock(report);
            results[static_cast<std::size_t>(i)] = r;
            ++finished;
            if (observer.gameFinished) observer.gameFinished(results[static_cast<std::size_t>(i)], finished);
        }
    };
    const int jobs = std::clamp(settings.jobs, 1, std::max(1, games));
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) {
        // A thread the system will not give only means fewer games at once.
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (auto& t : threads) t.join();
    return results;
}

}  // namespace kn::match
