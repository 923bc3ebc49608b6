#pragma once

#include "common/Amount.h"
#include "db/Statement.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace db {
class Connection;
class DataSet;
} // namespace db

// The statements of the billing: the payments overview, a patient's payment history, the
// payment follow-up records and the creation of one per consultation.
namespace BillingQueries {

// Every follow-up record whose patient and consultation both exist, with the patient's names
// and age and the consultation's date. No order: the grid groups and sorts.
db::Statement payments();

// One patient's follow-up records over all consultations, in the server's order.
db::Statement history(const QString& codePatient);

// Follow-up records in the order of their consultation: all of them, or those of one
// consultation.
db::Statement followUps();
db::Statement followUpsOf(const QVariant& codeConsultation);

// Creates the follow-up record of a consultation, dated `day`, unless the consultation has
// one already (*created says which). Two workstations opening the billing of the same
// consultation at once make one record between them: the consultation's row is locked for
// the check and the insert, and a workstation that finds it taken tries again once the other
// has committed.
bool createFollowUp(db::Connection* connection, const QVariant& codeConsultation,
                    const QVariant& codePatient, const QDate& day, bool* created, QString* error);

// The exact sum of an amount column over the rows a set has read. False, with the reason in
// French, when a value is not an amount or the sum overflows.
bool sumColumn(const db::DataSet* set, const QString& field, Amount* sum, QString* problem);

// The same as the grids' footers show it; empty when the set is closed or sumColumn fails.
QString columnTotal(const db::DataSet* set, const QString& field);

// How the money of this workstation's next stored change of a bill's VERSEMENT came:
// "ESPECES", "CHEQUE", "CARTE" or "VIREMENT". The database journals that change with this
// mode, then forgets it: call it right before each store; without it the change is cash.
// Another text is refused before anything is sent.
bool setPaymentMode(db::Connection* con, const QString& mode, QString* error);

// Which bills the payments page lists: consultations from `from` to `to` (a null date leaves
// that end open), and only those still owed (SOLDE < 0) when unpaidOnly.
struct PaymentFilter {
    QDate from;
    QDate to;
    bool unpaidOnly = false;
};

// The payments statement narrowed by the filter, with each bill's CODE_SUIVI_REG, in that
// key's order: a list read in pages needs an order that gives every row one place.
db::Statement payments(const PaymentFilter& filter);

struct PaymentTotals {
    Amount total;
    Amount versement;
    Amount solde;
    int count = 0; // the bills listed
};

// The sums of TOTAL, VERSEMENT and SOLDE over the bills payments(filter) lists, and their
// count, added up by the server to the ten-thousandth (an empty value counts as zero). False with
// the reason in French on a refusal or when a sum leaves the amounts' range.
bool paymentTotals(db::Connection* connection, const PaymentFilter& filter, PaymentTotals* totals,
                   QString* error);

// Merges the rows the database added to its kept totals since the last merge, each day's
// into one, so that the footer stays a sum of a few rows. Sums do not change; a merge run
// by another workstation at the same moment makes this one fail, harmlessly.
bool mergePaymentTotals(db::Connection* connection, QString* error);

// What a patient owes or has in advance: the sum of SOLDE over all his listed bills,
// whatever the page's filters.
bool patientBalance(db::Connection* connection, const QVariant& codePatient, Amount* balance,
                    QString* error);

} // namespace BillingQueries
