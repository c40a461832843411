/*
 * Paints the transfer log as a landscape Letter report: each page has a title, the produced date,
 * an optional filter line, column titles, a rule and a page footer, and each log entry is a band
 * of five wrapped columns. paint() goes over the rows twice. The first pass lays out every entry
 * only to count pages, so every footer can say "Page n of N". The second pass lays out again and
 * feeds a fresh paginator the same line counts, so it gets the same pieces, and draws them.
 * ReportPainter turns inches into device units through the device's logical DPI.
 */
#include "report/LogReport.h"

#include "core/Error.h"
#include "log/TransferLogRows.h"
#include "report/BandPaginator.h"
#include "report/LogText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <array>
#include <cstdio>
#include <memory>

namespace quillory {

namespace {

// The layout, in inches from the top left corner inside the margins.
constexpr double bodyWidth = 10.5, bodyHeight = 8.0;
// headerHeight is where the bands start and bodyHeight less footerHeight is where they must end
// (see paginator()).
constexpr double headerHeight = 0.813, footerHeight = 0.250;
// resultBoxHeight is the least content height of any band, even one with a single line.
constexpr double bandPadding = 0.031, resultBoxHeight = 0.344;
constexpr double textLeft = 0.010, textWidth = 10.490;
// The rule weight is in points and is turned into inches by dividing by 72 before px().
constexpr double ruleLeft = 0.021, ruleTop = 0.750, ruleWeightPoints = 0.75;
constexpr double filterTop = 0.430; // between the date and the column titles

struct ColumnTitle {
    double left;
    const char* text;
};
constexpr ColumnTitle columnTitles[] = {{0.010, "Transport Type"},
                                        {1.167, "Receive Port"},
                                        {2.375, "Response Port"},
                                        {3.500, "Result"},
                                        {5.500, "Request"}};

struct DetailColumn {
    double left, width;
    std::string DbfTransferLog::Entry::*value;
};
// Each column names the entry member it shows through a member pointer; left and width are in
// inches.
constexpr std::array<DetailColumn, 5> detailColumns{{
    {0.000, 1.125, &DbfTransferLog::Entry::transferType},
    {1.156, 1.125, &DbfTransferLog::Entry::receivePort},
    {2.375, 1.125, &DbfTransferLog::Entry::replyPort},
    {3.500, 2.000, &DbfTransferLog::Entry::result},
    {5.500, 5.000, &DbfTransferLog::Entry::request},
}};

QFont arial(double points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Lines end in line separators, which a text layout breaks at without starting a paragraph.
QString bandText(const std::string& bytes) {
    return logDisplayText(bytes).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// One record's texts, wrapped in their columns, with every line at its place below the first.
struct Band {
    // One layout per column; the band's lineCount is the largest line count of its columns.
    std::array<std::unique_ptr<QTextLayout>, detailColumns.size()> texts;
    int lineCount = 0;
};

// Paints on one device, which fixes the sizes of fonts and lengths.
class ReportPainter {
public:
    // lineHeight_ is measured on the device, so it is in the same units as px().
    explicit ReportPainter(QPagedPaintDevice& device)
        : device_(device), dpi_(device.logicalDpiY()), detailFont_(arial(8)),
          lineHeight_(QFontMetricsF(detailFont_, &device).lineSpacing()) {}

    double px(double inches) const { return inches * dpi_; }

    BandPaginator paginator() const {
        return BandPaginator({px(headerHeight), px(bodyHeight - footerHeight), px(bandPadding),
                              lineHeight_, px(resultBoxHeight)});
    }

    Band layOut(const DbfTransferLog::Entry& entry) const {
        Band band;
        QTextOption option;
        // Long HL7 fields have no blanks; they break anywhere rather than run off the column.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (std::size_t c = 0; c < detailColumns.size(); ++c) {
            auto text = std::make_unique<QTextLayout>(bandText(entry.*detailColumns[c].value),
                                                      detailFont_, &device_);
            text->setTextOption(option);
            text->beginLayout();
            int lines = 0;
            // Each line is placed at a whole multiple of lineHeight_ from 0, which is what lets
            // drawPiece start at any line by a plain offset.
            for (QTextLine line = text->createLine(); line.isValid(); line = text->createLine()) {
                line.setLineWidth(px(detailColumns[c].width));
                line.setPosition(QPointF(0, lines * lineHeight_));
                ++lines;
            }
            text->endLayout();
            band.lineCount = std::max(band.lineCount, lines);
            band.texts[c] = std::move(text);
        }
        return band;
    }

    void drawPiece(QPainter& painter, const Band& band, const BandPaginator::Piece& piece) const {
        const double top = piece.top + px(bandPadding) - piece.firstLine * lineHeight_;
        for (std::size_t c = 0; c < detailColumns.size(); ++c) {
            const QTextLayout& text = *band.texts[c];
            // A column with fewer lines than the band stops early.
            const int end = std::min(text.lineCount(), piece.firstLine + piece.lineCount);
            for (int i = piece.firstLine; i < end; ++i)
                text.lineAt(i).draw(&painter, QPointF(px(detailColumns[c].left), top));
        }
    }

    void drawFrame(QPainter& painter, const QString& produced, const QString& filterLine,
                   std::size_t page, std::size_t pages) const {
        painter.setFont(arial(16, true));
        painter.drawText(QRectF(px(textLeft), 0, px(textWidth), px(0.25)),
                         Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(LogReport::title));
        painter.setFont(arial(10));
        painter.drawText(QRectF(px(textLeft), px(0.25), px(textWidth), px(0.25)),
                         Qt::AlignHCenter | Qt::AlignTop, produced);
        if (!filterLine.isEmpty()) {
            painter.setFont(arial(8));
            painter.drawText(QRectF(px(textLeft), px(filterTop), px(textWidth), px(0.146)),
                             Qt::AlignHCenter | Qt::AlignTop, filterLine);
        }
        painter.setFont(arial(8, true));
        for (const ColumnTitle& title : columnTitles)
            painter.drawText(QRectF(px(title.left), px(0.604), px(2), px(0.146)),
                             Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(title.text));
        // The pen is saved and restored so the rule's width does not carry over to the text drawn
        // after it.
        painter.save();
        painter.setPen(QPen(Qt::black, px(ruleWeightPoints / 72)));
        painter.drawLine(QPointF(px(ruleLeft), px(ruleTop)),
                         QPointF(px(ruleLeft + textWidth), px(ruleTop)));
        painter.restore();
        painter.setFont(arial(8));
        painter.drawText(
            QRectF(px(textLeft), px(bodyHeight - footerHeight + 0.073), px(textWidth), px(0.177)),
            Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        painter.setFont(detailFont_);
    }

private:
    QPagedPaintDevice& device_;
    double dpi_;
    QFont detailFont_;
    double lineHeight_;
};

} // namespace

// Hour 0 shows as 12 AM and 13 as 01 PM, e.g. 2024-03-07 13:05 gives "03/07/24 01:05 PM".
std::string reportDateText(const LocalDateTime& t) {
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d %s", t.month, t.day, t.year % 100,
                  hour12, t.minute, t.hour < 12 ? "AM" : "PM");
    return text;
}

LogReport::LogReport(TransferLogRows& rows, LocalDateTime producedAt, std::string filterLine)
    : rows_(rows), producedAt_(producedAt), filterLine_(std::move(filterLine)) {}

// A quarter inch on each side of landscape Letter (11 by 8.5) leaves exactly bodyWidth by
// bodyHeight.
void LogReport::setUpPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape,
                                     QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
}

bool LogReport::paint(QPagedPaintDevice& device, const Progress& progress) {
    const std::size_t rows = rows_.size();
    // Steps run from 0 to 2 * rows over both passes; progress is asked only at multiples of 256,
    // and a missing progress never stops the work.
    auto goOn = [&](std::size_t done) {
        return !progress || done % 256 != 0 || progress(done, 2 * rows);
    };
    const ReportPainter report(device);

    BandPaginator counting = report.paginator();
    for (std::size_t row = 0; row < rows; ++row) {
        if (!goOn(row))
            return false;
        counting.place(report.layOut(rows_.at(row)).lineCount);
    }
    // Known before drawing, because the first page's footer already needs it.
    pageCount_ = counting.pageCount();

    QPainter painter;
    if (!painter.begin(&device))
        throw Error("The report cannot be printed: the printer or file cannot be opened.");
    const QString produced = QString::fromStdString(reportDateText(producedAt_));
    const QString filterLine = QString::fromUtf8(filterLine_.data(), qsizetype(filterLine_.size()));
    painter.setPen(Qt::black);
    // The first page exists from the start, so its frame is drawn before any band.
    report.drawFrame(painter, produced, filterLine, 1, pageCount_);
    BandPaginator placing = report.paginator();
    std::size_t page = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        if (!goOn(rows + row)) {
            painter.end();
            return false;
        }
        const Band band = report.layOut(rows_.at(row));
        for (const BandPaginator::Piece& piece : placing.place(band.lineCount)) {
            // A piece may land pages ahead; each skipped-to page gets its frame, numbered from 1.
            while (page < piece.page) {
                device.newPage();
                report.drawFrame(painter, produced, filterLine, ++page + 1, pageCount_);
            }
            report.drawPiece(painter, band, piece);
        }
    }
    // Reports completion, which the check every 256 steps would not do on its own.
    if (progress)
        progress(2 * rows, 2 * rows);
    painter.end();
    return true;
}

} // namespace quillory
