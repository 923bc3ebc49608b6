// The payments page's footer on a million bills (or the number given): the server's exact
// sums over the bills listed, with no filter, a period and the unpaid only, each beside its
// floor, a bare SUM of the three columns of the bills' table alone. Prints both results too:
// the footer's figures are exact to the ten-thousandth where the bare double SUM drifts.
// Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"

#include "common/AmountText.h"
#include "common/Clock.h"
#include "data/BillingQueries.h"
#include "data/Tdm_Medic.h"
#include "db/Sql.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace {

constexpr int kRuns = 5;
constexpr int kPatients = 1000;
const QDate kToday(2026, 12, 12);

// Every patient gets the same number of consultations, one bill each, a day apart going
// back from today; one bill in three is settled.
bool generateBills(const QSqlDatabase& handle, int bills, QString* error) {
    // Run as it stands, unprepared: the block's own ":variables" are no placeholders.
    const QString block =
        QStringLiteral(
            "EXECUTE BLOCK AS "
            "DECLARE bills INTEGER = %1; DECLARE today DATE = '%2'; "
            "DECLARE patients INTEGER; DECLARE per INTEGER; DECLARE i INTEGER; "
            "DECLARE code BIGINT = 0; DECLARE p VARCHAR(9); "
            "BEGIN "
            "  SELECT COUNT(*) FROM TB_PATIENT INTO :patients; "
            "  per = (bills + patients - 1) / patients; "
            "  FOR SELECT CODE_PATIENT FROM TB_PATIENT INTO :p DO BEGIN "
            "    i = 0; "
            "    WHILE (i < per AND code < bills) DO BEGIN "
            "      code = code + 1; i = i + 1; "
            "      INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
            "        DATE_CONSULTATION, MOTIFS_CONSULTATION) "
            "        VALUES (:code, :p, :today - MOD(:code, 3650), 'CONTROLE'); "
            "      INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
            "        DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:code, :code, :p, "
            "        :today - MOD(:code, 3650), 1500.0001, "
            "        IIF(MOD(:code, 3) = 0, 1500.0001, 1000.0003), "
            "        IIF(MOD(:code, 3) = 0, 0, -499.9998)); "
            "    END "
            "  END "
            "END")
            .arg(bills)
            .arg(kToday.toString(Qt::ISODate));
    QSqlQuery query(handle);
    if (query.exec(block))
        return true;
    *error = db::errorText(query.lastError());
    return false;
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& bare) {
    const double a = medianMs(ours);
    const double b = medianMs(bare);
    std::printf("%-40s %9.1f ms   floor %9.1f ms   ratio %5.2f\n", what, a, b, b > 0 ? a / b : 0);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::set(QDateTime(kToday, QTime(9, 0)));
    const int bills = argc > 1 ? QString(argv[1]).toInt() : 1000000;
    const QString path = prepareBenchDatabase(kPatients);
    if (path.isEmpty())
        return 1;
    Tdm_Medic module;
    if (!openBenchModule(module, path))
        return 1;
    db::Connection* connection = module.con_vireon;
    const QSqlDatabase handle = connection->handle();
    QString error;
    std::fprintf(stderr, "generating %d bills...\n", bills);
    const double made = timeMs([&] {
        if (!generateBills(handle, bills, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    });
    std::fprintf(stderr, "generated in %.1f s\n", made / 1000);

    const QString floorSql = "SELECT SUM(TOTAL), SUM(VERSEMENT), SUM(SOLDE) FROM TB_SUIVI_REG%1";
    struct Case {
        const char* name;
        BillingQueries::PaymentFilter filter;
        QString floorWhere;
    };
    const Case cases[] = {
        {"footer, every bill", {}, {}},
        {"footer, consultations of a year",
         {kToday.addYears(-1), kToday, false},
         " WHERE DATE_REGLEMENT BETWEEN '2025-12-12' AND '2026-12-12'"},
        {"footer, unpaid only", {{}, {}, true}, " WHERE SOLDE < 0"},
    };
    std::printf("%d bills of %d patients\n", bills, kPatients);
    for (const Case& c : cases) {
        std::vector<double> ours, bare;
        BillingQueries::PaymentTotals totals;
        QList<QVariant> floorSums;
        for (int run = 0; run < kRuns; ++run) {
            ours.push_back(timeMs([&] {
                if (!BillingQueries::paymentTotals(connection, c.filter, &totals, &error))
                    std::fprintf(stderr, "%s\n", qPrintable(error));
            }));
            bare.push_back(timeMs([&] {
                QSqlQuery query(handle);
                if (!db::exec(query, floorSql.arg(c.floorWhere), {}, &error) || !query.next())
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                floorSums = {query.value(0), query.value(1), query.value(2)};
            }));
        }
        report(c.name, ours, bare);
        std::printf("    footer %s | %s | %s\n    bare   %s | %s | %s\n",
                    qPrintable(AmountText::show(totals.total)),
                    qPrintable(AmountText::show(totals.versement)),
                    qPrintable(AmountText::show(totals.solde)),
                    qPrintable(QString::number(floorSums.value(0).toDouble(), 'f', 6)),
                    qPrintable(QString::number(floorSums.value(1).toDouble(), 'f', 6)),
                    qPrintable(QString::number(floorSums.value(2).toDouble(), 'f', 6)));
    }
    return 0;
}
