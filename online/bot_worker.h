// The bots' thinking, off the server's thread: jobs go in (a copy of the
// game and the side to move), dots come out, each worked out by the game's
// own players (match::MoveChooser: the levels' replies as in the window,
// the strong engine on one thread within the job's time). A fixed number
// of threads; each keeps one chooser per engine and tells it of a new
// game, so the strong engine's tree is not carried from game to game.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "online/server_core.h"

namespace kn::online {

class BotWorker {
public:
    explicit BotWorker(int threads);
    ~BotWorker();
    BotWorker(const BotWorker&) = delete;
    BotWorker& operator=(const BotWorker&) = delete;

    void Submit(BotJob job);
    // The dots worked out since the last call.
    std::vector<BotMove> TakeMoves();
    // Waits up to timeoutMs for a dot (tests).
    bool WaitForMove(int timeoutMs);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<BotJob> jobs_;
    std::vector<BotMove> moves_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace kn::online
