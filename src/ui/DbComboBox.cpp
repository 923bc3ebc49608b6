#include "ui/DbComboBox.h"

#include "ui/TextLimit.h"
#include "ui/UpperCaseValidator.h"

#include <QLineEdit>

namespace ui {

DbComboBox::DbComboBox(QWidget* parent)
    : QComboBox(parent)
    , link_(new FieldLink(this, [this] { display(); })) {
    // activated and textEdited come from the user only, never from filling the list.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // A blank entry means no value, as an emptied editable box does.
        if (!link_->isDisplaying())
            link_->write(itemText(index).isEmpty() ? QVariant() : QVariant(itemText(index)));
    });
    link_->redisplay();
}

DbComboBox::DbComboBox(db::DataSource* source, const QString& field, QWidget* parent)
    : DbComboBox(parent) {
    bind(source, field);
}

void DbComboBox::bind(db::DataSource* source, const QString& field) {
    link_->setField(field);
    link_->setDataSource(source);
}

void DbComboBox::setValues(const QStringList& values, bool editable) {
    // Filling the list moves the current index; it must not reach the set.
    {
        const QSignalBlocker blocker(this);
        clear();
        addItems(values);
        setEditable(editable);
    }
    disconnect(typing_);
    if (editable) {
        typing_ = connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            link_->write(text.isEmpty() ? QVariant() : QVariant(text));
        });
        if (upperCase_)
            lineEdit()->setValidator(upperCase_);
        if (!limit_)
            limit_ = new TextLimit(lineEdit());
    }
    link_->redisplay();
}

void DbComboBox::setUpperCase(bool on) {
    if (on && !upperCase_)
        upperCase_ = new UpperCaseValidator(this);
    if (lineEdit())
        lineEdit()->setValidator(on ? upperCase_ : nullptr);
    if (!on) {
        delete upperCase_;
        upperCase_ = nullptr;
    }
}

void DbComboBox::display() {
    // A combo box has no read-only mode of its own.
    setEnabled(link_->isWritable());
    const QVariant value = link_->value();
    const QString text = value.isNull() ? QString() : value.toString();
    const int index = findText(text);
    if (isEditable()) {
        if (limit_)
            limit_->setWidth(link_->width());
        if (index >= 0)
            setCurrentIndex(index);
        if (currentText() != text) {
            const QValidator* validator = lineEdit()->validator();
            lineEdit()->setValidator(nullptr);
            setEditText(text);
            lineEdit()->setValidator(validator);
        }
    } else {
        setCurrentIndex(index);
    }
}

} // namespace ui
