#pragma once

#include <QObject>
#include <QStringList>

class QCompleter;
class QPlainTextEdit;
class QStringListModel;

namespace ui {

// A list of proposals for a multi-line editor, opened on Ctrl+Space only: the entries that
// begin with the word before the caret, letter case ignored. Enter, Tab or a word-ending
// character puts the highlighted entry in place of the word (the character typed after it);
// Escape closes the list.
class CompletionList : public QObject {
    Q_OBJECT
public:
    CompletionList(QPlainTextEdit* editor, const QString& title);

    void setEntries(const QStringList& entries);
    QStringList entries() const { return entries_; }
    QString title() const { return title_; }

    // The entries on offer while the list is open.
    QStringList proposals() const;
    bool isOpen() const;
    // Opens the list for the word before the caret, as Ctrl+Space does.
    void open();

    // The characters that end a word.
    static bool endsWord(QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString wordBeforeCaret() const;
    void insert(const QString& entry);
    QString highlighted() const;

    QPlainTextEdit* editor_;
    QString title_;
    QStringList entries_;
    QStringListModel* model_;
    QCompleter* completer_;
};

} // namespace ui
