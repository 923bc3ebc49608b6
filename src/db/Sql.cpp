#include "db/Sql.h"

#include <QRegularExpression>

namespace db {

QString errorText(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

bool isConnectionLost(const QSqlError& error) {
    return error.nativeErrorCode() == "-902";
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& params, QString* error) {
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.bindValue(':' + it.key(), it.value());
        ok = query.exec();
    }
    if (!ok && error)
        *error = errorText(query.lastError());
    return ok;
}

bool exec(const QSqlDatabase& db, const QString& sql, const QVariantMap& params, QString* error) {
    QSqlQuery query(db);
    return exec(query, sql, params, error);
}

bool scalar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params, QVariant* value,
            QString* error) {
    QSqlQuery query(db);
    if (!exec(query, sql, params, error))
        return false;
    *value = query.next() ? query.value(0) : QVariant();
    return true;
}

bool nextGeneratorValue(const QSqlDatabase& db, const QString& generator, qint64* value,
                        QString* error) {
    QVariant v;
    // A generator's name cannot be a parameter; ours come from code, never from input.
    if (!scalar(db, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(generator), {}, &v,
                error))
        return false;
    *value = v.toLongLong();
    return true;
}

QStringList splitScript(const QString& script) {
    static const QRegularExpression setTerm(R"(^\s*SET\s+TERM\s+(\S+)\s*(\S+)\s*$)",
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QString terminator = ";";
    QString current;
    for (const QString& line : script.split('\n')) {
        const QString trimmed = line.trimmed();
        if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith("--")))
            continue;
        const auto match = setTerm.match(trimmed);
        if (match.hasMatch() && current.isEmpty()) {
            terminator = match.captured(1);
            continue;
        }
        current += line + '\n';
        if (trimmed.endsWith(terminator)) {
            QString statement = current.trimmed();
            statement.chop(terminator.size());
            statements << statement.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool runScript(const QSqlDatabase& db, const QString& script, QString* error) {
    for (const QString& statement : splitScript(script)) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            if (error)
                *error = errorText(query.lastError()) + "\n" + statement.left(200);
            return false;
        }
    }
    return true;
}

QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace('\'', "''");
    return '\'' + doubled + '\'';
}

} // namespace db
