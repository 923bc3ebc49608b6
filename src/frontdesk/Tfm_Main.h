#pragma once

#include "frontdesk/FrontDesk.h"

#include <QMainWindow>

#include <functional>

struct BillingContext;
class ConsultationContext;
struct PatientCommands;
class PatientFilePage;
class PaymentsPage;
class PatientListPage;
class QAction;
class QComboBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTranslator;
class Tdm_Medic;
class WaitingRoomPage;
namespace ui {
class AnalogClock;
class Navigator;
class Ribbon;
} // namespace ui

// The front desk: the hub from which every other window opens. Created hidden at start-up,
// shown modally by the login once a user has logged in; closing it ends the program.
class Tfm_Main : public QMainWindow, public FrontDesk {
    Q_OBJECT
public:
    explicit Tfm_Main(Tdm_Medic* module, QWidget* parent = nullptr);
    ~Tfm_Main() override;

    // Login values, read from the login at activation and never changed here.
    const QString& userName() const { return User_name; }
    const QString& profil() const { return Profil; }
    // The treating doctor's code: at login the doctor whose row names this user, otherwise
    // the first doctor; "Médecin traitant" changes it. The shared doctors table stands on him,
    // so the consultations, prescriptions and appointments written here carry his code.
    qint16 code_medecin = 0;

    // Shows the window modally over the login dialog and returns when it closes.
    void showModal();
    // Once per login, when the window first becomes active.
    void FormActivate();
    // The page-change rules; they run on every change of the current page.
    void RzPageControl_Fenetre_PatientChange();

    // FrontDesk. The work query and the marker are made on first use, once the data module
    // exists.
    QAction* action(const QString& name) const override;
    void setCurrentPage(Page index) override;
    bool Recherche(const QString& n, const QString& p) override;
    db::DataSet* IBCQuery_PPT() override;
    db::DataSet* IBCTable_TMP() override;

    // The connection pane of the lower status bar, as the login sets it.
    void showConnection(const QString& text);
    // While the server does not answer an idle workstation, the connection pane says so.
    void showServerCut(bool cut);

    // Where the login values come from, and what ending the program means; tests replace
    // them.
    std::function<void(QString* user, QString* profil)> readLoginValues;
    std::function<void()> endApplication;

    // The toolkit's own texts in French; a missing file is reported and start-up goes on.
    static bool loadToolkitTranslations(QTranslator* translator, QString* error);

    QWidget* page(Page index) const;

signals:
    // The profile's rules for the pages, which the pages apply.
    void appointmentButtonShown(bool shown); // the patient list's "RDV" bar
    void patientListMenuOffered(bool on);    // the patient list's context menu
    void waitingRoomOpened();                // the waiting room page came to the front

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildActions();
    void buildRibbon();
    QWidget* buildUserBox(QWidget* parent);
    QWidget* buildDoctorBox(QWidget* parent);
    static QWidget* buildPrescriptionTools(QWidget* parent);
    void buildSidePanels(QSplitter* body);
    void buildWorkArea(QSplitter* body);
    void buildStatusBar();
    void installPatientPages();
    void bindPatientPages();
    void applyNameRules();
    void readAccessRights();
    void offerByAccessRights();
    // What closing does once answered: the connection closed, the program ended.
    void quitProgram();
    // False, once its failure is shown: without a profile the role rules cannot apply.
    bool lookUpProfileName(QString* name);
    void attachDataModule();
    void setPatientListContextMenu(bool on);
    // Fills "Médecin traitant" and settles code_medecin; ownDoctor chooses the user's own.
    void loadTreatingDoctors(bool ownDoctor);
    void rzcbMedecinChange();
    void warnOfOldBackup();
    // The access journal: the patient file shown, and the administrator's window of it.
    void journalPatientShown();
    void dxBarButton_JournalClick();

    void act_ExamenCliniqueExecute();
    void act_DossierPatientExecute();
    void act_ReglementExecute();
    void openBilling(const BillingContext& context, QWidget* over);
    void dxBarLargeButton_MDPClick();
    void dxBarLargeButton_Liste_MedicamentClick();
    void dxBarButton_AboutClick();
    void dxBarButton2Click();
    void dxBarButton_ADMClick();
    void dxBarButton_connexionClick();
    void tmr1Timer();
    void updatePatientPane();
    void applyPatientCommands(const PatientCommands& commands);

    Tdm_Medic* dm_;
    QString User_name;
    QString Profil;
    QTranslator* translator_ = nullptr;
    QEventLoop* modalLoop_ = nullptr;
    db::DataSet* workQuery_ = nullptr;
    db::DataSet* tmpTable_ = nullptr;
    bool closing_ = false;
    bool activated_ = false;
    bool patientListMenuTaken_ = false;

    ui::Ribbon* dxRibbon_Menu_principal = nullptr;
    QLineEdit* cxBarEditItem_User = nullptr;
    QComboBox* rzcbMedecin = nullptr;
    QString connectionText_;
    QLabel* backupWarning_ = nullptr;
    QWidget* RzPanel_Droit_Patient = nullptr;
    QToolButton* btnRzButton_Valider = nullptr;
    QToolButton* btnRzButton_Annuler = nullptr;
    QToolButton* btnDel_Patient = nullptr;
    QToolButton* btnUpdate_Patient = nullptr;
    ui::AnalogClock* cxClock1 = nullptr;
    QToolBar* RzToolbar_Patient = nullptr;
    ui::Navigator* cxDBNavigator_Patient = nullptr;
    QWidget* RzStatusBar_Haut = nullptr;
    QLabel* RzDBStatusPane_Patient = nullptr;
    QTabWidget* RzPageControl_Fenetre_Patient = nullptr;
    QListWidget* RzGroup_Recherche = nullptr;
    QLabel* RzClockStatus1 = nullptr;
    QLabel* RzStatusPane_con = nullptr;
    QLabel* rzstspnSynch_enr = nullptr;
    QTimer* tmr1 = nullptr;
    WaitingRoomPage* waitingRoom_ = nullptr;
    PaymentsPage* payments_ = nullptr;
    // The consultation window whose "Réglement" runs act_Reglement, while it does.
    ConsultationContext* billingFrom_ = nullptr;

    PatientFilePage* patientFile_ = nullptr;
    PatientListPage* patientList_ = nullptr;
    // The patient whose file was last reported read on the patient page; empty off it.
    QString journalledPatient_;
};
