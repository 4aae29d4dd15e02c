// The computer's helper threads change nothing. At every reply of seeded
// games the computer works the reply out twice on copies of the position:
// once on one thread, and once with helpers for every depth-3 threat
// search and every look-ahead, however small (one helper for a search of
// one first dot, all of them from two on). Both must choose the same
// crossing and leave the same threat marks, count and score.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "computer/reply_choice.h"
#include "computer/reply_state.h"
#include "core/game_state.h"
#include "games/seeded_play.h"

namespace kn {
namespace {

struct Worked {
    std::unique_ptr<GameState> game;
    std::unique_ptr<ReplyState> reply;
};

Worked WorkOut(const GameState& before, bool bistr, bool helped) {
    Worked w{std::make_unique<GameState>(before), std::make_unique<ReplyState>()};
    w.game->ComputerBusy = 1;
    w.reply->Opponent = Opponent(before.CurrentPlayer);
    w.reply->helperless = !helped;
    w.reply->threatHelperMinimum = 1;
    w.reply->lookAheadHelperMinimum = 1;
    w.reply->helperLimit = ReplyState::kMaxHelpers;  // however many processors there are
    ChooseReplyCrossing(*w.game, *w.reply, ReplyDepths(before.SkillLevel, bistr));
    return w;
}

struct Case {
    int size, level;
    bool bistr;
    int humanSide;
    std::uint64_t seed;
    int turns;
};

std::string Describe(const Case& k) {
    return std::to_string(k.size) + "x" + std::to_string(k.size) + "_level" + std::to_string(k.level) +
           (k.bistr ? "_fast" : "") + (k.humanSide == 1 ? "_humanRed" : "_humanGreen") + "_seed" +
           std::to_string(k.seed);
}

void PrintTo(const Case& k, std::ostream* os) { *os << Describe(k); }

class Helper : public ::testing::TestWithParam<Case> {};

TEST_P(Helper, RepliesAreTheSameWithAndWithoutHelpers) {
    const Case& k = GetParam();
    auto game = std::make_unique<GameState>();
    games::GameHost host;
    games::StartGame(*game, host, {k.size, k.level, k.bistr, k.humanSide, k.seed});
    int replies = 0;
    host.onThinking = [&](const GameState& before) {
        const Worked alone = WorkOut(before, k.bistr, false);
        const Worked helped = WorkOut(before, k.bistr, true);
        ++replies;
        const std::string at = "turn " + std::to_string(before.HistoryCount);
        EXPECT_EQ(helped.game->ReplyCol, alone.game->ReplyCol) << at;
        EXPECT_EQ(helped.game->ReplyRow, alone.game->ReplyRow) << at;
        EXPECT_EQ(helped.reply->ThreatCount, alone.reply->ThreatCount) << at;
        EXPECT_EQ(helped.reply->SearchScore, alone.reply->SearchScore) << at;
        EXPECT_EQ(std::memcmp(helped.reply->ThreatTable, alone.reply->ThreatTable, sizeof alone.reply->ThreatTable), 0)
            << at;
    };
    games::Random random(k.seed);
    for (int t = 0; t < k.turns && !::testing::Test::HasFailure(); ++t) {
        int c = 0, r = 0;
        if (!games::NextPress(*game, random, c, r)) break;
        games::Press(*game, host, c, r);
    }
    EXPECT_GT(replies, 0);
}

std::string Name(const ::testing::TestParamInfo<Case>& info) { return Describe(info.param); }

INSTANTIATE_TEST_SUITE_P(Seeded, Helper,
                         ::testing::Values(Case{15, 3, false, 1, 71, 40}, Case{15, 3, false, 2, 72, 40},
                                           Case{15, 2, false, 1, 73, 70}, Case{30, 3, false, 2, 74, 60},
                                           Case{30, 2, false, 1, 75, 150}, Case{30, 3, true, 1, 76, 80},
                                           Case{63, 2, false, 2, 77, 120}),
                         Name);

}  // namespace
}  // namespace kn
