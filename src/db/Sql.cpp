/*
 * Runs SQL on a Firebird connection through Qt's SQL module and turns its failures into sentences
 * a user can read. exec prepares, binds each parameter under ':' plus its name and runs
 * forward-only under a StatementWatch. The watch's outcome, with SQLCODE -902, decides whether the
 * connection counts as lost. Lost and lock-wait cases get fixed sentences; other failures go
 * through errorText, which asks the translator set by setRefusalTranslator and falls back to the
 * server's text. scalar and nextGeneratorValue build on exec, and runScript runs splitScript's
 * statements one at a time.
 */
#include "db/Sql.h"

#include "common/Text.h"
#include "db/StatementWatch.h"

#include <QRegularExpression>

namespace db {

namespace {
// Firebird's SQLCODE for a lock conflict: "deadlock - update conflicts with concurrent update".
bool isLockConflict(const QSqlError& error) {
    return error.nativeErrorCode() == "-913";
}

// Both stay null until set; errorText then keeps the raw message and fieldLabel the column name.
RefusalTranslator translator_ = nullptr;
FieldLabeler labeler_ = nullptr;

// The server's own text when it gave one, otherwise Qt's text for the whole error.
QString databaseMessage(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}
} // namespace

void setRefusalTranslator(RefusalTranslator translator) {
    translator_ = translator;
}

void setFieldLabeler(FieldLabeler labeler) {
    labeler_ = labeler;
}

QString fieldLabel(const QString& column) {
    const QString label = labeler_ ? labeler_(column) : QString();
    // An empty label counts as none: a labeler returning "" for "NOM" leaves "NOM".
    return label.isEmpty() ? column : label;
}

QString lockWaitMessage() {
    return QStringLiteral("Un autre poste est en train de modifier cet enregistrement. "
                          "Réessayez dans un instant");
}

QString lostConnectionMessage() {
    return QStringLiteral("La connexion au serveur de base de données est perdue : il ne répond "
                          "plus. Ce qui a été saisi reste à l'écran ; réessayez quand le serveur "
                          "répondra");
}

QString errorText(const QSqlError& error) {
    const QString message = databaseMessage(error);
    // A lock conflict bypasses the translator: the wait sentence comes first, with the server's
    // text as details.
    if (isLockConflict(error))
        return Text::withDetails(lockWaitMessage(), message);
    return errorText(error.nativeErrorCode(), message);
}

QString errorText(const QString& sqlCode, const QString& message) {
    // An empty sentence from the translator leaves the message as it stands, without details
    // appended.
    const QString sentence = translator_ ? translator_(sqlCode, message) : QString();
    return sentence.isEmpty() ? message : Text::withDetails(sentence, message);
}

bool isConnectionLost(const QSqlError& error) {
    return error.nativeErrorCode() == "-902";
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& params, QString* error) {
    bool lost = false;
    return exec(query, sql, params, error, &lost);
}

bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& params, QString* error,
          bool* lost) {
    // The watch lives for the whole call, prepare included; its outcome is read only after a
    // failure.
    StatementWatch watch(query.driver());
    // Rows are read once with next(), as scalar does, so the driver need not keep rows already
    // read.
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.bindValue(':' + it.key(), it.value());
        ok = query.exec();
    }
    *lost = false;
    if (ok)
        return true;
    const auto outcome = watch.outcome();
    *lost = outcome == StatementWatch::Outcome::Aborted || isConnectionLost(query.lastError());
    if (error) {
        if (*lost)
            *error = Text::withDetails(lostConnectionMessage(), databaseMessage(query.lastError()));
        else if (outcome == StatementWatch::Outcome::Cancelled)
            // Cut by the watch while the server still answered: a write waits on another
            // workstation's lock; a read is only slow.
            *error = sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
                             !sql.contains(QLatin1String("WITH LOCK"), Qt::CaseInsensitive)
                         ? QStringLiteral("Le serveur de base de données n'a pas répondu à temps")
                         : lockWaitMessage();
        else
            *error = errorText(query.lastError());
    }
    return false;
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
    // Blank and "--" lines are skipped only between statements, and SET TERM only applies there:
    // after "SET TERM ^ ;" a procedure body runs to the line ending in "^", which is chopped off.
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
    // A last statement without its terminator is still kept.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

bool runScript(const QSqlDatabase& db, const QString& script, QString* error) {
    for (const QString& statement : splitScript(script)) {
        QSqlQuery query(db);
        // Runs without the watch or the lost flag; the first failure stops the script and reports
        // the statement's first 200 characters.
        if (!query.exec(statement)) {
            if (error)
                *error = errorText(query.lastError()) + "\n" + statement.left(200);
            return false;
        }
    }
    return true;
}

QString quoted(const QString& text) {
    // Quotes inside are doubled: O'Neil becomes 'O''Neil'.
    QString doubled = text;
    doubled.replace('\'', "''");
    return '\'' + doubled + '\'';
}

QString quotedIdentifier(const QString& name) {
    QString doubled = name;
    doubled.replace('"', "\"\"");
    return '"' + doubled + '"';
}

qsizetype characterCount(const QString& text) {
    // Counts code points, so a character outside the BMP counts once, not twice as size() would.
    return text.toUcs4().size();
}

qsizetype TextWidth::count(const QString& text) const {
    // These two sets are counted in bytes: "é" counts 2.
    if (characterSet == kNone || characterSet == kOctets)
        return text.toUtf8().size();
    return characterCount(text);
}

// Runs of '%' collapse to one and a '%' is appended; "AB%%C" becomes "AB%C%", 5 characters less 2
// '%' = 3, which fits a width of 3.
bool prefixPattern(const QString& text, int width, QString* pattern) {
    pattern->clear();
    for (const QChar c : text)
        if (c != '%' || !pattern->endsWith('%'))
            *pattern += c;
    if (!pattern->endsWith('%'))
        *pattern += '%';
    return characterCount(*pattern) - pattern->count('%') <= width;
}

} // namespace db
