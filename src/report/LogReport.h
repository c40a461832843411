#pragma once

#include "core/LocalDateTime.h"

#include <cstddef>
#include <functional>
#include <string>

class QPagedPaintDevice;

namespace quillory {

class TransferLogRows;

// "mm/dd/yy HH:MM AM/PM" (a 12-hour clock), as the report's header shows when it was produced.
std::string reportDateText(const LocalDateTime& time);

// The printed transfer log, on Letter paper in landscape with 0.25 in margins, in Arial (or the
// font that fontconfig puts in its place), black. Every page has the header (title, date and
// time, column titles, rule) and the footer "Page N of M"; between them one band per record of
// the log, in log order, as tall as its wrapped texts. A band taller than a page goes on over
// the pages that follow. It paints on any paged device: a printer, the print preview, a PDF.
class LogReport {
public:
    static constexpr const char* title = "Quillory Log";
    static constexpr const char* jobName = "Qor Demographics Log";
    // Told how far the work is (both passes together); false stops it.
    using Progress = std::function<bool(std::size_t done, std::size_t total)>;

    // filterLine (UTF-8), when not empty, stands under the date and says which records the
    // report holds (logFilterLine()).
    LogReport(TransferLogRows& rows, LocalDateTime producedAt, std::string filterLine = {});

    // Letter, landscape, 0.25 in margins.
    static void setUpPage(QPagedPaintDevice& device);
    // Paints the whole report in two passes, the first to learn the page count. False when
    // progress stopped it. Throws quillory::Error when the device cannot be painted on.
    bool paint(QPagedPaintDevice& device, const Progress& progress = {});
    // The pages of the last report painted.
    std::size_t pageCount() const { return pageCount_; }

private:
    TransferLogRows& rows_;
    LocalDateTime producedAt_;
    std::string filterLine_;
    std::size_t pageCount_ = 0;
};

} // namespace quillory
