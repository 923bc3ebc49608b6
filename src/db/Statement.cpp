/*
 * Loads a Statement into a data set: the set is closed and its parameters cleared, then the text,
 * order flag, count and position statements and each parameter are copied in.
 */
#include "db/Statement.h"

#include "db/DataSet.h"

namespace db {

void setStatement(DataSet* set, const Statement& statement) {
    set->close();
    set->clearParams();
    set->setSql(statement.sql);
    set->setOrderUnique(statement.orderIsUnique);
    set->setCountSql(statement.countSql);
    set->setPositionSql(statement.positionColumn, statement.positionSql);
    for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
        set->setParam(it.key(), it.value());
}

} // namespace db
