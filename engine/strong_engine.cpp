#include "engine/strong_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/ladder.h"
#include "engine/search_tree.h"

namespace kn::strong {

namespace {

using Clock = std::chrono::steady_clock;

// Trees a fixed-count search grows when the caller names no thread count:
// the answer must not depend on the machine's processors.
constexpr int kFixedTrees = 4;
// How far the dynamic komi may go, in dots.
constexpr int kMaxKomi = 30;

std::size_t MemoryBound(const Tuning& t) { return static_cast<std::size_t>(std::max(1, t.memoryMb)) << 20; }

int MachineThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(n == 0 ? 1 : n), 1, kMaxThreads);
}

}  // namespace

struct Engine::Impl {
    std::unique_ptr<SearchTree> trees[kMaxThreads];
    Board root;
    // The root's line: the dots of the log in the order they were placed.
    std::vector<std::uint16_t> line;
    std::vector<std::uint8_t> sides;
    // The roots' statistics merged by cell.
    struct Tally {
        std::uint64_t visits = 0;
        double wins = 0;
    };
    std::vector<Tally> tally = std::vector<Tally>(Board::kMaxCells);
    std::unique_ptr<Board> scratch = std::make_unique<Board>();
    LadderSolver ladder;
    long long checkUs = 0;  // how long the last blunder check took
    int komi[3] = {};       // each side's dynamic komi, 0 or below

    Impl() {
        line.reserve(kLogSize * 2);
        sides.reserve(kLogSize * 2);
    }

    void ReadLine(const GameState& s) {
        line.clear();
        sides.clear();
        for (int t = 1; t <= s.HistoryPos && t < kLogSize; ++t) {
            const int first = s.MoveLogFirst[t] == 2 ? 2 : 1;
            for (int k = 0; k < 2; ++k) {
                const int p = k == 0 ? first : 3 - first;
                const int c = s.MoveLogX[t][p], r = s.MoveLogY[t][p];
                if (c == 0) continue;
                line.push_back(static_cast<std::uint16_t>(root.At(c, r)));
                sides.push_back(static_cast<std::uint8_t>(p));
            }
        }
    }

    // The other side's biggest capture at once after side's dot at `move`
    // (a capture closes a ring with a dot next to the other side's dots),
    // less what the dot captures itself.
    int Loss(int move, int side) {
        Board& b = *scratch;
        b.CopyFrom(root);
        const int mine = b.Place(move, side, true);
        const int opp = 3 - side;
        const int* ring = b.Ring();
        int worst = 0;
        for (int r = 1; r <= b.Rows(); ++r)
            for (int c = 1; c <= b.Cols(); ++c) {
                const int i = b.At(c, r);
                if (!b.Free(i)) continue;
                bool near = false;
                for (int k = 0; k < 8 && !near; ++k) near = b.Code(i + ring[k]) == opp;
                if (near) worst = std::max(worst, b.CaptureCount(i, opp));
            }
        return worst - mine;
    }

    // The search's dot unless it gives the other side a capture at once
    // that one of the other well-visited dots avoids: a playout sees such a
    // capture late, and a threat searcher takes it. Ends by `until`, the
    // search's dot kept then.
    int AvoidBlunder(int best, int side, Clock::time_point until) {
        const int bestLoss = Loss(best, side);
        if (bestLoss <= 0) return best;
        int pick = best, pickLoss = bestLoss;
        const std::uint64_t floor = std::max<std::uint64_t>(1, tally[best].visits / 20);
        // The candidates, most visited first, at most kChecked of them.
        constexpr int kChecked = 12;
        int order[kChecked], n = 0;
        for (int i = 0; i < root.Cells(); ++i) {
            if (i == best || tally[i].visits < floor || !root.Free(i)) continue;
            int at = n;
            if (n < kChecked)
                ++n;
            else if (tally[i].visits > tally[order[n - 1]].visits)
                at = n - 1;
            else
                continue;
            order[at] = i;
            for (; at > 0 && tally[order[at - 1]].visits < tally[order[at]].visits; --at)
                std::swap(order[at - 1], order[at]);
        }
        for (int k = 0; k < n; ++k) {
            if (Clock::now() >= until) return best;
            const int loss = Loss(order[k], side);
            if (loss < pickLoss) {
                pick = order[k];
                pickLoss = loss;
                if (loss <= 0) break;
            }
        }
        return pick;
    }

    // Whether side's dot at `move` starts a chase of two threats or more
    // that the defender escapes (a chase that went on had a first threat,
    // so it was started).
    bool Refused(int move, int side, Clock::time_point until) {
        return !ladder.ChaseWins(root, side, move, until) && ladder.WentOn();
    }

    // The ladders at the root: a won chase is played unless the search's
    // dot captures as much at once; a chase the defender escapes is not
    // started, the next well-visited dot played instead.
    int Chases(int best, int side, Clock::time_point until) {
        Board& b = *scratch;
        b.CopyFrom(root);
        const int bestGain = b.Place(best, side, true);
        int gain = 0;
        const int won = ladder.WinningChase(root, side, gain, until);
        if (won >= 0 && gain > bestGain && Loss(won, side) <= Loss(best, side)) return won;
        if (bestGain > 0 || !Refused(best, side, until)) return best;
        const int bestLoss = Loss(best, side);
        int pick = best;
        for (int i = 0; i < root.Cells(); ++i) {
            if (i == best || tally[i].visits == 0 || !root.Free(i)) continue;
            if (pick != best && tally[i].visits <= tally[pick].visits) continue;
            if (Clock::now() >= until) return best;
            if (Loss(i, side) > bestLoss) continue;
            if (Refused(i, side, until)) continue;
            pick = i;
        }
        return pick;
    }

    SearchTree& Tree(int k) {
        if (!trees[k]) trees[k] = std::make_unique<SearchTree>();
        return *trees[k];
    }
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

std::size_t Engine::MemoryBytes() const {
    std::size_t bytes = 0;
    for (const auto& t : impl_->trees)
        if (t) bytes += t->Bytes();
    return bytes;
}

void Engine::Forget() {
    impl_->komi[1] = impl_->komi[2] = 0;
    for (auto& t : impl_->trees)
        if (t) t->Forget();
}

Suggestion Engine::Think(const GameState& s, int side, const Limits& limits, const Poll& poll) {
    const Clock::time_point start = Clock::now();
    Impl& im = *impl_;
    Suggestion answer;
    if (side != 1 && side != 2) return answer;
    im.root.Load(s);
    const Board& root = im.root;
    int freeCount = 0, firstFree = -1;
    for (int r = 1; r <= root.Rows(); ++r)
        for (int c = 1; c <= root.Cols(); ++c)
            if (root.Free(root.At(c, r))) {
                if (firstFree < 0) firstFree = root.At(c, r);
                ++freeCount;
            }
    if (freeCount == 0) return answer;
    im.ReadLine(s);

    const bool fixed = limits.playouts > 0;
    const int trees = fixed ? (limits.threads > 0 ? std::min(limits.threads, kMaxThreads) : kFixedTrees)
                            : (limits.threads > 0 ? std::min(limits.threads, kMaxThreads) : MachineThreads());
    const int workers = std::min(trees, limits.threads > 0 ? std::min(limits.threads, kMaxThreads) : MachineThreads());
    // The memory bound is shared by the trees this search grows; trees
    // left from a search on more threads are let go.
    const std::uint32_t treeNodes = SearchTree::NodesFor(MemoryBound(limits.tuning) / static_cast<std::size_t>(trees));
    for (int k = 0; k < trees; ++k) im.Tree(k);
    for (int k = trees; k < kMaxThreads; ++k) im.trees[k].reset();

    // A time budget ends a little early: the threads finish their playout
    // and the roots are merged after the stop, the root's dots are checked
    // for blunders (as long as that took last time), and on a busy machine
    // a thread may wait for a processor meanwhile.
    const int budgetMs = std::max(1, limits.timeMs);
    const long long marginUs = std::max(3000LL, budgetMs * 30LL);
    const long long checkUs = std::min(im.checkUs, budgetMs * 100LL);
    const Clock::time_point end = start + std::chrono::microseconds(budgetMs * 1000LL - marginUs / 2);
    const Clock::time_point deadline = start + std::chrono::microseconds(budgetMs * 1000LL - marginUs - checkUs);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0}, kept{0};
    std::atomic<int> active{workers};
    auto work = [&](int w) {
        // Each worker moves its own trees to the new root (a reused subtree
        // slides down its pool, which takes a while in a big tree).
        for (int k = w; k < trees; k += workers) {
            SearchTree& t = *im.trees[k];
            t.SetCapacity(treeNodes);
            t.SetRoot(root, side, im.line.data(), im.sides.data(), static_cast<int>(im.line.size()),
                      fixed && !limits.keepTree);
            t.Seed(limits.seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(k) + 1);
            t.komi = fixed || !limits.tuning.komi ? 0 : im.komi[side];
        }
        // Worker w grows trees w, w + workers, ... in turn, one playout at a time.
        std::uint64_t quota[kMaxThreads] = {};
        for (int k = w; k < trees; k += workers) {
            if (!fixed) {
                quota[k] = ~0ull;
                continue;
            }
            quota[k] = limits.playouts / trees + (static_cast<std::uint64_t>(k) < limits.playouts % trees ? 1 : 0);
            if (limits.keepTree) {
                // A kept subtree's visits count towards the tree's share.
                const std::uint64_t visits = std::min<std::uint64_t>(im.trees[k]->RootNode().visits, quota[k]);
                quota[k] -= visits;
                kept.fetch_add(visits, std::memory_order_relaxed);
            }
        }
        struct Leave {
            std::atomic<int>& active;
            ~Leave() { active.fetch_sub(1); }
        } leave{active};
        for (;;) {
            bool any = false;
            for (int k = w; k < trees; k += workers) {
                SearchTree& t = *im.trees[k];
                if (t.playouts >= quota[k]) continue;
                if (stop.load(std::memory_order_relaxed)) return;
                // Past the deadline a search ends once any tree has a playout.
                if (!fixed && done.load(std::memory_order_relaxed) > 0 && Clock::now() >= deadline) return;
                t.Iterate(limits.tuning);
                done.fetch_add(1, std::memory_order_relaxed);
                any = true;
            }
            if (!any) return;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers);
    for (int w = 0; w < workers; ++w) pool.emplace_back(work, w);
    // The caller's thread watches the clock and the poll.
    const std::uint64_t total = fixed ? limits.playouts : 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // A fixed count is done when every worker has grown its trees' shares.
        const bool finished = fixed ? active.load() == 0 : Clock::now() >= deadline;
        int percent = fixed ? static_cast<int>((done.load() + kept.load()) * 100 / std::max<std::uint64_t>(total, 1))
                            : static_cast<int>(elapsed * 100 / budgetMs);
        percent = std::clamp(percent, 0, 100);
        if (poll && !poll(percent)) stop = true;
        if (finished || stop) break;
    }
    // At the deadline each tree ends after its playout in hand (the search
    // after its first, on a machine that gave no processor till then); a
    // stopped search at once.
    for (auto& th : pool) th.join();

    // The roots' statistics, merged by move.
    std::vector<Impl::Tally>& tally = im.tally;
    std::fill(tally.begin(), tally.end(), Impl::Tally{});
    std::uint64_t playouts = 0;
    for (int k = 0; k < trees; ++k) {
        const SearchTree& t = *im.trees[k];
        playouts += t.playouts;
        const Node& rn = t.RootNode();
        answer.rootVisits += rn.visits;
        if (rn.first == 0 || rn.first == SearchTree::kTerminal) continue;
        for (std::uint32_t c = rn.first; c < rn.first + rn.count; ++c) {
            const Node& ch = t.At(c);
            tally[ch.move].visits += ch.visits;
            tally[ch.move].wins += ch.wins;
        }
    }
    double rootWins = 0, rootVisits = 0;
    for (int i = 0; i < root.Cells(); ++i) {
        rootWins += tally[i].wins;
        rootVisits += static_cast<double>(tally[i].visits);
    }
    if (rootVisits > 0) answer.rootWinRate = rootWins / rootVisits;
    int best = -1;
    for (int i = 0; i < root.Cells(); ++i) {
        if (tally[i].visits == 0 || !root.Free(i)) continue;
        if (best < 0 || tally[i].visits > tally[best].visits ||
            (tally[i].visits == tally[best].visits && tally[i].wins > tally[best].wins))
            best = i;
    }
    if (best < 0) best = firstFree;
    if (!stop) {
        const Clock::time_point checkStart = Clock::now();
        const Clock::time_point until = fixed ? Clock::time_point::max() : end;
        if (limits.tuning.guard) best = im.AvoidBlunder(best, side, until);
        if (limits.tuning.ladders) best = im.Chases(best, side, until);
        im.checkUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - checkStart).count();
    }
    answer.col = root.Col(best);
    answer.row = root.Row(best);
    answer.playouts = playouts;
    answer.winRate = tally[best].visits > 0 ? tally[best].wins / static_cast<double>(tally[best].visits) : 0.5;
    if (!fixed && limits.tuning.komi) {
        // Dynamic komi: in a game the playouts call lost, count a smaller
        // loss as a win, so that the dots still differ; back towards 0 as
        // the game comes back.
        int& k = im.komi[side];
        if (answer.winRate < 0.25 && k > -kMaxKomi)
            --k;
        else if (answer.winRate > 0.6 && k < 0)
            ++k;
    }
    answer.elapsedMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return answer;
}

}  // namespace kn::strong
