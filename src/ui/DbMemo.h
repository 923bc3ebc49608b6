#pragma once

#include "ui/FieldLink.h"

#include <QPlainTextEdit>

namespace ui {

// A multi-line text editor on one field. Each change goes to the set at once, so the record
// is in editing from the first key; an empty text is stored as NULL.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }

private:
    void display();
    void keepWithinColumn();

    FieldLink* link_;
};

} // namespace ui
