/*
 * Drives the medicines catalogue window, Tfm_Medicaments, opened over the fixture's main window on
 * its shared connection, with TB_DCI seeded through SQL. Tests type in the search box, press
 * Return and click the navigator's buttons. They then check the rows of the window's data set
 * through listed(), the status count, the height of the splitter's first pane and the table
 * itself. Modal boxes are answered ahead of time by a ModalAnswerer. The last test uses a second
 * connection to show that the window's edits stay inside a transaction on the fixture's connection
 * until the window closes.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "db/DataSet.h"
#include "db/Sql.h"
#include "management/Tfm_Medicaments.h"
#include "ui/DataGrid.h"
#include "ui/DbLineEdit.h"
#include "ui/Navigator.h"
#include "ui/Ribbon.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QSqlQuery>
#include <QToolButton>

namespace {

using Nav = ui::Navigator;

// Four names in capitals and one in small letters, plus a quote in L'ARGININE. Every name except
// L'ARGININE starts with "DOL" in some case.
const QStringList kCatalogue{"DOLIPRANE 1G", "DOLIPRANE 500MG", "DOLIRHUME", "doliprane enfant",
                             "L'ARGININE"};

} // namespace

// The medicines catalogue on the front desk's connection: its search box, counts, additions
// and deletions, and what reaches the database when.
class TestMedicaments : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void mainWindowOpensTheCatalogue();
    void searchAsTyped_data();
    void searchAsTyped();
    void count_data();
    void count();
    void enterOnAnUnknownNameOpensThePaneOnIt();
    void enterAddsNothingOtherwise_data();
    void enterAddsNothingOtherwise();
    void navigatorInsertOpensThePaneUntilStored();
    void deleteAsksAboutTheSelectedMedicine_data();
    void deleteAsksAboutTheSelectedMedicine();
    void changesJoinTheSharedTransactionUntilClosed();

private:
    void addMedicines(const QStringList& names);
    void openWindow();
    QStringList listed() const;
    // The splitter's first size, 0 while the edit pane is collapsed.
    int paneHeight() { return widget<QSplitter>("RzSplitter1")->sizes().value(0); }
    // Counts rows by name on the fixture's own connection, which sees its uncommitted changes.
    int stored(const QString& name) {
        return sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_DCI WHERE NOM_COMMERCIAL = :n",
                        {{"n", name}})
            .toInt();
    }
    template <typename T> T* widget(const char* name) { return findWidget<T>(window_.get(), name); }
    QLineEdit* search() { return widget<QLineEdit>("RzEdit_Search"); }
    Nav* navigator() { return widget<Nav>("RzDBNavigator1"); }

    FrontDeskFixture desk_;
    std::unique_ptr<Tfm_Medicaments> window_;
};

void TestMedicaments::init() {
    desk_.setUp();
}

void TestMedicaments::cleanup() {
    // The window goes before the fixture that owns its connection.
    window_.reset();
    desk_.tearDown();
}

void TestMedicaments::addMedicines(const QStringList& names) {
    for (const QString& name : names)
        VERIFY_SQL(desk_.sql(),
                   "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) VALUES (:n, 'PARACETAMOL')",
                   {"n", name});
}

void TestMedicaments::openWindow() {
    // The fixture's main window is passed as the second argument.
    window_ = std::make_unique<Tfm_Medicaments>(desk_.module(), desk_.window());
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Making the window active lets the focus checks below see its widgets.
    QApplication::setActiveWindow(window_.get());
    // The data set must be open before listed() reads its rows.
    QVERIFY(window_->medicaments()->isActive());
}

// Reads the data set's rows in order, that is, what the search currently lists.
QStringList TestMedicaments::listed() const {
    db::DataSet* set = window_->medicaments();
    QStringList names;
    for (int row = 0; row < set->recordCount(); ++row)
        names << set->valueAt(row, "NOM_COMMERCIAL").toString();
    return names;
}

// Reaches the catalogue from the main window: log in, select the medicines tab of the ribbon,
// click its button. The callback checks the modal's type and closes it, and the title recorded
// before the bar is "Interface Medicaments".
void TestMedicaments::mainWindowOpensTheCatalogue() {
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.widget<ui::Ribbon>("dxRibbon_Menu_principal")
        ->setCurrentRibbonTab("dxRibbon1Tab_Medicament");
    ModalAnswerer answers;
    answers.act([](QWidget* modal) {
        QVERIFY(qobject_cast<Tfm_Medicaments*>(modal));
        modal->close();
    });
    desk_.click("dxBarLargeButton_Liste_Medicament");
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.seen().value(0).section('|', 0, 0), QString("Interface Medicaments"));
}

void TestMedicaments::searchAsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("found");

    // The box writes capitals, so a name stored in small letters is never found.
    QTest::newRow("three letters")
        << "dol"
        << "DOL" << QStringList{"DOLIPRANE 1G", "DOLIPRANE 500MG", "DOLIRHUME"};
    QTest::newRow("quote") << "l'a"
                           << "L'A" << QStringList{"L'ARGININE"};
    QTest::newRow("no prefix") << "rhume"
                               << "RHUME" << QStringList{};
}

void TestMedicaments::searchAsTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, found);
    addMedicines(kCatalogue);
    openWindow();
    // Capitals sort before small letters here, so "L'ARGININE" comes before "doliprane enfant".
    QCOMPARE(listed(), (QStringList{"DOLIPRANE 1G", "DOLIPRANE 500MG", "DOLIRHUME", "L'ARGININE",
                                    "doliprane enfant"}));
    // The search box has the focus as soon as the window opens.
    QCOMPARE(QApplication::focusWidget(), search());
    QTest::keyClicks(search(), typed);
    QCOMPARE(search()->text(), shown);
    // "RHUME" finds nothing although DOLIRHUME contains it, so the search matches from the start
    // of the name.
    QCOMPARE(listed(), found);
    auto* grid = widget<ui::DataGrid>("cxGrid1");
    // The grid shows its empty text exactly when the search finds nothing.
    QCOMPARE(grid->isEmptyTextShown(), found.isEmpty());
    QCOMPARE(grid->emptyText(), QString("Pas de médicaments"));
    // Emptied again, the box lists everything.
    search()->clear();
    QCOMPARE(listed().size(), kCatalogue.size());
}

void TestMedicaments::count_data() {
    QTest::addColumn<int>("medicines");
    QTest::addColumn<QString>("pane");

    // The singular form is used for 0 and 1, the plural only from 2.
    QTest::newRow("none") << 0 << "0 médicament enregistré";
    QTest::newRow("one") << 1 << "1 médicament enregistré";
    QTest::newRow("two") << 2 << "2 médicament(s) enregistré(s)";
}

void TestMedicaments::count() {
    QFETCH(int, medicines);
    QFETCH(QString, pane);
    // mid(0, medicines) seeds the first 0, 1 or 2 names. ZOMIG is always added and never matches
    // "D"; for one medicine the table holds two rows but the label reads "1 médicament
    // enregistré".
    addMedicines(QStringList{"DOLIPRANE 1G", "DOLIPRANE 500MG"}.mid(0, medicines));
    addMedicines({"ZOMIG"});
    openWindow();
    // The count follows what the search lists, not the table.
    QTest::keyClicks(search(), "D");
    QCOMPARE(widget<QLabel>("RzStatusPane_Medicaments")->text(), pane);
}

// Return on a name that is not found asks whether to add it. "Oui" starts a row with the name in
// capitals and opens the pane to a quarter of the window's height, give or take a pixel for
// rounding.
void TestMedicaments::enterOnAnUnknownNameOpensThePaneOnIt() {
    addMedicines({"DOLIPRANE 1G"});
    openWindow();
    QCOMPARE(paneHeight(), 0);
    QTest::keyClicks(search(), "zyrtec");
    ModalAnswerer answers;
    answers.answer("Oui");
    QTest::keyClick(search(), Qt::Key_Return);
    QCOMPARE(answers.seen(),
             QStringList{"Confirmer|ZYRTEC n'existe pas dans la table des médicaments, Voulez-vous "
                         "l'ajouter ?"});
    QCOMPARE(window_->medicaments()->state(), db::DataSetState::Insert);
    QCOMPARE(widget<ui::DbLineEdit>("cxDBTextEdit_NOM")->text(), QString("ZYRTEC"));
    // The box took the activation; the window has it back on the DCI box.
    QCOMPARE(window_->focusWidget(), widget<QWidget>("cxDBTextEdit2"));
    QVERIFY2(qAbs(paneHeight() - window_->height() / 4) <= 1,
             qPrintable(QString::number(paneHeight())));

    QTest::keyClicks(widget<ui::DbLineEdit>("cxDBTextEdit2"), "cetirizine");
    // Posting stores the row and collapses the pane. "cetirizine" is stored in capitals, and only
    // ZYRTEC is listed because the search box still holds that name.
    QVERIFY(navigator()->click(Nav::Post));
    QCOMPARE(paneHeight(), 0);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT DCI FROM TB_DCI WHERE NOM_COMMERCIAL = 'ZYRTEC'"),
             QVariant("CETIRIZINE"));
    QCOMPARE(listed(), QStringList{"ZYRTEC"});
}

void TestMedicaments::enterAddsNothingOtherwise_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("asked");

    QTest::newRow("answered no") << "ZYRTEC" << true;
    // "DOLI" lists a row, so Return asks nothing.
    QTest::newRow("the list has rows") << "DOLI" << false;
    QTest::newRow("empty text") << "" << false;
}

void TestMedicaments::enterAddsNothingOtherwise() {
    QFETCH(QString, typed);
    QFETCH(bool, asked);
    addMedicines({"DOLIPRANE 1G"});
    openWindow();
    QTest::keyClicks(search(), typed);
    ModalAnswerer answers;
    answers.answer("Non");
    QTest::keyClick(search(), Qt::Key_Return);
    // One answer still pending means no box was shown at all.
    QCOMPARE(answers.pending(), asked ? 0 : 1);
    QCOMPARE(window_->medicaments()->state(), db::DataSetState::Browse);
    QCOMPARE(paneHeight(), 0);
}

// Insert opens the pane and puts the focus on the name. Only the DCI is typed, so Post is refused
// with a message about NOM_COMMERCIAL, "OK" dismisses it, and Cancel collapses the pane.
void TestMedicaments::navigatorInsertOpensThePaneUntilStored() {
    openWindow();
    QVERIFY(navigator()->click(Nav::Insert));
    QVERIFY(paneHeight() > 0);
    QCOMPARE(QApplication::focusWidget(), widget<QWidget>("cxDBTextEdit_NOM"));
    // A refused store keeps the pane open on what was typed.
    QTest::keyClicks(widget<ui::DbLineEdit>("cxDBTextEdit2"), "ibuprofene");
    ModalAnswerer answers;
    answers.answer("OK");
    QVERIFY(!navigator()->click(Nav::Post));
    QCOMPARE(answers.seen().value(0),
             QString("Vireon|Le champ 'NOM_COMMERCIAL' doit avoir une valeur."));
    QVERIFY(paneHeight() > 0);
    QVERIFY(navigator()->click(Nav::Cancel));
    QCOMPARE(paneHeight(), 0);
    QCOMPARE(widget<QLabel>("RzStatusPane_Medicaments")->text(),
             QString("0 médicament enregistré"));
}

void TestMedicaments::deleteAsksAboutTheSelectedMedicine_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("searchAfter");

    // "Non" keeps the whole catalogue and leaves "DOLI" in the box; "Oui" removes DOLIPRANE 500MG
    // and empties the box.
    QTest::newRow("no") << "Non" << kCatalogue << "DOLI";
    QStringList rest = kCatalogue;
    rest.removeOne("DOLIPRANE 500MG");
    QTest::newRow("yes") << "Oui" << rest << "";
}

void TestMedicaments::deleteAsksAboutTheSelectedMedicine() {
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    QFETCH(QString, searchAfter);
    addMedicines(kCatalogue);
    openWindow();
    // "doli" shows as DOLI and lists three rows; Next moves from DOLIPRANE 1G to DOLIPRANE 500MG,
    // the row the question names.
    QTest::keyClicks(search(), "doli");
    QVERIFY(navigator()->click(Nav::Next));
    ModalAnswerer answers;
    answers.answer(answer);
    navigator()->click(Nav::Delete);
    QCOMPARE(answers.seen(), QStringList{"Informations|Supprimez [DOLIPRANE 500MG] ?"});
    QStringList names;
    QSqlQuery query(desk_.sql());
    QVERIFY(query.exec("SELECT NOM_COMMERCIAL FROM TB_DCI"));
    while (query.next())
        names << query.value(0).toString();
    // Both lists are sorted because the query has no ORDER BY.
    names.sort();
    left.sort();
    QCOMPARE(names, left);
    QCOMPARE(search()->text(), searchAfter);
    // A cleared box lists every medicine left.
    QCOMPARE(listed().size(), searchAfter.isEmpty() ? left.size() : 3);
}

// Inserts ZYRTEC and deletes ASPEGIC, the first row in sort order, then compares what the
// fixture's connection and a second connection see before and after closing.
void TestMedicaments::changesJoinTheSharedTransactionUntilClosed() {
    addMedicines({"DOLIPRANE 1G", "ASPEGIC"});
    // A separate connection named "other", standing for another workstation.
    std::unique_ptr<db::Connection> other = desk_.database().connect("other");
    const auto seenElsewhere = [&](const QString& name) {
        return sqlValue(other->handle(), "SELECT COUNT(*) FROM TB_DCI WHERE NOM_COMMERCIAL = :n",
                        {{"n", name}})
            .toInt();
    };
    openWindow();
    QVERIFY(navigator()->click(Nav::Insert));
    QTest::keyClicks(widget<ui::DbLineEdit>("cxDBTextEdit_NOM"), "zyrtec");
    QVERIFY(navigator()->click(Nav::Post));
    QVERIFY(navigator()->click(Nav::First));
    ModalAnswerer answers;
    answers.answer("Oui");
    navigator()->click(Nav::Delete);
    QCOMPARE(answers.seen(), QStringList{"Informations|Supprimez [ASPEGIC] ?"});

    // This workstation sees its changes; the others do not, until the window closes.
    QCOMPARE(stored("ZYRTEC"), 1);
    QCOMPARE(stored("ASPEGIC"), 0);
    QCOMPARE(seenElsewhere("ZYRTEC"), 0);
    QCOMPARE(seenElsewhere("ASPEGIC"), 1);
    // The window's changes stay inside an open transaction on the module's connection.
    QVERIFY(desk_.module()->con_vireon->inTransaction());

    window_->close();
    // Closing the window ends that transaction, and the second connection then sees both changes.
    QVERIFY(!desk_.module()->con_vireon->inTransaction());
    QCOMPARE(seenElsewhere("ZYRTEC"), 1);
    QCOMPARE(seenElsewhere("ASPEGIC"), 0);
    // Closing the connection, as quitting does, keeps them.
    desk_.module()->con_vireon->close();
    QCOMPARE(seenElsewhere("ZYRTEC"), 1);
}

VIREON_TEST_MAIN(TestMedicaments)
#include "tst_medicaments.moc"
