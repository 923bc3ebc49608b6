/*
 * Gives a plain-text editor a popup QCompleter over a string-list model of the entries, matching
 * case-insensitively. The event filter sits on both the editor and the popup. Ctrl+Space opens the
 * list. While it is open, the navigation keys move the highlight, and Enter, Tab or a word-ending
 * character replaces the word before the caret with the highlighted entry. Edits made while the
 * list is open re-run open() to narrow it. The word is found by scanning back along the caret's
 * own line to the nearest word-ending character.
 */
#include "ui/CompletionList.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>

namespace ui {

CompletionList::CompletionList(QPlainTextEdit* editor, const QString& title)
    : QObject(editor)
    , editor_(editor)
    , title_(title)
    , model_(new QStringListModel(this))
    , completer_(new QCompleter(model_, this)) {
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setWidget(editor_);
    // The title serves as both the popup's window title and its object name.
    completer_->popup()->setWindowTitle(title_);
    completer_->popup()->setObjectName(title_);
    editor_->installEventFilter(this);
    // Ahead of the completer's own filter, so that the keys that place an entry are ours.
    completer_->popup()->installEventFilter(this);
    // The list narrows as the word grows.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        // Typing never opens the list; it only refilters a list already open.
        if (isOpen())
            open();
    });
}

void CompletionList::setEntries(const QStringList& entries) {
    entries_ = entries;
    model_->setStringList(entries);
}

// Only these six characters end a word, so a comma or a tab stays inside one. For example, in
// "patient.no" the word is "no".
bool CompletionList::endsWord(QChar c) {
    return c == '(' || c == ')' || c == '[' || c == ']' || c == '.' || c == ' ';
}

QString CompletionList::wordBeforeCaret() const {
    const QTextCursor cursor = editor_->textCursor();
    const QString line = cursor.block().text().left(cursor.positionInBlock());
    int start = line.size();
    // The scan stops at the start of the caret's line. In "SELECT (pa" with the caret at the end,
    // the word is "pa".
    while (start > 0 && !endsWord(line.at(start - 1)))
        --start;
    return line.mid(start);
}

bool CompletionList::isOpen() const {
    return completer_->popup()->isVisible();
}

QStringList CompletionList::proposals() const {
    QStringList shown;
    if (!isOpen())
        return shown;
    QAbstractItemModel* model = completer_->completionModel();
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, 0).data().toString();
    return shown;
}

void CompletionList::open() {
    // With no entries the list never opens.
    if (entries_.isEmpty())
        return;
    completer_->setCompletionPrefix(wordBeforeCaret());
    // When no entry matches, the popup is hidden even if it was open.
    if (completer_->completionCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    QAbstractItemView* popup = completer_->popup();
    // The first proposal is highlighted so that Enter or Tab inserts it at once.
    popup->setCurrentIndex(completer_->completionModel()->index(0, 0));
    QRect at = editor_->cursorRect();
    // The popup opens at the caret, wide enough for its longest proposal plus a scroll bar.
    at.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    completer_->complete(at);
}

QString CompletionList::highlighted() const {
    const QModelIndex index = completer_->popup()->currentIndex();
    return index.isValid() ? index.data().toString() : QString();
}

void CompletionList::insert(const QString& entry) {
    QTextCursor cursor = editor_->textCursor();
    const int word = wordBeforeCaret().size();
    // The typed word is selected back from the caret and replaced, case and all. For example, "pa"
    // becomes "Patient" if that is the entry.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, word);
    cursor.insertText(entry);
    editor_->setTextCursor(cursor);
}

bool CompletionList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only Control alone counts. Ctrl+Shift+Space, for example, passes through.
    if (watched == editor_ && key->key() == Qt::Key_Space &&
        key->modifiers() == Qt::ControlModifier) {
        open();
        return true;
    }
    // The open list's keys arrive at the list where it holds the keyboard, at the editor
    // where the window system gives it no grab.
    if ((watched != editor_ && watched != completer_->popup()) || !isOpen())
        return false;
    if (watched == editor_) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The editor holds the keyboard in this case, so the navigation keys are handed to the
            // popup by hand and then consumed.
            QCoreApplication::sendEvent(completer_->popup(), event);
            return true;
        default:
            break;
        }
    }
    const QString text = key->text();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // These keys are consumed, so Tab never types a tab and Enter never breaks the line while the
    // list is open.
    case Qt::Key_Tab: {
        const QString entry = highlighted();
        completer_->popup()->hide();
        if (!entry.isEmpty())
            insert(entry);
        return true;
    }
    case Qt::Key_Escape:
        completer_->popup()->hide();
        return true;
    default:
        // The word-ending character is typed after the inserted entry. For example, "." after "pa"
        // gives "patient.".
        if (text.size() == 1 && endsWord(text.at(0))) {
            const QString entry = highlighted();
            completer_->popup()->hide();
            if (!entry.isEmpty())
                insert(entry);
            editor_->insertPlainText(text);
            return true;
        }
    }
    // Any other key reaches the editor and the completer as usual.
    return false;
}

} // namespace ui
