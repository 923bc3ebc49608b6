#pragma once

#include <QAbstractItemModel>
#include <QPointer>

#include <vector>

namespace ui {

// A table's rows in groups, one per value of a column: a two-level tree for a QTreeView.
// The grouping is rebuilt whenever the source changes, so it is meant for small sets (a few
// hundred rows), never for a table that is read in pages.
class GroupProxyModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit GroupProxyModel(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* sourceModel() const { return source_; }
    // The source column whose values make the groups; -1 for none (one row per group-less row
    // is not offered: without a column there are no groups at all).
    void setGroupColumn(int column);
    int groupColumn() const { return column_; }

    // The source row of an item, -1 for a group's own row.
    int sourceRow(const QModelIndex& index) const;
    QModelIndex indexOfSourceRow(int row, int column = 0) const;
    bool isGroup(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Group {
        QString value;
        QString label;
        std::vector<int> rows;
    };
    void rebuild();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);

    QPointer<QAbstractItemModel> source_;
    std::vector<QMetaObject::Connection> links_;
    int column_ = -1;
    std::vector<Group> groups_;
    std::vector<std::pair<int, int>> where_; // source row -> (group, position)
};

} // namespace ui
