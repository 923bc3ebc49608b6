/*
 * Adapts a DataSet to Qt's table model. Rows are the set's rowCountForView(), columns are the
 * chosen fields or else all the set's fields, and cells are read with valueAt() without moving the
 * set. shownRows_ is the row count the views were last told. The set's signals either refresh
 * cells, announce rows added at the end, or reset the model when the rows shrink or change as a
 * whole. Edits move the set to the row and go through setValue(), a lookup through its code
 * column, and scrolling to the end of an uncounted set queues the next page.
 */
#include "db/DataSetModel.h"

#include <QDate>
#include <QLocale>

namespace db {

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , dataSet_(dataSet) {
    connect(dataSet_, &DataSet::rowsReset, this, &DataSetModel::reset);
    // A changed field belongs to the current record; a row past those shown or a field that is not
    // a shown column is ignored.
    connect(dataSet_, &DataSet::fieldChanged, this, [this](const QString& field) {
        const int row = dataSet_->currentIndex();
        const int column = columnOf(field);
        if (row < 0 || column < 0 || row >= shownRows_)
            return;
        emit dataChanged(index(row, column), index(row, column));
    });
    connect(dataSet_, &DataSet::currentChanged, this, [this] {
        // A record read again (stored, cancelled) shows its new values.
        if (dataSet_->rowCountForView() != shownRows_) {
            // A different row count means rows moved (a row added or gone), and only a reset keeps
            // the views in step.
            reset();
            return;
        }
        const int row = dataSet_->currentIndex();
        if (row >= 0 && row < shownRows_ && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Rows that become known come after those shown (a row being appended moves down with
    // them): what is under the pointer stays.
    connect(dataSet_, &DataSet::countChanged, this, [this] {
        const int rows = dataSet_->rowCountForView();
        // Fewer rows cannot be told as inserts at the end, so the model is reset.
        if (rows < shownRows_) {
            reset();
        } else if (rows > shownRows_) {
            // Example: 50 known rows plus a row being appended at index 50 give shownRows_ 51. The
            // count becomes 80, so rows is 81 and first is 50. Rows 50 to 79 are inserted before
            // the appended row, which moves to 80.
            const bool appending = dataSet_->state() == DataSetState::Insert &&
                                   dataSet_->currentIndex() == dataSet_->recordCount();
            const int first = appending ? shownRows_ - 1 : shownRows_;
            beginInsertRows({}, first, first + rows - shownRows_ - 1);
            shownRows_ = rows;
            endInsertRows();
        }
    });
    shownRows_ = dataSet_->rowCountForView();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && dataSet_->isActive() && !dataSet_->isCountKnown();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    // Views ask while they handle another change of this model (a reset): the rows come
    // once that change is over.
    if (!parent.isValid() && !fetchQueued_) {
        // Keeps repeated requests from queueing more than one read before the first one runs.
        fetchQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                fetchQueued_ = false;
                // Checked again when the call runs, since the set may have been closed or counted
                // meanwhile.
                if (dataSet_->isActive() && !dataSet_->isCountKnown())
                    dataSet_->fetchMore();
            },
            Qt::QueuedConnection);
    }
}

void DataSetModel::setColumns(const QStringList& fields, const QStringList& captions) {
    beginResetModel();
    fields_ = fields;
    captions_ = captions;
    endResetModel();
}

QStringList DataSetModel::effectiveFields() const {
    // An empty list means every field of the set, read again on each call so it follows the set's
    // fields.
    return fields_.isEmpty() ? dataSet_->fieldNames() : fields_;
}

QString DataSetModel::fieldAt(int column) const {
    return effectiveFields().value(column);
}

int DataSetModel::columnOf(const QString& field) const {
    // Gives -1 for a field that is not shown; the fieldChanged handler relies on that.
    return static_cast<int>(effectiveFields().indexOf(field));
}

void DataSetModel::reset() {
    beginResetModel();
    shownRows_ = dataSet_->rowCountForView();
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(effectiveFields().size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownRows_)
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // A lookup shows its name and is edited by its code.
    const QString key = dataSet_->lookupKeyField(fieldAt(index.column()));
    // Returns the code, so an editor gets the value that setData() writes back to the key column.
    if (role == Qt::EditRole && !key.isEmpty())
        return dataSet_->valueAt(index.row(), key);
    const QVariant value = dataSet_->valueAt(index.row(), fieldAt(index.column()));
    // Dates show in the user's locale short format, while EditRole keeps the QDate.
    if (role == Qt::DisplayRole && value.typeId() == QMetaType::QDate)
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    return value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    // Falls back to the field name when there are fewer captions than columns.
    return captions_.value(section, fieldAt(section));
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const QString key = dataSet_->lookupKeyField(fieldAt(index.column()));
    // Editable only when the set has a table to write to, is not read-only, and the field (or a
    // lookup's code column) is not read-only.
    if (!dataSet_->tableName().isEmpty() && !dataSet_->isReadOnly() &&
        !dataSet_->isReadOnlyField(key.isEmpty() ? fieldAt(index.column()) : key))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Editing another row first moves the set there; if the move fails, nothing is changed.
    if (index.row() != dataSet_->currentIndex() && !dataSet_->moveTo(index.row()))
        return false;
    const QString key = dataSet_->lookupKeyField(fieldAt(index.column()));
    return dataSet_->setValue(key.isEmpty() ? fieldAt(index.column()) : key, value);
}

} // namespace db
