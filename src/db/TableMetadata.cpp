/*
 * Reads a table's columns and unique indexes from Firebird's system tables and caches the result
 * for the rest of the process. The cache key is the connection's name, its database and the table.
 * The first query fills each column's required, computed, length and character-set facts. The
 * second groups unique-index segments into ordered column lists and collects the primary key's
 * columns. A failed read returns nullptr, is not cached, and marks the connection lost when the
 * connection went with it.
 */
#include "db/TableMetadata.h"

#include "db/Connection.h"
#include "db/Sql.h"

#include <QSqlQuery>

namespace db {

namespace {

// Only complete results are inserted, so a failure leaves nothing behind and the next call asks
// the database again.
QHash<QString, std::shared_ptr<const TableMetadata>>& cache() {
    static QHash<QString, std::shared_ptr<const TableMetadata>> tables;
    return tables;
}

// Wraps exec so that a lost connection is reported to the Connection along with the error text.
bool run(Connection* connection, QSqlQuery& query, const QString& sql, const QVariantMap& params,
         QString* error) {
    bool lost = false;
    if (db::exec(query, sql, params, error, &lost))
        return true;
    if (lost)
        connection->markLost(*error);
    return false;
}

} // namespace

// An index with no columns never counts. For example, an index on {A, B} is covered by {A, B, C}
// but not by {A, C}.
bool TableMetadata::isUniqueOver(const QStringList& columns) const {
    for (const QStringList& unique : uniqueIndexes) {
        bool covered = !unique.isEmpty();
        for (const QString& column : unique)
            covered = covered && columns.contains(column);
        if (covered)
            return true;
    }
    return false;
}

// The table name is compared exactly with RDB$RELATION_NAME. A name that matches nothing yields
// empty metadata, and that empty result is cached too.
std::shared_ptr<const TableMetadata> TableMetadata::of(Connection* connection, const QString& table,
                                                       QString* error) {
    const QString key = connection->name() + '|' + connection->database() + '|' + table;
    // QHash::value gives a null pointer for a missing key, which falls through to the read.
    if (auto known = cache().value(key))
        return known;

    auto meta = std::make_shared<TableMetadata>();
    const QVariantMap params{{"t", table}};
    QSqlQuery query(connection->handle());
    // Column and domain settings are merged: NOT NULL may come from either one, and so may a
    // default. Column 4 is the width only for field types 14 and 37, and 0 for the others. A
    // missing character set is taken as 4, the id TextWidth names kUtf8.
    if (!run(connection, query,
             "SELECT TRIM(RF.RDB$FIELD_NAME), "
             "  COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
             "  IIF(RF.RDB$DEFAULT_SOURCE IS NULL AND F.RDB$DEFAULT_SOURCE IS NULL, 0, 1), "
             "  IIF(F.RDB$COMPUTED_BLR IS NULL, 0, 1), "
             // CHAR and VARCHAR: the width in characters, whatever the character set.
             "  IIF(F.RDB$FIELD_TYPE IN (14, 37), COALESCE(F.RDB$CHARACTER_LENGTH, 0), 0), "
             "  COALESCE(F.RDB$CHARACTER_SET_ID, 4) "
             "FROM RDB$RELATION_FIELDS RF "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RF.RDB$RELATION_NAME = :t",
             params, error))
        return nullptr;
    // A column is required only when it is NOT NULL and has no default. The stored length is what
    // TextWidth checks against.
    while (query.next())
        meta->columns.insert(query.value(0).toString(),
                             {query.value(1).toInt() == 1 && query.value(2).toInt() == 0,
                              query.value(3).toInt() == 1, query.value(4).toInt(),
                              query.value(5).toInt()});

    QSqlQuery keys(connection->handle());
    // The LEFT JOIN keeps unique indexes that back no constraint. Its third column is 1 only for
    // the index of the PRIMARY KEY constraint.
    if (!run(connection, keys,
             "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(S.RDB$FIELD_NAME), "
             "  IIF(C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY', 1, 0) "
             "FROM RDB$INDICES I "
             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
             "LEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
             "WHERE I.RDB$RELATION_NAME = :t AND I.RDB$UNIQUE_FLAG = 1 "
             "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION",
             params, error))
        return nullptr;
    // Grouping relies on the ORDER BY: rows arrive index by index, in segment order, and each time
    // the name changes a new list is started. Primary-key columns are appended in that same
    // segment order.
    QString index;
    while (keys.next()) {
        if (keys.value(0).toString() != index) {
            index = keys.value(0).toString();
            meta->uniqueIndexes.emplace_back();
        }
        meta->uniqueIndexes.back() << keys.value(1).toString();
        if (keys.value(2).toInt() == 1)
            meta->primaryKey << keys.value(1).toString();
    }
    cache().insert(key, meta);
    return meta;
}

} // namespace db
