#pragma once

#include "db/Connection.h"

#include <QString>

#include <ibase.h>

#include <vector>

// What QIBASE cannot do: create and drop a database. Goes through Firebird's client
// library directly.
namespace db {

// Creates an empty UTF8 database owned by params.user: a file through the embedded engine
// when params.server is empty, or a path or alias on that server.
bool createDatabase(const ConnectionParams& params, QString* error);

// Drops the database (closes nothing else first: no connection may be open on it).
bool dropDatabase(const ConnectionParams& params, QString* error);

// The login of a database parameter block, for a raw attach; more tags may follow it.
std::vector<char> loginBlock(const ConnectionParams& params);
// Firebird's words for a failed call of its client library, as errorText gives them.
QString statusText(const ISC_STATUS* status);

// "host:path" or "host/port:path" for the client library; the bare path when embedded.
QString connectionString(const ConnectionParams& params);

} // namespace db
