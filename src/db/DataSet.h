#pragma once

#include "db/Connection.h"
#include "db/PageCache.h"
#include "db/RecordWriter.h"
#include "db/RowLocator.h"
#include "db/TextWidth.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class QSqlRecord;

namespace db {

struct OrderItem;
struct SelectBuilder;
struct TableMetadata;

// What a data set is doing. "Being edited" means Edit or Insert.
enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };

// A read-only field that shows a name for a code, looked up in another table.
struct LookupField {
    QString name;        // the field's own name, e.g. "medecin"
    QString keyField;    // this set's column holding the code, e.g. "CODE_MEDECIN"
    QString table;       // where the name lives, e.g. "TB_MEDECIN"
    QString tableKey;    // its code column
    QString resultField; // the name shown, cut to 30 characters
};

// A table or query object with a current record and a state, over one connection.
//
// Rows are read in pages as they are needed. The first screen comes from a statement that reads
// only it; the count, and the place of a row found by its key far from the start, come later
// from a counter on its own attachment, so that a million patients open and locate at once.
// Every read is a fresh statement and so sees what other workstations committed.
//
// The set keeps the state and the signals; where a row is comes from its RowLocator, and the
// record being edited, with the statements that store it, from its RecordWriter. Both are
// plain code over what the set reads and runs for them.
//
// Failures return false and leave the text for the error box in lastError(); a record that
// fails to store stays in editing.
class RowCounter;

class DataSet : public QObject, private RowReader {
    Q_OBJECT
public:
    using Row = std::vector<QVariant>;

    explicit DataSet(Connection* connection, QObject* parent = nullptr);
    ~DataSet() override;

    // --- what it reads ---------------------------------------------------------------
    // A table object: all columns of one table, in the given order ("CODE_PATIENT_INT",
    // "NOM_PATIENT, PRENOM_PATIENT"); without an order, in key order.
    void setTableName(const QString& table);
    QString tableName() const { return table_; }
    // Its table is one the connection's session may only read: no insert, change or delete.
    bool isReadOnly() const;
    void setOrderBy(const QString& order);
    QString orderBy() const { return order_; }
    // Replaces the statement (a search, or a query object's text). A trailing ORDER BY is
    // kept as the order. The table name, if set, still decides where changes are written.
    void setSql(const QString& sql);
    QString sql() const { return sql_; }
    // For a statement on no table: its order ends with a key of its rows, so that no two
    // rows tie (a table's set learns that from the table's unique indexes).
    void setOrderUnique(bool unique) { statementOrderUnique_ = unique; }
    // Rows read per statement, set while closed. A set walked whole from first to last (a
    // printout) reads in fewer, larger pages: each page sorts the result again.
    void setPageSize(int rows) {
        if (!isActive())
            pages_ = PageCache(rows);
    }
    // For a statement whose count the database keeps: one value, the same parameters. Set
    // after setSql(), which forgets it.
    void setCountSql(const QString& sql) { countSql_ = sql; }
    // For an order whose rows the database keeps counts of: how many rows come before a
    // value of `column` (bound as :ord_0), in one value. Used while the statement is ordered
    // by that column alone, ascending, and no filter narrows it; forgotten by setSql().
    void setPositionSql(const QString& column, const QString& sql) {
        positionColumn_ = column;
        positionSql_ = sql;
    }
    // Never counted off the window's path: the count, and the true place of a row found far
    // from the start, are made only when a step needs them (the last row). For a set that
    // shows one row at a time over a table of a million, whose count and place nobody sees.
    void setCountOnDemand(bool onDemand) { countOnDemand_ = onDemand; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const { return params_.value(name); }
    void clearParams() { params_.clear(); }

    // Key columns identify a row for update, delete and refresh; by default the table's
    // primary key. The generator fills the key column when a new row is stored.
    void setKeyFields(const QStringList& fields);
    QStringList keyFields() const;
    void setKeyGenerator(const QString& field, const QString& generator);
    // Columns the database fills itself (a trigger): not required before a store.
    void setServerSupplied(const QStringList& fields) { writer_.setServerSupplied(fields); }

    // Restricts the rows to those whose detailFields equal the master's current values, and
    // follows the master as it moves. nullptr unlinks: all rows again.
    void setMasterLink(DataSet* master, const QStringList& masterFields,
                       const QStringList& detailFields);
    DataSet* master() const { return master_; }

    // A row filter in SQL, applied while filtered is on (e.g. "JOUR_VISITE = :jour").
    void setFilter(const QString& condition, const QVariantMap& params = {});
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }

    void addLookupField(const LookupField& field);

    // Changes go into the connection's open transaction, committed by the window, instead
    // of being committed at once.
    void setSharedTransaction(bool shared) { sharedTransaction_ = shared; }
    bool usesSharedTransaction() const { return sharedTransaction_; }

    // --- life ------------------------------------------------------------------------
    bool open();
    void close();
    bool isActive() const { return state_ != DataSetState::Inactive; }
    DataSetState state() const { return state_; }
    bool isEditing() const {
        return state_ == DataSetState::Edit || state_ == DataSetState::Insert;
    }
    Connection* connection() const { return connection_; }

    // --- moving ----------------------------------------------------------------------
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveTo(int index);
    // Moves to the first row, in the set's order, whose fields equal the values.
    bool locate(const QStringList& fields, const QVariantList& values);
    bool locate(const QString& field, const QVariant& value) {
        return locate(QStringList{field}, QVariantList{value});
    }
    // The rows known to exist. A large result shows its first screen before it is counted:
    // until the count arrives (countChanged), this is how many rows are known so far.
    int recordCount() const;
    bool isCountKnown() const { return rows_.countKnown; }
    // Whether recordCount() is only the rows read so far, more following ("1 sur 100+");
    // otherwise an unknown count is the former one, standing until the set is counted anew.
    bool isCountPartial() const { return rows_.countPartial; }
    // Whether currentIndex() is the current row's place. A row located far from the start is
    // shown among its neighbours at a guessed place until its place is counted; the rows then
    // move, the current record stays.
    bool isPositionKnown() const { return rows_.positionKnown; }
    // Counts at once what has not been counted yet, for a move that needs the end.
    bool countNow();
    // While the count is unknown, reads the next page after the known rows; false when no
    // row followed.
    bool fetchMore();
    // A value of the last row in the set's order, read through the order's index without
    // moving and without counting; invalid when the set is empty.
    bool lastValue(const QString& field, QVariant* value);
    // The row shown as current: the row being inserted while there is one.
    int currentIndex() const { return state_ == DataSetState::Insert ? insertAt_ : rows_.current; }
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }

    // --- values ----------------------------------------------------------------------
    QStringList fieldNames() const;
    bool hasField(const QString& field) const;
    bool isReadOnlyField(const QString& field) const;
    // The column holding a lookup field's code ("CODE_PROFIL" for "profil"); empty for any
    // other field. A lookup is changed through its code.
    QString lookupKeyField(const QString& field) const;
    // The characters a text field of the table holds; 0 when not known or not text.
    int fieldLength(const QString& field) const { return fieldWidth(field).length; }
    // The same with how the database counts them.
    TextWidth fieldWidth(const QString& field) const;
    QVariant value(const QString& field) const;
    // Puts a browsing set into editing first. Refused for read-only fields.
    bool setValue(const QString& field, const QVariant& value);
    // A row's value without moving (grids); the record being edited shows its edits.
    QVariant valueAt(int index, const QString& field) const;
    QVariant valueAt(int index, int column) const;
    int rowCountForView() const;

    // --- changing --------------------------------------------------------------------
    bool append();
    bool insert();
    bool edit();
    bool post();
    void cancel();
    bool remove();
    // Reads again: keeps the current record by its key, or the nearest row when it is gone.
    bool refresh();

    // During beforePost: refuse the store with this text (the record stays in editing).
    void abortPost(const QString& reason);

    QString lastError() const { return lastError_; }
    // The last store was refused because another workstation changed or deleted the row
    // since it was read: re-reading it is the way out (the edits here are then dropped).
    bool isPostConflict() const { return postConflict_; }
    // Drops the edits and reads the current record again, as another workstation left it.
    bool reread();

    // Messages of the data layer, in French as the users read them.
    static QString requiredFieldMessage(const QString& field);
    // A text over its column's width, the field named as the user knows it (fieldLabel).
    static QString tooLongMessage(const QString& field, int limit, qsizetype length);
    static QString closedSetMessage();

signals:
    void stateChanged();
    void currentChanged(); // moved to another record, or its values were read again
    void fieldChanged(const QString& field);
    void rowsReset(); // the rows as a whole changed (open, close, refresh, store)
    void newRecord(); // a row was appended or inserted: defaults go here
    void beforePost();
    void afterPost();
    void afterCancel();
    void afterDelete();
    // The count became known, or more rows became known; previous is the count before.
    void countChanged(int previous);

public:
    using Metadata = TableMetadata;

private:
    struct Field {
        QString name;
        bool required = false;
        bool computed = false;
        bool lookup = false;
    };

    bool refuseIfClosed();
    bool refuseIfReadOnly();
    bool fail(const QString& message);
    bool loadMetadata();
    SelectBuilder selectBuilder() const;
    bool countRows();
    QString countStatement(QVariantMap* params) const;
    void requestCount();
    void dropCountRequest();
    void countArrived(quint64 ticket, int count);
    void applyCount(int count);
    bool readFirstRows(const QString& select, const QVariantMap& params, int from, int rows,
                       std::vector<Row>* into, QSqlRecord* record = nullptr) const;
    const Row* rowAt(int index) const { return locator_.rowAt(index); }
    void dropPages() const;
    bool setCurrent(int index);
    bool leaveEditing();
    bool placeLast(bool* placed);
    QString positionStatement(const QVariantList& values, QVariantMap* params) const;
    bool findPosition(const QVariantMap& key, int hint, int* index, const Row* found = nullptr,
                      const QVariantList& near = {});
    void requestPosition(const QVariantList& values);
    void dropPositionRequest();
    void positionArrived(quint64 ticket, int before);
    void settlePosition(int exact);
    bool positionNow();
    RowCounter* counter();
    QVariantMap keyOf(const Row& row) const;
    QStringList storedFieldNames() const;
    bool startInsert(int at);
    bool writeInsert();
    bool writeUpdate();
    bool rereadFirstPage(int inUse);
    bool resync(const QVariantMap& key, int hint, const QVariantList& near = {});
    QVariant lookupValue(const LookupField& field, const Row& row) const;
    void setState(DataSetState state);
    QVariantList masterValues() const;
    void followMaster();
    bool exec(QSqlQuery& query, const QString& sql, const QVariantMap& params) const;
    bool ensureTransaction();

    // Reading the rows with statements, for the locator.
    OrderItems orderItems() const override;
    int columnOf(const QString& field) const override;
    bool readRows(int from, int rows, bool reversed, std::vector<Row>* into) const override;
    bool readBeside(const QVariantList& values, bool after, int rows,
                    std::vector<Row>* into) const override;
    bool readAnchored(const QVariant& value, bool before, int rows,
                      std::vector<Row>* into) const override;
    int countBeside(const QVariantList& values, bool after, int bound) const override;
    bool readKeyRow(const QVariantMap& key, Row* row, bool* failed) const override;
    bool readEnd(bool last, QVariant* value) const override;
    bool countsAtOnce() const override;
    bool countAll() override { return countNow(); }

    Connection* connection_;
    QString table_;
    QString order_;      // the order in force
    QString tableOrder_; // the order set for the table, when no statement gives one
    QString sql_;
    bool statementOrderUnique_ = false;
    QString countSql_;
    QString positionColumn_;
    QString positionSql_;
    bool countOnDemand_ = false;
    QVariantMap params_;
    QStringList keyFields_;
    QString generatorField_;
    QString generator_;
    DataSet* master_ = nullptr;
    QStringList masterFields_;
    QStringList detailFields_;
    QMetaObject::Connection masterConnection_;
    QVariantList lastMaster_;
    QString filter_;
    QVariantMap filterParams_;
    bool filtered_ = false;
    std::vector<LookupField> lookups_;
    bool sharedTransaction_ = false;

    DataSetState state_ = DataSetState::Inactive;
    std::shared_ptr<const TableMetadata> metadata_;
    std::vector<Field> fields_; // the statement's columns, then the lookup fields
    int dbFieldCount_ = 0;
    ResultRows rows_;
    quint64 countTicket_ = 0;
    QPointer<RowCounter> counter_;
    quint64 positionTicket_ = 0;
    bool bof_ = true;
    bool eof_ = true;
    mutable PageCache pages_;
    mutable RowLocator locator_{this, &pages_, &rows_};
    mutable QString readError_;
    RecordWriter writer_; // the record being edited or inserted
    int insertAt_ = -1;
    int beforeInsert_ = -1;
    bool postAborted_ = false;
    bool postConflict_ = false;
    QString abortReason_;
    mutable QHash<QString, QVariant> lookupCache_;
    QString lastError_;
};

// Binds windows and their editors to a data set: one signal for every change a hook or an
// editor cares about (the record moved, a value changed, the state changed).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);
    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }

signals:
    // field is empty when the record moved or the state changed.
    void dataChange(const QString& field);
    void stateChange();

private:
    DataSet* dataSet_ = nullptr;
    std::vector<QMetaObject::Connection> links_;
};

} // namespace db
