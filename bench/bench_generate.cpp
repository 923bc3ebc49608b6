// How long `vireon-admin generate` takes on a fresh practice database on the embedded engine:
// 100,000 patients alone, then a whole practice of 100,000 patients over ten years with
// 500,000 consultations and all they bring, then the same practice with the access
// journal's triggers switched off on that copy, to show what the journal costs. Prints the
// figures; asserts nothing.
//
//   bench_generate [PATIENTS [CONSULTATIONS]]

#include "fixture/BenchDatabase.h"
#include "fixture/TestDatabase.h"

#include "admin/AdminTool.h"
#include "admin/PracticeGenerator.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>
#include <map>

namespace {

// Returns the single value the statement yields. On failure it prints the error and falls through,
// and the empty QVariant converts to 0, so a failed count reads as zero.
qint64 count(const QSqlDatabase& db, const QString& sql) {
    QVariant value;
    QString error;
    if (!db::scalar(db, sql, {}, &value, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return value.toLongLong();
}

// The access journal's triggers of the practice's tables, off: what a bulk load by the
// database's owner could skip. Only on this benchmark's own copy.
bool journalOff(const TestDatabase& database) {
    auto connection = database.connect("journal-off");
    // Unprepared: the block's ":N" is no placeholder.
    QSqlQuery query(connection->handle());
    // Run unprepared, as an EXECUTE BLOCK that loops over every trigger whose trimmed name ends in
    // "_TRACE" and makes each inactive with a dynamic ALTER TRIGGER. In the SQL the pattern is
    // '%\_TRACE' with ESCAPE '\', so the underscore is matched literally rather than as LIKE's
    // one-character wildcard.
    if (query.exec("EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
                   "FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE "
                   "TRIM(RDB$TRIGGER_NAME) LIKE '%\\_TRACE' ESCAPE '\\' INTO :N DO "
                   "EXECUTE STATEMENT 'ALTER TRIGGER ' || :N || ' INACTIVE'; END"))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(db::errorText(query.lastError())));
    return false;
}

// Each call builds a fresh TestDatabase, so the run with the journal and the run without it start
// from the same empty state and share no rows. Returns false on an invalid database, on a failed
// trigger switch, or when generation fails.
bool practice(const char* label, bool withJournal, int patients, qint64 consultations) {
    TestDatabase database;
    if (!database.isValid() || (!withJournal && !journalOff(database)))
        return false;
    auto connection = database.connect("practice");
    const QSqlDatabase db = connection->handle();
    // GEN_ID with an increment of 0 reads the journal generator without moving it. The same read
    // after generation gives a difference that is printed as the number of access-journal rows
    // written during the run.
    const qint64 journalBefore = count(db, "SELECT GEN_ID(GEN_TB_JOURNAL_ID, 0) FROM RDB$DATABASE");

    PracticeGenerator::Options options;
    options.years = 10;
    options.consultations = int(consultations);
    PracticeGenerator generator(20261213);
    PracticeGenerator::Summary made;
    QString error;
    // When each step's last batch was committed.
    std::map<QString, double> stepEnds;
    QElapsedTimer timer;
    timer.start();
    const bool done = generator.generate(
        db, patients, options, QDateTime(QDate(2026, 12, 12), QTime(12, 0)),
        [&](const QString& step, qint64 committed, qint64 total) {
            stepEnds[step] = timer.nsecsElapsed() / 1e9;
            // The carriage return rewrites one progress line on stderr, which keeps it apart from
            // the figures printed on stdout.
            std::fprintf(stderr, "\r%s : %lld / %lld   ", qPrintable(step), committed, total);
        },
        &made, &error);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::fprintf(stderr, "\n");
    if (!done) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    const qint64 journal =
        count(db, "SELECT GEN_ID(GEN_TB_JOURNAL_ID, 0) FROM RDB$DATABASE") - journalBefore;
    std::printf("%s\n", label);
    std::printf("  %d patients, %lld consultations, %lld prescriptions (%lld lines), %lld "
                "analyses, %lld appointments, %lld bills (%lld lines, %lld payments), %d "
                "medicines, %d doctor(s)\n",
                made.patients, made.consultations, made.prescriptions, made.prescriptionLines,
                made.analyses, made.appointments, made.bills, made.billLines, made.payments,
                made.medicinesAdded, made.doctorsAdded);
    // Each step's duration is its end time minus the previous step's end, taken in this fixed
    // order. For example, ends at 12.0, 12.5 and 80.0 s print as 12.0, 0.5 and 67.5 s. A name that
    // never reported is inserted by operator[] with 0.0.
    double previous = 0;
    for (const char* step : {"Patients", "Médicaments", "Consultations"}) {
        // The literal is UTF-8 encoded, so "Médicaments" only matches the key the callback stored
        // if it is converted with fromUtf8.
        const double end = stepEnds[QString::fromUtf8(step)];
        std::printf("  %-14s %8.1f s\n", step, end - previous);
        previous = end;
    }
    // The throughput is given twice: over the practice rows alone, and over those rows plus the
    // journal rows the triggers added in the same elapsed time.
    std::printf("  total %.1f s: %lld practice rows, %.0f rows/s; with the %lld access journal "
                "rows its triggers wrote, %.0f rows/s\n",
                seconds, made.rows(), made.rows() / seconds, journal,
                (made.rows() + journal) / seconds);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes toInt return 0.
    const int patients = argc > 1 ? QString(argv[1]).toInt() : 100000;
    // Without a second argument the consultations default to five per patient, for example 100,000
    // patients give 500,000 consultations.
    const qint64 consultations = argc > 2 ? QString(argv[2]).toLongLong() : 5LL * patients;

    {
        // The first figure times the admin tool's own generate command end to end, on a database
        // of its own that is destroyed when this block closes.
        TestDatabase database;
        if (!database.isValid())
            return 1;
        // The tool's normal output is captured in a string so it does not mix with the printed
        // figures; its errors still go to stderr.
        QString out;
        QTextStream outStream(&out);
        QTextStream err(stderr);
        AdminTool tool(outStream, err);

        QElapsedTimer timer;
        timer.start();
        const int code =
            tool.run({"generate", database.path(), "--patients", QString::number(patients)});
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (code != AdminTool::Ok)
            return code;

        QVariant stored;
        {
            auto connection = database.connect("count");
            // Counts the stored patients through a separate connection, so the printed total comes
            // from the database rather than from the tool's own report.
            db::scalar(connection->handle(), "SELECT COUNT(*) FROM TB_PATIENT", {}, &stored);
        }
        std::printf("generate %d patients (embedded): %.2f s, %.0f patients/s, %lld stored\n",
                    patients, seconds, patients / seconds, stored.toLongLong());
        std::fflush(stdout);
    }
    // The short-circuit runs the journal-off comparison only when the first practice run succeeds;
    // either failure exits with 1.
    if (!practice("whole practice, 10 years (embedded, access journal on)", true, patients,
                  consultations) ||
        !practice("whole practice, 10 years (embedded, access journal's triggers off on this "
                  "copy: for comparison only)",
                  false, patients, consultations))
        return 1;
    return 0;
}
