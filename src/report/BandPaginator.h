#pragma once

#include <cstddef>
#include <vector>

namespace quillory {

// Where the detail bands of a report go on its pages. A band is some lines of text below a top
// padding and above a bottom padding, and is at least minimumContent high between them. A band
// that does not fit below the one before it starts the next page; a band taller than a whole
// page is split between lines instead, as many pages as it needs. Lengths in any one unit.
class BandPaginator {
public:
    struct Geometry {
        double detailTop = 0, detailBottom = 0; // the room for bands on every page
        double padding = 0;                     // above and below each band or piece of one
        double lineHeight = 1;
        double minimumContent = 0;
    };
    // One piece of a band: lines [firstLine, firstLine + lineCount) at top of page (from 0).
    struct Piece {
        std::size_t page = 0;
        double top = 0;
        int firstLine = 0;
        int lineCount = 0;
        bool operator==(const Piece&) const = default;
    };

    explicit BandPaginator(Geometry geometry);

    // Places the next band, of lineCount lines, below the bands placed so far.
    std::vector<Piece> place(int lineCount);
    // The pages used so far; an empty report still has its first page.
    std::size_t pageCount() const { return page_ + 1; }

private:
    double wholeHeight(int lineCount) const;
    void newPage();

    Geometry g_;
    std::size_t page_ = 0;
    double y_;
};

} // namespace quillory
