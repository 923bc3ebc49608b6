#include "ui/DbMemo.h"

#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

namespace ui {

DbMemo::DbMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , link_(new FieldLink(this, [this] { display(); })) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (link_->isDisplaying())
            return;
        keepWithinColumn();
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

// What goes beyond the column's width is taken back where it was typed or pasted: the
// database would refuse the whole text at the store.
void DbMemo::keepWithinColumn() {
    const int length = link_->maxLength();
    const int excess = length > 0 ? toPlainText().size() - length : 0;
    if (excess <= 0)
        return;
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    cursor.setPosition(std::max(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QSignalBlocker blocker(this);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    if (toPlainText().size() > length) {
        // The caret was not after the excess (text set from elsewhere): cut the end.
        cursor.setPosition(length);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

void DbMemo::display() {
    setReadOnly(!link_->isWritable());
    const QVariant value = link_->value();
    const QString text = value.isNull() ? QString() : value.toString();
    // Setting the same text again would throw the caret and the undo history away.
    if (text != toPlainText())
        setPlainText(text);
}

} // namespace ui
