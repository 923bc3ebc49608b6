/*
 * Builds complete SQL texts with no bound parameters for reading a database's own tables and
 * generators and for writing the backup journal. Identifiers go through db::quotedIdentifier and
 * text values through db::quoted before being spliced in.
 */
#include "data/BackupQueries.h"

#include "db/Sql.h"

namespace BackupQueries {

QString userTables() {
    // The system flag is coalesced because it may be NULL on user tables. Views are left out by
    // their BLR and external tables by their file.
    return QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE "
                          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL AND "
                          "RDB$EXTERNAL_FILE IS NULL ORDER BY RDB$RELATION_NAME");
}

QString userGenerators() {
    return QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
                          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
}

QString rowCount(const QString& table) {
    return "SELECT COUNT(*) FROM " + db::quotedIdentifier(table);
}

QString generatorValue(const QString& generator, qint64 step) {
    // GEN_ID works alike in every version, where the statements that set a sequence do not.
    return QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
        .arg(db::quotedIdentifier(generator))
        .arg(step);
}

QString journalExists() {
    return QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                          "'TB_SAUVEGARDE'");
}

// The file name is cut to 1000 characters before quoting, the key comes from GEN_TB_SAUVEGARDE_ID,
// and the stamp from the server's clock.
QString recordProved(const QString& file, qint64 rows) {
    return QStringLiteral("INSERT INTO TB_SAUVEGARDE (CODE_SAUVEGARDE, DATE_SAUVEGARDE, "
                          "FICHIER, LIGNES) VALUES (GEN_ID(GEN_TB_SAUVEGARDE_ID, 1), "
                          "CURRENT_TIMESTAMP, %1, %2)")
        .arg(db::quoted(file.left(1000)))
        .arg(rows);
}

} // namespace BackupQueries
