#include "report/BandPaginator.h"

#include <algorithm>
#include <cmath>

namespace quillory {

BandPaginator::BandPaginator(Geometry geometry) : g_(geometry), y_(geometry.detailTop) {}

double BandPaginator::wholeHeight(int lineCount) const {
    return 2 * g_.padding + std::max(lineCount * g_.lineHeight, g_.minimumContent);
}

void BandPaginator::newPage() {
    ++page_;
    y_ = g_.detailTop;
}

std::vector<BandPaginator::Piece> BandPaginator::place(int lineCount) {
    const double height = wholeHeight(lineCount);
    const double pageRoom = g_.detailBottom - g_.detailTop;
    if (y_ + height > g_.detailBottom && height <= pageRoom)
        newPage();
    if (y_ + height <= g_.detailBottom) {
        const Piece whole{page_, y_, 0, lineCount};
        y_ += height;
        return {whole};
    }
    // Taller than a page: as many lines as fit on each page, starting on this one.
    std::vector<Piece> pieces;
    int line = 0;
    while (line < lineCount) {
        const double room = g_.detailBottom - y_ - 2 * g_.padding;
        int fit = std::min(lineCount - line, int(std::floor(room / g_.lineHeight)));
        if (fit < 1 && y_ > g_.detailTop) {
            newPage();
            continue;
        }
        fit = std::max(fit, 1); // a line taller than a page still goes somewhere
        pieces.push_back({page_, y_, line, fit});
        y_ += 2 * g_.padding + fit * g_.lineHeight;
        line += fit;
        if (line < lineCount)
            newPage();
    }
    return pieces;
}

} // namespace quillory
