/*
 * Attaches a small count label to a single-line or multi-line editor and keeps it in step with the
 * text. Text changes and read-only switches call update(), which decides the message. place() runs
 * from update() and on resize or show, and puts the label at the line's right edge or the memo's
 * lower-right corner. Both public constructors go through the private one with exactly one of
 * line_ and memo_ set. The object is a child of the editor, so Qt deletes it with the editor.
 * width_ supplies both the limit and the way characters are counted.
 */
#include "ui/TextLimit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>

namespace ui {

TextLimit::TextLimit(QLineEdit* editor)
    : TextLimit(editor, editor, nullptr) {}

TextLimit::TextLimit(QPlainTextEdit* editor)
    : TextLimit(editor, nullptr, editor) {}

TextLimit::TextLimit(QWidget* editor, QLineEdit* line, QPlainTextEdit* memo)
    : QObject(editor)
    , editor_(editor)
    , line_(line)
    , memo_(memo)
    , label_(new QLabel(editor)) {
    label_->setObjectName(QStringLiteral("textLimit"));
    // Over a memo's last line the count must stay readable.
    label_->setAutoFillBackground(true);
    label_->setBackgroundRole(QPalette::Base);
    label_->setContentsMargins(3, 0, 3, 0);
    QFont small = label_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    label_->setFont(small);
    label_->hide();
    // Kept so that update() can give the editor its own description back once no count is shown.
    description_ = editor->accessibleDescription();
    if (line_) {
        // Saved before any count widens the margin, so that place() can restore the line's own
        // margin.
        rightMargin_ = line_->textMargins().right();
        connect(line_, &QLineEdit::textChanged, this, &TextLimit::update);
    } else {
        connect(memo_, &QPlainTextEdit::textChanged, this, &TextLimit::update);
    }
    editor->installEventFilter(this);
}

void TextLimit::setWidth(const db::TextWidth& width) {
    width_ = width;
    update();
}

qsizetype TextLimit::remaining() const {
    // width_.count decides what counts as a character: with length 50 and 53 counted, this gives
    // -3.
    return width_.length - width_.count(text());
}

int TextLimit::nearDistance(int length) {
    // The count appears within a tenth of the width, but never closer than 10: a length of 200
    // shows it from 20 left, and a length of 40 from 10 left.
    return std::max(10, length / 10);
}

QString TextLimit::message(qsizetype remaining, int length) {
    if (remaining < 0) {
        // For example, remaining -3 with length 50 gives "3 caractères de trop : 50 au plus".
        const qsizetype over = -remaining;
        return QStringLiteral("%1 caractère%2 de trop : %3 au plus")
            .arg(over)
            .arg(over > 1 ? "s" : "")
            .arg(length);
    }
    // Zero takes the singular, as one does: "0 caractère restant".
    return remaining > 1 ? QStringLiteral("%1 caractères restants").arg(remaining)
                         : QStringLiteral("%1 caractère restant").arg(remaining);
}

QString TextLimit::text() const {
    return line_ ? line_->text() : memo_->toPlainText();
}

bool TextLimit::isReadOnly() const {
    return line_ ? line_->isReadOnly() : memo_->isReadOnly();
}

void TextLimit::update() {
    QString shown;
    bool over = false;
    // With no width or a read-only editor, shown stays empty and the label is hidden.
    if (width_.isLimited() && !isReadOnly()) {
        const qsizetype left = remaining();
        over = left < 0;
        if (left <= nearDistance(width_.length))
            shown = message(left, width_.length);
    }
    // An unchanged message restyles and moves nothing, so a keystroke far from the end costs only
    // a count.
    if (shown == shown_)
        return;
    shown_ = shown;
    label_->setText(shown);
    // Both colours keep a contrast of at least 7:1 on white, for a small font.
    label_->setStyleSheet(over ? QStringLiteral("color: #b00020; font-weight: bold;")
                               : QStringLiteral("color: #505050;"));
    editor_->setAccessibleDescription(shown.isEmpty() ? description_ : shown);
    label_->setVisible(!shown.isEmpty());
    place();
}

void TextLimit::place() {
    // With the label hidden, the line gets its own right margin back and the text uses the full
    // width.
    if (!label_->isVisible()) {
        if (line_) {
            QMargins margins = line_->textMargins();
            margins.setRight(rightMargin_);
            line_->setTextMargins(margins);
        }
        return;
    }
    label_->adjustSize();
    const QSize size = label_->sizeHint();
    if (line_) {
        // Beside the text, which the margin keeps from running under the count.
        QMargins margins = line_->textMargins();
        margins.setRight(rightMargin_ + size.width());
        line_->setTextMargins(margins);
        const QRect inside = line_->rect();
        // The label is centred vertically and sits 2 pixels in from the right edge.
        label_->setGeometry(inside.right() - size.width() - 2,
                            inside.top() + (inside.height() - size.height()) / 2, size.width(),
                            size.height());
    } else {
        // In the lower right corner of the text, clear of the scroll bar.
        const QRect area = memo_->viewport()->geometry();
        label_->setGeometry(area.right() - size.width() - 1, area.bottom() - size.height() - 1,
                            size.width(), size.height());
    }
    label_->raise();
}

bool TextLimit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    if (watched == editor_ && event->type() == QEvent::ReadOnlyChange)
        update();
    // The event is never swallowed, so the editor still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace ui
