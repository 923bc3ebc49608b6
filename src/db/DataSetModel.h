#pragma once

#include "db/DataSet.h"

#include <QAbstractTableModel>

namespace db {

// A grid's view of a data set. Rows are the set's rows (the row being inserted included),
// read lazily; editing a cell goes through the set's own edit and store.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    // The columns shown, by field name, with their captions; by default every field.
    void setColumns(const QStringList& fields, const QStringList& captions = {});
    QString fieldAt(int column) const;
    int columnOf(const QString& field) const;
    DataSet* dataSet() const { return dataSet_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // While the set is not counted yet, scrolling to the bottom reads the next page.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Moves the set to the row and changes the value there; the row is stored when the
    // grid leaves it (or by the window's own store command).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void reset();
    QStringList effectiveFields() const;

    DataSet* dataSet_;
    QStringList fields_;
    QStringList captions_;
    int shownRows_ = 0;
    bool fetchQueued_ = false;
};

} // namespace db
