#pragma once

#include "db/TextWidth.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <QtGlobal>

// Short statements run on a connection. Every function opens and drops its own query, so
// each read sees what other workstations committed before it (a prepared SELECT that lives
// on keeps its old snapshot).
namespace db {

// The text a user is shown for a failed statement: the sentence the installed translator makes
// of Firebird's refusal, with Firebird's own text kept as its details (Text::withDetails); that
// text alone for a refusal the translator does not know.
QString errorText(const QSqlError& error);
// The same for a refusal met through the client library itself.
QString errorText(const QString& sqlCode, const QString& message);

// Turns Firebird's SQLCODE and message into one sentence in the user's words, or an empty text.
// The data layer installs it: it knows the tables and constraints.
using RefusalTranslator = QString (*)(const QString& sqlCode, const QString& message);
void setRefusalTranslator(RefusalTranslator translator);

// The name the user knows a column by ("Motifs de la consultation"), installed by the data
// layer beside the translator; without one, the column's own name.
using FieldLabeler = QString (*)(const QString& column);
void setFieldLabeler(FieldLabeler labeler);
QString fieldLabel(const QString& column);

// Firebird's SQLCODE for a lost connection.
bool isConnectionLost(const QSqlError& error);

// What the user reads when another workstation holds the row, and when the server is gone.
QString lockWaitMessage();
QString lostConnectionMessage();

// Prepares and runs one statement with named parameters (":name"). Outside the shared
// transaction a change is committed at once. A statement that waits too long is cut
// (StatementWatch); *lost says whether the connection went with it.
bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& params, QString* error);
bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& params, QString* error,
          bool* lost);
bool exec(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {},
          QString* error = nullptr);

// The first column of the first row; an invalid QVariant when there is no row.
bool scalar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params, QVariant* value,
            QString* error = nullptr);

// Next value of a generator, read before the row that takes it is inserted.
bool nextGeneratorValue(const QSqlDatabase& db, const QString& generator, qint64* value,
                        QString* error = nullptr);

// Characters as the database counts them in a UTF8 column (code points, not UTF-16 units).
qsizetype characterCount(const QString& text);

// A typed search text as a prefix LIKE pattern: the text followed by "%", runs of "%" folded
// into one. Every other character takes exactly one of the value's, so a pattern needing more
// than `width` characters can match nothing: then false.
bool prefixPattern(const QString& text, int width, QString* pattern);

// Splits a script into statements, honouring isql's "SET TERM" for trigger bodies and
// skipping comments.
QStringList splitScript(const QString& script);

// Runs every statement of a script in order; stops at the first failure.
bool runScript(const QSqlDatabase& db, const QString& script, QString* error);

// Doubles single quotes, for the few places where Firebird takes no parameter (DDL).
QString quoted(const QString& text);
// A name as a delimited identifier: in double quotes, each double quote doubled. Exact, so
// it names what the system tables hold (upper case for a name created unquoted).
QString quotedIdentifier(const QString& name);

} // namespace db
