#include "capture/enclosure.h"

#include <cstdint>

#include "capture/table_bounds.h"
#include "core/field_pixels.h"

namespace kn {
namespace {

using capture_detail::InTable;
using capture_detail::LastCol;
using capture_detail::LastRow;

// The queue holds each crossing of the 65 x 65 tables at most once, from
// index 1 on; index 0 stays unused.
constexpr int kQueueSize = kTableSize * kTableSize + 1;

// A filled 2 x 2 square at the centre of the crossing's dot.
void DrawMark(const GameState& s, Canvas& canvas, int c, int r, Color color) {
    const int x = CrossingPixel(s, c);
    const int y = CrossingPixel(s, r);
    canvas.SetPenColor(color);
    canvas.SetBrushColor(color);
    canvas.Rectangle(x - 1, y - 1, x + 1, y + 1);
}

// One breadth-first search from a start crossing.
class Search {
public:
    Search(GameState& s, Canvas& canvas, int col, int row, int side, SearchMode mode, bool commit, int& taken)
        : s_(s),
          canvas_(canvas),
          startCol_(col),
          startRow_(row),
          side_(side),
          opponent_(side == 1 ? 2 : 1),
          mode_(mode),
          commit_(commit),
          taken_(taken),
          lastCol_(LastCol(s)),
          lastRow_(LastRow(s)) {}

    bool Run() {
        taken_ = 0;
        if (!InTable(startCol_, startRow_)) return false;
        // Test and Capture searches are made for a side; only those index
        // the wall codes by it.
        if (mode_ != SearchMode::Outside && side_ != 1 && side_ != 2) return false;
        if (s_.Board[startCol_][startRow_] == side_) return false;

        for (int c = 0; c <= lastCol_; ++c)
            for (int r = 0; r <= lastRow_; ++r) s_.SearchMark[c][r] = s_.Board[c][r] == side_ ? 1 : 0;
        canvas_.SetBrushStyle(BrushStyle::Solid);

        std::uint8_t& start = s_.Board[startCol_][startRow_];
        if (start == opponent_) ++taken_;
        if (mode_ == SearchMode::Capture) {
            if (start == CellEmpty) start = CellEnclosed;
            s_.Candidates[startCol_][startRow_] = 0;
            if (start == opponent_) {
                start = static_cast<std::uint8_t>(opponent_ + 2);
                if (commit_) DrawMark(s_, canvas_, startCol_, startRow_, clBlack);
            }
        }

        // The start is not marked in SearchMark; Visit skips it by position.
        visitCount_ = 1;
        visitCol_[1] = static_cast<std::int16_t>(startCol_);
        visitRow_[1] = static_cast<std::int16_t>(startRow_);
        escaped_ = false;
        int i = 1;
        do {
            const int c = visitCol_[i];
            const int r = visitRow_[i];
            Visit(c, r - 1);
            Visit(c + 1, r);
            Visit(c, r + 1);
            Visit(c - 1, r);
            ++i;
            // Capture and Outside run on to the end of the queue; after an
            // escape every visit does nothing.
        } while (i <= visitCount_ && !(escaped_ && mode_ == SearchMode::Test));
        return !escaped_;
    }

private:
    void Visit(int c, int r) {
        if (escaped_) return;
        if (mode_ != SearchMode::Outside &&
            (c < s_.AreaLeft || c > s_.AreaRight || r < s_.AreaTop || r > s_.AreaBottom)) {
            escaped_ = true;  // nothing more happens in this search
            return;
        }
        if (c < 0 || c > lastCol_ || r < 0 || r > lastRow_) return;
        if (c == startCol_ && r == startRow_) return;

        if (s_.SearchMark[c][r] == 1) {  // a wall dot, or queued already
            if (mode_ == SearchMode::Capture && s_.Board[c][r] == side_) {
                s_.OutlineMark[c][r] = 0;
                if (commit_) {
                    // Holding the wall code, the dot no longer equals the
                    // side, so later meetings with it change nothing.
                    s_.Board[c][r] = WallCode[side_];
                    DrawMark(s_, canvas_, c, r, SideColor(side_));
                }
            } else if (mode_ == SearchMode::Outside && s_.OutlineMark[c][r] == 0) {
                s_.OutlineMark[c][r] = 1;
                s_.OutlineStartCol = static_cast<std::uint16_t>(c);
                s_.OutlineStartRow = static_cast<std::uint16_t>(r);
            }
            return;
        }

        ++visitCount_;
        visitCol_[visitCount_] = static_cast<std::int16_t>(c);
        visitRow_[visitCount_] = static_cast<std::int16_t>(r);
        s_.SearchMark[c][r] = 1;

        std::uint8_t& code = s_.Board[c][r];
        if (code == opponent_) ++taken_;
        if (mode_ != SearchMode::Capture) return;

        if (commit_) {
            if (code == opponent_)
                DrawMark(s_, canvas_, c, r, clBlack);
            else if (code == side_ + 2)
                DrawMark(s_, canvas_, c, r, SideColor(side_));
        }
        code = CapturedCode(code);
        s_.Candidates[c][r] = 0;
    }

    GameState& s_;
    Canvas& canvas_;
    const int startCol_, startRow_;
    const int side_, opponent_;
    const SearchMode mode_;
    const bool commit_;
    int& taken_;
    const int lastCol_, lastRow_;

    std::int16_t visitCol_[kQueueSize];
    std::int16_t visitRow_[kQueueSize];
    int visitCount_ = 0;
    bool escaped_ = false;
};

}  // namespace

bool SearchEnclosure(GameState& s, Canvas& canvas, int col, int row, int side, SearchMode mode, int& taken,
                     bool commit) {
    Search search(s, canvas, col, row, side, mode, commit, taken);
    return search.Run();
}

}  // namespace kn
