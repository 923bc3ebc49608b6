// The access journal on 10 million events (or the number given): each filter screen of
// "Journal des accès" as the window reads it (the data set's first screen), beside its
// floor, the same first rows read by a bare QSqlQuery with the same statement. The events
// are generated in the database itself and the file is kept beside the template for the next
// run. Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"
#include "fixture/TestDatabase.h"

#include "data/DatabaseLogin.h"
#include "data/JournalQueries.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace {

// Each screen's figure is the median of this many runs.
constexpr int kRuns = 7;
// A screen is the first 40 rows, both for the window's data set and for the bare query's FIRST
// clause.
constexpr int kScreenRows = 40;
// Events are inserted 250,000 per committed transaction, so 10,000,000 events take 40 blocks.
constexpr int kBlock = 250000;

// These indexes are made inactive before the load and reactivated after it, in this same order.
const char* const kIndexes[] = {"IX_JOURNAL_DATE", "IX_JOURNAL_PATIENT", "IX_JOURNAL_UTILISATEUR",
                                "IX_JOURNAL_NATURE", "IX_JOURNAL_UTILISATEUR_NATURE"};

// Five years of a busy practice, oldest first, about one event every 16 seconds: eight users,
// 100,000 patients (9,000 a year, as their codes number them), reads far more often than
// changes.
const char* const kGenerate =
    "EXECUTE BLOCK AS "
    "DECLARE PREMIER BIGINT = %1; DECLARE NOMBRE INTEGER = %2; DECLARE TOTAL BIGINT = %3; "
    "DECLARE I BIGINT; DECLARE K INTEGER; DECLARE N VARCHAR(16); DECLARE P VARCHAR(9); "
    "BEGIN "
    "  RDB$SET_CONTEXT('USER_TRANSACTION', 'JOURNAL_ECRITURE', '1'); "
    "  I = PREMIER; "
    "  WHILE (I < PREMIER + NOMBRE) DO BEGIN "
    "    K = MOD(I * 7, 200); "
    "    N = CASE WHEN K < 80 THEN 'CONSULTATION' WHEN K < 130 THEN 'MODIFICATION' "
    "      WHEN K < 160 THEN 'CREATION' WHEN K < 176 THEN 'IMPRESSION' "
    "      WHEN K < 192 THEN 'CONNEXION' WHEN K < 195 THEN 'SUPPRESSION' "
    "      WHEN K < 197 THEN 'EXPORT_PDF' WHEN K < 199 THEN 'ECHEC_CONNEXION' "
    "      ELSE 'DROITS' END; "
    "    P = IIF(N IN ('CONNEXION', 'ECHEC_CONNEXION', 'DROITS'), NULL, "
    "      (MOD(MOD(I * 7919, 100000), 9000) + 1) || '/' || (2015 + MOD(I * 7919, 100000) / "
    "9000)); "
    "    INSERT INTO TB_JOURNAL (CODE_JOURNAL, DATE_EVENEMENT, UTILISATEUR, PROFIL, POSTE, "
    "      CONNEXION, NATURE, TABLE_NOM, CLE, CODE_PATIENT, DETAIL) VALUES (:I, "
    "      DATEADD(CAST(:I * 157680000.0 / :TOTAL AS BIGINT) SECOND TO TIMESTAMP "
    "'2021-12-01 08:00:00'), "
    "      DECODE(MOD(:I, 8), 0, 'SECRETAIRE', 1, 'DOCTEUR', 2, 'ACCUEIL', 3, 'DR_MARTIN', "
    "        4, 'DR_HADDAD', 5, 'ASSISTANT', 6, 'REMPLACANT', 'ADMINISTRATEUR'), "
    "      DECODE(MOD(:I, 8), 0, 'SECRETAIRE', 2, 'SECRETAIRE', 5, 'ASSISTANT', "
    "        7, 'ADMINISTRATEUR', 'MEDECIN'), "
    "      '192.168.1.' || MOD(:I, 8), :I / 40, :N, "
    "      IIF(:P IS NULL, NULL, 'TB_PATIENT'), :P, :P, "
    "      IIF(:N = 'MODIFICATION', 'ADRESSE : 12 RUE DES ORANGERS → 3 BOULEVARD DU FRONT DE "
    "MER', NULL)); "
    "    I = I + 1; "
    "  END "
    "END";

// Loads the events into a copy of the template in order: indexes off, first free code read, blocks
// inserted and committed, indexes back on, generator advanced. Any failing step stops the build,
// fills the error and returns false.
bool build(const QString& path, qint64 events, QString* error) {
    db::Connection connection("bench-journal-generate");
    connection.setDatabase(path);
    connection.setLogin(DatabaseLogin::user(), DatabaseLogin::password());
    if (!connection.open()) {
        *error = connection.lastError();
        return false;
    }
    // The events go in faster without their indexes, which are then built in one sort each.
    // DDL is done, or refused, at commit: each in a transaction of its own.
    auto alter = [&](const char* index, const char* state) {
        return connection.transact(
            [&] {
                return connection.exec(QStringLiteral("ALTER INDEX %1 %2").arg(index, state), {},
                                       error);
            },
            error);
    };
    for (const char* index : kIndexes)
        if (!alter(index, "INACTIVE"))
            return false;
    QVariant first;
    // The first code is one past the highest existing code, or 1 on an empty table, so generated
    // events never reuse a code already in the journal.
    if (!connection.scalar("SELECT COALESCE(MAX(CODE_JOURNAL), 0) + 1 FROM TB_JOURNAL", {}, &first,
                           error))
        return false;
    QElapsedTimer clock;
    clock.start();
    for (qint64 done = 0; done < events; done += kBlock) {
        // The last block takes only what remains. For example, 10,600,000 events give 42 full
        // blocks and a final block of 100,000.
        const qint64 count = std::min<qint64>(kBlock, events - done);
        // Run as it is, not prepared: the block's own variables are not the driver's
        // placeholders. One transaction per block, committed.
        const bool ok = connection.transact(
            [&] {
                QSqlQuery block(connection.handle());
                // %1 is this block's first code, %2 its size, and %3 one past the last code of the
                // whole load. The block dates each event at code / %3 of 157,680,000 seconds after
                // its start timestamp, so dates rise with codes across blocks; code %3 / 2 lands
                // 78,840,000 s in.
                if (block.exec(QString::fromLatin1(kGenerate)
                                   .arg(first.toLongLong() + done)
                                   .arg(count)
                                   .arg(first.toLongLong() + events)))
                    return true;
                *error = db::errorText(block.lastError());
                return false;
            },
            error);
        if (!ok)
            return false;
        // The carriage return keeps the progress on one stderr line, with the elapsed seconds
        // since the first block.
        std::fprintf(stderr, "\r%lld / %lld événements (%.0f s)", done + count, events,
                     clock.elapsed() / 1000.0);
    }
    std::fprintf(stderr, "\n");
    // Reactivating an index rebuilds it over all the rows now in the table, one build per index.
    for (const char* index : kIndexes)
        if (!alter(index, "ACTIVE"))
            return false;
    QVariant ignored;
    // GEN_ID advances the journal generator by one past the last code written. From any starting
    // value of zero or more, its next values then lie beyond every generated event.
    if (!connection.scalar(QStringLiteral("SELECT GEN_ID(GEN_TB_JOURNAL_ID, %1) FROM RDB$DATABASE")
                               .arg(first.toLongLong() + events),
                           {}, &ignored, error))
        return false;
    std::fprintf(stderr, "Base du journal prête en %.0f s\n", clock.elapsed() / 1000.0);
    return true;
}

// Caches one database per event count, named after that count, in the template's folder. It is
// rebuilt when missing or older than the template. Returns an empty string on failure, with the
// error set.
QString journalDatabase(qint64 events, QString* error) {
    const QString folder = QFileInfo(TestDatabase::templatePath()).absolutePath();
    const QString cached = folder + QStringLiteral("/bench-journal-%1.fdb").arg(events);
    // The build goes into a ".part" file and is renamed only after success, so an interrupted or
    // failed build never leaves a file that passes the existence check.
    const QString building = cached + ".part";
    if (!QFileInfo::exists(cached) ||
        QFileInfo(cached).lastModified() < QFileInfo(TestDatabase::templatePath()).lastModified()) {
        QFile::remove(cached);
        QFile::remove(building);
        std::fprintf(stderr, "Génération de %lld événements dans %s\n", events, qPrintable(cached));
        if (!QFile::copy(TestDatabase::templatePath(), building)) {
            *error = "Impossible de copier la base modèle";
            return {};
        }
        // Makes the copy readable and writable by its owner, which the build's writes need.
        QFile::setPermissions(building, QFile::ReadOwner | QFile::WriteOwner);
        if (!build(building, events, error))
            return {};
        QFile::rename(building, cached);
    }
    return cached;
}

// The first rows as a bare query reads them: the same statement, the screen's rows only.
void bareScreen(const QSqlDatabase& handle, const db::Statement& statement) {
    QSqlQuery query(handle);
    query.setForwardOnly(true);
    // Every "SELECT " in the statement text gets the FIRST 40 prefix, so the bare query fetches at
    // most one screen of rows.
    const QString sql =
        QString(statement.sql)
            .replace(QLatin1String("SELECT "), QStringLiteral("SELECT FIRST %1 ").arg(kScreenRows));
    // Errors are not reported here, so a failing statement shows up only as a short timing.
    if (!db::exec(query, sql, statement.params, nullptr))
        return;
    const int columns = query.record().count();
    // Reads every column of every fetched row, so the floor pays the same fetch and value
    // conversion as the window's data set.
    while (query.next())
        for (int c = 0; c < columns; ++c)
            query.value(c);
}

struct Screen {
    const char* name;
    JournalQueries::Filter filter;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Defaults to 10,000,000 events. The count also names the cached file, so each count keeps a
    // file of its own.
    const qint64 events = argc > 1 ? QString(argv[1]).toLongLong() : 10000000;
    QString error;
    const QString path = journalDatabase(events, &error);
    if (path.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    db::Connection connection("bench-journal");
    connection.setDatabase(path);
    connection.setLogin(DatabaseLogin::user(), DatabaseLogin::password());
    if (!connection.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(connection.lastError()));
        return 1;
    }
    const QSqlDatabase handle = connection.handle();
    QVariant total;
    // The highest code is printed beside the count; with an empty table before the load the two
    // are equal.
    db::scalar(handle, "SELECT MAX(CODE_JOURNAL) FROM TB_JOURNAL", {}, &total);

    const QDate month(2024, 6, 1);
    const QDate monthEnd(2024, 6, 30);
    const QDate day(2024, 6, 14);
    // The filters are given positionally as patient code, user, kind, first day and last day.
    // ARCHIVAGE is never among the generated kinds, so the last two screens time a search that
    // finds no row.
    const std::vector<Screen> screens{
        {"newest first, no filter", {}},
        {"patient", {"4242/2024", {}, {}, {}, {}}},
        {"user", {{}, "DR_HADDAD", {}, {}, {}}},
        {"kind (failed logins, rare)", {{}, {}, "ECHEC_CONNEXION", {}, {}}},
        {"kind (reads, frequent)", {{}, {}, "CONSULTATION", {}, {}}},
        {"period (a month)", {{}, {}, {}, month, monthEnd}},
        {"period (a day)", {{}, {}, {}, day, day}},
        {"patient + period", {"4242/2024", {}, {}, month, monthEnd}},
        {"user + period", {{}, "DR_HADDAD", {}, month, monthEnd}},
        {"kind + period", {{}, {}, "ECHEC_CONNEXION", month, monthEnd}},
        {"patient + user", {"4242/2024", "DR_HADDAD", {}, {}, {}}},
        {"user + kind", {{}, "DR_HADDAD", "IMPRESSION", {}, {}}},
        {"user + kind + period", {{}, "DR_HADDAD", "IMPRESSION", month, monthEnd}},
        {"user + a kind he never had", {{}, "DR_HADDAD", "ARCHIVAGE", {}, {}}},
        {"patient + a kind never his", {"4242/2024", {}, "ARCHIVAGE", {}, {}}},
    };
    std::printf("%lld events (last code %lld), first screen of %d rows, median of %d runs\n",
                events, total.toLongLong(), kScreenRows, kRuns);
    for (const Screen& screen : screens) {
        const db::Statement statement = JournalQueries::entries(screen.filter);
        // A warm-up: the first figure is not the file cache's.
        bareScreen(handle, statement);
        std::vector<double> ours, floor;
        int shown = 0;
        for (int run = 0; run < kRuns; ++run) {
            // A new data set on each run, so every timing includes opening it from scratch.
            db::DataSet set(&connection);
            db::setStatement(&set, statement);
            ours.push_back(timeMs([&] {
                set.open();
                const QStringList fields = set.fieldNames();
                // The number of rows read is capped at one screen; a filter with fewer matches
                // reads only those.
                shown = std::min(kScreenRows, set.recordCount());
                for (int row = 0; row < shown; ++row)
                    for (const QString& field : fields)
                        set.valueAt(row, field);
            }));
            // Closing happens outside the timing, so the figure is the open and the reads alone.
            set.close();
            floor.push_back(timeMs([&] { bareScreen(handle, statement); }));
        }
        const double a = medianMs(ours);
        const double b = medianMs(floor);
        // The ratio is printed as 0 when the floor's median is 0, to avoid dividing by zero.
        std::printf("%-32s %8.2f ms   floor %7.2f ms   ratio %5.2f   rows %d\n", screen.name, a, b,
                    b > 0 ? a / b : 0, shown);
    }
    std::printf("peak memory %.0f MiB\n", peakMemoryMiB());
    return 0;
}
