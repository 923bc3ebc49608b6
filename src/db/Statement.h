#pragma once

#include <QString>
#include <QVariantMap>

namespace db {

class DataSet;

// A statement's text with its named parameters, as the query modules hand them out.
struct Statement {
    QString sql;
    QVariantMap params;
    // The statement's ORDER BY ends with a key of its rows: no two rows tie, so a data set
    // reads its pages by the order's values instead of counting rows from the first.
    bool orderIsUnique = false;
    // Counts the statement's rows in one value, with the same parameters, when the database
    // keeps the count: counting millions of joined rows one by one would hold the counter's
    // attachment, and the server, for seconds. Empty: the rows are counted.
    QString countSql = {};
    // How many rows come before a value of positionColumn (:ord_0), when the database keeps
    // that count too: the place of a row found among millions. Empty: the rows are counted.
    QString positionColumn = {};
    QString positionSql = {};
};

// Replaces the statement and the parameters of a data set; the set is closed first and
// stays closed.
void setStatement(DataSet* set, const Statement& statement);

} // namespace db
