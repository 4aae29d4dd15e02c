#include <gtest/gtest.h>

#include <set>

#include "core/game_state.h"
#include "core/levels.h"
#include "game/main_window.h"
#include "game/menu_commands.h"
#include "support/play.h"

namespace kn {
namespace {

using testing::FakeHost;

// Every level's command ticks its own item alone and plays at its number,
// whichever level was ticked before.
TEST(Levels, EachLevelsCommandTicksItsItemAloneAndSetsTheLevel) {
    for (const Level& from : kLevels) {
        for (const Level& to : kLevels) {
            GameState s;
            FakeHost host;
            FormCreate(s, host);
            LevelClick(s, host, from);
            LevelClick(s, host, to);
            EXPECT_EQ(s.SkillLevel, to.number);
            for (const Level& other : kLevels) EXPECT_EQ(host.Checked(other.item), &other == &to) << other.number;
        }
    }
}

TEST(Levels, StartUpTicksTheDefaultLevelAlone) {
    GameState s;
    FakeHost host;
    host.SetChecked(MenuItem::Na3, true);
    FormCreate(s, host);
    EXPECT_EQ(s.SkillLevel, kDefaultLevel);
    for (const Level& level : kLevels) EXPECT_EQ(host.Checked(level.item), level.number == kDefaultLevel);
}

// The table's rows are distinct levels on distinct menu items, and the
// search's line tables hold the deepest line of every threat-search level.
TEST(Levels, RowsAreDistinctAndFitTheSearchTables) {
    std::set<int> numbers;
    std::set<MenuItem> items;
    for (const Level& level : kLevels) {
        EXPECT_TRUE(numbers.insert(level.number).second) << level.number;
        EXPECT_TRUE(items.insert(level.item).second) << level.number;
        EXPECT_LE(level.fastThreats, level.depths.threats) << level.number;
        if (level.kind == ComputerKind::ThreatSearch) {
            EXPECT_LE(2 * level.depths.lookAhead, kMaxLineDots) << level.number;
        }
    }
}

// The best-speed switch shortens the threat searches only; a number no
// level has (a damaged state) plays as the default level.
TEST(Levels, ReplyDepthsFollowTheSwitchAndFallBackOnTheDefault) {
    EXPECT_EQ(ReplyDepths(3, false).threats, 3);
    EXPECT_EQ(ReplyDepths(3, true).threats, 2);
    EXPECT_EQ(ReplyDepths(3, true).lookAhead, 3);
    EXPECT_EQ(ReplyDepths(2, true).threats, 2);
    EXPECT_EQ(ReplyDepths(2, false).lookAhead, 2);
    EXPECT_EQ(FindLevel(7), nullptr);
    EXPECT_EQ(LevelOf(7).number, kDefaultLevel);
    EXPECT_EQ(ReplyDepths(0, false).lookAhead, LevelOf(kDefaultLevel).depths.lookAhead);
}

}  // namespace
}  // namespace kn
