/*
 * Reads the payment journal TB_VERSEMENT for the cash pages: the takings of the server's day and
 * month, the rows of a span of days, and their sums in all, by mode and by user. Every query goes
 * through read, which reconnects a lost connection, runs a fresh forward-only query and hands each
 * row to a callback. Amounts leave the server already turned into whole ten-thousandths as BIGINT,
 * and amountOf makes them Amount values. period and kInPeriod share one half-open window of
 * stamps, and totals runs three reads in turn, stopping at the first that fails.
 */
#include "data/CashJournal.h"

#include "db/Connection.h"
#include "db/Sql.h"

#include <QSqlQuery>
#include <QVariantMap>

#include <functional>

namespace CashJournal {

namespace {

// NUMERIC(18, 4) reaches the client as a double; its count of ten-thousandths does not.
const char* const kUnits = "CAST(%1 * 10000 AS BIGINT)";

// Wraps an SQL expression so the server sends its count of ten-thousandths: units("V.MONTANT")
// gives "CAST(V.MONTANT * 10000 AS BIGINT)", so an amount of 12.5 arrives as 125000.
QString units(const QString& expression) {
    return QString::fromLatin1(kUnits).arg(expression);
}

// A null value reads as 0 units, and a count that Amount::fromUnits refuses falls back to a
// default Amount instead of failing the read.
Amount amountOf(const QVariant& value) {
    return Amount::fromUnits(value.toLongLong()).value_or(Amount());
}

// A fresh query per read (a prepared SELECT keeps its old snapshot), on a connection that
// reconnects if it was lost and says so if it is lost now.
bool read(db::Connection* connection, const QString& sql, const QVariantMap& params,
          const std::function<void(const QSqlQuery&)>& row, QString* error) {
    // The connection is brought back before its handle is used; if that fails, error already holds
    // why and nothing is run.
    if (!connection->reconnectIfLost(error))
        return false;
    QSqlQuery query(connection->handle());
    query.setForwardOnly(true);
    bool lost = false;
    if (!db::exec(query, sql, params, error, &lost)) {
        // Only a failure that db::exec reports as a lost link marks the connection, so the next
        // read reconnects; an SQL error leaves it as it is.
        if (lost)
            connection->markLost(*error);
        return false;
    }
    // Each row goes to the callback in the server's order; a query with no rows succeeds without
    // calling it.
    while (query.next())
        row(query);
    return true;
}

// The end is the start of the day after `to`, and kInPeriod keeps >= debut and < fin, so the whole
// last day counts: from 1 March to 31 March gives 1 March 00:00 up to, but not including, 1 April
// 00:00.
QVariantMap period(const QDate& from, const QDate& to) {
    return {{"debut", from.startOfDay()}, {"fin", to.addDays(1).startOfDay()}};
}

const char* const kInPeriod = " WHERE V.DATE_VERSEMENT >= :debut AND V.DATE_VERSEMENT < :fin";

// column is pasted into the SQL, so it must be an expression on V; GROUP BY 1 ORDER BY 1 gives one
// sum per distinct value, in the order of the values. A null value becomes an empty name.
bool sumsBy(db::Connection* connection, const QString& column, const QDate& from, const QDate& to,
            std::vector<std::pair<QString, Amount>>* sums, QString* error) {
    sums->clear();
    return read(
        connection,
        "SELECT " + column + ", " + units("SUM(V.MONTANT)") + " FROM TB_VERSEMENT V" + kInPeriod +
            " GROUP BY 1 ORDER BY 1",
        period(from, to),
        [sums](const QSqlQuery& q) {
            sums->emplace_back(q.value(0).toString().trimmed(), amountOf(q.value(1)));
        },
        error);
}

} // namespace

// The window runs from the first of the server's month (on the 17th, CURRENT_DATE moved back 16
// days) to before tomorrow; the day's sum keeps only stamps from CURRENT_DATE on, and COALESCE
// gives 0 when there are no rows. Both outputs are zeroed first, so a failed read leaves zeros.
bool takings(db::Connection* connection, Amount* day, Amount* month, QString* error) {
    *day = Amount();
    *month = Amount();
    // The server's day: the journal's stamps are its clock's.
    return read(
        connection,
        "SELECT " + units("COALESCE(SUM(IIF(V.DATE_VERSEMENT >= CURRENT_DATE, V.MONTANT, 0)), 0)") +
            ", " + units("COALESCE(SUM(V.MONTANT), 0)") +
            " FROM TB_VERSEMENT V WHERE V.DATE_VERSEMENT >= "
            "DATEADD(1 - EXTRACT(DAY FROM CURRENT_DATE) DAY TO CURRENT_DATE) "
            "AND V.DATE_VERSEMENT < DATEADD(1 DAY TO CURRENT_DATE)",
        {},
        [day, month](const QSqlQuery& q) {
            *day = amountOf(q.value(0));
            *month = amountOf(q.value(1));
        },
        error);
}

bool entries(db::Connection* connection, const QDate& from, const QDate& to,
             std::vector<Entry>* rows, QString* error) {
    rows->clear();
    // The inner join on TB_SUIVI_REG lists only rows whose bill exists; the left join on
    // TB_PATIENT keeps a bill without a patient, whose joined name is null and reads as empty.
    // Rows with the same stamp follow the order of their codes.
    return read(
        connection,
        "SELECT V.CODE_VERSEMENT, V.DATE_VERSEMENT, V.CODE_SUIVI_REG, " + units("V.MONTANT") +
            ", V.MODE_PAIEMENT, V.UTILISATEUR, V.POSTE, V.REPORT, "
            "TRIM(P.NOM_PATIENT || ' ' || P.PRENOM_PATIENT) FROM TB_VERSEMENT V "
            "JOIN TB_SUIVI_REG S ON S.CODE_SUIVI_REG = V.CODE_SUIVI_REG "
            "LEFT JOIN TB_PATIENT P ON P.CODE_PATIENT = S.CODE_PATIENT" +
            kInPeriod + " ORDER BY V.DATE_VERSEMENT, V.CODE_VERSEMENT",
        period(from, to),
        [rows](const QSqlQuery& q) {
            Entry entry;
            entry.code = q.value(0).toLongLong();
            entry.when = q.value(1).toDateTime();
            entry.bill = q.value(2).toLongLong();
            entry.amount = amountOf(q.value(3));
            entry.mode = q.value(4).toString().trimmed();
            entry.user = q.value(5).toString().trimmed();
            entry.workstation = q.value(6).toString().trimmed();
            // A non-zero REPORT marks a row brought forward.
            entry.broughtForward = q.value(7).toInt() != 0;
            entry.patient = q.value(8).toString().trimmed();
            rows->push_back(entry);
        },
        error);
}

bool totals(db::Connection* connection, const QDate& from, const QDate& to, Totals* totals,
            QString* error) {
    *totals = Totals();
    // The three reads run in order and && stops at the first failure; the lists not reached stay
    // as the reset left them, empty.
    return read(
               connection,
               "SELECT " + units("COALESCE(SUM(V.MONTANT), 0)") + ", COUNT(*) FROM TB_VERSEMENT V" +
                   kInPeriod,
               period(from, to),
               [totals](const QSqlQuery& q) {
                   totals->total = amountOf(q.value(0));
                   totals->count = q.value(1).toInt();
               },
               error) &&
           sumsBy(connection, "V.MODE_PAIEMENT", from, to, &totals->byMode, error) &&
           sumsBy(connection, "V.UTILISATEUR", from, to, &totals->byUser, error);
}

} // namespace CashJournal
