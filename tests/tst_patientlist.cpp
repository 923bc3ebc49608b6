/*
 * Drives the patient list page of the front-desk main window through real key, mouse and
 * context-menu events, then checks the shared patient data set, the grid, the status labels and
 * the window's actions. Before every test function, init fixes the clock, starts collecting stray
 * message boxes, sets up the fixture and inserts eight patients. Afterwards, cleanup tears
 * everything down and fails the test if any box was left unanswered. Data-driven tests pair a
 * _data function with columns read back by QFETCH. Every test logs in first, then usually opens
 * the list page through showList before typing into the search box or clicking the grid.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/StrayBoxes.h"
#include "fixture/TestMain.h"

#include "common/Clock.h"
#include "db/DataSetModel.h"
#include "db/Sql.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// One row for TB_PATIENT; the number is a QVariant so that 5/2017 can be inserted with no number
// at all.
struct Patient {
    QString code;
    QString nom;
    QString prenom;
    QVariant securiteSociale;
};

// Registration order is the list's order.
const QList<Patient> kPatients = {
    {"1/2017", "DUPONT", "JEAN", "180017512345"},
    {"2/2017", "DURAND", "MARIE", "280029312345"},
    {"3/2017", "BERNARD", "PAUL", "175017500001"},
    {"4/2017", "O'BRIEN", "SEAN", "180119900002"},
    {"5/2017", "DE LA FONTAINE", "JEAN", QVariant()},
    {"6/2017", "dumas", "alain", "299999999999"}, // typed before names were capitals
    {"7/2017", "ÉLODIE", "LEA", "265017500003"},
    {"8/2017", "BOUDU", "PIERRE", "190017500004"},
};

// Types text as keys, accents included (QTest::keyClicks takes ASCII only).
void typeText(QWidget* widget, const QString& text) {
    // Each character becomes one click whose key code is its upper-case code point and whose text
    // is the character itself, so "é" is sent as the key for "É" with text "é".
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

} // namespace

// Each private slot is a Qt Test function; desk_ and stray_ are rebuilt around every one of them
// by init and cleanup.
class TestPatientList : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void search_data();
    void search();
    void modeMenuSetsTheModeOnly();
    void enterAndDoubleClickOpenTheFile_data();
    void enterAndDoubleClickOpenTheFile();
    void gridColumnsAndEmptyText();
    void filterRowNarrowsTheGridOnly();
    void contextMenuAndRdvButtonByRole_data();
    void contextMenuAndRdvButtonByRole();
    void searchStoresTheFileBeingTyped();
    void recherche_data();
    void recherche();

private:
    void logIn(const QString& user = "ADMINISTRATEUR", const QString& profil = "ADMINISTRATEUR");
    void showList();
    void chooseMode(const QString& entry);
    QStringList listedCodes() const;
    // The module's shared data set, which the search replaces and the grid shows; listedCodes
    // reads its rows rather than the grid's.
    db::DataSet* patients() const { return desk_.module()->IBCTable_Patient; }
    ui::DataGrid* grid() { return desk_.widget<ui::DataGrid>("cxGrid_Liste_Patient"); }

    // The front-desk fixture: database, module and main window, looked up by object name through
    // widget<T>().
    FrontDeskFixture desk_;
    // Created in init before the fixture, so that boxes raised during setup are collected too.
    std::unique_ptr<StrayBoxes> stray_;
};

void TestPatientList::init() {
    // The clock is fixed before the fixture starts, so every value computed from the current time
    // is the same on each run.
    Clock::set(QDateTime(QDate(2017, 6, 15), QTime(9, 30)));
    stray_ = std::make_unique<StrayBoxes>();
    desk_.setUp();
    // Every patient gets the same sex and birth date; only code, names and number differ, and they
    // are bound as parameters.
    for (const Patient& patient : kPatients)
        VERIFY_SQL(desk_.sql(),
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE, NUM_SECURITE_SOCIAL) "
                   "VALUES (:c, :n, :p, 'MASCULIN', '1980-05-04', :s)",
                   {"c", patient.code}, {"n", patient.nom}, {"p", patient.prenom},
                   {"s", patient.securiteSociale});
}

void TestPatientList::cleanup() {
    // The list is copied before reset destroys the collector, and the check comes last because a
    // failing QVERIFY returns at once and would otherwise skip the teardown and the clock reset.
    const QStringList stray = stray_->seen_;
    desk_.tearDown();
    stray_.reset();
    Clock::reset();
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join('\n')));
}

void TestPatientList::logIn(const QString& user, const QString& profil) {
    desk_.logIn(user, profil);
    // Wider than the test screen, so that no tool bar puts a button out of sight.
    desk_.window()->setWindowState(Qt::WindowNoState);
    desk_.window()->resize(1600, 1000);
    // Makes the main window active so that QApplication::focusWidget reports the widget the list
    // page focuses.
    QApplication::setActiveWindow(desk_.window());
}

void TestPatientList::showList() {
    // Invoked through the click slot, so the button works whether or not it is laid out on screen.
    QMetaObject::invokeMethod(desk_.widget<QToolButton>("dxBarLargeButton_Liste_Patient"), "click");
    QCOMPARE(desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient")->currentIndex(),
             int(Tfm_Main::PageListePatient));
    // Opening the list puts the focus in the search box; tests rely on this for Enter to reach it.
    QCOMPARE(QApplication::focusWidget(), desk_.widget<QWidget>("RzEdit_Search"));
}

// Through the menu as the user opens it: a right-click on the search button.
void TestPatientList::chooseMode(const QString& entry) {
    auto* button = desk_.widget<QToolButton>("btn_Resarch");
    auto* menu = desk_.widget<QMenu>("pm1");
    const QPoint middle = button->rect().center();
    // A right-click at the button's centre, sent directly; this is the route that opens the mode
    // menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, middle, button->mapToGlobal(middle));
    QApplication::sendEvent(button, &event);
    // The menu may appear only after the event loop runs, hence the waiting check.
    QTRY_VERIFY(menu->isVisible());
    QAction* chosen = nullptr;
    // If several entries share the text, the last one wins; none found fails the QVERIFY below.
    for (QAction* action : menu->actions())
        if (action->text() == entry)
            chosen = action;
    QVERIFY(chosen);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    QTRY_VERIFY(!menu->isVisible());
    // The button's text shows the chosen mode, which is what later searches use.
    QCOMPARE(button->text(), entry);
}

QStringList TestPatientList::listedCodes() const {
    QStringList codes;
    // Codes in data-set row order; under the filter row this differs from what the grid shows.
    for (int row = 0; row < patients()->recordCount(); ++row)
        codes << patients()->valueAt(row, "CODE_PATIENT").toString();
    return codes;
}

// --- the search ------------------------------------------------------------------------

void TestPatientList::search_data() {
    // In "letter" mode the typed column holds the side-list entry to click instead of text to
    // type.
    QTest::addColumn<QString>("mode"); // a menu entry, or "letter" for the side list
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");

    const QString name = "Nom patient";
    const QString number = "Numéro de sécurité sociale";
    const QString letter = "letter";
    QStringList all;
    for (const Patient& patient : kPatients)
        all << patient.code;

    QTest::newRow("name as typed or in capitals")
        << name << "du" << QStringList{"1/2017", "2/2017", "6/2017"};
    QTest::newRow("name in capitals") << name << "DU" << QStringList{"1/2017", "2/2017", "6/2017"};
    // Matching is on names as stored, in capitals or not, with accents optional: "élo", "elo" and
    // "ELO" all reach ÉLODIE.
    QTest::newRow("capitals beyond ASCII") << name << "élo" << QStringList{"7/2017"};
    QTest::newRow("accent left out") << name << "elo" << QStringList{"7/2017"};
    QTest::newRow("accent left out, in capitals") << name << "ELO" << QStringList{"7/2017"};
    QTest::newRow("quote") << name << "o'b" << QStringList{"4/2017"};
    // The blank is part of the prefix: "DE " matches "DE LA FONTAINE", while no name has a blank
    // right after "DU".
    QTest::newRow("trailing blank counts") << name << "DE " << QStringList{"5/2017"};
    QTest::newRow("trailing blank, no match") << name << "DU " << QStringList{};
    // Wildcards typed by the user stay wildcards: "%on" finds DUPONT and DE LA FONTAINE, and
    // "%%%%du" adds BOUDU to the three names starting with DU.
    QTest::newRow("percent wildcard") << name << "%on" << QStringList{"1/2017", "5/2017"};
    QTest::newRow("underscore wildcard") << name << "d_r" << QStringList{"2/2017"};
    QTest::newRow("wildcards first")
        << name << "%%%%du" << QStringList{"1/2017", "2/2017", "6/2017", "8/2017"};
    // 31 characters exceed the column; the search must still run, which search() checks through
    // isActive, and find nothing.
    QTest::newRow("longer than the column") << name << QString(31, 'A') << QStringList{};
    QTest::newRow("long run of percent signs") << name << QString(40, '%') << all;
    QTest::newRow("more single wildcards than the column")
        << name << QString(31, '_') << QStringList{};
    QTest::newRow("name box emptied") << name << "<erase>" << all;
    // Number search is by prefix too: "180" matches 180017512345 and 180119900002; with "2%1",
    // 280029312345 and 265017500003 match but 299999999999 holds no 1.
    QTest::newRow("number prefix") << number << "180" << QStringList{"1/2017", "4/2017"};
    QTest::newRow("number wildcard") << number << "2%1" << QStringList{"2/2017", "7/2017"};
    QTest::newRow("number longer than the column") << number << "1800175123451" << QStringList{};
    QTest::newRow("number box emptied") << number << "<erase>" << all;
    QTest::newRow("letter") << letter << "B" << QStringList{"3/2017", "8/2017"};
    // The letter list compares without case or accent, so "D" reaches dumas and "E" reaches
    // ÉLODIE; O'BRIEN is not listed under B.
    QTest::newRow("letter, lower-case names too")
        << letter << "D" << QStringList{"1/2017", "2/2017", "5/2017", "6/2017"};
    QTest::newRow("letter, accented names too") << letter << "E" << QStringList{"7/2017"};
    QTest::newRow("TOUT") << letter << "TOUT" << all;
}

void TestPatientList::search() {
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);

    logIn();
    auto* box = desk_.widget<QLineEdit>("RzEdit_Search");
    if (mode == "letter") {
        // Text typed first proves the side list neither reads nor clears the box; the click alone
        // also switches to the list page, so showList is not called.
        QTest::keyClicks(box, "ZZ"); // the side list neither reads nor clears the box
        auto* letters = desk_.widget<QListWidget>("RzGroup_Recherche");
        // value(0) yields null when the entry is missing, which the QVERIFY turns into a failure.
        QListWidgetItem* item = letters->findItems(typed, Qt::MatchExactly).value(0);
        QVERIFY(item);
        letters->scrollToItem(item);
        QTest::mouseClick(letters->viewport(), Qt::LeftButton, {},
                          letters->visualItemRect(item).center());
        QCOMPARE(desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient")->currentIndex(),
                 int(Tfm_Main::PageListePatient));
        QCOMPARE(box->text(), QString("ZZ"));
    } else {
        showList();
        if (mode != "Nom patient")
            chooseMode(mode);
        if (typed == "<erase>") {
            // "1D" starts no name and no number, so the list shrinks first; two backspaces then
            // empty the box and every patient must come back.
            QTest::keyClicks(box, "1D");
            QVERIFY(patients()->recordCount() < kPatients.size());
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Backspace);
        } else {
            typeText(box, typed);
        }
        // What was typed travels as a parameter, never inside the statement.
        QVERIFY2(!patients()->sql().contains('\''), qPrintable(patients()->sql()));
    }
    // An invalid statement would leave the data set inactive and every later count meaningless.
    QVERIFY2(patients()->isActive(), qPrintable(patients()->lastError()));
    QCOMPARE(listedCodes(), codes);
    QCOMPARE(grid()->model()->rowCount(), codes.size());
    QCOMPARE(grid()->isEmptyTextShown(), codes.isEmpty());
    // Below two the label is singular, so an empty result reads "0 patient inscrit".
    QCOMPARE(desk_.widget<QLabel>("rzstspnSynch_enr")->text(),
             QString(codes.size() < 2 ? "%1 patient inscrit" : "%1 patients inscrits")
                 .arg(codes.size()));
    // Updating needs a current patient, so the action follows whether any row matched, and the
    // current record must be the first match.
    QCOMPARE(desk_.window()->action("Update_Patient")->isEnabled(), !codes.isEmpty());
    if (!codes.isEmpty())
        QCOMPARE(patients()->value("CODE_PATIENT").toString(), codes.first());
}

// Choosing a mode only changes the button; the search runs again on a click of the button's own
// part, since it is a MenuButtonPopup. "180" finds no name but two numbers.
void TestPatientList::modeMenuSetsTheModeOnly() {
    logIn();
    showList();
    auto* button = desk_.widget<QToolButton>("btn_Resarch");
    QCOMPARE(button->text(), QString("Nom patient"));
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QCOMPARE(button->menu(), desk_.widget<QMenu>("pm1"));
    QTest::keyClicks(desk_.widget<QLineEdit>("RzEdit_Search"), "180");
    QCOMPARE(listedCodes(), QStringList{});

    chooseMode("Numéro de sécurité sociale");
    QCOMPARE(listedCodes(), QStringList{}); // not searched again yet
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(listedCodes(), (QStringList{"1/2017", "4/2017"}));

    chooseMode("Nom patient");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(listedCodes(), QStringList{});
}

// --- opening a file ----------------------------------------------------------------------

void TestPatientList::enterAndDoubleClickOpenTheFile_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Both Enter keys must behave alike; the keypad one carries KeypadModifier as real keyboards
    // send it.
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

// Three ways to open a file: Enter in the search box opens the first match, Enter in the grid
// opens the current row, and a double-click opens the clicked row, each switching to the patient
// page with that name loaded.
void TestPatientList::enterAndDoubleClickOpenTheFile() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    logIn();
    auto* pages = desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient");
    auto* name = desk_.widget<QLineEdit>("cxdbtxtdt_NOM");
    showList();
    auto* box = desk_.widget<QLineEdit>("RzEdit_Search");
    QTest::keyClicks(box, "DU");
    QTest::keyClick(box, Qt::Key(key), modifiers);
    QCOMPARE(pages->currentIndex(), int(Tfm_Main::PagePatient));
    QCOMPARE(name->text(), QString("DUPONT"));

    showList();
    QTableView* view = grid()->view();
    view->setFocus();
    // Moving in the grid moves the shared data set too, from DUPONT to DURAND among the "DU"
    // matches.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(patients()->value("CODE_PATIENT").toString(), QString("2/2017"));
    QTest::keyClick(view, Qt::Key(key), modifiers);
    QCOMPARE(pages->currentIndex(), int(Tfm_Main::PagePatient));
    QCOMPARE(name->text(), QString("DURAND"));

    showList();
    // Select-all then Delete empties the box, restoring all eight so that row 2 is BERNARD, the
    // third registered.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(patients()->recordCount(), kPatients.size());
    const QPoint cell = view->visualRect(view->model()->index(2, 0)).center();
    // A real double-click starts with a plain press; QTest's double-click sends only the second.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(pages->currentIndex(), int(Tfm_Main::PagePatient));
    QCOMPARE(name->text(), QString("BERNARD"));
    // Other keys in the box only type.
    showList();
    QTest::keyClicks(box, "B");
    QCOMPARE(pages->currentIndex(), int(Tfm_Main::PageListePatient));

    // The letter list answers Enter too.
    auto* letters = desk_.widget<QListWidget>("RzGroup_Recherche");
    letters->setFocus();
    // 'O' - 'A' is 14, plus one because row 0 holds the entry before the letters, the one that
    // lists everybody as shown at the end; so row 15 is O and lists only O'BRIEN.
    letters->setCurrentRow(int('O' - 'A') + 1);
    QTest::keyClick(letters, Qt::Key_Return);
    QCOMPARE(listedCodes(), QStringList{"4/2017"});
    // Up moves to N, where no name starts, so the list empties.
    QTest::keyClick(letters, Qt::Key_Up);
    QTest::keyClick(letters, Qt::Key_Enter);
    QCOMPARE(patients()->recordCount(), 0);
    letters->setCurrentRow(0);
    QTest::keyClick(letters, Qt::Key_Return);
    QCOMPARE(patients()->recordCount(), kPatients.size());
}

// Six visible headers in this order; the code is column 6 of the model and stays hidden, yet it is
// there for the window to read.
void TestPatientList::gridColumnsAndEmptyText() {
    logIn();
    showList();
    QTableView* view = grid()->view();
    QCOMPARE(view->objectName(), QString("cxgrdbtblvwGrid1DBTableView1"));
    QStringList headers;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        if (!view->isColumnHidden(column))
            headers << view->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{"NOM", "PRENOM", "SEXE", "ADRESSE", "DATE DE NAISSANCE", "AGE"}));
    QCOMPARE(grid()->model()->fieldAt(6), QString("CODE_PATIENT"));
    QVERIFY(view->isColumnHidden(6));
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(view->verticalHeader()->isVisible());
    QCOMPARE(grid()->emptyText(), QString("Pas de données"));

    // No name starts with "XYZ": the grid shows its empty text, the status pane loses the name and
    // deleting is disabled for lack of a current patient.
    QTest::keyClicks(desk_.widget<QLineEdit>("RzEdit_Search"), "XYZ");
    QVERIFY(grid()->isEmptyTextShown());
    QCOMPARE(desk_.widget<QLabel>("RzDBStatusPane_Patient")->text(), QString("Fiche patient : "));
    QVERIFY(!desk_.window()->action("Del_Patient")->isEnabled());
}

// --- the filter row ----------------------------------------------------------------------

void TestPatientList::filterRowNarrowsTheGridOnly() {
    // The filter row narrows only the grid, after typing pauses, while the shared data set keeps
    // its rows; a search still narrows both.
    logIn();
    showList();
    auto* toggle = desk_.widget<QCheckBox>("RzCheckBox_Filtre");
    QCOMPARE(toggle->text(), QString("Activer le filtre"));
    QVERIFY(!toggle->isChecked());
    QVERIFY(!grid()->isFilterRowVisible());

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(grid()->isFilterRowVisible());
    QLineEdit* cell = grid()->filterCell("PRENOM_PATIENT");
    QVERIFY(cell && cell->isVisible());
    QCOMPARE(cell->placeholderText(), QString("Clic ici pour filtrer"));
    cell->setFocus();
    QTest::keyClicks(cell, "je");
    // The filter applies only once the keys stop, so right after typing all eight rows remain and
    // QTRY waits for the two JEANs, 1/2017 and 5/2017.
    QCOMPARE(grid()->model()->rowCount(), kPatients.size()); // not before the keys stop
    QTRY_COMPARE(grid()->model()->rowCount(), 2);
    QCOMPARE(grid()->filterCell("PRENOM_PATIENT")->text(), QString("je"));
    QCOMPARE(QApplication::focusWidget(), grid()->filterCell("PRENOM_PATIENT"));
    // The shared table keeps every patient and follows the grid's row.
    QCOMPARE(patients()->recordCount(), kPatients.size());
    QCOMPARE(patients()->value("CODE_PATIENT").toString(), QString("1/2017"));
    QTableView* view = grid()->view();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    // Grid row 1 is data-set row 4, so the data set's current record and the status pane follow
    // the grid through the filter.
    QCOMPARE(patients()->value("CODE_PATIENT").toString(), QString("5/2017"));
    QCOMPARE(desk_.widget<QLabel>("RzDBStatusPane_Patient")->text(),
             QString("Fiche patient : DE LA FONTAINE"));

    // A search under the filter: both narrow the grid.
    QTest::keyClicks(desk_.widget<QLineEdit>("RzEdit_Search"), "DE");
    // "DE" leaves only DE LA FONTAINE in the data set, and the filter keeps it since its first
    // name is JEAN.
    QTRY_COMPARE(grid()->model()->rowCount(), 1);
    QCOMPARE(patients()->recordCount(), 1);
    QTest::keyClick(desk_.widget<QLineEdit>("RzEdit_Search"), Qt::Key_Backspace);
    QTest::keyClick(desk_.widget<QLineEdit>("RzEdit_Search"), Qt::Key_Backspace);
    // The box is empty again, so the data set is full, yet the filter still shows two rows until
    // it is switched off.
    QTRY_COMPARE(grid()->model()->rowCount(), 2);

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!grid()->isFilterRowVisible());
    QCOMPARE(grid()->model()->rowCount(), kPatients.size());
}

// --- what the roles decide ----------------------------------------------------------------

void TestPatientList::contextMenuAndRdvButtonByRole_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profil");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("rdv");
    // menu tells whether the list's popup opens, rdv whether the appointment button shows; only
    // the secretary gets the button and not the menu.
    QTest::newRow("doctor") << "DOCTEUR"
                            << "MEDECIN" << true << false;
    QTest::newRow("secretary") << "SECRETAIRE"
                               << "SECRETAIRE" << false << true;
    QTest::newRow("administrator") << "ADMINISTRATEUR"
                                   << "ADMINISTRATEUR" << true << false;
}

void TestPatientList::contextMenuAndRdvButtonByRole() {
    QFETCH(QString, user);
    QFETCH(QString, profil);
    QFETCH(bool, menu);
    QFETCH(bool, rdv);

    // Both extra users exist before logging in, whichever of them the row uses.
    for (auto [name, profile] :
         {std::pair{"SECRETAIRE", "SECRETAIRE"}, std::pair{"DOCTEUR", "MEDECIN"}})
        desk_.addUser(name, "pw", profile);
    logIn(user, profil);
    showList();
    auto* rdvButton = desk_.widget<QToolButton>("RzTB_RDV");
    QCOMPARE(rdvButton->text(), QString("Prendre RDV"));
    QCOMPARE(rdvButton->isVisible(), rdv);

    auto* popup = desk_.widget<QMenu>("pm_Liste_Patient");
    QTableView* view = grid()->view();
    const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
    // A right-click on the first row, sent to the viewport as the grid receives it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cell, view->viewport()->mapToGlobal(cell));
    QApplication::sendEvent(view->viewport(), &event);
    QCOMPARE(popup->isVisible(), menu);
    if (menu) {
        QStringList entries;
        for (QAction* action : popup->actions())
            entries << action->text() + (action->isEnabled() ? "" : " (off)");
        QCOMPARE(entries, (QStringList{"&Examen Clinique (F1)", "&Dossier Patient (F2)",
                                       "Prendre un RDV (off)"}));
        // Closed so that no popup stays open into cleanup.
        popup->close();
    }
}

// A search replaces the shared table's rows: a file still being typed is stored first, and
// kept in editing when it cannot be.
void TestPatientList::searchStoresTheFileBeingTyped() {
    // Adding a patient puts the shared data set in Insert; the search must post it before
    // replacing the rows.
    logIn();
    QMetaObject::invokeMethod(desk_.widget<QToolButton>("btnAdd_Patient"), "click");
    QCOMPARE(patients()->state(), db::DataSetState::Insert);
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_NOM"), "ZORRO");
    showList();
    auto* box = desk_.widget<QLineEdit>("RzEdit_Search");
    // Registered before the key so the modal box is answered rather than blocking; seen() records
    // each box as title|text.
    ModalAnswerer answers;
    answers.answer("OK");
    QTest::keyClicks(box, "Z");
    QCOMPARE(answers.seen(), QStringList{ui::applicationTitle() +
                                         "|Le champ 'PRENOM_PATIENT' doit avoir une valeur."});
    // Posting failed for the empty first name, so the new record stays in editing with its name
    // kept.
    QCOMPARE(patients()->state(), db::DataSetState::Insert);
    QCOMPARE(patients()->value("NOM_PATIENT").toString(), QString("ZORRO"));

    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_PRENOM"), "DIEGO");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_SEXE"), "MASCULIN");
    patients()->setValue("DATE_NAISSANCE", QDate(1970, 1, 1));
    // With the box now reading "ZO", the post succeeds, the data set returns to Browse and only
    // ZORRO matches, under the next code.
    QTest::keyClicks(box, "O");
    QCOMPARE(patients()->state(), db::DataSetState::Browse);
    QCOMPARE(listedCodes(), QStringList{"9/2017"});
    QVERIFY(!desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
}

// --- Recherche ---------------------------------------------------------------------------

void TestPatientList::recherche_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    // An empty code means Recherche must report no match.
    QTest::addColumn<QString>("code"); // of the first match; empty for none

    QTest::newRow("exact") << "DUPONT"
                           << "JEAN"
                           << "1/2017";
    // Blanks and control characters around both names are ignored, but case counts, "%" is taken
    // literally and a 31-character name finds nothing.
    QTest::newRow("blanks and controls around") << "  DUPONT \t"
                                                << "\nJEAN "
                                                << "1/2017";
    QTest::newRow("case counts") << "Dupont"
                                 << "JEAN"
                                 << "";
    QTest::newRow("first name differs") << "DUPONT"
                                        << "JEANNE"
                                        << "";
    QTest::newRow("no wildcard") << "DU%"
                                 << "JEAN"
                                 << "";
    QTest::newRow("longer than the column") << QString(31, 'D') << "JEAN"
                                            << "";
}

void TestPatientList::recherche() {
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(QString, code);

    logIn();
    // Recherche reports whether a patient with exactly that name and first name exists; its query
    // stays active even when nothing matches.
    QCOMPARE(desk_.window()->Recherche(nom, prenom), !code.isEmpty());
    db::DataSet* query = desk_.window()->IBCQuery_PPT();
    QVERIFY2(query->isActive(), qPrintable(query->lastError()));
    if (!code.isEmpty()) {
        QCOMPARE(query->value("CODE_PATIENT").toString(), code);
        // On a match the query sits on the first row and carries every column, the number
        // included.
        QVERIFY(query->hasField("NUM_SECURITE_SOCIAL")); // all columns
    }
}

// The class is declared in this .cpp, so its Q_OBJECT meta code comes from the moc file included
// right after.
VIREON_TEST_MAIN(TestPatientList)
#include "tst_patientlist.moc"
