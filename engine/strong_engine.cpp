#include "engine/strong_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/search_tree.h"

namespace kn::strong {

namespace {

using Clock = std::chrono::steady_clock;

// Trees a fixed-count search grows when the caller names no thread count:
// the answer must not depend on the machine's processors.
constexpr int kFixedTrees = 4;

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

    SearchTree& Tree(int k) {
        if (!trees[k]) trees[k] = std::make_unique<SearchTree>();
        return *trees[k];
    }
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

void Engine::Forget() {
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
    for (int k = 0; k < trees; ++k) {
        SearchTree& t = im.Tree(k);
        t.SetRoot(root, side, im.line.data(), im.sides.data(), static_cast<int>(im.line.size()), fixed);
        t.Seed(limits.seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(k) + 1);
    }

    // A time budget ends a little early: the threads finish their playout
    // and the roots are merged after the stop, and on a busy machine a
    // thread may wait for a processor meanwhile.
    const int budgetMs = std::max(1, limits.timeMs);
    const long long marginUs = std::max(3000LL, budgetMs * 30LL);
    const Clock::time_point deadline = start + std::chrono::microseconds(budgetMs * 1000LL - marginUs);
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> done{0};
    auto work = [&](int w) {
        // Worker w grows trees w, w + workers, ... in turn, one playout at a time.
        std::uint64_t quota[kMaxThreads] = {};
        for (int k = w; k < trees; k += workers)
            quota[k] = fixed
                           ? limits.playouts / trees + (static_cast<std::uint64_t>(k) < limits.playouts % trees ? 1 : 0)
                           : ~0ull;
        for (;;) {
            bool any = false;
            for (int k = w; k < trees; k += workers) {
                SearchTree& t = *im.trees[k];
                if (t.playouts >= quota[k]) continue;
                if (stop.load(std::memory_order_relaxed)) return;
                if (!fixed && t.playouts > 0 && Clock::now() >= deadline) return;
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
        const bool finished = fixed ? done.load() >= total : Clock::now() >= deadline;
        int percent = fixed ? static_cast<int>(done.load() * 100 / std::max<std::uint64_t>(total, 1))
                            : static_cast<int>(elapsed * 100 / budgetMs);
        percent = std::clamp(percent, 0, 100);
        if (poll && !poll(percent)) stop = true;
        if (finished || stop) break;
    }
    // At the deadline each tree ends after its playout in hand (or its
    // first, on a thread that got a processor late); a stopped search at
    // once.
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
    int best = -1;
    for (int i = 0; i < root.Cells(); ++i) {
        if (tally[i].visits == 0 || !root.Free(i)) continue;
        if (best < 0 || tally[i].visits > tally[best].visits ||
            (tally[i].visits == tally[best].visits && tally[i].wins > tally[best].wins))
            best = i;
    }
    if (best < 0) best = firstFree;
    answer.col = root.Col(best);
    answer.row = root.Row(best);
    answer.playouts = playouts;
    answer.winRate = tally[best].visits > 0 ? tally[best].wins / static_cast<double>(tally[best].visits) : 0.5;
    answer.elapsedMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return answer;
}

}  // namespace kn::strong
