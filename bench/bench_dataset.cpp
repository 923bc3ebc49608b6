// The shared patient table on 100,000 patients: each operation of the data set beside the
// same work done with a bare QSqlQuery in the same process. Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"

#include "data/DatabaseLogin.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace {

constexpr int kPatients = 100000;
constexpr int kRuns = 7;
constexpr int kScreenRows = 40;

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& bare) {
    const double a = medianMs(ours);
    const double b = medianMs(bare);
    std::printf("%-44s %9.2f ms   bare %9.2f ms   ratio %5.2f\n", what, a, b, b > 0 ? a / b : 0);
}

// What a grid shows on its first screen: every column of the first rows.
void readScreen(db::DataSet& set, int from) {
    const QStringList fields = set.fieldNames();
    for (int row = from; row < std::min(from + kScreenRows, set.recordCount()); ++row)
        for (const QString& field : fields)
            set.valueAt(row, field);
}

void bareRows(const QSqlDatabase& handle, const QString& sql, const QVariantMap& params = {}) {
    QSqlQuery query(handle);
    db::exec(query, sql, params, nullptr);
    while (query.next())
        for (int c = 0; c < query.record().count(); ++c)
            query.value(c);
}

int bareCount(const QSqlDatabase& handle) {
    QVariant count;
    db::scalar(handle, "SELECT COUNT(*) FROM TB_PATIENT", {}, &count);
    return count.toInt();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString path = prepareBenchDatabase(kPatients);
    if (path.isEmpty())
        return 1;
    const double baseMemory = peakMemoryMiB();
    int result = 0;
    {
        db::Connection connection("bench");
        connection.setDatabase(path);
        connection.setLogin(DatabaseLogin::user(), DatabaseLogin::password());
        db::Connection other("bench-other");
        other.setDatabase(path);
        other.setLogin(DatabaseLogin::user(), DatabaseLogin::password());
        if (!connection.open() || !other.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
            return 1;
        }
        const QSqlDatabase handle = connection.handle();
        const QString firstScreen =
            QStringLiteral("SELECT * FROM TB_PATIENT ORDER BY CODE_PATIENT_INT ROWS 1 TO %1")
                .arg(kScreenRows);

        db::DataSet patients(&connection);
        patients.setTableName("TB_PATIENT");
        patients.setOrderBy("CODE_PATIENT_INT");
        // A warm-up, so that the first figure is not the file cache's.
        patients.open();
        patients.close();

        std::vector<double> ours, bare;
        for (int run = 0; run < kRuns; ++run) {
            patients.close();
            ours.push_back(timeMs([&] {
                patients.open();
                readScreen(patients, 0);
            }));
            bare.push_back(timeMs([&] {
                bareCount(handle);
                bareRows(handle, firstScreen);
            }));
        }
        std::printf("%d patients, median of %d runs\n", patients.recordCount(), kRuns);
        report("open and show the first screen", ours, bare);

        ours.clear();
        bare.clear();
        for (int run = 0; run < kRuns; ++run) {
            patients.first();
            patients.refresh(); // forget the pages read so far
            ours.push_back(timeMs([&] {
                patients.last();
                readScreen(patients, patients.recordCount() - kScreenRows);
            }));
            bare.push_back(timeMs([&] {
                bareRows(handle,
                         QStringLiteral("SELECT * FROM TB_PATIENT ORDER BY CODE_PATIENT_INT DESC "
                                        "ROWS 1 TO %1")
                             .arg(kScreenRows));
            }));
        }
        report("move to the last record (its screen)", ours, bare);

        ours.clear();
        bare.clear();
        for (int run = 0; run < kRuns; ++run) {
            patients.first();
            QVariant code;
            db::scalar(handle,
                       "SELECT CODE_PATIENT FROM TB_PATIENT ORDER BY CODE_PATIENT_INT "
                       "ROWS :n TO :n",
                       {{"n", 20000 + run * 9000}}, &code);
            ours.push_back(timeMs([&] {
                patients.locate("CODE_PATIENT", code);
                patients.value("NOM_PATIENT");
            }));
            bare.push_back(timeMs([&] {
                bareRows(handle, "SELECT * FROM TB_PATIENT WHERE CODE_PATIENT = :c", {{"c", code}});
            }));
        }
        report("locate a patient by code", ours, bare);

        ours.clear();
        bare.clear();
        for (int run = 0; run < kRuns; ++run) {
            // Another workstation registers a patient; its event makes us read again.
            db::exec(other.handle(),
                     "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                     "DATE_NAISSANCE) VALUES (:c, 'BENCH', 'EVENT', 'MASCULIN', "
                     "DATE '1990-01-01')",
                     {{"c", QStringLiteral("%1/1999").arg(run + 1)}});
            ours.push_back(timeMs([&] {
                patients.refresh();
                readScreen(patients, std::max(0, patients.currentIndex() - kScreenRows / 2));
            }));
            bare.push_back(timeMs([&] {
                bareCount(handle);
                bareRows(handle, QStringLiteral("SELECT * FROM TB_PATIENT ORDER BY "
                                                "CODE_PATIENT_INT ROWS %1 TO %2")
                                     .arg(patients.currentIndex() - kScreenRows / 2)
                                     .arg(patients.currentIndex() + kScreenRows / 2));
            }));
        }
        report("refresh after a PATIENT event", ours, bare);

        std::printf("%-44s %9.1f MiB (%.1f MiB before opening)\n",
                    "peak memory, table open and travelled", peakMemoryMiB(), baseMemory);
        result = patients.recordCount() >= kPatients ? 0 : 1;
    }
    QFile::remove(path);
    return result;
}
