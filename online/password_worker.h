// The passwords' argon2id work, off the server's thread: jobs go in from
// ServerCore::TakePasswordJobs, results come out for PasswordChecked. A
// fixed number of threads, each job's password wiped once it is done.
// Plain C++ like BotWorker beside it; the transport polls TakeResults.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "online/server_core.h"

namespace kn::online {

class PasswordWorker {
public:
    explicit PasswordWorker(int threads);
    ~PasswordWorker();
    PasswordWorker(const PasswordWorker&) = delete;
    PasswordWorker& operator=(const PasswordWorker&) = delete;

    void Submit(PasswordJob job);
    // The results worked out since the last call.
    std::vector<PasswordResult> TakeResults();

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<PasswordJob> jobs_;
    std::vector<PasswordResult> results_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kn::online
