/*
 * Runs password jobs on a few threads of its own: Submit queues a job, Run works it out and keeps
 * the result until TakeResults fetches it. One mutex guards both queues and the stop flag, and
 * jobs still queued at destruction are wiped and dropped.
 */
#include "online/password_worker.h"

#include <algorithm>

#include "online/secrets.h"

namespace kn::online {

PasswordWorker::PasswordWorker(int threads) {
    for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
}

PasswordWorker::~PasswordWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (PasswordJob& job : jobs_) WipeSecret(job.password);
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
}

void PasswordWorker::Submit(PasswordJob job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    work_.notify_one();
}

std::vector<PasswordResult> PasswordWorker::TakeResults() {
    std::lock_guard lock(mutex_);
    return std::exchange(results_, {});
}

void PasswordWorker::Run() {
    for (;;) {
        PasswordJob job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Worked out with the mutex released, so Submit and TakeResults do not wait for a hash.
        PasswordResult result = RunPasswordJob(job);
        WipeSecret(job.password);
        std::lock_guard lock(mutex_);
        results_.push_back(std::move(result));
    }
}

}  // namespace kn::online
