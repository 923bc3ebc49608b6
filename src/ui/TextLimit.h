#pragma once

#include "db/Sql.h"

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ui {

// Says on the editor itself how much room its column leaves: nothing while there is plenty,
// "12 caractères restants" as the end nears, and in red how much is too long once typing or a
// paste went past it. The text is never cut, neither at the width nor inside a character: the
// store refuses it, naming the field and its width, and the user shortens it where it is.
// The same words are the editor's accessible description, so a screen reader reads them with
// the field.
class TextLimit : public QObject {
    Q_OBJECT
public:
    explicit TextLimit(QLineEdit* editor);
    explicit TextLimit(QPlainTextEdit* editor);

    void setWidth(const db::TextWidth& width);
    db::TextWidth width() const { return width_; }

    // Negative when the text is too long; meaningless without a width.
    qsizetype remaining() const;
    bool isExceeded() const { return width_.isLimited() && remaining() < 0; }
    // What the editor says now; empty while the end is far or there is no width.
    QString message() const { return shown_; }
    QLabel* label() const { return label_; }

    // How close to the end the count appears.
    static int nearDistance(int length);
    static QString message(qsizetype remaining, int length);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextLimit(QWidget* editor, QLineEdit* line, QPlainTextEdit* memo);
    QString text() const;
    bool isReadOnly() const;
    void update();
    void place();

    QWidget* editor_;
    QLineEdit* line_;
    QPlainTextEdit* memo_;
    QLabel* label_;
    db::TextWidth width_;
    QString description_; // the editor's own, given back when the count goes away
    QString shown_;
    int rightMargin_ = 0; // the line's own text margin
};

} // namespace ui
