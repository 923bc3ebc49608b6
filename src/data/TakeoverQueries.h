#pragma once

#include <QString>
#include <QStringList>

// What the takeover of a database runs to copy it row for row into another: statement texts
// for the client library's own attachments (see BackupQueries), every name a delimited
// identifier.
namespace TakeoverQueries {

// Every foreign key as "CHILD|PARENT", the two tables' names.
QString foreignKeyLinks();
// A table's stored columns in their order; computed ones are the database's to work out.
QString storedColumns(const QString& table);
// Every row of a table, these columns in this order.
QString selectRows(const QString& table, const QStringList& columns);
// One row into a table, a "?" for each column.
QString insertRow(const QString& table, const QStringList& columns);
// Every row of a table gone.
QString deleteRows(const QString& table);

// The table triggers that are active.
QString activeTableTriggers();
// One trigger switched on or off; Firebird applies it at commit.
QString switchTrigger(const QString& trigger, bool active);

} // namespace TakeoverQueries
