// How long a command keeps the window when another workstation holds its row or the server
// stops answering, and what probing the local server costs.
#include "fixture/PrivateServer.h"
#include "fixture/TestDatabase.h"

#include "data/ConsultationQueries.h"
#include "db/BackgroundReader.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "db/StatementWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Average milliseconds per probe: 20 probes taking 40,000,000 ns in all give 2.00 ms.
double probeMs(const QString& server, int times) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < times; ++i)
        db::Connection::serverAnswers(server);
    return clock.nsecsElapsed() / 1e6 / times;
}

// Opens the table and changes ADRESSE on its current row without storing it, so a later post()
// does the store being timed; the set is returned even when opening or editing failed.
std::unique_ptr<db::DataSet> editedPatient(db::Connection* connection) {
    auto set = std::make_unique<db::DataSet>(connection);
    set->setTableName("TB_PATIENT");
    if (!set->open() || !set->setValue("ADRESSE", "TYPED"))
        std::printf("cannot edit: %s\n", qPrintable(set->lastError()));
    return set;
}

// The consultation window's second-by-second reads while the server hangs: the longest the
// event loop (what the doctor types) waited, over `seconds`, ticking as the window does.
qint64 longestWaitWhileHung(db::Connection* connection, int seconds) {
    // The two reads the consultation window makes every second, handed to the background reader on
    // each tick.
    const QList<db::Statement> tick{ConsultationQueries::nextPatientName(),
                                    ConsultationQueries::waitingCountOf(QDate::currentDate())};
    // The address of this local identifies the requests to the background reader and is used to
    // forget them before it goes out of scope.
    int requester = 0;
    QTimer second;
    QObject::connect(&second, &QTimer::timeout,
                     [&] { db::BackgroundReader::of(connection)->read(&requester, tick); });
    second.start(1000);
    // A keystroke every 10 ms: how late each one is handled.
    QElapsedTimer since;
    qint64 longest = 0;
    QTimer keys;
    // Each tick records the time since the previous one; a blocked event loop shows as a gap well
    // beyond 10 ms.
    QObject::connect(&keys, &QTimer::timeout,
                     [&] { longest = std::max(longest, since.restart()); });
    keys.start(10);
    since.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    db::BackgroundReader::of(connection)->forget(&requester);
    return longest;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    std::printf("limits: cancel after %d ms, drop the connection %d ms later\n",
                db::StatementWatch::cancelAfterMs(), db::StatementWatch::abortAfterMs());

    // Listening on port 0 gets a free port, and closing it at once leaves an address where nothing
    // listens.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString closedPort = QStringLiteral("127.0.0.1/%1").arg(closed.serverPort());
    closed.close();
    std::printf("probe, server answers:   %.2f ms\n", probeMs("127.0.0.1", 20));
    std::printf("probe, nothing listens:  %.2f ms\n", probeMs(closedPort, 20));

    PrivateServer server;
    if (!server.isValid()) {
        std::printf("no private server: %s\n", qPrintable(server.error()));
        return 1;
    }
    // While the server is paused a probe has to wait, so it is timed once rather than 20 times.
    server.pause();
    std::printf("probe, server hung:      %.0f ms\n", probeMs(server.server(), 1));
    server.resume();

    auto here = std::make_unique<db::Connection>("here");
    auto other = std::make_unique<db::Connection>("other");
    // Both connections go to the private server: here edits, and other plays the workstation that
    // holds the row.
    for (auto* c : {here.get(), other.get()}) {
        const auto p = server.params();
        c->setServer(p.server);
        c->setDatabase(p.database);
        c->setLogin(p.user, p.password);
        c->open();
    }
    QString error;
    here->exec("INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES ('1/2026', 'NOM', 'PRENOM', 'FEMININ', DATE '1980-05-17')",
               {}, &error);

    // A row another workstation is changing.
    auto set = editedPatient(here.get());
    // other's update has no WHERE and is not committed, so it holds every patient row while here's
    // store is timed.
    other->beginTransaction();
    other->exec("UPDATE TB_PATIENT SET ADRESSE = 'OTHER'", {}, &error);
    QElapsedTimer clock;
    clock.start();
    set->post();
    std::printf("store on a held row:     %lld ms (%s)\n", clock.elapsed(),
                qPrintable(set->lastError()));
    // The rollback releases the rows, and cancel drops here's unstored edit before the next case.
    other->rollback();
    set->cancel();

    server.pause();
    std::printf("typing, server hung:     %lld ms between keys at most (one every 10 ms, "
                "5 s of the window's second-by-second reads)\n",
                longestWaitWhileHung(here.get(), 5));
    server.resume();

    // The server hangs, then is killed.
    set = editedPatient(here.get());
    // The store is timed while the server hangs, then again after it resumes, to show what the
    // retry costs.
    server.pause();
    clock.restart();
    set->post();
    std::printf("store, server hung:      %lld ms (%s)\n", clock.elapsed(),
                qPrintable(set->lastError()));
    server.resume();
    clock.restart();
    const bool stored = set->post();
    std::printf("store after it answers:  %lld ms (%s)\n", clock.elapsed(),
                stored ? "stored" : qPrintable(set->lastError()));

    set = editedPatient(here.get());
    // After the kill the store is timed twice: when the server has just gone, and again while it
    // stays down.
    server.kill();
    clock.restart();
    set->post();
    std::printf("store, server killed:    %lld ms\n", clock.elapsed());
    clock.restart();
    set->post();
    std::printf("again while it is down:  %lld ms\n", clock.elapsed());
    return 0;
}
