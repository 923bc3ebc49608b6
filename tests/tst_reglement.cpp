/*
 * Drives the billing window (Tfm_Reglement) and the front desk's payments page through Qt Test,
 * against a database the fixture rebuilds for every test. Each test seeds patients, consultations,
 * bills (TB_SUIVI_REG) and bill lines (TB_REGLEMENT) with SQL inserts. It then opens the window
 * with a BillingContext and a profile and acts on it as a user would, through data sets, widgets,
 * keys and mouse clicks. Finally it compares the three figure boxes and the figures stored in the
 * database. Message boxes and modal windows are handled by a ModalAnswerer armed before the action
 * that raises them; its pending count and its seen texts show how many were raised and what they
 * said. Tests that need a second connection, standing for another workstation, switch to the
 * Server engine by calling setUp again.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/StrayBoxes.h"
#include "fixture/TestMain.h"

#include "clinical/Tfm_Auscultation.h"
#include "common/Clock.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "frontdesk/PaymentsPage.h"
#include "management/Tfm_Reglement.h"
#include "ui/DataGrid.h"
#include "ui/Navigator.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

namespace {

// Fixed day that init sets the Clock to. Consultations 2 and 3 and the default bill day fall on
// it, so checks on the date of a created bill and on the day's takings do not depend on when the
// tests run.
const QDate kToday(2026, 3, 10);

using Nav = ui::Navigator;

} // namespace

// The billing window in both of its contexts, and the payments page that lists the bills.
class TestReglement : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test: fixes the clock, arms a fresh StrayBoxes and builds the Embedded
    // database with its seed rows.
    void init();
    // Runs after each test and fails it if StrayBoxes recorded anything, after everything has been
    // torn down.
    void cleanup();

    void openingCreatesTheFollowUpRecordOnce();
    void linesTotalAndBalance();
    void amountCellsTakeAPointWhateverTheLocale();
    void deletingTheOnlyLineKeepsTheBalance();
    void paymentBoxEditsLikeANumberField();
    void negativeAmountsAskFirst_data();
    void negativeAmountsAskFirst();
    void linesRefusedBeforeTheyAreStored();
    void readOnlyRightMakesAReadOnlyWindow();
    void fermer_data();
    void fermer();
    void toolbarByProfile_data();
    void toolbarByProfile();
    void historyClick_data();
    void historyClick();
    void historyClickWithATypedPayment_data();
    void historyClickWithATypedPayment();
    void nouvelArticle();
    void anotherWorkstationsPaymentIsNotOverwritten_data();
    void anotherWorkstationsPaymentIsNotOverwritten();
    void anotherWorkstationsStoreReachesTheBoxes();

    void paymentsOverview();
    void paymentsOverviewEmpty();
    void doubleClickBillsAndFermerRefreshesTheList();
    void anotherWorkstationsBillRefreshesTheList();
    void consultationWindowBillsItsConsultation();

private:
    // Rebuilds the fixture on the given engine. init already calls it with Embedded, and the
    // multi-workstation tests call it a second time with Server.
    void setUp(TestDatabase::Engine engine);
    void addFollowUp(int code, int consultation, const QString& patient, const QVariant& total,
                     const QVariant& versement, const QVariant& solde, const QDate& day = kToday);
    // Inserts a bill line directly in SQL; its code comes from the generator that setUp restarts.
    void addLine(int followUp, const QString& designation, double amount);
    // Profile defaults to MEDECIN, the only profile for which toolbarByProfile expects the line
    // toolbar to be shown.
    void open(const BillingContext& context, const QString& profil = "MEDECIN");
    void addLineInWindow(const QString& designation, double amount);
    // Texts of the total, payment and balance boxes, always in that order; most expectations below
    // are written as such triples.
    QStringList boxes() {
        return {box("lbledt_Total")->text(), box("lbledt_Versement")->text(),
                box("lbledt_Solde")->text()};
    }
    // Looks the widget up by object name inside the open billing window, so window_ must be set.
    QLineEdit* box(const char* name) { return widget<QLineEdit>(name); }
    // Bill figures as stored for a consultation, in the format described at the definition.
    QString stored(int consultation);
    template <typename T> T* widget(const char* name) { return findWidget<T>(window_.get(), name); }
    // Clicks the first cell of the history grid's row for a consultation, as a user would.
    void clickHistoryRowOf(int consultation);
    // Displayed group label and figures of a consultation's bill on the payments page, or an empty
    // list if it is not listed.
    QStringList payment(int consultation);
    // The payments grid's footer sums for TOTAL, VERSEMENT and SOLDE.
    QStringList overviewFooter();

    // Types into the payment box as a person does: select all, then the keys.
    void typePayment(const QString& keys);
    void leavePaymentBox();

    // Owns the database, the main front-desk window and the data module that every billing window
    // is opened on.
    FrontDeskFixture desk_;
    // The billing window under test. It is reset before each reopening so that the old window is
    // destroyed first.
    std::unique_ptr<Tfm_Reglement> window_;
    // Recreated in init for each test; cleanup reads its seen_ list before destroying it.
    std::unique_ptr<StrayBoxes> stray_;
};

void TestReglement::init() {
    // Set before setUp so that anything created from here on, including a bill made at opening, is
    // dated on the fixed day.
    Clock::set(QDateTime(kToday, QTime(9, 30)));
    stray_ = std::make_unique<StrayBoxes>();
    // Embedded by default; see anotherWorkstationsPaymentIsNotOverwritten for the Server case.
    setUp(TestDatabase::Embedded);
}

void TestReglement::setUp(TestDatabase::Engine engine) {
    // Drops any window opened on the previous database before the fixture rebuilds it.
    window_.reset();
    desk_.setUp(engine);
    const QSqlDatabase sql = desk_.sql();
    // Two patients: 1/2026, the one most tests bill, and 2/2026, used to show that another
    // patient's bills stay out of a patient's history.
    for (auto [code, nom, prenom] :
         {std::tuple{"1/2026", "DUPONT", "JEAN"}, std::tuple{"2/2026", "MARTIN", "PAUL"}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, :p, 'MASCULIN', '1980-01-01')",
                   {"c", code}, {"n", nom}, {"p", prenom});
    // Consultation 1 is patient 1's earlier visit, 2 is the same patient's visit on the fixed day,
    // and 3 is patient 2's visit on that day. Patient 1's history therefore holds consultations 1
    // and 2.
    for (auto [code, patient, day] :
         {std::tuple{1, "1/2026", QDate(2026, 3, 1)}, std::tuple{2, "1/2026", kToday},
          std::tuple{3, "2/2026", kToday}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                   "DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (:c, :p, :d, 'CONTROLE')",
                   {"c", code}, {"p", patient}, {"d", day});
    // Generated codes start at 100, clear of the bill codes 10 to 13 that tests insert by hand.
    VERIFY_SQL(sql, "ALTER SEQUENCE GEN_TB_SUIVI_REG_ID RESTART WITH 100");
    VERIFY_SQL(sql, "ALTER SEQUENCE GEN_TB_REGLEMENT_ID RESTART WITH 100");
}

void TestReglement::cleanup() {
    // Copied first because stray_ is destroyed below, and the check comes last so the clock and
    // database are still torn down when it fails.
    const QStringList stray = stray_->seen_;
    window_.reset();
    desk_.tearDown();
    stray_.reset();
    Clock::reset();
    // Any entry in the list fails the test, with the entries joined one per line as the message.
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join('\n')));
}

void TestReglement::typePayment(const QString& keys) {
    QLineEdit* paid = box("lbledt_Versement");
    // Key events from QTest need the window active and the box focused to land in the box.
    QApplication::setActiveWindow(window_.get());
    paid->setFocus();
    // Ctrl+A selects the current text, so the keys replace it. With empty keys the selection is
    // left for a following Backspace to delete, which is how the tests empty the box.
    QTest::keyClick(paid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(paid, keys);
}

void TestReglement::leavePaymentBox() {
    // Tab moves the focus out of the box, which is the point where the window reacts to a finished
    // entry. processEvents lets any queued reaction, such as a message box, run before the test
    // goes on.
    QTest::keyClick(box("lbledt_Versement"), Qt::Key_Tab);
    QApplication::processEvents();
}

void TestReglement::addFollowUp(int code, int consultation, const QString& patient,
                                const QVariant& total, const QVariant& versement,
                                const QVariant& solde, const QDate& day) {
    // Figures are passed as given. default day is kToday unless the test dates the bill otherwise.
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
               "DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:s, :c, :p, :d, :t, :v, :b)",
               {"s", code}, {"c", consultation}, {"p", patient}, {"d", day}, {"t", total},
               {"v", versement}, {"b", solde});
}

void TestReglement::addLine(int followUp, const QString& designation, double amount) {
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION, "
               "MONTANT_REGLE) VALUES (GEN_ID(GEN_TB_REGLEMENT_ID, 1), :s, :d, :m)",
               {"s", followUp}, {"d", designation}, {"m", amount});
}

void TestReglement::open(const BillingContext& context, const QString& profil) {
    // Parent is the fixture's main window. The context's fields are the consultation code, the
    // patient code and a flag that tests turn off for the payments-list context (false) and on for
    // the consultation-window context (true).
    window_ = std::make_unique<Tfm_Reglement>(desk_.module(), context, profil, desk_.window());
    window_->show();
    // Waits until the window is actually on screen, since visibility, focus and mouse clicks below
    // depend on it.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::setActiveWindow(window_.get());
}

void TestReglement::addLineInWindow(const QString& designation, double amount) {
    db::DataSet* lines = window_->lines();
    // Goes through the lines data set rather than the grid, so the window's reaction to a stored
    // line is tested without editor widgets. A failed post is reported with the data set's last
    // error.
    QVERIFY(lines->append());
    QVERIFY(lines->setValue("DESIGNATION", designation));
    QVERIFY(lines->setValue("MONTANT_REGLE", amount));
    QVERIFY2(lines->post(), qPrintable(lines->lastError()));
}

// "TOTAL|VERSEMENT|SOLDE" as stored, empty values empty.
QString TestReglement::stored(int consultation) {
    QStringList values;
    for (const char* column : {"TOTAL", "VERSEMENT", "SOLDE"}) {
        const QVariant value = sqlValue(
            desk_.sql(),
            QStringLiteral("SELECT %1 FROM TB_SUIVI_REG WHERE CODE_CONSULTATION = :c").arg(column),
            {{"c", consultation}});
        // Null columns give empty fields, so "||" means that no figure has been stored. The 'g'
        // format with 15 digits gives 3500 instead of 3500.00 and keeps 1000.5 exact.
        values << (value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15));
    }
    return values.join('|');
}

void TestReglement::clickHistoryRowOf(int consultation) {
    // History grid inside the window; its row order must match the history data set's record
    // order, since the row index found below is reused as the view row.
    auto* view = findWidget<QTableView>(window_.get(), "cxgrdbtblvw1");
    db::DataSet* history = window_->history();
    for (int row = 0; row < history->recordCount(); ++row) {
        if (history->valueAt(row, "CODE_CONSULTATION").toInt() != consultation)
            continue;
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        return;
    }
    // Reached only when no history record has that consultation code.
    QFAIL("No history row of that consultation");
}

// --- the billing window ----------------------------------------------------------------

void TestReglement::openingCreatesTheFollowUpRecordOnce() {
    // Consultation 2 has no bill yet. Opening creates one row for it, dated today and tied to
    // patient 1/2026, with null figures ("||") while the boxes show 0.00.
    open({2, "1/2026", true});
    QCOMPARE(boxes(), (QStringList{"0.00", "0.00", "0.00"}));
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt(), 1);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT DATE_REGLEMENT FROM TB_SUIVI_REG").toDate(), kToday);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT CODE_PATIENT FROM TB_SUIVI_REG").toString(),
             QString("1/2026"));
    QCOMPARE(stored(2), QString("||"));
    // Just after creating the row the data set is back in Browse, whereas a row found at opening
    // is left in Edit, as checked after the reopening.
    QCOMPARE(window_->followUps()->state(), db::DataSetState::Browse);
    QCOMPARE(window_->codePatient(), QString("1/2026"));
    // No lines yet, so the lines grid shows its empty text.
    QVERIFY(widget<ui::DataGrid>("cxGrid1")->isEmptyTextShown());
    QCOMPARE(widget<ui::DataGrid>("cxGrid1")->emptyText(), QString("<Aucun élément>"));

    // Destroying and reopening must find the row created above rather than insert a second one.
    window_.reset();
    open({2, "1/2026", true});
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt(), 1);
    // A record found at the opening is in editing until "Valider".
    QCOMPARE(window_->followUps()->state(), db::DataSetState::Edit);
    QCOMPARE(window_->followUps()->value("CODE_CONSULTATION").toInt(), 2);
}

void TestReglement::linesTotalAndBalance() {
    // Balance is payment minus total: with lines of 1500 and 2000 and an empty payment it reads 0
    // - 3500 = -3500.
    open({2, "1/2026", true});
    addLineInWindow("AUSCULTATION", 1500);
    QCOMPARE(boxes(), (QStringList{"1500", "0.00", "-1500"}));
    addLineInWindow("ECHO", 2000);
    QCOMPARE(boxes(), (QStringList{"3500", "0.00", "-3500"}));
    // The current line afterwards is the last.
    QCOMPARE(window_->lines()->value("DESIGNATION").toString(), QString("ECHO"));

    // setText alone triggers the recalculation: 3000 - 3500 = -500; with 3500 the balance is shown
    // as "0", not "0.00".
    box("lbledt_Versement")->setText("3000");
    QCOMPARE(boxes(), (QStringList{"3500", "3000", "-500"}));
    box("lbledt_Versement")->setText("3500");
    QCOMPARE(box("lbledt_Solde")->text(), QString("0"));
    // "Valider" stores the three figures as shown.
    widget<QPushButton>("RzDialogButtons1_OK")->click();
    QCOMPARE(stored(2), QString("3500|3500|0"));
    QVERIFY(window_->isVisible()); // "Valider" closes nothing
}

void TestReglement::amountCellsTakeAPointWhateverTheLocale() {
    // Called for its side effect of applying the program's French regional settings, so QLocale's
    // decimal point is a comma here.
    desk_.window(); // French regional settings, as the program sets them
    QCOMPARE(QLocale().decimalPoint(), QString(","));
    open({2, "1/2026", true});
    // "Ajouter" creates the line whose cells are edited through the grid's own editors below.
    QTest::mouseClick(widget<QToolButton>("rztb_Ajouter"), Qt::LeftButton);
    auto* view = widget<ui::DataGrid>("cxGrid1")->view();
    const QModelIndex designation = view->model()->index(0, 0);
    view->setCurrentIndex(designation);
    view->edit(designation);
    auto* combo = view->viewport()->findChild<QComboBox*>("DESIGNATION");
    QVERIFY(combo);
    // Five designations, the same list that nouvelArticle reads from the window at opening.
    QCOMPARE(combo->count(), 5);
    // Typed in lower case, stored as "RADIO".
    QTest::keyClicks(combo->lineEdit(), "radio");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
    const QModelIndex amount = view->model()->index(0, 1);
    view->setCurrentIndex(amount);
    view->edit(amount);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The comma typed is accepted and stored as 1250.5; the cell's delegate then displays it with
    // a point, and so do the boxes.
    QTest::keyClicks(editor, "1250,5"); // a French user's comma
    QTest::keyClick(editor, Qt::Key_Return);
    // Posting through the navigator's Post button writes the line; click returns whether the post
    // went through.
    QVERIFY(widget<Nav>("cxDBNavigator_Reg")->click(Nav::Post));
    QCOMPARE(sqlValue(desk_.sql(), "SELECT DESIGNATION FROM TB_REGLEMENT").toString(),
             QString("RADIO"));
    QCOMPARE(sqlValue(desk_.sql(), "SELECT MONTANT_REGLE FROM TB_REGLEMENT").toDouble(), 1250.5);
    QCOMPARE(static_cast<QStyledItemDelegate*>(view->itemDelegateForIndex(amount))
                 ->displayText(amount.data(), QLocale()),
             QString("1250.5"));
    QCOMPARE(boxes(), (QStringList{"1250.5", "0.00", "-1250.5"}));
}

void TestReglement::deletingTheOnlyLineKeepsTheBalance() {
    // Stored figures 1500 paid 1000 balance -500, with one line that accounts for the whole total.
    addFollowUp(10, 2, "1/2026", 1500.0, 1000.0, -500.0);
    addLine(10, "AUSCULTATION", 1500);
    open({2, "1/2026", true});
    QCOMPARE(boxes(), (QStringList{"1500", "1000", "-500"}));
    // Deleting the only line sets the total box to 0 but leaves the payment and balance boxes at
    // 1000 and -500; the balance is not recalculated here.
    QTest::mouseClick(widget<QToolButton>("rztb_Supprimer"), Qt::LeftButton);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_REGLEMENT").toInt(), 0);
    QCOMPARE(boxes(), (QStringList{"0", "1000", "-500"}));
}

// Typed like any number field: nothing refilled under the keys, no box per keystroke, one
// message on leaving a text that is not an amount.
void TestReglement::paymentBoxEditsLikeANumberField() {
    addFollowUp(10, 2, "1/2026", 3500.0, 3000.0, -500.0);
    addLine(10, "AUSCULTATION", 1500);
    addLine(10, "ECHO", 2000);
    open({2, "1/2026", true});
    // Empty keys, then Backspace: the selected payment is deleted. An empty box counts as zero, so
    // the balance becomes 0 - 3500 = -3500 while the box stays empty.
    typePayment("");
    QTest::keyClick(box("lbledt_Versement"), Qt::Key_Backspace);
    QCOMPARE(boxes(), (QStringList{"3500", "", "-3500"}));
    QTest::keyClicks(box("lbledt_Versement"), "1500");
    QCOMPARE(boxes(), (QStringList{"3500", "1500", "-2000"}));
    // "1000,5" replaces the text and stays shown with its comma, while the balance comes out as
    // 1000.5 - 3500 = -2499.5 with a point.
    typePayment("1000,5");
    QCOMPARE(boxes(), (QStringList{"3500", "1000,5", "-2499.5"}));
    leavePaymentBox();

    // One "OK" is armed before the text "-x" is typed, which is not a number. It is still pending
    // after typing, proving no box appears per keystroke, and the balance keeps its last value.
    // The one message comes when the box is left.
    ModalAnswerer answers;
    answers.answer("OK");
    typePayment("-");
    QTest::keyClicks(box("lbledt_Versement"), "x");
    QCOMPARE(answers.pending(), 1); // nothing said while typing
    QCOMPARE(box("lbledt_Solde")->text(), QString("-2499.5"));
    leavePaymentBox();
    QTRY_COMPARE(answers.pending(), 0);
    QCOMPARE(answers.seen(),
             QStringList{"Vireon|'-x' n'est pas une valeur en virgule flottante correcte."});
    // "Valider" writes nothing while the box holds no amount.
    answers.answer("OK");
    widget<QPushButton>("RzDialogButtons1_OK")->click();
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(stored(2), QString("3500|3000|-500"));

    // An emptied box is zero, shown again as such once left.
    typePayment("");
    QTest::keyClick(box("lbledt_Versement"), Qt::Key_Backspace);
    leavePaymentBox();
    // Once the emptied box is left it shows 0.00 again.
    QCOMPARE(boxes(), (QStringList{"3500", "0.00", "-3500"}));
    typePayment("1000,5");
    widget<QPushButton>("RzDialogButtons1_OK")->click();
    // The typed comma value is stored as 1000.5, with a balance of -2499.5.
    QCOMPARE(stored(2), QString("3500|1000.5|-2499.5"));
}

// A refund may be meant: a negative line or payment is stored only once confirmed.
void TestReglement::negativeAmountsAskFirst_data() {
    // true: a negative line is posted; false: a negative payment is typed and validated.
    QTest::addColumn<bool>("line");
    // Reply given to the single question, which must mention a negative amount.
    QTest::addColumn<QString>("answer");
    // Stored bill figures, then ';', then the amount of any stored negative line. For example, a
    // confirmed -200 line gives "1500|1000|-500;-200": the bill itself is not rewritten by posting
    // a line.
    QTest::addColumn<QString>("after");
    QTest::newRow("line, confirmed") << true << "Oui"
                                     << "1500|1000|-500;-200";
    QTest::newRow("line, not confirmed") << true << "Non"
                                         << "1500|1000|-500;";
    // A confirmed payment of -200 is stored with a balance of -200 - 1500 = -1700.
    QTest::newRow("payment, confirmed") << false << "Oui"
                                        << "1500|-200|-1700;";
    QTest::newRow("payment, not confirmed") << false << "Non"
                                            << "1500|1000|-500;";
}

void TestReglement::negativeAmountsAskFirst() {
    QFETCH(bool, line);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    addFollowUp(10, 2, "1/2026", 1500.0, 1000.0, -500.0);
    addLine(10, "AUSCULTATION", 1500);
    open({2, "1/2026", true});
    ModalAnswerer answers;
    answers.answer(answer);
    if (line) {
        db::DataSet* lines = window_->lines();
        QVERIFY(lines->append());
        QVERIFY(lines->setValue("DESIGNATION", "REMBOURSEMENT"));
        QVERIFY(lines->setValue("MONTANT_REGLE", -200.0));
        // Post succeeds only when the question is answered "Oui".
        QVERIFY(widget<Nav>("cxDBNavigator_Reg")->click(Nav::Post) == (answer == "Oui"));
    } else {
        typePayment("-200");
        widget<QPushButton>("RzDialogButtons1_OK")->click();
    }
    QCOMPARE(answers.pending(), 0);
    QVERIFY2(answers.seen().value(0).contains("négatif"), qPrintable(answers.seen().join('\n')));
    QCOMPARE(answers.seen().size(), 1);
    // Null when no line below zero was stored, which makes the text after ';' empty.
    const QVariant refund =
        sqlValue(desk_.sql(), "SELECT MONTANT_REGLE FROM TB_REGLEMENT WHERE MONTANT_REGLE < 0");
    QCOMPARE(stored(2) + ';' + (refund.isNull() ? QString() : refund.toString()), after);
}

// A line is refused before it is stored when the bill's total could not hold it, and the
// navigator's empty new line is never written.
void TestReglement::linesRefusedBeforeTheyAreStored() {
    open({2, "1/2026", true});
    // The first line, 99999999999, is accepted. Adding 1 more to it is refused before anything
    // reaches TB_REGLEMENT, with one message saying the total would be exceeded.
    addLineInWindow("SCANNER", 99999999999.0);
    db::DataSet* lines = window_->lines();
    ModalAnswerer answers;
    answers.answer("OK");
    QVERIFY(lines->append());
    QVERIFY(lines->setValue("DESIGNATION", "ECHO"));
    QVERIFY(lines->setValue("MONTANT_REGLE", 1.0));
    QVERIFY(!widget<Nav>("cxDBNavigator_Reg")->click(Nav::Post));
    QCOMPARE(answers.pending(), 0);
    QVERIFY2(answers.seen().value(0).contains("dépasse"), qPrintable(answers.seen().join('\n')));
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_REGLEMENT").toInt(), 1);
    // Drops the refused line still held in the data set.
    lines->cancel();

    auto* navigator = widget<Nav>("cxDBNavigator_Reg");
    // Append followed by Post leaves an empty new line. The editing state ends, waited for with
    // QTRY, yet no row is written and the total stays at the first line's figure.
    QVERIFY(navigator->click(Nav::Append));
    navigator->click(Nav::Post);
    QTRY_VERIFY(!lines->isEditing());
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_REGLEMENT").toInt(), 1);
    QCOMPARE(box("lbledt_Total")->text(), QString("99999999999"));
}

// REGLEMENTS readable, not writable: said once, and nothing offers a change.
void TestReglement::readOnlyRightMakesAReadOnlyWindow() {
    addFollowUp(10, 2, "1/2026", 1500.0, 1000.0, -500.0);
    addLine(10, "AUSCULTATION", 1500);
    // Both billing tables become readable only, with this text as the refusal message.
    desk_.module()->con_vireon->setReadOnlyTables({"TB_SUIVI_REG", "TB_REGLEMENT"},
                                                  "Accès non autorisé pour le profil SECRETAIRE");
    // Consultation 2 already has a bill; consultation 3 has none. Each opening must show exactly
    // one message and leave every editing control disabled.
    for (int consultation : {2, 3}) {
        ModalAnswerer answers;
        answers.answer("OK");
        open({consultation, consultation == 2 ? "1/2026" : "2/2026", true}, "SECRETAIRE");
        QTRY_COMPARE(answers.pending(), 0);
        QCOMPARE(answers.seen().size(), 1);
        QVERIFY(answers.seen().value(0).contains("Accès non autorisé pour le profil SECRETAIRE"));
        QVERIFY(box("lbledt_Versement")->isReadOnly());
        QVERIFY(!widget<QPushButton>("RzDialogButtons1_OK")->isEnabled());
        QVERIFY(!widget<QComboBox>("cbx_Mode_Paiement")->isEnabled());
        auto* navigator = widget<Nav>("cxDBNavigator_Reg");
        for (Nav::Button button : {Nav::Append, Nav::Post})
            QVERIFY(!navigator->button(button)->isEnabled());
        QVERIFY(!widget<ui::DataGrid>("cxGrid1")->isEditable());
        // The existing bill shows its stored figures; the unbilled consultation shows zeros
        // without a bill being created for it.
        QCOMPARE(boxes(), consultation == 2 ? (QStringList{"1500", "1000", "-500"})
                                            : (QStringList{"0.00", "0.00", "0.00"}));
        // Fermer still closes a read-only window.
        widget<QPushButton>("RzButton_Close")->click();
        QVERIFY(!window_->isVisible());
    }
    // Nothing was created for the consultation never billed.
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt(), 1);
}

void TestReglement::fermer_data() {
    // true closes through QWidget::close, which gives the Rejected result; false clicks "Fermer",
    // which gives Accepted.
    QTest::addColumn<bool>("closeBox"); // the window's close box rather than "Fermer"
    // true: consultation 2 already has a stored bill with one line; false: it is billed in the
    // window, adding a 1500 line to a bill created at opening with null figures.
    QTest::addColumn<bool>("billed");
    // Payment put in the box with setText; empty: the box is left untouched.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer"); // to "not stored yet?", empty: no question
    // Figures stored once the closing is done; "||" means nothing has been stored.
    QTest::addColumn<QString>("after");
    // false when "Annuler" keeps the window open.
    QTest::addColumn<bool>("closed");

    // A bill created at opening is stored on "Fermer" without a question: 1500 total, 1000 paid,
    // 1000 - 1500 = -500.
    QTest::newRow("never billed: stored") << false << false << "1000"
                                          << ""
                                          << "1500|1000|-500" << true;
    QTest::newRow("billed, untouched: nothing stored") << false << true << ""
                                                       << ""
                                                       << "1500|1000|-500" << true;
    // A changed payment on an existing bill raises the question. "Non" closes without storing,
    // "Oui" stores 1500|1500|0, and "Annuler" stays open with nothing stored.
    QTest::newRow("billed, payment typed, not kept") << false << true << "1500"
                                                     << "Non"
                                                     << "1500|1000|-500" << true;
    QTest::newRow("billed, payment typed, kept") << false << true << "1500"
                                                 << "Oui"
                                                 << "1500|1500|0" << true;
    QTest::newRow("billed, payment typed, stay") << false << true << "1500"
                                                 << "Annuler"
                                                 << "1500|1000|-500" << false;
    QTest::newRow("close box, untouched: nothing stored") << true << true << ""
                                                          << ""
                                                          << "1500|1000|-500" << true;
    // The close box on a new bill asks. "Non" leaves the created row with null figures, while
    // "Oui" stores them.
    QTest::newRow("close box, payment typed, not kept") << true << false << "1000"
                                                        << "Non"
                                                        << "||" << true;
    QTest::newRow("close box, payment typed, kept") << true << false << "1000"
                                                    << "Oui"
                                                    << "1500|1000|-500" << true;
}

void TestReglement::fermer() {
    QFETCH(bool, closeBox);
    QFETCH(bool, billed);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, after);
    QFETCH(bool, closed);
    if (billed) {
        addFollowUp(10, 2, "1/2026", 1500.0, 1000.0, -500.0);
        addLine(10, "AUSCULTATION", 1500);
    }
    open({2, "1/2026", true});
    if (!billed)
        addLineInWindow("AUSCULTATION", 1500);
    if (!typed.isEmpty())
        box("lbledt_Versement")->setText(typed);
    ModalAnswerer answers;
    if (!answer.isEmpty())
        answers.answer(answer);
    if (closeBox)
        window_->close();
    else
        widget<QPushButton>("RzButton_Close")->click();
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.seen().size(), answer.isEmpty() ? 0 : 1);
    if (!answer.isEmpty())
        QCOMPARE(answers.seen().value(0).section('|', 1),
                 QString("Les montants affichés n'ont pas été enregistrés. Voulez-vous les "
                         "enregistrer avant de fermer ?"));
    QCOMPARE(stored(2), after);
    QCOMPARE(window_->isVisible(), !closed);
    if (closed)
        QCOMPARE(window_->result(), int(closeBox ? QDialog::Rejected : QDialog::Accepted));
}

void TestReglement::toolbarByProfile_data() {
    QTest::addColumn<QString>("profil");
    QTest::addColumn<bool>("shown");
    QTest::newRow("doctor") << "MEDECIN" << true;
    QTest::newRow("secretary") << "SECRETAIRE" << false;
    QTest::newRow("assistant") << "ASSISTANT" << false;
    // Profile comparison is case-sensitive: "medecin" hides the toolbar like any profile other
    // than MEDECIN.
    QTest::newRow("letter case counts") << "medecin" << false;
}

void TestReglement::toolbarByProfile() {
    QFETCH(QString, profil);
    QFETCH(bool, shown);
    open({2, "1/2026", true}, profil);
    // Add, delete and new-article buttons are shown only for the doctor profile.
    for (const char* name : {"rztb_Ajouter", "rztb_Supprimer", "rztb_Nouvel_Article"})
        QCOMPARE(widget<QToolButton>(name)->isVisible(), shown);
    // Every profile appends lines with the navigator.
    auto* navigator = widget<Nav>("cxDBNavigator_Reg");
    QVERIFY(navigator->isVisible());
    QVERIFY(navigator->click(Nav::Append));
    // A line with no designation is still stored. It is tied to the bill the window is showing,
    // and the total box becomes 800.
    QVERIFY(window_->lines()->setValue("MONTANT_REGLE", 800.0));
    QVERIFY(navigator->click(Nav::Post));
    QCOMPARE(sqlValue(desk_.sql(), "SELECT CODE_SUIVI_REG FROM TB_REGLEMENT").toInt(),
             window_->followUps()->value("CODE_SUIVI_REG").toInt());
    QCOMPARE(box("lbledt_Total")->text(), QString("800"));
}

void TestReglement::historyClick_data() {
    // true: the window was opened from the consultation window and stays on its own consultation's
    // bill; false: opened from the payments list, a history click switches bills.
    QTest::addColumn<bool>("consultationOnly");
    // Boxes after clicking consultation 1's row.
    QTest::addColumn<QStringList>("shown");
    // Current line designation after that click.
    QTest::addColumn<QString>("line");
    // Another consultation's bill is not this window's: the boxes stay on the bill shown.
    QTest::newRow("from the consultation window")
        << true << QStringList{"1500", "500", "-1000"} << "AUSCULTATION";
    // Consultation 1's bill is 1000 total and 1000 paid, balance 0, with its ECHO line.
    QTest::newRow("from the payments list") << false << QStringList{"1000", "1000", "0"} << "ECHO";
}

void TestReglement::historyClick() {
    QFETCH(bool, consultationOnly);
    QFETCH(QStringList, shown);
    QFETCH(QString, line);
    // Bills 10 and 11 belong to patient 1 (consultations 1 and 2); bill 12 belongs to patient 2
    // and must not appear in this patient's history.
    addFollowUp(10, 1, "1/2026", 1000.0, 1000.0, 0.0, QDate(2026, 3, 1));
    addLine(10, "ECHO", 1000);
    addFollowUp(11, 2, "1/2026", 1500.0, 500.0, -1000.0);
    addLine(11, "AUSCULTATION", 1500);
    addFollowUp(12, 3, "2/2026", 700.0, 0.0, -700.0);
    open({2, "1/2026", consultationOnly});
    QCOMPARE(boxes(), (QStringList{"1500", "500", "-1000"}));

    // Second tab, the patient's bill history.
    widget<QTabWidget>("cxPageControl_Reg")->setCurrentIndex(1);
    QCOMPARE(window_->history()->recordCount(), 2);
    auto* history = widget<ui::DataGrid>("cxGrid2");
    // Footer sums over the two bills of patient 1: totals 1000 + 1500 = 2500, payments 1000 + 500
    // = 1500, balances 0 - 1000 = -1000. QTRY waits for the footer to be filled.
    QTRY_COMPARE(history->footerText("TOTAL"), QString("2500"));
    QCOMPARE(history->footerText("VERSEMENT"), QString("1500"));
    QCOMPARE(history->footerText("SOLDE"), QString("-1000"));

    clickHistoryRowOf(1);
    QCOMPARE(boxes(), shown);
    QCOMPARE(window_->lines()->value("DESIGNATION").toString(), line);
    // Clicking back on the window's own consultation shows its bill again.
    clickHistoryRowOf(2);
    QCOMPARE(boxes(), (QStringList{"1500", "500", "-1000"}));
}

// A history click never drops a typed payment without a question, nor shows figures that are
// not the bill's.
void TestReglement::historyClickWithATypedPayment_data() {
    QTest::addColumn<bool>("consultationOnly");
    QTest::addColumn<QString>("answer"); // empty: no question
    // Consultation whose bill is current after the click: 1 if the window switched, 2 if it
    // stayed.
    QTest::addColumn<int>("current");    // the consultation billed afterwards
    QTest::addColumn<QStringList>("shown");
    // Consultation 2's stored figures after the click: "||" unless the typed payment was stored
    // first.
    QTest::addColumn<QString>("stored");
    // From the consultation window no question is asked and nothing changes.
    QTest::newRow("another consultation's bill, from its consultation")
        << true << "" << 2 << QStringList{"1500", "1000", "-500"} << "||";
    // "Oui" stores 1500 total, 1000 paid, -500 balance before switching to bill 1; "Non" switches
    // and drops them; "Annuler" stays without storing.
    QTest::newRow("another bill: stored first")
        << false << "Oui" << 1 << QStringList{"1000", "1000", "0"} << "1500|1000|-500";
    QTest::newRow("another bill: typed dropped")
        << false << "Non" << 1 << QStringList{"1000", "1000", "0"} << "||";
    QTest::newRow("another bill: stay")
        << false << "Annuler" << 2 << QStringList{"1500", "1000", "-500"} << "||";
}

void TestReglement::historyClickWithATypedPayment() {
    QFETCH(bool, consultationOnly);
    QFETCH(QString, answer);
    QFETCH(int, current);
    QFETCH(QStringList, shown);
    QFETCH(QString, stored);
    addFollowUp(10, 1, "1/2026", 1000.0, 1000.0, 0.0, QDate(2026, 3, 1));
    // Consultation 2 has no bill, so opening creates one with null figures. The line and the
    // payment below are shown but not yet stored.
    open({2, "1/2026", consultationOnly});
    addLineInWindow("AUSCULTATION", 1500);
    typePayment("1000");
    widget<QTabWidget>("cxPageControl_Reg")->setCurrentIndex(1);
    ModalAnswerer answers;
    if (!answer.isEmpty())
        answers.answer(answer);
    // Clicks bill 1's row in the history tab selected just above.
    clickHistoryRowOf(1);
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.seen().size(), answer.isEmpty() ? 0 : 1);
    QCOMPARE(boxes(), shown);
    QCOMPARE(window_->followUps()->value("CODE_CONSULTATION").toInt(), current);
    QCOMPARE(this->stored(2), stored);
    // The window stayed on consultation 2 with the typed figures still shown.
    if (current == 2) {
        // What stays typed is stored by "Fermer" as shown, never as zeros.
        widget<QPushButton>("RzButton_Close")->click();
        QCOMPARE(this->stored(2), QString("1500|1000|-500"));
    }
}

void TestReglement::nouvelArticle() {
    // The temporary folder is made the current directory so that a write to the current directory
    // would show up at folder/Vireon.ini, which the end of the test checks is absent.
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // A data folder of this test's own: the article written there stays with it.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // Points the user data location into the temporary folder; the previous value is kept and put
    // back at the end, as is the current directory.
    qputenv("XDG_DATA_HOME", folder.filePath("data").toUtf8());
    const QString written = folder.filePath("data/Vireon/Vireon.ini");
    QString confirmation;
    // Runs one new-article round. The first modal is the input dialog, checked and filled with the
    // typed text; the second is the confirmation, answered with confirm. The confirmation text,
    // after the '|' of its entry, is kept for the checks.
    const auto newArticle = [&](const QString& typed, const QString& confirm) {
        ModalAnswerer answers;
        answers.act([typed](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Nouvel Article"));
            QCOMPARE(dialog->labelText(), QString("Article"));
            auto* edit = dialog->findChild<QLineEdit*>();
            // The dialog opens with its prompt text selected, so the keys typed replace it.
            QCOMPARE(edit->selectedText(), QString("Saisisez un nouvel article"));
            QTest::keyClicks(edit, typed);
            dialog->accept();
        });
        answers.answer(confirm);
        QTest::mouseClick(widget<QToolButton>("rztb_Nouvel_Article"), Qt::LeftButton);
        QCOMPARE(answers.pending(), 0);
        confirmation = answers.seen().value(1).section('|', 1);
    };

    open({2, "1/2026", true});
    // Designations read at opening, in sorted order.
    QCOMPARE(window_->designations(),
             (QStringList{"AUSCULTATION", "Autre", "ECHO", "RADIO", "SCANNER"}));
    // "Annuler" at the confirmation: the article is announced in capitals but nothing is written.
    newArticle("radio thorax", "Annuler");
    QCOMPARE(confirmation, QString("Le nouvel article est <RADIO THORAX>"));
    QVERIFY(!QFile::exists(written));
    newArticle("radio thorax", "OK");
    QCOMPARE(confirmation, QString("Le nouvel article est <RADIO THORAX>"));
    // With "OK" the article is written under the Article key of the user's ini file.
    QCOMPARE(QSettings(written, QSettings::IniFormat).value("Article/Article").toString(),
             QString("RADIO THORAX"));
    // The window's designation list is read at opening, so the new article only appears after
    // reopening.
    QVERIFY(!window_->designations().contains("RADIO THORAX")); // from the next opening on

    window_.reset();
    open({2, "1/2026", true});
    QCOMPARE(window_->designations(),
             (QStringList{"AUSCULTATION", "Autre", "ECHO", "RADIO", "RADIO THORAX", "SCANNER"}));
    // A second new article replaces the first, since both are written under the same single key:
    // IRM appears and RADIO THORAX is gone.
    newArticle("irm", "OK");
    window_.reset();
    open({2, "1/2026", true});
    QVERIFY(window_->designations().contains("IRM"));
    QVERIFY(!window_->designations().contains("RADIO THORAX"));
    window_.reset();
    // The user's copy is written, never the current directory.
    QVERIFY(!QFile::exists(folder.filePath("Vireon.ini")));
    qputenv("XDG_DATA_HOME", dataHome);
    QDir::setCurrent(before);
}

// The bill being open here while another workstation records a payment: "Valider" here
// refuses rather than overwrite it; re-read, the boxes show what the other stored.
void TestReglement::anotherWorkstationsPaymentIsNotOverwritten_data() {
    // Reply to the question raised when "Valider" finds the bill changed elsewhere.
    QTest::addColumn<QString>("answer");
    // Non keeps the typed 1000 shown with balance -500; Oui re-reads the stored 1500 and 0.
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("kept as typed") << "Non" << QStringList{"1500", "1000", "-500"};
    QTest::newRow("re-read") << "Oui" << QStringList{"1500", "1500", "0"};
}

void TestReglement::anotherWorkstationsPaymentIsNotOverwritten() {
    QFETCH(QString, answer);
    QFETCH(QStringList, shown);
    // A second connection needs the Server engine; the Embedded database set up by init is
    // replaced.
    setUp(TestDatabase::Server);
    addFollowUp(10, 2, "1/2026", 1500.0, 0.0, -1500.0);
    addLine(10, "AUSCULTATION", 1500);
    std::unique_ptr<db::Connection> other = desk_.database().connect("other");
    QVERIFY(other->isOpen());
    // Opened in the payments-list context on bill 10, which is stored as 1500 total with nothing
    // paid.
    open({2, "1/2026", false});
    // The other connection stores a full payment after the window has read the bill.
    VERIFY_SQL(other->handle(),
               "UPDATE TB_SUIVI_REG SET VERSEMENT = 1500, SOLDE = 0 WHERE CODE_SUIVI_REG = 10");
    typePayment("1000");
    ModalAnswerer answers;
    answers.answer(answer);
    // "Valider" refuses with a message saying the bill was changed or deleted by another
    // workstation. The other connection's figures stay stored whatever the reply.
    widget<QPushButton>("RzDialogButtons1_OK")->click();
    QCOMPARE(answers.pending(), 0);
    QVERIFY(answers.seen().value(0).contains("modifié ou supprimé par un autre poste"));
    QCOMPARE(stored(2), QString("1500|1500|0"));
    QCOMPARE(boxes(), shown);
    if (answer == "Oui") {
        // What is shown now is what is stored: a second "Valider" changes nothing.
        widget<QPushButton>("RzDialogButtons1_OK")->click();
        QCOMPARE(stored(2), QString("1500|1500|0"));
    }
}

// Another workstation's store reaches the boxes of a bill open here with nothing typed.
void TestReglement::anotherWorkstationsStoreReachesTheBoxes() {
    // Server engine for the second connection, as in the previous test.
    setUp(TestDatabase::Server);
    addFollowUp(10, 2, "1/2026", 1500.0, 0.0, -1500.0);
    addLine(10, "AUSCULTATION", 1500);
    std::unique_ptr<db::Connection> other = desk_.database().connect("other");
    QVERIFY(other->isOpen());
    open({2, "1/2026", true});
    VERIFY_SQL(other->handle(),
               "UPDATE TB_SUIVI_REG SET VERSEMENT = 1200, SOLDE = -300 WHERE CODE_SUIVI_REG = 10");
    // Nothing is typed here, so the other workstation's payment of 1200 reaches the boxes on its
    // own, with balance 1200 - 1500 = -300. The wait is up to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(boxes(), (QStringList{"1500", "1200", "-300"}), 10000);

    // The payment selected to be typed over while another store arrives that leaves it as it
    // was: the selection stays, and the figure typed replaces the payment.
    auto* paid = widget<QLineEdit>("lbledt_Versement");
    paid->setFocus();
    paid->selectAll();
    // Writes the total unchanged and changes only the line's designation, so the figures arriving
    // do not differ from those shown.
    VERIFY_SQL(other->handle(), "UPDATE TB_SUIVI_REG SET TOTAL = 1500 WHERE CODE_SUIVI_REG = 10");
    VERIFY_SQL(other->handle(), "UPDATE TB_REGLEMENT SET DESIGNATION = 'CONSULTATION' WHERE "
                                "CODE_SUIVI_REG = 10");
    // Waiting for the changed designation in the lines data set proves this second store has
    // reached the window before the selection is checked.
    QTRY_COMPARE_WITH_TIMEOUT(
        window_->findChild<db::DataSet*>("IBCTable_Reg")->valueAt(0, "DESIGNATION").toString(),
        QString("CONSULTATION"), 10000);
    QVERIFY(paid->hasSelectedText());
    // The typed figure replaces the whole selected payment.
    QTest::keyClicks(paid, "1500");
    QCOMPARE(paid->text(), QString("1500"));
}

// --- the payments page ------------------------------------------------------------------

QStringList TestReglement::payment(int consultation) {
    // Grouped tree of the payments page. Top-level rows are the patient groups and their children
    // are the bills.
    auto* tree = desk_.window()->findChild<ui::DataGrid*>("cxGrid2")->groupedView();
    db::DataSet* query = desk_.window()->IBCQuery_PPT();
    QAbstractItemModel* model = tree->model();
    for (int group = 0; group < model->rowCount(); ++group) {
        const QModelIndex parent = model->index(group, 0);
        for (int row = 0; row < model->rowCount(parent); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                // Texts are taken through the delegate's displayText, so they are the figures as
                // shown, not the raw model values.
                cells << static_cast<QStyledItemDelegate*>(tree->itemDelegateForIndex(index))
                             ->displayText(index.data(), QLocale());
            }
            // Columns: PRENOM, AGE, DATE CONSULTATION, DATE REGLEMENT, TOTAL, VERSEMENT,
            // SOLDE, CODE_PATIENT, CODE_CONSULTATION, NOM.
            if (cells.value(8) == QString::number(consultation))
                return QStringList{model->index(group, 0).data().toString()} + cells.mid(4, 3);
        }
    }
    Q_UNUSED(query);
    return {};
}

QStringList TestReglement::overviewFooter() {
    // Footer of the payments page grid, found in the main window rather than in a billing window.
    auto* grid = desk_.window()->findChild<ui::DataGrid*>("cxGrid2");
    return {grid->footerText("TOTAL"), grid->footerText("VERSEMENT"), grid->footerText("SOLDE")};
}

void TestReglement::paymentsOverview() {
    // Three bills on three different days: two for DUPONT, one for MARTIN, hence two groups.
    addFollowUp(10, 1, "1/2026", 1500.0, 1000.0, -500.0, QDate(2026, 3, 1));
    addFollowUp(11, 2, "1/2026", 2000.0, 2000.0, 0.0, kToday);
    addFollowUp(12, 3, "2/2026", 700.0, 0.0, -700.0, QDate(2026, 2, 20));
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    auto* grid = desk_.widget<ui::DataGrid>("cxGrid2");
    QVERIFY(!grid->isEmptyTextShown());
    QTreeView* tree = grid->groupedView();
    QVERIFY(tree->isVisible());
    QCOMPARE(tree->model()->rowCount(), 2);
    QCOMPARE(payment(1), (QStringList{"NOM : DUPONT", "1500", "1000", "-500"}));
    QCOMPARE(payment(2), (QStringList{"NOM : DUPONT", "2000", "2000", "0"}));
    QCOMPARE(payment(3), (QStringList{"NOM : MARTIN", "700", "0", "-700"}));
    // Footer sums: 1500 + 2000 + 700 = 4200, 1000 + 2000 + 0 = 3000, -500 + 0 - 700 = -1200.
    QTRY_COMPARE(overviewFooter(), (QStringList{"4200", "3000", "-1200"}));
    // CODE_CONSULTATION and NOM columns are hidden; the name shows as the group label instead.
    for (int hidden : {8, 9})
        QVERIFY(tree->isColumnHidden(hidden));
    QCOMPARE(tree->model()->headerData(4, Qt::Horizontal).toString(), QString("TOTAL (DA)"));

    // The takings are the journal's: every payment here was stored today, whatever its
    // bill's date.
    auto* page = desk_.window()->findChild<PaymentsPage*>();
    // Takings are compared in integer units of Amount::kScale per unit of money.
    QCOMPARE(page->dayTakings().units(), 3000 * Amount::kScale);
    QCOMPARE(page->monthTakings().units(), 3000 * Amount::kScale);

    // Another bill, then "Rafraichir les données".
    addFollowUp(13, 3, "2/2026", 300.0, 300.0, 0.0, kToday);
    desk_.click("RzToolButton1");
    QTRY_COMPARE(overviewFooter(), (QStringList{"4500", "3300", "-1200"}));
    QCOMPARE(page->dayTakings().units(), 3300 * Amount::kScale);
}

void TestReglement::paymentsOverviewEmpty() {
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    auto* grid = desk_.widget<ui::DataGrid>("cxGrid2");
    // With no bill at all the grid shows its empty text instead of groups.
    QVERIFY(grid->isEmptyTextShown());
    QCOMPARE(grid->emptyText(), QString("Pas de données"));
    QCOMPARE(desk_.widget<QToolButton>("RzToolButton1")->toolTip(),
             QString("Rafraichir les données"));
}

void TestReglement::doubleClickBillsAndFermerRefreshesTheList() {
    addFollowUp(10, 1, "1/2026", 1500.0, 1000.0, -500.0, QDate(2026, 3, 1));
    addLine(10, "AUSCULTATION", 1500);
    addFollowUp(11, 2, "1/2026", 2000.0, 2000.0, 0.0, kToday);
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    QTreeView* tree = desk_.widget<ui::DataGrid>("cxGrid2")->groupedView();
    // First group, DUPONT, the patient of bills 10 and 11. The loop picks the TOTAL cell of the
    // row whose consultation code, column 8, is 1.
    const QModelIndex group = tree->model()->index(0, 0);
    QModelIndex first;
    for (int row = 0; row < tree->model()->rowCount(group); ++row)
        if (tree->model()->index(row, 8, group).data().toInt() == 1)
            first = tree->model()->index(row, 4, group);
    QVERIFY(first.isValid());

    QStringList seen;
    ModalAnswerer answers;
    // Runs when the double click opens the billing window modally. It records the number of bills
    // the window sees and the current consultation, types a payment of 1500, arms "Oui" for the
    // closing question and clicks Fermer.
    answers.act([&](QWidget* modal) {
        auto* window = qobject_cast<Tfm_Reglement*>(modal);
        QVERIFY(window);
        seen << QString::number(window->followUps()->recordCount())
             << window->followUps()->value("CODE_CONSULTATION").toString();
        findWidget<QLineEdit>(window, "lbledt_Versement")->setText("1500");
        answers.answer("Oui");
        findWidget<QPushButton>(window, "RzButton_Close")->click();
    });
    const QRect cell = tree->visualRect(first);
    // A single click selects the row before the double click opens it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(answers.pending(), 0);
    // From the list the window sees both of the patient's bills, and the one double-clicked is
    // current.
    QCOMPARE(seen, (QStringList{"2", "1"}));
    QCOMPARE(stored(1), QString("1500|1500|0"));
    // Closing the billing window brings the list up to date with the stored payment.
    QCOMPARE(payment(1), (QStringList{"NOM : DUPONT", "1500", "1500", "0"}));
}

void TestReglement::anotherWorkstationsBillRefreshesTheList() {
    setUp(TestDatabase::Server);
    addFollowUp(10, 1, "1/2026", 1500.0, 1000.0, -500.0, QDate(2026, 3, 1));
    std::unique_ptr<db::Connection> other = desk_.database().connect("other");
    QVERIFY(other->isOpen());
    // Any profile that reaches the page gets the update; this test uses the secretary.
    desk_.logIn("SECRETAIRE", "SECRETAIRE");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    QTRY_COMPARE(overviewFooter(), (QStringList{"1500", "1000", "-500"}));
    VERIFY_SQL(other->handle(),
               "UPDATE TB_SUIVI_REG SET VERSEMENT = 1500, SOLDE = 0 WHERE CODE_SUIVI_REG = 10");
    // The other connection's change reaches the list without a click, within 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(overviewFooter(), (QStringList{"1500", "1500", "0"}), 10000);
}

void TestReglement::consultationWindowBillsItsConsultation() {
    desk_.addUser("DOCTEUR", "pw", "MEDECIN");
    desk_.logIn("DOCTEUR", "MEDECIN");
    // Selects patient 1/2026 so the window that F1 opens works on that patient.
    QVERIFY(desk_.module()->IBCTable_Patient->locate("CODE_PATIENT", "1/2026"));
    QStringList seen;
    ModalAnswerer answers;
    // Runs when F1 opens the consultation window modally. A nested handler is armed for the
    // billing window that the "Réglement" button then opens, and the consultation window is closed
    // once that returns.
    answers.act([&](QWidget* modal) {
        auto* consultation = qobject_cast<Tfm_Auscultation*>(modal);
        QVERIFY(consultation);
        // The window opens on the latest consultation.
        QTRY_COMPARE(consultation->consultations()->value("CODE_CONSULTATION").toInt(), 2);
        // From a consultation the billing window sees one bill: consultation 2 of patient 1/2026,
        // with the doctor's toolbar shown.
        answers.act([&](QWidget* billing) {
            auto* window = qobject_cast<Tfm_Reglement*>(billing);
            QVERIFY(window);
            seen << QString::number(window->followUps()->recordCount())
                 << window->followUps()->value("CODE_CONSULTATION").toString()
                 << window->codePatient()
                 << QString::number(findWidget<QToolButton>(window, "rztb_Ajouter")->isVisible());
            findWidget<QPushButton>(window, "RzButton_Close")->click();
        });
        auto* button = findWidget<QPushButton>(consultation, "btnReglement");
        QCOMPARE(button->text(), QString("Réglement"));
        button->click();
        consultation->close();
    });
    QTest::keyClick(desk_.window(), Qt::Key_F1);
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(seen, (QStringList{"1", "2", "1/2026", "1"}));
    // Closing a bill created at opening with nothing typed stores zeros rather than leaving the
    // figures null.
    QCOMPARE(stored(2), QString("0|0|0"));
}

VIREON_TEST_MAIN(TestReglement)
#include "tst_reglement.moc"
