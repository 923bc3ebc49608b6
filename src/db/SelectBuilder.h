#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <vector>

// The statements a data set reads through, as text and parameters. Nothing here touches a
// database, so every rule of the SQL a data set sends can be checked on its own.
namespace db {

// One column of an ORDER BY.
struct OrderItem {
    QString column; // upper case, as the database names it
    bool descending = false;

    friend bool operator==(const OrderItem&, const OrderItem&) = default;
};
using OrderItems = std::vector<OrderItem>;

// "nom, Prenom DESC" gives NOM ascending, PRENOM descending; anything after the direction
// (NULLS FIRST) is dropped.
OrderItems parseOrder(const QString& order);

// The items as ORDER BY text, each column behind the qualifier ("X."). Reversed turns every
// direction round, to read the same order from its end.
QString orderText(const OrderItems& items, bool reversed = false, const QString& qualifier = {});

// A statement and its trailing ORDER BY, found outside any parentheses so that a sub-select's
// own order stays where it is. The order is empty when there is none.
struct SplitStatement {
    QString select;
    QString order;
};
SplitStatement splitOrder(const QString& sql);

// "A = :p_0 AND B IS NULL": the row whose fields hold these values. A null is matched with
// IS NULL, since "=" never holds for it; the other values go into params as prefix + place.
QString equalityCondition(const QStringList& fields, const QVariantList& values,
                          const QString& prefix, QVariantMap* params,
                          const QString& qualifier = {});

// The rows that come before a row with these order values, one value for each item, each
// column in its own direction: "A <= :ord_0 AND ((A < :ord_0) OR (A = :ord_0 AND B > :ord_1))",
// the first column bounded so that the walk of an index starts at the row. Reversed, the
// rows after it. Rows that tie with it on every item are in neither.
QString precedingCondition(const OrderItems& order, const QVariantList& values, bool reversed,
                           QVariantMap* params, const QString& qualifier = {});

// At most 'rows' rows of base next to the value bound as :anchor, in the item's order and
// nearest first: those strictly before it, or it and those after.
QString anchoredSelect(const QString& base, const OrderItem& item, bool before, int rows);

// What a data set selects, from its settings.
struct SelectBuilder {
    QString table;
    QString statement; // replaces the table's rows when not blank; link and filter then unused
    QVariantMap params;
    QString order;         // empty: the key's order
    QStringList keyFields; // the key, upper case
    // The master link: each detail field equals the master value in the same place. A null
    // or missing value means there is no master record, and so no rows.
    QStringList detailFields;
    QVariantList masterValues;
    QString filter; // a condition in SQL; empty: every row
    QVariantMap filterParams;

    // The SELECT without an order, and every parameter it takes.
    QString base(QVariantMap* boundParams) const;
    // The order in force: the one set, otherwise the key's.
    OrderItems orderItems() const;
    // " ORDER BY ..." in that order, or nothing when there is neither an order nor a key.
    QString orderClause(bool reversed, const QString& qualifier = {}) const;
};

} // namespace db
