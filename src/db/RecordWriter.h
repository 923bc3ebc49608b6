#pragma once

#include "db/Statement.h"
#include "db/TextWidth.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {

// The record being edited or inserted, and the statements that store it. It runs nothing:
// its owner executes what it builds, so every rule of a store can be checked on its own.
class RecordWriter {
public:
    using Row = std::vector<QVariant>;

    // A column of the table as a store sees it.
    struct Column {
        QString name;
        bool required = false;
        bool computed = false; // the database computes it: never written
        TextWidth width;
    };

    void setColumns(std::vector<Column> columns) { columns_ = std::move(columns); }
    const std::vector<Column>& columns() const { return columns_; }
    // The column the key generator fills, and columns a trigger fills: neither is required
    // before a store.
    void setGeneratorField(const QString& field) { generatorField_ = field; }
    void setServerSupplied(const QStringList& fields) { serverSupplied_ = fields; }
    void setKeyFields(const QStringList& fields) { keyFields_ = fields; }

    // Editing a row as it was read; inserting a row of nulls.
    void startEdit(const Row& row);
    void startInsert();
    void clear();
    bool isEmpty() const { return buffer_.empty(); }

    const Row& buffer() const { return buffer_; }
    const Row& original() const { return original_; }
    QVariant value(int column) const { return buffer_[column]; }
    // An emptied text is stored as no value. False when the column held that already.
    bool setValue(int column, const QVariant& value);

    // The first required column without a value refused, in the user's words.
    bool checkRequired(QString* error) const;
    // The first text over its column's width refused, counted as the server counts.
    bool checkWidths(QString* error) const;
    // Control characters taken out of every text; the columns that changed.
    QStringList dropControls();

    // Only the columns that have a value are named, so that defaults and triggers supply the
    // rest; false when there is none.
    bool insertStatement(const QString& table, Statement* statement, QString* error) const;
    // Empty when nothing changed.
    Statement updateStatement(const QString& table) const;
    Statement deleteStatement(const QString& table, const Row& row) const;

    static bool sameValue(const QVariant& a, const QVariant& b);
    static QString requiredFieldMessage(const QString& field);
    static QString tooLongMessage(const QString& field, int limit, qsizetype length);
    static QString conflictMessage();
    static QString nothingToStoreMessage();

private:
    int columnOf(const QString& field) const;
    QStringList storedFieldNames() const;
    QString rowCondition(const Row& row, QVariantMap* params, bool* limitOne) const;

    std::vector<Column> columns_;
    QString generatorField_;
    QStringList serverSupplied_;
    QStringList keyFields_;
    Row buffer_;   // the record being edited or inserted
    Row original_; // the record as it was read, for the update's WHERE
};

} // namespace db
