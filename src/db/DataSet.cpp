/*
 * A row set over a table or a statement, read a page at a time and edited one record at a time.
 * open() reads the first page plus one row: when that extra row is missing the count is known,
 * otherwise it comes later from the connection's RowCounter, or at once inside the shared
 * transaction. Rows sit in pages_ and are placed by locator_, which finds a row by its key and may
 * guess its place; a guessed place is settled by positionArrived() or positionNow(), and a count
 * that arrives before that waits for it. Edits live in writer_'s buffer until post() writes them,
 * after which resync() reads the first page again and finds the stored row. Master links, filters
 * and lookups all feed selectBuilder(), from which every statement here is built.
 */
#include "db/DataSet.h"

#include "db/RowCounter.h"
#include "db/SelectBuilder.h"
#include "db/Sql.h"
#include "db/TableMetadata.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {

// Looked-up names are shown at most this wide.
constexpr int kLookupWidth = 30;

// The first characters of a text as the database counts them: a surrogate pair (an emoji) is
// one, kept or dropped whole.
QString leftCharacters(const QString& text, qsizetype count) {
    // Example: "ab😀c" with count 3 takes 'a', 'b', then the pair as one character, so at ends at 4
    // and the result is "ab😀". A high surrogate with no low one after it counts alone.
    qsizetype at = 0;
    for (qsizetype taken = 0; at < text.size() && taken < count; ++taken) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() &&
                          text.at(at + 1).isLowSurrogate();
        at += pair ? 2 : 1;
    }
    return text.left(at);
}

// Every row the statement gives, each as its columns' values.
void takeRows(QSqlQuery& query, std::vector<DataSet::Row>* into) {
    // The column count is read once from the record, and every row gets that many values.
    const int columns = query.record().count();
    while (query.next()) {
        DataSet::Row row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = query.value(c);
        into->push_back(std::move(row));
    }
}

} // namespace

DataSet::DataSet(Connection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection) {
    // A closed connection closes every active set on it; a lost one emits no closed(), so sets
    // keep their rows.
    connect(connection_, &Connection::closed, this, [this] {
        if (isActive())
            close();
    });
    // Only a set being edited stores; post() may still refuse, and its result is not looked at
    // here.
    connect(connection_, &Connection::storingEditing, this, [this] {
        if (isEditing())
            post();
    });
}

DataSet::~DataSet() {
    // The counter's pending entries for this set, the count and the position, are dropped.
    dropCountRequest();
    dropPositionRequest();
}

QString DataSet::requiredFieldMessage(const QString& field) {
    return RecordWriter::requiredFieldMessage(field);
}

QString DataSet::tooLongMessage(const QString& field, int limit, qsizetype length) {
    return RecordWriter::tooLongMessage(field, limit, length);
}

QString DataSet::closedSetMessage() {
    return QStringLiteral(
        "Impossible d'effectuer cette opération sur un ensemble de données fermé");
}

// --- configuration ---------------------------------------------------------------------

void DataSet::setTableName(const QString& table) {
    // Trimmed and upper-cased, as the field names and the connection's read-only tables are.
    table_ = table.trimmed().toUpper();
}

void DataSet::setOrderBy(const QString& order) {
    // Both kept: tableOrder_ is what setSql() falls back on when a statement brings no order.
    tableOrder_ = order;
    order_ = order;
}

void DataSet::setSql(const QString& sql) {
    sql_ = sql;
    countSql_.clear(); // it counted the statement replaced
    // The kept position statement and its column belonged to the replaced statement too.
    positionSql_.clear();
    positionColumn_.clear();
    // A statement brings its own order; without one, the table's order applies, never the
    // order of the statement it replaces.
    const QString order = sql.trimmed().isEmpty() ? QString() : splitOrder(sql).order;
    // Example: after setOrderBy("NAME"), a statement with no ORDER BY, or an empty one, gives
    // order_ "NAME" again.
    order_ = order.isEmpty() ? tableOrder_ : order;
}

void DataSet::setParam(const QString& name, const QVariant& value) {
    params_[name] = value;
}

void DataSet::setKeyFields(const QStringList& fields) {
    keyFields_.clear();
    // Upper-cased, so keyOf() and locate() compare them with the upper-cased field names.
    for (const QString& field : fields)
        keyFields_ << field.toUpper();
    writer_.setKeyFields(keyFields_);
}

QStringList DataSet::keyFields() const {
    return keyFields_;
}

void DataSet::setKeyGenerator(const QString& field, const QString& generator) {
    generatorField_ = field.toUpper();
    writer_.setGeneratorField(generatorField_);
    generator_ = generator;
}

void DataSet::setMasterLink(DataSet* master, const QStringList& masterFields,
                            const QStringList& detailFields) {
    // The former master's link is cut, so only one master drives this set.
    if (masterConnection_)
        disconnect(masterConnection_);
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    if (master_)
        masterConnection_ = connect(master_, &DataSet::currentChanged, this, [this] {
            // Not while editing: following rereads the rows under the record being typed.
            if (isActive() && !isEditing())
                followMaster();
        });
    if (isActive() && !isEditing())
        followMaster();
}

void DataSet::setFilter(const QString& condition, const QVariantMap& params) {
    filter_ = condition;
    filterParams_ = params;
    // A new condition rereads only when filtering is on; otherwise it waits for setFiltered(true).
    if (isActive() && filtered_ && !isEditing())
        refresh();
}

void DataSet::setFiltered(bool on) {
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (isActive() && !isEditing())
        refresh();
}

void DataSet::addLookupField(const LookupField& field) {
    lookups_.push_back(field);
}

// --- statements ------------------------------------------------------------------------

bool DataSet::exec(QSqlQuery& query, const QString& sql, const QVariantMap& params) const {
    QString error;
    bool lost = false;
    // Only a connection error marks the connection lost; every failure leaves its text in
    // readError_ for the caller to report.
    if (db::exec(query, sql, params, &error, &lost))
        return true;
    readError_ = error;
    if (lost)
        connection_->markLost(error);
    return false;
}

SelectBuilder DataSet::selectBuilder() const {
    SelectBuilder select;
    select.table = table_;
    select.statement = sql_;
    select.params = params_;
    select.order = order_;
    select.keyFields = keyFields_;
    if (master_) {
        select.detailFields = detailFields_;
        // Without a master record there are no detail rows: the first null says so.
        const bool hasRecord = master_->isActive() && !master_->isEmpty();
        for (int i = 0; i < detailFields_.size(); ++i) {
            // Each detail field takes the master field at the same index. The loop stops after the
            // first null, so with master fields A and B and A null, masterValues holds one null
            // and B is not read.
            const QVariant value = hasRecord ? master_->value(masterFields_.value(i)) : QVariant();
            select.masterValues << value;
            if (value.isNull())
                break;
        }
    }
    if (filtered_)
        select.filter = filter_;
    select.filterParams = filterParams_;
    return select;
}

bool DataSet::loadMetadata() {
    fields_.clear();
    // A statement without a table has no metadata; whether its order has ties comes from
    // statementOrderUnique_.
    if (table_.isEmpty()) {
        rows_.orderIsUnique = statementOrderUnique_;
        return true;
    }
    std::shared_ptr<const TableMetadata> meta = TableMetadata::of(connection_, table_, &readError_);
    if (!meta)
        return false;
    // Key fields set by hand win over the table's primary key.
    if (keyFields_.isEmpty())
        keyFields_ = meta->primaryKey;
    // The order reads backwards consistently only when no two rows tie.
    QStringList orderColumns;
    for (const OrderItem& item : parseOrder(order_))
        orderColumns << item.column;
    // Without an order the rows come in key order, so ties are judged over the key.
    if (orderColumns.isEmpty())
        orderColumns = keyFields_;
    rows_.orderIsUnique = meta->isUniqueOver(orderColumns);
    metadata_ = meta;
    return true;
}

// The statement's own count, unless a filter narrows its rows.
QString DataSet::countStatement(QVariantMap* params) const {
    const QString base = selectBuilder().base(params);
    const bool narrowed = filtered_ && !filter_.trimmed().isEmpty();
    // A kept countSql_ is used only for a set built on a statement with no non-empty filter on; a
    // table set or a filtered one wraps its base select as SELECT COUNT(*) FROM (...) COUNTED.
    return countSql_.isEmpty() || sql_.trimmed().isEmpty() || narrowed
               ? "SELECT COUNT(*) FROM (" + base + ") COUNTED"
               : countSql_;
}

bool DataSet::countRows() {
    QVariantMap params;
    const QString count = countStatement(&params);
    QSqlQuery query(connection_->handle());
    if (!exec(query, count, params))
        return fail(readError_);
    // No row from the count gives 0.
    rows_.count = query.next() ? query.value(0).toInt() : 0;
    return true;
}

// The count of a large result comes later, from the connection's counter, so that the first
// screen never waits for it. Inside the shared transaction the counter, on an attachment of
// its own, would not see this window's uncommitted rows: count here.
void DataSet::requestCount() {
    // A set counted on demand never asks the counter; last() and countNow() count it when needed.
    if (countOnDemand_)
        return;
    if (sharedTransaction_ && connection_->inTransaction()) {
        countNow();
        return;
    }
    QVariantMap params;
    const QString count = countStatement(&params);
    // countArrived() accepts only the answer carrying this ticket.
    countTicket_ = counter()->request(this, count, params);
}

RowCounter* DataSet::counter() {
    if (!counter_) {
        counter_ = RowCounter::of(connection_);
        // Both slots get every count; each keeps only its own ticket, so a count and a position
        // answer, both carried by counted(), are told apart.
        connect(counter_, &RowCounter::counted, this, &DataSet::countArrived);
        connect(counter_, &RowCounter::counted, this, &DataSet::positionArrived);
    }
    return counter_;
}

void DataSet::dropCountRequest() {
    countTicket_ = 0;
    if (counter_)
        counter_->forget(this);
}

void DataSet::countArrived(quint64 ticket, int count) {
    // An answer is dropped when its ticket is stale, when the count is already known from reading
    // to the end, or when the set is closed.
    if (ticket != countTicket_ || rows_.countKnown || !isActive())
        return;
    countTicket_ = 0;
    // Counted in the true places, the rows must first move to theirs.
    if (!rows_.positionKnown) {
        // Held until settlePosition() applies it, once the rows stand in their true places.
        rows_.deferredCount = count;
        return;
    }
    applyCount(count);
}

void DataSet::applyCount(int count) {
    const int previous = rows_.count;
    rows_.count = count;
    rows_.countKnown = true;
    rows_.countPartial = false;
    // A row being appended stays after the last one.
    if (state_ == DataSetState::Insert && insertAt_ >= previous)
        insertAt_ = rows_.count;
    // The current row is pulled back inside the new count. Example: count falls from 120 to 100
    // with current 110, so current becomes 99 and currentChanged follows countChanged.
    const bool moved = rows_.current >= rows_.count;
    if (moved)
        rows_.current = rows_.count - 1;
    emit countChanged(previous);
    if (moved)
        emit currentChanged();
}

bool DataSet::countNow() {
    if (refuseIfClosed())
        return false;
    // A guessed place is settled first, so the count applies to rows in their true places.
    if (!rows_.positionKnown && !positionNow())
        return false;
    if (rows_.countKnown)
        return true;
    // Any count still pending from the counter is dropped: this one replaces it.
    dropCountRequest();
    const int known = rows_.count;
    if (!countRows()) {
        // countRows() writes rows_.count directly. On failure the known value is put back; on
        // success it is put back too, so applyCount() sees the previous count for countChanged.
        rows_.count = known;
        return false;
    }
    const int counted = rows_.count;
    rows_.count = known;
    applyCount(counted);
    return true;
}

bool DataSet::readFirstRows(const QString& select, const QVariantMap& params, int from, int rows,
                            std::vector<Row>* into, QSqlRecord* record) const {
    QSqlQuery query(connection_->handle());
    // ROWS is 1-based and inclusive: from 1 with 51 rows gives "ROWS 1 TO 51".
    if (!exec(query, select + QStringLiteral(" ROWS %1 TO %2").arg(from).arg(from + rows - 1),
              params))
        return false;
    if (record)
        *record = query.record();
    takeRows(query, into);
    return true;
}

bool DataSet::fetchMore() {
    if (!isActive() || rows_.countKnown)
        return false;
    // The page holding the first unknown row, and one row more to tell whether more follow.
    const int page = pages_.pageOf(rows_.count);
    const int start = page * pages_.pageSize();
    std::vector<Row> rows;
    // One row more than a page: with page size 50 and page 2, start is 100 and 51 rows are asked
    // for. 51 back means more follow, 50 are kept and the count grows to 150; 30 back make the
    // count known as 130.
    if (!locator_.readPage(page, pages_.pageSize() + 1, &rows))
        return fail(readError_);
    const bool more = static_cast<int>(rows.size()) > pages_.pageSize();
    if (more)
        rows.resize(pages_.pageSize());
    const int known = start + static_cast<int>(rows.size());
    pages_.put(page, std::move(rows), locator_.currentPage());
    if (!more) {
        dropCountRequest();
        applyCount(known);
        // False when the page came back empty: nothing new was read.
        return known > start;
    }
    const int previous = rows_.count;
    // max keeps the count from shrinking when the page read lies before rows already known.
    rows_.count = std::max(rows_.count, known);
    emit countChanged(previous);
    return true;
}

bool DataSet::lastValue(const QString& field, QVariant* value) {
    *value = QVariant();
    if (refuseIfClosed())
        return false;
    const int column = columnOf(field.toUpper());
    if (column < 0 || column >= dbFieldCount_)
        return fail(QStringLiteral("Champ inconnu : %1").arg(field));
    // With the count known, or with ties in the order so that reading it backwards need not give
    // the same last row, the last row comes from counting and the cache; otherwise one row is read
    // through the reversed order, without counting.
    if (rows_.countKnown || !rows_.orderIsUnique) {
        if (!countNow())
            return false;
        if (const Row* row = rowAt(rows_.count - 1))
            *value = (*row)[column];
        return true;
    }
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    std::vector<Row> rows;
    // Row 1 of the reversed order is the last row of the set.
    if (!readFirstRows(select.base(&params) + select.orderClause(true), params, 1, 1, &rows))
        return fail(readError_);
    if (!rows.empty())
        *value = rows.front()[column];
    return true;
}

void DataSet::dropPages() const {
    // Looked-up names go with the pages, so they are read afresh with the rows.
    pages_.clear();
    lookupCache_.clear();
}

// --- life ------------------------------------------------------------------------------

bool DataSet::fail(const QString& message) {
    lastError_ = message;
    // Always false, so callers can return fail(...) directly.
    return false;
}

bool DataSet::refuseIfClosed() {
    if (isActive())
        return false;
    lastError_ = closedSetMessage();
    return true;
}

bool DataSet::isReadOnly() const {
    // A set without a table is never read-only here; post() and remove() refuse it on their own.
    return !table_.isEmpty() && connection_->isReadOnlyTable(table_);
}

bool DataSet::refuseIfReadOnly() {
    if (!isReadOnly())
        return false;
    lastError_ = connection_->readOnlyRefusal();
    return true;
}

void DataSet::setState(DataSetState state) {
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

bool DataSet::open() {
    if (isActive())
        return true;
    lastError_.clear();
    QString lostError;
    // A lost connection is reopened first, and a closed one opened, before any statement runs.
    if (!connection_->reconnectIfLost(&lostError))
        return fail(lostError);
    if (!connection_->isOpen() && !connection_->open())
        return fail(connection_->lastError());
    if (table_.isEmpty() && sql_.trimmed().isEmpty())
        return fail(QStringLiteral("Aucune table ni requête n'est définie"));
    if (!loadMetadata())
        return fail(readError_);

    // The first page gives the column names (a replaced statement has its own); one row more
    // tells whether more follow. A narrow search costs this one statement; a large result is
    // counted after the first screen shows.
    dropCountRequest();
    dropPositionRequest();
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    QSqlRecord record;
    std::vector<Row> firstPage;
    // Example: page size 50 reads rows 1 to 51.
    if (!readFirstRows(select.base(&params) + select.orderClause(false), params, 1,
                       pages_.pageSize() + 1, &firstPage, &record))
        return fail(readError_);
    const bool more = static_cast<int>(firstPage.size()) > pages_.pageSize();
    if (more)
        firstPage.resize(pages_.pageSize());
    fields_.clear();
    for (int c = 0; c < record.count(); ++c) {
        Field field;
        field.name = record.fieldName(c).toUpper();
        // A column missing from the metadata gets a default entry, and with it the default flags.
        if (metadata_) {
            const auto column = metadata_->columns.value(field.name);
            field.required = column.required;
            field.computed = column.computed;
        }
        fields_.push_back(field);
    }
    // Columns from the database come first and lookup fields after; everywhere a column at
    // dbFieldCount_ or beyond is a lookup.
    dbFieldCount_ = static_cast<int>(fields_.size());
    for (const LookupField& lookup : lookups_)
        fields_.push_back({lookup.name, false, false, true});
    std::vector<RecordWriter::Column> columns;
    for (int c = 0; c < dbFieldCount_; ++c)
        columns.push_back({fields_[c].name, fields_[c].required, fields_[c].computed,
                           fieldWidth(fields_[c].name)});
    // Only database columns go to the writer, each with its width; lookups are never written.
    writer_.setColumns(std::move(columns));
    writer_.setKeyFields(keyFields_);
    dropPages();
    rows_.count = static_cast<int>(firstPage.size());
    // Example: 51 rows back gives a count of 50, partial and unknown, and the counter is asked; 30
    // back gives a known count of 30 and no request.
    rows_.countKnown = !more;
    rows_.countPartial = more;
    pages_.put(0, std::move(firstPage), 0);
    // Remembered, so followMaster() skips the reread while the master's values stay the same.
    lastMaster_ = masterValues();
    state_ = DataSetState::Browse;
    rows_.current = rows_.count > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_.count == 0;
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
    if (!rows_.countKnown)
        requestCount();
    return true;
}

void DataSet::close() {
    if (!isActive())
        return;
    dropCountRequest();
    dropPositionRequest();
    // A closed set counts as a known 0, so nothing tries to fetch more.
    rows_.countKnown = true;
    rows_.countPartial = false;
    writer_.clear();
    insertAt_ = -1;
    dropPages();
    rows_.count = 0;
    rows_.current = -1;
    bof_ = eof_ = true;
    state_ = DataSetState::Inactive;
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
}

// --- moving ----------------------------------------------------------------------------

int DataSet::recordCount() const {
    return isActive() ? rows_.count : 0;
}

int DataSet::rowCountForView() const {
    // The row being inserted counts as one more row in a view.
    return recordCount() + (state_ == DataSetState::Insert ? 1 : 0);
}

bool DataSet::leaveEditing() {
    // Moving off a record being edited stores it first, as a grid does.
    return !isEditing() || post();
}

bool DataSet::setCurrent(int index) {
    // Example: count 10 and index 15 give 9; count 0 gives -1. currentChanged is emitted even when
    // nothing moved.
    rows_.current = rows_.count > 0 ? std::clamp(index, 0, rows_.count - 1) : -1;
    emit currentChanged();
    return true;
}

bool DataSet::first() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    setCurrent(0);
    bof_ = true;
    eof_ = rows_.count == 0;
    return true;
}

bool DataSet::last() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    // Only for a set counted on demand whose count or place is unknown and whose order has no
    // ties; when placeLast() places nothing, the set is counted below.
    if (countOnDemand_ && (!rows_.countKnown || !rows_.positionKnown) && rows_.orderIsUnique) {
        bool placed = false;
        if (!placeLast(&placed))
            return false;
        if (placed)
            return true;
    }
    if (!countNow())
        return false;
    setCurrent(rows_.count - 1);
    eof_ = true;
    bof_ = rows_.count == 0;
    return true;
}

// The last row read through the order reversed and put among its neighbours at a guessed
// place, as a row found by its key: a set counted on demand reaches its end without counting.
bool DataSet::placeLast(bool* placed) {
    *placed = false;
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    std::vector<Row> rows;
    if (!readFirstRows(select.base(&params) + select.orderClause(true), params, 1, 1, &rows))
        return fail(readError_);
    int index = -1;
    readError_.clear();
    // No rows, or a row not found without an error, return true with placed false, so last()
    // counts instead; an error left in readError_ fails.
    if (rows.empty() || !findPosition(keyOf(rows.front()), rows_.current, &index, &rows.front()))
        return readError_.isEmpty() || fail(readError_);
    *placed = true;
    // The end is where the last row was put: the count that agrees with the rows' places.
    if (!rows_.countKnown || rows_.count != index + 1) {
        // Example: the last row put at index 149 gives a count of 150, unless the count already
        // says so.
        dropCountRequest();
        applyCount(index + 1);
    }
    setCurrent(index);
    eof_ = true;
    bof_ = index == 0;
    return true;
}

bool DataSet::next() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    // At the last known row of an unknown count one more page is fetched. fetchMore() returning
    // false with no error only means the end was reached, and the branch below sets eof.
    if (rows_.current >= rows_.count - 1 && !rows_.countKnown && !fetchMore() &&
        !lastError_.isEmpty())
        return false;
    // Still at the end after fetching: eof is set, the current row stays and the move counts as
    // done.
    if (rows_.current >= rows_.count - 1) {
        eof_ = true;
        return true;
    }
    bof_ = eof_ = false;
    return setCurrent(rows_.current + 1);
}

bool DataSet::prior() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    if (rows_.current <= 0) {
        bof_ = true;
        return true;
    }
    bof_ = eof_ = false;
    return setCurrent(rows_.current - 1);
}

bool DataSet::moveTo(int index) {
    if (refuseIfClosed())
        return false;
    // Moving to the current row costs nothing, except while inserting: the insert row must be
    // left, and so stored, first.
    if (index == rows_.current && !(state_ == DataSetState::Insert))
        return true;
    if (!leaveEditing())
        return false;
    // Both flags are false unless the set is empty.
    bof_ = eof_ = rows_.count == 0;
    return setCurrent(index);
}

QVariantMap DataSet::keyOf(const Row& row) const {
    QVariantMap key;
    // Without key fields a row is named by all its stored, non-computed columns.
    const QStringList fields = keyFields_.isEmpty() ? storedFieldNames() : keyFields_;
    for (const QString& field : fields) {
        const int column = columnOf(field);
        // Columns that the row does not have are left out of the key.
        if (column >= 0 && column < static_cast<int>(row.size()))
            key[field] = row[column];
    }
    return key;
}

// --- reading for the locator -----------------------------------------------------------

OrderItems DataSet::orderItems() const {
    return selectBuilder().orderItems();
}

bool DataSet::readRows(int from, int rows, bool reversed, std::vector<Row>* into) const {
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    return readFirstRows(base + select.orderClause(reversed), params, from, rows, into);
}

bool DataSet::readBeside(const QVariantList& values, bool after, int rows,
                         std::vector<Row>* into) const {
    // Asking for no rows reads nothing and succeeds.
    if (rows <= 0)
        return true;
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    // The condition selects the rows past these order values in the chosen direction; its
    // parameters are added to params.
    const QString condition = precedingCondition(select.orderItems(), values, after, &params, "X.");
    // The rows before are read backwards, nearest first, through the order's index.
    std::vector<Row> read;
    if (!readFirstRows("SELECT * FROM (" + base + ") X WHERE " + condition +
                           select.orderClause(!after, "X."),
                       params, 1, rows, &read))
        return false;
    // Rows before were read nearest first; reversed, they join into in the set's own order.
    if (!after)
        std::reverse(read.begin(), read.end());
    into->insert(into->end(), std::make_move_iterator(read.begin()),
                 std::make_move_iterator(read.end()));
    return true;
}

bool DataSet::readAnchored(const QVariant& value, bool before, int rows,
                           std::vector<Row>* into) const {
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    // The anchor value reaches anchoredSelect()'s statement as the :anchor parameter.
    params["anchor"] = value;
    QSqlQuery query(connection_->handle());
    // Only the first order column anchors the read.
    if (!exec(query, anchoredSelect(base, select.orderItems().front(), before, rows), params))
        return false;
    takeRows(query, into);
    return true;
}

int DataSet::countBeside(const QVariantList& values, bool after, int bound) const {
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    const OrderItems order = select.orderItems();
    const QString condition = precedingCondition(order, values, after, &params, "X.");
    // Bounded, nearest first through the order's index, so that the count stops at its bound.
    const QString sql =
        bound > 0
            ? QStringLiteral("SELECT COUNT(*) FROM (SELECT X.%1 FROM (%2) X WHERE %3%4 ROWS %5) N")
                  .arg(order[0].column, base, condition, select.orderClause(!after, "X."))
                  .arg(bound)
            : "SELECT COUNT(*) FROM (" + base + ") X WHERE " + condition;
    QSqlQuery query(connection_->handle());
    // -1 tells a failed count apart from 0 rows.
    if (!exec(query, sql, params) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// last true reads through the reversed order, so the value is the first order column of the last
// row; false gives that of the first row.
bool DataSet::readEnd(bool last, QVariant* value) const {
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    QSqlQuery query(connection_->handle());
    if (!exec(query,
              QStringLiteral("SELECT X.%1 FROM (%2) X%3 ROWS 1")
                  .arg(select.orderItems().front().column, base, select.orderClause(last, "X.")),
              params) ||
        !query.next())
        return false;
    *value = query.value(0);
    return true;
}

bool DataSet::countsAtOnce() const {
    // Inside the shared transaction counts are made on this connection, which sees this window's
    // uncommitted rows.
    return sharedTransaction_ && connection_->inTransaction();
}

bool DataSet::readKeyRow(const QVariantMap& key, Row* row, bool* failed) const {
    readError_.clear();
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    // Each key column is matched by equality, its parameter named with the key_ prefix.
    const QString condition = equalityCondition(key.keys(), key.values(), "key_", &params, "X.");
    std::vector<Row> rows;
    if (!readFirstRows("SELECT * FROM (" + base + ") X WHERE " + condition, params, 1, 1, &rows)) {
        *failed = true;
        return false;
    }
    if (rows.empty())
        return false;
    *row = std::move(rows.front());
    return true;
}

void DataSet::dropPositionRequest() {
    positionTicket_ = 0;
    // With no request outstanding the present places stand as true; a deferred count is discarded
    // with it.
    rows_.positionKnown = true;
    rows_.deferredCount.reset();
    // The position request is filed with &positionTicket_ as its requester, apart from the count
    // filed under this, so each can be forgotten alone.
    if (counter_)
        counter_->forget(&positionTicket_);
}

void DataSet::positionArrived(quint64 ticket, int before) {
    if (ticket != positionTicket_ || rows_.positionKnown || !isActive())
        return;
    positionTicket_ = 0;
    settlePosition(before);
}

bool DataSet::positionNow() {
    if (rows_.positionKnown)
        return true;
    QVariantMap params;
    const QString count = positionStatement(rows_.anchorValues, &params);
    QSqlQuery query(connection_->handle());
    // No row from the count fails as an error does.
    if (!exec(query, count, params) || !query.next())
        return fail(readError_);
    const int before = query.value(0).toInt();
    // The counter's pending answer is dropped: this exact count replaces it.
    if (counter_)
        counter_->forget(&positionTicket_);
    positionTicket_ = 0;
    settlePosition(before);
    return true;
}

void DataSet::settlePosition(int exact) {
    // A non-zero delta means the rows moved; the row being inserted moves by the same amount, kept
    // between 0 and the count, and views redraw.
    if (const int delta = locator_.settle(exact); delta != 0) {
        if (insertAt_ >= 0)
            insertAt_ = std::clamp(insertAt_ + delta, 0, rows_.count);
        emit rowsReset();
        emit currentChanged();
    }
    // The count that waited for the position is applied only now that the rows stand in their true
    // places.
    if (rows_.deferredCount) {
        const int count = *rows_.deferredCount;
        rows_.deferredCount.reset();
        applyCount(count);
    }
}

bool DataSet::findPosition(const QVariantMap& key, int hint, int* index, const Row* found,
                           const QVariantList& near) {
    RowLocator::Placement placement;
    const bool placed = locator_.findPosition(key, hint, &placement, found, near);
    // A placement that learnt the exact count applies it and drops the pending count request.
    if (placement.countLearnt >= 0) {
        dropCountRequest();
        applyCount(placement.countLearnt);
    }
    // For a guessed place the true one is asked of the counter, unless the set counts on demand,
    // where positionNow() settles it when countNow() needs it.
    if (placement.guessed) {
        lookupCache_.clear();
        if (!countOnDemand_)
            requestPosition(rows_.anchorValues);
    }
    // The count may have grown during placement without being learnt exactly; views still hear of
    // the change.
    if (placement.countLearnt < 0 && rows_.count != placement.previousCount)
        emit countChanged(placement.previousCount);
    if (placed)
        *index = placement.index;
    return placed;
}

// The true place of the row placed by guess, from the counter.
void DataSet::requestPosition(const QVariantList& values) {
    if (counter_)
        counter_->forget(&positionTicket_);
    QVariantMap params;
    const QString count = positionStatement(values, &params);
    // Filed under &positionTicket_, so forgetting it leaves the count request under this
    // untouched.
    positionTicket_ = counter()->request(&positionTicket_, count, params);
}

// How many rows come before a row with these order values: the database's kept count where
// the statement has one for its order, otherwise counted.
QString DataSet::positionStatement(const QVariantList& values, QVariantMap* params) const {
    const SelectBuilder select = selectBuilder();
    const QString base = select.base(params);
    const OrderItems order = select.orderItems();
    const bool narrowed = filtered_ && !filter_.trimmed().isEmpty();
    // The kept statement applies only with no filter on, no master, one ascending order column
    // that is positionColumn_, and one value. Example: order CODE, positionColumn_ CODE, value 42
    // run positionSql_ with :ord_0 = 42; anything else counts the preceding rows.
    if (!positionSql_.isEmpty() && !narrowed && !master_ && order.size() == 1 &&
        !order.front().descending &&
        order.front().column.compare(positionColumn_, Qt::CaseInsensitive) == 0 &&
        values.size() == 1) {
        *params = {{"ord_0", values.front()}};
        return positionSql_;
    }
    // false selects the rows before the given order values.
    const QString condition = precedingCondition(order, values, false, params, "X.");
    return "SELECT COUNT(*) FROM (SELECT X." + order.front().column + " FROM (" + base +
           ") X WHERE " + condition + ") COUNTED";
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values) {
    if (refuseIfClosed())
        return false;
    lastError_.clear();
    // Lists of different lengths, or empty ones, give false with no error.
    if (fields.size() != values.size() || fields.isEmpty())
        return false;
    // The current record first: a locate on the record already shown costs nothing.
    if (const Row* row = rowAt(rows_.current)) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const int column = columnOf(fields[i].toUpper());
            match = column >= 0 && column < static_cast<int>(row->size()) &&
                    RecordWriter::sameValue((*row)[column], values[i]);
        }
        // The current row counts as found only when the fields cover every key field: fields short
        // of the key can match several rows, and the statement below would take the first of them
        // in the set's order.
        if (match && (keyFields_.isEmpty() ||
                      std::all_of(keyFields_.cbegin(), keyFields_.cend(), [&](const QString& k) {
                          return fields.contains(k, Qt::CaseInsensitive);
                      })))
            return true;
    }
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    QStringList columns;
    for (const QString& field : fields)
        columns << field.toUpper();
    const QString condition = equalityCondition(columns, values, "loc_", &params, "X.");
    QSqlQuery query(connection_->handle());
    // The first matching row in the set's order, all its columns.
    if (!exec(query,
              "SELECT * FROM (" + base + ") X WHERE " + condition +
                  select.orderClause(false, "X.") + " ROWS 1",
              params))
        return fail(readError_);
    if (!query.next())
        return false;
    Row found(query.record().count());
    for (int c = 0; c < static_cast<int>(found.size()); ++c)
        found[c] = query.value(c);
    // Finished before findPosition() runs its own statements.
    query.finish();
    int index = -1;
    if (!findPosition(keyOf(found), rows_.current, &index, &found))
        return false;
    // The edit is stored only once the row is found, so a locate that finds nothing leaves the
    // edit open.
    if (!leaveEditing())
        return false;
    bof_ = eof_ = false;
    return setCurrent(index);
}

// --- values ----------------------------------------------------------------------------

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const Field& field : fields_)
        names << field.name;
    return names;
}

// Computed columns are left out, as are lookup fields, which lie past dbFieldCount_.
QStringList DataSet::storedFieldNames() const {
    QStringList names;
    for (int c = 0; c < dbFieldCount_; ++c)
        if (!fields_[c].computed)
            names << fields_[c].name;
    return names;
}

// A case-insensitive search over database and lookup fields alike; -1 when the field is absent.
int DataSet::columnOf(const QString& field) const {
    for (int c = 0; c < static_cast<int>(fields_.size()); ++c)
        if (fields_[c].name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool DataSet::hasField(const QString& field) const {
    return columnOf(field) >= 0;
}

bool DataSet::isReadOnlyField(const QString& field) const {
    const int column = columnOf(field);
    // An unknown field counts as read-only.
    return column < 0 || fields_[column].computed || fields_[column].lookup;
}

QString DataSet::lookupKeyField(const QString& field) const {
    for (const LookupField& lookup : lookups_)
        if (lookup.name.compare(field, Qt::CaseInsensitive) == 0)
            return lookup.keyField;
    return {};
}

TextWidth DataSet::fieldWidth(const QString& field) const {
    // Only writable columns of a table with metadata get a width; the others get an empty one.
    if (!metadata_ || isReadOnlyField(field))
        return {};
    const TableMetadata::Column column = metadata_->columns.value(field.toUpper());
    return {column.length, column.characterSet};
}

QVariant DataSet::lookupValue(const LookupField& field, const Row& row) const {
    const int column = columnOf(field.keyField);
    if (column < 0 || column >= static_cast<int>(row.size()) || row[column].isNull())
        return {};
    // Example key: "CLIENT|42" for lookup CLIENT and key value 42; a null key value returns early
    // and is never cached.
    const QString cacheKey = field.name + '|' + row[column].toString();
    if (lookupCache_.contains(cacheKey))
        return lookupCache_.value(cacheKey);
    QSqlQuery query(connection_->handle());
    QVariant value;
    // A failed or empty lookup caches an invalid value too, so it is not asked again until the
    // pages are dropped.
    if (exec(query,
             "SELECT " + field.resultField + " FROM " + field.table + " WHERE " + field.tableKey +
                 " = :code",
             {{"code", row[column]}}) &&
        query.next())
        value = leftCharacters(query.value(0).toString(), kLookupWidth);
    lookupCache_.insert(cacheKey, value);
    return value;
}

QVariant DataSet::valueAt(int index, int column) const {
    if (!isActive() || column < 0 || column >= static_cast<int>(fields_.size()))
        return {};
    const Row* row = nullptr;
    // While inserting, the insert row sits at insertAt_ and stored rows from there on shift down
    // one. Example: insertAt_ 3 makes view row 3 the buffer, view row 4 stored row 3 and view row
    // 2 stored row 2.
    if (state_ == DataSetState::Insert) {
        if (index == insertAt_)
            row = &writer_.buffer();
        else
            row = rowAt(index > insertAt_ ? index - 1 : index);
    } else if (state_ == DataSetState::Edit && index == rows_.current) {
        // While editing, the current row shows the buffer, not the cached row.
        row = &writer_.buffer();
    } else {
        row = rowAt(index);
    }
    if (!row)
        return {};
    // Lookup fields come after the database columns, so lookups_ is indexed by column minus
    // dbFieldCount_.
    if (fields_[column].lookup)
        return lookupValue(lookups_[column - dbFieldCount_], *row);
    return column < static_cast<int>(row->size()) ? (*row)[column] : QVariant();
}

QVariant DataSet::valueAt(int index, const QString& field) const {
    return valueAt(index, columnOf(field));
}

QVariant DataSet::value(const QString& field) const {
    return valueAt(currentIndex(), columnOf(field));
}

bool DataSet::setValue(const QString& field, const QVariant& value) {
    if (refuseIfClosed())
        return false;
    const int column = columnOf(field);
    if (column < 0)
        return fail(QStringLiteral("Champ '%1' introuvable").arg(field));
    if (isReadOnlyField(field))
        return fail(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(field));
    // The first setValue() starts editing, and on an empty set edit() starts an append.
    if (!isEditing() && !edit())
        return false;
    // fieldChanged is emitted only when the writer reports a change.
    if (writer_.setValue(column, value))
        emit fieldChanged(fields_[column].name);
    return true;
}

// --- changing --------------------------------------------------------------------------

bool DataSet::edit() {
    if (refuseIfClosed() || refuseIfReadOnly())
        return false;
    if (isEditing())
        return true;
    // Editing an empty set starts an append instead.
    if (rows_.count == 0)
        return append();
    const Row* row = rowAt(rows_.current);
    if (!row)
        return fail(QStringLiteral("L'enregistrement n'existe plus"));
    writer_.startEdit(*row);
    setState(DataSetState::Edit);
    return true;
}

bool DataSet::startInsert(int at) {
    if (refuseIfClosed() || refuseIfReadOnly() || !leaveEditing())
        return false;
    // Remembered, so cancel() can return to the row that was current before the insert.
    beforeInsert_ = rows_.current;
    // Example: with 10 rows, 15 becomes 10, the place after the last row.
    insertAt_ = std::clamp(at, 0, rows_.count);
    writer_.startInsert();
    // A new detail row takes its link values from the master's current record.
    if (master_ && master_->isActive())
        for (int i = 0; i < detailFields_.size(); ++i) {
            const int column = columnOf(detailFields_[i]);
            if (column >= 0)
                writer_.setValue(column, master_->value(masterFields_.value(i)));
        }
    state_ = DataSetState::Insert;
    emit rowsReset();
    emit stateChanged();
    emit newRecord();
    emit currentChanged();
    return true;
}

bool DataSet::append() {
    // The row being typed is stored first, so that the new one comes after it, not before.
    if (refuseIfClosed() || refuseIfReadOnly() || !leaveEditing())
        return false;
    return startInsert(rows_.count);
}

bool DataSet::insert() {
    // On an empty set current is -1, so the row is inserted at 0.
    return startInsert(std::max(rows_.current, 0));
}

void DataSet::abortPost(const QString& reason) {
    postAborted_ = true;
    abortReason_ = reason;
}

bool DataSet::ensureTransaction() {
    // Outside the shared transaction, or with one already open, nothing begins here.
    if (!sharedTransaction_ || connection_->inTransaction())
        return true;
    if (!connection_->beginTransaction())
        return fail(connection_->lastError());
    return true;
}

bool DataSet::writeInsert() {
    if (!generator_.isEmpty()) {
        const int column = columnOf(generatorField_);
        // A number is drawn only while the field is still null, so a value typed in is kept.
        if (column >= 0 && writer_.value(column).isNull()) {
            qint64 key = 0;
            QString error;
            if (!nextGeneratorValue(connection_->handle(), generator_, &key, &error))
                return fail(error);
            writer_.setValue(column, key);
        }
    }
    Statement insert;
    QString error;
    if (!writer_.insertStatement(table_, &insert, &error))
        return fail(error);
    QSqlQuery query(connection_->handle());
    if (!exec(query, insert.sql, insert.params))
        return fail(readError_);
    return true;
}

bool DataSet::writeUpdate() {
    const Statement update = writer_.updateStatement(table_);
    // An empty statement means nothing changed: post() goes on as a success without writing.
    if (update.sql.isEmpty())
        return true;
    QSqlQuery query(connection_->handle());
    if (!exec(query, update.sql, update.params))
        return fail(readError_);
    // An update that changed no row is reported as a conflict, and postConflict_ tells callers
    // which failure it was.
    if (query.numRowsAffected() == 0) {
        postConflict_ = true;
        return fail(RecordWriter::conflictMessage());
    }
    return true;
}

bool DataSet::post() {
    if (refuseIfClosed())
        return false;
    if (!isEditing())
        return true;
    lastError_.clear();
    postConflict_ = false;
    if (QString lostError; !connection_->reconnectIfLost(&lostError))
        return fail(lostError);
    if (table_.isEmpty())
        return fail(QStringLiteral("Cet ensemble de données est en lecture seule"));
    postAborted_ = false;
    // A beforePost handler may call abortPost() to refuse the store with a reason.
    emit beforePost();
    if (postAborted_)
        return fail(abortReason_);
    // dropControls() returns the fields it changed; each is announced.
    for (const QString& field : writer_.dropControls())
        emit fieldChanged(field);
    if (QString refusal; !writer_.checkRequired(&refusal) || !writer_.checkWidths(&refusal))
        return fail(refusal);
    if (!ensureTransaction())
        return false;
    const bool inserting = state_ == DataSetState::Insert;
    if (inserting ? !writeInsert() : !writeUpdate())
        return false;

    // Key, order values and hint are taken before the writer is cleared, since the buffer goes
    // with it.
    const QVariantMap key = keyOf(writer_.buffer());
    const QVariantList near = locator_.orderValues(writer_.buffer());
    const int hint = inserting ? insertAt_ : rows_.current;
    writer_.clear();
    insertAt_ = -1;
    // Browse is set before resync(), so the redraw no longer counts the insert row.
    state_ = DataSetState::Browse;
    // The stored row is read back, so values the database supplies show at once.
    resync(key, hint, near);
    emit stateChanged();
    emit afterPost();
    return true;
}

void DataSet::cancel() {
    if (!isEditing())
        return;
    const bool inserting = state_ == DataSetState::Insert;
    writer_.clear();
    insertAt_ = -1;
    state_ = DataSetState::Browse;
    if (inserting) {
        // A cancelled insert returns to the row current before it, kept inside the rows, or -1
        // when there are none.
        rows_.current = rows_.count > 0 ? std::clamp(beforeInsert_, 0, rows_.count - 1) : -1;
        emit rowsReset();
    }
    emit stateChanged();
    emit currentChanged();
    emit afterCancel();
}

bool DataSet::remove() {
    if (refuseIfClosed() || refuseIfReadOnly())
        return false;
    if (QString lostError; !connection_->reconnectIfLost(&lostError))
        return fail(lostError);
    // The row being inserted was never stored: removing it only cancels it.
    if (state_ == DataSetState::Insert) {
        cancel();
        return true;
    }
    if (rows_.count == 0)
        return fail(QStringLiteral(
            "Impossible d'effectuer cette opération sur un ensemble de données vide"));
    if (table_.isEmpty())
        return fail(QStringLiteral("Cet ensemble de données est en lecture seule"));
    const Row* current = rowAt(rows_.current);
    if (!current)
        return fail(QStringLiteral("L'enregistrement n'existe plus"));
    // While editing, the row as read, the writer's original, names the record, not the buffer
    // being typed.
    const Row row = state_ == DataSetState::Edit ? writer_.original() : *current;
    if (!ensureTransaction())
        return false;
    const Statement deletion = writer_.deleteStatement(table_, row);
    QSqlQuery query(connection_->handle());
    if (!exec(query, deletion.sql, deletion.params))
        return fail(readError_);
    // Finished before resync() runs its own statements.
    query.finish();
    if (state_ == DataSetState::Edit) {
        writer_.clear();
        state_ = DataSetState::Browse;
        emit stateChanged();
    }
    // The row that takes its place: the next in the order, or the one before at the end.
    resync({}, rows_.current, locator_.orderValues(row));
    emit afterDelete();
    return true;
}

// The first rows again, every held page and pending request dropped: a small result is
// counted by them; a large one keeps its former count until it is counted anew, so that
// nothing shown jumps meanwhile. `inUse` is the page the cache must keep.
bool DataSet::rereadFirstPage(int inUse) {
    dropPages();
    dropCountRequest();
    dropPositionRequest();
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    std::vector<Row> firstPage;
    if (!readFirstRows(select.base(&params) + select.orderClause(false), params, 1,
                       pages_.pageSize() + 1, &firstPage))
        return false;
    const bool more = static_cast<int>(firstPage.size()) > pages_.pageSize();
    if (more)
        firstPage.resize(pages_.pageSize());
    rows_.countKnown = !more;
    rows_.countPartial = false;
    // Example, page size 50: a count of 300 with 51 rows back stays 300; a count of 20 becomes 50.
    // Fewer than 51 rows give the exact count.
    rows_.count =
        more ? std::max(rows_.count, pages_.pageSize()) : static_cast<int>(firstPage.size());
    pages_.put(0, std::move(firstPage), inUse);
    return true;
}

bool DataSet::resync(const QVariantMap& key, int hint, const QVariantList& near) {
    // On failure the set shows no rows rather than stale ones, and returns false with the reason
    // in readError_.
    if (!rereadFirstPage(0)) {
        rows_.count = 0;
        rows_.current = -1;
        rows_.countKnown = true;
        rows_.countPartial = false;
        emit rowsReset();
        emit currentChanged();
        return false;
    }
    int index = -1;
    // A row no longer found, deleted or filtered out, falls back to the hint's place, kept inside
    // the rows below.
    if (!findPosition(key, hint, &index, nullptr, near))
        index = hint;
    rows_.current = rows_.count > 0 ? std::clamp(index, 0, rows_.count - 1) : -1;
    bof_ = rows_.current <= 0;
    eof_ = rows_.count == 0;
    emit rowsReset();
    emit currentChanged();
    if (!rows_.countKnown)
        requestCount();
    return true;
}

bool DataSet::refresh() {
    if (refuseIfClosed())
        return false;
    lastError_.clear();
    if (QString lostError; !connection_->reconnectIfLost(&lostError))
        return fail(lostError);
    if (isEditing()) {
        // Another workstation's change must not throw away what is being typed here: the
        // rows are read again, the record being edited stays as it is.
        if (!rereadFirstPage(locator_.currentPage()))
            return fail(readError_);
        // The insert row is kept within the new count.
        if (state_ == DataSetState::Insert)
            insertAt_ = std::min(insertAt_, rows_.count);
        emit rowsReset();
        if (!rows_.countKnown)
            requestCount();
        return true;
    }
    // The current record is looked for by its key, and read with its neighbours through the
    // order's index: its page is not read again by its offset.
    const Row* row = pages_.row(rows_.current);
    const QVariantMap key = row ? keyOf(*row) : QVariantMap();
    const QVariantList near = row ? locator_.orderValues(*row) : QVariantList();
    const bool ok = resync(key, rows_.current, near);
    lastMaster_ = masterValues();
    return ok || fail(readError_);
}

bool DataSet::reread() {
    if (refuseIfClosed())
        return false;
    cancel();
    return refresh();
}

QVariantList DataSet::masterValues() const {
    QVariantList values;
    if (master_ && master_->isActive())
        for (const QString& field : masterFields_)
            values << master_->value(field);
    return values;
}

void DataSet::followMaster() {
    const QVariantList values = masterValues();
    // With no master, master_ is null and the set is always read again.
    if (values == lastMaster_ && master_)
        return;
    lastMaster_ = values;
    dropPages();
    // Details are few: counted at once.
    dropCountRequest();
    dropPositionRequest();
    rows_.countKnown = true;
    rows_.countPartial = false;
    // Details are counted on this connection at once; a failed count shows no rows.
    if (!countRows())
        rows_.count = 0;
    rows_.current = rows_.count > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows_.count == 0;
    emit rowsReset();
    emit currentChanged();
}

// --- DataSource ------------------------------------------------------------------------

DataSource::DataSource(DataSet* dataSet, QObject* parent)
    : QObject(parent) {
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet) {
    // Former links are cut, so a DataSource follows one set at a time.
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    dataSet_ = dataSet;
    if (!dataSet_)
        return;
    links_.push_back(
        connect(dataSet_, &DataSet::currentChanged, this, [this] { emit dataChange(QString()); }));
    links_.push_back(connect(dataSet_, &DataSet::fieldChanged, this,
                             [this](const QString& field) { emit dataChange(field); }));
    // A count that arrives changes what the panes say.
    links_.push_back(
        connect(dataSet_, &DataSet::countChanged, this, [this] { emit dataChange(QString()); }));
    // A change of state also changes what is shown, so both signals go out.
    links_.push_back(connect(dataSet_, &DataSet::stateChanged, this, [this] {
        emit stateChange();
        emit dataChange(QString());
    }));
}

} // namespace db
