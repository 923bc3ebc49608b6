/*
 * Tests the data-aware widgets: line, memo, date, spin, combo and check-box editors, the grid, the
 * navigator, the state pane and the accessible names. Every test runs on a new database holding
 * three waiting-room rows. Those rows are read through a `DataSet` ordered by CODE and wrapped in
 * a `DataSource`, which the widgets are built on. Tests drive the widgets with simulated keys and
 * clicks. They then check the widget's text, the set's value and state, and the column as stored
 * in the database. `ModalAnswerer` answers the message boxes the widgets open and records each one
 * as "title|text".
 */
#include "fixture/ModalAnswerer.h"
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/DataSet.h"
#include "db/Sql.h"
#include "ui/AccessibleNames.h"
#include "ui/DataGrid.h"
#include "ui/DbCheckBox.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbLineEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbSpinBox.h"
#include "ui/DbStateStatus.h"
#include "ui/Navigator.h"
#include "ui/PostError.h"
#include "ui/TextLimit.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using db::DataSet;
using db::DataSetState;
using ui::Navigator;

// Registers the flag type so it can serve as a `QTest` data column and be fetched with `QFETCH`.
Q_DECLARE_METATYPE(Navigator::Buttons)

namespace {

// Three waiting-room entries, CODE 1..3, in CODE order.
void addWaitingRoom(const QSqlDatabase& handle) {
    // Row 1 keeps a lower-case first name and EXAMEN 1. Row 2 has EXAMEN -1. Row 3 has a NULL date
    // and a NULL EXAMEN, which tests use for an empty date and a greyed check box.
    VERIFY_SQL(handle,
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "EXAMEN) VALUES (1, 'DUPONT', 'jean', DATE '2024-03-05', 1)");
    VERIFY_SQL(handle,
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "EXAMEN) VALUES (2, 'MARTIN', 'LUC', DATE '2024-03-06', -1)");
    VERIFY_SQL(handle,
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "EXAMEN) VALUES (3, 'BERNARD', 'ANNE', NULL, NULL)");
}

// Ordered by CODE, so for the three rows the row index is CODE - 1; the navigator and bookmark
// tests rely on this.
std::unique_ptr<DataSet> waitingRoom(db::Connection* connection) {
    auto set = std::make_unique<DataSet>(connection);
    set->setTableName("TB_SALLE_ATTENTE");
    set->setOrderBy("CODE");
    return set;
}

// Reads the column directly from the database, bypassing the set. The field is pasted into the
// SELECT, so an expression such as CHAR_LENGTH(NOM_PATIENT) works as well.
QVariant stored(const QSqlDatabase& handle, const QString& field, int code) {
    return sqlValue(handle, "SELECT " + field + " FROM TB_SALLE_ATTENTE WHERE CODE = :c",
                    {{"c", code}});
}

// Types text as keys; QTest::keyClicks takes ASCII only.
void typeText(QWidget* widget, const QString& text) {
    // Each character is sent with its own text, and with the key code of its upper-case form, so
    // accented letters such as 'é' reach the widget as typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

// The data buttons plus Append and both bookmark buttons, so every button exists and can be
// queried in every test.
Navigator::Buttons allButtons() {
    return Navigator::dataButtons() | Navigator::Append | Navigator::SetBookmark |
           Navigator::GotoBookmark;
}

// Walks every enumerator of `Navigator::Button` through `QMetaEnum` and collects those whose
// button is enabled. It therefore expects `button()` to return a widget for each one.
Navigator::Buttons enabledButtons(const Navigator& navigator) {
    Navigator::Buttons enabled;
    const QMetaEnum meta = QMetaEnum::fromType<Navigator::Button>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        const auto which = static_cast<Navigator::Button>(meta.value(i));
        if (navigator.button(which)->isEnabled())
            enabled |= which;
    }
    return enabled;
}

// Turns the flags into enumerator names joined by '|', so a failed comparison shows which buttons
// differ rather than two integers.
QString describe(Navigator::Buttons buttons) {
    QStringList names;
    const QMetaEnum meta = QMetaEnum::fromType<Navigator::Button>();
    for (int i = 0; i < meta.keyCount(); ++i)
        if (buttons.testFlag(static_cast<Navigator::Button>(meta.value(i))))
            names << meta.key(i);
    return names.join('|');
}

} // namespace

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editorsShowTheCurrentRecord();
    void typingEditsTheSet_data();
    void typingEditsTheSet();
    void typedDateMustExist_data();
    void typedDateMustExist();
    void dateTypedAsWritten_data();
    void dateTypedAsWritten();
    void refusedDateSaidOncePerStore();
    void editorsKeepTextPastTheColumnsWidth_data();
    void editorsKeepTextPastTheColumnsWidth();
    void roomLeftShownNearTheEnd_data();
    void roomLeftShownNearTheEnd();
    void characterAtTheEndIsNeverSplit_data();
    void characterAtTheEndIsNeverSplit();
    void checkBoxStates_data();
    void checkBoxStates();
    void checkBoxClicksBetweenItsTwoValues();

    void navigatorEnabledStates_data();
    void navigatorEnabledStates();
    void navigatorStepsThenSignals();
    void navigatorDeleteAsksFirst();
    void navigatorBookmarkReturnsToTheRecord();
    void navigatorBeforeActionFillsOrSkips();
    void navigatorFailedPostShowsErrorAndKeepsEditing();

    void statePaneTexts();

    void accessibleNames_data();
    void accessibleNames();

private:
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<DataSet> set_;
    std::unique_ptr<db::DataSource> source_;
};

void TestWidgets::initTestCase() {
    // Set once for the whole application before any test; the accessible-name tests depend on it.
    ui::nameControlsFromHints(qApp);
}

// The source wraps the set, so the set is created first. `cleanup` releases the four objects in
// the reverse order.
void TestWidgets::init() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("work");
    QVERIFY(connection_->isOpen());
    addWaitingRoom(connection_->handle());
    set_ = waitingRoom(connection_.get());
    source_ = std::make_unique<db::DataSource>(set_.get());
}

void TestWidgets::cleanup() {
    source_.reset();
    set_.reset();
    connection_.reset();
    database_.reset();
}

// The editors are built while the set is still closed, so this test also checks that they pick up
// the data once it opens.
void TestWidgets::editorsShowTheCurrentRecord() {
    ui::DbLineEdit name(source_.get(), "NOM_PATIENT");
    ui::DbLineEdit firstName(source_.get(), "PRENOM_PATIENT");
    firstName.setUpperCase(true);
    ui::DbDateEdit day(source_.get(), "JOUR_VISITE");
    ui::DbSpinBox code(source_.get(), "CODE");
    ui::DbMemo memo(source_.get(), "NOM_PATIENT");
    ui::DbComboBox combo(source_.get(), "NOM_PATIENT");
    combo.setValues({"DUPONT", "MARTIN"});
    ui::DbCheckBox seen("Examiné ?", source_.get(), "EXAMEN");
    // 1 ticks the box and -1 unticks it; any other value, such as row 3's NULL, shows it greyed.
    seen.setValues(1, -1);

    // A closed set: nothing shown, nothing to type into.
    QVERIFY(name.text().isEmpty());
    QVERIFY(name.isReadOnly());
    QVERIFY(day.isReadOnly());
    QVERIFY(!combo.isEnabled());
    QVERIFY(seen.isReadOnly());

    QVERIFY2(set_->open(), qPrintable(set_->lastError()));
    QCOMPARE(name.text(), "DUPONT");
    QVERIFY(!name.isReadOnly());
    // A stored lower-case value is shown as it is, not upper-cased by the validator.
    QCOMPARE(firstName.text(), "jean");
    QCOMPARE(day.date(), QDate(2024, 3, 5));
    QCOMPARE(day.text(), "05/03/2024");
    QCOMPARE(code.value(), 1);
    QCOMPARE(memo.toPlainText(), "DUPONT");
    QCOMPARE(combo.currentText(), "DUPONT");
    QCOMPARE(seen.checkState(), Qt::Checked);

    // Each step of the set updates every bound editor at once, without any call on the widgets.
    QVERIFY(set_->next());
    QCOMPARE(name.text(), "MARTIN");
    QCOMPARE(day.date(), QDate(2024, 3, 6));
    QCOMPARE(code.value(), 2);
    QCOMPARE(combo.currentText(), "MARTIN");
    QCOMPARE(seen.checkState(), Qt::Unchecked);

    QVERIFY(set_->next());
    QCOMPARE(name.text(), "BERNARD");
    QCOMPARE(day.text().trimmed(), QString()); // NULL date shows blank
    QCOMPARE(combo.currentIndex(), -1);        // not in the list
    QCOMPARE(seen.checkState(), Qt::PartiallyChecked);

    // A value changed elsewhere in the program shows at once.
    QVERIFY(set_->setValue("NOM_PATIENT", "THOMAS"));
    QCOMPARE(name.text(), "THOMAS");
    QCOMPARE(memo.toPlainText(), "THOMAS");

    // Cancels the pending change before closing, then checks that every editor is empty and
    // read-only again.
    set_->cancel();
    set_->close();
    QVERIFY(name.text().isEmpty());
    QVERIFY(name.isReadOnly());
    QVERIFY(memo.isReadOnly());
    QVERIFY(code.isReadOnly());
}

void TestWidgets::typingEditsTheSet_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("line edit keeps case") << "line"
                                          << "NOM_PATIENT"
                                          << "martin";
    // The upper-case editor turns the typed "élodie d'été" into this text, keeping the accents and
    // the apostrophe.
    QTest::newRow("upper-case line edit") << "upper"
                                          << "PRENOM_PATIENT"
                                          << "ÉLODIE D'ÉTÉ";
    QTest::newRow("memo") << "memo"
                          << "NOM_PATIENT"
                          << "NOTE";
    // Row 1's date is 2024-03-05; stepping the day up gives the 6th.
    QTest::newRow("date, day stepped up") << "date"
                                          << "JOUR_VISITE"
                                          << "2024-03-06";
    // An emptied date is read back as an empty string, both from the set and from the database.
    QTest::newRow("date emptied") << "date-erased"
                                  << "JOUR_VISITE"
                                  << "";
    QTest::newRow("date typed into an empty field") << "date-typed"
                                                    << "JOUR_VISITE"
                                                    << "1980-05-17";
    // Row 1's EXAMEN is 1, so one step up gives 2.
    QTest::newRow("spin box stepped up") << "spin"
                                         << "EXAMEN"
                                         << "2";
    QTest::newRow("combo box, next item") << "combo"
                                          << "NOM_PATIENT"
                                          << "MARTIN";
    QTest::newRow("editable upper-case combo") << "combo-typed"
                                               << "NOM_PATIENT"
                                               << "LEROY";
    // Row 1 is ticked (1), so a Space press unticks it to -1.
    QTest::newRow("check box unticked") << "check"
                                        << "EXAMEN"
                                        << "-1";
}

// Every case edits row 1, the first row after opening. Each must leave the set in Edit with the
// expected value, post it, and find it stored under CODE 1.
void TestWidgets::typingEditsTheSet() {
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QVERIFY(set_->open());
    QCOMPARE(set_->state(), DataSetState::Browse);

    // Owned here, so the widget is destroyed when the test returns, before `cleanup` releases the
    // source it is bound to.
    std::unique_ptr<QWidget> widget;
    if (editor == "line" || editor == "upper") {
        auto* edit = new ui::DbLineEdit(source_.get(), field);
        edit->setUpperCase(editor == "upper");
        widget.reset(edit);
        // Ctrl+A selects the current text, so the typing replaces it instead of adding to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        typeText(edit, editor == "upper" ? "élodie d'été" : "martin");
        QCOMPARE(edit->text(), expected);
    } else if (editor == "memo") {
        auto* memo = new ui::DbMemo(source_.get(), field);
        widget.reset(memo);
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(memo, "NOTE");
    } else if (editor == "date") {
        auto* date = new ui::DbDateEdit(source_.get(), field);
        widget.reset(date);
        // Puts the cursor in the day section, so that Key_Up steps the day and not the month or
        // year.
        date->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(date, Qt::Key_Up);
    } else if (editor == "date-erased") {
        auto* date = new ui::DbDateEdit(source_.get(), field);
        widget.reset(date);
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QCOMPARE(date->text().trimmed(), QString());
    } else if (editor == "date-typed") {
        auto* date = new ui::DbDateEdit(source_.get(), field);
        widget.reset(date);
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, "17051980");
    } else if (editor == "spin") {
        auto* spin = new ui::DbSpinBox(source_.get(), field);
        widget.reset(spin);
        QTest::keyClick(spin, Qt::Key_Up);
    } else if (editor == "combo" || editor == "combo-typed") {
        auto* combo = new ui::DbComboBox(source_.get(), field);
        widget.reset(combo);
        const bool typed = editor == "combo-typed";
        // For the typed case, `true` makes the combo editable, which gives it the line edit that
        // the keys go to.
        combo->setValues({"DUPONT", "MARTIN"}, typed);
        if (typed) {
            combo->setUpperCase(true);
            QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(combo->lineEdit(), "leroy");
        } else {
            QTest::keyClick(combo, Qt::Key_Down);
        }
    } else if (editor == "check") {
        auto* check = new ui::DbCheckBox("Examiné ?", source_.get(), field);
        check->setValues(1, -1);
        widget.reset(check);
        QTest::keyClick(check, Qt::Key_Space);
    }

    QCOMPARE(set_->state(), DataSetState::Edit);
    QCOMPARE(set_->value(field).toString(), expected);
    QVERIFY2(set_->post(), qPrintable(set_->lastError()));
    QCOMPARE(stored(connection_->handle(), field, 1).toString(), expected);
}

// An invalid expected date means the typed date must be refused.
void TestWidgets::typedDateMustExist_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored"); // invalid: the date is refused
    QTest::newRow("exists") << "17051980" << QDate(1980, 5, 17);
    QTest::newRow("29 February, leap year") << "29021992" << QDate(1992, 2, 29);
    QTest::newRow("29 February, common year") << "29021991" << QDate();
    QTest::newRow("31 February") << "31021990" << QDate();
    QTest::newRow("31 April") << "31041990" << QDate();
}

// The day typed first must not be cut to fit the month typed after it: a date that does not
// exist stays on screen as typed, and the store is refused until it is corrected.
void TestWidgets::typedDateMustExist() {
    // The line edit beside the date gives the focus somewhere to go when the editor is left.
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QVERIFY(set_->open());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* date = new ui::DbDateEdit(source_.get(), "JOUR_VISITE", &window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(date);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    date->setFocus();
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    QTest::keyClicks(date, typed);
    // Rebuilds the display form from the digits, for example "29021991" becomes "29/02/1991".
    const QString shown = typed.left(2) + '/' + typed.mid(2, 2) + '/' + typed.mid(4);
    QCOMPARE(date->text(), shown);

    if (stored.isValid()) {
        QCOMPARE(set_->value("JOUR_VISITE").toDate(), stored);
        QVERIFY2(set_->post(), qPrintable(set_->lastError()));
        return;
    }
    // The store fails with the message without a final period, and the set stays in Edit so the
    // date can still be corrected.
    QVERIFY(!set_->post());
    QCOMPARE(set_->lastError(), QString("La date « %1 » n'existe pas").arg(shown));
    QCOMPARE(set_->state(), DataSetState::Edit);
    // Leaving the editor says so and brings the focus back to the date as typed.
    ModalAnswerer answerer;
    // The OK is queued before the focus moves, because leaving the editor opens a modal box that
    // would otherwise block the test.
    answerer.answer("OK");
    other->setFocus();
    QTRY_COMPARE(answerer.pending(), 0);
    // Each recorded box is "title|text"; section 1 keeps the text, which here does end with a
    // period.
    QCOMPARE(answerer.seen().value(0).section('|', 1),
             QString("La date « %1 » n'existe pas.").arg(shown));
    QTRY_COMPARE(window.focusWidget(), date);
    QCOMPARE(date->text(), shown);
    // The day is selected: typed again, the date stores.
    QTest::keyClicks(date, "28");
    QVERIFY2(set_->post(), qPrintable(set_->lastError()));
    QCOMPARE(set_->value("JOUR_VISITE").toDate().day(), 28);
}

void TestWidgets::dateTypedAsWritten_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("stored"); // invalid: the date is refused
    QTest::newRow("digits only") << "14031980"
                                 << "14/03/1980" << QDate(1980, 3, 14);
    QTest::newRow("with its slashes") << "14/03/1980"
                                      << "14/03/1980" << QDate(1980, 3, 14);
    // After a single digit, the slash moves to the next section, and the day and month are shown
    // padded to two digits.
    QTest::newRow("short day and month") << "1/3/1980"
                                         << "01/03/1980" << QDate(1980, 3, 1);
    QTest::newRow("full day, short month") << "14/3/1980"
                                           << "14/03/1980" << QDate(1980, 3, 14);
    QTest::newRow("short day, slash after a full month") << "5/11/1980"
                                                         << "05/11/1980" << QDate(1980, 11, 5);
    // A slashed date that does not exist is shown as typed and refused, as in the digits-only
    // case.
    QTest::newRow("does not exist, with slashes") << "31/02/1990"
                                                  << "31/02/1990" << QDate();
}

// A secretary types a date as she writes it: a slash typed where the field already shows one
// moves on to the next section, not past it.
void TestWidgets::dateTypedAsWritten() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QDate, stored);
    QVERIFY(set_->open());
    // Starting from row 3 gives an empty field; Ctrl+A and Backspace clear it in any case.
    QVERIFY(set_->last()); // JOUR_VISITE is NULL: the field is empty
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* date = new ui::DbDateEdit(source_.get(), "JOUR_VISITE", &window);
    layout->addWidget(date);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, typed);
    QCOMPARE(date->text(), shown);
    if (stored.isValid()) {
        QCOMPARE(set_->value("JOUR_VISITE").toDate(), stored);
        QVERIFY2(set_->post(), qPrintable(set_->lastError()));
    } else {
        QVERIFY(!set_->post());
        QCOMPARE(set_->lastError(), QString("La date « %1 » n'existe pas").arg(shown));
    }
}

// The patient file disables its fields before it stores: the date loses the focus and the
// store is refused at once. The practice hears it once, from the store.
void TestWidgets::refusedDateSaidOncePerStore() {
    // The date sits inside its own area, so disabling that area takes the focus off the date just
    // as the store is tried, as in the patient file.
    QVERIFY(set_->open());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new QWidget(&window);
    auto* date = new ui::DbDateEdit(source_.get(), "JOUR_VISITE", area);
    (new QVBoxLayout(area))->addWidget(date);
    auto* other = new QLineEdit(&window);
    layout->addWidget(area);
    layout->addWidget(other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    date->setFocus();
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Delete);
    QTest::keyClicks(date, "31021990");

    ModalAnswerer answerer;
    answerer.answer("OK");
    // Two answers are queued; after the wait, exactly one must have been used, which proves that
    // only one box appeared.
    answerer.answer("OK"); // a second box would be answered, not left blocking the test
    area->setEnabled(false);
    // The caller re-enables the area and reports the refused store itself; leaving the editor must
    // not add a box of its own.
    if (!set_->post()) {
        area->setEnabled(true);
        ui::showPostError(&window, set_.get());
    }
    // Gives any box queued by the loss of focus time to appear before the boxes are counted.
    QTest::qWait(200);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().section('|', 1), "La date « 31/02/1990 » n'existe pas.");
    QCOMPARE(answerer.pending(), 1);
    QCOMPARE(date->text(), "31/02/1990");
    QVERIFY(!set_->post());
}

// NOM_PATIENT holds 30 characters. Whatever the editor, 35 typed or pasted stay on screen and
// in the record, the editor says by how much they are too long, the store is refused naming the
// field and its width, and once shortened where they are the text is stored.
void TestWidgets::editorsKeepTextPastTheColumnsWidth_data() {
    QTest::addColumn<QString>("editor");
    QTest::newRow("line") << "line";
    QTest::newRow("memo") << "memo";
    QTest::newRow("memo, pasted in the middle") << "memo-paste";
    QTest::newRow("editable list") << "combo";
    QTest::newRow("grid cell") << "grid";
}

// `typed` is 30 letters plus "KLMNO", 35 characters in all, 5 past the 30-character column.
void TestWidgets::editorsKeepTextPastTheColumnsWidth() {
    QFETCH(QString, editor);
    QVERIFY(set_->open());
    const QString typed = QString("ABCDEFGHIJ").repeated(3) + "KLMNO";
    QString expected = typed;
    std::unique_ptr<QWidget> widget;
    QWidget* keys = nullptr; // where the user types
    std::function<QString()> shown;
    // Does nothing except for the grid, whose delegate must copy the cell editor's text into the
    // set before the set is checked.
    std::function<void()> commit = [] {};
    if (editor == "line") {
        auto* edit = new ui::DbLineEdit(source_.get(), "NOM_PATIENT");
        widget.reset(edit);
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        keys = edit;
        shown = [edit] { return edit->text(); };
    } else if (editor.startsWith("memo")) {
        auto* memo = new ui::DbMemo(source_.get(), "NOM_PATIENT");
        widget.reset(memo);
        memo->selectAll();
        if (editor == "memo") {
            QTest::keyClicks(memo, typed);
        } else {
            // Types "AB" over the selection, then pastes the 35 characters in front of it. The
            // expected text becomes typed + "AB", 37 characters and 7 too many. The cursor is
            // moved back to the end for the Backspaces below.
            QTest::keyClicks(memo, "AB");
            memo->moveCursor(QTextCursor::Start);
            memo->insertPlainText(typed);
            memo->moveCursor(QTextCursor::End);
            expected = typed + "AB";
        }
        keys = memo;
        shown = [memo] { return memo->toPlainText(); };
    } else if (editor == "combo") {
        auto* combo = new ui::DbComboBox(source_.get(), "NOM_PATIENT");
        widget.reset(combo);
        combo->setValues({}, true);
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        keys = combo->lineEdit();
        shown = [combo] { return combo->currentText(); };
    } else {
        auto* grid = new ui::DataGrid(source_.get());
        widget.reset(grid);
        grid->setColumns({"NOM_PATIENT"});
        grid->setEditable(true);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid));
        // The cell on the set's current row in the only column, so the edit goes to the row that
        // will be posted.
        const QModelIndex cell = grid->view()->model()->index(set_->currentIndex(), 0);
        grid->view()->setCurrentIndex(cell);
        grid->view()->edit(cell);
        auto* cellEditor = grid->view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(cellEditor);
        QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cellEditor, typed);
        keys = cellEditor;
        shown = [cellEditor] { return cellEditor->text(); };
        commit = [grid, cellEditor, cell] {
            emit grid->view()->itemDelegateForIndex(cell)->commitData(cellEditor);
        };
    }
    commit();
    QCOMPARE(shown(), expected);
    // The limit indicator is found among the widget's children, which for the grid includes the
    // cell editor's indicator.
    auto* limit = widget->findChild<ui::TextLimit*>();
    QVERIFY(limit);
    // 35 - 30 = 5 for most cases, and 37 - 30 = 7 for the pasted memo.
    const int over = int(expected.size()) - 30;
    const QString tooLong = QStringLiteral("%1 caractères de trop : 30 au plus").arg(over);
    QCOMPARE(limit->message(), tooLong);
    QVERIFY(!limit->label()->isHidden());
    QCOMPARE(keys->accessibleDescription(), tooLong);

    QVERIFY(!set_->post());
    // The refusal names the field, its width of 30 and the actual length, and the text stays in
    // both the editor and the record.
    QCOMPARE(set_->lastError(), DataSet::tooLongMessage("NOM_PATIENT", 30, expected.size()));
    QVERIFY(set_->isEditing());
    QCOMPARE(shown(), expected);
    QCOMPARE(set_->value("NOM_PATIENT").toString(), expected);

    // Each Backspace removes one character before the cursor at the end, so after `over` presses
    // the first 30 characters remain, `expected.left(30)`.
    for (int i = 0; i < over; ++i)
        QTest::keyClick(keys, Qt::Key_Backspace);
    commit();
    // At exactly 30 characters the count reads 0 and uses the singular.
    QCOMPARE(limit->message(), QString("0 caractère restant"));
    QVERIFY2(set_->post(), qPrintable(set_->lastError()));
    QCOMPARE(set_->value("NOM_PATIENT").toString(), expected.left(30));
}

// The count shows from 10 characters before the end of a 30-character column; an emoji is one
// character there, as the database counts it.
void TestWidgets::roomLeftShownNearTheEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A single emoji, which takes two UTF-16 units in a `QString` but counts as one character.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // At 19 characters 11 remain, which is more than 10, so no message is shown.
    QTest::newRow("far") << QString(19, 'A') << "";
    QTest::newRow("10 left") << QString(20, 'A') << "10 caractères restants";
    QTest::newRow("1 left") << QString(29, 'A') << "1 caractère restant";
    // 28 letters plus the emoji make 29 characters, so one remains even though the `QString` holds
    // 30 units.
    QTest::newRow("an emoji is one character") << QString(28, 'A') + emoji << "1 caractère restant";
    QTest::newRow("full") << QString(30, 'A') << "0 caractère restant";
    // One past the width switches to the too-long wording, with the width spelled out.
    QTest::newRow("1 too many") << QString(31, 'A') << "1 caractère de trop : 30 au plus";
}

void TestWidgets::roomLeftShownNearTheEnd() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(set_->open());
    ui::DbLineEdit edit(source_.get(), "NOM_PATIENT");
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.selectAll();
    // Inserted in one step rather than typed, so the count is checked on the whole text at once.
    edit.insert(text);
    QCOMPARE(edit.text(), text);
    QCOMPARE(edit.textLimit()->message(), message);
    // The label is visible exactly when there is a message, and shows the same text.
    QCOMPARE(edit.textLimit()->label()->isVisible(), !message.isEmpty());
    QCOMPARE(edit.textLimit()->label()->text(), message);
    // Read with the field by a screen reader.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&edit);
    // The description is only compared when there is a message to read.
    if (!message.isEmpty())
        QCOMPARE(accessible->text(QAccessible::Description), message);
    // A read-only editor has no room to count.
    edit.fieldLink()->setReadOnly(true);
    QVERIFY(edit.textLimit()->message().isEmpty());
}

// An emoji at the end of a full column is stored whole; one past it is kept whole on screen
// and refused, never cut in half.
void TestWidgets::characterAtTheEndIsNeverSplit_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("letters");
    QTest::newRow("line, fits") << "line" << 29;
    QTest::newRow("memo, fits") << "memo" << 29;
    QTest::newRow("line, one too many") << "line" << 30;
    QTest::newRow("memo, one too many") << "memo" << 30;
}

void TestWidgets::characterAtTheEndIsNeverSplit() {
    QFETCH(QString, editor);
    QFETCH(int, letters);
    QVERIFY(set_->open());
    // 29 letters plus the emoji make exactly 30 characters; 30 letters plus the emoji make 31.
    const QString text = QString(letters, 'B') + QString::fromUtf8("\xF0\x9F\x98\x80");
    std::unique_ptr<QWidget> widget;
    if (editor == "line") {
        auto* edit = new ui::DbLineEdit(source_.get(), "NOM_PATIENT");
        widget.reset(edit);
        edit->selectAll();
        edit->insert(text);
        QCOMPARE(edit->text(), text);
    } else {
        auto* memo = new ui::DbMemo(source_.get(), "NOM_PATIENT");
        widget.reset(memo);
        memo->selectAll();
        memo->insertPlainText(text);
        QCOMPARE(memo->toPlainText(), text);
    }
    QCOMPARE(set_->value("NOM_PATIENT").toString(), text);
    // With 29 letters the text fits and must be stored; with 30 the store must fail, and the emoji
    // must still be whole in the set.
    const bool fits = letters < 30;
    QCOMPARE(set_->post(), fits);
    if (!fits)
        return;
    const int code = set_->value("CODE").toInt();
    QCOMPARE(stored(connection_->handle(), "NOM_PATIENT", code).toString(), text);
    // The database counts the emoji as one character, so the stored text has length 30.
    QCOMPARE(stored(connection_->handle(), "CHAR_LENGTH(NOM_PATIENT)", code).toInt(), 30);
}

// Any value other than the two chosen ones greys the box: 0, NULL, and "oui", which differs from
// "OUI" only in case, so the comparison is case-sensitive.
void TestWidgets::checkBoxStates_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("checked");
    QTest::addColumn<QVariant>("unchecked");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<Qt::CheckState>("state");

    QTest::newRow("1 ticks") << "EXAMEN" << QVariant(1) << QVariant(-1) << QVariant(1)
                             << Qt::Checked;
    QTest::newRow("-1 unticks") << "EXAMEN" << QVariant(1) << QVariant(-1) << QVariant(-1)
                                << Qt::Unchecked;
    QTest::newRow("0 is greyed") << "EXAMEN" << QVariant(1) << QVariant(-1) << QVariant(0)
                                 << Qt::PartiallyChecked;
    QTest::newRow("NULL is greyed")
        << "EXAMEN" << QVariant(1) << QVariant(-1) << QVariant() << Qt::PartiallyChecked;
    QTest::newRow("OUI ticks") << "NOM_PATIENT" << QVariant("OUI") << QVariant("NON")
                               << QVariant("OUI") << Qt::Checked;
    QTest::newRow("NON unticks") << "NOM_PATIENT" << QVariant("OUI") << QVariant("NON")
                                 << QVariant("NON") << Qt::Unchecked;
    QTest::newRow("oui is greyed") << "NOM_PATIENT" << QVariant("OUI") << QVariant("NON")
                                   << QVariant("oui") << Qt::PartiallyChecked;
}

void TestWidgets::checkBoxStates() {
    QFETCH(QString, field);
    QFETCH(QVariant, checked);
    QFETCH(QVariant, unchecked);
    QFETCH(QVariant, value);
    QFETCH(Qt::CheckState, state);

    // Writes the value into row 1 before the set opens, so the box reads it when the set opens on
    // that row.
    VERIFY_SQL(connection_->handle(),
               "UPDATE TB_SALLE_ATTENTE SET " + field + " = :v WHERE CODE = 1", {"v", value});
    QVERIFY(set_->open());
    ui::DbCheckBox box("?", source_.get(), field);
    box.setValues(checked, unchecked);
    QCOMPARE(box.checkState(), state);
}

void TestWidgets::checkBoxClicksBetweenItsTwoValues() {
    QVERIFY(set_->open());
    // Row 3's NULL EXAMEN starts the box greyed.
    QVERIFY(set_->last()); // EXAMEN is NULL: greyed
    ui::DbCheckBox box("Examiné ?", source_.get(), "EXAMEN");
    box.setValues(1, -1);
    QCOMPARE(box.checkState(), Qt::PartiallyChecked);

    box.click();
    QCOMPARE(box.checkState(), Qt::Checked);
    QCOMPARE(set_->value("EXAMEN").toInt(), 1);
    box.click();
    QCOMPARE(box.checkState(), Qt::Unchecked);
    QCOMPARE(set_->value("EXAMEN").toInt(), -1);
    // Clicks alternate between the two values: greyed goes to ticked, then unticked, then ticked
    // again.
    box.click(); // never back to greyed by a click
    QCOMPARE(box.checkState(), Qt::Checked);
    QCOMPARE(set_->value("EXAMEN").toInt(), 1);

    // On a closed set a click shows the box greyed and leaves the set Inactive, without editing or
    // reopening it.
    set_->cancel();
    set_->close();
    box.click();
    QCOMPARE(box.checkState(), Qt::PartiallyChecked);
    QCOMPARE(set_->state(), DataSetState::Inactive);
}

void TestWidgets::navigatorEnabledStates_data() {
    using N = Navigator;
    QTest::addColumn<QString>("situation");
    QTest::addColumn<N::Buttons>("enabled");
    QTest::addColumn<QString>("info");

    // The four buttons that change data, enabled whenever the set is browsing a table row.
    const N::Buttons change = N::Buttons(N::Insert) | N::Append | N::Delete | N::Edit;
    QTest::newRow("inactive") << "inactive" << N::Buttons() << "";
    // On the first row First and Prior are off, and the info panel counts rows from 1.
    QTest::newRow("first row") << "first"
                               << (N::Buttons(N::Next) | N::Last | change | N::Refresh |
                                   N::SetBookmark)
                               << "1 sur 3";
    QTest::newRow("middle row") << "middle"
                                << (N::moveButtons() | change | N::Refresh | N::SetBookmark)
                                << "2 sur 3";
    QTest::newRow("last row") << "last"
                              << (N::Buttons(N::First) | N::Prior | change | N::Refresh |
                                  N::SetBookmark)
                              << "3 sur 3";
    // While editing, Delete, Edit and Refresh go off, and Post and Cancel come on.
    QTest::newRow("editing") << "editing"
                             << (N::moveButtons() | N::Insert | N::Append | N::Post | N::Cancel |
                                 N::SetBookmark)
                             << "2 sur 3";
    // An appended row is counted as a fourth row at the end; SetBookmark is off while it is
    // unsaved.
    QTest::newRow("appending") << "appending"
                               << (N::Buttons(N::First) | N::Prior | N::Insert | N::Append |
                                   N::Post | N::Cancel)
                               << "4 sur 4";
    QTest::newRow("bookmark set") << "bookmarked"
                                  << (N::moveButtons() | change | N::Refresh | N::SetBookmark |
                                      N::GotoBookmark)
                                  << "2 sur 3";
    // A filter that matches nothing leaves only Insert, Append and Refresh, and the panel reads "0
    // sur 0".
    QTest::newRow("empty") << "empty" << (N::Buttons(N::Insert) | N::Append | N::Refresh)
                           << "0 sur 0";
    // With plain SQL and no table name, none of the change buttons is enabled; moving, Refresh and
    // SetBookmark still are.
    QTest::newRow("query without a table")
        << "query" << (N::moveButtons() | N::Refresh | N::SetBookmark) << "2 sur 3";
}

void TestWidgets::navigatorEnabledStates() {
    QFETCH(QString, situation);
    QFETCH(Navigator::Buttons, enabled);
    QFETCH(QString, info);

    Navigator navigator(source_.get(), allButtons());
    navigator.setInfoPanelVisible(true);
    // The filter and the SQL must be set before `open` so they apply to the rows read; moves,
    // edits and bookmarks need an open set, so they come after.
    if (situation == "empty") {
        set_->setFilter("CODE < 0");
        set_->setFiltered(true);
    }
    if (situation == "query") {
        set_->setTableName(QString());
        set_->setSql("SELECT * FROM TB_SALLE_ATTENTE ORDER BY CODE");
    }
    if (situation != "inactive")
        QVERIFY2(set_->open(), qPrintable(set_->lastError()));
    if (situation == "middle" || situation == "editing" || situation == "query" ||
        situation == "bookmarked")
        QVERIFY(set_->moveTo(1));
    if (situation == "last")
        QVERIFY(set_->last());
    if (situation == "editing")
        QVERIFY(set_->setValue("NOM_PATIENT", "X"));
    if (situation == "appending")
        QVERIFY(set_->append());
    if (situation == "bookmarked")
        QVERIFY(navigator.click(Navigator::SetBookmark));

    // Compared as names, so a mismatch lists the buttons that differ.
    QCOMPARE(describe(enabledButtons(navigator)), describe(enabled));
    QCOMPARE(navigator.infoText(), info);
}

void TestWidgets::navigatorStepsThenSignals() {
    QVERIFY(set_->open());
    Navigator navigator(source_.get(), allButtons());
    navigator.setInfoPanelVisible(true);
    // The buttons have French tooltips by default, before any hints are given.
    QCOMPARE(navigator.button(Navigator::Next)->toolTip(), "Suivant");
    QCOMPARE(navigator.button(Navigator::GotoBookmark)->toolTip(), "Aller au signet");

    // The window's handler sees the set after the step, as the original's OnClick did.
    QList<QPair<Navigator::Button, int>> seen;
    // Records the set's row as each signal arrives: Next from row 0 must report 1 and Last must
    // report 2, so the signal comes after the step.
    connect(&navigator, &Navigator::clicked, this, [&](Navigator::Button button) {
        seen.append({button, set_->currentIndex()});
    });
    QTest::mouseClick(navigator.button(Navigator::Next), Qt::LeftButton);
    QTest::mouseClick(navigator.button(Navigator::Last), Qt::LeftButton);
    QCOMPARE(seen,
             (QList<QPair<Navigator::Button, int>>{{Navigator::Next, 1}, {Navigator::Last, 2}}));
    QCOMPARE(navigator.infoText(), "3 sur 3");
    QVERIFY(!navigator.button(Navigator::Next)->isEnabled());

    // A disabled button does nothing and says nothing.
    QVERIFY(!navigator.click(Navigator::Next));
    QCOMPARE(seen.size(), 2);

    // Hints given by a window, in the order of the buttons shown.
    navigator.setButtons(Navigator::moveButtons() | Navigator::Refresh);
    navigator.setHints({"Premier patient", "Patient précédent", "Patient suivant",
                        "Dernier patient", "Actualiser les données"});
    QCOMPARE(navigator.button(Navigator::Prior)->toolTip(), "Patient précédent");
    QCOMPARE(navigator.button(Navigator::Refresh)->toolTip(), "Actualiser les données");
    QVERIFY(navigator.button(Navigator::Post)->isHidden());

    // The count follows rows stored elsewhere once the set is read again.
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT) VALUES (4, 'PETIT')");
    // The set stays on the third row while the count grows to four.
    QTest::mouseClick(navigator.button(Navigator::Refresh), Qt::LeftButton);
    QCOMPARE(navigator.infoText(), "3 sur 4");
}

void TestWidgets::navigatorDeleteAsksFirst() {
    QVERIFY(set_->open());
    Navigator navigator(source_.get(), allButtons());
    QSignalSpy clicked(&navigator, &Navigator::clicked);
    ModalAnswerer answerer;

    // The first delete is declined: the box is recorded, all three rows stay, and the clicked
    // signal is still emitted once.
    answerer.answer("Annuler");
    QTest::mouseClick(navigator.button(Navigator::Delete), Qt::LeftButton);
    QCOMPARE(answerer.seen(), QStringList{"Confirmer|Supprimer l'enregistrement ?"});
    QCOMPARE(set_->recordCount(), 3);
    QCOMPARE(clicked.count(), 1); // declining is no failure: the window still hears of it

    answerer.answer("OK");
    // Accepted, the delete removes the current row, CODE 1, from the database.
    QTest::mouseClick(navigator.button(Navigator::Delete), Qt::LeftButton);
    QCOMPARE(set_->recordCount(), 2);
    QVERIFY(!stored(connection_->handle(), "CODE", 1).isValid());

    // Off: the window asks in its own way.
    navigator.setConfirmDelete(false);
    QVERIFY(navigator.click(Navigator::Delete));
    QCOMPARE(set_->recordCount(), 1);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen().size(), 2);
}

void TestWidgets::navigatorBookmarkReturnsToTheRecord() {
    QVERIFY(set_->open());
    Navigator navigator(source_.get(), allButtons());
    QVERIFY(set_->moveTo(1));
    QVERIFY(navigator.click(Navigator::SetBookmark));
    // The bookmark holds the key values of the row, here CODE 2, and not its position.
    QCOMPARE(navigator.bookmark(), QVariantList{2});

    // Found again by its key, though another row now stands before it.
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT) VALUES (0, 'AVANT')");
    QVERIFY(set_->refresh());
    QVERIFY(set_->last());
    QVERIFY(navigator.click(Navigator::GotoBookmark));
    QCOMPARE(set_->value("CODE").toInt(), 2);
    QCOMPARE(set_->currentIndex(), 2);

    // Marked record deleted meanwhile: no error, the set stays where it is.
    VERIFY_SQL(connection_->handle(), "DELETE FROM TB_SALLE_ATTENTE WHERE CODE = 2");
    QVERIFY(set_->refresh());
    QVERIFY(set_->first());
    // Going to a bookmark whose row is gone still returns true and leaves the set on its first
    // row, CODE 0.
    QVERIFY(navigator.click(Navigator::GotoBookmark));
    QCOMPARE(set_->value("CODE").toInt(), 0);
}

void TestWidgets::navigatorBeforeActionFillsOrSkips() {
    QVERIFY(set_->open());
    Navigator navigator(source_.get(), allButtons());
    QSignalSpy clicked(&navigator, &Navigator::clicked);

    // Filled just before the navigator stores the row, and only then.
    navigator.setBeforeAction([this](Navigator::Button button) {
        if (button == Navigator::Post)
            set_->setValue("JOUR_VISITE", QDate(2025, 1, 2));
        return true;
    });
    QVERIFY(navigator.click(Navigator::Append));
    QVERIFY(set_->setValue("CODE", 9));
    QVERIFY(set_->setValue("NOM_PATIENT", "NOUVEAU"));
    QVERIFY(set_->value("JOUR_VISITE").isNull());
    QVERIFY(navigator.click(Navigator::Post));
    // The date the hook set just before the store is in the database, and both Append and Post
    // were signalled.
    QCOMPARE(stored(connection_->handle(), "JOUR_VISITE", 9).toDate(), QDate(2025, 1, 2));
    QCOMPARE(clicked.count(), 2);

    // A window that does the work itself skips the step and the signal.
    navigator.setBeforeAction([](Navigator::Button button) { return button != Navigator::Delete; });
    QVERIFY(!navigator.click(Navigator::Delete));
    QCOMPARE(set_->recordCount(), 4);
    QCOMPARE(clicked.count(), 2);
}

void TestWidgets::navigatorFailedPostShowsErrorAndKeepsEditing() {
    QVERIFY(set_->open());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* navigator = new Navigator(source_.get(), allButtons(), &window);
    auto* name = new ui::DbLineEdit(source_.get(), "NOM_PATIENT", &window);
    layout->addWidget(navigator);
    layout->addWidget(name);
    window.show();
    QSignalSpy clicked(navigator, &Navigator::clicked);

    // NOM_PATIENT holds 30 characters: the store is refused, naming the field and its width.
    QTest::keyClicks(name, QString(10, 'X'));
    QCOMPARE(name->text(), "DUPONT" + QString(10, 'X'));
    QVERIFY(set_->setValue("NOM_PATIENT", name->text() + QString(20, 'Y')));
    QVERIFY(navigator->button(Navigator::Post)->isEnabled());

    ModalAnswerer answerer;
    answerer.answer("OK");
    QTest::mouseClick(navigator->button(Navigator::Post), Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 1);
    // The box title is the application name, followed by the store's message ending in a period.
    QCOMPARE(answerer.seen().first(),
             "Vireon|" + DataSet::tooLongMessage("NOM_PATIENT", 30, 36) + '.');
    QCOMPARE(set_->state(), DataSetState::Edit);
    QCOMPARE(set_->value("NOM_PATIENT").toString().size(), 36); // still there to correct
    // The refused store emits no clicked signal, keeps the 36 characters in the set, and leaves
    // the database unchanged.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(navigator->button(Navigator::Post)->isEnabled());
    QCOMPARE(stored(connection_->handle(), "NOM_PATIENT", 1).toString(), "DUPONT");

    // Corrected, the same button stores it.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "DURAND");
    QTest::mouseClick(navigator->button(Navigator::Post), Qt::LeftButton);
    QCOMPARE(set_->state(), DataSetState::Browse);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(stored(connection_->handle(), "NOM_PATIENT", 1).toString(), "DURAND");
}

// The pane's text follows the set's state through open, edit, append, cancel and close.
void TestWidgets::statePaneTexts() {
    ui::DbStateStatus pane;
    pane.setDataSource(source_.get());
    QCOMPARE(pane.text(), "Inactive");
    QVERIFY(set_->open());
    QCOMPARE(pane.text(), "Consultation");
    QVERIFY(set_->edit());
    QCOMPARE(pane.text(), "Editition");
    set_->cancel();
    QVERIFY(set_->append());
    QCOMPARE(pane.text(), "Insertion");
    set_->cancel();
    QCOMPARE(pane.text(), "Consultation");
    set_->close();
    QCOMPARE(pane.text(), "Inactive");

    // States no set of ours enters, named all the same.
    QCOMPARE(ui::DbStateStatus::stateText(DataSetState::SetKey), "Recherche");
    QCOMPARE(ui::DbStateStatus::stateText(DataSetState::CalcFields), "Calcul");
    QCOMPARE(ui::DbStateStatus::stateText(DataSetState::Filter), "Filtage");
}

void TestWidgets::accessibleNames_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("picture button, its hint") << "picture"
                                              << "Patient suivant";
    QTest::newRow("picture button, its hint changed") << "picture-rehinted"
                                                      << "Dernier patient";
    QTest::newRow("explicit name stays") << "explicit"
                                         << "Fermer et Quitter";
    QTest::newRow("name set after the hint's stays") << "explicit-later"
                                                     << "Fermer et Quitter";
    QTest::newRow("labelled field, its label") << "labelled"
                                               << "NOM PATIENT";
    QTest::newRow("unlabelled field, its placeholder") << "placeholder"
                                                       << "Rechercher";
    QTest::newRow("editable list's text, the list's label") << "combo-text"
                                                            << "CIVILITE";
    QTest::newRow("grid filter cell, its column") << "filter"
                                                  << "Filtre NOM";
    QTest::newRow("grid cell editor, its column") << "cell"
                                                  << "NOM";
}

// Names as a screen reader reads them, once the window is shown.
void TestWidgets::accessibleNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* named = nullptr;
    QToolButton* button = nullptr;
    ui::DataGrid* grid = nullptr;
    // The button shows only an icon, so its name has to come from its tooltip, through the naming
    // set up in `initTestCase`.
    if (control.startsWith("picture") || control.startsWith("explicit")) {
        button = new QToolButton(&window);
        button->setIcon(window.style()->standardIcon(QStyle::SP_ArrowRight));
        button->setToolTip("Patient suivant");
        // Here the name is set before the window is shown; in "explicit-later" it is set after.
        if (control == "explicit")
            button->setAccessibleName("Fermer et Quitter");
        named = button;
    } else if (control == "labelled" || control == "placeholder") {
        auto* edit = new QLineEdit(&window);
        edit->setPlaceholderText("Rechercher");
        // With a buddy label the edit takes the label's text; without one it falls back to the
        // placeholder.
        if (control == "labelled")
            (new QLabel("NOM PATIENT", &window))->setBuddy(edit);
        named = edit;
    } else if (control == "combo-text") {
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        combo->addItems({"MR", "MME"});
        (new QLabel("&CIVILITE", &window))->setBuddy(combo);
        named = combo->lineEdit();
    } else if (control == "filter" || control == "cell") {
        QVERIFY(set_->open());
        grid = new ui::DataGrid(source_.get(), &window);
        // Column titles are given, so the filter cell and the cell editor are named from the title
        // "NOM" rather than from the field.
        grid->setColumns({"CODE", "NOM_PATIENT"}, {"N°", "NOM"});
        grid->setFilterRowVisible(true);
        grid->setEditable(true);
        named = grid->filterCell("NOM_PATIENT");
        QVERIFY(named);
    }
    // The grid goes in whole, the editable combo goes in as the parent of its line edit, and any
    // other control goes in as itself.
    layout->addWidget(grid ? grid : control == "combo-text" ? named->parentWidget() : named);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The cell editor only exists once the window is shown and editing has started on row 0,
    // column 1.
    if (control == "cell") {
        const QModelIndex cell = grid->view()->model()->index(0, 1);
        grid->view()->setCurrentIndex(cell);
        grid->view()->edit(cell);
        named = grid->view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(named);
    }
    // A tooltip changed after the window is shown renames an icon button, but an explicit name set
    // before or after showing is kept.
    if (control == "picture-rehinted")
        button->setToolTip("Dernier patient");
    if (control == "explicit-later")
        button->setAccessibleName("Fermer et Quitter");
    if (control.startsWith("explicit"))
        button->setToolTip("Dernier patient");

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(named);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

VIREON_TEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
