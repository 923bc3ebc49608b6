#pragma once

#include "ui/FieldLink.h"

#include <QSpinBox>

namespace ui {

// An integer editor on one field. Each change (typed or stepped) goes to the set at once, so
// the record is in editing from the first change. An empty field shows blank.
class DbSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit DbSpinBox(QWidget* parent = nullptr);
    DbSpinBox(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }

private:
    void display();

    FieldLink* link_;
};

} // namespace ui
