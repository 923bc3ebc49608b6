#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "admin/AdminTool.h"
#include "common/PasswordHash.h"
#include "data/Tdm_Medic.h"
#include "db/Sql.h"
#include "frontdesk/Tfm_Main.h"
#include "ui/Ribbon.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void roles_data();
    void roles();
    void pageChangeRulesFollowTheUserName();
    void functionKeysFromEveryPage();
    void quitQuestion();
    void passwordChange_data();
    void passwordChange();
    void connectionDialogChangesOnlyTheStore();
    void aboutBox();

private:
    void logIn(const QString& user, const QString& profil);
    QString storedPassword(const QString& user);

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Tdm_Medic> module_;
    std::unique_ptr<Tfm_Main> window_;
    bool rdvShown_ = false;
    QString listMenu_;
    int quits_ = 0;
};

void TestMainWindow::init() {
    database_ = std::make_unique<TestDatabase>();
    module_ = std::make_unique<Tdm_Medic>();
    connectDataModule(module_.get(), *database_);
    QString error;
    const QSqlDatabase handle = module_->con_vireon->handle();
    for (auto [name, profile] :
         {std::pair{"SECRETAIRE", "SECRETAIRE"}, std::pair{"DOCTEUR", "MEDECIN"},
          std::pair{"secretaire", "SECRETAIRE"}, std::pair{"Docteur", "MEDECIN"},
          std::pair{"AMEL", "ASSISTANT"}})
        QVERIFY2(AdminTool::addUser(handle, name, "pw", profile, &error), qPrintable(error));
    window_ = std::make_unique<Tfm_Main>();
    rdvShown_ = false;
    listMenu_ = "unset";
    quits_ = 0;
    window_->pages.setRdvButtonVisible = [this](bool shown) { rdvShown_ = shown; };
    window_->pages.setListContextMenu = [this](bool on) { listMenu_ = on ? "on" : "off"; };
    window_->endApplication = [this] { ++quits_; };
}

void TestMainWindow::cleanup() {
    window_.reset();
    module_.reset();
    database_.reset();
}

void TestMainWindow::logIn(const QString& user, const QString& profil) {
    showMainWindowFor(window_.get(), user, profil);
}

QString TestMainWindow::storedPassword(const QString& user) {
    QVariant value;
    db::scalar(module_->con_vireon->handle(),
               "SELECT MDP FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :u", {{"u", user}}, &value);
    return value.toString();
}

void TestMainWindow::roles_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profil");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("adminTab");
    QTest::addColumn<bool>("treatmentTab");
    QTest::addColumn<bool>("appointmentsTab");
    QTest::addColumn<bool>("sidePanel");
    QTest::addColumn<bool>("rdv");
    QTest::addColumn<QString>("listMenu");

    QTest::newRow("secretary") << "SECRETAIRE"
                               << "SECRETAIRE" << 2 << false << false << true << false << true
                               << "off";
    QTest::newRow("doctor") << "DOCTEUR"
                            << "MEDECIN" << 1 << false << true << false << true << false << "on";
    QTest::newRow("administrator")
        << "ADMINISTRATEUR"
        << "ADMINISTRATEUR" << 0 << true << true << false << true << false << "unset";
    // Names compare exactly: these get only what their profile gives.
    QTest::newRow("secretary in lower case")
        << "secretaire"
        << "SECRETAIRE" << 2 << false << false << false << false << true << "unset";
    QTest::newRow("doctor in mixed case")
        << "Docteur"
        << "MEDECIN" << 0 << false << true << false << true << false << "unset";
    QTest::newRow("assistant") << "AMEL"
                               << "ASSISTANT" << 0 << false << true << false << true << false
                               << "unset";
    QTest::newRow("unknown user") << "PERSONNE"
                                  << "" << 0 << false << true << false << true << false << "unset";
}

void TestMainWindow::roles() {
    QFETCH(QString, user);
    QFETCH(QString, profil);
    QFETCH(int, page);
    QFETCH(bool, adminTab);
    QFETCH(bool, treatmentTab);
    QFETCH(bool, appointmentsTab);
    QFETCH(bool, sidePanel);
    QFETCH(bool, rdv);
    QFETCH(QString, listMenu);

    logIn(user, profil);
    auto* pages = window_->findChild<QTabWidget*>("RzPageControl_Fenetre_Patient");
    auto* ribbon = window_->findChild<ui::Ribbon*>("dxRibbon_Menu_principal");
    QCOMPARE(pages->currentIndex(), page);
    QVERIFY(ribbon->isRibbonTabVisible("dxRibbon1Tab_Dossier"));
    QCOMPARE(ribbon->currentWidget()->objectName(), QString("dxRibbon1Tab_Dossier"));
    QCOMPARE(ribbon->isRibbonTabVisible("dxRibbon1Tab_Admin"), adminTab);
    QCOMPARE(ribbon->isRibbonTabVisible("dxRibbon1Tab_Medicament"), treatmentTab);
    QCOMPARE(pages->isTabVisible(Tfm_Main::PageSalleAttente), appointmentsTab);
    QCOMPARE(window_->findChild<QWidget*>("RzPanel_Droit_Patient")->isVisible(), sidePanel);
    QCOMPARE(rdvShown_, rdv);
    QCOMPARE(listMenu_, listMenu);
    QCOMPARE(window_->findChild<QLineEdit*>("cxBarEditItem_User")->text(), user.toUpper());
    QVERIFY(module_->IBCTable_Patient->isActive());
    QVERIFY(module_->IBCTable_Medecin->isActive());
    QCOMPARE(window_->findChild<QLabel*>("rzstspnSynch_enr")->text(), QString("0 patient inscrit"));
}

void TestMainWindow::pageChangeRulesFollowTheUserName() {
    logIn("DOCTEUR", "MEDECIN");
    auto* pages = window_->findChild<QTabWidget*>("RzPageControl_Fenetre_Patient");
    int dayStarts = 0;
    window_->pages.dayStart = [&] { ++dayStarts; };
    rdvShown_ = true;
    listMenu_ = "unset";
    pages->setCurrentIndex(Tfm_Main::PageSalleAttente);
    QCOMPARE(dayStarts, 1);
    QCOMPARE(rdvShown_, false);
    QCOMPARE(listMenu_, QString("on"));
    QVERIFY(!window_->findChild<QWidget*>("cxDBNavigator_Patient")->isEnabled());
    pages->setCurrentIndex(Tfm_Main::PagePatient);
    QVERIFY(window_->findChild<QWidget*>("cxDBNavigator_Patient")->isEnabled());
    QCOMPARE(dayStarts, 1);
}

void TestMainWindow::functionKeysFromEveryPage() {
    logIn("SECRETAIRE", "SECRETAIRE");
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QSignalSpy examine(window_->action("act_ExamenClinique"), &QAction::triggered);
    QSignalSpy history(window_->action("act_DossierPatient"), &QAction::triggered);
    auto* pages = window_->findChild<QTabWidget*>("RzPageControl_Fenetre_Patient");
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QTest::keyClick(window_.get(), Qt::Key_F1);
        QTest::keyClick(window_.get(), Qt::Key_F2);
    }
    QCOMPARE(examine.count(), pages->count());
    QCOMPARE(history.count(), pages->count());

    // The patient commands answer their captions' letters.
    pages->setCurrentIndex(Tfm_Main::PageListePatient);
    QSignalSpy add(window_->action("Add_Patient"), &QAction::triggered);
    QTest::keyClick(window_.get(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(add.count(), 1);
}

void TestMainWindow::quitQuestion() {
    logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    ModalAnswerer answers;
    answers.answer("Non");
    window_->close();
    QCOMPARE(answers.seen(), QStringList{"Confirmer|Voulez-vous quitter Vireon ?"});
    QVERIFY(window_->isVisible());
    QVERIFY(module_->con_vireon->isOpen());
    QCOMPARE(window_->User_name, QString("ADMINISTRATEUR"));
    QCOMPARE(quits_, 0);

    answers.answer("Oui");
    window_->close();
    QVERIFY(!window_->isVisible());
    QVERIFY(!module_->con_vireon->isOpen());
    QCOMPARE(quits_, 1);
}

void TestMainWindow::passwordChange_data() {
    QTest::addColumn<QStringList>("entries"); // typed in the boxes; "<cancel>" cancels
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("newPassword");

    QTest::newRow("first box cancelled") << QStringList{"<cancel>"} << false << "";
    QTest::newRow("confirmation cancelled") << QStringList{"nouveau", "<cancel>"} << false << "";
    QTest::newRow("entries differ") << QStringList{"nouveau", "Nouveau"} << false << "";
    QTest::newRow("confirmed") << QStringList{"nouveau", "nouveau"} << true << "nouveau";
    QTest::newRow("pre-filled text kept")
        << QStringList{"<keep>", "Tapez votre nouveau mot de passe ICI"} << true
        << "Tapez votre nouveau mot de passe ICI";
}

void TestMainWindow::passwordChange() {
    QFETCH(QStringList, entries);
    QFETCH(bool, stored);
    QFETCH(QString, newPassword);

    logIn("DOCTEUR", "MEDECIN");
    const QString before = storedPassword("DOCTEUR");
    ModalAnswerer answers;
    for (const QString& entry : entries)
        answers.act([entry](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
            if (entry == "<cancel>") {
                dialog->reject();
                return;
            }
            if (entry != "<keep>")
                dialog->setTextValue(entry);
            dialog->accept();
        });
    if (entries.size() == 2 && entries[0] != entries[1] && entries[0] != "<keep>" &&
        entries[1] != "<cancel>")
        answers.answer("OK");
    QMetaObject::invokeMethod(window_->findChild<QWidget*>("dxBarLargeButton_MDP"), "click");
    QTRY_COMPARE(answers.pending(), 0);

    const QString after = storedPassword("DOCTEUR");
    QCOMPARE(after != before, stored);
    if (stored) {
        QVERIFY(PasswordHash::isHash(after));
        QVERIFY(PasswordHash::verify(newPassword, after));
    }
    QVERIFY(!module_->IBCTable_USER->isActive());
}

void TestMainWindow::connectionDialogChangesOnlyTheStore() {
    logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    ModalAnswerer answers;
    answers.act([](QWidget* modal) {
        auto* address = modal->findChild<QLineEdit*>("RzMaskEdit_IP");
        QVERIFY(address);
        address->selectAll();
        QTest::keyClicks(address, "127.0.0.1");
        ModalAnswerer::click(modal, "RzButton_OK");
    });
    QMetaObject::invokeMethod(window_->findChild<QWidget*>("dxBarButton_connexion"), "click");
    QTRY_COMPARE(answers.pending(), 0);
    QCOMPARE(answers.seen().value(0).section('|', 0, 0), QString("Votre connexion à la BD"));
    QSettings settings("Vireon", "Vireon");
    QCOMPARE(settings.value("connexion").toString(), QString("Distante"));
    QCOMPARE(settings.value("Chemin").toString(), QString("bd_Vireon"));
    QVERIFY(module_->con_vireon->isOpen());
    QCOMPARE(module_->con_vireon->database(), database_->path());
}

void TestMainWindow::aboutBox() {
    logIn("DOCTEUR", "MEDECIN");
    ModalAnswerer answers;
    answers.answer("OK");
    QMetaObject::invokeMethod(window_->findChild<QWidget*>("dxBarButton_About"), "click");
    QCOMPARE(answers.seen().value(0).section('|', 0, 0), QString("A propos"));
    QVERIFY(answers.seen().value(0).contains("Version 2.0"));
    QVERIFY(answers.seen().value(0).contains("GESTION D'UN CABINET MEDICAL"));
}

VIREON_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
