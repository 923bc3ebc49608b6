/*
 * Builds the cash journal dialog and the printed report behind its preview. The "Aperçu" button
 * orders the two dates, then load() clears the previous period and reads its payment rows and
 * totals through CashJournal. Only when both reads succeed does fillReport() lay out the title,
 * the period, one table row per payment, the grand total and count, and, when there are rows, the
 * sums by mode and by user. The print preview then renders that report on an A4 portrait page. A
 * failed read shows lastError_ instead of a preview.
 */
#include "frontdesk/Tfm_Journal_Caisse.h"

#include "common/AmountText.h"
#include "common/Clock.h"
#include "ui/MessageBox.h"
#include "ui/PaintedReport.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Turns a stored payment mode code into its printed label. Any code outside the four known ones,
// the empty one included, prints as "Report".
QString modeLabel(const QString& mode) {
    if (mode == QLatin1String("ESPECES"))
        return QStringLiteral("Espèces");
    if (mode == QLatin1String("CHEQUE"))
        return QStringLiteral("Chèque");
    if (mode == QLatin1String("CARTE"))
        return QStringLiteral("Carte");
    if (mode == QLatin1String("VIREMENT"))
        return QStringLiteral("Virement");
    // Payments brought forward when the journal began: nobody recorded how they were made.
    return QStringLiteral("Report");
}

// Font scales for the title and for the section headings, relative to the 9-point base font set in
// newReport().
constexpr qreal kTitleScale = 1.5;
constexpr qreal kSubtitleScale = 1.17;

// French figures in one piece: a line break between thousands would split an amount.
QString money(Amount amount) {
    return AmountText::french(amount).replace(' ', QChar(0x00A0)) + QStringLiteral("\u00A0DA");
}

// A table of figures by mode or by user, its amounts in the right-hand column.
void addSums(ui::PaintedReport* report, const QString& title, const QString& what,
             const std::vector<std::pair<QString, Amount>>& figures, bool modes) {
    report->addText(title, Qt::AlignLeft, true, kSubtitleScale);
    std::vector<QStringList> rows;
    // With modes true, each name is a mode code and gets its label. For users, an empty name is a
    // brought-forward payment that has no user, and it prints as "Report".
    for (const auto& [name, amount] : figures)
        rows.push_back({modes            ? modeLabel(name)
                        : name.isEmpty() ? QStringLiteral("Report")
                                         : name,
                        money(amount)});
    report->addTable({{what}, {QStringLiteral("Montant"), Qt::AlignRight}}, std::move(rows));
}

} // namespace

Tfm_Journal_Caisse::Tfm_Journal_Caisse(db::Connection* connection, QWidget* parent)
    : QDialog(parent)
    , connection_(connection) {
    setObjectName("Tfm_Journal_Caisse");
    setWindowTitle("Journal de caisse");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Both date edits start on today, so the first preview covers a single day and its heading
    // reads "Journée du" followed by that date.
    for (auto [edit, name, caption] :
         {std::tuple{&dtp_Du, "dtp_Du", "Du"}, std::tuple{&dtp_Au, "dtp_Au", "Au"}}) {
        *edit = new QDateEdit(Clock::today(), this);
        (*edit)->setObjectName(name);
        (*edit)->setDisplayFormat("dd/MM/yyyy");
        (*edit)->setCalendarPopup(true);
        form->addRow(caption, *edit);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes this the dialog's default button. The box's accepted signal is never
    // connected to accept(), so a click only runs btn_ApercuClick and the dialog stays open.
    btn_Apercu = buttons->addButton("Aperçu", QDialogButtonBox::AcceptRole);
    btn_Apercu->setObjectName("btn_Apercu");
    btn_Apercu->setDefault(true);
    btn_Fermer = buttons->addButton("Fermer", QDialogButtonBox::RejectRole);
    btn_Fermer->setObjectName("btn_Fermer");
    layout->addWidget(buttons);

    // The preview opens over this window, which stays for another period.
    connect(btn_Apercu, &QPushButton::clicked, this, &Tfm_Journal_Caisse::btn_ApercuClick);
    connect(btn_Fermer, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_Journal_Caisse::execute(db::Connection* connection, QWidget* parent) {
    Tfm_Journal_Caisse window(connection, parent);
    window.exec();
}

bool Tfm_Journal_Caisse::load(const QDate& from, const QDate& to) {
    from_ = from;
    to_ = to;
    // Cleared before reading, so a failed read leaves no rows or totals of an earlier period for
    // fillReport to print.
    rows_.clear();
    totals_ = {};
    // The totals are read only after the entries were read successfully. Either failure leaves its
    // message in lastError_ and makes load() return false.
    return (CashJournal::entries(connection_, from, to, &rows_, &lastError_) &&
            CashJournal::totals(connection_, from, to, &totals_, &lastError_));
}

void Tfm_Journal_Caisse::fillReport(ui::PaintedReport* report) const {
    const QString day = QStringLiteral("dd/MM/yyyy");
    // A period whose two dates are equal prints as one day; any other period prints as a from-to
    // pair, both dates in dd/MM/yyyy.
    const QString period =
        from_ == to_ ? QStringLiteral("Journée du %1").arg(from_.toString(day))
                     : QStringLiteral("Du %1 au %2").arg(from_.toString(day), to_.toString(day));
    report->addText(QStringLiteral("JOURNAL DE CAISSE"), Qt::AlignHCenter, true, kTitleScale);
    report->addText(period, Qt::AlignHCenter, true);
    report->addText(QStringLiteral("Imprimé le %1")
                        .arg(Clock::now().toString(QStringLiteral("dd/MM/yyyy à HH:mm"))),
                    Qt::AlignRight);
    if (rows_.empty()) {
        report->addText(QStringLiteral("Aucun versement sur la période."));
    } else {
        std::vector<QStringList> rows;
        rows.reserve(rows_.size());
        // Each payment becomes seven cells in the column order below. A brought-forward payment
        // has no recorded time, so its hour cell stays empty.
        for (const CashJournal::Entry& row : rows_)
            rows.push_back(
                {row.when.date().toString(day),
                 row.broughtForward ? QString() : row.when.time().toString(QStringLiteral("HH:mm")),
                 row.patient, modeLabel(row.mode), row.user, row.workstation, money(row.amount)});
        report->addTable({{QStringLiteral("Date")},
                          {QStringLiteral("Heure")},
                          {QStringLiteral("Patient")},
                          {QStringLiteral("Mode")},
                          {QStringLiteral("Utilisateur")},
                          {QStringLiteral("Poste")},
                          {QStringLiteral("Montant"), Qt::AlignRight}},
                         std::move(rows));
    }
    // The total and the count come from the database's totals, not from adding up rows_. They
    // print even for a period with no payment.
    report->addText(QStringLiteral("Total encaissé : %1").arg(money(totals_.total)), Qt::AlignLeft,
                    true, kSubtitleScale);
    report->addText(QStringLiteral("%1 versement(s)").arg(totals_.count));
    // The two breakdowns are left out on an empty period, where they would only be empty tables.
    if (!rows_.empty()) {
        addSums(report, QStringLiteral("Par mode de paiement"), QStringLiteral("Mode"),
                totals_.byMode, true);
        addSums(report, QStringLiteral("Par utilisateur"), QStringLiteral("Utilisateur"),
                totals_.byUser, false);
    }
}

ui::PaintedReport Tfm_Journal_Caisse::newReport() {
    return ui::PaintedReport(QStringLiteral("Arial"), 9);
}

ui::PageSetup Tfm_Journal_Caisse::page() {
    // A4 in millimetres, portrait, with 15 mm margins on every side; the report's title is the
    // last setting.
    return {QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
            QStringLiteral("Journal de caisse")};
}

void Tfm_Journal_Caisse::btn_ApercuClick() {
    QDate from = dtp_Du->date();
    QDate to = dtp_Au->date();
    // Dates entered the wrong way round are swapped rather than refused, so load() always gets a
    // start that is not after the end.
    if (to < from)
        std::swap(from, to);
    if (!load(from, to)) {
        ui::showError(this, lastError_);
        return;
    }
    ui::PaintedReport report = newReport();
    fillReport(&report);
    // The render lambda holds the report by reference. This is sound because the report and the
    // dialog both live in this call, and exec() blocks until the preview closes.
    ui::PrintPreview dialog(
        page(), [&report](QPrinter* printer) { report.render(printer); }, this);
    dialog.setWindowTitle("Aperçu avant impression");
    dialog.showOnlyPrinting();
    dialog.exec();
}
