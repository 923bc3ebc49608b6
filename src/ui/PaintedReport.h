#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QFontMetricsF;
class QPrinter;

namespace ui {

// A printout of lines of text and tables, painted straight on the printer page after page.
// A rich-text table of a busy day's thousands of payments took seconds to lay out and as long
// again to draw; here each cell is measured once and drawn once. Nothing is cut: a cell's
// text wraps within its column (inside a word when the word alone is wider), a row goes
// whole onto the next page, and a table's column titles open every page it runs over.
class PaintedReport {
public:
    struct Column {
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    // The body's face and size; titles are sized from the same face.
    PaintedReport(const QString& family, qreal points);

    // A paragraph; `scale` sizes its letters against the body's.
    void addText(const QString& text, Qt::Alignment alignment = Qt::AlignLeft, bool bold = false,
                 qreal scale = 1);
    void addTable(const QList<Column>& columns, std::vector<QStringList> rows);

    // Draws the whole report on the printer's printable area; the number of pages drawn.
    int render(QPrinter* printer) const;
    // What it prints, in order: a line per text and per table row, cells between tabs.
    QString plainText() const;

private:
    struct Part {
        QString text;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool bold = false;
        qreal scale = 1;
        QList<Column> columns; // a table when not empty
        std::vector<QStringList> rows;
    };

    static std::vector<qreal> columnWidths(const Part& part, const QStringList& titles,
                                           const QFontMetricsF& plain, const QFontMetricsF& bold,
                                           qreal padding, qreal width);

    QString family_;
    qreal points_;
    std::vector<Part> parts_;
};

} // namespace ui
