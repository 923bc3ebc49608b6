#pragma once

#include "admin/Backup.h"
#include "db/Connection.h"

#include <QString>

#include <functional>

// A served practice database created by the workstations' shared login belongs to it:
// Firebird gives an object's owner every right whatever is revoked, and no statement hands an
// object to someone else, nor does a restore. Its rows therefore move into a database that
// the server's administrator creates, which then takes the old one's place under the same
// name, aliases and workstations' settings unchanged.
namespace Takeover {

// Rows copied so far, of all.
using Progress = std::function<void(qint64 done, qint64 total)>;

// owner reaches the database with the shared login that created it, admin with the server's
// administrator, who must be allowed to create databases. The schema is current and nobody
// else may be attached. The database as it stands is first saved, proved, into safetyBackup,
// which is kept. Every table's rows and every generator's value are compared at each step: a
// database that changed meanwhile, or a copy that differs, stops the work with the original
// in place. moved: what the new database holds.
bool run(const db::ConnectionParams& owner, const db::ConnectionParams& admin,
         const QString& safetyBackup, const Progress& progress, Backup::Contents* moved,
         QString* error);

// Copies every row of every table and every generator's value from one database into
// another of the same schema, whose own rows are deleted first. Both through no-trigger
// attachments: the copy is the source's, column for column.
bool copyDatabase(const db::ConnectionParams& from, const db::ConnectionParams& to,
                  const Progress& progress, QString* error);

} // namespace Takeover
