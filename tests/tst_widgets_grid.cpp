/*
 * Drives a DataGrid bound through a DataSource to a DataSet on TB_SALLE_ATTENTE, and checks that
 * the grid and the set agree on the current row in both directions. The tests also cover storing
 * or refusing an edit when leaving a row, activation, the delayed filter callback, footer sums,
 * grouping into a tree, and insert and delete keys. init builds the database, connection, set,
 * source and grid in that order, and cleanup destroys them in reverse. The stored helper reads the
 * table directly, so a test can tell a value that was posted from one still pending in the set.
 */
#include "fixture/ModalAnswerer.h"
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/GroupProxyModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeView>

using db::DataSet;
using db::DataSetState;
using ui::DataGrid;

namespace {

// Waiting-room entries CODE 1..5; two share the name DUPONT, two MARTIN.
void addWaitingRoom(const QSqlDatabase& handle) {
    // Names are indexed by code - 1, so CODE 3 is DUPONT, and EXAMEN is code * 10. The five EXAMEN
    // values add up to 10+20+30+40+50 = 150, the footer total checked later.
    const char* names[] = {"DUPONT", "MARTIN", "DUPONT", "BERNARD", "MARTIN"};
    for (int code = 1; code <= 5; ++code)
        VERIFY_SQL(handle,
                   "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, EXAMEN) "
                   "VALUES (:c, :n, 'P', :e)",
                   {"c", code}, {"n", names[code - 1]}, {"e", code * 10});
}

// Reads the column straight from the database, not from the set. The result is an invalid QVariant
// when no row has that CODE, which is how the delete test proves a row is gone.
QVariant stored(const QSqlDatabase& handle, const QString& field, int code) {
    return sqlValue(handle, "SELECT " + field + " FROM TB_SALLE_ATTENTE WHERE CODE = :c",
                    {{"c", code}});
}

// Returns a point in viewport coordinates, which is what a mouse click sent to the viewport
// expects.
QPoint cellCentre(QAbstractItemView* view, const QModelIndex& index) {
    return view->visualRect(index).center();
}

} // namespace

class TestWidgetsGrid : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void currentRowFollowsTheSetBothWays();
    void emptyTextWhenThereIsNoRow();
    void leavingAnEditedRowStoresIt();
    void leavingARefusedRowStaysOnIt();
    void enterAndDoubleClickActivateTheRow();
    void filterRowCallsBackOnceAfterTheKeysStop();
    void footerSumsFollowTheRows();
    void groupingShowsOneGroupPerValue();
    void rowCommandsInsertAndDelete();

private:
    void showGrid();

    // cleanup resets these explicitly in reverse: the grid goes before its source, the source
    // before the set, and the set before the connection and the database.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
    std::unique_ptr<DataSet> set_;
    std::unique_ptr<db::DataSource> source_;
    std::unique_ptr<DataGrid> grid_;
};

void TestWidgetsGrid::init() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("work");
    QVERIFY(connection_->isOpen());
    // The rows are inserted before the set exists, so the set's first open reads all five.
    addWaitingRoom(connection_->handle());
    set_ = std::make_unique<DataSet>(connection_.get());
    set_->setTableName("TB_SALLE_ATTENTE");
    // Ordering by CODE makes the row index CODE - 1 until a test changes rows.
    set_->setOrderBy("CODE");
    source_ = std::make_unique<db::DataSource>(set_.get());
    grid_ = std::make_unique<DataGrid>(source_.get());
    // Column 0 is CODE, 1 is NOM_PATIENT and 2 is EXAMEN; the tests address cells by these
    // numbers.
    grid_->setColumns({"CODE", "NOM_PATIENT", "EXAMEN"}, {"N°", "NOM", "EXAMEN"});
}

void TestWidgetsGrid::cleanup() {
    grid_.reset();
    source_.reset();
    set_.reset();
    connection_.reset();
    database_.reset();
}

void TestWidgetsGrid::showGrid() {
    grid_->resize(500, 400);
    grid_->show();
    // visualRect and simulated clicks need a laid-out, exposed widget, so every test that clicks
    // calls this first.
    QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
}

void TestWidgetsGrid::currentRowFollowsTheSetBothWays() {
    QVERIFY(set_->open());
    showGrid();
    QTableView* view = grid_->view();
    // The tester watches the model for the whole test and reports inconsistent signals or indexes
    // as QtTest failures.
    QAbstractItemModelTester tester(view->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(view->currentIndex().row(), 0);

    // Moving the set must move the view's current index and select that row.
    QVERIFY(set_->moveTo(3));
    QCOMPARE(view->currentIndex().row(), 3);
    QVERIFY(view->selectionModel()->isRowSelected(3, {}));

    // Clicking row 1 moves the set to index 1, then Down moves it to index 2, whose CODE is 3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      cellCentre(view, view->model()->index(1, 1)));
    QCOMPARE(set_->currentIndex(), 1);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(set_->currentIndex(), 2);
    QCOMPARE(set_->value("CODE").toInt(), 3);

    // A re-read keeps the grid on the set's record.
    QVERIFY(set_->refresh());
    QCOMPARE(view->currentIndex().row(), 2);
    QVERIFY(set_->last());
    QCOMPARE(view->currentIndex().row(), 4);
}

void TestWidgetsGrid::emptyTextWhenThereIsNoRow() {
    showGrid();
    QLabel* empty = grid_->findChild<QLabel*>("emptyText");
    QVERIFY(empty);
    QCOMPARE(empty->text(), "Pas de données");
    // The set has not been opened yet, so the label shows.
    QVERIFY(empty->isVisible()); // closed

    QVERIFY(set_->open());
    QVERIFY(!empty->isVisible());

    // No row has CODE above 100, so the reopened set is empty and the label comes back.
    set_->setFilter("CODE > 100");
    set_->setFiltered(true);
    QVERIFY(set_->open());
    QVERIFY(empty->isVisible());
    // The label must sit inside the table's viewport, not elsewhere in the grid.
    QVERIFY(grid_->view()->viewport()->rect().contains(empty->geometry().center()));

    grid_->setEmptyText("<Aucune analyse demandée>");
    QCOMPARE(empty->text(), "<Aucune analyse demandée>");

    // The row being added is a row.
    QVERIFY(set_->append());
    QVERIFY(!empty->isVisible());
    // Cancelling drops the appended row and leaves the set empty again.
    set_->cancel();
    QVERIFY(empty->isVisible());
}

void TestWidgetsGrid::leavingAnEditedRowStoresIt() {
    QVERIFY(set_->open());
    grid_->setEditable(true);
    showGrid();
    QTableView* view = grid_->view();

    // Typed into the cell's own editor, as a user does.
    view->edit(view->model()->index(0, 1));
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "DURAND");
    QSignalSpy activated(grid_.get(), &DataGrid::activated);
    QTest::keyClick(editor, Qt::Key_Return);
    // The set enters Edit, but the database still holds DUPONT: the change is only stored when the
    // row is left.
    QTRY_COMPARE(set_->state(), DataSetState::Edit); // the cell is committed a moment later
    QCOMPARE(activated.count(), 0);                  // Enter in a cell editor is no activation
    QCOMPARE(stored(connection_->handle(), "NOM_PATIENT", 1).toString(), "DUPONT");

    // Leaving the row posts the edit and returns the set to Browse.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(set_->state(), DataSetState::Browse);
    QCOMPARE(set_->currentIndex(), 1);
    QCOMPARE(view->currentIndex().row(), 1);
    QCOMPARE(stored(connection_->handle(), "NOM_PATIENT", 1).toString(), "DURAND");

    // A new row is found again by its key once stored, wherever the order puts it.
    QVERIFY(set_->insert()); // shown as row 1, stored at the end of the order
    QVERIFY(set_->setValue("CODE", 9));
    QVERIFY(set_->setValue("NOM_PATIENT", "APRES"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      cellCentre(view, view->model()->index(4, 1)));
    QCOMPARE(set_->state(), DataSetState::Browse);
    QCOMPARE(stored(connection_->handle(), "NOM_PATIENT", 9).toString(), "APRES");
    QCOMPARE(set_->value("CODE").toInt(), 4); // the row clicked, not row 4 of the new order
    QCOMPARE(set_->currentIndex(), 3);
    QCOMPARE(view->currentIndex().row(), 3);
}

void TestWidgetsGrid::leavingARefusedRowStaysOnIt() {
    QVERIFY(set_->open());
    grid_->setEditable(true);
    showGrid();
    QTableView* view = grid_->view();

    // NOM_PATIENT holds 30 characters: the store is refused.
    QVERIFY(view->model()->setData(view->model()->index(0, 1), QString(40, 'X')));
    // The answerer presses OK on the next message box and records its text.
    ModalAnswerer answerer;
    answerer.answer("OK");
    // Down tries to post. The refusal leaves the set editing on row 0 with the rejected value
    // still in place.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY2(answerer.seen().first().contains("ne peut pas dépasser 30 caractères"),
             qPrintable(answerer.seen().first()));
    QCOMPARE(set_->state(), DataSetState::Edit);
    QCOMPARE(set_->currentIndex(), 0);
    // QTRY_COMPARE is used because the view's current row is restored only after the refused move.
    QTRY_COMPARE(view->currentIndex().row(), 0);
    QCOMPARE(set_->value("NOM_PATIENT").toString(), QString(40, 'X'));
}

void TestWidgetsGrid::enterAndDoubleClickActivateTheRow() {
    QVERIFY(set_->open());
    showGrid();
    QTableView* view = grid_->view();
    QSignalSpy activated(grid_.get(), &DataGrid::activated);

    QVERIFY(set_->moveTo(2));
    // Return on the current row emits activated with the set's index.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 2);

    const QPoint cell = cellCentre(view, view->model()->index(4, 0));
    // A real double-click starts with a plain press; QTest's double-click sends only the second.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    // Only the double-click activates; the plain click before it does not add a signal.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.takeFirst().at(0).toInt(), 4);
    QCOMPARE(set_->currentIndex(), 4); // the set is already on the row when told
}

void TestWidgetsGrid::filterRowCallsBackOnceAfterTheKeysStop() {
    QVERIFY(set_->open());
    showGrid();
    QList<QMap<QString, QString>> calls;
    // The handler receives a map from column name to the typed filter text.
    grid_->setFilterHandler([&calls](const QMap<QString, QString>& filter) { calls << filter; });

    QCheckBox* toggle = grid_->createFilterToggle(grid_.get());
    QCOMPARE(toggle->text(), "Activer le filtre");
    QVERIFY(!toggle->isChecked());
    QVERIFY(!grid_->isFilterRowVisible());
    toggle->click();
    QVERIFY(grid_->isFilterRowVisible());

    QLineEdit* cell = grid_->filterCell("NOM_PATIENT");
    QVERIFY(cell);
    QVERIFY(cell->isVisible());
    QCOMPARE(cell->placeholderText(), "Clic ici pour filtrer");
    // Under its column.
    const QHeaderView* header = grid_->view()->horizontalHeader();
    // This is the left edge of column 1 (NOM_PATIENT) in grid coordinates; the filter cell must
    // start there.
    const int columnLeft =
        header->mapTo(grid_.get(), QPoint(header->sectionViewportPosition(1), 0)).x();
    QCOMPARE(cell->mapTo(grid_.get(), QPoint(0, 0)).x(), columnLeft);

    QTest::keyClicks(cell, "DU");
    // Typing alone does not call back. The call comes once the keys have stopped for the filter
    // delay.
    QVERIFY(calls.isEmpty());
    QTRY_COMPARE(calls.size(), 1);
    QCOMPARE(calls.first(), (QMap<QString, QString>{{"NOM_PATIENT", "DU"}}));
    // Waiting past the delay proves the same text is not reported twice.
    QTest::qWait(DataGrid::kFilterDelayMs + 300);
    QCOMPARE(calls.size(), 1);

    // Emptied, the filter goes: the window hears an empty map.
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTRY_COMPARE(calls.size(), 2);
    QVERIFY(calls.last().isEmpty());

    toggle->click();
    QVERIFY(!grid_->isFilterRowVisible());
}

void TestWidgetsGrid::footerSumsFollowTheRows() {
    QVERIFY(set_->open());
    int asked = 0;
    // Without a callback the footer sums the column. With one, it shows whatever the callback
    // returns, and asked counts the calls.
    grid_->setFooterSum("EXAMEN");
    grid_->setFooterSum("NOM_PATIENT", [&asked] {
        ++asked;
        return QVariant(QStringLiteral("%1 noms").arg(asked));
    });
    showGrid();
    QTRY_COMPARE(grid_->footerText("EXAMEN"), "150");
    auto* sum = grid_->findChild<QLabel*>("sum_EXAMEN");
    QVERIFY(sum && sum->isVisible());
    QCOMPARE(sum->text(), "150");
    QCOMPARE(grid_->footerText("NOM_PATIENT"), "1 noms");

    // Worked out once per change, not per paint.
    grid_->repaint();
    QTest::qWait(50);
    QCOMPARE(asked, 1);

    // The footer includes the unposted row: 150 + 5 = 155.
    QVERIFY(set_->append());
    QVERIFY(set_->setValue("CODE", 6));
    QVERIFY(set_->setValue("EXAMEN", 5));
    QTRY_COMPARE(grid_->footerText("EXAMEN"), "155");
    QVERIFY(set_->post());
    // Posting triggers the callback again, so the text is compared against the current count.
    QTRY_COMPARE(grid_->footerText("NOM_PATIENT"), QStringLiteral("%1 noms").arg(asked));
    QVERIFY(set_->remove());
    QTRY_COMPARE(grid_->footerText("EXAMEN"), "150");
}

void TestWidgetsGrid::groupingShowsOneGroupPerValue() {
    QVERIFY(set_->open());
    showGrid();
    // Grouping replaces the table with a tree view over the same rows.
    grid_->setGroupBy("NOM_PATIENT");
    QTreeView* tree = grid_->groupedView();
    QVERIFY(tree && tree->isVisible());
    QVERIFY(!grid_->view()->isVisible());
    QAbstractItemModel* model = tree->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // There are three distinct names. Each group is labelled "NOM : " plus the value and sorted by
    // value; the label is compared with its child count.
    QCOMPARE(model->rowCount(), 3);
    QStringList labels;
    for (int group = 0; group < 3; ++group)
        labels << QStringLiteral("%1 (%2)")
                      .arg(model->index(group, 0).data().toString())
                      .arg(model->rowCount(model->index(group, 0)));
    QCOMPARE(labels, (QStringList{"NOM : BERNARD (1)", "NOM : DUPONT (2)", "NOM : MARTIN (2)"}));

    // The tree's current row is the set's record, both ways.
    QVERIFY(set_->moveTo(4)); // CODE 5, the second MARTIN
    const QModelIndex current = tree->currentIndex();
    QCOMPARE(current.parent().row(), 2);
    QCOMPARE(current.row(), 1);
    // Column 1 of BERNARD's only child is the CODE 4 row.
    const QModelIndex bernard = model->index(0, 1, model->index(0, 0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cellCentre(tree, bernard));
    QCOMPARE(set_->value("CODE").toInt(), 4);

    // A stored change of the grouped value moves the row to its new group.
    QVERIFY(set_->setValue("NOM_PATIENT", "ZOLA"));
    QVERIFY(set_->post());
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->index(0, 0).data().toString(), "NOM : DUPONT");
    QCOMPARE(model->index(2, 0).data().toString(), "NOM : ZOLA");
    QCOMPARE(tree->currentIndex().parent().row(), 2);

    // An empty column name ends grouping. The table comes back on the set's current row.
    grid_->setGroupBy(QString());
    QVERIFY(grid_->view()->isVisible());
    QVERIFY(!tree->isVisible());
    QCOMPARE(grid_->view()->currentIndex().row(), set_->currentIndex());
}

void TestWidgetsGrid::rowCommandsInsertAndDelete() {
    QVERIFY(set_->open());
    showGrid();
    QTableView* view = grid_->view();
    // Off by default.
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(set_->state(), DataSetState::Browse);

    grid_->setRowCommands(true);
    QVERIFY(set_->moveTo(1));
    // Insert adds the new row at the current row, index 1.
    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(set_->state(), DataSetState::Insert);
    QCOMPARE(view->currentIndex().row(), 1);
    // Deleting a row never stored drops it without asking.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(set_->state(), DataSetState::Browse);
    QCOMPARE(set_->recordCount(), 5);

    ModalAnswerer answerer;
    // The confirmation is refused with "Annuler", so nothing is deleted.
    answerer.answer("Annuler");
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(set_->recordCount(), 5);

    // Several rows selected: each goes, found by its key.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->selectionModel()->select(view->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    answerer.answer("OK");
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answerer.seen(), (QStringList{"Confirmer|Supprimer l'enregistrement ?",
                                           "Confirmer|Supprimer l'enregistrement ?"}));
    QCOMPARE(set_->recordCount(), 3);
    QVERIFY(!stored(connection_->handle(), "CODE", 2).isValid());
    QVERIFY(!stored(connection_->handle(), "CODE", 4).isValid());
}

VIREON_TEST_MAIN(TestWidgetsGrid)
#include "tst_widgets_grid.moc"
