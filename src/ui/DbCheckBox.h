#pragma once

#include "ui/FieldLink.h"

#include <QCheckBox>

namespace ui {

// A tick on one field: ticked for the checked value, unticked for the unchecked one, greyed
// for anything else (NULL included). A click toggles between the two values and writes at
// once, putting the record into editing.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    DbCheckBox(const QString& text, db::DataSource* source, const QString& field,
               QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }

    // By default 1 and 0; e.g. "OUI" and "NON", or 1 and -1.
    void setValues(const QVariant& checked, const QVariant& unchecked);
    QVariant checkedValue() const { return checked_; }
    QVariant uncheckedValue() const { return unchecked_; }
    bool isReadOnly() const { return readOnly_; }

protected:
    void nextCheckState() override;

private:
    void display();

    FieldLink* link_;
    QVariant checked_ = 1;
    QVariant unchecked_ = 0;
    bool readOnly_ = true;
};

} // namespace ui
