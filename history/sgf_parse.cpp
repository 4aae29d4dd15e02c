// Reading SGF's syntax: a small parser of our own, over the bytes as they
// are, that reads the first game tree and keeps only what the import needs.
//
//   Collection = GameTree { GameTree }    GameTree = "(" Node { Node } { GameTree } ")"
//   Node = ";" { Property }               Property = Ident Value { Value }
//   Value = "[" text, "\" escaping the next character, "]"
//
// The walk is a loop over the characters, never a recursion, so that no
// nesting of variations can exhaust the stack; it keeps two numbers in
// place of the tree: how deep it is, and how deep the main line reaches.
// The main line is the first tree's nodes, then its first subtree's nodes,
// and so on; once a tree on the main line closes, the main line is over
// (its first subtree, read before the others, held the rest of it). Every
// other subtree is a variation: read for its syntax and dropped.
//
// Nothing is stored but the root's GM and SZ (a few characters each) and the
// main line's dots, at most one more than the largest field has crossings.
// Node numbers count the nodes in the order written, which numbers the main
// line's nodes 1, 2, ... as well, since every variation is written after
// the main line's part below it.
#include <cstddef>
#include <iterator>

#include "core/texts.h"
#include "history/sgf_record.h"

namespace kn {

namespace {

// GM and SZ keep this much of their value; longer ones are wrong anyway.
constexpr std::size_t kKeptValue = 16;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A coordinate letter's number: "a".."z" 0..25, "A".."Z" 26..51, else -1.
int CoordinateOf(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 26;
    return -1;
}

int SideOf(std::string_view ident) {
    if (ident == "W" || ident == "AW") return 1;
    if (ident == "B" || ident == "AB") return 2;
    return 0;
}

class Parser {
public:
    Parser(std::string_view in, SgfRecord& record, std::string& message)
        : in_(in), record_(record), message_(message) {}

    bool Run() {
        if (in_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark
        SkipSpace();
        if (AtEnd() || in_[pos_] != '(') {
            message_ = text::kSgfNotARecord;
            return false;
        }
        bool afterClose = false;  // the last thing read was a ")"
        for (;;) {
            SkipSpace();
            if (AtEnd()) return Fail(text::kSgfUnclosedTree);
            const char c = in_[pos_];
            if (c == '(') {
                ++pos_;
                ++depth_;
                if (!mainDone_ && depth_ == mainDepth_ + 1) mainDepth_ = depth_;
                // A tree begins with a node.
                SkipSpace();
                if (AtEnd()) return Fail(text::kSgfUnclosedTree);
                if (in_[pos_] != ';') return Fail(text::kSgfExpectedNode);
                afterClose = false;
            } else if (c == ';' && !afterClose) {
                ++pos_;
                ++node_;
                if (!Properties(!mainDone_ && depth_ == mainDepth_)) return false;
            } else if (c == ')') {
                ++pos_;
                if (!mainDone_ && depth_ == mainDepth_) mainDone_ = true;
                if (--depth_ == 0) return true;  // the first game tree is read
                afterClose = true;
            } else {
                return Unexpected();
            }
        }
    }

private:
    bool AtEnd() const { return pos_ >= in_.size(); }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(in_[pos_])) {
            if (in_[pos_] == '\n') ++line_;
            ++pos_;
        }
    }

    bool Fail(const char* what) {
        message_ = std::string(text::kSgfSyntax) + what + " " + SgfWhere(node_, line_);
        return false;
    }

    bool Unexpected() {
        message_ = std::string(text::kSgfSyntax) + text::kSgfUnexpected + "«" + SgfShown(in_.substr(pos_, 1)) + "» " +
                   SgfWhere(node_, line_);
        return false;
    }

    // The properties of the node just opened; stops before whatever follows.
    bool Properties(bool onMainLine) {
        for (;;) {
            SkipSpace();
            if (AtEnd() || !IsLetter(in_[pos_])) return true;
            const std::size_t start = pos_;
            while (!AtEnd() && IsLetter(in_[pos_])) ++pos_;
            const std::string_view ident = in_.substr(start, pos_ - start);
            SkipSpace();
            if (AtEnd() || in_[pos_] != '[') return Fail(text::kSgfExpectedValue);
            while (!AtEnd() && in_[pos_] == '[') {
                std::string value;
                if (!Value(value)) return false;
                if (onMainLine && !Keep(ident, value)) return false;
                SkipSpace();
            }
        }
    }

    // One "[...]": the first characters of its text, escapes resolved.
    bool Value(std::string& value) {
        ++pos_;  // "["
        for (;;) {
            if (AtEnd()) return Fail(text::kSgfUnclosedValue);
            char ch = in_[pos_++];
            if (ch == '\n') ++line_;
            if (ch == ']') return true;
            if (ch == '\\') {
                if (AtEnd()) return Fail(text::kSgfUnclosedValue);
                ch = in_[pos_++];
                if (ch == '\n') ++line_;
                if (ch == '\n' || ch == '\r') continue;  // a soft line break
            }
            if (value.size() < kKeptValue) value += ch;
        }
    }

    // What the import reads of a main-line property.
    bool Keep(std::string_view ident, const std::string& value) {
        if (node_ == 1 && ident == "GM" && !record_.hasGame) {
            record_.hasGame = true;
            record_.game = value;
        }
        if (node_ == 1 && ident == "SZ" && !record_.hasSize) {
            record_.hasSize = true;
            record_.size = value;
        }
        const int side = SideOf(ident);
        // An empty move is a pass, which places nothing.
        if (side == 0 || value.empty()) return true;
        // Two letters; some programs add the enclosure a dot closed after a
        // ".", which this game works out by its own rules instead.
        const int x = CoordinateOf(value[0]);
        const int y = value.size() >= 2 ? CoordinateOf(value[1]) : -1;
        if (x < 0 || y < 0 || (value.size() > 2 && value[2] != '.')) {
            message_ = std::string(text::kSgfBadCoordinate) + std::string(ident) + "[" + SgfShown(value) + "] " +
                       SgfWhere(node_);
            return false;
        }
        if (record_.dotCount >= static_cast<int>(std::size(record_.dots))) {
            record_.moreDots = true;
            return true;
        }
        SgfDot& d = record_.dots[record_.dotCount++];
        d.side = static_cast<std::uint8_t>(side);
        d.x = static_cast<std::uint8_t>(x);
        d.y = static_cast<std::uint8_t>(y);
        d.node = node_;
        d.property[0] = ident[0];
        d.property[1] = ident.size() > 1 ? ident[1] : '\0';
        d.property[2] = '\0';
        return true;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int node_ = 0;
    int depth_ = 0;
    int mainDepth_ = 0;
    bool mainDone_ = false;
    SgfRecord& record_;
    std::string& message_;
};

}  // namespace

std::string SgfWhere(int node, int line) {
    std::string where = "(";
    if (node > 0) where += text::kSgfNode + std::to_string(node);
    if (line > 0) where += std::string(node > 0 ? ", " : "") + text::kSgfLine + std::to_string(line);
    return where + ")";
}

std::string SgfShown(std::string_view value) {
    constexpr std::size_t kShown = 12;
    std::string shown;
    for (std::size_t i = 0; i < value.size() && i < kShown; ++i) {
        const unsigned char ch = static_cast<unsigned char>(value[i]);
        shown += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
    }
    if (value.size() > kShown) shown += "…";
    return shown;
}

bool ParseSgf(std::string_view bytes, SgfRecord& record, std::string& message) {
    return Parser(bytes, record, message).Run();
}

}  // namespace kn
