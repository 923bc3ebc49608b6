#pragma once

#include "ui/FieldLink.h"

#include <QDateEdit>
#include <QPointer>

namespace ui {

// A date editor on one field, in the French short date format, with a calendar popup. A
// date the user sets (typed or picked) goes to the set at once, so the record is in editing
// from the first change. An empty field shows blank; Delete or Backspace over the whole text
// empties it. A date is typed with or without its slashes: a slash typed where the field
// already shows one moves on to the next part. A typed date that does not exist (31/02) stays as
// typed, is not written, and refuses the store and the leaving of the editor until it is corrected;
// a store refused so is said once, by the store.
class DbDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    DbDateEdit(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }

    // The date that stands for an empty field: shown blank, stored as NULL.
    static QDate nullDate();

    // The text when it is a whole date that does not exist, else empty.
    QString nonexistentDate() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display();
    void watchStores();
    void refuseStore();
    void complain();

    FieldLink* link_;
    QPointer<db::DataSet> watched_;
    QMetaObject::Connection storeLink_;
    bool complaining_ = false;
    bool movedOn_ = false; // the last digit moved on to the next section
};

} // namespace ui
