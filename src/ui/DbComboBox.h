#pragma once

#include "ui/FieldLink.h"
#include "ui/TextLimit.h"

#include <QComboBox>
#include <QPointer>

namespace ui {

class UpperCaseValidator;

// A choice among fixed values for one field; optionally editable, so that a value outside
// the list can be typed. A choice, or each key in the editable box, goes to the set at once.
// A stored value that is not in the list shows as typed text (editable) or blank.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    DbComboBox(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }
    // The editable box's width count (TextLimit); nullptr for a fixed choice.
    TextLimit* textLimit() const { return limit_; }

    // Replaces the list; editable lets the user type any value.
    void setValues(const QStringList& values, bool editable = false);
    // Letters typed into an editable box become capitals.
    void setUpperCase(bool on);

private:
    void display();

    FieldLink* link_;
    UpperCaseValidator* upperCase_ = nullptr;
    QPointer<TextLimit> limit_; // lives with the editable box's line
    QMetaObject::Connection typing_;
};

} // namespace ui
