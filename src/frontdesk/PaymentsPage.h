#pragma once

#include "common/Amount.h"
#include "data/BillingQueries.h"

#include <QVariant>
#include <QWidget>

#include <optional>

class FrontDesk;
class QCheckBox;
class QDateEdit;
class QLabel;
class QTimer;
class QToolBar;
class QToolButton;
class Tdm_Medic;
class QBarSet;
class QChartView;
class QValueAxis;
namespace db {
class DataSource;
}
namespace ui {
class DataGrid;
}

// "GESTION DES REGLEMENTS": every billed consultation with what was billed, paid and still
// owed, grouped by the patient's last name with the sums below, and a chart of the day's and
// the month's takings. The list is the frame's work query; the frame opens the billing window
// when a row is double-clicked. Filters narrow the list to a period of consultations and to
// the bills still owed; the sums follow them and come from the server, whatever has been
// read of the list. The current row's patient's whole balance is shown beside them.
class PaymentsPage : public QWidget {
    Q_OBJECT
public:
    PaymentsPage(FrontDesk* frame, QWidget* sheet);

    // Another workstation's bill ("FACTURE") refreshes the list while it is shown.
    void attachDataModule(Tdm_Medic* module);

    // Gives the work query the payments statement and opens it, on the bill it was on.
    void load();
    // What the filters ask for now.
    BillingQueries::PaymentFilter filter() const;
    void RzToolButton1Click();
    void cxgrdbtblvw1CellDblClick(int row);
    void dm_MedicInvoicesChanged();

    // What the chart shows: payments of follow-up records dated today, and this month.
    Amount dayTakings() const { return dayTakings_; }
    Amount monthTakings() const { return monthTakings_; }

signals:
    // The row's consultation and patient, to bill.
    void billingRequested(const QVariant& codeConsultation, const QVariant& codePatient);

private:
    void bindData();
    void hideColumns();
    void updateChart();
    bool updateTotals();
    void updatePatientBalance();
    QVariant footerSum(const QString& field) const;

    FrontDesk* frame_;
    db::DataSource* ds1 = nullptr;
    Amount dayTakings_;
    Amount monthTakings_;
    // The server's sums for the list as filtered; unknown after a refusal.
    std::optional<BillingQueries::PaymentTotals> totals_;
    QVariant balancePatient_; // whose balance lbl_SoldePatient shows
    QTimer* periodTimer_ = nullptr;

    QToolBar* RzToolbar2 = nullptr;
    QToolButton* RzToolButton1 = nullptr;
    QCheckBox* chk_Periode = nullptr;
    QDateEdit* dt_Du = nullptr;
    QDateEdit* dt_Au = nullptr;
    QCheckBox* chk_Impayes = nullptr;
    QLabel* lbl_SoldePatient = nullptr;
    ui::DataGrid* cxGrid2 = nullptr;
    QChartView* cht_Recettes = nullptr;
    QBarSet* takingsSet_ = nullptr;
    QValueAxis* takingsAxis_ = nullptr;
};
