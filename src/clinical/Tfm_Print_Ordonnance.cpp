#include "clinical/Tfm_Print_Ordonnance.h"

#include "clinical/ConsultationContext.h"
#include "data/ReportQueries.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "ui/MessageBox.h"

#include <QPainter>
#include <QPrinter>

namespace {

// Band heights, in millimetres.
constexpr double kTitleBand = 57.9;
constexpr double kColumnHeaderBand = 19.05;
constexpr double kDetailBand = 6.35;

QString text(const db::DataSet* set, const char* field) {
    return set->isActive() && !set->isEmpty() ? set->value(field).toString() : QString();
}

// Draws text whose top-left corner sits at (x, y) millimetres from the printable area's.
class MmPainter {
public:
    explicit MmPainter(QPrinter* printer)
        : painter_(printer)
        , dotsPerMm_(printer->resolution() / 25.4) {}
    bool isActive() const { return painter_.isActive(); }
    void text(double x, double y, const QFont& font, const QString& value) {
        painter_.setFont(font);
        painter_.drawText(QPointF(x * dotsPerMm_, y * dotsPerMm_ + painter_.fontMetrics().ascent()),
                          value);
    }

private:
    QPainter painter_;
    double dotsPerMm_;
};

} // namespace

Tfm_Print_Ordonnance::Tfm_Print_Ordonnance(ConsultationContext* context, Tdm_Medic* module,
                                           QObject* parent)
    : QObject(parent)
    , context_(context)
    , codeMedecin_(0) {
    setObjectName("Tfm_Print_Ordonnance");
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
    const double pageHeight = printer->pageLayout().paintRect(QPageLayout::Millimeter).height();

    // Title band, first page only.
    const QFont arialBlack10 = ui::printFont("Arial Black", 10);
    QFont garamond16 = ui::printFont("Garamond", 16);
    garamond16.setItalic(true);
    const QFont arialBlack8 = ui::printFont("Arial Black", 8);
    const QFont arial10 = ui::printFont("Arial", 10);
    const QFont arial9 = ui::printFont("Arial", 9);
    QFont arial20Bold = ui::printFont("Arial", 20);
    arial20Bold.setBold(true);
    painter.text(2.1, 2.1, arialBlack10,
                 text(IBCQuery2, "NOM_MEDECIN") + ' ' + text(IBCQuery2, "PRENOM_MEDECIN"));
    painter.text(2.1, 7.4, garamond16, text(IBCQuery2, "SPECIALITE"));
    painter.text(2.1, 14.8, arialBlack8, text(IBCQuery2, "ADRESSE"));
    painter.text(86.8, 2.1, arial10,
                 text(IBCQuery1, "NOM_PATIENT") + ' ' + text(IBCQuery1, "PRENOM_PATIENT"));
    painter.text(86.8, 8.2, arial10, "Age " + text(IBCQuery1, "AGE") + " an(s)");
    painter.text(86.8, 14.3, arial9, text(IBCQuery1, "ADRESSE"));
    painter.text(42.3, 36.0, arial20Bold, "ORDONNANCE");
    // The empty column header band opens every page.
    double top = kTitleBand + kColumnHeaderBand;

    if (!IBCQuery1->isActive() || !IBCQuery1->first())
        return;
    while (!IBCQuery1->eof()) {
        if (top + kDetailBand > pageHeight) {
            printer->newPage();
            top = kColumnHeaderBand;
        }
        painter.text(8.5, top + 0.8, arial10,
                     IBCQuery1->value("NOM_MEDICAMENT").toString() + " ----------> " +
                         IBCQuery1->value("POSOLOGIE").toString());
        top += kDetailBand;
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
    dialog.exec();
}
