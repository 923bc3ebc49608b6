/*
 * Tests the access-journal window on a new test database for each test function. init labels the
 * workstation, creates two patients, changes one address and records two reads and one print, so
 * every test starts from the same journal. filtersOfTheWindow enters each data row's patient,
 * user, nature and period into the window, clicks the display button and compares the event labels
 * in the window's data set with the expected list. patientTrailPrinted fills a painted report with
 * one patient's trail and checks its text and the turned page size.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "data/JournalQueries.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "management/Tfm_Journal_Acces.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>

// "Journal des accès" on a practice where two patients' files were changed and read: the
// filters as the administrator sets them, and one patient's printed trail.
class TestJournalAcces : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void filtersOfTheWindow_data();
    void filtersOfTheWindow();
    void patientTrailPrinted();

private:
    QStringList shownNatures(Tfm_Journal_Acces* window);

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

// QtTest calls init before each test function, so every data row of filtersOfTheWindow gets a
// fresh database and journal.
void TestJournalAcces::init() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("journal-window");
    QVERIFY(connection_->isOpen());
    QString error;
    // Entries written through this connection then carry ADMINISTRATEUR. The "another user" row
    // asks for SECRETAIRE and expects nothing.
    QVERIFY2(UserQueries::labelWorkstation(connection_.get(), "ADMINISTRATEUR", &error),
             qPrintable(error));
    const QSqlDatabase sql = connection_->handle();
    // Each insert is expected to give a "Création" event. With the later changes, 1/2026 ends with
    // four events (creation, change, read, print) and 2/2026 with two (creation, read). That makes
    // the six that load checks for and the "4 événement(s)" of the trail.
    for (auto [code, nom] : {std::pair{"1/2026", "DUPONT"}, std::pair{"2/2026", "MARTIN"}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, 'JEAN', 'MASCULIN', '1980-01-01')",
                   {"c", code}, {"n", nom});
    // The address starts empty, so the trail shows this change as "ADRESSE : (vide) → ORAN".
    VERIFY_SQL(sql, "UPDATE TB_PATIENT SET ADRESSE = 'ORAN' WHERE CODE_PATIENT = '1/2026'");
    QVERIFY(JournalQueries::patientRead(connection_.get(), "1/2026", "Fiche du patient"));
    QVERIFY(JournalQueries::patientRead(connection_.get(), "2/2026", "Examen clinique (F1)"));
    QVERIFY(JournalQueries::patientPrinted(connection_.get(), "1/2026", "Ordonnance", false));
}

// The connection was made from database_, so it is dropped first.
void TestJournalAcces::cleanup() {
    connection_.reset();
    database_.reset();
}

// What the grid shows, newest first, by the label of each event.
QStringList TestJournalAcces::shownNatures(Tfm_Journal_Acces* window) {
    db::DataSet* set = window->dataSet();
    QStringList natures;
    if (!set->isActive() || !set->countNow())
        return {"(fermé)"};
    for (int row = 0; row < set->recordCount(); ++row)
        natures << set->valueAt(row, "EVENEMENT").toString();
    return natures;
}

void TestJournalAcces::filtersOfTheWindow_data() {
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("nature");
    QTest::addColumn<bool>("today");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("the patient's file")
        << "1/2026"
        << ""
        << "" << false
        << QStringList{"Impression", "Consultation du dossier", "Modification", "Création"};
    QTest::newRow("the patient's reads")
        << "1/2026"
        << ""
        << "Consultation du dossier" << false << QStringList{"Consultation du dossier"};
    QTest::newRow("a user, today")
        << "2/2026"
        << "ADMINISTRATEUR"
        << "" << true << QStringList{"Consultation du dossier", "Création"};
    QTest::newRow("another user") << ""
                                  << "SECRETAIRE"
                                  << "" << false << QStringList{};
}

void TestJournalAcces::filtersOfTheWindow() {
    QFETCH(QString, patient);
    QFETCH(QString, user);
    QFETCH(QString, nature);
    QFETCH(bool, today);
    QFETCH(QStringList, shown);
    Tfm_Journal_Acces window(connection_.get(), QString());
    window.show();
    QVERIFY(window.load());
    // 4 events for 1/2026 plus 2 for 2/2026 give at least 6 rows before any filter is applied.
    QVERIFY(window.dataSet()->recordCount() >= 6);
    // The window was opened with no patient, so printing stays off until a patient is entered.
    QVERIFY(!window.btn_Imprimer->isEnabled());

    QTest::keyClicks(window.edt_Patient, patient);
    if (!user.isEmpty()) {
        window.cbx_Utilisateur->setEditText(user);
    }
    if (!nature.isEmpty())
        window.cbx_Nature->setCurrentIndex(window.cbx_Nature->findText(nature));
    // Both dates are today in every row. Only the check box differs between rows, so it alone
    // decides whether the period applies.
    window.chk_Periode->setChecked(today);
    window.dtp_Du->setDate(QDate::currentDate());
    window.dtp_Au->setDate(QDate::currentDate());
    QTest::mouseClick(window.btn_Afficher, Qt::LeftButton);
    QCOMPARE(shownNatures(&window), shown);
    // Printing follows the patient field: it is on only in the rows that typed a code.
    QCOMPARE(window.btn_Imprimer->isEnabled(), !patient.isEmpty());
    // The grid's row count is checked against the data set only when rows are expected.
    if (!shown.isEmpty())
        QCOMPARE(window.grd_Journal->view()->model()->rowCount(), int(shown.size()));
}

void TestJournalAcces::patientTrailPrinted() {
    // Opening with a patient code turns printing on at once, before any load.
    Tfm_Journal_Acces window(connection_.get(), "1/2026");
    QVERIFY(window.btn_Imprimer->isEnabled());
    QVERIFY2(window.loadTrail("1/2026"), qPrintable(window.lastError()));
    ui::PaintedReport report = Tfm_Journal_Acces::newReport();
    window.fillReport(&report);
    const QString text = report.plainText();
    QVERIFY2(text.contains("1/2026 DUPONT JEAN"), qPrintable(text));
    for (const char* expected :
         {"Création", "Modification", "ADRESSE : (vide) → ORAN", "Consultation du dossier",
          "Fiche du patient", "Impression", "Ordonnance", "ADMINISTRATEUR", "4 événement(s)"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Oldest first: the file's creation opens the trail.
    QVERIFY(text.indexOf("Création") < text.indexOf("Impression"));
    QVERIFY(!text.contains("MARTIN"));
    // On a sheet turned sideways: seven columns side by side.
    QPrinter printer;
    ui::applyPageSetup(&printer, Tfm_Journal_Acces::page());
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);
    // 297 by 210 millimetres is an A4 sheet in landscape, wide enough for the seven columns.
    QCOMPARE(paper.size().toSize(), QSize(297, 210));
}

VIREON_TEST_MAIN(TestJournalAcces)
#include "tst_journalacces.moc"
