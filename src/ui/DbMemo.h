#pragma once

#include "ui/FieldLink.h"

#include <QPlainTextEdit>

namespace ui {

class TextLimit;

// A multi-line text editor on one field. Each change goes to the set at once, so the record
// is in editing from the first key; an empty text is stored as NULL. Near its column's width
// it says how much room is left; past it, by how much the text is too long (TextLimit).
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }
    TextLimit* textLimit() const { return limit_; }

private:
    void display();

    FieldLink* link_;
    TextLimit* limit_;
};

} // namespace ui
