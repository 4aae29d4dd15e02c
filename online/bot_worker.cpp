/*
 * Works out bot moves on a pool of threads, away from the caller's. Submit queues a job, a free
 * thread thinks in Run, and TakeMoves collects the results. One mutex guards the jobs, the moves
 * and the stop flag, and is not held during a think.
 */
#include "online/bot_worker.h"

#include <chrono>
#include <memory>

namespace kn::online {

BotWorker::BotWorker(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
}

BotWorker::~BotWorker() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that a worker about to wait cannot miss it. Jobs still queued are
        // dropped, but a think under way finishes before join returns.
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
}

void BotWorker::Submit(BotJob job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    work_.notify_one();
}

std::vector<BotMove> BotWorker::TakeMoves() {
    std::lock_guard lock(mutex_);
    return std::exchange(moves_, {});
}

bool BotWorker::WaitForMove(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // Leaves the moves in place for TakeMoves; false means the time passed with none.
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !moves_.empty(); });
}

void BotWorker::Run() {
    // One chooser per engine, made when first needed; the helper threads of
    // the levels are kept to none, so a bot thinks on this thread only.
    std::unique_ptr<match::MoveChooser> choosers[3];
    std::int64_t lastGame[3] = {0, 0, 0};
    for (;;) {
        BotJob job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        const int k = static_cast<int>(job.kind);
        if (!choosers[k]) choosers[k] = std::make_unique<match::MoveChooser>(job.kind, 0);
        // The tree kept from the last question belongs to that job's game, so a job from another
        // game drops it first.
        if (lastGame[k] != job.game) choosers[k]->Forget();
        lastGame[k] = job.game;
        match::Budget budget;
        budget.timeMs = std::max(1, job.timeMs);
        budget.threads = 1;
        BotMove move{job.game, job.afterSeq, job.side, 0, 0};
        // Without a dot nothing is queued and no waiter is woken.
        if (!choosers[k]->Choose(*job.record, job.side, budget, move.col, move.row)) continue;
        {
            std::lock_guard lock(mutex_);
            moves_.push_back(move);
        }
        done_.notify_all();
    }
}

}  // namespace kn::online
