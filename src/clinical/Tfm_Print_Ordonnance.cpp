#include "clinical/Tfm_Print_Ordonnance.h"

#include "clinical/ConsultationContext.h"
#include "data/JournalQueries.h"
#include "data/ObjectNames.h"
#include "data/ReportQueries.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "ui/MessageBox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

// Band heights, in millimetres.
constexpr double kTitleBand = 57.9;
constexpr double kColumnHeaderBand = 19.05;
constexpr double kDetailBand = 6.35;
// Where the patient's block starts, and the room kept between it and the doctor's.
constexpr double kPatientColumn = 86.8;
constexpr double kColumnGap = 1.5;
// A dosage that does not fit goes on under itself while that leaves it this much room; under
// the medicine's name otherwise.
constexpr double kLeastDosageWidth = 45;

QString text(const db::DataSet* set, const char* field) {
    return set->isActive() && !set->isEmpty() ? set->value(field).toString() : QString();
}

// Draws text whose top-left corner sits at (x, y) millimetres from the printable area's.
// Text wider than its room wraps below itself, never past the page's edge.
class MmPainter {
public:
    explicit MmPainter(QPrinter* printer)
        : painter_(printer)
        , printer_(printer)
        , dotsPerMm_(printer->resolution() / 25.4) {}
    bool isActive() const { return painter_.isActive(); }

    // Lays `value` out in lines `width` mm wide, those after the first `indent` mm further
    // right and as much narrower, each right below the one before.
    struct Lines {
        std::unique_ptr<QTextLayout> layout;
        double height = 0; // mm, from the first line's top to the last one's bottom
        int count = 0;
    };
    Lines layOut(const QFont& font, const QString& value, double width, double indent = 0) const {
        Lines lines;
        lines.layout = std::make_unique<QTextLayout>(value, font, printer_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        lines.layout->setTextOption(option);
        lines.layout->setCacheEnabled(true);
        lines.layout->beginLayout();
        double y = 0;
        for (QTextLine line = lines.layout->createLine(); line.isValid();
             line = lines.layout->createLine()) {
            const double left = lines.count == 0 ? 0 : indent;
            line.setLineWidth((width - left) * dotsPerMm_);
            line.setPosition(QPointF(left * dotsPerMm_, y));
            y += line.height();
            ++lines.count;
        }
        lines.layout->endLayout();
        lines.height = y / dotsPerMm_;
        return lines;
    }
    void draw(double x, double y, const Lines& lines) {
        lines.layout->draw(&painter_, QPointF(x * dotsPerMm_, y * dotsPerMm_));
    }
    // The width of `value` on one line, in mm.
    double widthOf(const QFont& font, const QString& value) const {
        return QFontMetricsF(font, printer_).horizontalAdvance(value) / dotsPerMm_;
    }
    // Draws `value` at (x, y) within `width` mm; returns the bottom of its last line.
    double text(double x, double y, const QFont& font, const QString& value, double width) {
        const Lines lines = layOut(font, value, width);
        draw(x, y, lines);
        return y + lines.height;
    }

private:
    QPainter painter_;
    QPrinter* printer_;
    double dotsPerMm_;
};

} // namespace

Tfm_Print_Ordonnance::Tfm_Print_Ordonnance(ConsultationContext* context, Tdm_Medic* module,
                                           QObject* parent)
    : QObject(parent)
    , context_(context)
    , codeMedecin_(0) {
    setObjectName(names::Tfm_Print_Ordonnance);
    IBCQuery1 = new db::DataSet(module->con_vireon, this);
    IBCQuery1->setObjectName("IBCQuery1");
    IBCQuery2 = new db::DataSet(module->con_vireon, this);
    IBCQuery2->setObjectName("IBCQuery2");
    prescriptions_ = module->IBCTable_Ordonnance;
}

ui::PageSetup Tfm_Print_Ordonnance::page() {
    return {QSizeF(150, 210), QPageLayout::Portrait, QMarginsF(2, 10, 2, 10), "Imprimé Ordonnance"};
}

bool Tfm_Print_Ordonnance::QuickRep1BeforePrint() {
    // The main window's doctor code is never set; the prescription knows who wrote it. The
    // shared prescriptions follow the consultation window's current consultation.
    if (!prescriptions_->isActive() && !prescriptions_->open()) {
        lastError_ = prescriptions_->lastError();
        return false;
    }
    codeMedecin_ = 0;
    if (!prescriptions_->isEmpty() && !prescriptions_->value("CODE_MEDECIN").isNull())
        codeMedecin_ = prescriptions_->value("CODE_MEDECIN");
    db::setStatement(IBCQuery2, ReportQueries::doctor(codeMedecin_));
    if (!IBCQuery2->open()) {
        lastError_ = IBCQuery2->lastError();
        return false;
    }
    const db::DataSet* patient = context_->patient();
    const db::DataSet* consultation = context_->consultations();
    const QVariant codeConsultation = consultation->isActive() && !consultation->isEmpty()
                                          ? consultation->value("CODE_CONSULTATION")
                                          : QVariant(0);
    db::setStatement(IBCQuery1, ReportQueries::prescriptionLines(patient->value("CODE_PATIENT"),
                                                                 codeConsultation));
    if (!IBCQuery1->open()) {
        lastError_ = IBCQuery1->lastError();
        return false;
    }
    return true;
}

void Tfm_Print_Ordonnance::render(QPrinter* printer) {
    MmPainter painter(printer);
    if (!painter.isActive())
        return;
    const QRectF area = printer->pageLayout().paintRect(QPageLayout::Millimeter);

    // Title band, first page only. Each block keeps its place unless the text above it took
    // more lines than one: then it comes right below, and the band grows rather than overlap.
    const QFont arialBlack10 = ui::printFont("Arial Black", 10);
    QFont garamond16 = ui::printFont("Garamond", 16);
    garamond16.setItalic(true);
    const QFont arialBlack8 = ui::printFont("Arial Black", 8);
    const QFont arial10 = ui::printFont("Arial", 10);
    const QFont arial9 = ui::printFont("Arial", 9);
    QFont arial20Bold = ui::printFont("Arial", 20);
    arial20Bold.setBold(true);
    const double doctorWidth = kPatientColumn - kColumnGap - 2.1;
    double doctor = painter.text(
        2.1, 2.1, arialBlack10,
        text(IBCQuery2, "NOM_MEDECIN") + ' ' + text(IBCQuery2, "PRENOM_MEDECIN"), doctorWidth);
    doctor = painter.text(2.1, std::max(7.4, doctor), garamond16, text(IBCQuery2, "SPECIALITE"),
                          doctorWidth);
    doctor = painter.text(2.1, std::max(14.8, doctor), arialBlack8, text(IBCQuery2, "ADRESSE"),
                          doctorWidth);
    const double patientWidth = area.width() - kPatientColumn;
    double patient = painter.text(
        kPatientColumn, 2.1, arial10,
        text(IBCQuery1, "NOM_PATIENT") + ' ' + text(IBCQuery1, "PRENOM_PATIENT"), patientWidth);
    patient = painter.text(kPatientColumn, std::max(8.2, patient), arial10,
                           "Age " + text(IBCQuery1, "AGE") + " an(s)", patientWidth);
    patient = painter.text(kPatientColumn, std::max(14.3, patient), arial9,
                           text(IBCQuery1, "ADRESSE"), patientWidth);
    const double title = std::max({36.0, doctor, patient});
    painter.text(42.3, title, arial20Bold, "ORDONNANCE", area.width() - 42.3);
    // The empty column header band opens every page.
    double top = kTitleBand + (title - 36.0) + kColumnHeaderBand;

    if (!IBCQuery1->isActive() || !IBCQuery1->first())
        return;
    const double lineLeft = 8.5;
    const double lineWidth = area.width() - lineLeft;
    while (!IBCQuery1->eof()) {
        const QString medicine = IBCQuery1->value("NOM_MEDICAMENT").toString() + " ----------> ";
        double indent = painter.widthOf(arial10, medicine);
        if (lineWidth - indent < kLeastDosageWidth)
            indent = 0;
        const MmPainter::Lines lines = painter.layOut(
            arial10, medicine + IBCQuery1->value("POSOLOGIE").toString(), lineWidth, indent);
        // The band's height for the first line, the font's line spacing for each further one.
        const double height = std::max(kDetailBand, 0.8 + lines.height);
        if (top + height > area.height() && top > kColumnHeaderBand) {
            printer->newPage();
            top = kColumnHeaderBand;
        }
        painter.draw(lineLeft, top + 0.8, lines);
        top += height;
        if (!IBCQuery1->next())
            break;
    }
}

void Tfm_Print_Ordonnance::preview(QWidget* parent) {
    if (!QuickRep1BeforePrint()) {
        ui::showError(parent, lastError_);
        return;
    }
    ui::PrintPreview dialog(
        page(), [this](QPrinter* printer) { render(printer); }, parent);
    dialog.setWindowTitle("Aperçu avant impression");
    const QString code = context_->patient()->value("CODE_PATIENT").toString();
    connect(&dialog, &ui::PrintPreview::printRequested, [this, code] {
        JournalQueries::patientPrinted(IBCQuery1->connection(), code, "Ordonnance", false);
    });
    connect(&dialog, &ui::PrintPreview::pdfExported, [this, code] {
        JournalQueries::patientPrinted(IBCQuery1->connection(), code, "Ordonnance", true);
    });
    dialog.exec();
}
