/*
 * Collects paragraphs and tables as parts in order, then either paints them on a QPrinter in
 * render or flattens them to tab-separated text in plainText. render walks the parts from top to
 * bottom with a running y. It measures each paragraph or row with wrapFlags before drawing it, and
 * starts a new page when the next item does not fit below what is already drawn. For a table,
 * columnWidths first fixes every column's width from its widest title or cell, and ensureRoom
 * draws the titles at the head of each page the table covers. Measuring and drawing both use font
 * metrics taken from the printer.
 */
#include "ui/PaintedReport.h"

#include "ui/PrintPreview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace ui {

namespace {

// Padding and rules are sized as the rich-text printouts size theirs: in pixels of a
// 96-dots-per-inch page, whatever the printer's resolution.
constexpr qreal kPixelsPerInch = 96;
// Padding on each side of a cell, turned into printer dots by render's pixel factor.
constexpr qreal kCellPaddingPixels = 3;
// A height no text reaches, so boundingRect returns the full wrapped height for a given width.
constexpr qreal kUnbounded = 1e9;

// A row after layout: the wrap flags chosen for each cell, and the row's height with padding.
struct Laid {
    std::vector<int> flags;
    qreal height = 0;
};

// Wrapped at word boundaries, or anywhere when one word alone is wider than the room: a
// workstation's name has no space to break at.
int wrapFlags(const QFontMetricsF& metrics, qreal room, Qt::Alignment alignment,
              const QString& text, qreal* height) {
    // Only the horizontal part of the alignment is kept, and text is always top-aligned. The
    // height written back is at least one line, so an empty cell or paragraph still takes a line.
    const int horizontal = int(alignment & Qt::AlignHorizontal_Mask);
    int flags = horizontal | Qt::AlignTop | Qt::TextWordWrap;
    QRectF box = metrics.boundingRect(QRectF(0, 0, room, kUnbounded), flags, text);
    // Half a dot of slack absorbs rounding. Word wrap only overflows when a single word is wider
    // than room.
    if (box.width() > room + 0.5) {
        flags = horizontal | Qt::AlignTop | Qt::TextWrapAnywhere;
        box = metrics.boundingRect(QRectF(0, 0, room, kUnbounded), flags, text);
    }
    *height = std::max(box.height(), metrics.height());
    return flags;
}

} // namespace

PaintedReport::PaintedReport(const QString& family, qreal points)
    : family_(family)
    , points_(points) {}

void PaintedReport::addText(const QString& text, Qt::Alignment alignment, bool bold, qreal scale) {
    Part part;
    part.text = text;
    part.alignment = alignment;
    part.bold = bold;
    part.scale = scale;
    parts_.push_back(std::move(part));
}

void PaintedReport::addTable(const QList<Column>& columns, std::vector<QStringList> rows) {
    Part part;
    part.columns = columns;
    part.rows = std::move(rows);
    parts_.push_back(std::move(part));
}

// Each paragraph gives its text, each table a titles line and one line per row. Parts are joined
// with no blank line between them.
QString PaintedReport::plainText() const {
    QStringList lines;
    for (const Part& part : parts_) {
        if (part.columns.isEmpty()) {
            lines << part.text;
            continue;
        }
        QStringList titles;
        for (const Column& column : part.columns)
            titles << column.title;
        lines << titles.join('\t');
        for (const QStringList& row : part.rows)
            lines << row.join('\t');
    }
    return lines.join('\n');
}

int PaintedReport::render(QPrinter* printer) const {
    QPainter painter(printer);
    // With no active painter, nothing is drawn and 0 pages are reported.
    if (!painter.isActive())
        return 0;
    // Printer dots per 96-dpi pixel: 600 dpi gives 6.25.
    const qreal pixel = printer->resolution() / kPixelsPerInch;
    // Painting coordinates start at the top-left of the printable area, so only its size is used.
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal width = area.width();
    const qreal height = area.height();
    // Nothing in the margins, even of a row taller than a page.
    painter.setClipRect(QRectF(0, 0, width, height));

    // Table titles and cells both use the body size, forced bold and plain respectively.
    QFont plain = printFont(family_, points_);
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetricsF plainMetrics(plain, printer);
    const QFontMetricsF boldMetrics(bold, printer);
    // Space after every paragraph and every table: half a body line.
    const qreal gap = plainMetrics.height() / 2;
    const qreal padding = kCellPaddingPixels * pixel;
    QPen rule(QColor(0x80, 0x80, 0x80));
    rule.setWidthF(pixel);

    // Starts at 1, because the first page exists before anything is drawn.
    int pages = 1;
    qreal y = 0;
    const auto breakPage = [&] {
        printer->newPage();
        ++pages;
        y = 0;
    };

    for (const Part& part : parts_) {
        if (part.columns.isEmpty()) {
            QFont font = printFont(family_, points_ * part.scale);
            font.setBold(part.bold);
            const QFontMetricsF metrics(font, printer);
            qreal textHeight = 0;
            const int flags = wrapFlags(metrics, width, part.alignment, part.text, &textHeight);
            // y > 0 keeps an item taller than a page on the page where it starts, clipped, so it
            // is never preceded by an empty page.
            if (y > 0 && y + textHeight > height)
                breakPage();
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, y, width, textHeight), flags, part.text);
            y += textHeight + gap;
            continue;
        }

        QStringList titles;
        for (const Column& column : part.columns)
            titles << column.title;
        // The padding passed covers both sides plus one rule's width, so a column holds its text,
        // its padding and its border.
        const std::vector<qreal> widths =
            columnWidths(part, titles, plainMetrics, boldMetrics, 2 * padding + pixel, width);
        std::vector<qreal> lefts;
        qreal left = 0;
        for (const qreal columnWidth : widths) {
            lefts.push_back(left);
            left += columnWidth;
        }

        // A cell missing from a short row is laid out as an empty string by value(). Cells beyond
        // the columns are ignored.
        const auto lay = [&](const QStringList& cells, const QFontMetricsF& metrics) {
            Laid laid;
            for (qsizetype column = 0; column < part.columns.size(); ++column) {
                qreal cellHeight = 0;
                laid.flags.push_back(wrapFlags(metrics, widths[size_t(column)] - 2 * padding,
                                               part.columns[column].alignment, cells.value(column),
                                               &cellHeight));
                laid.height = std::max(laid.height, cellHeight + 2 * padding);
            }
            return laid;
        };
        const auto draw = [&](const QStringList& cells, const Laid& laid, const QFont& font) {
            painter.setFont(font);
            for (qsizetype column = 0; column < part.columns.size(); ++column) {
                // Each cell draws its own full rectangle, so borders shared by neighbouring cells
                // are drawn twice in the same place.
                const QRectF cell(lefts[size_t(column)], y, widths[size_t(column)], laid.height);
                painter.setPen(rule);
                painter.drawRect(cell);
                painter.setPen(Qt::black);
                painter.drawText(cell.adjusted(padding, padding, -padding, -padding),
                                 laid.flags[size_t(column)], cells.value(column));
            }
            y += laid.height;
        };

        const Laid titlesLaid = lay(titles, boldMetrics);
        // The titles go on a page with the first row under them, never alone at its foot.
        bool titled = false;
        const auto ensureRoom = [&](qreal rowHeight) {
            // Until the titles are on this page, a row needs room for them too, so they move to
            // the next page along with the row.
            const qreal needed = rowHeight + (titled ? 0 : titlesLaid.height);
            if (y > 0 && y + needed > height) {
                breakPage();
                titled = false;
            }
            if (!titled) {
                draw(titles, titlesLaid, bold);
                titled = true;
            }
        };
        // An empty table still prints its titles.
        if (part.rows.empty())
            ensureRoom(0);
        for (const QStringList& row : part.rows) {
            const Laid laid = lay(row, plainMetrics);
            ensureRoom(laid.height);
            draw(row, laid, plain);
        }
        y += gap;
    }
    return pages;
}

// Each column as wide as its widest line, as a browser sizes a table: what room is left over
// goes to every column by its width; when the page is too narrow, the widest columns are
// narrowed alike, down to the same width, and their text wraps.
std::vector<qreal> PaintedReport::columnWidths(const Part& part, const QStringList& titles,
                                               const QFontMetricsF& plain,
                                               const QFontMetricsF& bold, qreal padding,
                                               qreal width) {
    // A column's natural width is its widest bold title or plain cell, plus padding.
    const size_t count = size_t(part.columns.size());
    std::vector<qreal> natural(count, 0);
    for (size_t column = 0; column < count; ++column)
        natural[column] = bold.horizontalAdvance(titles.value(qsizetype(column)));
    for (const QStringList& row : part.rows)
        for (size_t column = 0; column < count; ++column)
            natural[column] =
                std::max(natural[column], plain.horizontalAdvance(row.value(qsizetype(column))));
    qreal total = 0;
    for (qreal& columnWidth : natural) {
        columnWidth += padding;
        total += columnWidth;
    }
    std::vector<qreal> widths = natural;
    // When the columns fit, all grow in proportion: natural widths of 100 and 300 on a width of
    // 600 become 150 and 450.
    if (total <= width) {
        for (qreal& columnWidth : widths)
            columnWidth *= width / total;
        return widths;
    }
    // The widest columns share what the narrower ones leave, each the same width.
    std::vector<qreal> sorted = natural;
    // Narrowest first: a column no wider than an equal share of the room left keeps its width. At
    // the first one that is wider, that share becomes the cap for it and for every wider column.
    // For 100, 200, 500 and 600 in 800: 100 is within 200; 200 is within 233; 500 exceeds 250, so
    // the cap is 250, giving 100, 200, 250 and 250.
    std::sort(sorted.begin(), sorted.end());
    qreal kept = 0;
    // This starting value is never used: with total above width, some column always exceeds its
    // share and the loop breaks.
    qreal cap = width / qreal(count);
    for (size_t index = 0; index < count; ++index) {
        const qreal share = (width - kept) / qreal(count - index);
        if (sorted[index] > share) {
            cap = share;
            break;
        }
        kept += sorted[index];
    }
    for (qreal& columnWidth : widths)
        columnWidth = std::min(columnWidth, cap);
    return widths;
}

} // namespace ui
