#include "ui/PrintPreview.h"

#include "ui/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

QPrinter* newPrinter(const PageSetup& page) {
    auto* printer = new QPrinter(QPrinter::HighResolution);
    applyPageSetup(printer, page);
    return printer;
}

// A name a file system takes: what the document is called, without path separators.
QString fileNameFor(const QString& documentName) {
    QString name = documentName.trimmed();
    name.replace(QRegularExpression(R"([/\\:*?"<>|])"), "_");
    return (name.isEmpty() ? QStringLiteral("document") : name) + ".pdf";
}

} // namespace

namespace {

// Where each page of a laid-out document starts, in the document's coordinates. The layout
// breaks pages itself, but now and then leaves a line across a page's foot; such a line
// opens the next page instead, so that each line is printed once and whole, on one page.
std::vector<qreal> pageStarts(QTextDocument* document, qreal pageHeight) {
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // The layout goes on lazily, block after block: asking for its pages finishes it.
    layout->pageCount();
    // Every line's top and bottom, table cells' included.
    std::vector<std::pair<qreal, qreal>> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        if (!text || !block.isVisible())
            continue;
        const qreal top = layout->blockBoundingRect(block).top();
        for (int index = 0; index < text->lineCount(); ++index) {
            const QTextLine line = text->lineAt(index);
            lines.emplace_back(top + line.y(), top + line.y() + line.height());
        }
    }
    std::sort(lines.begin(), lines.end());
    qreal end = 0;
    for (const auto& line : lines)
        end = std::max(end, line.second);

    constexpr qreal kHair = 0.5;
    std::vector<qreal> starts = {0};
    while (starts.back() + pageHeight < end - kHair) {
        const qreal start = starts.back();
        const qreal foot = start + pageHeight;
        qreal next = foot;
        for (const auto& [top, bottom] : lines)
            if (top > start + kHair && bottom > foot + kHair) {
                next = std::min(next, top);
                break;
            }
        // A line taller than a page is cut where the page ends.
        starts.push_back(next > start + kHair ? next : foot);
    }
    return starts;
}

} // namespace

void renderDocument(QTextDocument* document, QPrinter* printer, const PageFurniture& furniture) {
    document->documentLayout()->setPaintDevice(printer);
    const QPageLayout layout = printer->pageLayout();
    const QRectF area = layout.paintRectPixels(printer->resolution());
    const QRectF paper =
        QRectF(layout.fullRectPixels(printer->resolution())).translated(-area.topLeft());
    document->setPageSize(area.size());
    QPainter painter(printer);
    if (painter.isActive()) {
        const std::vector<qreal> starts = pageStarts(document, area.height());
        const int pages = int(starts.size());
        // The layout draws every line that touches the area it is asked for: each page asks
        // for its own a hair inside, so that the line right above it or right below is left
        // to its own page.
        constexpr qreal kHair = 0.5;
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                printer->newPage();
            const qreal top = starts[size_t(page)];
            const qreal bottom = page + 1 < pages ? starts[size_t(page) + 1] : top + area.height();
            painter.save();
            painter.translate(0, -top);
            // Nothing of the document in the margins, a table's rule no more than a line.
            painter.setClipRect(QRectF(0, top, area.width(), area.height()));
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, top + kHair, area.width(), bottom - top - 2 * kHair);
            document->documentLayout()->draw(&painter, context);
            painter.restore();
            if (furniture) {
                painter.save();
                furniture(&painter, paper, page + 1, pages);
                painter.restore();
            }
        }
    }
    document->documentLayout()->setPaintDevice(nullptr);
}

void applyPageSetup(QPrinter* printer, const PageSetup& page) {
    const QPageSize size(page.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer->setPageLayout(
        QPageLayout(size, page.orientation, page.marginsMm, QPageLayout::Millimeter));
    printer->setDocName(page.documentName);
    printer->setCopyCount(1);
    printer->setDuplex(QPrinter::DuplexNone);
    printer->setPaperSource(QPrinter::Auto);
}

bool exportPdf(const QPageLayout& layout, const QString& documentName, const Render& render,
               const QString& path, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(layout);
    printer.setDocName(documentName);
    printer.setCreator(applicationTitle());
    render(&printer);
    // QPrinter says nothing of a file it could not write: look at what is there.
    QFile written(path);
    if (!written.exists() || written.size() == 0) {
        *error = QStringLiteral("Impossible d'écrire le fichier %1").arg(path);
        return false;
    }
    return true;
}

bool exportPdf(const PageSetup& page, const Render& render, const QString& path, QString* error) {
    QPrinter model;
    applyPageSetup(&model, page);
    return exportPdf(model.pageLayout(), page.documentName, render, path, error);
}

QFont printFont(const QString& family, qreal points) {
    static const struct {
        const char* family;
        const char* twin;
    } kTwins[] = {{"Arial", "Liberation Sans"},
                  {"Arial Black", "Liberation Sans"},
                  {"Times New Roman", "Liberation Serif"},
                  {"Garamond", "Liberation Serif"}};
    // Asking the font database goes through fontconfig each time, milliseconds that a long
    // printout (a line format, a page's foot) pays hundreds of times; the faces installed do
    // not change while the program runs.
    static QMutex facesLock;
    static QHash<QString, QString> faces;
    QString face;
    {
        const QMutexLocker locker(&facesLock);
        const auto found = faces.constFind(family);
        if (found != faces.cend()) {
            face = *found;
        } else {
            face = family;
            if (!QFontDatabase::hasFamily(family)) {
                for (const auto& twin : kTwins)
                    if (family.compare(twin.family, Qt::CaseInsensitive) == 0)
                        face = twin.twin;
            }
            faces.insert(family, face);
        }
    }
    const bool serif = family.compare("Times New Roman", Qt::CaseInsensitive) == 0 ||
                       family.compare("Garamond", Qt::CaseInsensitive) == 0 ||
                       face.contains("Serif", Qt::CaseInsensitive);
    QFont font(face);
    // Qt looks in the next families for what the first one lacks before it asks the system,
    // whose choice (DejaVu) has no Arabic in its italics.
    font.setFamilies(
        {face, serif ? QStringLiteral("Noto Naskh Arabic") : QStringLiteral("Noto Sans Arabic")});
    font.setPointSizeF(points);
    if (family.compare("Arial Black", Qt::CaseInsensitive) == 0)
        font.setWeight(QFont::Black);
    return font;
}

PrintPreview::PrintPreview(const PageSetup& page, Render render, QWidget* parent)
    : QPrintPreviewDialog(newPrinter(page), parent)
    , printer_(printer())
    , render_(std::move(render))
    , documentName_(page.documentName) {
    setObjectName("PrintPreview");
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { render_(target); });

    // The dialog's tool bar ends with printing: the export goes right after it.
    exportAction_ = new QAction("Exporter en PDF", this);
    exportAction_->setObjectName("act_ExporterPDF");
    exportAction_->setToolTip("Exporter en PDF");
    connect(exportAction_, &QAction::triggered, this, &PrintPreview::exportPdfExecute);
    if (auto* bar = findChild<QToolBar*>()) {
        // Printing is the dialog's last command.
        if (!bar->actions().isEmpty())
            connect(bar->actions().last(), &QAction::triggered, this,
                    &PrintPreview::printRequested);
        bar->addAction(exportAction_);
        // The dialog's own two fields carry no name: the zoom, and the page shown "1 / 2".
        for (auto* zoom : bar->findChildren<QComboBox*>())
            zoom->setAccessibleName("Zoom");
        for (auto* page : bar->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(page->parentWidget()))
                page->setAccessibleName("Page");
    } else {
        addAction(exportAction_);
    }

    // "page n / N" and a box to go to a page, in the place of the dialog's own page field,
    // which has no count a screen reader reads with it.
    view_ = findChild<QPrintPreviewWidget*>();
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName("lbl_Page");
    pageLabel_->setContentsMargins(8, 0, 4, 0);
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName("spin_Page");
    pageBox_->setAccessibleName("Aller à la page");
    pageBox_->setToolTip("Aller à la page");
    pageBox_->setRange(1, 1);
    // A page is shown once its number is typed in full, not at each digit.
    pageBox_->setKeyboardTracking(false);
    if (auto* bar = findChild<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            QWidget* widget = bar->widgetForAction(action);
            if (widget && !qobject_cast<QComboBox*>(widget) && widget->findChild<QLineEdit*>())
                action->setVisible(false);
        }
        pageActions_ << bar->addWidget(pageLabel_) << bar->addWidget(pageBox_);
    }
    if (view_) {
        connect(view_, &QPrintPreviewWidget::previewChanged, this, &PrintPreview::showPage);
        // The view says nothing of a page it is sent to, by the box or the dialog's arrows.
        connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
            if (page != view_->currentPage())
                view_->setCurrentPage(page);
            showPage();
        });
        if (auto* bar = findChild<QToolBar*>())
            connect(bar, &QToolBar::actionTriggered, this, &PrintPreview::showPage,
                    Qt::QueuedConnection);
    }

    // Where no window manager maximizes it, or once it is restored, the dialog would keep the
    // size of its tool bar, with no room for the page.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        resize(available.size() * 0.9);
        move(available.center() - rect().center());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

void PrintPreview::showPage() {
    const int pages = view_->pageCount();
    const int page = view_->currentPage();
    pageLabel_->setText(QStringLiteral("page %1 / %2").arg(page).arg(pages));
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setMaximum(std::max(1, pages));
    pageBox_->setValue(page);
}

// The printer is ours; the dialog only borrows it.
PrintPreview::~PrintPreview() = default;

void PrintPreview::showEvent(QShowEvent* event) {
    QPrintPreviewDialog::showEvent(event);
    // Through the dialog's own command, so that its tool bar shows the mode in force.
    if (auto* fit = findChild<QAction*>("fitPageAction"))
        fit->trigger();
    else if (auto* view = findChild<QPrintPreviewWidget*>())
        view->fitInView();
}

void PrintPreview::showOnlyPrinting() {
    auto* bar = findChild<QToolBar*>();
    if (!bar)
        return;
    const QList<QAction*> actions = bar->actions();
    // Printing is the dialog's last command, right before the export.
    const qsizetype print = actions.indexOf(exportAction_) - 1;
    for (qsizetype index = 0; index < actions.size(); ++index)
        actions[index]->setVisible(index == print || actions[index] == exportAction_ ||
                                   pageActions_.contains(actions[index]));
}

void PrintPreview::exportPdfExecute() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(this, "Exporter en PDF",
                                                      folder + '/' + fileNameFor(documentName_),
                                                      "Documents PDF (*.pdf)");
    if (path.isEmpty())
        return;
    QString error;
    if (!exportPdfTo(path, &error))
        showError(this, error);
}

bool PrintPreview::exportPdfTo(const QString& path, QString* error) {
    if (!exportPdf(printer_->pageLayout(), documentName_, render_, path, error))
        return false;
    emit pdfExported(path);
    return true;
}

} // namespace ui
