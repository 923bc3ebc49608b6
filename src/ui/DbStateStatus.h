#pragma once

#include <QLabel>
#include <QPointer>

#include "db/DataSet.h"

namespace ui {

// A status pane showing what a data set is doing, in the users' words.
class DbStateStatus : public QLabel {
    Q_OBJECT
public:
    explicit DbStateStatus(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }

    static QString stateText(db::DataSetState state);

private:
    void showState();

    QPointer<db::DataSource> source_;
    QMetaObject::Connection link_;
};

} // namespace ui
