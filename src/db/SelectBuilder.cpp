#include "db/SelectBuilder.h"

#include <QRegularExpression>

namespace db {

OrderItems parseOrder(const QString& order) {
    OrderItems items;
    for (const QString& entry : order.split(',', Qt::SkipEmptyParts)) {
        const QStringList words = entry.simplified().split(' ');
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        items.push_back(
            {words.first().toUpper(),
             words.size() > 1 && words.at(1).compare("DESC", Qt::CaseInsensitive) == 0});
    }
    return items;
}

QString orderText(const OrderItems& items, bool reversed, const QString& qualifier) {
    QStringList columns;
    for (const OrderItem& item : items)
        columns << qualifier + item.column + ((item.descending != reversed) ? " DESC" : "");
    return columns.join(", ");
}

SplitStatement splitOrder(const QString& sql) {
    static const QRegularExpression orderBy(R"(\bORDER\s+BY\b)",
                                            QRegularExpression::CaseInsensitiveOption);
    int at = -1;
    for (auto it = orderBy.globalMatch(sql); it.hasNext();) {
        const auto match = it.next();
        const QString before = sql.left(match.capturedStart());
        if (before.count('(') == before.count(')'))
            at = match.capturedStart();
    }
    if (at < 0)
        return {sql.trimmed(), QString()};
    const QString tail = sql.mid(at);
    if (tail.count('(') != tail.count(')'))
        return {sql.trimmed(), QString()};
    static const QRegularExpression by(R"(\bBY\b)", QRegularExpression::CaseInsensitiveOption);
    return {sql.left(at).trimmed(), tail.mid(tail.indexOf(by) + 2).trimmed()};
}

QString equalityCondition(const QStringList& fields, const QVariantList& values,
                          const QString& prefix, QVariantMap* params, const QString& qualifier) {
    QStringList conditions;
    for (int i = 0; i < fields.size(); ++i) {
        const QVariant value = values.value(i);
        if (value.isNull()) {
            conditions << qualifier + fields[i] + " IS NULL";
        } else {
            const QString name = prefix + QString::number(i);
            conditions << qualifier + fields[i] + " = :" + name;
            (*params)[name] = value;
        }
    }
    return conditions.join(" AND ");
}

QString precedingCondition(const OrderItems& order, const QVariantList& values, bool reversed,
                           QVariantMap* params, const QString& qualifier) {
    // (a < va) OR (a = va AND b < vb) ..., each comparison in its column's direction.
    QStringList alternatives;
    for (int c = 0; c < static_cast<int>(order.size()); ++c) {
        QStringList terms;
        for (int e = 0; e < c; ++e)
            terms << QStringLiteral("%1%2 = :ord_%3").arg(qualifier, order[e].column).arg(e);
        terms << QStringLiteral("%1%2 %3 :ord_%4")
                     .arg(qualifier, order[c].column, (order[c].descending != reversed) ? ">" : "<")
                     .arg(c);
        alternatives << '(' + terms.join(" AND ") + ')';
        (*params)[QStringLiteral("ord_%1").arg(c)] = values.value(c);
    }
    if (alternatives.size() == 1)
        return alternatives.front();
    // The first column's bound, implied by the alternatives, lets the server start its walk of
    // the order's index at the row instead of filtering the index from its end.
    return QStringLiteral("%1%2 %3 :ord_0 AND (%4)")
        .arg(qualifier, order[0].column,
             (order[0].descending != reversed) ? ">=" : "<=", alternatives.join(" OR "));
}

QString anchoredSelect(const QString& base, const OrderItem& item, bool before, int rows) {
    // The rows before the anchor are read backwards, so that the nearest come first.
    const QString comparison =
        before ? (item.descending ? ">" : "<") : (item.descending ? "<=" : ">=");
    const bool down = item.descending != before;
    return QStringLiteral("SELECT * FROM (%1) X WHERE X.%2 %3 :anchor ORDER BY X.%2%4 "
                          "ROWS 1 TO %5")
        .arg(base, item.column, comparison, down ? " DESC" : "")
        .arg(rows);
}

QString SelectBuilder::base(QVariantMap* boundParams) const {
    *boundParams = params;
    if (!statement.trimmed().isEmpty())
        return splitOrder(statement).select;

    QStringList conditions;
    // A master without a row (or with a null in the link) has no details: a null bound to the
    // link matches none, through the same index as any master. "1 = 0" had the server read
    // the whole detail table to find that out.
    for (int i = 0; i < detailFields.size(); ++i) {
        const QVariant value = masterValues.value(i);
        const QString name = QStringLiteral("master_%1").arg(i);
        conditions << detailFields.at(i) + " = :" + name;
        (*boundParams)[name] = value.isNull() ? QVariant() : value;
    }
    if (!filter.isEmpty()) {
        conditions << '(' + filter + ')';
        for (auto it = filterParams.cbegin(); it != filterParams.cend(); ++it)
            (*boundParams)[it.key()] = it.value();
    }
    QString select = "SELECT * FROM " + table;
    if (!conditions.isEmpty())
        select += " WHERE " + conditions.join(" AND ");
    return select;
}

OrderItems SelectBuilder::orderItems() const {
    OrderItems items = parseOrder(order);
    if (items.empty())
        for (const QString& key : keyFields)
            items.push_back({key, false});
    return items;
}

QString SelectBuilder::orderClause(bool reversed, const QString& qualifier) const {
    const OrderItems items = orderItems();
    return items.empty() ? QString() : " ORDER BY " + orderText(items, reversed, qualifier);
}

} // namespace db
