#pragma once

#include "db/DataSet.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QWidget;

namespace ui {

// Ties one editor to one field of a data source. The editor's display function runs whenever
// the record moves, the value changes or the state changes; what the user types goes back
// through write(), which puts a browsing set into editing.
class FieldLink : public QObject {
    Q_OBJECT
public:
    // display shows value() and applies isWritable(). While it runs, isDisplaying() is true:
    // the editor's change signals then come from us, not from the user.
    FieldLink(QWidget* editor, std::function<void()> display);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    void setField(const QString& field);
    QString field() const { return field_; }
    db::DataSet* dataSet() const;

    // The current record's value; invalid when there is no record or no such field.
    QVariant value() const;
    // The set is open and the field may be changed (on an empty set, typing appends).
    bool isWritable() const;
    // An editor that only shows its field, whatever the set allows.
    void setReadOnly(bool readOnly);
    // The characters the field's column holds; 0 when there is no limit to apply.
    int maxLength() const { return width().length; }
    db::TextWidth width() const;
    bool isDisplaying() const { return displaying_; }

    // Writes what the user typed. A refusal goes to the error box and the editor shows the
    // set's value again.
    bool write(const QVariant& value);
    void redisplay();

private:
    QWidget* editor_;
    std::function<void()> display_;
    QPointer<db::DataSource> source_;
    QString field_;
    QMetaObject::Connection link_;
    bool displaying_ = false;
    bool writing_ = false;
    bool readOnly_ = false;
};

// Same value for an editor's purposes: 1, 1LL and "1" are the same tick; null only equals null.
bool sameValue(const QVariant& a, const QVariant& b);

} // namespace ui
