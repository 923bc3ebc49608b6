#pragma once

#include "db/Connection.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Backups and restores through gbak, run as a child process with the login in its
// environment (never on its command line). A backup counts as made only once a trial restore
// of it holds what the database holds.
namespace Backup {

// What a restore can be checked against: the rows of every user table and the value of
// every user generator, read in one snapshot by an attachment that runs no database trigger.
struct Contents {
    QMap<QString, qint64> rows;
    QMap<QString, qint64> generators;

    qint64 totalRows() const;
    bool operator==(const Contents&) const = default;
};

bool readContents(const db::ConnectionParams& params, Contents* contents, QString* error);

// Backs the database up into file, proves the copy by restoring it into a temporary
// database, and only then puts it at file (0600), replacing what was there. A backup that
// fails its proof is removed. gbakSwitches go onto gbak's backup command line (a test leaves
// a table's rows out with them, to see the proof fail).
bool backup(const db::ConnectionParams& params, const QString& file, Contents* proved,
            QString* error, const QStringList& gbakSwitches = {});

// Writes a proved backup into TB_SAUVEGARDE, as params (the backup's own login, the one that
// may attach quietly). recorded stays false, with no error, on a database older than that
// table.
bool recordProved(const db::ConnectionParams& params, const QString& file, const Contents& proved,
                  bool* recorded, QString* error);

// Restores file into the database. Refuses a database that anyone has open, and an existing
// one unless replace.
bool restore(const QString& file, const db::ConnectionParams& params, bool replace,
             Contents* restored, QString* error);

} // namespace Backup
