/*
 * Prints a patient's receipt on an A5 page, with every position given in millimetres. load() keeps
 * the Receipt and opens the heading query for its consultation. render() draws the doctor's block,
 * the patient, the receipt's numbers, one row per line with page breaks, and the closing figures.
 * preview() joins the two behind a modal print preview. render() works from the receipt that
 * load() stored, so load() must come first. render() reads the heading query only when it is open
 * and holds a row, so a failed or empty heading prints blank fields instead of stopping the print.
 */
#include "management/Tfm_Print_Recu.h"

#include "common/AmountText.h"
#include "data/ReportQueries.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "ui/MessageBox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

namespace {

constexpr double kWidth = 128.0; // the A5 page's printable width, in millimetres
// Height of one text row in millimetres: the column header, each bill line and each closing figure
// moves `top` down by this much.
constexpr double kRow = 6.35;

// Every amount row uses this: the French writing from AmountText, followed by the currency.
QString money(const Amount& amount) {
    return AmountText::french(amount) + QStringLiteral(" DA");
}

// A null or non-date value gives an invalid QDate, which prints as nothing after "Consultation
// du".
QString day(const QVariant& value) {
    return value.toDate().toString("dd/MM/yyyy");
}

// Text placed in millimetres from the printable area's top-left corner, by its left or right
// end.
class MmPainter {
public:
    // The printer's resolution is in dots per inch, and dividing by 25.4 millimetres per inch
    // gives dots per millimetre; for example, 1200 dpi gives about 47.2 dots per millimetre.
    explicit MmPainter(QPrinter* printer)
        : painter_(printer)
        , dotsPerMm_(printer->resolution() / 25.4) {}
    bool isActive() const { return painter_.isActive(); }
    void text(double x, double y, const QFont& font, const QString& value) {
        painter_.setFont(font);
        // drawText places text by its baseline, so the font's ascent is added to make y the top of
        // the text instead.
        painter_.drawText(QPointF(x * dotsPerMm_, y * dotsPerMm_ + painter_.fontMetrics().ascent()),
                          value);
    }
    void rightText(double right, double y, const QFont& font, const QString& value) {
        painter_.setFont(font);
        // The width is measured against the printer device, not the screen, so the text ends
        // exactly at `right`; for example, a text 20 mm wide with right = 128 starts at 108 mm.
        const double width = QFontMetricsF(font, painter_.device()).horizontalAdvance(value);
        painter_.drawText(
            QPointF(right * dotsPerMm_ - width, y * dotsPerMm_ + painter_.fontMetrics().ascent()),
            value);
    }
    // A horizontal line across the whole printable width at height y.
    void rule(double y) {
        painter_.drawLine(QPointF(0, y * dotsPerMm_), QPointF(kWidth * dotsPerMm_, y * dotsPerMm_));
    }

private:
    QPainter painter_;
    double dotsPerMm_;
};

} // namespace

Tfm_Print_Recu::Tfm_Print_Recu(Tdm_Medic* module, QObject* parent)
    : QObject(parent) {
    setObjectName("Tfm_Print_Recu");
    IBCQuery_Entete = new db::DataSet(module->con_vireon, this);
    IBCQuery_Entete->setObjectName("IBCQuery_Entete");
}

ui::PageSetup Tfm_Print_Recu::page() {
    // A5 portrait is 148 by 210 mm. With 10 mm margins on each side, the printable width is 148 −
    // 20 = 128 mm, which is kWidth.
    return {QSizeF(148, 210), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), "Reçu"};
}

bool Tfm_Print_Recu::load(const Receipt& receipt) {
    // The receipt is kept before the query runs, so it is stored even when the heading fails. The
    // query is closed first because its statement is replaced.
    receipt_ = receipt;
    IBCQuery_Entete->close();
    db::setStatement(IBCQuery_Entete, ReportQueries::receiptHeading(receipt.codeConsultation));
    if (!IBCQuery_Entete->open()) {
        lastError_ = IBCQuery_Entete->lastError();
        return false;
    }
    return true;
}

void Tfm_Print_Recu::render(QPrinter* printer) {
    MmPainter painter(printer);
    if (!painter.isActive())
        return;
    // The paint rectangle is asked for in millimetres, the same unit as `top`, so row positions
    // are compared with it directly.
    const double pageHeight = printer->pageLayout().paintRect(QPageLayout::Millimeter).height();
    // Each field reads as an empty string when the heading query failed or found no row.
    const auto field = [this](const char* name) {
        return IBCQuery_Entete->isActive() && !IBCQuery_Entete->isEmpty()
                   ? IBCQuery_Entete->value(name).toString().trimmed()
                   : QString();
    };

    // The doctor's block as the prescription prints it, the patient on the right.
    QFont garamond16 = ui::printFont("Garamond", 16);
    garamond16.setItalic(true);
    const QFont arialBlack10 = ui::printFont("Arial Black", 10);
    const QFont arialBlack8 = ui::printFont("Arial Black", 8);
    const QFont arial10 = ui::printFont("Arial", 10);
    const QFont arial9 = ui::printFont("Arial", 9);
    QFont arial10Bold = arial10;
    arial10Bold.setBold(true);
    QFont arial20Bold = ui::printFont("Arial", 20);
    arial20Bold.setBold(true);
    painter.text(0, 0, arialBlack10, field("NOM_MEDECIN") + ' ' + field("PRENOM_MEDECIN"));
    painter.text(0, 5.3, garamond16, field("SPECIALITE"));
    painter.text(0, 12.7, arialBlack8, field("ADRESSE_MEDECIN"));
    // Only numbers holding a non-blank character are kept. Two numbers give "Tél. a / b", one
    // gives it alone, and with none the line is left out.
    const QString phones =
        QStringList{field("FIXE"), field("PORTABLE")}.filter(QRegularExpression("\\S")).join(" / ");
    if (!phones.isEmpty())
        painter.text(0, 17.0, arial9, QStringLiteral("Tél. ") + phones);
    painter.text(76, 0, arial10, field("NOM_PATIENT") + ' ' + field("PRENOM_PATIENT"));
    painter.text(76, 6.1, arial9, field("ADRESSE"));

    painter.text(54, 28, arial20Bold, QStringLiteral("REÇU"));
    painter.text(0, 40, arial10,
                 QStringLiteral("Reçu n° %1 du %2")
                     .arg(receipt_.codeSuiviReg.toString(), receipt_.day.toString("dd/MM/yyyy")));
    // The same guard as `field`, kept as a QVariant so that day() can read it as a date.
    const QVariant consulted = IBCQuery_Entete->isActive() && !IBCQuery_Entete->isEmpty()
                                   ? IBCQuery_Entete->value("DATE_CONSULTATION")
                                   : QVariant();
    painter.text(0, 45.5, arial10, QStringLiteral("Consultation du %1").arg(day(consulted)));

    // The table of lines starts 55 mm down, below the receipt's title and dates.
    double top = 55;
    // Draws the captions, moves down one row, and draws the rule 1 mm above the next row, under
    // the captions. It runs again at the top of each new page.
    const auto header = [&] {
        painter.text(0, top, arial10Bold, QStringLiteral("DESIGNATION"));
        painter.rightText(kWidth, top, arial10Bold, QStringLiteral("MONTANT"));
        top += kRow;
        painter.rule(top - 1);
    };
    header();
    for (const Line& line : receipt_.lines) {
        // A row that would pass the bottom of the page starts a new page at top 0, with the header
        // repeated.
        if (top + kRow > pageHeight) {
            printer->newPage();
            top = 0;
            header();
        }
        painter.text(0, top, arial10, line.designation);
        painter.rightText(kWidth, top, arial10, money(line.amount));
        top += kRow;
    }
    // Five rows are kept for the closing rule and its four figures. If they do not fit, all of
    // them move to a new page together.
    if (top + 5 * kRow > pageHeight) {
        printer->newPage();
        top = 0;
    }
    painter.rule(top);
    top += 2;
    // What is due is zero minus the balance: a balance of −500 (the patient owes 500) gives 500.
    // If the subtraction overflows, it falls back to zero.
    const Amount due = Amount().minus(receipt_.balance).value_or(Amount());
    // A positive balance is an overpayment. A zero or negative balance prints as what is left to
    // pay, the owed amount as a positive figure.
    const QString rest = receipt_.balance.units() > 0 ? QStringLiteral("Trop-perçu")
                                                      : QStringLiteral("Reste à payer");
    const Amount restAmount = receipt_.balance.units() > 0 ? receipt_.balance : due;
    for (const auto& [caption, figure] :
         {std::pair{QStringLiteral("Total facture"), money(receipt_.total)},
          std::pair{QStringLiteral("Versé"), money(receipt_.paid)},
          std::pair{rest, money(restAmount)},
          std::pair{QStringLiteral("Mode de paiement"), receipt_.mode}}) {
        // The captions start at 60 mm and the figures end at the right edge. The payment mode is
        // printed as it was given, not as an amount.
        painter.text(60, top, arial10Bold, caption);
        painter.rightText(kWidth, top, arial10, figure);
        top += kRow;
    }
}

// A load failure is shown, and no preview opens. The preview calls render() for each printer it
// draws to, so the receipt stored by load() is reused for every page it shows.
void Tfm_Print_Recu::preview(const Receipt& receipt, QWidget* parent) {
    if (!load(receipt)) {
        ui::showError(parent, lastError_);
        return;
    }
    ui::PrintPreview dialog(
        page(), [this](QPrinter* printer) { render(printer); }, parent);
    dialog.setWindowTitle("Aperçu avant impression");
    dialog.exec();
}
