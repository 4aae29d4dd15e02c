/*
 * Turns a stored game's row and its events into file text. Each export first replays the dots in
 * list order on a fresh record of the stored size, then hands the final state to the history
 * writer; a failed replay gives no text at all.
 */
#include "online/game_files.h"

#include "history/saved_game.h"
#include "history/sgf.h"
#include "match/game_record.h"

namespace kn::online {

namespace {

std::optional<match::GameRecord> Replayed(const GameRow& game, const std::vector<EventRow>& events) {
    match::GameRecord record(game.setup.size);
    // A record whose size differs from the row's would judge the dots against another field, so
    // nothing is replayed on it.
    if (record.Size() != game.setup.size) return std::nullopt;
    for (const EventRow& e : events)
        if (e.kind == EventKind::Dot && !record.Play(e.side, e.col, e.row)) return std::nullopt;
    return record;
}

}  // namespace

std::optional<std::string> GameSgf(const GameRow& game, const std::vector<EventRow>& events) {
    const auto record = Replayed(game, events);
    if (!record) return std::nullopt;
    std::string out, message;
    const std::string date = SgfDate(static_cast<std::time_t>(game.startedUnix));
    if (!SgfText(record->State(), {game.redName, game.greenName}, date, out, message)) return std::nullopt;
    return out;
}

std::optional<std::string> GameKnv(const GameRow& game, const std::vector<EventRow>& events) {
    const auto record = Replayed(game, events);
    if (!record) return std::nullopt;
    return SavedGameText(record->State());
}

}  // namespace kn::online
