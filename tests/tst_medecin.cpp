/*
 * Drives the doctors window, Tfm_Medecin, on the front desk fixture's database. Each test starts
 * from a fresh fixture, seeds TB_MEDECIN through SQL where it needs rows, opens the window, and
 * then acts through its buttons, fields and modal boxes. A ModalAnswerer holds answers queued in
 * advance, uses them in order, and records each box shown as a title and a text around a bar.
 * Results are checked both on the widgets and in the table itself. The window's endApplication
 * hook is swapped for a counter, so an end of the program can be asserted without quitting.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "common/Text.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "management/Tfm_Medecin.h"
#include "ui/DataGrid.h"
#include "ui/DbComboBox.h"
#include "ui/DbLineEdit.h"
#include "ui/PrintPreview.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

// The doctors window on the front desk's connection: its buttons, its count, and the rule
// that the practice keeps a doctor.
class TestMedecin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void statesFollowTheTable();
    void closing_data();
    void closing();
    void deletingTheLastDoctorLeadsToTheBox();
    void printsTheListToPdf();
    void linkedToTheUserWhoLogsInAsHim();
    void phonesAndAddressChecked_data();
    void phonesAndAddressChecked();

private:
    // Inserts straight into the table, with the first name KARIM and the speciality MEDECINE
    // GENERALE fixed; the printing test expects exactly these words after the name.
    void addDoctor(const QString& nom);
    void openWindow();
    void type(const char* field, const QString& text);
    bool enabled(const char* name) { return widget<QToolButton>(name)->isEnabled(); }
    // Counts every row of TB_MEDECIN through the fixture's connection, whatever the window shows.
    int stored() { return sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_MEDECIN").toInt(); }
    template <typename T> T* widget(const char* name) { return findWidget<T>(window_.get(), name); }

    FrontDeskFixture desk_;
    std::unique_ptr<Tfm_Medecin> window_;
    // Counts calls to the window's endApplication hook. It is reset in init because the same test
    // object runs every function and every data row.
    int ends_ = 0;
};

void TestMedecin::init() {
    desk_.setUp();
    ends_ = 0;
}

void TestMedecin::cleanup() {
    // The window goes first, while the fixture and the connection it was built on still exist.
    window_.reset();
    desk_.tearDown();
}

void TestMedecin::addDoctor(const QString& nom) {
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) VALUES (:n, "
               "'KARIM', 'MEDECINE GENERALE')",
               {"n", nom});
}

void TestMedecin::openWindow() {
    window_ = std::make_unique<Tfm_Medecin>(desk_.module());
    // The hook is replaced before show, so any end the window requests during the test only bumps
    // the counter.
    window_->endApplication = [this] { ++ends_; };
    window_->show();
    // Waits until the window is on screen, so that focus and key clicks reach its widgets.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestMedecin::type(const char* field, const QString& text) {
    // Builds the object name from the field, e.g. "NOM_MEDECIN" gives "cxDBTextEdit_NOM_MEDECIN".
    auto* edit = widget<ui::DbLineEdit>(qPrintable(QStringLiteral("cxDBTextEdit_%1").arg(field)));
    // The edit is given focus before the keys arrive, as it would have when a user types in it.
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

void TestMedecin::statesFollowTheTable() {
    openWindow();
    QCOMPARE(widget<QLabel>("rzsp_Medecin")->text(), QString("Liste contenant 0 médecin(s)"));
    QVERIFY(widget<ui::DataGrid>("cxGrid1")->isEmptyTextShown());
    QCOMPARE(widget<ui::DataGrid>("cxGrid1")->emptyText(), QString("Liste Vide"));
    // Expected button states on an empty table: only rztb_Add and RzToolButton1 are usable. The
    // button's name is the failure message.
    for (auto [name, on] : {std::pair{"rztb_Add", true}, std::pair{"rztb_Del", false},
                            std::pair{"rztb_UpDate", false}, std::pair{"rztb_Validate", false},
                            std::pair{"rztb_Cancel", false}, std::pair{"rztb_Print", false},
                            std::pair{"RzToolButton1", true}})
        QVERIFY2(enabled(name) == on, name);

    QTest::mouseClick(widget<QToolButton>("rztb_Add"), Qt::LeftButton);
    QVERIFY(enabled("rztb_Validate") && enabled("rztb_Cancel"));
    QVERIFY(widget<ui::DbLineEdit>("cxDBTextEdit_NOM_MEDECIN")->hasFocus());
    type("NOM_MEDECIN", "hammoudi");
    type("PRENOM_MEDECIN", "karim");
    type("SPECIALITE", "cardiologie");
    QTest::mouseClick(widget<QToolButton>("rztb_Validate"), Qt::LeftButton);
    // "hammoudi" was typed in small letters, yet it is read back as "HAMMOUDI", so the name is
    // stored in capitals.
    QCOMPARE(sqlValue(desk_.sql(), "SELECT NOM_MEDECIN FROM TB_MEDECIN").toString(),
             QString("HAMMOUDI"));
    // CODE_MEDECIN was never typed, yet the stored row has one.
    QVERIFY(!sqlValue(desk_.sql(), "SELECT CODE_MEDECIN FROM TB_MEDECIN").isNull());
    QCOMPARE(widget<QLabel>("rzsp_Medecin")->text(), QString("Liste contenant 1 médecin(s)"));
    QVERIFY(!enabled("rztb_Validate") && !enabled("rztb_Cancel"));
    QVERIFY(enabled("rztb_Del") && enabled("rztb_UpDate") && enabled("rztb_Print"));

    // Update followed by Cancel returns the window to browsing, which disables Validate again.
    QTest::mouseClick(widget<QToolButton>("rztb_UpDate"), Qt::LeftButton);
    QVERIFY(enabled("rztb_Validate") && enabled("rztb_Cancel"));
    QTest::mouseClick(widget<QToolButton>("rztb_Cancel"), Qt::LeftButton);
    QVERIFY(!enabled("rztb_Validate"));

    // The new-row line starts a doctor as soon as it has the focus.
    widget<QPushButton>("cxGrid1NewItemRow")->setFocus();
    QCOMPARE(window_->medecins()->state(), db::DataSetState::Insert);
}

void TestMedecin::closing_data() {
    // Columns: doctors seeded, the name of the doctor begun (empty means none), answers queued,
    // boxes expected in order, rows left, whether the window stays visible, and the number of ends
    // requested.
    QTest::addColumn<int>("doctors");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("ends");

    // The two boxes closing can raise, each written as title|text to match what the answerer
    // records.
    const QString save = "Informations|Enregistrer avant de fermer ?";
    const QString none = "Erreur|Vous devez saisir, au moins, un médecin pour pouvoir continuer.";
    QTest::newRow("browsing with a doctor")
        << 1 << "" << QStringList{} << QStringList{} << 1 << false << 0;
    QTest::newRow("new doctor stored")
        << 0 << "BENALI" << QStringList{"Oui"} << QStringList{save} << 1 << false << 0;
    // With one doctor already stored, refusing to save the new one still lets the window close.
    QTest::newRow("new doctor dropped, one left")
        << 1 << "BENALI" << QStringList{"Non"} << QStringList{save} << 1 << false << 0;
    // Refusing to save leaves no doctor, and "Oui" on the error box brings the user back to the
    // open window with nothing stored.
    QTest::newRow("dropped, none left, back to the window")
        << 0 << "BENALI" << QStringList{"Non", "Oui"} << QStringList{save, none} << 0 << true << 0;
    // Answering "Fermer" to the same error closes the window and asks for the end of the program
    // once.
    QTest::newRow("dropped, none left, program ends")
        << 0 << "BENALI" << QStringList{"Non", "Fermer"} << QStringList{save, none} << 0 << false
        << 1;
    // With no edit in progress there is no save question; the empty table alone raises the error.
    QTest::newRow("empty list, program ends")
        << 0 << "" << QStringList{"Fermer"} << QStringList{none} << 0 << false << 1;
}

// The doctor begun is named `nom` and given a first name; the speciality is filled unless the
// row tests a refusal.
void TestMedecin::closing() {
    QFETCH(int, doctors);
    QFETCH(QString, nom);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(int, storedAfter);
    QFETCH(bool, open);
    QFETCH(int, ends);

    // Seeds names such as DOCTEUR0 and DOCTEUR1.
    for (int i = 0; i < doctors; ++i)
        addDoctor(QStringLiteral("DOCTEUR%1").arg(i));
    openWindow();
    if (!nom.isEmpty()) {
        QTest::mouseClick(widget<QToolButton>("rztb_Add"), Qt::LeftButton);
        type("NOM_MEDECIN", nom);
        type("PRENOM_MEDECIN", "SAMIR");
        type("SPECIALITE", "PEDIATRIE");
    }
    // Created after the typing, so the queued answers serve only the boxes raised by close().
    ModalAnswerer answerer;
    for (const QString& answer : answers)
        answerer.answer(answer);
    window_->close();
    // Zero pending means each queued answer was used; the first row queues none and expects that
    // no box appears.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen(), seen);
    QCOMPARE(stored(), storedAfter);
    QCOMPARE(window_->isVisible(), open);
    QCOMPARE(ends_, ends);
}

// Deleting the only doctor asks for confirmation, and the question text ends with a space after
// the name.
void TestMedecin::deletingTheLastDoctorLeadsToTheBox() {
    addDoctor("HAMMOUDI");
    openWindow();
    ModalAnswerer answerer;
    answerer.answer("Oui");
    QTest::mouseClick(widget<QToolButton>("rztb_Del"), Qt::LeftButton);
    QCOMPARE(answerer.seen(), QStringList{"Confirmer|Voulez-vous supprimer Docteur HAMMOUDI "});
    QCOMPARE(stored(), 0);
    QCOMPARE(widget<QLabel>("rzsp_Medecin")->text(), QString("Liste contenant 0 médecin(s)"));

    // A refused store while closing keeps the window open on the doctor.
    QTest::mouseClick(widget<QToolButton>("rztb_Add"), Qt::LeftButton);
    // Only the name is typed; PRENOM_MEDECIN stays empty, so storing the doctor must be refused.
    type("NOM_MEDECIN", "BENALI");
    // "Oui" answers the save question and "OK" dismisses the refusal. The answerer is still the
    // one used for deletion, so seen() holds the confirmation, the save question and then the
    // refusal at index 2.
    answerer.answer("Oui");
    answerer.answer("OK");
    window_->close();
    QCOMPARE(answerer.pending(), 0);
    QVERIFY2(answerer.seen().value(2).startsWith("Vireon|Le champ 'PRENOM_MEDECIN' doit avoir"),
             qPrintable(answerer.seen().join("\n")));
    QVERIFY(window_->isVisible());
    QVERIFY(window_->medecins()->isEditing());

    // Now "Non" drops the doctor, which leaves the table empty, and "Fermer" on the error ends the
    // program.
    answerer.answer("Non");
    answerer.answer("Fermer");
    window_->close();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(ends_, 1);
}

// Prints two seeded doctors by exporting the preview to a PDF and reading its text back with
// pdftotext.
void TestMedecin::printsTheListToPdf() {
    addDoctor("HAMMOUDI");
    addDoctor("BENALI");
    openWindow();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("medecins.pdf");
    QString state;
    ModalAnswerer answerer;
    // Runs on the modal opened by Print. Anything that is not a preview is closed, so the click
    // returns and state names the failure.
    answerer.act([&](QWidget* modal) {
        auto* preview = qobject_cast<ui::PrintPreview*>(modal);
        if (!preview) {
            state = "not a preview";
            modal->close();
            return;
        }
        QString error;
        // Keeps the export's error text as state, so a failed export shows up in the comparison
        // below.
        state = preview->exportPdfTo(pdf, &error) ? "exported" : error;
        // Rejecting closes the preview, which lets the click on Print return.
        preview->reject();
    });
    QTest::mouseClick(widget<QToolButton>("rztb_Print"), Qt::LeftButton);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(state, QString("exported"));
    QProcess text;
    // "-" sends the text to standard output; UTF-8 output lets fromUtf8 keep the accent in
    // "médecins".
    text.start("pdftotext", {"-raw", "-enc", "UTF-8", pdf, "-"});
    // Gives pdftotext at most 30000 ms.
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains("Liste des médecins"), qPrintable(printed));
    QVERIFY2(printed.contains("HAMMOUDI KARIM MEDECINE GENERALE"), qPrintable(printed));
    QVERIFY2(printed.contains("BENALI KARIM MEDECINE GENERALE"), qPrintable(printed));
}

// Each doctor may name the user of profile MEDECIN who logs in as him; a blank unlinks him,
// and any number of doctors may be linked to nobody.
void TestMedecin::linkedToTheUserWhoLogsInAsHim() {
    // Two users with different profiles; only the one with profile MEDECIN may be offered for the
    // link.
    desk_.addUser("DOCTEUR", "pw", "MEDECIN");
    desk_.addUser("SECRETAIRE", "pw", "SECRETAIRE");
    addDoctor("HADDAD");
    addDoctor("BENALI");
    openWindow();
    auto* box = widget<ui::DbComboBox>("cxDBComboBox_UTILISATEUR");
    QStringList offered;
    for (int row = 0; row < box->count(); ++row)
        offered << box->itemText(row);
    // A blank entry comes first, then DOCTEUR; SECRETAIRE is not offered.
    QCOMPARE(offered, QStringList({"", "DOCTEUR"}));

    // setCurrentIndex alone does not emit QComboBox::activated, which only fires on user
    // interaction, so the signal is emitted by hand before Validate stores the row.
    auto choose = [&](const QString& user) {
        const int row = box->findText(user);
        box->setCurrentIndex(row);
        emit box->activated(row);
        widget<QToolButton>("rztb_Validate")->click();
    };
    choose("DOCTEUR");
    // Joins the names of every doctor linked to DOCTEUR. The result equals the current row's name
    // only if exactly that one doctor is linked.
    QCOMPARE(sqlValue(desk_.sql(), "SELECT LIST(NOM_MEDECIN) FROM TB_MEDECIN WHERE "
                                   "NOM_UTILISATEUR = 'DOCTEUR'")
                 .toString(),
             window_->medecins()->value("NOM_MEDECIN").toString());
    // Choosing the blank entry unlinks the current doctor, so both doctors end with a NULL user.
    choose("");
    QCOMPARE(sqlValue(desk_.sql(), "SELECT COUNT(*) FROM TB_MEDECIN WHERE NOM_UTILISATEUR IS NULL")
                 .toInt(),
             2);
}

void TestMedecin::phonesAndAddressChecked_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // The message expected when the row is refused.
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::newRow("letters for a phone")
        << "PORTABLE"
        << "ABCDEFGHIJKL"
        << "« ABCDEFGHIJKL » n'est pas un numéro de téléphone (PORTABLE) : des chiffres, des "
           "espaces et + . - ( ) seulement";
    // Digits mixed with brackets, dots and a dash are accepted as written.
    QTest::newRow("a phone as written") << "FIXE"
                                        << "(021)45.67-8"
                                        << "";
    // Only allowed signs but no digit, so it is refused.
    QTest::newRow("no digit") << "FIXE"
                              << "--"
                              << "« -- » n'est pas un numéro de téléphone "
                                 "(FIXE) : des chiffres, des espaces et + . - ( ) "
                                 "seulement";
    QTest::newRow("an address") << "E_MAIL"
                                << "dr.haddad@cabinet.dz"
                                << "";
    // No dot after the @, so the domain is refused.
    QTest::newRow("no domain") << "E_MAIL"
                               << "dr.haddad@cabinet"
                               << "« dr.haddad@cabinet » n'est pas une adresse e-mail (E_MAIL) : "
                                  "nom@domaine.dz par exemple";
}

// Goes around the widgets: appends and posts on the window's data set directly, then checks the
// result of post(), the message part of lastError() as given by Text::messageOf, and the row
// count.
void TestMedecin::phonesAndAddressChecked() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    openWindow();
    db::DataSet* doctors = window_->medecins();
    QVERIFY(doctors->append());
    doctors->setValue("NOM_MEDECIN", "HADDAD");
    doctors->setValue("PRENOM_MEDECIN", "KARIM");
    doctors->setValue("SPECIALITE", "GENERALISTE");
    doctors->setValue(field, text);
    // post() must succeed exactly when no refusal is expected; on a mismatch the failure shows
    // lastError().
    QVERIFY2(doctors->post() == refusal.isEmpty(), qPrintable(doctors->lastError()));
    // When the row is stored, the expected message is empty.
    QCOMPARE(Text::messageOf(doctors->lastError()), refusal);
    QCOMPARE(stored(), refusal.isEmpty() ? 1 : 0);
}

VIREON_TEST_MAIN(TestMedecin)
#include "tst_medecin.moc"
