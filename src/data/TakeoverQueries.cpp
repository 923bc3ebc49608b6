/*
 * Builds Firebird statement texts for copying a database table by table. It covers reading the
 * foreign-key links and each table's stored columns, selecting, deleting and inserting rows, and
 * switching active triggers. Names go out as delimited identifiers. selectRows and insertRow list
 * the columns in the same order, so a selected row binds positionally to the insert.
 */
#include "data/TakeoverQueries.h"

#include "db/Sql.h"

namespace TakeoverQueries {

namespace {

QString columnList(const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << db::quotedIdentifier(column);
    return quoted.join(", ");
}

} // namespace

QString foreignKeyLinks() {
    // TRIM strips the padding of the fixed-length system names; RDB$CONST_NAME_UQ leads to the
    // parent's primary or unique constraint.
    return QStringLiteral(
        "SELECT TRIM(C.RDB$RELATION_NAME) || '|' || TRIM(P.RDB$RELATION_NAME) "
        "FROM RDB$RELATION_CONSTRAINTS C "
        "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS P ON P.RDB$CONSTRAINT_NAME = R.RDB$CONST_NAME_UQ");
}

QString storedColumns(const QString& table) {
    // The table name is compared as a value, so it is quoted as a string literal, not as an
    // identifier.
    return "SELECT RF.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RF JOIN "
           "RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE "
           "RF.RDB$RELATION_NAME = " +
           db::quoted(table) + " AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION";
}

QString selectRows(const QString& table, const QStringList& columns) {
    return "SELECT " + columnList(columns) + " FROM " + db::quotedIdentifier(table);
}

QString insertRow(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << "?";
    return "INSERT INTO " + db::quotedIdentifier(table) + " (" + columnList(columns) +
           ") VALUES (" + marks.join(", ") + ")";
}

QString deleteRows(const QString& table) {
    return "DELETE FROM " + db::quotedIdentifier(table);
}

QString activeTableTriggers() {
    // Skips system triggers, triggers tied to no table, and those already inactive.
    return QStringLiteral("SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS WHERE "
                          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME IS NOT NULL "
                          "AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0");
}

QString switchTrigger(const QString& trigger, bool active) {
    return "ALTER TRIGGER " + db::quotedIdentifier(trigger) + (active ? " ACTIVE" : " INACTIVE");
}

} // namespace TakeoverQueries
