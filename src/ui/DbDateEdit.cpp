#include "ui/DbDateEdit.h"

#include "common/Clock.h"
#include "ui/MessageBox.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

namespace ui {

namespace {

// A whole date in the display format (the French dd/MM/yyyy) whose day and month are each in
// range, but not together: 31/02/1990, 29/02/1991.
bool doesNotExist(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4})$"));
    const QRegularExpressionMatch match = whole.match(text);
    if (!match.hasMatch())
        return false;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    return day >= 1 && day <= 31 && month >= 1 && month <= 12 &&
           !QDate(match.captured(3).toInt(), month, day).isValid();
}

} // namespace

DbDateEdit::DbDateEdit(QWidget* parent)
    : QDateEdit(parent)
    , link_(new FieldLink(this, [this] { display(); })) {
    setCalendarPopup(true);
    setDisplayFormat(QLocale(QLocale::French, QLocale::France).dateFormat(QLocale::ShortFormat));
    // A QDateEdit always holds a date: the minimum, shown as a blank, stands for NULL.
    setMinimumDate(nullDate());
    setSpecialValueText(QStringLiteral(" "));
    connect(this, &QDateEdit::dateChanged, this, [this](QDate date) {
        if (link_->isDisplaying())
            return;
        link_->write(date == nullDate() ? QVariant() : QVariant(date));
    });
    // The popup of an empty field would open in 1800.
    calendarWidget()->installEventFilter(this);
    link_->redisplay();
}

DbDateEdit::DbDateEdit(db::DataSource* source, const QString& field, QWidget* parent)
    : DbDateEdit(parent) {
    bind(source, field);
}

void DbDateEdit::bind(db::DataSource* source, const QString& field) {
    link_->setField(field);
    link_->setDataSource(source);
}

QDate DbDateEdit::nullDate() {
    return QDate(1800, 1, 1);
}

QString DbDateEdit::nonexistentDate() const {
    const QString text = lineEdit()->text();
    return doesNotExist(text) ? text : QString();
}

QValidator::State DbDateEdit::validate(QString& input, int& pos) const {
    // Qt would cut the day to fit the month typed after it (31/02 becoming 28/02 without a
    // word); the day typed stays, so that the year typed last can still make it right (29/02
    // of a leap year) and a date that does not exist is told, not changed.
    if (doesNotExist(input)) {
        // The sections are still followed from a day that exists, so that typing goes on into
        // the next section.
        QString probe = QStringLiteral("01") + input.mid(2);
        QDateEdit::validate(probe, pos);
        return QValidator::Intermediate;
    }
    return QDateEdit::validate(input, pos);
}

void DbDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool movedOn = movedOn_;
    movedOn_ = false;
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && !isReadOnly() && date() != nullDate() && lineEdit()->hasSelectedText() &&
        lineEdit()->selectedText() == lineEdit()->text()) {
        setDate(nullDate());
        return;
    }
    // A slash typed just after a day or month typed in full is the one the field already
    // shows: Qt moved on by itself, and would move on once more, the month typed going into
    // the year.
    const QString text = event->text();
    if (movedOn && text.size() == 1 && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace() &&
        lineEdit()->text().contains(text))
        return;
    // Typing into an empty date starts from today, day first, so that "17051980" gives
    // 17/05/1980 without the calendar.
    const bool digit = text.size() == 1 && text.at(0).isDigit();
    if (!isReadOnly() && date() == nullDate() && digit) {
        setDate(Clock::today());
        setSelectedSection(sectionAt(0));
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    // Qt moves on to the next section only from a date that exists: a day or month typed in
    // full moves on all the same, the year typed last may make the date right.
    if (digit && !lineEdit()->hasSelectedText() && !nonexistentDate().isEmpty()) {
        // Selected in the line itself: selecting the section through Qt would cut the day.
        const int position = lineEdit()->cursorPosition();
        if (position == 2)
            lineEdit()->setSelection(3, 2);
        else if (position == 5)
            lineEdit()->setSelection(6, 4);
    }
    movedOn_ = digit && currentSection() != before;
}

void DbDateEdit::focusOutEvent(QFocusEvent* event) {
    movedOn_ = false;
    // Qt would put the last valid date back in silence: say it, and come back to the date.
    if (!nonexistentDate().isEmpty()) {
        QWidget::focusOutEvent(event);
        // Not left by the user: a box or another program took the window, or the window
        // disabled the field to store the record, and the store says it itself.
        const auto reason = event->reason();
        if (!isEnabled() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return;
        if (!complaining_) {
            complaining_ = true;
            QTimer::singleShot(0, this, &DbDateEdit::complain);
        }
        return;
    }
    QDateEdit::focusOutEvent(event);
}

void DbDateEdit::complain() {
    const QString text = nonexistentDate();
    if (!text.isEmpty()) {
        showError(this, QStringLiteral("La date « %1 » n'existe pas").arg(text));
        setFocus();
        // Coming back, Qt shows the last valid date: the date as typed is what to correct.
        lineEdit()->setText(text);
        lineEdit()->setSelection(0, 2);
    }
    complaining_ = false;
}

void DbDateEdit::watchStores() {
    db::DataSet* set = link_->dataSet();
    if (set == watched_)
        return;
    disconnect(storeLink_);
    watched_ = set;
    if (set)
        storeLink_ = connect(set, &db::DataSet::beforePost, this, &DbDateEdit::refuseStore);
}

void DbDateEdit::refuseStore() {
    const QString text = nonexistentDate();
    if (!text.isEmpty() && watched_)
        watched_->abortPost(QStringLiteral("La date « %1 » n'existe pas").arg(text));
}

bool DbDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show && date() == nullDate()) {
        const QDate today = Clock::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

void DbDateEdit::display() {
    watchStores();
    setReadOnly(!link_->isWritable());
    const QVariant value = link_->value();
    QDate date;
    if (value.metaType().id() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (!value.isNull())
        date = value.toDate();
    setDate(date.isValid() ? date : nullDate());
}

} // namespace ui
