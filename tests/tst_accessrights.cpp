/*
 * Checks the profiles' read and write rights from login to the windows. Each test writes a right
 * into TB_PROFIL_TABLE through setRight, then logs a user in under a profile, and only then
 * inspects what the main window or a specific window offers; the order matters because logIn is
 * where the rights take effect. The data-driven case compares three things with the right written:
 * an action's, tab page's or widget's enabled state and tooltip (read through offered), and the
 * read-only tables of the module's connection. Other cases open the doctors, users and
 * consultation windows read-only, and check that the demonstration users keep everything. The last
 * two cases check the area table of AccessRights for duplicates and for names that no window
 * holds.
 */
#include "fixture/FrontDesk.h"
#include "fixture/TestMain.h"

#include "clinical/Tfm_Analyses.h"
#include "clinical/Tfm_Auscultation.h"
#include "clinical/Tfm_Ordonnance.h"
#include "clinical/Tfm_Print_Ordonnance.h"
#include "clinical/Tfm_RendezVous.h"
#include "data/AccessRights.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "management/TfmUSER.h"
#include "management/Tfm_Journal_Acces.h"
#include "management/Tfm_Medecin.h"
#include "management/Tfm_Medicaments.h"
#include "management/Tfm_Reglement.h"
#include "ui/AccessLock.h"
#include "ui/DataGrid.h"
#include "ui/Navigator.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

// The profiles' rights as the application enforces them: read once at login, after the role
// rules; what may not be read is not offered, what may not be written opens read-only.
class TestAccessRights : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rights_data();
    void rights();
    void demoUsersKeepWhatTheyHad_data();
    void demoUsersKeepWhatTheyHad();
    void doctorsWindowReadOnly();
    void usersWindowReadOnly();
    void consultationWindowReadOnly();
    void everyAreaIsDeclaredOnce();
    void everyGuardedObjectExists_data();
    void everyGuardedObjectExists();

private:
    void setRight(const QString& profile, DataArea area, const QString& lire,
                  const QString& ecrire);
    // An action, a tab page or a widget of the main window: enabled, and its tooltip.
    bool offered(const QString& name, QString* toolTip);

    FrontDeskFixture desk_;
};

// Qt Test calls init before every test function and before every data row, so each case starts
// from a freshly set-up fixture.
void TestAccessRights::init() {
    desk_.setUp();
}

// Paired with init: the fixture is torn down after every row, whatever the outcome of its checks.
void TestAccessRights::cleanup() {
    desk_.tearDown();
}

// Replaces the right of one profile on one area. The DELETE first removes any earlier line, so
// calling it twice still leaves a single row. The INSERT takes the profile's code from its name
// through a SELECT, so an unknown profile name inserts no row at all.
void TestAccessRights::setRight(const QString& profile, DataArea area, const QString& lire,
                                const QString& ecrire) {
    // The area is stored as its enum value in CODE_TABLE, the same value the INSERT below writes.
    VERIFY_SQL(desk_.sql(),
               "DELETE FROM TB_PROFIL_TABLE WHERE CODE_TABLE = :t AND CODE_PROFIL = (SELECT "
               "CODE_PROFIL FROM TB_PROFIL WHERE NOM_PROFIL = :p)",
               {"t", int(area)}, {"p", profile});
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_PROFIL_TABLE (CODE_PROFIL, CODE_TABLE, LIRE, ECRIRE) SELECT "
               "CODE_PROFIL, :t, :l, :e FROM TB_PROFIL WHERE NOM_PROFIL = :p",
               {"t", int(area)}, {"l", lire}, {"e", ecrire}, {"p", profile});
}

// Looks a name up in a fixed order: an action of the main window first, then any child widget. For
// a widget that is a page of the patient tab widget, the tab's enabled state and its tab tooltip
// are reported, because they are what the user sees. Any other widget reports its own state and
// tooltip.
bool TestAccessRights::offered(const QString& name, QString* toolTip) {
    Tfm_Main* window = desk_.window();
    if (auto* action = window->action(name)) {
        *toolTip = action->toolTip();
        return action->isEnabled();
    }
    auto* widget = window->findChild<QWidget*>(name);
    if (!widget) {
        // An unknown name records a failure naming it. The false returned then simply counts the
        // control as not offered; it does not stop the caller.
        QTest::qFail(qPrintable("no control " + name), __FILE__, __LINE__);
        return false;
    }
    // indexOf returns -1 for a widget that is not one of the tab widget's pages, which sends the
    // lookup on to the widget's own state.
    auto* tabs = window->findChild<QTabWidget*>("RzPageControl_Fenetre_Patient");
    if (const int index = tabs->indexOf(widget); index >= 0) {
        *toolTip = tabs->tabToolTip(index);
        return tabs->isTabEnabled(index);
    }
    *toolTip = widget->toolTip();
    return widget->isEnabled();
}

// Each row sets one right, with lire and ecrire as "O" or "N", for a profile, and names the
// controls and the table whose state must follow from it. An empty changer skips the check of a
// control that only changes data.
void TestAccessRights::rights_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<DataArea>("area");
    QTest::addColumn<QString>("lire");
    QTest::addColumn<QString>("ecrire");
    QTest::addColumn<QString>("control"); // what the main window offers for the area
    QTest::addColumn<QString>("table");   // a table of the area, read-only without writing
    QTest::addColumn<QString>("changer"); // a control that only changes, disabled then

    const auto row = [](const char* name, const char* user, const char* profile, DataArea area,
                        const char* lire, const char* ecrire, const char* control,
                        const char* table, const char* changer) {
        QTest::newRow(name) << QString(user) << QString(profile) << area << QString(lire)
                            << QString(ecrire) << QString(control) << QString(table)
                            << QString(changer);
    };
    row("assistant reads no consultation", "AMEL", "ASSISTANT", DataArea::Consultations, "N", "N",
        "act_ExamenClinique", "TB_CONSULTATION", "");
    row("assistant reads consultations", "AMEL", "ASSISTANT", DataArea::Consultations, "O", "N",
        "act_ExamenClinique", "TB_CONSULTATION", "");
    // This row has the same right as the first one but checks act_DossierPatient. The patient's
    // history must be withheld too when consultations cannot be read.
    row("history needs the consultations", "AMEL", "ASSISTANT", DataArea::Consultations, "N", "N",
        "act_DossierPatient", "TB_CONSULTATION", "");
    row("patients read only", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Patients, "O", "N",
        "TabSheet_Patient", "TB_PATIENT", "Add_Patient");
    // Checks the list page rather than the patient page of the same area, so both pages of the
    // patients area are covered.
    row("patients read and written", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Patients, "O",
        "O", "TabSheet_Liste_Patient", "TB_PATIENT", "Add_Patient");
    // Writing is granted here without reading. rights() derives write as read && ecrire, so this
    // row expects no writing either: Add_Patient must be disabled and TB_PATIENT read-only.
    row("patients not read", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Patients, "N", "O",
        "TabSheet_Patient", "TB_PATIENT", "Add_Patient");
    row("waiting room read only", "SECRETAIRE", "SECRETAIRE", DataArea::SalleAttente, "O", "N",
        "TabSheet_SalleAttente", "TB_SALLE_ATTENTE", "RzToolButton_AddSalleAttente");
    row("waiting room not read", "SECRETAIRE", "SECRETAIRE", DataArea::SalleAttente, "N", "N",
        "TabSheet_SalleAttente", "TB_SALLE_ATTENTE", "");
    row("payments not read", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Reglements, "N", "N",
        "TabSheet_Reg", "TB_SUIVI_REG", "");
    row("medicines not read", "DOCTEUR", "MEDECIN", DataArea::Medicaments, "N", "N",
        "dxBarLargeButton_Liste_Medicament", "TB_DCI", "");
    row("doctors read only", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Medecins, "O", "N",
        "dxBarButton2", "TB_MEDECIN", "");
    // Writing without reading again, so the doctors' table must still be read-only.
    row("doctors not read", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Medecins, "N", "O",
        "dxBarButton2", "TB_MEDECIN", "");
    row("users not read", "ADMINISTRATEUR", "ADMINISTRATEUR", DataArea::Utilisateurs, "N", "N",
        "dxBarButton_ADM", "TB_PROFIL_TABLE", "");
}

// Reading gates everything. For example, lire "N" with ecrire "O" gives read false and write
// false: the control is disabled with the refusal tooltip, the table is read-only and the changer
// is disabled.
void TestAccessRights::rights() {
    QFETCH(QString, user);
    QFETCH(QString, profile);
    QFETCH(DataArea, area);
    QFETCH(QString, lire);
    QFETCH(QString, ecrire);
    QFETCH(QString, control);
    QFETCH(QString, table);
    QFETCH(QString, changer);

    setRight(profile, area, lire, ecrire);
    desk_.logIn(user, profile);
    const bool read = lire == "O";
    const bool write = read && ecrire == "O";
    QString toolTip;
    QCOMPARE(offered(control, &toolTip), read);
    // The refusal tooltip names the profile it was written for, e.g. "Accès non autorisé pour le
    // profil SECRETAIRE".
    if (!read)
        QCOMPARE(toolTip, QStringLiteral("Accès non autorisé pour le profil %1").arg(profile));
    // The area's table must be read-only whenever writing is not granted, whether or not reading
    // is.
    QCOMPARE(desk_.module()->con_vireon->isReadOnlyTable(table), !write);
    if (!changer.isEmpty())
        QCOMPARE(offered(changer, &toolTip), write);
    // Another page, and the page rules, give nothing back.
    auto* pages = desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient");
    // Moving to the list page and back runs whatever reacts to a page change. The checks that
    // follow must give the same answers as before the move.
    pages->setCurrentIndex(Tfm_Main::PageListePatient);
    pages->setCurrentIndex(Tfm_Main::PagePatient);
    QCOMPARE(offered(control, &toolTip), read);
    if (!changer.isEmpty())
        QCOMPARE(offered(changer, &toolTip), write);
}

// The three demonstration users with their profiles. everyGuardedObjectExists reuses these rows as
// its own data.
void TestAccessRights::demoUsersKeepWhatTheyHad_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profile");
    QTest::newRow("secretary") << "SECRETAIRE"
                               << "SECRETAIRE";
    QTest::newRow("doctor") << "DOCTEUR"
                            << "MEDECIN";
    QTest::newRow("administrator") << "ADMINISTRATEUR"
                                   << "ADMINISTRATEUR";
}

// Every command and page the role rules show stays offered and writable for the three
// users of the demonstration.
void TestAccessRights::demoUsersKeepWhatTheyHad() {
    QFETCH(QString, user);
    QFETCH(QString, profile);
    // No right is written here, so the profiles keep the rights the fixture's database already
    // holds.
    desk_.logIn(user, profile);
    for (const char* name :
         {"act_ExamenClinique", "act_DossierPatient", "act_Reglement", "Add_Patient",
          "TabSheet_Patient", "TabSheet_Liste_Patient", "TabSheet_SalleAttente", "TabSheet_Reg",
          "dxBarLargeButton_Liste_Medicament"}) {
        QString toolTip;
        QVERIFY2(offered(name, &toolTip), name);
    }
    // None of the areas' tables may be read-only for any of these three users.
    for (const char* table : {"TB_PATIENT", "TB_SALLE_ATTENTE", "TB_CONSULTATION", "TB_ORDONNANCE",
                              "TB_RDV", "TB_ANALYSES", "TB_SUIVI_REG", "TB_DCI"})
        QVERIFY2(!desk_.module()->con_vireon->isReadOnlyTable(table), table);
    // Only the administrator is expected to reach dxBarButton2 and dxBarButton_ADM; for the other
    // users these two are not checked.
    if (user == "ADMINISTRATEUR")
        for (const char* name : {"dxBarButton2", "dxBarButton_ADM"}) {
            QString toolTip;
            QVERIFY2(offered(name, &toolTip), name);
        }
}

void TestAccessRights::doctorsWindowReadOnly() {
    // One doctor row is inserted so that the grid has an index (0, 0) whose flags can be checked.
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
                            "VALUES ('HAMMOUDI', 'KARIM', 'MEDECINE GENERALE')");
    setRight("ADMINISTRATEUR", DataArea::Medecins, "O", "N");
    desk_.logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    Tfm_Medecin window(desk_.module());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every button that changes data must be disabled, while printing, which only reads, stays
    // enabled.
    for (const char* name : {"rztb_Add", "rztb_Del", "rztb_UpDate", "rztb_Validate"})
        QVERIFY2(!findWidget<QToolButton>(&window, name)->isEnabled(), name);
    QVERIFY(findWidget<QToolButton>(&window, "rztb_Print")->isEnabled());
    QVERIFY(!findWidget<QPushButton>(&window, "cxGrid1NewItemRow")->isEnabled());
    QAbstractItemModel* model = findWidget<ui::DataGrid>(&window, "cxGrid1")->view()->model();
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    // A field that is either disabled or read-only passes: both keep it from being typed into.
    QVERIFY(!findWidget<QLineEdit>(&window, "cxDBTextEdit_NOM_MEDECIN")->isEnabled() ||
            findWidget<QLineEdit>(&window, "cxDBTextEdit_NOM_MEDECIN")->isReadOnly());
    // Beyond the widgets, the data set itself refuses to enter edit mode and keeps the refusal
    // text as its last error, so a call to edit() made outside the controls fails too.
    QVERIFY(!window.medecins()->edit());
    QCOMPARE(window.medecins()->lastError(),
             QString("Accès non autorisé pour le profil ADMINISTRATEUR"));
}

void TestAccessRights::usersWindowReadOnly() {
    setRight("ADMINISTRATEUR", DataArea::Utilisateurs, "O", "N");
    desk_.logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    TfmUSER window(desk_.module());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every field is filled, the profile combo included, and BtnOK must still stay disabled.
    for (auto [name, text] : {std::pair{"Edit_USER", "AMEL"}, std::pair{"Edit_PW", "x"},
                              std::pair{"Edit_PW_CONFIRM", "x"}})
        QTest::keyClicks(findWidget<QLineEdit>(&window, name), text);
    QTest::keyClicks(findWidget<QComboBox>(&window, "RzComboBox_PROFIL")->lineEdit(), "MEDECIN");
    QVERIFY(!findWidget<QPushButton>(&window, "BtnOK")->isEnabled());
    auto* navigator = findWidget<ui::Navigator>(&window, "RzDBNavigator1");
    // The navigator's Edit button follows the same right as the form's buttons.
    QVERIFY(!navigator->button(ui::Navigator::Edit)->isEnabled());
}

// A doctor who may read consultations but not write them opens the window on them, and can
// change nothing there.
void TestAccessRights::consultationWindowReadOnly() {
    // A patient with one consultation. The patient table is positioned on this patient before the
    // window opens, and the window is then expected to show that consultation's motive.
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, "
                            "SEXE, DATE_NAISSANCE) VALUES ('1/2026', 'MARTIN', 'LUC', "
                            "'MASCULIN', '1980-01-01')");
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                            "MOTIFS_CONSULTATION) VALUES (1, '1/2026', 'FIEVRE')");
    setRight("MEDECIN", DataArea::Consultations, "O", "N");
    desk_.logIn("DOCTEUR", "MEDECIN");
    QVERIFY(desk_.module()->IBCTable_Patient->locate("CODE_PATIENT", "1/2026"));
    Tfm_Auscultation window(desk_.window(), desk_.module());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.consultations()->value("MOTIFS_CONSULTATION").toString(), QString("FIEVRE"));
    auto* navigator = findWidget<ui::Navigator>(&window, "DBNavigator_Auscultation");
    // The failure message gives the button's enum value as a number, since the button enum has no
    // names to print.
    for (auto button :
         {ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Edit, ui::Navigator::Post})
        QVERIFY2(!navigator->button(button)->isEnabled(), qPrintable(QString::number(button)));
    // As in the doctors' window, the data set itself refuses edit() and gives the profile's
    // refusal text.
    QVERIFY(!window.consultations()->edit());
    QCOMPARE(window.consultations()->lastError(),
             QString("Accès non autorisé pour le profil MEDECIN"));
}

// Each object and each table belongs to one area at most, and every area has its line.
void TestAccessRights::everyAreaIsDeclaredOnce() {
    // Duplicates are found by collecting every name seen so far, across all areas. An object or
    // table named in two areas, or twice in one area, fails with its name.
    QStringList objects;
    QStringList tables;
    // Exactly ten areas: adding or removing an area means changing this count.
    QCOMPARE(int(AccessRights::areas().size()), 10);
    for (const AccessRights::Area& area : AccessRights::areas()) {
        for (const QString& object : area.objects) {
            QVERIFY2(!objects.contains(object), qPrintable(object));
            objects << object;
        }
        for (const QString& table : area.tables) {
            QVERIFY2(!tables.contains(table), qPrintable(table));
            tables << table;
        }
    }
}

// Uses the same three user rows as demoUsersKeepWhatTheyHad.
void TestAccessRights::everyGuardedObjectExists_data() {
    demoUsersKeepWhatTheyHad_data();
}

// A right guards its objects by name: each name must be a window of the program or a control
// of one, as each profile meets them, or the right guards nothing.
void TestAccessRights::everyGuardedObjectExists() {
    QFETCH(QString, user);
    QFETCH(QString, profile);
    desk_.logIn(user, profile);
    Tdm_Medic* module = desk_.module();
    // Every window the areas may name is built here. Those that need a consultation window get it
    // as parent, so each exists alongside the main window.
    Tfm_Auscultation consultation(desk_.window(), module);
    Tfm_Ordonnance prescription(&consultation, module, [] {});
    Tfm_Print_Ordonnance printout(&consultation, module);
    Tfm_RendezVous appointment(&consultation, module);
    Tfm_Analyses analyses(&consultation, module);
    Tfm_Reglement billing(module, {}, profile);
    Tfm_Medicaments catalogue(module);
    Tfm_Medecin doctors(module);
    TfmUSER users(module);
    Tfm_Journal_Acces journal(module->con_vireon, QString());
    const QList<QObject*> windows{desk_.window(), &consultation, &prescription, &printout,
                                  &appointment,   &analyses,     &billing,      &catalogue,
                                  &doctors,       &users,        &journal};
    for (const AccessRights::Area& area : AccessRights::areas())
        for (const QString& name : area.objects) {
            // A name passes when it is the objectName of any of these windows, or of any object
            // below one of them, since findChild searches recursively.
            const bool found = std::any_of(windows.begin(), windows.end(), [&](QObject* window) {
                return window->objectName() == name || window->findChild<QObject*>(name);
            });
            QVERIFY2(found, qPrintable(name));
        }
}

VIREON_TEST_MAIN(TestAccessRights)
#include "tst_accessrights.moc"
