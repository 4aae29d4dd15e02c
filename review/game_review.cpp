/*
 * Plays a finished game again on a game record of its own and has the engine judge the position
 * after each dot. ReviewGame first tries the whole list of dots, then walks it a second time: the
 * evaluation after one dot serves as the evaluation before the next, and the two together fill one
 * ReviewedDot. MarkMistakes then sets the flags from those shares, and Summarize counts them, so
 * it belongs after the marking. Shares are kept from Red's point of view throughout, and MoverLoss
 * turns them round for Green.
 */
#include "review/game_review.h"

#include <algorithm>
#include <memory>

#include "engine/strong_engine.h"
#include "history/sgf.h"

namespace kn::review {

namespace {

// Red's share on a full board: the score decides.
double FinalRedShare(const GameState& s) {
    const int redLead = s.CapturedGreen - s.CapturedRed;
    return redLead > 0 ? 1.0 : redLead < 0 ? 0.0 : 0.5;
}

struct Evaluation {
    double redShare = 0.5;
    int col = 0, row = 0;  // the engine's choice; 0 on a full board
};

}  // namespace

std::vector<match::PlayedDot> PlayedDots(const GameState& s) {
    std::vector<match::PlayedDot> dots;
    ForEachPlayedDot(s, s.HistoryPos, [&](int side, int col, int row) {
        dots.push_back({static_cast<std::uint8_t>(side), static_cast<std::uint8_t>(col),
                        static_cast<std::uint8_t>(row)});
    });
    return dots;
}

bool ReviewGame(int size, const std::vector<match::PlayedDot>& dots, const Settings& settings,
                const Progress& progress, GameReview& out, std::string& message) {
    out = GameReview{};
    out.size = size;
    // 1. Check the whole game first: a dot that cannot be played reviews nothing.
    auto game = std::make_unique<match::GameRecord>(size);
    // The record reports the size it really took, so a difference from the requested one means
    // that size was refused.
    if (game->Size() != size) {
        message = "the field must be " + std::to_string(kMinField) + " to " + std::to_string(kMaxField) + " wide";
        return false;
    }
    for (std::size_t k = 0; k < dots.size(); ++k) {
        const match::PlayedDot d = dots[k];
        if (!game->Play(d.side, d.col, d.row)) {
            message = "dot " + std::to_string(k + 1) + " at " + std::to_string(d.col) + "," + std::to_string(d.row) +
                      " cannot be played";
            return false;
        }
    }
    // The check above left every dot on the field, while the first evaluation needs the empty one.
    game->NewGame(size);

    // 2. Think on every position, the empty field first, for the side whose
    // dot comes next.
    strong::Engine engine;
    strong::Limits limits;
    limits.playouts = std::max<std::uint64_t>(settings.playouts, 1);
    limits.threads = std::clamp(settings.threads, 1, strong::kMaxThreads);
    limits.seed = settings.seed;
    limits.keepTree = settings.keepTree;
    const int positions = static_cast<int>(dots.size()) + 1;
    bool cancelled = false;
    // Must be called with the game already at position `index`. It sets `cancelled` for the loop
    // below, and a result that comes back after that is not used.
    auto evaluate = [&](int index, int side) {
        Evaluation e;
        if (game->Full()) {
            e.redShare = FinalRedShare(game->State());
            return e;
        }
        const strong::Suggestion answer = engine.Think(game->State(), side, limits, [&](int percent) {
            // With 3 dots there are 4 positions, so position 2 at 50 percent gives (200 + 50) / 4
            // = 62.
            const int done = (index * 100 + percent) / positions;
            if (progress && !progress(std::clamp(done, 0, 100))) cancelled = true;
            return !cancelled;
        });
        if (answer.col == 0) {  // no free crossing after all: the score decides
            e.redShare = FinalRedShare(game->State());
            return e;
        }
        // The engine's rates are for the side to move: 0.60 and 0.50 at weight 0.5 mix to 0.55,
        // which for Green means a Red share of 0.45.
        const double share = (1.0 - settings.rootWeight) * answer.winRate + settings.rootWeight * answer.rootWinRate;
        e.redShare = side == 1 ? share : 1.0 - share;
        e.col = answer.col;
        e.row = answer.row;
        return e;
    };
    // Returns before dots[0] and dots.back() are read, which an empty list does not have.
    if (dots.empty()) {
        out.complete = true;
        return true;
    }
    // The side comes from the list and not from strict turns, so two dots running by one side are
    // judged rightly; 3 - side swaps 1 and 2.
    const auto nextSide = [&](std::size_t k) { return k < dots.size() ? dots[k].side : 3 - dots.back().side; };
    Evaluation before = evaluate(0, dots[0].side);
    for (std::size_t k = 0; k < dots.size() && !cancelled; ++k) {
        const match::PlayedDot d = dots[k];
        game->Play(d.side, d.col, d.row);
        const Evaluation after = evaluate(static_cast<int>(k) + 1, nextSide(k + 1));
        // The search was cut short, so its figures must not enter the review.
        if (cancelled) break;
        ReviewedDot r;
        r.side = d.side;
        r.col = d.col;
        r.row = d.row;
        r.redShare = after.redShare;
        r.redShareBefore = before.redShare;
        r.betterCol = before.col;
        r.betterRow = before.row;
        out.dots.push_back(r);
        before = after;
    }
    // A cancelled review also returns true; the caller tells it by `complete`.
    out.complete = !cancelled;
    MarkMistakes(out, settings.threshold);
    // A full board skips the engine and its progress calls, so the end is reported here.
    if (progress && out.complete) progress(100);
    return true;
}

double MoverLoss(const ReviewedDot& dot) {
    const double fall = dot.redShareBefore - dot.redShare;
    // Red's share falling from 0.60 to 0.45 costs Red 0.15 and gives Green -0.15, a gain.
    return dot.side == 1 ? fall : -fall;
}

void MarkMistakes(GameReview& review, double threshold) {
    for (ReviewedDot& d : review.dots) {
        const bool engineChoice = d.col == d.betterCol && d.row == d.betterRow;
        // A tiny margin, so that a fall of exactly the threshold in points
        // counts in spite of rounding.
        d.mistake = !engineChoice && d.betterCol != 0 && MoverLoss(d) >= threshold - 1e-9;
    }
}

SideSummary Summarize(const GameReview& review, int side) {
    SideSummary s;
    double lost = 0;
    for (const ReviewedDot& d : review.dots) {
        if (d.side != side) continue;
        ++s.dots;
        if (d.mistake) ++s.mistakes;
        // Losses of 0.10 and -0.04 average to 0.05, as the gain does not make up for the loss.
        lost += std::max(0.0, MoverLoss(d));
    }
    s.averageLoss = s.dots > 0 ? lost / s.dots : 0.0;
    return s;
}

}  // namespace kn::review
