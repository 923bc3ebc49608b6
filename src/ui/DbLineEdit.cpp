/*
 * Binds a QLineEdit to one field through a FieldLink. Each user edit is written at once, with an
 * empty text written as NULL. The link calls display() to show the stored value, apply writability
 * and pass the column width to the TextLimit. setUpperCase creates or deletes the upper-case
 * validator that this editor holds.
 */
#include "ui/DbLineEdit.h"

#include "ui/TextLimit.h"
#include "ui/UpperCaseValidator.h"

namespace ui {

DbLineEdit::DbLineEdit(QWidget* parent)
    : QLineEdit(parent)
    , link_(new FieldLink(this, [this] { display(); }))
    , limit_(new TextLimit(this)) {
    // textEdited fires only on user edits and not on setText, so this handler needs no
    // isDisplaying() check.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        link_->write(text.isEmpty() ? QVariant() : QVariant(text));
    });
    link_->redisplay();
}

DbLineEdit::DbLineEdit(db::DataSource* source, const QString& field, QWidget* parent)
    : DbLineEdit(parent) {
    bind(source, field);
}

void DbLineEdit::bind(db::DataSource* source, const QString& field) {
    link_->setField(field);
    link_->setDataSource(source);
}

void DbLineEdit::setUpperCase(bool on) {
    // A call that repeats the current setting does nothing, so a second "on" never builds a second
    // validator.
    if (on == isUpperCase())
        return;
    if (on) {
        upperCase_ = new UpperCaseValidator(this);
        setValidator(upperCase_);
    } else {
        setValidator(nullptr);
        delete upperCase_;
        upperCase_ = nullptr;
    }
}

void DbLineEdit::display() {
    setReadOnly(!link_->isWritable());
    limit_->setWidth(link_->width());
    const QVariant value = link_->value();
    const QString text = value.isNull() ? QString() : value.toString();
    // Returning when nothing changed keeps the caret where the user left it, since setText would
    // move it.
    if (text == this->text())
        return;
    // The validator would upper-case a stored lower-case value on display.
    const QValidator* validator = this->validator();
    setValidator(nullptr);
    setText(text);
    setValidator(validator);
}

} // namespace ui
