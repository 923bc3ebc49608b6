#include "data/BillingQueries.h"

#include "common/Amount.h"
#include "common/AmountText.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace BillingQueries {

namespace {

const char* const kFollowUpColumns =
    "SELECT CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, DATE_REGLEMENT, TOTAL, VERSEMENT, "
    "SOLDE FROM TB_SUIVI_REG";

// How often a workstation that found the consultation locked by another's creation looks
// again; the other's transaction lasts a few statements.
constexpr int kAttempts = 3;

enum class Outcome { Done, Failed, Conflict };

bool isLockConflict(const QSqlQuery& query) {
    return query.lastError().nativeErrorCode() == "-913";
}

Outcome createInTransaction(db::Connection* connection, const QVariant& codeConsultation,
                            const QVariant& codePatient, const QDate& day, bool* created,
                            QString* error) {
    const QSqlDatabase handle = connection->handle();
    bool lost = false;
    {
        QSqlQuery lock(handle);
        if (!db::exec(lock,
                      "SELECT CODE_CONSULTATION FROM TB_CONSULTATION WHERE CODE_CONSULTATION = "
                      ":code_consultation WITH LOCK",
                      {{"code_consultation", codeConsultation}}, error, &lost)) {
            if (lost)
                connection->markLost(*error);
            return isLockConflict(lock) ? Outcome::Conflict : Outcome::Failed;
        }
        // The row is locked as it is fetched: a conflict shows here, not at exec().
        if (!lock.next()) {
            if (isLockConflict(lock))
                return Outcome::Conflict;
            *error = lock.lastError().isValid()
                         ? db::errorText(lock.lastError())
                         : QStringLiteral("Cette consultation n'existe plus : un autre poste "
                                          "l'a supprimée");
            return Outcome::Failed;
        }
    }
    QVariant existing;
    if (!db::scalar(handle,
                    "SELECT FIRST 1 CODE_SUIVI_REG FROM TB_SUIVI_REG WHERE CODE_CONSULTATION = "
                    ":code_consultation",
                    {{"code_consultation", codeConsultation}}, &existing, error))
        return Outcome::Failed;
    if (existing.isValid()) {
        *created = false;
        return Outcome::Done;
    }
    qint64 key = 0;
    if (!db::nextGeneratorValue(handle, "GEN_TB_SUIVI_REG_ID", &key, error))
        return Outcome::Failed;
    if (!db::exec(handle,
                  "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
                  "DATE_REGLEMENT) VALUES (:code_suivi_reg, :code_consultation, :code_patient, "
                  ":date_reglement)",
                  {{"code_suivi_reg", key},
                   {"code_consultation", codeConsultation},
                   {"code_patient", codePatient},
                   {"date_reglement", day}},
                  error))
        return Outcome::Failed;
    *created = true;
    return Outcome::Done;
}

} // namespace

db::Statement payments() {
    return {"select tb_patient.code_patient,tb_patient.nom_patient, tb_patient.prenom_patient, "
            "tb_patient.age, tb_consultation.code_consultation, "
            "tb_consultation.date_consultation, tb_suivi_reg.date_reglement, tb_suivi_reg.total, "
            "tb_suivi_reg.versement, tb_suivi_reg.solde from tb_suivi_reg inner join tb_patient "
            "on (tb_suivi_reg.code_patient = tb_patient.code_patient) inner join "
            "tb_consultation on (tb_suivi_reg.code_consultation = "
            "tb_consultation.code_consultation)",
            {}};
}

db::Statement history(const QString& codePatient) {
    return {"select tb_suivi_reg.code_consultation, tb_suivi_reg.code_patient, tb_suivi_reg.total, "
            "tb_suivi_reg.versement, tb_suivi_reg.date_reglement, tb_suivi_reg.solde from "
            "tb_suivi_reg  where ((tb_suivi_reg.code_patient =:code_patient))",
            {{"code_patient", codePatient}}};
}

// Ordered down to the key: the bills around one found among millions are read beside it,
// never by counting rows from the first.
db::Statement followUps() {
    return {QString(kFollowUpColumns) + " ORDER BY CODE_CONSULTATION, CODE_SUIVI_REG", {}, true};
}

db::Statement followUpsOf(const QVariant& codeConsultation) {
    return {QString(kFollowUpColumns) +
                " WHERE CODE_CONSULTATION = :code_consultation ORDER BY CODE_CONSULTATION, "
                "CODE_SUIVI_REG",
            {{"code_consultation", codeConsultation}},
            true};
}

bool createFollowUp(db::Connection* connection, const QVariant& codeConsultation,
                    const QVariant& codePatient, const QDate& day, bool* created, QString* error) {
    *created = false;
    if (!connection->reconnectIfLost(error))
        return false;
    // The check and the insert belong together: another window's open transaction would
    // take them into its own fate.
    if (connection->inTransaction()) {
        *error = QStringLiteral("Des modifications en cours doivent d'abord être enregistrées");
        return false;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!connection->beginTransaction()) {
            *error = connection->lastError();
            return false;
        }
        const Outcome outcome =
            createInTransaction(connection, codeConsultation, codePatient, day, created, error);
        if (outcome == Outcome::Done) {
            if (connection->commit())
                return true;
            *error = connection->lastError();
            connection->rollback();
            *created = false;
            return false;
        }
        connection->rollback();
        *created = false;
        if (outcome == Outcome::Failed)
            return false;
    }
    *error = db::lockWaitMessage();
    return false;
}

bool sumColumn(const db::DataSet* set, const QString& field, Amount* sum, QString* problem) {
    Amount total;
    for (int row = 0; row < set->recordCount(); ++row) {
        const QVariant value = set->valueAt(row, field);
        Amount line;
        if (!AmountText::fromStored(value, &line)) {
            *problem = AmountText::notAnAmount(AmountText::stored(value));
            return false;
        }
        const std::optional<Amount> next = total.plus(line);
        if (!next) {
            *problem = QStringLiteral("Le total dépasse le plus grand montant possible "
                                      "(99999999999.9999 DA)");
            return false;
        }
        total = *next;
    }
    *sum = total;
    return true;
}

QString columnTotal(const db::DataSet* set, const QString& field) {
    if (!set || !set->isActive() || !set->hasField(field))
        return {};
    Amount sum;
    QString problem;
    return sumColumn(set, field, &sum, &problem) ? AmountText::show(sum) : QString();
}

bool setPaymentMode(db::Connection* con, const QString& mode, QString* error) {
    static const QStringList kModes{"ESPECES", "CHEQUE", "CARTE", "VIREMENT"};
    if (!kModes.contains(mode)) {
        *error = QStringLiteral("Mode de paiement inconnu : « %1 »").arg(mode);
        return false;
    }
    // Set on the connection the store goes through (scalar() reconnects first, not after).
    QVariant ignored;
    return con->scalar("SELECT RDB$SET_CONTEXT('USER_SESSION', 'MODE_PAIEMENT', :mode) FROM "
                       "RDB$DATABASE",
                       {{"mode", mode}}, &ignored, error);
}

namespace {

const char* const kPaymentsFrom =
    " from tb_suivi_reg inner join tb_patient on (tb_suivi_reg.code_patient = "
    "tb_patient.code_patient) inner join tb_consultation on (tb_suivi_reg.code_consultation = "
    "tb_consultation.code_consultation)";

// The same rows as kPaymentsFrom: a bill whose patient is gone is left out by the condition
// on its key instead of by the join. Joined this way, the server sorts a period's bills by
// number before it reads their patients, so a screen reads the patients of its own rows
// instead of one per bill of the period: each on its own page, never in the cache at a
// million.
const char* const kPaymentsListFrom =
    " from tb_suivi_reg inner join tb_consultation on (tb_suivi_reg.code_consultation = "
    "tb_consultation.code_consultation) left join tb_patient on (tb_suivi_reg.code_patient = "
    "tb_patient.code_patient)";
const char* const kPatientExists = "tb_patient.code_patient is not null";

// The filter as a WHERE clause after the conditions given, its values bound as :du and :au:
// over the day column and the unpaid condition given, those of the list or of the kept totals
// (TB_TOTAUX_REG).
QString filterWhere(const PaymentFilter& filter, const char* day, const char* unpaid,
                    QVariantMap* params, QStringList conditions = {}) {
    if (filter.from.isValid()) {
        conditions << QLatin1String(day) + " >= :du";
        (*params)["du"] = filter.from;
    }
    if (filter.to.isValid()) {
        conditions << QLatin1String(day) + " <= :au";
        (*params)["au"] = filter.to;
    }
    if (filter.unpaidOnly)
        conditions << QLatin1String(unpaid);
    return conditions.isEmpty() ? QString() : " where " + conditions.join(" and ");
}

QString paymentsWhere(const PaymentFilter& filter, QVariantMap* params) {
    return filterWhere(filter, "tb_consultation.date_consultation", "tb_suivi_reg.solde < 0",
                       params, {kPatientExists});
}

QString totalsWhere(const PaymentFilter& filter, QVariantMap* params) {
    return filterWhere(filter, "jour", "impaye = 1", params);
}

// Each stored double rounded to four decimals, then added as a scaled integer: the sum of
// the amounts shown, with no binary drift however many rows there are.
QString exactSum(const char* column) {
    return QStringLiteral("cast(coalesce(sum(cast(%1 as numeric(18, 4))), 0) as varchar(40))")
        .arg(QLatin1String(column));
}

// The one row of an aggregate, on `query`; a connection found lost is marked so.
bool readOneRow(db::Connection* connection, const QString& sql, const QVariantMap& params,
                QSqlQuery* query, QString* error) {
    bool lost = false;
    if (!db::exec(*query, sql, params, error, &lost)) {
        if (lost)
            connection->markLost(*error);
        return false;
    }
    if (!query->next()) {
        *error = db::errorText(query->lastError());
        return false;
    }
    return true;
}

bool readAmount(const QVariant& value, Amount* amount, QString* error) {
    if (const std::optional<Amount> read = Amount::parse(value.toString().toStdString())) {
        *amount = *read;
        return true;
    }
    *error = QStringLiteral("Le total dépasse le plus grand montant possible "
                            "(99999999999.9999 DA)");
    return false;
}

} // namespace

db::Statement payments(const PaymentFilter& filter) {
    db::Statement statement{
        "select tb_patient.code_patient,tb_patient.nom_patient, tb_patient.prenom_patient, "
        "tb_patient.age, tb_consultation.code_consultation, tb_consultation.date_consultation, "
        "tb_suivi_reg.date_reglement, tb_suivi_reg.total, tb_suivi_reg.versement, "
        "tb_suivi_reg.solde, tb_suivi_reg.code_suivi_reg" +
            QString(kPaymentsListFrom),
        {}};
    statement.sql += paymentsWhere(filter, &statement.params) + " order by code_suivi_reg";
    statement.orderIsUnique = true;
    // The kept totals count the listed bills exactly, as they sum them; their filter binds
    // the same :du and :au.
    statement.countSql = "select coalesce(sum(nombre), 0) from tb_totaux_reg" +
                         totalsWhere(filter, &statement.params);
    return statement;
}

bool paymentTotals(db::Connection* connection, const PaymentFilter& filter, PaymentTotals* totals,
                   QString* error) {
    // The database keeps them per consultation day and unpaid flag (TB_TOTAUX_REG): a sum of
    // a few thousand rows whatever the number of bills.
    QVariantMap params;
    const auto sum = [](const char* column) {
        return QStringLiteral("cast(coalesce(sum(%1), 0) as varchar(40))")
            .arg(QLatin1String(column));
    };
    const QString sql = "select " + sum("total") + ", " + sum("versement") + ", " + sum("solde") +
                        ", coalesce(sum(nombre), 0) from tb_totaux_reg" +
                        totalsWhere(filter, &params);
    QSqlQuery query(connection->handle());
    if (!readOneRow(connection, sql, params, &query, error))
        return false;
    PaymentTotals read;
    if (!readAmount(query.value(0), &read.total, error) ||
        !readAmount(query.value(1), &read.versement, error) ||
        !readAmount(query.value(2), &read.solde, error))
        return false;
    read.count = query.value(3).toInt();
    *totals = read;
    return true;
}

bool mergePaymentTotals(db::Connection* connection, QString* error) {
    return connection->transact(
        [&] { return connection->exec("execute procedure p_totaux_reg_tasser", {}, error); },
        error);
}

bool patientBalance(db::Connection* connection, const QVariant& codePatient, Amount* balance,
                    QString* error) {
    QVariant sum;
    if (!db::scalar(connection->handle(),
                    "select " + exactSum("tb_suivi_reg.solde") + kPaymentsFrom +
                        " where tb_suivi_reg.code_patient = :code_patient",
                    {{"code_patient", codePatient}}, &sum, error))
        return false;
    return readAmount(sum, balance, error);
}

} // namespace BillingQueries
