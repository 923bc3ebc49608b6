/*
 * Carries one field between an editor and a data set. Setting the source or field runs redisplay,
 * which calls the editor's display callback with displaying_ set so the editor can ignore its own
 * change signals. write sends input to the set with writing_ set so the set's dataChange echo is
 * skipped; a refused write shows the set's error and redisplays.
 */
#include "ui/FieldLink.h"

#include "db/DataSet.h"
#include "ui/MessageBox.h"

#include <QWidget>

namespace ui {

FieldLink::FieldLink(QWidget* editor, std::function<void()> display)
    : QObject(editor)
    , editor_(editor)
    , display_(std::move(display)) {}

void FieldLink::setDataSource(db::DataSource* source) {
    if (source_ == source)
        return;
    disconnect(link_);
    source_ = source;
    if (source_)
        link_ = connect(source_, &db::DataSource::dataChange, this, [this](const QString& field) {
            // Our own write: the editor already shows it, and re-showing would move the caret.
            if (writing_)
                return;
            // An empty field name reaches every link; otherwise names match without regard to
            // case.
            if (field.isEmpty() || field.compare(field_, Qt::CaseInsensitive) == 0)
                redisplay();
        });
    redisplay();
}

void FieldLink::setField(const QString& field) {
    field_ = field;
    redisplay();
}

db::DataSet* FieldLink::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

QVariant FieldLink::value() const {
    const db::DataSet* set = dataSet();
    if (!set || !set->isActive() || field_.isEmpty() || !set->hasField(field_))
        return {};
    // With no record and no edit in progress there is nothing to read, so the editor shows empty.
    if (!set->isEditing() && set->isEmpty())
        return {};
    return set->value(field_);
}

bool FieldLink::isWritable() const {
    const db::DataSet* set = dataSet();
    // On an empty set the first key starts a new record, as the set's edit() does.
    return !readOnly_ && set && set->isActive() && !field_.isEmpty() && set->hasField(field_) &&
           !set->isReadOnly() && !set->isReadOnlyField(field_);
}

void FieldLink::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    redisplay();
}

bool FieldLink::write(const QVariant& value) {
    db::DataSet* set = dataSet();
    if (!set || displaying_)
        return false;
    writing_ = true;
    const bool written = set->setValue(field_, value);
    writing_ = false;
    if (!written) {
        showError(editor_, set->lastError());
        redisplay();
    }
    return written;
}

void FieldLink::redisplay() {
    // The guard stops a display callback that triggers another redisplay from running inside
    // itself.
    if (displaying_ || !display_)
        return;
    displaying_ = true;
    display_();
    displaying_ = false;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toString() == b.toString();
}

db::TextWidth FieldLink::width() const {
    const db::DataSet* set = dataSet();
    return set && set->isActive() ? set->fieldWidth(field_) : db::TextWidth{};
}

} // namespace ui
