// The shared patient table on 100,000 patients (or the number given): each operation of the
// data set beside its floor, the rows it must show read by a bare QSqlQuery through the same
// index in the same process, and beside the same rows read after counting them, as the data set
// did before it learnt to count later. Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"

#include "data/DatabaseLogin.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace {

// Each figure printed is the median of this many timed runs, so a single slow run does not move
// it.
constexpr int kRuns = 7;
// The rows one grid screen shows; the bare statements' ROWS clauses and readScreen both use it, so
// both sides read the same number of rows.
constexpr int kScreenRows = 40;

// Prints one line per operation: the data set's median, the floor's median, their ratio and the
// median of reading after counting. The ratio is printed as 0 when the floor's median is 0 rather
// than dividing by it; 6.0 ms beside a 2.0 ms floor prints ratio 3.00.
void report(const char* what, const std::vector<double>& ours, const std::vector<double>& floor,
            const std::vector<double>& counted) {
    const double a = medianMs(ours);
    const double b = medianMs(floor);
    std::printf("%-40s %8.2f ms   floor %7.2f ms   ratio %6.2f   counting first %8.2f ms\n", what,
                a, b, b > 0 ? a / b : 0, medianMs(counted));
}

// A user's pause between two actions: what the counter was doing comes in.
void settle(db::DataSet& set) {
    QElapsedTimer waited;
    waited.start();
    // Stops when both the count and the current position are known, or after 10 seconds whatever
    // they are; waiting in slices of at most 50 ms lets the counter's results be delivered without
    // spinning, and keeps its work out of the next timed step.
    while ((!set.isCountKnown() || !set.isPositionKnown()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// What a grid shows on its first screen: every column of the first rows.
void readScreen(db::DataSet& set, int from) {
    // The values are read and thrown away: reading them makes the data set fetch every cell of the
    // screen, as a grid would.
    const QStringList fields = set.fieldNames();
    // The bound is the smaller of a screen and the rows the data set reports: from 99,960 on
    // 100,000 rows it reads rows 99,960 to 99,999.
    for (int row = from; row < std::min(from + kScreenRows, set.recordCount()); ++row)
        for (const QString& field : fields)
            set.valueAt(row, field);
}

// The floor: every value of every row is read, so the bare side fetches as much as the data set's
// screen does.
void bareRows(const QSqlDatabase& handle, const QString& sql, const QVariantMap& params = {}) {
    QSqlQuery query(handle);
    db::exec(query, sql, params, nullptr);
    // The column count is taken once from the result's record, before the rows are walked.
    const int columns = query.record().count();
    while (query.next())
        for (int c = 0; c < columns; ++c)
            query.value(c);
}

// The whole table's count, the step a screen used to wait for before its rows were read.
int bareCount(const QSqlDatabase& handle) {
    QVariant count;
    db::scalar(handle, "SELECT COUNT(*) FROM TB_PATIENT", {}, &count);
    return count.toInt();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The patient count comes from the first argument, or 100,000 without one.
    const int kPatients = argc > 1 ? QString(argv[1]).toInt() : 100000;
    // An empty path means the bench database could not be prepared, and the program ends with
    // status 1.
    const QString path = prepareBenchDatabase(kPatients);
    if (path.isEmpty())
        return 1;
    // Memory before any connection is opened, printed at the end beside the peak.
    const double baseMemory = peakMemoryMiB();
    int result = 0;
    {
        db::Connection connection("bench");
        connection.setDatabase(path);
        connection.setLogin(DatabaseLogin::user(), DatabaseLogin::password());
        // A second connection to the same file, used later as another workstation that inserts a
        // patient whose event reaches the data set.
        db::Connection other("bench-other");
        other.setDatabase(path);
        other.setLogin(DatabaseLogin::user(), DatabaseLogin::password());
        if (!connection.open() || !other.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
            return 1;
        }
        // The bare statements run on the data set's own connection, so both sides share one
        // process and one attachment.
        const QSqlDatabase handle = connection.handle();
        // ROWS 1 TO 40 in key order: the first screen the data set shows after opening.
        const QString firstScreen =
            QStringLiteral("SELECT * FROM TB_PATIENT ORDER BY CODE_PATIENT_INT ROWS 1 TO %1")
                .arg(kScreenRows);

        db::DataSet patients(&connection);
        patients.setTableName("TB_PATIENT");
        // The same order as the bare statements, so both read through the same index.
        patients.setOrderBy("CODE_PATIENT_INT");
        // A warm-up, so that the first figure is not the file cache's.
        patients.open();
        // Closed after the warm-up so that every timed run starts from a closed data set.
        patients.close();

        std::vector<double> ours, bare, counted;
        // In each run the data set is timed first, then allowed to settle so its background count
        // has finished before the bare statements are timed.
        for (int run = 0; run < kRuns; ++run) {
            patients.close();
            ours.push_back(timeMs([&] {
                patients.open();
                readScreen(patients, 0);
            }));
            settle(patients);
            bare.push_back(timeMs([&] { bareRows(handle, firstScreen); }));
            counted.push_back(timeMs([&] {
                bareCount(handle);
                bareRows(handle, firstScreen);
            }));
        }
        // After the last settle the count is known, so this prints the table's full row count.
        std::printf("%d patients, median of %d runs\n", patients.recordCount(), kRuns);
        report("open and show the first screen", ours, bare, counted);

        // Descending order with ROWS 1 TO 40 reads the last screen through the same index, the
        // floor of moving to the last record.
        const QString lastScreen =
            QStringLiteral("SELECT * FROM TB_PATIENT ORDER BY CODE_PATIENT_INT DESC ROWS 1 TO %1")
                .arg(kScreenRows);
        ours.clear();
        bare.clear();
        counted.clear();
        for (int run = 0; run < kRuns; ++run) {
            patients.first();
            // The refresh comes after moving to the first record, so last() has to fetch its pages
            // again rather than find them in memory.
            patients.refresh(); // forget the pages read so far
            settle(patients);
            ours.push_back(timeMs([&] {
                patients.last();
                // With 100,000 rows the screen read starts at 99,960, the last 40 rows.
                readScreen(patients, patients.recordCount() - kScreenRows);
            }));
            bare.push_back(timeMs([&] { bareRows(handle, lastScreen); }));
            counted.push_back(timeMs([&] {
                bareCount(handle);
                bareRows(handle, lastScreen);
            }));
        }
        report("move to the last record (its screen)", ours, bare, counted);

        // The floor of a locate is the bare key look-up; counting first counts the rows before
        // the patient, as locate did.
        ours.clear();
        bare.clear();
        counted.clear();
        std::vector<double> screen;
        for (int run = 0; run < kRuns; ++run) {
            patients.first();
            settle(patients);
            QVariant code;
            QVariant number;
            // A different position in each run: with 100,000 patients, run 0 takes 20,000 and run
            // 6 takes 20,000 + 6 × 9,090 = 74,540, still inside the table.
            const int at = kPatients / 5 + run * (kPatients / 11);
            // ROWS :n TO :n returns the one row at that position in key order, whose code is then
            // located.
            db::scalar(handle,
                       "SELECT CODE_PATIENT FROM TB_PATIENT ORDER BY CODE_PATIENT_INT "
                       "ROWS :n TO :n",
                       {{"n", at}}, &code);
            // The patient's integer key, which the bare screen and count statements below start
            // from.
            db::scalar(handle, "SELECT CODE_PATIENT_INT FROM TB_PATIENT WHERE CODE_PATIENT = :c",
                       {{"c", code}}, &number);
            ours.push_back(timeMs([&] {
                patients.locate("CODE_PATIENT", code);
                // The screen is centred on the found row and clamped at 0: at index 20,000 it
                // reads rows 19,980 to 20,019.
                readScreen(patients, std::max(0, patients.currentIndex() - kScreenRows / 2));
            }));
            bare.push_back(timeMs([&] {
                bareRows(handle, "SELECT * FROM TB_PATIENT WHERE CODE_PATIENT = :c", {{"c", code}});
            }));
            // A separate figure: the key look-up plus the screen that follows it, the bare
            // counterpart of locating and then showing the screen.
            screen.push_back(timeMs([&] {
                bareRows(handle, "SELECT * FROM TB_PATIENT WHERE CODE_PATIENT = :c", {{"c", code}});
                bareRows(handle,
                         QStringLiteral("SELECT * FROM TB_PATIENT WHERE CODE_PATIENT_INT >= :n "
                                        "ORDER BY CODE_PATIENT_INT ROWS 1 TO %1")
                             .arg(kScreenRows),
                         {{"n", number}});
            }));
            counted.push_back(timeMs([&] {
                bareRows(handle, "SELECT * FROM TB_PATIENT WHERE CODE_PATIENT = :c", {{"c", code}});
                bareRows(handle, "SELECT COUNT(*) FROM TB_PATIENT WHERE CODE_PATIENT_INT < :n",
                         {{"n", number}});
            }));
        }
        report("locate a patient by code (its screen)", ours, bare, counted);
        std::printf("%-40s %8.2f ms\n", "  the key and its screen, bare", medianMs(screen));
        settle(patients);

        ours.clear();
        bare.clear();
        counted.clear();
        for (int run = 0; run < kRuns; ++run) {
            settle(patients);
            QVariant number;
            // The current patient's integer key, from which the bare screen around it is read.
            db::scalar(handle, "SELECT CODE_PATIENT_INT FROM TB_PATIENT WHERE CODE_PATIENT = :c",
                       {{"c", patients.value("CODE_PATIENT")}}, &number);
            // Another workstation registers a patient; its event makes us read again.
            db::exec(other.handle(),
                     "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                     "DATE_NAISSANCE) VALUES (:c, 'BENCH', 'EVENT', 'MASCULIN', "
                     "DATE '1990-01-01')",
                     {{"c", QStringLiteral("%1/1999").arg(run + 1)}});
            // The refresh follows the other connection's insert, so the data set reads again
            // around its current record.
            ours.push_back(timeMs([&] {
                patients.refresh();
                readScreen(patients, std::max(0, patients.currentIndex() - kScreenRows / 2));
            }));
            // One screen around the current key, through the index both ways.
            bare.push_back(timeMs([&] {
                // Twenty rows below the key in descending order, then twenty from the key up: one
                // screen around the current record, each half through the index.
                bareRows(handle,
                         QStringLiteral("SELECT * FROM TB_PATIENT WHERE CODE_PATIENT_INT < :n "
                                        "ORDER BY CODE_PATIENT_INT DESC ROWS 1 TO %1")
                             .arg(kScreenRows / 2),
                         {{"n", number}});
                bareRows(handle,
                         QStringLiteral("SELECT * FROM TB_PATIENT WHERE CODE_PATIENT_INT >= :n "
                                        "ORDER BY CODE_PATIENT_INT ROWS 1 TO %1")
                             .arg(kScreenRows / 2),
                         {{"n", number}});
            }));
            // The old way: count the table, then read a ROWS range around the current index, for
            // example ROWS 19,980 TO 20,020 at index 20,000.
            counted.push_back(timeMs([&] {
                bareCount(handle);
                bareRows(handle, QStringLiteral("SELECT * FROM TB_PATIENT ORDER BY "
                                                "CODE_PATIENT_INT ROWS %1 TO %2")
                                     .arg(patients.currentIndex() - kScreenRows / 2)
                                     .arg(patients.currentIndex() + kScreenRows / 2));
            }));
        }
        report("refresh after a PATIENT event", ours, bare, counted);

        std::printf("%-44s %9.1f MiB (%.1f MiB before opening)\n",
                    "peak memory, table open and travelled", peakMemoryMiB(), baseMemory);
        // The exit status is 1 when the data set ends with fewer rows than the patients prepared;
        // the inserted patients only add to that count.
        result = patients.recordCount() >= kPatients ? 0 : 1;
    }
    // The file is removed only after the block above has destroyed the data set and both
    // connections.
    QFile::remove(path);
    return result;
}
