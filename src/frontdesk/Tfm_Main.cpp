/*
 * Builds and runs the practice's main window: a banner, a hidden backup warning, the ribbon, a
 * three-pane splitter (letter list, clock panel, tabbed work area) and a status bar, with the
 * patient file, patient list, waiting-room and payments pages on the tabs. Commands are named
 * QActions that action() finds by name for the ribbon, toolbar and side buttons. Construction only
 * builds. FormActivate(), run once from showModal()'s first loop turn, checks schema and profile,
 * loads rights, wires the data module and picks tabs by user and profile. quitProgram() closes the
 * connection, ends the modal loop and calls endApplication.
 */
#include "frontdesk/Tfm_Main.h"

#include "clinical/Tfm_Auscultation.h"
#include "clinical/Tfm_Dossier.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "common/Text.h"
#include "data/AdminQueries.h"
#include "data/ConsultationQueries.h"
#include "data/DatabaseAccounts.h"
#include "data/JournalQueries.h"
#include "data/ObjectNames.h"
#include "data/PatientQueries.h"
#include "data/Tdm_Medic.h"
#include "data/UserQueries.h"
#include "db/Statement.h"
#include "frontdesk/PatientFilePage.h"
#include "frontdesk/PatientListPage.h"
#include "frontdesk/PaymentsPage.h"
#include "frontdesk/Tfm_Apropos.h"
#include "frontdesk/WaitingRoomPage.h"
#include "management/TfmUSER.h"
#include "management/Tfm_Journal_Acces.h"
#include "management/Tfm_Medecin.h"
#include "management/Tfm_Medicaments.h"
#include "management/Tfm_Reglement.h"
#include "startup/Tfm_Connexion.h"
#include "ui/AccessLock.h"
#include "ui/AnalogClock.h"
#include "ui/DbStateStatus.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"
#include "ui/PasswordPrompt.h"
#include "ui/Ribbon.h"
#include "ui/Window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char* const kTitle = "Zumo 2015 - 2016 [Tavro GESTION D'UN CABINET MEDICAL]";
const char* const kFacebookPage = "https://www.facebook.com/vireon.cabinet.medical";
const char* const kBlog = "https://vireon.example/blog";

// Used for the patient toolbar. The button takes its text, enabled state and trigger from the
// action, with the text placed under the icon.
QToolButton* commandButton(QWidget* parent, const char* name, QAction* action) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return button;
}

} // namespace

// --- build -----------------------------------------------------------------------------

Tfm_Main::Tfm_Main(Tdm_Medic* module, QWidget* parent)
    : QMainWindow(parent)
    , dm_(module) {
    setObjectName("fm_Main");
    setWindowTitle(kTitle);
    // Replaceable hook, run last by quitProgram(). By default it stops the whole application.
    endApplication = [] { QApplication::quit(); };

    // Locale and translation are set before anything else is built, so the widgets created
    // afterwards start from the French defaults.
    FormCreate();
    // Actions are created before the ribbon, toolbar and side panel, which all look them up by
    // name and would otherwise get null.
    buildActions();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* banner = new QFrame(central);
    banner->setObjectName("RzPanel10");
    auto* bannerLayout = new QHBoxLayout(banner);
    auto* led = new QLabel("Vireon - Gestion d'un Cabinet Médical - 2.0 -", banner);
    led->setObjectName("RzLEDDisplay1");
    led->setAlignment(Qt::AlignCenter);
    led->setStyleSheet("background: #101010; color: #40ff60; font: bold 16pt 'Liberation Mono';"
                       "padding: 4px; letter-spacing: 2px;");
    bannerLayout->addWidget(led);
    layout->addWidget(banner);
    // Shown to the administrator only, when the nightly backup has not been proved lately.
    backupWarning_ = new QLabel(central);
    backupWarning_->setObjectName("lblSauvegarde");
    backupWarning_->setWordWrap(true);
    backupWarning_->setStyleSheet(
        "background: #c00000; color: white; font-weight: bold; padding: 6px;");
    backupWarning_->hide();
    layout->addWidget(backupWarning_);

    dxRibbon_Menu_principal = ui::make<ui::Ribbon>("dxRibbon_Menu_principal", central);
    layout->addWidget(dxRibbon_Menu_principal);
    buildRibbon();

    auto* body = new QSplitter(Qt::Horizontal, central);
    body->setObjectName("body");
    layout->addWidget(body, 1);
    buildSidePanels(body);
    buildWorkArea(body);
    // The letters and the clock take what they need; the pages take the rest.
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 0);
    body->setStretchFactor(2, 1);
    // Starting widths in pixels for the letter list, the clock panel and the work area. The
    // splitter scales them to its real width.
    body->setSizes({90, 170, 1200});

    setCentralWidget(central);
    buildStatusBar();

    // The patient pages are installed first, because the waiting room is handed the patient file
    // page.
    installPatientPages();
    waitingRoom_ = new WaitingRoomPage(this, dm_, patientFile_, page(PageSalleAttente));
    connect(this, &Tfm_Main::waitingRoomOpened, waitingRoom_, &WaitingRoomPage::dayStart);
    connect(patientList_, &PatientListPage::rdvRequested, waitingRoom_,
            &WaitingRoomPage::RzTB_RDVClick);
    payments_ = new PaymentsPage(this, page(PageReglement));
    connect(payments_, &PaymentsPage::billingRequested, this,
            [this](const QVariant& consultation, const QVariant& patient) {
                // The third field is false for a request from the payments list. It is true in
                // act_ReglementExecute, where the consultation window asks.
                openBilling({consultation, patient, false}, this);
            });

    tmr1 = new QTimer(this);
    tmr1->setObjectName("tmr1");
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &Tfm_Main::tmr1Timer);
    tmr1->start();
    // Called once directly, so the clock and the status-bar time show before the first one-second
    // tick.
    tmr1Timer();

    // Each tab change runs the per-page work: loading the payments, journalling the shown patient,
    // and setting command and navigator states.
    connect(RzPageControl_Fenetre_Patient, &QTabWidget::currentChanged, this,
            [this] { RzPageControl_Fenetre_PatientChange(); });
}

Tfm_Main::~Tfm_Main() = default;

bool Tfm_Main::loadToolkitTranslations(QTranslator* translator, QString* error) {
    // Looks for the French qtbase catalogue in the Qt installation's translations folder. A
    // missing file and an unreadable one get different messages, and both name the path.
    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm";
    const QString message = QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2");
    if (!QFileInfo::exists(file)) {
        *error = message.arg(file, QStringLiteral("Le fichier spécifié est introuvable"));
        return false;
    }
    if (!translator->load(file)) {
        *error = message.arg(file, QStringLiteral("Le fichier n'est pas une traduction lisible"));
        return false;
    }
    return true;
}

void Tfm_Main::FormCreate() {
    // French, France, for the toolkit's texts, dates and numbers alike.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    translator_ = new QTranslator(this);
    QString error;
    // A translation that cannot be loaded is reported but does not stop the start; the toolkit's
    // own texts then stay untranslated.
    if (loadToolkitTranslations(translator_, &error))
        QApplication::installTranslator(translator_);
    else
        ui::showError(nullptr, error);
}

void Tfm_Main::buildActions() {
    struct Command {
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    // Each command has an object name (used by action() lookups), a caption and an optional key.
    // An empty key sequence means no shortcut.
    const Command commands[] = {
        // Tool buttons show no mnemonics: their captions' letters are given as keys.
        {"Add_Patient", "&Ajouter", Qt::ALT | Qt::Key_A},
        {"Update_Patient", "&Modifier", Qt::ALT | Qt::Key_M},
        {"Del_Patient", "&Supprimer", Qt::ALT | Qt::Key_S},
        {names::act_Rechercher, "Nom patient", {}},
        {names::act_ExamenClinique, "&Examen Clinique (F1)", Qt::Key_F1},
        {names::act_DossierPatient, "&Dossier Patient (F2)", Qt::Key_F2},
        {names::act_Reglement, "Réglement", {}},
        {"act_RDV", "Prendre un RDV", {}},
        {"act_Bilan", "Bilan", {}},
        {"act_Analyses", "Analyses", {}},
        {"act_Certificat", "Certificats", {}},
    };
    for (const Command& command : commands) {
        auto* action = new QAction(command.caption, this);
        action->setObjectName(command.name);
        // Only commands that have a key get the window-wide context; the others keep the default
        // one.
        if (!command.key.isEmpty()) {
            action->setShortcut(command.key);
            // From every page, and whether or not the side panel shows its buttons.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(action);
    }
    // The appointment command is created disabled, and nothing in this window enables it.
    action("act_RDV")->setEnabled(false);
    connect(action(names::act_ExamenClinique), &QAction::triggered, this,
            &Tfm_Main::act_ExamenCliniqueExecute);
    connect(action(names::act_DossierPatient), &QAction::triggered, this,
            &Tfm_Main::act_DossierPatientExecute);
    connect(action(names::act_Reglement), &QAction::triggered, this,
            &Tfm_Main::act_ReglementExecute);
}

// The doctor's window, on the patient current here. A file being written is stored first:
// the consultation must belong to a patient that exists.
void Tfm_Main::act_ExamenCliniqueExecute() {
    if (!dm_)
        return;
    // A pending patient file that cannot be stored stops the examination before any window opens.
    if (patientFile_ && !patientFile_->storePending())
        return;
    db::DataSet* patients = dm_->IBCTable_Patient;
    if (!patients->isActive() || patients->isEmpty()) {
        ui::showMessage(this, ui::MessageKind::Information,
                        "Choisissez d'abord le patient à examiner.", ui::MessageButton::Ok);
        return;
    }
    Tfm_Auscultation window(this, dm_, this);
    // A medicine missing from the pick list is added to the catalogue from the prescription.
    Tfm_Auscultation::Openers openers = window.openers();
    // The catalogue opens over the consultation window, so it is modal to that window and not only
    // to the main one.
    openers.catalogue = [this, &window] {
        Tfm_Medicaments catalogue(dm_, &window);
        catalogue.exec();
    };
    // "Réglement" runs this window's command on the consultation current there.
    openers.billing = [this](ConsultationContext* consultation) {
        // billingFrom_ is set only while the synchronous trigger() runs. act_ReglementExecute
        // therefore sees the consultation window here, and a trigger from anywhere else finds null
        // and does nothing.
        billingFrom_ = consultation;
        action(names::act_Reglement)->trigger();
        billingFrom_ = nullptr;
    };
    window.setOpeners(openers);
    // Each opening of the examination window is journalled as a read of the current patient's
    // file, before the window is shown.
    JournalQueries::patientRead(dm_->con_vireon, patients->value("CODE_PATIENT").toString(),
                                "Examen clinique (F1)");
    window.exec();
}

// The whole history of the patient current here, in a print preview.
void Tfm_Main::act_DossierPatientExecute() {
    if (!dm_)
        return;
    db::DataSet* patients = dm_->IBCTable_Patient;
    // A file still being created has no history yet.
    if (!patients->isActive() || patients->isEmpty() ||
        patients->state() == db::DataSetState::Insert) {
        ui::showMessage(this, ui::MessageKind::Information,
                        "Choisissez d'abord le patient dont afficher le dossier.",
                        ui::MessageButton::Ok);
        return;
    }
    Tfm_Dossier dossier(dm_);
    JournalQueries::patientRead(dm_->con_vireon, patients->value("CODE_PATIENT").toString(),
                                "Dossier patient (F2)");
    dossier.preview(this);
}

// The billing of the consultation current in the consultation window that asked for it.
void Tfm_Main::act_ReglementExecute() {
    // Only the consultation window's billing opener sets billingFrom_, so the ribbon or a shortcut
    // alone never opens billing from here.
    if (!dm_ || !billingFrom_)
        return;
    db::DataSet* consultations = billingFrom_->consultations();
    if (!consultations->isActive() || consultations->isEmpty())
        return;
    openBilling(
        {consultations->value("CODE_CONSULTATION"), consultations->value("CODE_PATIENT"), true},
        dynamic_cast<QWidget*>(billingFrom_));
}

// Closed with "Fermer", the bill may have changed: the payments list is read again.
void Tfm_Main::openBilling(const BillingContext& context, QWidget* over) {
    Tfm_Reglement window(dm_, context, Profil, over);
    // The list is reloaded only for an accepted bill while the payments tab is current. Otherwise
    // the tab reloads the next time it is shown, through RzPageControl_Fenetre_PatientChange.
    if (window.exec() == QDialog::Accepted &&
        RzPageControl_Fenetre_Patient->currentIndex() == PageReglement)
        payments_->load();
}

QAction* Tfm_Main::action(const QString& name) const {
    // Finds actions by object name among all children. An unknown name gives null, and the callers
    // here use the result directly, so names must match those created in buildActions().
    return findChild<QAction*>(name);
}

void Tfm_Main::buildRibbon() {
    const char* const dossier = "dxRibbon1Tab_Dossier";
    const char* const treatment = "dxRibbon1Tab_Medicament";
    const char* const admin = "dxRibbon1Tab_Admin";
    // Builds a slot that switches the work area to the given tab, for the ribbon's list button.
    auto toPage = [this](Page index) {
        return [this, index] { RzPageControl_Fenetre_Patient->setCurrentIndex(index); };
    };
    // Each entry gives a ribbon tab, a group, an object name and a caption, then either an action,
    // a click handler, or a builder for an embedded widget. Entries with only a caption show as
    // unavailable.
    dxRibbon_Menu_principal->build(
        {{dossier, "Dossier"}, {treatment, "Traitement"}, {admin, "Administration BD"}},
        {
            {dossier, "Patient", "dxbrbtn_Add", {}, action("Add_Patient")},
            {dossier, "Patient", "dxbrbtn_Up", {}, action("Update_Patient")},
            {dossier, "Patient", "dxbrbtn_del", {}, action("Del_Patient")},
            {dossier, "Patient", names::dxBarLargeButton_Liste_Patient, "Liste des patients",
             nullptr, toPage(PageListePatient)},
            {dossier,
             "Utilisateur courant",
             "cxBarEditItem_User",
             {},
             nullptr,
             {},
             [this](QWidget* parent) { return buildUserBox(parent); }},
            {dossier, "Utilisateur courant", "dxBarLargeButton_MDP", "Changer votre mot de passe",
             nullptr, [this] { dxBarLargeButton_MDPClick(); }},
            {dossier,
             "Médecin traitant",
             "rzcbMedecin",
             {},
             nullptr,
             {},
             [this](QWidget* parent) { return buildDoctorBox(parent); }},
            {dossier, "Vireon", "dxBarButton_About", "A Propos de Vireon", nullptr,
             [this] { dxBarButton_AboutClick(); }},
            {dossier, "Vireon", "dxbrbtn3", "Fermer et Quitter", nullptr, [this] { close(); }},
            {treatment, "Médicaments", names::dxBarLargeButton_Liste_Medicament,
             "Liste des médicaments", nullptr,
             [this] { dxBarLargeButton_Liste_MedicamentClick(); }},
            // Shown unavailable: no command of their own yet.
            {treatment, "Médicaments", "dxBarLargeButton2", "Traitement Standard"},
            {treatment, "Médicaments", "dxBarLargeButton6", "Gestion des Tests"},
            {treatment,
             "Boite à outils",
             "Ordonnance",
             {},
             nullptr,
             {},
             [](QWidget* parent) { return buildPrescriptionTools(parent); }},
            {admin, "Base de données", names::dxBarButton_ADM, "Gestion des utilisateurs", nullptr,
             [this] { dxBarButton_ADMClick(); }},
            {admin, "Base de données", "dxBarButton_connexion",
             "Redéfinir la connexion à la base de données", nullptr,
             [this] { dxBarButton_connexionClick(); }},
            {admin, "Base de données", names::dxBarButton_Journal, "Journal des accès", nullptr,
             [this] { dxBarButton_JournalClick(); }},
            {admin, "MAJ", names::dxBarButton2, "Gestion des médecins", nullptr,
             [this] { dxBarButton2Click(); }},
        });
}

QWidget* Tfm_Main::buildUserBox(QWidget* parent) {
    cxBarEditItem_User = new QLineEdit(parent);
    // Read-only; FormActivate fills it with the login name in capitals.
    cxBarEditItem_User->setReadOnly(true);
    cxBarEditItem_User->setAccessibleName("Utilisateur courant"); // the group's caption
    return cxBarEditItem_User;
}

QWidget* Tfm_Main::buildDoctorBox(QWidget* parent) {
    rzcbMedecin = new QComboBox(parent);
    rzcbMedecin->setAccessibleName("Médecin traitant");
    rzcbMedecin->setToolTip("Le médecin dont les consultations, ordonnances et RDV portent le nom");
    rzcbMedecin->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on a user's choice, not on setCurrentIndex, which is why
    // loadTreatingDoctors calls rzcbMedecinChange itself.
    connect(rzcbMedecin, &QComboBox::activated, this, &Tfm_Main::rzcbMedecinChange);
    return rzcbMedecin;
}

// The prescription tools wait for their commands: shown unavailable, with their menu.
QWidget* Tfm_Main::buildPrescriptionTools(QWidget* parent) {
    auto* prescription = new QToolButton(parent);
    prescription->setText("Ordonnance");
    prescription->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    prescription->setEnabled(false);
    auto* menu = new QMenu(prescription);
    QMenu* duplicate = menu->addMenu("Duppliquer une ordonnance");
    duplicate->addAction("Grippe");
    duplicate->addAction("Ashme");
    menu->addAction("Ordonnance type");
    prescription->setMenu(menu);
    return prescription;
}

void Tfm_Main::buildSidePanels(QSplitter* splitter) {

    auto* sideBar = new QFrame(splitter);
    sideBar->setObjectName(names::RzSizePanel2);
    auto* sideLayout = new QVBoxLayout(sideBar);
    auto* caption = new QLabel("LISTE ALPHABETIQUE", sideBar);
    caption->setAlignment(Qt::AlignCenter);
    sideLayout->addWidget(caption);
    RzGroup_Recherche = new QListWidget(sideBar);
    RzGroup_Recherche->setObjectName("RzGroup_Recherche");
    RzGroup_Recherche->addItem("TOUT");
    // The list holds 27 rows, "TOUT" then A to Z. The patient list page attaches to it as its
    // letter filter.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        RzGroup_Recherche->addItem(QString(QChar(letter)));
    sideLayout->addWidget(RzGroup_Recherche);
    splitter->addWidget(sideBar);

    RzPanel_Droit_Patient = new QFrame(splitter);
    RzPanel_Droit_Patient->setObjectName("RzPanel_Droit_Patient");
    auto* panelLayout = new QVBoxLayout(RzPanel_Droit_Patient);
    cxClock1 = new ui::AnalogClock(RzPanel_Droit_Patient);
    cxClock1->setObjectName("cxClock1");
    panelLayout->addWidget(cxClock1);
    auto* examine = new QPushButton(RzPanel_Droit_Patient);
    examine->setObjectName("cxButton1");
    auto* history = new QPushButton(RzPanel_Droit_Patient);
    history->setObjectName("cxButton_Dossier");
    for (auto [button, command] : {std::pair{examine, names::act_ExamenClinique},
                                   std::pair{history, names::act_DossierPatient}}) {
        QAction* act = action(command);
        // Alt+E belongs to "&Enregistrer", visible beside it: the side button takes the x.
        button->setText(button == examine ? QStringLiteral("E&xamen Clinique (F1)") : act->text());
        connect(button, &QPushButton::clicked, act, &QAction::trigger);
        // The side buttons follow their action's enabled state, so disabling a command disables
        // this entry point as well.
        connect(act, &QAction::changed, button,
                [button, act] { button->setEnabled(act->isEnabled()); });
        panelLayout->addWidget(button);
    }
    for (auto [name, text, url] : {std::tuple{"RzURLLabel1", "Page facebook", kFacebookPage},
                                   std::tuple{"RzURLLabel2", "Blog officiel", kBlog}}) {
        auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text),
                                RzPanel_Droit_Patient);
        link->setObjectName(name);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // A page that cannot be opened is not worth a message.
        connect(link, &QLabel::linkActivated, this,
                [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); });
        panelLayout->addWidget(link);
    }
    panelLayout->addStretch();
    splitter->addWidget(RzPanel_Droit_Patient);
}

void Tfm_Main::buildWorkArea(QSplitter* splitter) {
    auto* work = new QFrame(splitter);
    work->setObjectName("RzPanel3");
    auto* layout = new QVBoxLayout(work);
    layout->setContentsMargins(0, 0, 0, 0);

    RzToolbar_Patient = new QToolBar(work);
    RzToolbar_Patient->setObjectName("RzToolbar_Patient");
    RzToolbar_Patient->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    RzToolbar_Patient->setFocusPolicy(Qt::StrongFocus);
    struct Tool {
        const char* name;
        const char* command;
        const char* hint;
    };
    // The second and third buttons carry "Modifier" and "Supprimer", whatever their names.
    for (const Tool& tool :
         {Tool{"btnAdd_Patient", "Add_Patient", "Ajouter la fiche d'un patient"},
          Tool{"btnDel_Patient", "Update_Patient", "Modifier  la fiche d'un patient"},
          Tool{"btnUpdate_Patient", "Del_Patient", "Supprimer la fiche d'un patient"}}) {
        QToolButton* button = commandButton(RzToolbar_Patient, tool.name, action(tool.command));
        button->setToolTip(tool.hint);
        // Only the two buttons after "Ajouter" are kept, picked by object name, so that the
        // new-file hook can disable them.
        if (qstrcmp(tool.name, "btnDel_Patient") == 0)
            btnDel_Patient = button;
        else if (qstrcmp(tool.name, "btnUpdate_Patient") == 0)
            btnUpdate_Patient = button;
        RzToolbar_Patient->addWidget(button);
    }
    cxDBNavigator_Patient = new ui::Navigator(RzToolbar_Patient);
    cxDBNavigator_Patient->setObjectName("cxDBNavigator_Patient");
    cxDBNavigator_Patient->setButtons(
        ui::Navigator::First | ui::Navigator::Prior | ui::Navigator::Next | ui::Navigator::Last |
        ui::Navigator::Post | ui::Navigator::SetBookmark | ui::Navigator::GotoBookmark);
    cxDBNavigator_Patient->setInfoPanelVisible(true);
    RzToolbar_Patient->addWidget(cxDBNavigator_Patient);
    for (auto [member, name, caption, hint] :
         {std::tuple{&btnRzButton_Valider, "btnRzButton_Valider", "&Enregistrer", "OK"},
          std::tuple{&btnRzButton_Annuler, "btnRzButton_Annuler", "Cancel", "Cancel"}}) {
        auto* button = new QToolButton(RzToolbar_Patient);
        *member = button;
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // "Enregistrer" and "Cancel" start disabled. applyPatientCommands enables them when the
        // data module allows a store.
        button->setEnabled(false);
        RzToolbar_Patient->addWidget(button);
    }
    layout->addWidget(RzToolbar_Patient);

    RzStatusBar_Haut = new QFrame(work);
    RzStatusBar_Haut->setObjectName("RzStatusBar_Haut");
    auto* upper = new QHBoxLayout(RzStatusBar_Haut);
    upper->setContentsMargins(4, 2, 4, 2);
    upper->addStretch();
    RzDBStatusPane_Patient = new QLabel("Fiche patient : ", RzStatusBar_Haut);
    RzDBStatusPane_Patient->setObjectName("RzDBStatusPane_Patient");
    upper->addWidget(RzDBStatusPane_Patient);
    layout->addWidget(RzStatusBar_Haut);

    RzPageControl_Fenetre_Patient = new QTabWidget(work);
    RzPageControl_Fenetre_Patient->setObjectName("RzPageControl_Fenetre_Patient");
    // page(index) uses the Page value as a tab index, so the Page values must follow this order of
    // tabs.
    for (auto [name, caption] : {std::pair{names::TabSheet_Patient, "FICHE PA&TIENT"},
                                 std::pair{names::TabSheet_Liste_Patient, "LISTE DES &PATIENTS"},
                                 std::pair{names::TabSheet_SalleAttente, "GESTION DES RENDEZ-VOUS"},
                                 std::pair{names::TabSheet_Reg, "GESTION DES REGLEMENTS"}}) {
        auto* sheet = new QWidget(RzPageControl_Fenetre_Patient);
        sheet->setObjectName(name);
        RzPageControl_Fenetre_Patient->addTab(sheet, caption);
    }
    // The list tab is current until activation. FormActivate then chooses the tab by profile and
    // user.
    RzPageControl_Fenetre_Patient->setCurrentIndex(PageListePatient);
    layout->addWidget(RzPageControl_Fenetre_Patient, 1);
    splitter->addWidget(work);
}

void Tfm_Main::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("RzStatusBar_Bas");
    RzClockStatus1 = new QLabel(bar);
    RzClockStatus1->setObjectName("RzClockStatus1");
    bar->addWidget(RzClockStatus1);
    auto* state = new ui::DbStateStatus(bar);
    state->setObjectName("RzDBStateStatus1");
    bar->addWidget(state);
    RzStatusPane_con = new QLabel(bar);
    RzStatusPane_con->setObjectName("RzStatusPane_con");
    bar->addWidget(RzStatusPane_con);
    rzstspnSynch_enr = new QLabel(bar);
    rzstspnSynch_enr->setObjectName("rzstspnSynch_enr");
    // A permanent widget stays at the right of the bar and is not covered by temporary status
    // messages.
    bar->addPermanentWidget(rzstspnSynch_enr);
}

QWidget* Tfm_Main::page(Page index) const {
    return RzPageControl_Fenetre_Patient->widget(index);
}

void Tfm_Main::setCurrentPage(Page index) {
    RzPageControl_Fenetre_Patient->setCurrentIndex(index);
}

void Tfm_Main::installPatientPages() {
    patientFile_ = new PatientFilePage(this, page(PagePatient));
    patientList_ = new PatientListPage(this, patientFile_, page(PageListePatient));
    // Each page widget fills its tab with no margins.
    for (auto [index, content] : {std::pair<Page, QWidget*>{PagePatient, patientFile_},
                                  std::pair<Page, QWidget*>{PageListePatient, patientList_}}) {
        auto* layout = new QVBoxLayout(page(index));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }

    connect(action("Add_Patient"), &QAction::triggered, patientFile_,
            &PatientFilePage::Add_PatientExecute);
    connect(action("Update_Patient"), &QAction::triggered, patientFile_,
            &PatientFilePage::Update_PatientExecute);
    connect(action("Del_Patient"), &QAction::triggered, patientFile_,
            &PatientFilePage::Del_PatientExecute);
    connect(btnRzButton_Valider, &QToolButton::clicked, patientFile_,
            &PatientFilePage::btnRzButton_ValiderClick);
    connect(btnRzButton_Annuler, &QToolButton::clicked, patientFile_,
            &PatientFilePage::btnBtnCancelClick);
    // A new file has no other file to change or delete yet.
    connect(patientFile_, &PatientFilePage::newFileStarted, this, [this] {
        btnDel_Patient->setEnabled(false);
        btnUpdate_Patient->setEnabled(false);
    });
    patientList_->attachLetterList(RzGroup_Recherche);

    connect(this, &Tfm_Main::appointmentButtonShown, patientList_,
            &PatientListPage::setRdvButtonVisible);
    connect(this, &Tfm_Main::patientListMenuOffered, patientList_,
            &PatientListPage::setContextMenuEnabled);

    // With a data module the pages are bound now. FormActivate binds them to the patient source
    // again once the session starts.
    if (dm_)
        bindPatientPages();
}

void Tfm_Main::bindPatientPages() {
    patientFile_->bindData(dm_->ds_patient);
    patientList_->bindData(dm_->ds_patient);
}

// --- activate --------------------------------------------------------------------------

void Tfm_Main::showModal() {
    // Application-modal, with an event loop of its own: showModal() returns only when
    // quitProgram() ends that loop.
    setWindowModality(Qt::ApplicationModal);
    showMaximized();
    // A zero-delay timer runs activation once the window is shown and the loop below is running.
    // activated_ keeps it to a single run.
    QTimer::singleShot(0, this, [this] {
        if (!activated_)
            FormActivate();
    });
    QEventLoop loop;
    // Kept so quitProgram() can end this loop. It is reset to null after exec() returns, when the
    // loop is about to go out of scope.
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
}

void Tfm_Main::FormActivate() {
    activated_ = true;
    // readLoginValues is an optional hook. Without it, User_name and Profil keep the values they
    // already hold.
    if (readLoginValues)
        readLoginValues(&User_name, &Profil);
    // A database of another structure would refuse statements all through the session, or
    // take rows that it no longer understands.
    QString problem;
    if (!dm_->schemaMatches(&problem)) {
        // The schema problem is split into a message and its details, and the closing notice is
        // added to the message before the program ends.
        ui::showError(this, Text::withDetails(Text::messageOf(problem) + ".\nVireon va se fermer",
                                              Text::detailsOf(problem)));
        quitProgram();
        return;
    }
    // Which pages and commands this user may have depends on the profile: without it none
    // are offered, and nothing else is tried.
    QString profileName;
    if (!lookUpProfileName(&profileName)) {
        quitProgram();
        return;
    }
    // Before the hooks first speak, so that what they enable already knows the rights.
    readAccessRights();
    // The data module's hooks act on this window from now on.
    attachDataModule();
    if (auto* state = findChild<ui::DbStateStatus*>("RzDBStateStatus1"))
        state->setDataSource(dm_->ds_patient);
    cxDBNavigator_Patient->setDataSource(dm_->ds_patient);
    bindPatientPages();
    connect(dm_->ds_patient, &db::DataSource::dataChange, this, &Tfm_Main::updatePatientPane,
            Qt::UniqueConnection);

    // 1-6
    waitingRoom_->tickDayFilter();
    RzToolbar_Patient->setFocus();
    cxBarEditItem_User->setText(User_name.toUpper());
    // The administration tab is shown only when the login name is exactly ADMINISTRATEUR, and the
    // waiting-room tab only for SECRETAIRE.
    dxRibbon_Menu_principal->setRibbonTabVisible("dxRibbon1Tab_Admin",
                                                 User_name == "ADMINISTRATEUR");
    RzPageControl_Fenetre_Patient->setTabVisible(PageSalleAttente, User_name == "SECRETAIRE");
    // This one is driven by Profil, while the tab visibility just above is driven by User_name.
    emit appointmentButtonShown(Profil == "SECRETAIRE");

    // 7-8
    if (profileName == "SECRETAIRE") {
        // The secretary profile loses the treatment tab and the clock-and-buttons side panel, then
        // lands on the waiting room.
        dxRibbon_Menu_principal->setRibbonTabVisible("dxRibbon1Tab_Medicament", false);
        RzPanel_Droit_Patient->hide();
        RzPageControl_Fenetre_PatientChange();
        RzPageControl_Fenetre_Patient->setCurrentIndex(PageSalleAttente);
    } else {
        RzPageControl_Fenetre_Patient->setCurrentIndex(PagePatient);
    }

    // 9-14
    dxRibbon_Menu_principal->setCurrentRibbonTab("dxRibbon1Tab_Dossier");
    setWindowState(windowState() | Qt::WindowMaximized);
    // The two tables are opened one after the other. A failure is shown, and the next table is
    // still tried.
    for (db::DataSet* table : {dm_->IBCTable_Patient, dm_->IBCTable_Medecin})
        if (!table->open())
            ui::showError(this, table->lastError());
    // true: the doctor linked to this user, if there is one, is selected in the doctor box.
    loadTreatingDoctors(true);
    if (patientFile_->isIdentityEnabled())
        patientFile_->focusName();
    // Putting the patient table on its first row also fires currentChanged, which reaches the
    // journal hook connected in attachDataModule.
    if (dm_->IBCTable_Patient->isActive())
        dm_->IBCTable_Patient->first();
    RzPageControl_Fenetre_PatientChange();
    const int current = RzPageControl_Fenetre_Patient->currentIndex();
    // The navigator only works on the two patient tabs.
    cxDBNavigator_Patient->setEnabled(current == PagePatient || current == PageListePatient);

    // 15
    if (User_name == "SECRETAIRE") {
        RzPageControl_Fenetre_Patient->setCurrentIndex(PageSalleAttente);
        emit appointmentButtonShown(true);
        // Set before the call, so setPatientListContextMenu emits false now and at every later
        // call for the rest of the session.
        patientListMenuTaken_ = true;
        setPatientListContextMenu(false);
    } else if (User_name == "DOCTEUR") {
        RzPageControl_Fenetre_Patient->setCurrentIndex(PageListePatient);
        emit appointmentButtonShown(false);
        setPatientListContextMenu(true);
    }

    // Runs last, so it can only take away pages and commands that the role rules above left
    // offered.
    offerByAccessRights();
    if (profileName == "ADMINISTRATEUR")
        warnOfOldBackup();
}

// A practice whose nightly backup fails must learn it before it needs the backup: the
// administrator is told at each login while the last proved one is more than two days old.
void Tfm_Main::warnOfOldBackup() {
    QDateTime last;
    QString error;
    // A backup date that cannot be read is shown as a warning too, with the server's message.
    if (!AdminQueries::lastProvedBackup(dm_->con_vireon, &last, &error)) {
        backupWarning_->setText(
            QStringLiteral("La date de la dernière sauvegarde n'a pas pu être lue : %1")
                .arg(Text::messageOf(error)));
        backupWarning_->show();
        return;
    }
    const QDateTime now = Clock::now();
    // The age test belongs to AdminQueries::backupOverdue. A backup that is not overdue also hides
    // any warning left from before.
    if (!AdminQueries::backupOverdue(last, now)) {
        backupWarning_->hide();
        return;
    }
    // A null date means no proved backup is recorded at all. Otherwise the text gives the date and
    // the whole days elapsed, as QDateTime::daysTo counts them.
    backupWarning_->setText(
        last.isNull()
            ? QStringLiteral("Attention : aucune sauvegarde vérifiée de la base n'est enregistrée. "
                             "Mettez en place la sauvegarde de nuit (vireon-admin backup, voir "
                             "le README) et vérifiez qu'elle réussit.")
            : QStringLiteral("Attention : la dernière sauvegarde vérifiée de la base date du %1, "
                             "il y a %2 jours. Vérifiez la sauvegarde de nuit (journal système, "
                             "étiquette vireon-backup).")
                  .arg(QLocale().toString(last, "dd/MM/yyyy HH:mm"))
                  .arg(last.daysTo(now)));
    // The accessible name repeats the text, so screen readers announce the warning itself.
    backupWarning_->setAccessibleName(backupWarning_->text());
    backupWarning_->show();
}

// The profile's rights: the areas it may not write are read-only on the connection.
void Tfm_Main::readAccessRights() {
    QString error;
    // A failure is shown but does not stop activation; the session goes on with whatever rights
    // the module already holds.
    if (!dm_->loadAccessRights(User_name, &error))
        ui::showError(this, error);
}

// Within what the role rules left, what the profile may not read is not offered.
void Tfm_Main::offerByAccessRights() {
    ui::applyAccess(this, dm_->accessRights.refusals());
}

void Tfm_Main::attachDataModule() {
    // UniqueConnection here and below means a second call connects nothing twice.
    connect(dm_, &Tdm_Medic::patientCommandsChanged, this, &Tfm_Main::applyPatientCommands,
            Qt::UniqueConnection);
    // An idle workstation is told when the server goes away and comes back.
    connect(dm_, &Tdm_Medic::serverCut, this, &Tfm_Main::showServerCut, Qt::UniqueConnection);
    // The module's current command state is applied at once, because the signal only reports later
    // changes.
    applyPatientCommands(dm_->patientCommands());
    connect(dm_->IBCTable_Patient, &db::DataSet::currentChanged, this,
            &Tfm_Main::journalPatientShown, Qt::UniqueConnection);
    waitingRoom_->attachDataModule();
    payments_->attachDataModule(dm_);
}

bool Tfm_Main::lookUpProfileName(QString* name) {
    QString error;
    // A database that guards itself lets its users read the user list, not TB_UTILISATEURS.
    if (dm_->guarded ? UserQueries::listedProfile(dm_->con_vireon, User_name, name, &error)
                     : UserQueries::profileOfUser(dm_->con_vireon, User_name, name, &error))
        return true;
    ui::showError(this, Text::withDetails(
                            QStringLiteral("Le profil de l'utilisateur %1 n'a pas pu être lu : %2."
                                           "\nVireon va se fermer")
                                .arg(User_name, Text::messageOf(error)),
                            Text::detailsOf(error)));
    return false;
}

void Tfm_Main::setPatientListContextMenu(bool on) {
    // Once the secretary's rules took the menu away, it stays away for the session.
    emit patientListMenuOffered(on && !patientListMenuTaken_);
}

// --- commands --------------------------------------------------------------------------

void Tfm_Main::RzPageControl_Fenetre_PatientChange() {
    const int current = RzPageControl_Fenetre_Patient->currentIndex();
    if (current == PageSalleAttente)
        emit waitingRoomOpened();
    if (current == PageListePatient)
        patientList_->focusSearch();
    // The payments list is read again each time its tab is shown, and each showing is journalled.
    if (current == PageReglement) {
        payments_->load();
        JournalQueries::paymentsShown(dm_->con_vireon, "Gestion des règlements");
    }
    // Leaving the patient tab journals an empty code. Coming back to the same patient therefore
    // counts as a new read.
    journalPatientShown();
    const bool patientPage = current == PagePatient || current == PageListePatient;
    if (patientPage) {
        // Without a data module the commands are treated as writable. A read-only patient table
        // disables all three.
        const bool writable = !dm_ || !dm_->IBCTable_Patient->isReadOnly();
        for (const char* name : {"Add_Patient", "Del_Patient", "Update_Patient"})
            action(name)->setEnabled(writable);
        RzStatusBar_Haut->setEnabled(true);
        RzPanel_Droit_Patient->setEnabled(true);
        RzDBStatusPane_Patient->show();
    }
    // Disabled on the waiting-room and payments tabs, where the patient navigator has nothing to
    // move.
    cxDBNavigator_Patient->setEnabled(patientPage);
    if (User_name == "SECRETAIRE") {
        setPatientListContextMenu(false);
    } else if (User_name == "DOCTEUR") {
        emit appointmentButtonShown(false);
        setPatientListContextMenu(true);
    }
}

void Tfm_Main::closeEvent(QCloseEvent* event) {
    // closing_ is set by quitProgram(), so the close that follows it is accepted without asking
    // again.
    if (closing_) {
        event->accept();
        return;
    }
    if (ui::showMessage(this, ui::MessageKind::Confirmation, "Voulez-vous quitter Vireon ?",
                        ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes) {
        event->ignore();
        return;
    }
    event->accept();
    // The event is accepted first; quitProgram() then closes the connection, ends the modal loop
    // and calls endApplication.
    quitProgram();
}

// The end of the program once it is decided: the connection closes first.
void Tfm_Main::quitProgram() {
    closing_ = true;
    // The connection closes before the window hides and the loop quits.
    if (dm_)
        dm_->con_vireon->close();
    hide();
    if (modalLoop_)
        modalLoop_->quit();
    if (endApplication)
        endApplication();
}

void Tfm_Main::dxBarLargeButton_MDPClick() {
    QString password;
    // A cancelled or refused prompt changes nothing.
    if (!ui::askNewPassword(this, &password))
        return;
    if (dm_->guarded) {
        // The session is the user's own account: the server keeps the password.
        db::Connection* connection = dm_->con_vireon;
        QString error;
        if (!DatabaseAccounts::changeOwnPassword(connection, password, &error)) {
            ui::showError(this, error);
            return;
        }
        // A reconnection after a lost server logs in with the new one.
        const db::ConnectionParams login = connection->params();
        // Only the stored login changes. The user name and role are kept from the current
        // parameters.
        connection->setLogin(login.user, password, login.role);
        return;
    }
    // Without a guarded database, the users table holds a hash of the password, not the password
    // itself.
    const QString hashed = PasswordHash::hash(password);
    db::DataSet* users = dm_->IBCTable_USER;
    if (!users->open()) {
        ui::showError(this, users->lastError());
        return;
    }
    // A false from locate with no error text means the table was read but holds no such user. With
    // error text, the failure is the read itself.
    if (!users->locate("NOM_UTILISATEUR", User_name)) {
        // Read but not found: another workstation removed or renamed this user.
        ui::showError(this, users->lastError().isEmpty()
                                ? QStringLiteral("L'utilisateur %1 est introuvable : le mot de "
                                                 "passe n'a pas été changé")
                                      .arg(User_name)
                                : users->lastError());
    } else if (!users->setValue("MDP", hashed) || !users->post()) {
        ui::showError(this, users->lastError());
        // cancel() drops the half-finished edit, so the close below leaves no pending change.
        users->cancel();
    }
    // Closed on every path, since the users table is opened only for this change.
    users->close();
}

void Tfm_Main::dxBarLargeButton_Liste_MedicamentClick() {
    if (!dm_)
        return;
    Tfm_Medicaments window(dm_, this);
    window.exec();
}

void Tfm_Main::dxBarButton2Click() {
    if (!dm_)
        return;
    Tfm_Medecin window(dm_, this);
    // "Fermer" on an empty list of doctors ends the program.
    window.endApplication = [this] { quitProgram(); };
    window.exec();
    // A doctor added, renamed or linked to this user.
    loadTreatingDoctors(code_medecin == 0);
}

void Tfm_Main::loadTreatingDoctors(bool ownDoctor) {
    if (!dm_ || !rzcbMedecin)
        return;
    QList<ConsultationQueries::Doctor> doctors;
    QString error;
    if (!ConsultationQueries::doctorChoices(dm_->con_vireon, &doctors, &error)) {
        ui::showError(this, error);
        return;
    }
    // Starts from the current choice, where zero means no doctor.
    QVariant chosen = code_medecin != 0 ? QVariant(code_medecin) : QVariant();
    if (ownDoctor) {
        QVariant own;
        if (!ConsultationQueries::doctorOfUser(dm_->con_vireon, User_name, &own, &error))
            ui::showError(this, error);
        else if (!own.isNull())
            chosen = own;
    }
    // The box sends no signal while it is refilled. rzcbMedecinChange then runs once, at the end.
    const QSignalBlocker quiet(rzcbMedecin);
    rzcbMedecin->clear();
    for (const ConsultationQueries::Doctor& doctor : doctors)
        rzcbMedecin->addItem(doctor.name, doctor.code);
    const int found = chosen.isNull() ? -1 : rzcbMedecin->findData(chosen.toInt());
    // A chosen code missing from the list gives -1, and the first doctor is taken. An empty list
    // leaves no selection, and code_medecin then becomes 0.
    rzcbMedecin->setCurrentIndex(found >= 0 ? found : (doctors.isEmpty() ? -1 : 0));
    rzcbMedecinChange();
}

// The shared doctors table stands on the treating doctor: the windows that write a
// consultation, a prescription or an appointment take his code from there.
void Tfm_Main::rzcbMedecinChange() {
    const QVariant code = rzcbMedecin->currentData();
    // No current data (empty box) gives 0. Otherwise the code is narrowed to 16 bits.
    code_medecin = code.isValid() ? static_cast<qint16>(code.toInt()) : 0;
    db::DataSet* doctors = dm_->IBCTable_Medecin;
    // Moves the shared doctors table only when a doctor is chosen and the table is open; a code it
    // no longer finds is reported.
    if (code_medecin != 0 && doctors->isActive() && !doctors->locate("CODE_MEDECIN", code))
        ui::showError(this,
                      doctors->lastError().isEmpty()
                          ? QStringLiteral("Le médecin choisi n'existe plus : actualisez la liste")
                          : doctors->lastError());
}

void Tfm_Main::dxBarButton_ADMClick() {
    if (!dm_)
        return;
    TfmUSER window(dm_, this);
    window.exec();
    // Rights are read again only when the users window reports a change. The commands are then
    // announced again and the offers reapplied, in that order.
    if (window.rightsChanged()) {
        readAccessRights();
        dm_->announceCommands();
        offerByAccessRights();
    }
}

// The patient page shows a file: each patient shown there is a file read, once per visit.
void Tfm_Main::journalPatientShown() {
    // shown is true only on the patient tab with a current stored row. A file being inserted
    // counts as no patient.
    const bool shown = dm_ && RzPageControl_Fenetre_Patient->currentIndex() == PagePatient &&
                       dm_->IBCTable_Patient->isActive() && !dm_->IBCTable_Patient->isEmpty() &&
                       dm_->IBCTable_Patient->state() != db::DataSetState::Insert;
    const QString code =
        shown ? dm_->IBCTable_Patient->value("CODE_PATIENT").toString() : QString();
    // Repeated calls for the same patient journal nothing. An empty code records the leaving, so a
    // later return journals again.
    if (code == journalledPatient_)
        return;
    journalledPatient_ = code;
    if (!code.isEmpty())
        JournalQueries::patientRead(dm_->con_vireon, code, "Fiche du patient");
}

// The administrator's, on the patient current here: "qui a consulté ce dossier ?"
void Tfm_Main::dxBarButton_JournalClick() {
    if (!dm_)
        return;
    db::DataSet* patients = dm_->IBCTable_Patient;
    const bool current = patients->isActive() && !patients->isEmpty() &&
                         patients->state() != db::DataSetState::Insert;
    // An empty code asks for the journal with no patient chosen.
    Tfm_Journal_Acces::execute(
        dm_->con_vireon, current ? patients->value("CODE_PATIENT").toString() : QString(), this);
}

void Tfm_Main::dxBarButton_AboutClick() {
    Tfm_Apropos about(this);
    about.exec();
}

void Tfm_Main::dxBarButton_connexionClick() {
    // A remote choice is written to the store and takes effect at the next start; the open
    // connection stays as it is.
    Tfm_Connexion dialog(this);
    dialog.exec();
}

// --- hooks -----------------------------------------------------------------------------

void Tfm_Main::tmr1Timer() {
    const QDateTime now = Clock::now();
    cxClock1->setTime(now.time());
    // Formatted with the default locale, which FormCreate set to French.
    RzClockStatus1->setText(QLocale().toString(now, QLocale::ShortFormat));
}

void Tfm_Main::applyPatientCommands(const PatientCommands& commands) {
    btnRzButton_Valider->setEnabled(commands.storeEnabled);
    btnRzButton_Annuler->setEnabled(commands.storeEnabled);
    // The store pane's text is the module's, shown as given.
    rzstspnSynch_enr->setText(commands.pane);
    action("Add_Patient")->setEnabled(commands.addEnabled);
    // Delete and update share the single change flag.
    action("Del_Patient")->setEnabled(commands.changeEnabled);
    action("Update_Patient")->setEnabled(commands.changeEnabled);
    RzPanel_Droit_Patient->setEnabled(commands.sideEnabled);
}

void Tfm_Main::showServerCut(bool cut) {
    // While the server is cut, the pane shows the retry notice. When it comes back, the last text
    // given to showConnection is restored.
    RzStatusPane_con->setText(
        cut ? QStringLiteral("Serveur injoignable : nouvelle tentative en cours…")
            : connectionText_);
}

void Tfm_Main::showConnection(const QString& text) {
    connectionText_ = text;
    RzStatusPane_con->setText(text);
}

void Tfm_Main::updatePatientPane() {
    RzDBStatusPane_Patient->setText("Fiche patient : " +
                                    dm_->IBCTable_Patient->value("NOM_PATIENT").toString());
}

db::DataSet* Tfm_Main::IBCQuery_PPT() {
    // Created on first use, on the module's connection and owned by this window. The same query
    // object is shared by every caller.
    if (!workQuery_) {
        workQuery_ = new db::DataSet(dm_->con_vireon, this);
        workQuery_->setObjectName("IBCQuery_PPT");
    }
    return workQuery_;
}

db::DataSet* Tfm_Main::IBCTable_TMP() {
    if (!tmpTable_) {
        tmpTable_ = new db::DataSet(dm_->con_vireon, this);
        tmpTable_->setObjectName("IBCTable_TMP");
        // Always bound to the TB_TMP_ATTENTE table.
        tmpTable_->setTableName("TB_TMP_ATTENTE");
    }
    return tmpTable_;
}

bool Tfm_Main::Recherche(const QString& n, const QString& p) {
    db::DataSet* query = IBCQuery_PPT();
    db::setStatement(query, PatientQueries::exactNames(n, p));
    // True only when the statement opens and finds at least one patient with exactly these names.
    // A failed open reads as "not found".
    return query->open() && !query->isEmpty();
}
