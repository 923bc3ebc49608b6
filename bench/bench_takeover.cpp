// How long the takeover of a served practice database that the shared login created takes,
// backups and restore included, and how fast its rows move: `bench_takeover 1000000`
// (100,000 patients by default). On a private server on 127.0.0.1. Prints the figures;
// asserts nothing.

#include "fixture/BenchDatabase.h"
#include "fixture/PrivateServer.h"

#include "admin/Takeover.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int patients = argc > 1 ? QString(argv[1]).toInt() : 100000;

    const QString copy = prepareBenchDatabase(patients);
    if (copy.isEmpty())
        return 1;
    PrivateServer server;
    if (!server.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }
    // The generated practice, created by the shared login as every older one was, behind the
    // server's alias.
    QFile::remove(server.aliasFile());
    if (!QFile::copy(copy, server.aliasFile())) {
        std::fprintf(stderr, "cannot put the database behind the alias\n");
        return 1;
    }
    QFile::remove(copy);
    QTemporaryDir backups;
    const db::ConnectionParams owner = server.params();
    const db::ConnectionParams admin = server.adminParams();

    qint64 rows = 0;
    QElapsedTimer copyTimer;
    double copySeconds = 0;
    auto progress = [&](qint64 done, qint64 total) {
        if (!copyTimer.isValid())
            copyTimer.start();
        if (done == total)
            copySeconds = copyTimer.nsecsElapsed() / 1e9;
        rows = total;
    };
    Backup::Contents moved;
    QString error;
    QElapsedTimer timer;
    timer.start();
    const bool ok =
        Takeover::run(owner, admin, backups.filePath("avant.fbk"), progress, &moved, &error);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("takeover of %d patients (%lld rows, %lld tables): %.1f s in all, of which the "
                "copy about %.1f s (%.0f rows/s from the first 5,000); peak memory %.0f MiB\n",
                patients, static_cast<long long>(moved.totalRows()),
                static_cast<long long>(moved.rows.size()), seconds, copySeconds,
                copySeconds > 0 ? (rows - 5000) / copySeconds : 0.0, peakMemoryMiB());
    return 0;
}
