/*
 * Binds a QSpinBox to one integer field through a FieldLink; each valueChanged that display() did
 * not cause is written at once.
 */
#include "ui/DbSpinBox.h"

#include <QLineEdit>

namespace ui {

DbSpinBox::DbSpinBox(QWidget* parent)
    : QSpinBox(parent)
    , link_(new FieldLink(this, [this] { display(); })) {
    connect(this, &QSpinBox::valueChanged, this, [this](int value) {
        if (!link_->isDisplaying())
            link_->write(value);
    });
    link_->redisplay();
}

DbSpinBox::DbSpinBox(db::DataSource* source, const QString& field, QWidget* parent)
    : DbSpinBox(parent) {
    bind(source, field);
}

void DbSpinBox::bind(db::DataSource* source, const QString& field) {
    link_->setField(field);
    link_->setDataSource(source);
}

void DbSpinBox::display() {
    setReadOnly(!link_->isWritable());
    const QVariant value = link_->value();
    // NULL shows as a cleared line over minimum(); setValue runs while displaying, so it writes
    // nothing back.
    if (value.isNull()) {
        setValue(minimum());
        lineEdit()->clear();
    } else {
        setValue(value.toInt());
    }
}

} // namespace ui
