#pragma once

#include "ui/FieldLink.h"

#include <QLineEdit>

namespace ui {

class TextLimit;
class UpperCaseValidator;

// A one-line editor on one field. Each key writes the text to the set (the record goes into
// editing at the first key); an empty text is stored as NULL. Near its column's width it says
// how much room is left; past it, by how much the text is too long (TextLimit).
class DbLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget* parent = nullptr);
    DbLineEdit(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }
    TextLimit* textLimit() const { return limit_; }

    // Letters typed become capitals. What the database holds is shown as it is.
    void setUpperCase(bool on);
    bool isUpperCase() const { return upperCase_ != nullptr; }

private:
    void display();

    FieldLink* link_;
    TextLimit* limit_;
    UpperCaseValidator* upperCase_ = nullptr;
};

} // namespace ui
