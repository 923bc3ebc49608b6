#include "db/DataSet.h"

#include "common/Text.h"

#include "db/RowCounter.h"
#include "db/SelectBuilder.h"
#include "db/Sql.h"
#include "db/TableMetadata.h"

#include <QSqlQuery>

namespace db {

namespace {

// Below this size reading from the start is as fast as reading backwards.
constexpr int kReverseThreshold = 2000;
// Rows counted at once before (or after) a row found by its key; beyond them its place is
// guessed and counted later, off the window's path.
constexpr int kCountedAtOnce = 2000;
// Looked-up names are shown at most this wide.
constexpr int kLookupWidth = 30;

// The first characters of a text as the database counts them: a surrogate pair (an emoji) is
// one, kept or dropped whole.
QString leftCharacters(const QString& text, qsizetype count) {
    qsizetype at = 0;
    for (qsizetype taken = 0; at < text.size() && taken < count; ++taken) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() &&
                          text.at(at + 1).isLowSurrogate();
        at += pair ? 2 : 1;
    }
    return text.left(at);
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

DataSet::DataSet(Connection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection) {
    connect(connection_, &Connection::closed, this, [this] {
        if (isActive())
            close();
    });
    connect(connection_, &Connection::storingEditing, this, [this] {
        if (isEditing())
            post();
    });
}

DataSet::~DataSet() {
    dropCountRequest();
    dropPositionRequest();
}

QString DataSet::requiredFieldMessage(const QString& field) {
    return QStringLiteral("Le champ '%1' doit avoir une valeur").arg(field);
}

QString DataSet::tooLongMessage(const QString& field, int limit, qsizetype length) {
    return QStringLiteral("Le champ « %1 » ne peut pas dépasser %2 caractères : le texte en "
                          "compte %3, à raccourcir")
        .arg(fieldLabel(field))
        .arg(limit)
        .arg(length);
}

QString DataSet::closedSetMessage() {
    return QStringLiteral(
        "Impossible d'effectuer cette opération sur un ensemble de données fermé");
}

// --- configuration ---------------------------------------------------------------------

void DataSet::setTableName(const QString& table) {
    table_ = table.trimmed().toUpper();
}

void DataSet::setOrderBy(const QString& order) {
    tableOrder_ = order;
    order_ = order;
}

void DataSet::setSql(const QString& sql) {
    sql_ = sql;
    // A statement brings its own order; without one, the table's order applies, never the
    // order of the statement it replaces.
    const QString order = sql.trimmed().isEmpty() ? QString() : splitOrder(sql).order;
    order_ = order.isEmpty() ? tableOrder_ : order;
}

void DataSet::setParam(const QString& name, const QVariant& value) {
    params_[name] = value;
}

void DataSet::setKeyFields(const QStringList& fields) {
    keyFields_.clear();
    for (const QString& field : fields)
        keyFields_ << field.toUpper();
}

QStringList DataSet::keyFields() const {
    return keyFields_;
}

void DataSet::setKeyGenerator(const QString& field, const QString& generator) {
    generatorField_ = field.toUpper();
    generator_ = generator;
}

void DataSet::setMasterLink(DataSet* master, const QStringList& masterFields,
                            const QStringList& detailFields) {
    if (masterConnection_)
        disconnect(masterConnection_);
    master_ = master;
    masterFields_ = masterFields;
    detailFields_ = detailFields;
    if (master_)
        masterConnection_ = connect(master_, &DataSet::currentChanged, this, [this] {
            if (isActive() && !isEditing())
                followMaster();
        });
    if (isActive() && !isEditing())
        followMaster();
}

void DataSet::setFilter(const QString& condition, const QVariantMap& params) {
    filter_ = condition;
    filterParams_ = params;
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
    if (table_.isEmpty())
        return true;
    std::shared_ptr<const TableMetadata> meta = TableMetadata::of(connection_, table_, &readError_);
    if (!meta)
        return false;
    if (keyFields_.isEmpty())
        keyFields_ = meta->primaryKey;
    // The order reads backwards consistently only when no two rows tie.
    QStringList orderColumns;
    for (const OrderItem& item : parseOrder(order_))
        orderColumns << item.column;
    if (orderColumns.isEmpty())
        orderColumns = keyFields_;
    orderIsUnique_ = meta->isUniqueOver(orderColumns);
    metadata_ = meta;
    return true;
}

bool DataSet::countRows() {
    QVariantMap params;
    const QString base = selectBuilder().base(&params);
    QSqlQuery query(connection_->handle());
    if (!exec(query, "SELECT COUNT(*) FROM (" + base + ") COUNTED", params))
        return fail(readError_);
    count_ = query.next() ? query.value(0).toInt() : 0;
    return true;
}

// The count of a large result comes later, from the connection's counter, so that the first
// screen never waits for it. Inside the shared transaction the counter, on an attachment of
// its own, would not see this window's uncommitted rows: count here.
void DataSet::requestCount() {
    if (sharedTransaction_ && connection_->inTransaction()) {
        countNow();
        return;
    }
    QVariantMap params;
    const QString base = selectBuilder().base(&params);
    countTicket_ = counter()->request(this, base, params);
}

RowCounter* DataSet::counter() {
    if (!counter_) {
        counter_ = RowCounter::of(connection_);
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
    if (ticket != countTicket_ || countKnown_ || !isActive())
        return;
    countTicket_ = 0;
    // Counted in the true places, the rows must first move to theirs.
    if (!positionKnown_) {
        deferredCount_ = count;
        return;
    }
    applyCount(count);
}

void DataSet::applyCount(int count) {
    const int previous = count_;
    count_ = count;
    countKnown_ = true;
    countPartial_ = false;
    // A row being appended stays after the last one.
    if (state_ == DataSetState::Insert && insertAt_ >= previous)
        insertAt_ = count_;
    const bool moved = current_ >= count_;
    if (moved)
        current_ = count_ - 1;
    emit countChanged(previous);
    if (moved)
        emit currentChanged();
}

bool DataSet::countNow() {
    if (refuseIfClosed())
        return false;
    if (!positionKnown_ && !positionNow())
        return false;
    if (countKnown_)
        return true;
    dropCountRequest();
    const int known = count_;
    if (!countRows()) {
        count_ = known;
        return false;
    }
    const int counted = count_;
    count_ = known;
    applyCount(counted);
    return true;
}

bool DataSet::readFirstRows(const QString& select, const QVariantMap& params, int from, int rows,
                            std::vector<Row>* into, QSqlRecord* record) const {
    QSqlQuery query(connection_->handle());
    if (!exec(query, select + QStringLiteral(" ROWS %1 TO %2").arg(from).arg(from + rows - 1),
              params))
        return false;
    const int columns = query.record().count();
    if (record)
        *record = query.record();
    while (query.next()) {
        Row row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = query.value(c);
        into->push_back(std::move(row));
    }
    return true;
}

bool DataSet::fetchMore() {
    if (!isActive() || countKnown_)
        return false;
    // The page holding the first unknown row, and one row more to tell whether more follow.
    const int page = pages_.pageOf(count_);
    const int start = page * pages_.pageSize();
    std::vector<Row> rows;
    if (!readPage(page, pages_.pageSize() + 1, &rows))
        return fail(readError_);
    const bool more = static_cast<int>(rows.size()) > pages_.pageSize();
    if (more)
        rows.resize(pages_.pageSize());
    const int known = start + static_cast<int>(rows.size());
    pages_.put(page, std::move(rows), currentPage());
    if (!more) {
        dropCountRequest();
        applyCount(known);
        return known > start;
    }
    const int previous = count_;
    count_ = std::max(count_, known);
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
    if (countKnown_ || !orderIsUnique_) {
        if (!countNow())
            return false;
        if (const Row* row = rowAt(count_ - 1))
            *value = (*row)[column];
        return true;
    }
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    std::vector<Row> rows;
    if (!readFirstRows(select.base(&params) + select.orderClause(true), params, 1, 1, &rows))
        return fail(readError_);
    if (!rows.empty())
        *value = rows.front()[column];
    return true;
}

bool DataSet::loadPage(int page) const {
    if (pages_.contains(page))
        return true;
    const int start = page * pages_.pageSize();
    const int size = std::min(pages_.pageSize(), count_ - start);
    if (size <= 0)
        return false;
    std::vector<Row> rows;
    if (!readPage(page, size, &rows))
        return false;
    pages_.put(page, std::move(rows), currentPage());
    return true;
}

bool DataSet::readPage(int page, int size, std::vector<Row>* into) const {
    const int start = page * pages_.pageSize();
    // Beside a held page, through the order's index from the row next to it: as fast at the
    // millionth row as at the first, and the only way that agrees with a guessed place.
    if (orderIsUnique_) {
        const PageCache::Page* before = pages_.page(page - 1);
        const PageCache::Page* after = pages_.page(page + 1);
        if (before && static_cast<int>(before->size()) == pages_.pageSize()) {
            const QVariantList values = orderValues(before->back());
            if (!values.isEmpty())
                return readBeside(values, true, size, into);
        }
        if (after && !after->empty() && size == pages_.pageSize()) {
            const QVariantList values = orderValues(after->front());
            if (!values.isEmpty())
                return readBeside(values, false, size, into);
        }
    }
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    // Backwards from the end needs to know where the end is.
    const bool reversed =
        countKnown_ && orderIsUnique_ && count_ > kReverseThreshold && start >= count_ / 2;
    const int from = reversed ? count_ - start - size + 1 : start + 1;
    std::vector<Row> rows;
    if (!readFirstRows(base + select.orderClause(reversed), params, from, size, &rows))
        return false;
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    into->insert(into->end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    return true;
}

void DataSet::dropPages() const {
    pages_.clear();
    lookupCache_.clear();
}

int DataSet::currentPage() const {
    return pages_.pageOf(std::max(current_, 0));
}

const DataSet::Row* DataSet::rowAt(int index) const {
    if (index < 0 || index >= count_ || !loadPage(pages_.pageOf(index)))
        return nullptr;
    return pages_.row(index);
}

// --- life ------------------------------------------------------------------------------

bool DataSet::fail(const QString& message) {
    lastError_ = message;
    return false;
}

bool DataSet::refuseIfClosed() {
    if (isActive())
        return false;
    lastError_ = closedSetMessage();
    return true;
}

bool DataSet::isReadOnly() const {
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
        if (metadata_) {
            const auto column = metadata_->columns.value(field.name);
            field.required = column.required;
            field.computed = column.computed;
        }
        fields_.push_back(field);
    }
    dbFieldCount_ = static_cast<int>(fields_.size());
    for (const LookupField& lookup : lookups_)
        fields_.push_back({lookup.name, false, false, true});
    dropPages();
    count_ = static_cast<int>(firstPage.size());
    countKnown_ = !more;
    countPartial_ = more;
    pages_.put(0, std::move(firstPage), 0);
    lastMaster_ = masterValues();
    state_ = DataSetState::Browse;
    current_ = count_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = count_ == 0;
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
    if (!countKnown_)
        requestCount();
    return true;
}

void DataSet::close() {
    if (!isActive())
        return;
    dropCountRequest();
    dropPositionRequest();
    countKnown_ = true;
    countPartial_ = false;
    buffer_.clear();
    insertAt_ = -1;
    dropPages();
    count_ = 0;
    current_ = -1;
    bof_ = eof_ = true;
    state_ = DataSetState::Inactive;
    emit rowsReset();
    emit stateChanged();
    emit currentChanged();
}

// --- moving ----------------------------------------------------------------------------

int DataSet::recordCount() const {
    return isActive() ? count_ : 0;
}

int DataSet::rowCountForView() const {
    return recordCount() + (state_ == DataSetState::Insert ? 1 : 0);
}

bool DataSet::leaveEditing() {
    // Moving off a record being edited stores it first, as a grid does.
    return !isEditing() || post();
}

bool DataSet::setCurrent(int index) {
    current_ = count_ > 0 ? std::clamp(index, 0, count_ - 1) : -1;
    emit currentChanged();
    return true;
}

bool DataSet::first() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    setCurrent(0);
    bof_ = true;
    eof_ = count_ == 0;
    return true;
}

bool DataSet::last() {
    if (refuseIfClosed() || !leaveEditing() || !countNow())
        return false;
    setCurrent(count_ - 1);
    eof_ = true;
    bof_ = count_ == 0;
    return true;
}

bool DataSet::next() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    if (current_ >= count_ - 1 && !countKnown_ && !fetchMore() && !lastError_.isEmpty())
        return false;
    if (current_ >= count_ - 1) {
        eof_ = true;
        return true;
    }
    bof_ = eof_ = false;
    return setCurrent(current_ + 1);
}

bool DataSet::prior() {
    if (refuseIfClosed() || !leaveEditing())
        return false;
    if (current_ <= 0) {
        bof_ = true;
        return true;
    }
    bof_ = eof_ = false;
    return setCurrent(current_ - 1);
}

bool DataSet::moveTo(int index) {
    if (refuseIfClosed())
        return false;
    if (index == current_ && !(state_ == DataSetState::Insert))
        return true;
    if (!leaveEditing())
        return false;
    bof_ = eof_ = count_ == 0;
    return setCurrent(index);
}

QVariantMap DataSet::keyOf(const Row& row) const {
    QVariantMap key;
    const QStringList fields = keyFields_.isEmpty() ? storedFieldNames() : keyFields_;
    for (const QString& field : fields) {
        const int column = columnOf(field);
        if (column >= 0 && column < static_cast<int>(row.size()))
            key[field] = row[column];
    }
    return key;
}

bool DataSet::rowHasKey(const Row& row, const QVariantMap& key) const {
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        const int column = columnOf(it.key());
        if (column < 0 || column >= static_cast<int>(row.size()) ||
            !sameValue(row[column], it.value()))
            return false;
    }
    return true;
}

QVariantList DataSet::orderValues(const Row& row) const {
    QVariantList values;
    for (const OrderItem& item : selectBuilder().orderItems()) {
        const int column = columnOf(item.column);
        // A null compares with nothing: such a row cannot be placed by its order.
        if (column < 0 || column >= static_cast<int>(row.size()) || row[column].isNull())
            return {};
        values << row[column];
    }
    return values;
}

bool DataSet::readBeside(const QVariantList& values, bool after, int rows,
                         std::vector<Row>* into) const {
    if (rows <= 0)
        return true;
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    const QString condition = precedingCondition(select.orderItems(), values, after, &params, "X.");
    // The rows before are read backwards, nearest first, through the order's index.
    std::vector<Row> read;
    if (!readFirstRows("SELECT * FROM (" + base + ") X WHERE " + condition +
                           select.orderClause(!after, "X."),
                       params, 1, rows, &read))
        return false;
    if (!after)
        std::reverse(read.begin(), read.end());
    into->insert(into->end(), std::make_move_iterator(read.begin()),
                 std::make_move_iterator(read.end()));
    return true;
}

int DataSet::countNear(const QVariantList& values, bool after) const {
    // Nearest first through the order's index, so that the count stops at its bound.
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    const OrderItems order = select.orderItems();
    const QString condition = precedingCondition(order, values, after, &params, "X.");
    QSqlQuery query(connection_->handle());
    if (!exec(query,
              QStringLiteral("SELECT COUNT(*) FROM (SELECT X.%1 FROM (%2) X WHERE %3%4 ROWS %5) N")
                  .arg(order[0].column, base, condition, select.orderClause(!after, "X."))
                  .arg(kCountedAtOnce),
              params) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

int DataSet::countBefore(const QVariantList& values) const {
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    const QString condition = precedingCondition(select.orderItems(), values, false, &params, "X.");
    QSqlQuery query(connection_->handle());
    if (!exec(query, "SELECT COUNT(*) FROM (" + base + ") X WHERE " + condition, params) ||
        !query.next())
        return -1;
    return query.value(0).toInt();
}

bool DataSet::readKeyRow(const QVariantMap& key, Row* row) const {
    readError_.clear();
    const SelectBuilder select = selectBuilder();
    QVariantMap params;
    const QString base = select.base(&params);
    const QString condition = equalityCondition(key.keys(), key.values(), "key_", &params, "X.");
    std::vector<Row> rows;
    if (!readFirstRows("SELECT * FROM (" + base + ") X WHERE " + condition, params, 1, 1, &rows) ||
        rows.empty())
        return false;
    *row = std::move(rows.front());
    return true;
}

int DataSet::guessPosition(const QVariantList& values, int hint) const {
    int guess = hint;
    const OrderItems order = selectBuilder().orderItems();
    const QVariant& at = values.front();
    if (countKnown_ && order.size() == 1 && at.typeId() != QMetaType::QString &&
        at.canConvert<double>()) {
        // Between the two ends by its value: right for codes given in turn. Each end through
        // the order's index; MIN and MAX together would scan.
        const auto end = [&](bool last, double* value) {
            QVariantMap params;
            const SelectBuilder select = selectBuilder();
            const QString base = select.base(&params);
            QSqlQuery query(connection_->handle());
            if (!exec(query,
                      QStringLiteral("SELECT X.%1 FROM (%2) X%3 ROWS 1")
                          .arg(order[0].column, base, select.orderClause(last, "X.")),
                      params) ||
                !query.next())
                return false;
            *value = query.value(0).toDouble();
            return true;
        };
        double first = 0;
        double last = 0;
        if (end(false, &first) && end(true, &last) && last != first)
            guess = static_cast<int>((at.toDouble() - first) / (last - first) * (count_ - 1));
    }
    // A row placed by guess has at least so many before it, and after it when the count is
    // known.
    if (countKnown_)
        guess = std::min(guess, count_ - 1 - kCountedAtOnce);
    return std::max(guess, kCountedAtOnce);
}

bool DataSet::fillPageAround(int index, const Row& row, bool* more) {
    const QVariantList values = orderValues(row);
    const int page = pages_.pageOf(index);
    const int first = page * pages_.pageSize();
    const int before = index - first;
    std::vector<Row> rows;
    // One row more than the page holds tells whether more follow.
    const int after = first + pages_.pageSize() - index;
    std::vector<Row> later;
    if (!readBeside(values, false, before, &rows) || !readBeside(values, true, after, &later) ||
        static_cast<int>(rows.size()) != before)
        return false;
    *more = static_cast<int>(later.size()) == after;
    if (*more)
        later.pop_back();
    rows.push_back(row);
    rows.insert(rows.end(), std::make_move_iterator(later.begin()),
                std::make_move_iterator(later.end()));
    pages_.put(page, std::move(rows), page);
    return true;
}

// A row far from the start is not counted to: the rows next to it are read through the order's
// index, its place is counted when it is near an end and guessed otherwise, and the counter
// tells the true place later (settlePosition).
bool DataSet::placeByOrder(const Row& anchor, int hint, int* index, bool learnCount) {
    const QVariantList values = orderValues(anchor);
    if (!orderIsUnique_ || values.isEmpty())
        return false;
    const bool atOnce = sharedTransaction_ && connection_->inTransaction();
    int place = atOnce ? countBefore(values) : countNear(values, false);
    if (place < 0)
        return false;
    const bool nearStart = atOnce || place < kCountedAtOnce;
    // The rows after it: its place from the end of a counted set, or the count of a set
    // near both ends.
    int after = -1;
    if (!atOnce && (nearStart ? !countKnown_ && learnCount : countKnown_)) {
        after = countNear(values, true);
        if (after < 0)
            return false;
    }
    const bool nearEnd = after >= 0 && after < kCountedAtOnce;
    int total = -1;
    if (!nearStart)
        place = nearEnd ? count_ - 1 - after : -1;
    else if (!countKnown_ && nearEnd)
        total = place + 1 + after;
    const bool guessed = place < 0;
    if (guessed) {
        place = guessPosition(values, hint);
        // Pages read at their true places would not join the guessed ones; the first stays.
        const PageCache::Page* firstPage = pages_.page(0);
        PageCache::Page kept = firstPage ? *firstPage : PageCache::Page();
        dropPages();
        if (firstPage)
            pages_.put(0, std::move(kept), 0);
    }
    bool more = false;
    if (!fillPageAround(place, anchor, &more))
        return false;
    const int previous = count_;
    const int end = pages_.pageOf(place) * pages_.pageSize() +
                    static_cast<int>(pages_.page(pages_.pageOf(place))->size());
    if (total >= 0) {
        dropCountRequest();
        applyCount(total);
    } else if (!countKnown_) {
        count_ = std::max(count_, end + (more ? 1 : 0));
    }
    if (guessed) {
        dropPositionRequest();
        positionKnown_ = false;
        anchorIndex_ = place;
        anchorValues_ = values;
        const SelectBuilder select = selectBuilder();
        QVariantMap params;
        const QString base = select.base(&params);
        const QString condition =
            precedingCondition(select.orderItems(), values, false, &params, "X.");
        positionTicket_ = counter()->request(&positionTicket_,
                                             "SELECT X." + select.orderItems().front().column +
                                                 " FROM (" + base + ") X WHERE " + condition,
                                             params);
    }
    *index = place;
    if (total < 0 && count_ != previous)
        emit countChanged(previous);
    return true;
}

void DataSet::dropPositionRequest() {
    positionTicket_ = 0;
    positionKnown_ = true;
    deferredCount_.reset();
    if (counter_)
        counter_->forget(&positionTicket_);
}

void DataSet::positionArrived(quint64 ticket, int before) {
    if (ticket != positionTicket_ || positionKnown_ || !isActive())
        return;
    positionTicket_ = 0;
    settlePosition(before);
}

bool DataSet::positionNow() {
    if (positionKnown_)
        return true;
    const int before = countBefore(anchorValues_);
    if (before < 0)
        return fail(readError_);
    if (counter_)
        counter_->forget(&positionTicket_);
    positionTicket_ = 0;
    settlePosition(before);
    return true;
}

void DataSet::settlePosition(int exact) {
    positionKnown_ = true;
    const int delta = exact - anchorIndex_;
    if (delta != 0) {
        // The rows read beside the placed one move with it; the current record stays.
        const Row* current = pages_.row(current_);
        const Row kept = current ? *current : Row();
        pages_.keepRun(pages_.pageOf(anchorIndex_));
        if (!countKnown_)
            count_ = std::max(count_ + delta, exact + 1);
        pages_.shift(delta, count_);
        current_ = std::clamp(current_ + delta, 0, count_ - 1);
        if (insertAt_ >= 0)
            insertAt_ = std::clamp(insertAt_ + delta, 0, count_);
        bool more = false;
        if (!kept.empty() && !pages_.contains(pages_.pageOf(current_)))
            fillPageAround(current_, kept, &more);
        emit rowsReset();
        emit currentChanged();
    }
    if (deferredCount_) {
        const int count = *deferredCount_;
        deferredCount_.reset();
        applyCount(count);
    }
}

bool DataSet::findPosition(const QVariantMap& key, int hint, int* index, const Row* found,
                           const QVariantList& near) {
    if (count_ == 0 || (key.isEmpty() && near.isEmpty()))
        return false;
    // Most often the row is where it was, or close by.
    const int pageSize = pages_.pageSize();
    const int hintPage = pages_.pageOf(std::clamp(hint, 0, count_ - 1));
    const bool byOrder = orderIsUnique_ && !selectBuilder().orderItems().empty();
    for (int page : {hintPage, hintPage + 1, hintPage - 1}) {
        // Placed by its order, a row needs no page read by its offset to look for it.
        if (page < 0 || page * pageSize >= count_ || (byOrder && !pages_.contains(page)) ||
            key.isEmpty() || !loadPage(page))
            continue;
        const PageCache::Page& rows = *pages_.page(page);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rowHasKey(rows[i], key)) {
                *index = page * pageSize + i;
                return true;
            }
    }

    if (byOrder) {
        Row row;
        if (found) {
            row = *found;
        } else if (key.isEmpty() || !readKeyRow(key, &row)) {
            if (!readError_.isEmpty() || near.isEmpty())
                return false;
            // Gone: the nearest row after where it was, else the one before.
            std::vector<Row> beside;
            if (!readBeside(near, true, 1, &beside) ||
                (beside.empty() && !readBeside(near, false, 1, &beside)) || beside.empty())
                return false;
            row = std::move(beside.front());
        }
        // A refresh keeps its former count until the counter's comes; a locate near both
        // ends learns it on the way.
        if (placeByOrder(row, hint, index, found != nullptr))
            return true;
    }
    if (key.isEmpty())
        return false;
    // Elsewhere: count the rows before it in the set's order, then look around there. That
    // needs to know where the end is.
    if (!countKnown_ && !countNow())
        return false;
    const SelectBuilder select = selectBuilder();
    const OrderItems order = select.orderItems();
    QVariantMap params;
    const QString base = select.base(&params);
    int start = 0;
    if (!order.empty()) {
        QVariantMap keyParams = params;
        const QString keyCondition =
            equalityCondition(key.keys(), key.values(), "key_", &keyParams, "X.");
        QStringList columns;
        for (const OrderItem& item : order)
            columns << "X." + item.column;
        QSqlQuery target(connection_->handle());
        if (!exec(target,
                  "SELECT " + columns.join(", ") + " FROM (" + base + ") X WHERE " + keyCondition +
                      " ROWS 1",
                  keyParams))
            return false;
        if (!target.next())
            return false;
        QVariantList values;
        bool anyNull = false;
        for (int c = 0; c < static_cast<int>(order.size()); ++c) {
            values << target.value(c);
            anyNull = anyNull || target.value(c).isNull();
        }
        if (!anyNull) {
            // With one unique order, count from whichever end is nearer: the count reads
            // every row it passes.
            bool fromEnd = false;
            if (order.size() == 1 && orderIsUnique_ && count_ > kReverseThreshold &&
                values[0].canConvert<double>() && values[0].typeId() != QMetaType::QString) {
                // Both ends through the order's index; MIN and MAX together would scan.
                const auto end = [&](const char* direction, double* value) {
                    QSqlQuery query(connection_->handle());
                    const bool ok =
                        exec(query,
                             QStringLiteral("SELECT X.%1 FROM (%2) X ORDER BY X.%1 %3 ROWS 1")
                                 .arg(order[0].column, base, direction),
                             params) &&
                        query.next();
                    *value = ok ? query.value(0).toDouble() : 0;
                    return ok;
                };
                double low = 0;
                double high = 0;
                if (end("ASC", &low) && end("DESC", &high)) {
                    const double at = values[0].toDouble();
                    fromEnd = (at - low > high - at) != order[0].descending;
                }
            }
            // From the end, the rows after it are counted.
            QVariantMap bound = params;
            const QString before = precedingCondition(order, values, fromEnd, &bound, "X.");
            QSqlQuery counted(connection_->handle());
            if (!exec(counted, "SELECT COUNT(*) FROM (" + base + ") X WHERE " + before, bound))
                return false;
            const int passed = counted.next() ? counted.value(0).toInt() : 0;
            start = fromEnd ? std::max(0, count_ - 1 - passed) : passed;
            if (order.size() == 1 && orderIsUnique_)
                loadPageAt(start, order[0], values[0], base, params);
        }
    }
    // Rows that tie in the order come after 'start'; read on until the key shows.
    for (int page = pages_.pageOf(start); page * pageSize < count_; ++page) {
        if (!loadPage(page))
            return false;
        const PageCache::Page& rows = *pages_.page(page);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (page * pageSize + i >= start && rowHasKey(rows[i], key)) {
                *index = page * pageSize + i;
                return true;
            }
    }
    return false;
}

void DataSet::loadPageAt(int index, const OrderItem& item, const QVariant& value,
                         const QString& base, const QVariantMap& params) const {
    // The page holding a row whose place is known reads through the order's index on both
    // sides of it, instead of skipping every row before it.
    const int page = pages_.pageOf(index);
    if (pages_.contains(page))
        return;
    const int before = index - page * pages_.pageSize();
    const int after = std::min(pages_.pageSize() - before, count_ - index);
    QVariantMap bound = params;
    bound["anchor"] = value;
    const auto read = [&](bool beforeAnchor, int rows, std::vector<Row>* into) {
        if (rows <= 0)
            return true;
        QSqlQuery query(connection_->handle());
        if (!exec(query, anchoredSelect(base, item, beforeAnchor, rows), bound))
            return false;
        const int columns = query.record().count();
        while (query.next()) {
            Row row(columns);
            for (int c = 0; c < columns; ++c)
                row[c] = query.value(c);
            into->push_back(std::move(row));
        }
        return true;
    };
    std::vector<Row> earlier;
    std::vector<Row> rows;
    if (!read(true, before, &earlier) || !read(false, after, &rows) ||
        static_cast<int>(earlier.size()) != before)
        return; // the rows moved meanwhile: the plain page read will do
    std::reverse(earlier.begin(), earlier.end());
    earlier.insert(earlier.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    pages_.put(page, std::move(earlier), currentPage());
}

bool DataSet::locate(const QStringList& fields, const QVariantList& values) {
    if (refuseIfClosed())
        return false;
    lastError_.clear();
    if (fields.size() != values.size() || fields.isEmpty())
        return false;
    // The current record first: a locate on the record already shown costs nothing.
    if (const Row* row = rowAt(current_)) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const int column = columnOf(fields[i].toUpper());
            match = column >= 0 && column < static_cast<int>(row->size()) &&
                    sameValue((*row)[column], values[i]);
        }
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
    query.finish();
    int index = -1;
    if (!findPosition(keyOf(found), current_, &index, &found))
        return false;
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

QStringList DataSet::storedFieldNames() const {
    QStringList names;
    for (int c = 0; c < dbFieldCount_; ++c)
        if (!fields_[c].computed)
            names << fields_[c].name;
    return names;
}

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
    return column < 0 || fields_[column].computed || fields_[column].lookup;
}

QString DataSet::lookupKeyField(const QString& field) const {
    for (const LookupField& lookup : lookups_)
        if (lookup.name.compare(field, Qt::CaseInsensitive) == 0)
            return lookup.keyField;
    return {};
}

TextWidth DataSet::fieldWidth(const QString& field) const {
    if (!metadata_ || isReadOnlyField(field))
        return {};
    const TableMetadata::Column column = metadata_->columns.value(field.toUpper());
    return {column.length, column.characterSet};
}

QVariant DataSet::lookupValue(const LookupField& field, const Row& row) const {
    const int column = columnOf(field.keyField);
    if (column < 0 || column >= static_cast<int>(row.size()) || row[column].isNull())
        return {};
    const QString cacheKey = field.name + '|' + row[column].toString();
    if (lookupCache_.contains(cacheKey))
        return lookupCache_.value(cacheKey);
    QSqlQuery query(connection_->handle());
    QVariant value;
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
    if (state_ == DataSetState::Insert) {
        if (index == insertAt_)
            row = &buffer_;
        else
            row = rowAt(index > insertAt_ ? index - 1 : index);
    } else if (state_ == DataSetState::Edit && index == current_) {
        row = &buffer_;
    } else {
        row = rowAt(index);
    }
    if (!row)
        return {};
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
    if (!isEditing() && !edit())
        return false;
    // An emptied text is no value, as the required-field rule sees it.
    QVariant stored = value;
    if (stored.typeId() == QMetaType::QString && stored.toString().isEmpty())
        stored = QVariant();
    if (sameValue(buffer_[column], stored) && buffer_[column].typeId() == stored.typeId())
        return true;
    buffer_[column] = stored;
    emit fieldChanged(fields_[column].name);
    return true;
}

// --- changing --------------------------------------------------------------------------

bool DataSet::edit() {
    if (refuseIfClosed() || refuseIfReadOnly())
        return false;
    if (isEditing())
        return true;
    if (count_ == 0)
        return append();
    const Row* row = rowAt(current_);
    if (!row)
        return fail(QStringLiteral("L'enregistrement n'existe plus"));
    buffer_ = *row;
    buffer_.resize(dbFieldCount_);
    original_ = buffer_;
    setState(DataSetState::Edit);
    return true;
}

bool DataSet::startInsert(int at) {
    if (refuseIfClosed() || refuseIfReadOnly() || !leaveEditing())
        return false;
    beforeInsert_ = current_;
    insertAt_ = std::clamp(at, 0, count_);
    buffer_.assign(dbFieldCount_, QVariant());
    original_.clear();
    if (master_ && master_->isActive())
        for (int i = 0; i < detailFields_.size(); ++i) {
            const int column = columnOf(detailFields_[i]);
            if (column >= 0)
                buffer_[column] = master_->value(masterFields_.value(i));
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
    return startInsert(count_);
}

bool DataSet::insert() {
    return startInsert(std::max(current_, 0));
}

void DataSet::abortPost(const QString& reason) {
    postAborted_ = true;
    abortReason_ = reason;
}

bool DataSet::checkRequired() {
    for (int c = 0; c < dbFieldCount_; ++c) {
        const Field& field = fields_[c];
        if (!field.required || field.computed || field.name == generatorField_ ||
            serverSupplied_.contains(field.name, Qt::CaseInsensitive))
            continue;
        if (buffer_[c].isNull())
            return fail(requiredFieldMessage(field.name));
    }
    return true;
}

// Refused here rather than by the server, whose "string right truncation" names neither the
// field nor its width; the text stays in the record for the user to shorten.
bool DataSet::checkWidths() {
    for (int c = 0; c < dbFieldCount_; ++c) {
        if (buffer_[c].typeId() != QMetaType::QString)
            continue;
        const TextWidth width = fieldWidth(fields_[c].name);
        const QString text = buffer_[c].toString();
        if (!width.fits(text))
            return fail(tooLongMessage(fields_[c].name, width.length, width.count(text)));
    }
    return true;
}

// No text is stored with control characters (a stray escape, a pasted tab): whatever window
// typed it, the database keeps what a person can read. Line breaks stay.
void DataSet::dropControls() {
    for (int c = 0; c < dbFieldCount_; ++c) {
        if (buffer_[c].typeId() != QMetaType::QString)
            continue;
        const QString text = buffer_[c].toString();
        const QString clean = Text::withoutControls(text, true);
        if (clean == text)
            continue;
        buffer_[c] = clean;
        emit fieldChanged(fields_[c].name);
    }
}

bool DataSet::ensureTransaction() {
    if (!sharedTransaction_ || connection_->inTransaction())
        return true;
    if (!connection_->beginTransaction())
        return fail(connection_->lastError());
    return true;
}

QString DataSet::rowCondition(const Row& row, QVariantMap* params, bool* limitOne) const {
    // A table without a key: the row is the one with all the same values.
    const QStringList fields = keyFields_.isEmpty() ? storedFieldNames() : keyFields_;
    *limitOne = keyFields_.isEmpty();
    QVariantList values;
    for (const QString& field : fields)
        values << row[columnOf(field)];
    return equalityCondition(fields, values, "where_", params);
}

bool DataSet::writeInsert() {
    if (!generator_.isEmpty()) {
        const int column = columnOf(generatorField_);
        if (column >= 0 && buffer_[column].isNull()) {
            qint64 key = 0;
            QString error;
            if (!nextGeneratorValue(connection_->handle(), generator_, &key, &error))
                return fail(error);
            buffer_[column] = key;
        }
    }
    // Only the columns that have a value: defaults and triggers supply the rest.
    QStringList columns;
    QStringList placeholders;
    QVariantMap params;
    for (int c = 0; c < dbFieldCount_; ++c) {
        if (fields_[c].computed || buffer_[c].isNull())
            continue;
        const QString name = QStringLiteral("v_%1").arg(c);
        columns << fields_[c].name;
        placeholders << ':' + name;
        params[name] = buffer_[c];
    }
    if (columns.isEmpty())
        return fail(QStringLiteral("Aucune valeur à enregistrer"));
    QSqlQuery query(connection_->handle());
    if (!exec(query,
              "INSERT INTO " + table_ + " (" + columns.join(", ") + ") VALUES (" +
                  placeholders.join(", ") + ")",
              params))
        return fail(readError_);
    return true;
}

bool DataSet::writeUpdate() {
    QStringList assignments;
    QVariantMap params;
    QStringList changed;
    QVariantList readValues;
    for (int c = 0; c < dbFieldCount_; ++c) {
        if (fields_[c].computed || sameValue(buffer_[c], original_[c]))
            continue;
        const QString name = QStringLiteral("v_%1").arg(c);
        assignments << fields_[c].name + " = :" + name;
        params[name] = buffer_[c];
        changed << fields_[c].name;
        readValues << original_[c];
    }
    if (assignments.isEmpty())
        return true;
    bool limitOne = false;
    const QString where = rowCondition(original_, &params, &limitOne);
    // The row is updated only if the columns changed here still hold what was read: another
    // workstation's store in between is refused rather than overwritten, while its changes
    // to other columns of the row survive alongside these.
    const QString unchanged = equalityCondition(changed, readValues, "was_", &params);
    QSqlQuery query(connection_->handle());
    if (!exec(query,
              "UPDATE " + table_ + " SET " + assignments.join(", ") + " WHERE " + where + " AND " +
                  unchanged + (limitOne ? " ROWS 1" : ""),
              params))
        return fail(readError_);
    if (query.numRowsAffected() == 0) {
        postConflict_ = true;
        return fail(
            QStringLiteral("L'enregistrement a été modifié ou supprimé par un autre poste"));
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
    emit beforePost();
    if (postAborted_)
        return fail(abortReason_);
    dropControls();
    if (!checkRequired() || !checkWidths() || !ensureTransaction())
        return false;
    const bool inserting = state_ == DataSetState::Insert;
    if (inserting ? !writeInsert() : !writeUpdate())
        return false;

    const QVariantMap key = keyOf(buffer_);
    const QVariantList near = orderValues(buffer_);
    const int hint = inserting ? insertAt_ : current_;
    buffer_.clear();
    original_.clear();
    insertAt_ = -1;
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
    buffer_.clear();
    original_.clear();
    insertAt_ = -1;
    state_ = DataSetState::Browse;
    if (inserting) {
        current_ = count_ > 0 ? std::clamp(beforeInsert_, 0, count_ - 1) : -1;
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
    if (state_ == DataSetState::Insert) {
        cancel();
        return true;
    }
    if (count_ == 0)
        return fail(QStringLiteral(
            "Impossible d'effectuer cette opération sur un ensemble de données vide"));
    if (table_.isEmpty())
        return fail(QStringLiteral("Cet ensemble de données est en lecture seule"));
    const Row* current = rowAt(current_);
    if (!current)
        return fail(QStringLiteral("L'enregistrement n'existe plus"));
    const Row row = state_ == DataSetState::Edit ? original_ : *current;
    if (!ensureTransaction())
        return false;
    QVariantMap params;
    bool limitOne = false;
    const QString where = rowCondition(row, &params, &limitOne);
    QSqlQuery query(connection_->handle());
    if (!exec(query, "DELETE FROM " + table_ + " WHERE " + where + (limitOne ? " ROWS 1" : ""),
              params))
        return fail(readError_);
    query.finish();
    if (state_ == DataSetState::Edit) {
        buffer_.clear();
        original_.clear();
        state_ = DataSetState::Browse;
        emit stateChanged();
    }
    // The row that takes its place: the next in the order, or the one before at the end.
    resync({}, current_, orderValues(row));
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
    countKnown_ = !more;
    countPartial_ = false;
    count_ = more ? std::max(count_, pages_.pageSize()) : static_cast<int>(firstPage.size());
    pages_.put(0, std::move(firstPage), inUse);
    return true;
}

bool DataSet::resync(const QVariantMap& key, int hint, const QVariantList& near) {
    if (!rereadFirstPage(0)) {
        count_ = 0;
        current_ = -1;
        countKnown_ = true;
        countPartial_ = false;
        emit rowsReset();
        emit currentChanged();
        return false;
    }
    int index = -1;
    if (!findPosition(key, hint, &index, nullptr, near))
        index = hint;
    current_ = count_ > 0 ? std::clamp(index, 0, count_ - 1) : -1;
    bof_ = current_ <= 0;
    eof_ = count_ == 0;
    emit rowsReset();
    emit currentChanged();
    if (!countKnown_)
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
        if (!rereadFirstPage(currentPage()))
            return fail(readError_);
        if (state_ == DataSetState::Insert)
            insertAt_ = std::min(insertAt_, count_);
        emit rowsReset();
        if (!countKnown_)
            requestCount();
        return true;
    }
    // The current record is looked for by its key, and read with its neighbours through the
    // order's index: its page is not read again by its offset.
    const Row* row = pages_.row(current_);
    const QVariantMap key = row ? keyOf(*row) : QVariantMap();
    const QVariantList near = row ? orderValues(*row) : QVariantList();
    const bool ok = resync(key, current_, near);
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
    if (values == lastMaster_ && master_)
        return;
    lastMaster_ = values;
    dropPages();
    // Details are few: counted at once.
    dropCountRequest();
    dropPositionRequest();
    countKnown_ = true;
    countPartial_ = false;
    if (!countRows())
        count_ = 0;
    current_ = count_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = count_ == 0;
    emit rowsReset();
    emit currentChanged();
}

// --- DataSource ------------------------------------------------------------------------

DataSource::DataSource(DataSet* dataSet, QObject* parent)
    : QObject(parent) {
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet) {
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
    links_.push_back(connect(dataSet_, &DataSet::stateChanged, this, [this] {
        emit stateChange();
        emit dataChange(QString());
    }));
}

} // namespace db
