/*
 * Ties a check box to one field through a FieldLink, whose callback is display: it refreshes
 * readOnly_ from the link's writability and sets the tick from the value. A user click flips the
 * tick in nextCheckState, then the clicked handler writes the matching value through the link.
 */
#include "ui/DbCheckBox.h"

namespace ui {

DbCheckBox::DbCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , link_(new FieldLink(this, [this] { display(); })) {
    connect(this, &QCheckBox::clicked, this, [this] {
        // The isDisplaying check keeps display's own state changes from being written back.
        if (readOnly_ || link_->isDisplaying())
            return;
        link_->write(checkState() == Qt::Checked ? checked_ : unchecked_);
    });
    link_->redisplay();
}

DbCheckBox::DbCheckBox(const QString& text, db::DataSource* source, const QString& field,
                       QWidget* parent)
    : DbCheckBox(parent) {
    setText(text);
    bind(source, field);
}

void DbCheckBox::bind(db::DataSource* source, const QString& field) {
    link_->setField(field);
    link_->setDataSource(source);
}

void DbCheckBox::setValues(const QVariant& checked, const QVariant& unchecked) {
    checked_ = checked;
    unchecked_ = unchecked;
    link_->redisplay();
}

// A read-only box returns here, so a click leaves the tick as it was.
void DbCheckBox::nextCheckState() {
    if (readOnly_)
        return;
    // The greyed state is only ever shown, never reached by a click.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void DbCheckBox::display() {
    readOnly_ = !link_->isWritable();
    const QVariant value = link_->value();
    // A NULL value stays greyed even when checked_ is itself NULL; with values "OUI" and "NON",
    // "PEUT" shows greyed.
    if (!value.isNull() && sameValue(value, checked_))
        setCheckState(Qt::Checked);
    else if (!value.isNull() && sameValue(value, unchecked_))
        setCheckState(Qt::Unchecked);
    else
        setCheckState(Qt::PartiallyChecked);
}

} // namespace ui
