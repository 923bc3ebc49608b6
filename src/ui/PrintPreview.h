#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QFont;
class QLabel;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;
class QRectF;
class QSpinBox;
class QTextDocument;

// The print preview every printout of the application goes through: the printout's own page
// (a size in millimetres, its orientation and margins), the preview opened maximized with the
// whole page in view (and most of the screen where nothing maximizes it), the page set-up,
// printing, "Exporter en PDF" beside printing, "page n / N" and a box to go to a page.
namespace ui {

struct PageSetup {
    QSizeF sizeMm;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm;
    QString documentName; // the printer's job name and the PDF's title
};

// Draws the whole document on the printer it is given, page after page (newPage() between
// them). The same function serves the preview, the printer and the PDF file.
using Render = std::function<void(QPrinter* printer)>;

// What a page carries besides the document's text, drawn in its margins once the page is
// printed: the painter's origin is the printable area's top-left corner, `paper` the whole
// sheet in the painter's coordinates; pages count from 1.
using PageFurniture =
    std::function<void(QPainter* painter, const QRectF& paper, int page, int pages)>;

// A rich-text document on the printer, laid out with the printer's own metrics on its
// printable area, so that the document's pages are the printer's. Each line is printed once
// and whole, on one page, and nothing of the document in the margins.
void renderDocument(QTextDocument* document, QPrinter* printer,
                    const PageFurniture& furniture = {});

// The page set-up on a printer: a custom page size in millimetres, one copy, no duplex.
void applyPageSetup(QPrinter* printer, const PageSetup& page);

// Renders into a PDF file with the page set-up of `layout`; false and the reason otherwise.
bool exportPdf(const QPageLayout& layout, const QString& documentName, const Render& render,
               const QString& path, QString* error);
bool exportPdf(const PageSetup& page, const Render& render, const QString& path, QString* error);

// The printouts' faces by the names the documents give them. Where a face is not installed
// its metric twin from fonts-liberation stands in (Arial: Liberation Sans, Times New Roman:
// Liberation Serif); Arial Black and Garamond have no twin there, so the nearest one does,
// black-weighted for Arial Black. Arabic, which none of them draws, comes from Noto's Arabic
// face of the same kind (Naskh under the serifs, Sans under the others), in every style.
QFont printFont(const QString& family, qreal points);

class PrintPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    PrintPreview(const PageSetup& page, Render render, QWidget* parent = nullptr);
    ~PrintPreview() override;

    // "Exporter en PDF": asks for the file, then writes it with the current page set-up.
    void exportPdfExecute();
    // The same without asking; false and the reason otherwise.
    bool exportPdfTo(const QString& path, QString* error);

    QAction* exportAction() const { return exportAction_; }
    // Leaves printing and its export as the tool bar's only commands, with the page shown.
    void showOnlyPrinting();

signals:
    // The user asked for the printer, or a PDF file was written: a printout of a patient's
    // data leaves a trace in the access journal.
    void printRequested();
    void pdfExported(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPage();

    std::unique_ptr<QPrinter> printer_;
    Render render_;
    QString documentName_;
    QAction* exportAction_ = nullptr;
    QPrintPreviewWidget* view_ = nullptr;
    QLabel* pageLabel_ = nullptr; // "page n / N"
    QSpinBox* pageBox_ = nullptr; // goes to the page typed
    QList<QAction*> pageActions_; // the two above on the tool bar
};

} // namespace ui
