#include "frontdesk/Tfm_Journal_Caisse.h"

#include "common/AmountText.h"
#include "common/Clock.h"
#include "ui/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <tuple>

namespace {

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

// French figures in one piece: a line break between thousands would split an amount.
QString money(Amount amount) {
    return AmountText::french(amount).replace(' ', QChar(0x00A0)) + QStringLiteral("\u00A0DA");
}

QString cell(const QString& text, const char* align = "left") {
    return QStringLiteral("<td align=\"%1\">%2</td>")
        .arg(QLatin1String(align), text.toHtmlEscaped());
}

QString headerCell(const QString& text, const char* align = "left") {
    return QStringLiteral("<th align=\"%1\">%2</th>")
        .arg(QLatin1String(align), text.toHtmlEscaped());
}

const char* const kTable = "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                           "style=\"border-collapse: collapse; border-color: #808080;\">";

QString sums(const QString& title, const QString& what,
             const std::vector<std::pair<QString, Amount>>& figures, bool modes) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(title.toHtmlEscaped()) +
                   QLatin1String(kTable) + QStringLiteral("<tr>") + headerCell(what) +
                   headerCell(QStringLiteral("Montant"), "right") + QStringLiteral("</tr>");
    for (const auto& [name, amount] : figures)
        html += QStringLiteral("<tr>") +
                cell(modes            ? modeLabel(name)
                     : name.isEmpty() ? QStringLiteral("Report")
                                      : name) +
                cell(money(amount), "right") + QStringLiteral("</tr>");
    return html + QStringLiteral("</table>");
}

} // namespace

Tfm_Journal_Caisse::Tfm_Journal_Caisse(db::Connection* connection, QWidget* parent)
    : QDialog(parent)
    , connection_(connection) {
    setObjectName("Tfm_Journal_Caisse");
    setWindowTitle("Journal de caisse");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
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
    rows_.clear();
    totals_ = {};
    return (CashJournal::entries(connection_, from, to, &rows_, &lastError_) &&
            CashJournal::totals(connection_, from, to, &totals_, &lastError_));
}

void Tfm_Journal_Caisse::fillDocument(QTextDocument* document) const {
    document->setDefaultFont(ui::printFont("Arial", 9));
    const QString day = QStringLiteral("dd/MM/yyyy");
    const QString period =
        from_ == to_ ? QStringLiteral("Journée du %1").arg(from_.toString(day))
                     : QStringLiteral("Du %1 au %2").arg(from_.toString(day), to_.toString(day));
    QString html = QStringLiteral("<h2 align=\"center\">JOURNAL DE CAISSE</h2>"
                                  "<p align=\"center\"><b>%1</b></p>"
                                  "<p align=\"right\">Imprimé le %2</p>")
                       .arg(period.toHtmlEscaped(),
                            Clock::now().toString(QStringLiteral("dd/MM/yyyy à HH:mm")));
    if (rows_.empty()) {
        html += QStringLiteral("<p>Aucun versement sur la période.</p>");
    } else {
        html += QLatin1String(kTable) + QStringLiteral("<tr>");
        for (const char* title : {"Date", "Heure", "Patient", "Mode", "Utilisateur", "Poste"})
            html += headerCell(QString::fromUtf8(title));
        html += headerCell(QStringLiteral("Montant"), "right") + QStringLiteral("</tr>");
        for (const CashJournal::Entry& row : rows_) {
            html += QStringLiteral("<tr>") + cell(row.when.date().toString(day)) +
                    cell(row.broughtForward ? QString()
                                            : row.when.time().toString(QStringLiteral("HH:mm"))) +
                    cell(row.patient) + cell(modeLabel(row.mode)) + cell(row.user) +
                    cell(row.workstation) + cell(money(row.amount), "right") +
                    QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<h3>Total encaissé : %1</h3><p>%2 versement(s)</p>")
                .arg(money(totals_.total).toHtmlEscaped())
                .arg(totals_.count);
    if (!rows_.empty())
        html += sums(QStringLiteral("Par mode de paiement"), QStringLiteral("Mode"), totals_.byMode,
                     true) +
                sums(QStringLiteral("Par utilisateur"), QStringLiteral("Utilisateur"),
                     totals_.byUser, false);
    document->setHtml(html);
    ui::repeatTableHeaders(document);
}

ui::PageSetup Tfm_Journal_Caisse::page() {
    return {QSizeF(210, 297), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
            QStringLiteral("Journal de caisse")};
}

void Tfm_Journal_Caisse::render(QTextDocument* document, QPrinter* printer) {
    ui::renderDocument(document, printer);
}

void Tfm_Journal_Caisse::btn_ApercuClick() {
    QDate from = dtp_Du->date();
    QDate to = dtp_Au->date();
    if (to < from)
        std::swap(from, to);
    if (!load(from, to)) {
        ui::showError(this, lastError_);
        return;
    }
    QTextDocument document;
    fillDocument(&document);
    ui::PrintPreview dialog(
        page(), [&document](QPrinter* printer) { render(&document, printer); }, this);
    dialog.setWindowTitle("Aperçu avant impression");
    dialog.showOnlyPrinting();
    dialog.exec();
}
