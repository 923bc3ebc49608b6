#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Connection;

// What the database says of a table. Read once per table and database for the whole process:
// the schema does not change while the application runs, and every window opening a table
// would otherwise ask again.
struct TableMetadata {
    struct Column {
        bool required = false; // NOT NULL and no default to fill it
        bool computed = false; // COMPUTED BY: never written
        int length = 0;        // characters a text column holds; 0 for other types
        int characterSet = 4;  // RDB$CHARACTER_SET_ID: how the server counts that length
    };
    QHash<QString, Column> columns;
    QStringList primaryKey;
    std::vector<QStringList> uniqueIndexes;

    // Whether the columns hold every column of some unique index, so that no two rows tie.
    bool isUniqueOver(const QStringList& columns) const;

    // The table's metadata, read through the connection the first time. nullptr on failure,
    // with the text in *error; a lost connection is reported to the connection.
    static std::shared_ptr<const TableMetadata> of(Connection* connection, const QString& table,
                                                   QString* error);
};

} // namespace db
