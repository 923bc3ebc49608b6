#include "ui/DbDateEdit.h"

#include "common/Clock.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace ui {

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

void DbDateEdit::keyPressEvent(QKeyEvent* event) {
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && !isReadOnly() && date() != nullDate() && lineEdit()->hasSelectedText() &&
        lineEdit()->selectedText() == lineEdit()->text()) {
        setDate(nullDate());
        return;
    }
    // Typing into an empty date starts from today, day first, so that "17051980" gives
    // 17/05/1980 without the calendar.
    const QString text = event->text();
    if (!isReadOnly() && date() == nullDate() && text.size() == 1 && text.at(0).isDigit()) {
        setDate(Clock::today());
        setSelectedSection(sectionAt(0));
    }
    QDateEdit::keyPressEvent(event);
}

bool DbDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show && date() == nullDate()) {
        const QDate today = Clock::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

void DbDateEdit::display() {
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
