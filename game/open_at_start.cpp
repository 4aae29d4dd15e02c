/*
 * Turns the command line into one StartRequest and loads the file it names. ReadStartArguments
 * only parses, touching neither disk nor window; OpenAtStart makes the name absolute, checks that
 * it leads somewhere and hands it to LoadGameFile.
 */
#include "game/open_at_start.h"

#include <filesystem>
#include <system_error>

#include "core/texts.h"
#include "game/main_window.h"
#include "history/saved_game.h"

namespace kn {

namespace {

// The program's answers in a terminal.
constexpr const char* kUsage =
    "Использование: krannovelt [ФАЙЛ]\n"
    "Игра в Точки. С именем файла открывает сохранённую игру (.knv), как «Загрузить».\n"
    "  -h, --help   эта справка\n"
    "  --version    версия программы\n";
constexpr const char* kUnknownOption = "krannovelt: неизвестный параметр ";
constexpr const char* kSecondFile = "krannovelt: можно открыть только одну игру, лишнее имя ";
constexpr const char* kEmptyName = "krannovelt: пустое имя файла";
constexpr const char* kSeeHelp = " (см. krannovelt --help)\n";

StartRequest Refuse(const std::string& why) { return {StartRequest::Kind::Refused, {}, why + kSeeHelp}; }

std::string Quoted(const std::string& s) { return "«" + s + "»"; }

}  // namespace

StartRequest ReadStartArguments(const std::vector<std::string>& args) {
    StartRequest r;
    bool optionsEnd = false;
    for (const std::string& a : args) {
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
            continue;
        }
        // The first argument that decides ends the reading: "a.knv --help" gives the usage, while
        // "-x --help" is refused.
        if (!optionsEnd && (a == "-h" || a == "--help")) return {StartRequest::Kind::Usage, {}, kUsage};
        if (!optionsEnd && a == "--version")
            return {StartRequest::Kind::Version, {}, std::string("krannovelt ") + text::kVersion + "\n"};
        // A lone "-" is refused here too; a file name starting with a dash needs "--" before it.
        if (!optionsEnd && !a.empty() && a[0] == '-') return Refuse(kUnknownOption + Quoted(a));
        if (a.empty()) return Refuse(kEmptyName);
        if (r.kind == StartRequest::Kind::OpenFile) return Refuse(kSecondFile + Quoted(a));
        r.kind = StartRequest::Kind::OpenFile;
        r.file = a;
    }
    // Still NewGame when the only argument was "--".
    return r;
}

std::string StartFileName(const std::string& given) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(given), ec);
    if (ec) return given;
    fs::path out;
    // In /games, "./a.knv" becomes "/games/./a.knv" and then "/games/a.knv". lexically_normal
    // would also fold ".." steps, which can lead elsewhere when the step before is a link.
    for (const fs::path& step : full)
        if (step != ".") out /= step;
    return out.string();
}

void OpenAtStart(GameState& s, Host& host, const std::string& given) {
    if (s.FieldShown == 0) FormPaint(s, host);
    const std::string name = StartFileName(given);
    // A mistyped name or a file moved away since: "Неправильный файл" would
    // blame a file that is not even there.
    std::error_code ec;
    // status follows links, so a link to nothing counts as not found; other failures, such as a
    // folder denied to the user, go on to LoadGameFile.
    if (std::filesystem::status(name, ec).type() == std::filesystem::file_type::not_found) {
        host.ShowMessage(text::kNoSuchFile + Quoted(name));
        return;
    }
    LoadGameFile(s, host, name);
}

}  // namespace kn
