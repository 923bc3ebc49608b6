#include "frontdesk/PaymentsPage.h"

#include "common/AmountText.h"
#include "common/Clock.h"
#include "data/BillingQueries.h"
#include "data/CashJournal.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "frontdesk/FrontDesk.h"
#include "frontdesk/Tfm_Journal_Caisse.h"
#include "ui/AmountDelegate.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// The columns in their order; the last two are hidden, the rows grouped by the last one.
const QStringList kFields{
    "PRENOM_PATIENT", "AGE",   "DATE_CONSULTATION", "DATE_REGLEMENT",    "TOTAL",
    "VERSEMENT",      "SOLDE", "CODE_PATIENT",      "CODE_CONSULTATION", "NOM_PATIENT"};
const QStringList kCaptions{
    "PRENOM",         "AGE",        "DATE CONSULTATION", "DATE REGLEMENT",    "TOTAL (DA)",
    "VERSEMENT (DA)", "SOLDE (DA)", "CODE_PATIENT",      "CODE_CONSULTATION", "NOM"};
const QStringList kAmounts{"TOTAL", "VERSEMENT", "SOLDE"};
const QStringList kHidden{"CODE_CONSULTATION", "NOM_PATIENT"};

// A date typed digit by digit passes through other dates: the list is read once the typing
// has paused.
constexpr int kPeriodDelayMs = 400;
// Grouped, every bill listed is read at once: up to this many, that stays within a blink.
constexpr int kGroupedBills = 5000;

} // namespace

PaymentsPage::PaymentsPage(FrontDesk* frame, QWidget* sheet)
    : QWidget(sheet)
    , frame_(frame) {
    setObjectName("PaymentsPage");
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RzToolbar2 = new QToolBar(this);
    RzToolbar2->setObjectName("RzToolbar2");
    RzToolButton1 = new QToolButton(RzToolbar2);
    RzToolButton1->setObjectName("RzToolButton1");
    RzToolButton1->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    RzToolButton1->setToolTip("Rafraichir les données");
    RzToolbar2->addWidget(RzToolButton1);
    auto* journal = new QToolButton(RzToolbar2);
    journal->setObjectName("RzToolButton_Journal_Caisse");
    journal->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    journal->setToolTip("Journal de caisse");
    connect(journal, &QToolButton::clicked, this,
            [this] { Tfm_Journal_Caisse::execute(frame_->IBCQuery_PPT()->connection(), this); });
    RzToolbar2->addWidget(journal);
    RzToolbar2->addSeparator();
    chk_Periode = new QCheckBox("Consultations du", RzToolbar2);
    chk_Periode->setObjectName("chk_Periode");
    RzToolbar2->addWidget(chk_Periode);
    const QDate today = Clock::today();
    for (auto [edit, name, label, day] :
         {std::tuple{&dt_Du, "dt_Du", "Du", QDate(today.year(), today.month(), 1)},
          std::tuple{&dt_Au, "dt_Au", "Au", today}}) {
        *edit = new QDateEdit(day, RzToolbar2);
        (*edit)->setObjectName(name);
        (*edit)->setAccessibleName(label);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
        (*edit)->setEnabled(false);
        if (*edit == dt_Au)
            RzToolbar2->addWidget(new QLabel(" au ", RzToolbar2));
        RzToolbar2->addWidget(*edit);
    }
    RzToolbar2->addSeparator();
    chk_Impayes = new QCheckBox("Impayés seulement", RzToolbar2);
    chk_Impayes->setObjectName("chk_Impayes");
    RzToolbar2->addWidget(chk_Impayes);
    RzToolbar2->addSeparator();
    lbl_SoldePatient = new QLabel(RzToolbar2);
    lbl_SoldePatient->setObjectName("lbl_SoldePatient");
    RzToolbar2->addWidget(lbl_SoldePatient);
    layout->addWidget(RzToolbar2);
    periodTimer_ = new QTimer(this);
    periodTimer_->setSingleShot(true);
    periodTimer_->setInterval(kPeriodDelayMs);

    cxGrid2 = new ui::DataGrid(this);
    cxGrid2->setObjectName("cxGrid2");
    cxGrid2->setEmptyText("Pas de données");
    cxGrid2->setColumns(kFields, kCaptions);
    cxGrid2->view()->setObjectName("cxgrdbtblvw1");
    for (const QString& field : kAmounts)
        cxGrid2->setFooterSum(field, [this, field] { return footerSum(field); });
    cxGrid2->setGroupBy("NOM_PATIENT");
    cxGrid2->setGroupingPanelVisible(true);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(cxGrid2->view()),
                                    static_cast<QAbstractItemView*>(cxGrid2->groupedView())}) {
        for (const QString& field : kAmounts)
            view->setItemDelegateForColumn(kFields.indexOf(field), new ui::AmountDelegate(view));
    }
    hideColumns();
    layout->addWidget(cxGrid2, 1);

    // Takings of the day and of the month, in dinars.
    takingsSet_ = new QBarSet("Encaissé (DA)");
    auto* series = new QBarSeries;
    series->append(takingsSet_);
    series->setLabelsVisible(true);
    // A month of a busy practice passes a million dinars: every digit, never "1.2e+06".
    series->setLabelsPrecision(15);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle("Recettes (DA)");
    chart->legend()->hide();
    auto* categories = new QBarCategoryAxis;
    categories->append({"Aujourd'hui", "Ce mois"});
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    takingsAxis_ = new QValueAxis;
    takingsAxis_->setLabelFormat("%.0f");
    chart->addAxis(takingsAxis_, Qt::AlignLeft);
    series->attachAxis(takingsAxis_);
    cht_Recettes = new QChartView(chart, this);
    cht_Recettes->setObjectName("cht_Recettes");
    cht_Recettes->setRenderHint(QPainter::Antialiasing);
    cht_Recettes->setFixedHeight(200);
    layout->addWidget(cht_Recettes);
    updateChart();

    connect(RzToolButton1, &QToolButton::clicked, this, &PaymentsPage::RzToolButton1Click);
    connect(cxGrid2, &ui::DataGrid::activated, this, &PaymentsPage::cxgrdbtblvw1CellDblClick);
    connect(chk_Periode, &QCheckBox::toggled, this, [this](bool on) {
        dt_Du->setEnabled(on);
        dt_Au->setEnabled(on);
        RzToolButton1Click();
    });
    connect(chk_Impayes, &QCheckBox::toggled, this, &PaymentsPage::RzToolButton1Click);
    for (QDateEdit* edit : {dt_Du, dt_Au})
        connect(edit, &QDateEdit::dateChanged, periodTimer_, qOverload<>(&QTimer::start));
    connect(periodTimer_, &QTimer::timeout, this, &PaymentsPage::RzToolButton1Click);
}

void PaymentsPage::attachDataModule(Tdm_Medic* module) {
    connect(module, &Tdm_Medic::invoicesChanged, this, &PaymentsPage::dm_MedicInvoicesChanged,
            Qt::UniqueConnection);
}

void PaymentsPage::dm_MedicInvoicesChanged() {
    if (isVisible())
        load();
}

// The work query exists once the data module does.
void PaymentsPage::bindData() {
    if (ds1)
        return;
    ds1 = new db::DataSource(frame_->IBCQuery_PPT(), this);
    ds1->setObjectName("ds1");
    cxGrid2->setDataSource(ds1);
    connect(ds1, &db::DataSource::dataChange, this, [this](const QString& field) {
        if (field.isEmpty())
            updatePatientBalance();
    });
    // A view's header forgets its hidden sections when its rows are read anew.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(cxGrid2->view()),
                                    static_cast<QAbstractItemView*>(cxGrid2->groupedView())})
        connect(view->model(), &QAbstractItemModel::modelReset, this, &PaymentsPage::hideColumns);
    hideColumns();
}

void PaymentsPage::hideColumns() {
    for (const QString& field : kHidden) {
        cxGrid2->view()->setColumnHidden(kFields.indexOf(field), true);
        cxGrid2->groupedView()->setColumnHidden(kFields.indexOf(field), true);
    }
    // Listed plain, a bill names its patient in full: the last name leads the row, as its
    // group's header leads the grouped rows.
    const int name = kFields.indexOf("NOM_PATIENT");
    cxGrid2->view()->setColumnHidden(name, false);
    QHeaderView* header = cxGrid2->view()->horizontalHeader();
    if (header->visualIndex(name) > 0)
        header->moveSection(header->visualIndex(name), 0);
}

BillingQueries::PaymentFilter PaymentsPage::filter() const {
    BillingQueries::PaymentFilter filter;
    if (chk_Periode->isChecked()) {
        filter.from = dt_Du->date();
        filter.to = dt_Au->date();
    }
    filter.unpaidOnly = chk_Impayes->isChecked();
    return filter;
}

void PaymentsPage::load() {
    bindData();
    db::DataSet* query = frame_->IBCQuery_PPT();
    // The bill highlighted before stays highlighted when it is still listed.
    QVariant bill;
    if (query->isActive() && query->hasField("CODE_SUIVI_REG") && !query->isEmpty())
        bill = query->value("CODE_SUIVI_REG");
    // The list is read only once its totals are: what refuses these refuses it too, and
    // says so once.
    if (!updateTotals())
        return;
    // Grouping reads every row: a practice of years lists millions of bills, which are then
    // shown plain, screen by screen, until a period or the unpaid narrow them.
    const bool grouped = totals_->count <= kGroupedBills;
    cxGrid2->setGroupingSuspended(
        !grouped, QStringLiteral("Plus de %L1 factures listées : le regroupement reprend quand "
                                 "une période ou les impayés en listent moins.")
                      .arg(kGroupedBills));
    db::setStatement(query, BillingQueries::payments(filter()));
    if (!query->open() || (grouped && !query->countNow()))
        ui::showError(this, query->lastError());
    else if (!bill.isNull() && !query->locate("CODE_SUIVI_REG", bill) &&
             !query->lastError().isEmpty())
        ui::showError(this, query->lastError());
    balancePatient_ = QVariant();
    updatePatientBalance();
    updateChart();
}

// --- commands --------------------------------------------------------------------------

void PaymentsPage::RzToolButton1Click() {
    if (isVisible())
        load();
}

void PaymentsPage::cxgrdbtblvw1CellDblClick(int row) {
    db::DataSet* query = frame_->IBCQuery_PPT();
    if (!query->isActive() || row < 0 || !query->hasField("CODE_CONSULTATION"))
        return;
    emit billingRequested(query->valueAt(row, "CODE_CONSULTATION"),
                          query->valueAt(row, "CODE_PATIENT"));
}

// --- hooks -----------------------------------------------------------------------------

// The footer is read before the rows: it never waits for them, nor counts on them.
bool PaymentsPage::updateTotals() {
    BillingQueries::PaymentTotals totals;
    QString error;
    totals_.reset();
    if (!BillingQueries::paymentTotals(frame_->IBCQuery_PPT()->connection(), filter(), &totals,
                                       &error)) {
        ui::showError(this, error);
        return false;
    }
    totals_ = totals;
    return true;
}

QVariant PaymentsPage::footerSum(const QString& field) const {
    if (!totals_)
        return {};
    const Amount sum = field == "TOTAL"       ? totals_->total
                       : field == "VERSEMENT" ? totals_->versement
                                              : totals_->solde;
    return AmountText::show(sum);
}

// The balance is read again when the current row goes to another patient.
void PaymentsPage::updatePatientBalance() {
    db::DataSet* query = ds1 ? ds1->dataSet() : nullptr;
    if (!query || !query->isActive() || !query->hasField("CODE_SUIVI_REG") || query->isEmpty()) {
        balancePatient_ = QVariant();
        lbl_SoldePatient->clear();
        return;
    }
    const QVariant patient = query->value("CODE_PATIENT");
    if (patient == balancePatient_)
        return;
    balancePatient_ = patient;
    Amount balance;
    QString error;
    if (!BillingQueries::patientBalance(query->connection(), patient, &balance, &error)) {
        lbl_SoldePatient->setText("Solde du patient : " + error);
        return;
    }
    lbl_SoldePatient->setText(QStringLiteral("Solde de %1 %2 : %3 DA")
                                  .arg(query->value("NOM_PATIENT").toString(),
                                       query->value("PRENOM_PATIENT").toString(),
                                       AmountText::show(balance)));
}

void PaymentsPage::updateChart() {
    dayTakings_ = Amount();
    monthTakings_ = Amount();
    // The money that came in today and this month, from the journal of payments: a payment
    // counts on its own day, not on its bill's. Read only once the list has loaded, so that a
    // failing connection says so once.
    db::DataSet* query = ds1 ? ds1->dataSet() : nullptr;
    QString error;
    if (query && query->isActive() &&
        !CashJournal::takings(query->connection(), &dayTakings_, &monthTakings_, &error))
        ui::showError(this, error);
    takingsSet_->remove(0, takingsSet_->count());
    takingsSet_->append({dayTakings_.toDouble(), monthTakings_.toDouble()});
    // Round steps in dinars (0, 200, 400...), and a scale of 1000 DA on a day without takings
    // rather than ticks that round to the same whole number.
    takingsAxis_->setRange(
        0, std::max(1000.0, std::max(dayTakings_.toDouble(), monthTakings_.toDouble()) * 1.15));
    takingsAxis_->applyNiceNumbers();
}
