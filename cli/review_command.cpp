// Prints the review's table and summary on standard output and writes the
// chart and the table as files on request; a progress bar on standard error
// only when that is a terminal. A refused argument or file is named with
// "error: " on standard error, exit status 2, and nothing is written.
#include "cli/review_command.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/decimal.h"
#include "core/texts.h"
#include "history/file_io.h"
#include "history/saved_game.h"
#include "history/sgf.h"
#include "review/game_review.h"
#include "review/review_report.h"

namespace kn::cli {

namespace {

// Gives back the exit status as well as printing, so a caller can refuse in one statement, return
// Fail(...).
int Fail(const std::string& message) {
    std::fprintf(stderr, "error: %s\n", message.c_str());
    return 2;
}

bool EndsWithSgf(const std::string& name) {
    // A name shorter than the ending cannot match, and size() - 4 would wrap round to a huge
    // offset for it.
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    // std::tolower is undefined for negative values, which bytes of a non-ASCII name can be where
    // char is signed; hence the unsigned char parameter. "A.SGF" matches too.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".sgf";
}

// A .sgf file is read as an SGF record, anything else as a saved game.
bool LoadGame(const std::string& path, GameState& s, std::string& message) {
    std::string bytes;
    if (EndsWithSgf(path)) return ReadSgfFile(path, bytes, message) && ImportSgf(bytes, s, message);
    // Neither call takes the message, so a file that cannot be read and one that cannot be parsed
    // get the same text below.
    if (ReadWholeFile(path, kMaxSavedGameBytes, bytes) && ParseSavedGame(bytes, s)) return true;
    message = std::string(text::kBadFile) + ": «" + path + "»";
    return false;
}

// The bar on a terminal, redrawn when the share done changes.
class Bar {
public:
    Bar() : terminal_(::isatty(2) == 1) {}
    // Returns true on every path, also when nothing is drawn, so the callback given to ReviewGame
    // never answers false.
    bool Show(int percent) {
        if (!terminal_ || percent == last_) return true;
        last_ = percent;
        constexpr int kCells = 30;
        // percent must lie from 0 to 100, or one of the two counts turns negative and the cast
        // makes it a huge length. The division rounds down: 50 gives 15 '#' and 15 '.', 99 gives
        // 29 and 1, so the bar is full only at 100.
        const std::string bar = std::string(static_cast<std::size_t>(percent * kCells / 100), '#') +
                                std::string(static_cast<std::size_t>(kCells - percent * kCells / 100), '.');
        // The carriage return draws over the last bar; the fixed width of the number leaves no
        // remains of it.
        std::fprintf(stderr, "\r[%s] %3d %%", bar.c_str(), percent);
        std::fflush(stderr);
        return true;
    }
    void Done() {
        // last_ is still -1 when no bar was drawn, and then there is no line to end.
        if (terminal_ && last_ >= 0) std::fputc('\n', stderr);
    }

private:
    bool terminal_;
    int last_ = -1;
};

}  // namespace

int RunReviewCommand(int argc, char** argv) {
    std::optional<std::string> file, svgFile, csvFile;
    review::Settings settings;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last argument; each option that takes a value tests this
        // before reading it.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        long long n = 0;
        if (a == "--playouts") {
            if (!v || !ParseDecimal(v, 1, 10'000'000, n)) return Fail("--playouts needs a number from 1 to 10000000");
            settings.playouts = static_cast<std::uint64_t>(n);
            // Steps over the value, which the loop would otherwise take for the game file.
            ++i;
        } else if (a == "--threads") {
            if (!v || !ParseDecimal(v, 1, 8, n)) return Fail("--threads needs a number from 1 to 8");
            settings.threads = static_cast<int>(n);
            ++i;
        } else if (a == "--threshold") {
            if (!v || !ParseDecimal(v, 1, 100, n)) return Fail("--threshold needs a number of points from 1 to 100");
            // The option counts in hundredths: 15 becomes 0.15.
            settings.threshold = n / 100.0;
            ++i;
        } else if (a == "--svg" || a == "--csv") {
            if (!v || *v == 0) return Fail(a + " needs a file name");
            (a == "--svg" ? svgFile : csvFile) = v;
            ++i;
        } else if (!a.empty() && a[0] == '-') {
            return Fail("unknown option " + a + " (see --help)");
        } else if (file) {
            return Fail("review needs exactly one game file (see --help)");
        } else {
            file = a;
        }
    }
    if (!file) return Fail("review needs a game file, .knv or .sgf (see --help)");

    auto s = std::make_unique<GameState>();
    std::string message;
    if (!LoadGame(*file, *s, message)) return Fail(message);

    Bar bar;
    review::GameReview result;
    const bool played = review::ReviewGame(s->FieldCols, review::PlayedDots(*s), settings,
                                           [&bar](int percent) { return bar.Show(percent); }, result, message);
    // Ends the bar's line before anything else is printed, a failure's message included.
    bar.Done();
    if (!played) return Fail(message);

    // TableLine numbers the dots from 1, so the last one is size() itself.
    for (int dot = 1; dot <= static_cast<int>(result.dots.size()); ++dot)
        std::printf("%s\n", review::TableLine(result, dot).c_str());
    std::fputs(review::SummaryText(result).c_str(), stdout);
    // The table and summary are already printed here, and a chart that cannot be written ends the
    // command before the CSV file is tried.
    if (svgFile)
        if (const std::error_code ec = ReplaceFileContents(*svgFile, review::SvgChart(result)))
            return Fail("cannot write " + *svgFile + ": " + ec.message());
    if (csvFile)
        if (const std::error_code ec = ReplaceFileContents(*csvFile, review::CsvText(result)))
            return Fail("cannot write " + *csvFile + ": " + ec.message());
    return 0;
}

}  // namespace kn::cli
