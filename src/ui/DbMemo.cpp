/*
 * Binds a QPlainTextEdit to one field through a FieldLink. textChanged writes the whole plain text
 * at once, with an empty text written as NULL. display() shows the stored value, the read-only
 * state and the column width for the TextLimit.
 */
#include "ui/DbMemo.h"

#include "ui/TextLimit.h"

namespace ui {

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , link_(new FieldLink(this, [this] { display(); }))
    , limit_(new TextLimit(this)) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText inside display() also fires textChanged; skipping it then keeps the value
        // just shown from being written back.
        if (link_->isDisplaying())
            return;
        const QString text = toPlainText();
        link_->write(text.isEmpty() ? QVariant() : QVariant(text));
    });
    link_->redisplay();
}

DbMemo::DbMemo(db::DataSource* source, const QString& field, QWidget* parent)
    : DbMemo(parent) {
    bind(source, field);
}

void DbMemo::bind(db::DataSource* source, const QString& field) {
    link_->setField(field);
    link_->setDataSource(source);
}

void DbMemo::display() {
    setReadOnly(!link_->isWritable());
    limit_->setWidth(link_->width());
    const QVariant value = link_->value();
    const QString text = value.isNull() ? QString() : value.toString();
    // Setting the same text again would throw the caret and the undo history away.
    if (text != toPlainText())
        setPlainText(text);
}

} // namespace ui
