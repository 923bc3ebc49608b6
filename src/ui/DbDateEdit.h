#pragma once

#include "ui/FieldLink.h"

#include <QDateEdit>

namespace ui {

// A date editor on one field, in the French short date format, with a calendar popup. A
// date the user sets (typed or picked) goes to the set at once, so the record is in editing
// from the first change. An empty field shows blank; Delete or Backspace over the whole text
// empties it.
class DbDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    DbDateEdit(db::DataSource* source, const QString& field, QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& field);
    FieldLink* fieldLink() const { return link_; }

    // The date that stands for an empty field: shown blank, stored as NULL.
    static QDate nullDate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display();

    FieldLink* link_;
};

} // namespace ui
