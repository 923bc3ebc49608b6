#pragma once

#include <QString>
#include <QVariantMap>

namespace db {

class DataSet;

// A statement's text with its named parameters, as the query modules hand them out.
struct Statement {
    QString sql;
    QVariantMap params;
};

// Replaces the statement and the parameters of a data set; the set is closed first and
// stays closed.
void setStatement(DataSet* set, const Statement& statement);

} // namespace db
