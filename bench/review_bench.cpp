// krannovelt-review-bench: how long the game review takes, and how often it
// is right about who won.
//
//   krannovelt-review-bench time [--game FILE] [--dots N] [--playouts P] [--threads T] [--fresh]
//       reviews the first N dots (default 220) of a saved game (default: a
//       15 x 15 game between the strong level and «Чуть умнее»,
//       bench/positions/review-15x15-strong-level3.knv) at P playouts a
//       position (default 20000) on T threads (default 2) and prints the
//       time and the time a position; --fresh thinks on every position
//       from a fresh tree, to show what keeping it saves.
//   krannovelt-review-bench agreement DIR [--playouts P] [--threads T]
//       reviews every .knv game in DIR (those `krannovelt-cli match --save`
//       writes) and counts, over the decided games, how often the review's
//       share after the last dot names the final score's winner; and, as the
//       stricter figure, how often the share after the last dot the engine
//       had to think about (the last one before the board filled) does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/decimal.h"
#include "history/file_io.h"
#include "history/saved_game.h"
#include "match/game_record.h"
#include "review/game_review.h"

namespace {

using namespace kn;
using Clock = std::chrono::steady_clock;

bool Load(const std::string& path, GameState& s) {
    std::string bytes;
    return ReadWholeFile(path, kMaxSavedGameBytes, bytes) && ParseSavedGame(bytes, s);
}

int Usage() {
    std::fputs(
        "usage: krannovelt-review-bench time [--game FILE] [--dots N] [--playouts P] [--threads T] [--fresh]\n"
        "       krannovelt-review-bench agreement DIR [--playouts P] [--threads T]\n",
        stderr);
    return 2;
}

// The options both modes share; false on a bad one.
bool ReadOption(int argc, char** argv, int& i, review::Settings& settings, std::string& game, int& dots) {
    const std::string a = argv[i];
    long long n = 0;
    const char* v = i + 1 < argc ? argv[i + 1] : "";
    if (a == "--playouts" && ParseDecimal(v, 1, 100'000'000, n)) settings.playouts = static_cast<std::uint64_t>(n);
    else if (a == "--threads" && ParseDecimal(v, 1, 8, n)) settings.threads = static_cast<int>(n);
    else if (a == "--dots" && ParseDecimal(v, 1, kMaxTurns, n)) dots = static_cast<int>(n);
    else if (a == "--game" && *v) game = v;
    else if (a == "--fresh") {
        settings.keepTree = false;
        return true;
    } else if (a == "--root-weight" && ParseDecimal(v, 0, 100, n)) {
        settings.rootWeight = n / 100.0;
    } else return false;
    ++i;
    return true;
}

int Time(int argc, char** argv) {
    review::Settings settings;
    std::string game = KRANNOVELT_REVIEW_GAME;
    int dots = 220;
    for (int i = 0; i < argc; ++i)
        if (!ReadOption(argc, argv, i, settings, game, dots)) return Usage();
    auto s = std::make_unique<GameState>();
    if (!Load(game, *s)) {
        std::fprintf(stderr, "cannot load %s\n", game.c_str());
        return 2;
    }
    std::vector<match::PlayedDot> played = review::PlayedDots(*s);
    if (static_cast<int>(played.size()) < dots) {
        std::fprintf(stderr, "%s has only %zu dots\n", game.c_str(), played.size());
        return 2;
    }
    played.resize(static_cast<std::size_t>(dots));
    review::GameReview result;
    std::string message;
    const Clock::time_point start = Clock::now();
    if (!review::ReviewGame(s->FieldCols, played, settings, {}, result, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int mistakes = 0;
    double lost = 0;
    for (const auto& d : result.dots) {
        mistakes += d.mistake;
        lost += std::max(0.0, review::MoverLoss(d));
    }
    std::printf("review of %d dots on %d x %d, %llu playouts a position, %d threads%s: %.1f s (%.2f s a position), "
                "%d mistakes, %.2f points lost a dot\n",
                dots, s->FieldCols, s->FieldRows, static_cast<unsigned long long>(settings.playouts),
                settings.threads, settings.keepTree ? "" : ", a fresh tree each", seconds, seconds / (dots + 1),
                mistakes, 100 * lost / dots);
    return 0;
}

int Agreement(int argc, char** argv) {
    if (argc < 1) return Usage();
    const std::string dir = argv[0];
    review::Settings settings;
    std::string unused;
    int unusedDots = 0;
    for (int i = 1; i < argc; ++i)
        if (!ReadOption(argc, argv, i, settings, unused, unusedDots)) return Usage();
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".knv") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no .knv games in %s\n", dir.c_str());
        return 2;
    }
    int decided = 0, agree = 0, agreeThought = 0, draws = 0;
    for (const std::string& file : files) {
        auto s = std::make_unique<GameState>();
        if (!Load(file, *s)) {
            std::fprintf(stderr, "cannot load %s\n", file.c_str());
            continue;
        }
        const std::vector<match::PlayedDot> played = review::PlayedDots(*s);
        review::GameReview result;
        std::string message;
        if (played.empty() || !review::ReviewGame(s->FieldCols, played, settings, {}, result, message)) continue;
        // The final score of the game as saved.
        match::GameRecord game(s->FieldCols);
        for (const auto& d : played) game.Play(d.side, d.col, d.row);
        const int redLead = game.State().CapturedGreen - game.State().CapturedRed;
        const bool full = game.Full();
        // The last share the engine thought about: after the last dot, or
        // on a full board after the dot before it.
        const double last = result.dots.back().redShare;
        const double thought = full ? result.dots.back().redShareBefore : last;
        const char* winner = redLead > 0 ? "red" : redLead < 0 ? "green" : "draw";
        std::printf("%s: %zu dots%s, score %d:%d (%s), red's share after the last dot %.3f, last thought %.3f\n",
                    file.c_str(), played.size(), full ? " (full board)" : "", game.State().CapturedRed,
                    game.State().CapturedGreen, winner, last, thought);
        if (redLead == 0) {
            ++draws;
            continue;
        }
        ++decided;
        agree += (last > 0.5) == (redLead > 0) && last != 0.5;
        agreeThought += (thought > 0.5) == (redLead > 0) && thought != 0.5;
    }
    std::printf("%d decided games (%d drawn): the share after the last dot agrees with the winner in %d (%.1f %%); "
                "the last share the engine thought about in %d (%.1f %%)\n",
                decided, draws, agree, decided ? 100.0 * agree / decided : 0.0, agreeThought,
                decided ? 100.0 * agreeThought / decided : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A line a game as it is reviewed, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    if (mode == "time") return Time(argc - 2, argv + 2);
    if (mode == "agreement") return Agreement(argc - 2, argv + 2);
    return Usage();
}
