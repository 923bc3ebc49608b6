/*
 * Presents a flat source table as a two-level tree. Its top rows are groups, one per distinct
 * value of the group column, and each group's children are the source rows holding that value, in
 * source order. rebuild() recomputes groups_ and the reverse map where_ inside a model reset on
 * each structural source change; a data change rebuilds only when a grouped value moved.
 * internalId tells the levels apart: zero for a group row, group number plus one for a member.
 */
#include "ui/GroupProxyModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <map>

namespace ui {

namespace {
// internalId of a group's own row; a member row carries its group's number + 1.
constexpr quintptr kGroupRow = 0;
} // namespace

GroupProxyModel::GroupProxyModel(QObject* parent)
    : QAbstractItemModel(parent) {}

// Every earlier connection is dropped so that only the current source drives rebuilds.
void GroupProxyModel::setSourceModel(QAbstractItemModel* source) {
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    source_ = source;
    if (source_) {
        const auto reset = [this] { rebuild(); };
        links_ = {
            connect(source_, &QAbstractItemModel::modelReset, this, reset),
            connect(source_, &QAbstractItemModel::layoutChanged, this, reset),
            connect(source_, &QAbstractItemModel::rowsInserted, this, reset),
            connect(source_, &QAbstractItemModel::rowsRemoved, this, reset),
            connect(source_, &QAbstractItemModel::rowsMoved, this, reset),
            connect(source_, &QAbstractItemModel::columnsInserted, this, reset),
            connect(source_, &QAbstractItemModel::columnsRemoved, this, reset),
            connect(source_, &QAbstractItemModel::dataChanged, this,
                    &GroupProxyModel::sourceDataChanged),
            connect(source_, &QAbstractItemModel::headerDataChanged, this,
                    &QAbstractItemModel::headerDataChanged),
        };
    }
    rebuild();
}

void GroupProxyModel::setGroupColumn(int column) {
    column_ = column;
    rebuild();
}

void GroupProxyModel::rebuild() {
    beginResetModel();
    groups_.clear();
    where_.clear();
    // With no source or a column out of range, the model stays empty, with no groups and no
    // mapping.
    if (source_ && column_ >= 0 && column_ < source_->columnCount()) {
        const int rows = source_->rowCount();
        // Numeric collation puts 2 before 10, and the map merges equal values. For example, rows
        // 0, 1 and 2 holding 10, 2 and 2 give group 0 for "2" (rows 1, 2) and group 1 for "10"
        // (row 0).
        QCollator collator{QLocale()};
        collator.setNumericMode(true);
        const auto less = [&collator](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        };
        std::map<QString, std::vector<int>, decltype(less)> byValue(less);
        for (int row = 0; row < rows; ++row)
            byValue[source_->index(row, column_).data().toString()].push_back(row);
        const QString caption = source_->headerData(column_, Qt::Horizontal).toString();
        // Each source row starts at (-1, -1) before it gets its group and position; in the example
        // above, row 0 becomes (1, 0).
        where_.assign(rows, {-1, -1});
        for (auto& [value, members] : byValue) {
            const int group = static_cast<int>(groups_.size());
            for (int i = 0; i < static_cast<int>(members.size()); ++i)
                where_[members[i]] = {group, i};
            // The label joins the column's header caption and the value as "caption : value".
            groups_.push_back(
                {value, QStringLiteral("%1 : %2").arg(caption, value), std::move(members)});
        }
    }
    endResetModel();
}

void GroupProxyModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles) {
    // A grid repaints its current row whenever the record moves: only a grouped value that
    // really changed regroups, since a reset takes the view's current row and pressed cell.
    if (column_ >= topLeft.column() && column_ <= bottomRight.column()) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            // A row outside where_, a row with no group, or a row whose value no longer equals its
            // group's forces a full rebuild.
            const int group = row < static_cast<int>(where_.size()) ? where_[row].first : -1;
            if (group < 0 ||
                groups_[group].value != source_->index(row, column_).data().toString()) {
                rebuild();
                return;
            }
        }
    }
    // Otherwise each changed row is forwarded at its member position, across the same span of
    // columns.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex left = indexOfSourceRow(row, topLeft.column());
        if (left.isValid())
            emit dataChanged(left, left.siblingAtColumn(bottomRight.column()), roles);
    }
}

int GroupProxyModel::sourceRow(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this || index.internalId() == kGroupRow)
        return -1;
    // internalId minus one is the group number, as set by index() and indexOfSourceRow().
    const auto& rows = groups_[index.internalId() - 1].rows;
    return index.row() < static_cast<int>(rows.size()) ? rows[index.row()] : -1;
}

// Gives an invalid index for a row that is out of range or belongs to no group.
QModelIndex GroupProxyModel::indexOfSourceRow(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(where_.size()) || where_[row].first < 0)
        return {};
    return createIndex(where_[row].second, column, quintptr(where_[row].first) + 1);
}

bool GroupProxyModel::isGroup(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == kGroupRow;
}

QModelIndex GroupProxyModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kGroupRow);
    // A child of group row r carries r + 1, so parent() can recover r.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GroupProxyModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    // Group rows are built in column 0, so the parent is made there.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupRow);
}

int GroupProxyModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(groups_.size());
    // Only column 0 of a group row has children, so a tree view shows one expander per group.
    if (parent.internalId() == kGroupRow && parent.column() == 0)
        return static_cast<int>(groups_[parent.row()].rows.size());
    return 0;
}

int GroupProxyModel::columnCount(const QModelIndex&) const {
    return source_ ? source_->columnCount() : 0;
}

QVariant GroupProxyModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_)
        return {};
    // A group row shows its label in column 0 for the display role only; the row's other cells are
    // empty.
    if (index.internalId() == kGroupRow) {
        if (index.column() == 0 && role == Qt::DisplayRole)
            return groups_[index.row()].label;
        return {};
    }
    return source_->index(sourceRow(index), index.column()).data(role);
}

QVariant GroupProxyModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!source_ || orientation != Qt::Horizontal)
        return {};
    // Column headers come straight from the source; there are no vertical headers.
    return source_->headerData(section, orientation, role);
}

Qt::ItemFlags GroupProxyModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.internalId() == kGroupRow)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A grouped view is for reading; edits go through the plain grid.
    return source_->index(sourceRow(index), index.column()).flags() & ~Qt::ItemIsEditable;
}

} // namespace ui
