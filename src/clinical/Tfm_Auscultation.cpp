/*
 * Runs the doctor's examination of a patient. A patient set, a consultation set that follows its
 * current patient, and a query listing the medicines prescribed at the current consultation feed
 * the header, the findings, the treatment grid and the status bar. A change of patient or
 * consultation reruns the medicine query and re-enables the commands. The commands that open the
 * appointment, prescription, analyses, history and billing windows first store the consultation
 * being typed, then call one of the openers with this window as the ConsultationContext. Each
 * activation positions the sets, loads the lexicon and starts two timers: one polls the front
 * desk's called patient and waiting count through a background reader, the other blinks the
 * next-patient pane. Closing asks about an unstored consultation and stops the timers.
 */
#include "clinical/Tfm_Auscultation.h"

#include "clinical/Tfm_Analyses.h"
#include "clinical/Tfm_Dossier.h"
#include "clinical/Tfm_Ordonnance.h"
#include "clinical/Tfm_Print_Ordonnance.h"
#include "clinical/Tfm_RendezVous.h"
#include "common/Clock.h"
#include "common/DataFiles.h"
#include "data/ConsultationQueries.h"
#include "data/InputRules.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "db/BackgroundReader.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "frontdesk/FrontDesk.h"
#include "ui/AccessLock.h"
#include "ui/CompletionList.h"
#include "ui/DataGrid.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbLineEdit.h"
#include "ui/DbMemo.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"
#include "ui/PostError.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Nav = ui::Navigator;

// A null value gives an empty text, so a missing date shows as nothing in the messages that embed
// it. Any other value gives the date in the locale's short format.
QString shownDate(const QVariant& value) {
    return value.isNull() ? QString() : QLocale().toString(value.toDate(), QLocale::ShortFormat);
}

// The lexicon: one entry per line; blank lines are no entries.
QStringList readLexicon(const QString& path) {
    // A missing or unreadable file gives an empty list, which leaves the lexicons and the findings
    // combo empty. Each entry is trimmed of surrounding spaces.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList entries;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            entries << line;
    }
    return entries;
}

// A caption names the field it stands over or beside.
QLabel* caption(const QString& text, QWidget* parent, QWidget* field) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet("font-weight: bold");
    label->setBuddy(field);
    return label;
}

} // namespace

// frame may be null. The next-patient marker is then skipped, and the billing button falls back to
// a fixed wording.
Tfm_Auscultation::Tfm_Auscultation(FrontDesk* frame, Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent)
    , frame_(frame)
    , dm_(module) {
    setObjectName(names::Tfm_Auscultation);
    setWindowTitle("Auscultation");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 760);
    // What the profile may not read is not offered here either; the first record comes once
    // the window is on screen, as an activation does.
    setAccessRefusal(dm_->accessRights.refusals());
    activateAfterShow();

    IBCTable_Patient = new db::DataSet(dm_->con_vireon, this);
    IBCTable_Patient->setObjectName("IBCTable_Patient");
    IBCTable_Patient->setTableName("TB_PATIENT");
    IBCTable_Patient->setOrderBy("CODE_PATIENT");
    // One patient at a time, moved through by the navigator: counting the practice's patients
    // at each opening contended with the window for the machine.
    IBCTable_Patient->setCountOnDemand(true);
    ds_Patient = new db::DataSource(IBCTable_Patient, this);

    IBCTable_Consultation = new db::DataSet(dm_->con_vireon, this);
    IBCTable_Consultation->setObjectName("IBCTable_Consultation");
    IBCTable_Consultation->setTableName("TB_CONSULTATION");
    // The key breaks ties between consultations of one day, so that "the latest" is the
    // last one stored.
    IBCTable_Consultation->setOrderBy("DATE_CONSULTATION, CODE_CONSULTATION");
    IBCTable_Consultation->setKeyFields({"CODE_CONSULTATION"});
    IBCTable_Consultation->setKeyGenerator("CODE_CONSULTATION", "GEN_TB_CONSULTATION_ID");
    // Consultations follow the current patient by CODE_PATIENT, so moving through the patients
    // moves the consultation list too.
    IBCTable_Consultation->setMasterLink(IBCTable_Patient, {"CODE_PATIENT"}, {"CODE_PATIENT"});
    ds_consultation = new db::DataSource(IBCTable_Consultation, this);

    // The query is given its statement only by rerunMedicines, each time the patient or the
    // consultation changes.
    ibcqry_Detail_Ordonnance = new db::DataSet(dm_->con_vireon, this);
    ibcqry_Detail_Ordonnance->setObjectName("ibcqry_Detail_Ordonnance");
    ds_Detail_Ordonnance = new db::DataSource(ibcqry_Detail_Ordonnance, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    // The four build steps add to the window's layout in this order, top to bottom, and each uses
    // the data sources created above.
    buildHeader(this);
    buildToolRow(this);
    buildBody(this);
    buildStatusBar(this);

    // Timer1 and blinkTimer_ are started by FormActivate and stopped by done.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tfm_Auscultation::Timer1Timer);
    // Answers of the background reader shared on this connection arrive here. showPolled keeps
    // only the one matching pollTicket_.
    connect(db::BackgroundReader::of(dm_->con_vireon), &db::BackgroundReader::answered, this,
            &Tfm_Auscultation::showPolled);
    blinkTimer_ = new QTimer(this);
    blinkTimer_->setInterval(500);
    connect(blinkTimer_, &QTimer::timeout, this, &Tfm_Auscultation::blink);

    // Each opener builds its window on the stack and runs it modally, so the window lives only
    // until the doctor closes it. The context is this window, and the dynamic_cast makes it the
    // parent widget.
    openers_.appointment = [module](ConsultationContext* context) {
        Tfm_RendezVous dialog(context, module, dynamic_cast<QWidget*>(context));
        dialog.exec();
    };
    // Unlike the other openers, this one captures this, in order to hand openers_.catalogue to the
    // prescription editor.
    openers_.prescription = [this, module](ConsultationContext* context) {
        Tfm_Ordonnance editor(context, module, openers_.catalogue, dynamic_cast<QWidget*>(context));
        editor.exec();
    };
    openers_.printout = [module](ConsultationContext* context) {
        Tfm_Print_Ordonnance printout(context, module);
        printout.preview(dynamic_cast<QWidget*>(context));
    };
    openers_.analyses = [module](ConsultationContext* context) {
        Tfm_Analyses dialog(context, module, dynamic_cast<QWidget*>(context));
        dialog.exec();
    };
    openers_.history = [module](ConsultationContext* context) {
        // The history is built for the context's current patient and previewed over the window.
        Tfm_Dossier dossier(module);
        dossier.preview(dynamic_cast<QWidget*>(context), context->patient());
    };

    // The doctor's keys: F2 as in the main window, a new consultation and its store as in
    // any editor, the next patient where the pane names him.
    auto key = [this](const char* name, const QString& text, const QKeySequence& shortcut,
                      auto slot) {
        // The slot may be a member function or a lambda. Adding the action to the window makes its
        // shortcut work while the window is active.
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    key(names::act_DossierPatient, "&Dossier Patient (F2)", Qt::Key_F2,
        &Tfm_Auscultation::act_DossierPatientExecute);
    // Ctrl+N presses the navigator's Insert button, so a new consultation starts the same way as
    // from the navigator.
    key("act_Nouvelle_Consultation", "Nouvelle consultation", QKeySequence(Qt::CTRL | Qt::Key_N),
        [this] { DBNavigator_Auscultation->click(Nav::Insert); });
    key("act_Valider_Consultation", "Enregistrer la consultation",
        QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
            // Ctrl+S stores only a consultation being edited; otherwise the key does nothing.
            if (IBCTable_Consultation->isEditing())
                DBNavigator_Auscultation->click(Nav::Post);
        });
    key("act_Prochain_Patient", "Examiner le prochain patient", Qt::Key_F3,
        &Tfm_Auscultation::openNextPatient);

    // bindData comes last because it needs every widget built above, and its first refresh reads
    // them.
    bindData();
}

Tfm_Auscultation::~Tfm_Auscultation() {
    // Reads this window still has pending are dropped from the shared reader before the window
    // goes.
    db::BackgroundReader::of(dm_->con_vireon)->forget(this);
    // The shared tables go back to following nobody before our sets disappear.
    if (dm_->hasConsultationWindow())
        dm_->unlinkConsultationWindow();
}

void Tfm_Auscultation::buildHeader(QWidget* parent) {
    auto* header = new QGroupBox(parent);
    header->setObjectName("RzGroupBox_Patient");
    auto* grid = new QGridLayout(header);
    // Every header field shows the patient card read-only: the patient is not edited from this
    // window.
    auto bindLine = [&](const char* name, const char* field, int width) {
        auto* edit = new ui::DbLineEdit(ds_Patient, field, header);
        edit->setObjectName(name);
        edit->fieldLink()->setReadOnly(true);
        edit->setMinimumWidth(width);
        return edit;
    };
    auto bindMemo = [&](const char* name, const char* field) {
        auto* memo = new ui::DbMemo(ds_Patient, field, header);
        memo->setObjectName(name);
        memo->fieldLink()->setReadOnly(true);
        memo->setMaximumHeight(52);
        memo->setTabChangesFocus(true);
        return memo;
    };
    auto* name = bindLine("cxDBTextEdit_NOM", "NOM_PATIENT", 180);
    auto* firstName = bindLine("cxDBTextEdit_PRENOM", "PRENOM_PATIENT", 180);
    auto* age = bindLine("cxDBTextEdit_AGE", "AGE", 40);
    age->setMaximumWidth(60);
    grid->addWidget(caption("NOM", header, name), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(caption("PRENOM", header, firstName), 0, 2);
    grid->addWidget(firstName, 0, 3);
    grid->addWidget(caption("AGE", header, age), 0, 4);
    grid->addWidget(age, 0, 5);
    auto* family = bindMemo("cxDBMemo_ATCD_FAMILIAUX", "ANTECEDENT_FAMILIAUX");
    auto* surgical = bindMemo("cxDBMemo_ATCD_CHIRURGICAUX", "ANTECEDENT_CHIRURGICAUX");
    auto* medical = bindMemo("cxDBMemo_ATCD_MEDICAUX", "ANTECEDENT_MEDICAUX");
    auto* others = bindMemo("cxDBMemo_AUTRES_ATCD", "AUTRES_ANTECEDENTS");
    grid->addWidget(caption("ANTECEDENT FAMILIAUX", header, family), 1, 0, 1, 2);
    grid->addWidget(caption("ANTECEDENT CHIRURGICAUX", header, surgical), 1, 2, 1, 4);
    grid->addWidget(family, 2, 0, 1, 2);
    grid->addWidget(surgical, 2, 2, 1, 4);
    grid->addWidget(caption("ANTECEDENT MEDICAUX", header, medical), 3, 0, 1, 2);
    grid->addWidget(caption("AUTRES ANTECEDENTS", header, others), 3, 2, 1, 4);
    grid->addWidget(medical, 4, 0, 1, 2);
    grid->addWidget(others, 4, 2, 1, 4);
    // What the patient must not be given, where the doctor prescribes.
    cxDBTextEdit_ALLERGIE = bindLine("cxDBTextEdit_ALLERGIE", "ALLERGIE", 180);
    allergyCaption_ = caption("ALLERGIE", header, cxDBTextEdit_ALLERGIE);
    grid->addWidget(allergyCaption_, 5, 0);
    grid->addWidget(cxDBTextEdit_ALLERGIE, 5, 1, 1, 5);

    // Five hints: one for each of the four move buttons and one for Refresh.
    DBNavigator2 = new Nav(ds_Patient, Nav::moveButtons() | Nav::Refresh, header);
    DBNavigator2->setObjectName("DBNavigator2");
    DBNavigator2->setHints({"Premier patient", "Patient précédent", "Patient suivant",
                            "Dernier patient", "Actualiser les données"});
    grid->addWidget(DBNavigator2, 0, 6, 1, 1, Qt::AlignTop | Qt::AlignRight);
    // The name and first-name columns take the spare width, while the age stays narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    parent->layout()->addWidget(header);
}

void Tfm_Auscultation::buildToolRow(QWidget* parent) {
    auto* row = new QHBoxLayout;
    // Ten hints, one for each of the consultation navigator's data buttons. Its clicks go to
    // DBNavigator_AuscultationClick.
    DBNavigator_Auscultation = new Nav(ds_consultation, Nav::dataButtons(), parent);
    DBNavigator_Auscultation->setObjectName("DBNavigator_Auscultation");
    DBNavigator_Auscultation->setHints({"Première consultation", "Consultation précédente",
                                        "Consultation suivante", "Dernière Consultation",
                                        "Ajouter consultation", "Supprimer consultation",
                                        "Modifier consultation", "Valider modifications",
                                        "Annuler les modifications", "Actualiser les données"});
    connect(DBNavigator_Auscultation, &Nav::clicked, this,
            [this](Nav::Button button) { DBNavigator_AuscultationClick(button); });
    row->addWidget(DBNavigator_Auscultation);
    row->addStretch();

    cxButton_RDV = new QToolButton(parent);
    cxButton_RDV->setObjectName(names::cxButton_RDV);
    cxButton_RDV->setText("Gestion des RDV");
    // The menu opens from the arrow. Its entries are set again each time it is about to show.
    cxButton_RDV->setPopupMode(QToolButton::MenuButtonPopup);
    pm1 = new QMenu(cxButton_RDV);
    pm1->setObjectName("pm1");
    Ajouter_RDV = pm1->addAction("Ajouter un RDV");
    Ajouter_RDV->setObjectName("Ajouter_RDV");
    pm1->setDefaultAction(Ajouter_RDV);
    Modifier_RDV = pm1->addAction("Modifier");
    Modifier_RDV->setObjectName("Modifier_RDV");
    Supprimer_RDV = pm1->addAction("Supprimer");
    Supprimer_RDV->setObjectName("Supprimer_RDV");
    cxButton_RDV->setMenu(pm1);
    connect(pm1, &QMenu::aboutToShow, this, &Tfm_Auscultation::cxButton_RDVDropDownMenuPopup);
    // Adding and changing an appointment share one handler; the flag picks the Etat_ that the
    // appointment window reads.
    connect(Ajouter_RDV, &QAction::triggered, this, [this] { Ajouter_RDVClick(false); });
    connect(Modifier_RDV, &QAction::triggered, this, [this] { Ajouter_RDVClick(true); });
    connect(Supprimer_RDV, &QAction::triggered, this, &Tfm_Auscultation::Supprimer_RDVClick);
    row->addWidget(cxButton_RDV);

    cxButton_Analyses = new QToolButton(parent);
    cxButton_Analyses->setObjectName(names::cxButton_Analyses);
    cxButton_Analyses->setText("Gestion des Analyses");
    cxButton_Analyses->setPopupMode(QToolButton::MenuButtonPopup);
    pm2 = new QMenu(cxButton_Analyses);
    pm2->setObjectName("pm2");
    QAction* add = pm2->addAction("Ajouter des analyses");
    add->setObjectName("Ajouter_Analyse");
    pm2->setDefaultAction(add);
    pm2->addAction("Modifier")->setObjectName("Modifier_Analyse");
    pm2->addAction("Supprimer")->setObjectName("Supprimer_Analyse");
    cxButton_Analyses->setMenu(pm2);
    // The button's main part opens the analyses directly. Only the menu's "Ajouter" entry sets
    // Etat_ to "Ajouter" first.
    connect(cxButton_Analyses, &QToolButton::clicked, this,
            &Tfm_Auscultation::cxButton_AnalysesClick);
    connect(add, &QAction::triggered, this, &Tfm_Auscultation::Ajouter_AnalyseClick);
    row->addWidget(cxButton_Analyses);

    btnReglement = new QPushButton(parent);
    btnReglement->setObjectName(names::btnReglement);
    // Enter in an editor must not open the billing.
    btnReglement->setAutoDefault(false);
    // The label copies the main window's billing command when a frame offers it; otherwise it uses
    // a fixed wording.
    QAction* billing = frame_ ? frame_->action(names::act_Reglement) : nullptr;
    btnReglement->setText(billing ? billing->text() : QStringLiteral("Réglement"));
    connect(btnReglement, &QPushButton::clicked, this, [this] {
        // Billing opens only when an opener is set and the consultation is stored. It is given
        // this window as its context.
        if (openers_.billing && storeConsultation())
            openers_.billing(this);
    });
    row->addWidget(btnReglement);
    qobject_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
}

// The findings on the left, the prescription on the right.
void Tfm_Auscultation::buildBody(QWidget* parent) {
    // The findings take column 0, and the treatment box spans its four rows in column 1.
    auto* body = ui::make<QFrame>("RzPanel_Consultation", parent);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    buildFindings(body, grid);
    grid->addWidget(buildTreatment(body), 0, 1, 4, 1);
    // Width is shared 3 to 2 between findings and treatment. The three text rows share the height
    // equally, while row 0 keeps its natural height.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    for (int row = 1; row <= 3; ++row)
        grid->setRowStretch(row, 1);
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(body, 1);
}

// The date, the lexicon's findings and the diagnosis, then the three texts of the visit.
void Tfm_Auscultation::buildFindings(QWidget* body, QGridLayout* grid) {
    // The date is bound to DATE_CONSULTATION of the current consultation. The findings combo below
    // is bound to no field.
    auto* choices = new QFormLayout;
    RzDatePicker_Date =
        ui::make<ui::DbDateEdit>("RzDatePicker_Date", ds_consultation, "DATE_CONSULTATION", body);
    choices->addRow("Date consultation", RzDatePicker_Date);
    // The combo is editable with NoInsert: typed text helps find an entry but is never added to
    // the list.
    RzComboBox1 = ui::make<QComboBox>("RzComboBox1", body);
    RzComboBox1->setEditable(true);
    RzComboBox1->setInsertPolicy(QComboBox::NoInsert);
    RzComboBox1->setMinimumWidth(260);
    choices->addRow("Ajouter un examen clinique ", RzComboBox1);
    // The diagnosis is bound to DIAGNOSTIC_MEDICAL of the current consultation.
    RzComboBox2 =
        ui::make<ui::DbComboBox>("RzComboBox2", ds_consultation, "DIAGNOSTIC_MEDICAL", body);
    RzComboBox2->setValues({}, true);
    RzComboBox2->setMinimumWidth(260);
    choices->addRow("Diagnostic médical (pathologie)", RzComboBox2);
    grid->addLayout(choices, 0, 0);

    // Each memo gets its own completion list, stored in lexicons_ at index 0, 1 or 2. FormActivate
    // fills all three with the same lexicon.
    auto memo = [&](const char* name, const char* field, const char* title, int index) {
        auto* editor = ui::make<ui::DbMemo>(name, ds_consultation, field, body);
        editor->setTabChangesFocus(true);
        lexicons_[index] = new ui::CompletionList(editor, title);
        return editor;
    };
    DBSynEdit_Motifs =
        memo("DBSynEdit_Motifs", "MOTIFS_CONSULTATION", "Lexique Motifs consultation", 0);
    DBSynEdit2 = memo("DBSynEdit2", "RESULTAS_EXAMEN_CLINIQUE", "Lexique Examen clinique", 1);
    DBSynEdit3 =
        memo("DBSynEdit3", "RESULTAS_EXAMEN_PARACLINIQUE", "Lexique Examen Paraclinique", 2);
    auto* reasons = new QVBoxLayout;
    reasons->addWidget(caption("Motifs de la consultation", body, DBSynEdit_Motifs));
    reasons->addWidget(DBSynEdit_Motifs);
    grid->addLayout(reasons, 1, 0);
    auto* clinical = new QVBoxLayout;
    clinical->addWidget(caption("Résultats de l'examen clinique", body, DBSynEdit2));
    clinical->addWidget(DBSynEdit2);
    grid->addLayout(clinical, 2, 0);
    auto* paraclinical = new QVBoxLayout;
    paraclinical->addWidget(caption("Résultats des examens paracliniques", body, DBSynEdit3));
    paraclinical->addWidget(DBSynEdit3);
    grid->addLayout(paraclinical, 3, 0);

    // A finding chosen from the lexicon joins the clinical findings on a line of its own.
    connect(RzComboBox1, &QComboBox::activated, this, [this](int index) {
        // For example, findings "Abdomen souple" without a final newline and the entry "Souffle"
        // give "Abdomen souple", a newline, then "Souffle". Empty findings give just "Souffle". A
        // blank entry changes nothing.
        const QString entry = RzComboBox1->itemText(index).trimmed();
        if (entry.isEmpty())
            return;
        QString text = DBSynEdit2->toPlainText();
        if (!text.isEmpty() && !text.endsWith('\n'))
            text += '\n';
        DBSynEdit2->setPlainText(text + entry);
        DBSynEdit2->moveCursor(QTextCursor::End);
        // Clearing the choice and its text leaves the combo ready for the next entry.
        RzComboBox1->setCurrentIndex(-1);
        RzComboBox1->clearEditText();
    });
}

// The prescription's commands over its lines.
QWidget* Tfm_Auscultation::buildTreatment(QWidget* body) {
    auto* treatment =
        ui::make<QGroupBox>(names::RzGroupBox_Traitement, "Traitement prescrict", body);
    auto* treatmentLayout = new QVBoxLayout(treatment);
    auto* buttons = new QHBoxLayout;
    // The action carries the text and the enabled state and the tool button only shows it, so
    // disabling the action disables the button.
    auto command = [&](const char* buttonName, const char* actionName, const char* text) {
        auto* action = new QAction(text, this);
        action->setObjectName(actionName);
        addAction(action);
        auto* button = new QToolButton(treatment);
        button->setObjectName(buttonName);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(button);
        return action;
    };
    Add_Ord = command("rzb_Create_Ord", "Add_Ord", "&Ajouter");
    Del_Ord = command("rzb_Delete_Ord", "Del_Ord", "&Supprimer");
    Update_Ord = command("rzb_Update_Ord", "Update_Ord", "&Modifier");
    connect(Add_Ord, &QAction::triggered, this, &Tfm_Auscultation::Add_OrdExecute);
    connect(Del_Ord, &QAction::triggered, this, &Tfm_Auscultation::Del_OrdExecute);
    connect(Update_Ord, &QAction::triggered, this, &Tfm_Auscultation::Update_OrdExecute);

    Print_Ord = new QAction("Imprimer", this);
    Print_Ord->setObjectName("Print_Ord");
    connect(Print_Ord, &QAction::triggered, this, &Tfm_Auscultation::Print_OrdExecute);
    rzb_Print_Ord = new QToolButton(treatment);
    rzb_Print_Ord->setObjectName("rzb_Print_Ord");
    rzb_Print_Ord->setPopupMode(QToolButton::MenuButtonPopup);
    auto* print = new QMenu(rzb_Print_Ord);
    print->setObjectName("PopupMenu_Print");
    print->addAction(Print_Ord);
    print->setDefaultAction(Print_Ord);
    print->addAction("Prévisualiser");
    print->addSeparator();
    print->addAction("Configurer");
    print->addSeparator();
    QMenu* models = print->addMenu("Modèles");
    // A QActionGroup is exclusive by default, so one model stays checked, "Classique" at first.
    auto* modelGroup = new QActionGroup(models);
    for (const char* model : {"Classique", "Original"}) {
        QAction* entry = models->addAction(model);
        entry->setCheckable(true);
        entry->setChecked(QString(model) == "Classique");
        modelGroup->addAction(entry);
    }
    rzb_Print_Ord->setMenu(print);
    // The button's main part triggers Print_Ord and follows its enabled state; the menu offers it
    // again.
    rzb_Print_Ord->setDefaultAction(Print_Ord);
    buttons->addWidget(rzb_Print_Ord);
    buttons->addStretch();
    treatmentLayout->addLayout(buttons);

    cxGrid_CONSULTATION =
        ui::make<ui::DataGrid>("cxGrid_CONSULTATION", ds_Detail_Ordonnance, treatment);
    cxGrid_CONSULTATION->setColumns({"NOM_MEDICAMENT", "POSOLOGIE"}, {"MEDICAMENT", "POSOLOGIE"});
    cxGrid_CONSULTATION->setEditable(false);
    cxGrid_CONSULTATION->setEmptyText("Aucun médicament n'est encore prescrit !");
    // A medicine's whole name, the dosage in what is left.
    cxGrid_CONSULTATION->view()->setColumnWidth(0, 220);
    treatmentLayout->addWidget(cxGrid_CONSULTATION);
    return treatment;
}

void Tfm_Auscultation::buildStatusBar(QWidget* parent) {
    auto* bar = new QFrame(parent);
    bar->setObjectName("RzStatusBar1");
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    auto pane = [&](const char* name, int stretch) {
        auto* label = new QLabel(bar);
        label->setObjectName(name);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        row->addWidget(label, stretch);
        return label;
    };
    RzStatusPane_Consultation = pane("RzStatusPane_Consultation", 3);
    RzStatusPane_Prochain_Patient = pane("RzStatusPane_Prochain_Patient", 4);
    // The event filter turns a left click on this pane into openNextPatient, as F3 does.
    RzStatusPane_Prochain_Patient->setCursor(Qt::PointingHandCursor);
    RzStatusPane_Prochain_Patient->setToolTip("Cliquez (ou F3) pour examiner ce patient");
    RzStatusPane_Prochain_Patient->installEventFilter(this);
    // This pane is an unnamed spacer. The stretches 3, 4, 1 and 2 share the bar's width.
    pane("RzStatusPane1", 1);
    RzStatusPane_Liste_Attente_jour = pane("RzStatusPane_Liste_Attente_jour", 2);
    parent->layout()->addWidget(bar);
}

void Tfm_Auscultation::bindData() {
    // The status text and the command buttons follow both the patient and the consultation.
    connect(ds_Patient, &db::DataSource::dataChange, this,
            &Tfm_Auscultation::ds_consultationDataChange);
    connect(ds_consultation, &db::DataSource::dataChange, this,
            &Tfm_Auscultation::ds_consultationDataChange);
    connect(ds_Detail_Ordonnance, &db::DataSource::dataChange, this,
            &Tfm_Auscultation::ds_Detail_OrdonnanceDataChange);
    connect(ds_Patient, &db::DataSource::dataChange, this, &Tfm_Auscultation::showAllergy);
    // Another patient opens on his latest consultation, as the window itself does.
    connect(DBNavigator2, &Nav::clicked, this, &Tfm_Auscultation::goToLatestConsultation);
    connect(IBCTable_Consultation, &db::DataSet::newRecord, this,
            &Tfm_Auscultation::IBCTable_ConsultationNewRecord);
    connect(IBCTable_Consultation, &db::DataSet::afterPost, this,
            &Tfm_Auscultation::IBCTable_ConsultationAfterPost);
    // A consultation is dated within the practice's life: 13/01/1800 is a slip of the keys.
    connect(IBCTable_Consultation, &db::DataSet::beforePost, this, [this] {
        // A non-empty refusal aborts the store with that text; an empty one lets the store go on.
        const QString refusal = InputRules::dateRefusal(
            "Date consultation", IBCTable_Consultation->value("DATE_CONSULTATION").toDate(),
            Clock::today());
        if (!refusal.isEmpty())
            IBCTable_Consultation->abortPost(refusal);
    });
    // The data module's shared tables follow these two sets until the destructor unlinks them.
    dm_->linkConsultationWindow(IBCTable_Consultation, IBCTable_Patient);
    // An empty field name means a whole-record change. With the sets still closed, the
    // consultation buttons start disabled, and the medicine query is closed, which disables every
    // prescription command.
    ds_consultationDataChange({});
}

// --- activation -------------------------------------------------------------------------

QString Tfm_Auscultation::lexiconPath() {
    return DataFiles::lookUp("ExamenClinique.txt");
}

void Tfm_Auscultation::FormActivate() {
    // The front desk's marker set gives the called patient's name until the first poll answers.
    db::DataSet* marker = frame_ ? frame_->IBCTable_TMP() : nullptr;
    if (marker && !marker->isActive() && !marker->open())
        ui::showError(this, marker->lastError());

    // The window opens on the patient current in the data module's shared set, when that set has
    // one. If opening fails, no move is tried.
    db::DataSet* shared = dm_->IBCTable_Patient;
    if (!IBCTable_Patient->isActive() && !IBCTable_Patient->open())
        ui::showError(this, IBCTable_Patient->lastError());
    else if (shared->isActive() && !shared->isEmpty())
        IBCTable_Patient->locate("CODE_PATIENT", shared->value("CODE_PATIENT"));
    if (!IBCTable_Consultation->isActive() && !IBCTable_Consultation->open())
        ui::showError(this, IBCTable_Consultation->lastError());
    // The doctor picks up where the patient's care stands: his latest visit.
    goToLatestConsultation();

    // The lexicon is read again at each activation, so edits to the file show the next time the
    // window is activated.
    const QStringList entries = readLexicon(lexiconPath());
    for (ui::CompletionList* list : lexicons_)
        list->setEntries(entries);
    RzComboBox1->clear();
    RzComboBox1->addItems(entries);
    // Index -1 leaves no entry chosen, so the doctor's first choice fires activated.
    RzComboBox1->setCurrentIndex(-1);

    const QString name =
        marker && marker->isActive() ? marker->value("NOM_PRENOM").toString() : QString();
    // F3 and a click on the pane look up nextPatientName_. It is trimmed, as the names the poll
    // brings are.
    nextPatientName_ = name.trimmed();
    Prochain_Patient = "Prochain patient à examiner --> " + name;
    RzStatusPane_Prochain_Patient->setText(Prochain_Patient);

    // The appointment set is opened for the appointment menu, which reads its current record.
    if (!dm_->IBCTable_RDV->isActive() && !dm_->IBCTable_RDV->open())
        ui::showError(this, dm_->IBCTable_RDV->lastError());
    // The doctor a new consultation belongs to.
    if (!dm_->IBCTable_Medecin->isActive())
        dm_->IBCTable_Medecin->open();

    ds_consultationDataChange({});
    DBSynEdit_Motifs->setFocus();
    // The prescription is written after the examination: its catalogue can be read meanwhile.
    dm_->readMedicinesAhead();
    // Polling and blinking run only while the window is open; done stops them.
    Timer1->start();
    blinkTimer_->start();
}

// Each second: who the front desk called in, and how many are expected today. Read off the
// window's path, so that a slow or hung server never holds what the doctor types; a read
// that has not answered is not asked again.
void Tfm_Auscultation::Timer1Timer() {
    // The queries go in this order because showPolled reads row 0 as the name and row 1 as the
    // count. For example, a tick gets ticket 7. While 7 is unanswered, the next tick gets 0 and
    // pollTicket_ stays 7, so the answer to 7 is still shown.
    const quint64 ticket = db::BackgroundReader::of(dm_->con_vireon)
                               ->read(this, {ConsultationQueries::nextPatientName(),
                                             ConsultationQueries::waitingCountOf(Clock::today())});
    if (ticket != 0)
        pollTicket_ = ticket;
}

void Tfm_Auscultation::showPolled(quint64 ticket, const QList<QVariantList>& rows,
                                  const QString& error) {
    // Answers to earlier tickets, and to reads of other windows, are ignored.
    if (ticket != pollTicket_)
        return;
    // For example, a count of 3 shows "3 patient(s) en attente.". An empty name empties the pane
    // and nextPatientName_, so F3 then reports that nobody has been called.
    if (error.isEmpty() && rows.size() == 2) {
        // Clearing the stored error lets the next outage be shown again.
        lastTimerError_.clear();
        const QString name = rows.at(0).value(0).toString().trimmed();
        nextPatientName_ = name;
        RzStatusPane_Prochain_Patient->setText(
            name.isEmpty() ? QString() : "Prochain patient à examiner : " + name);
        RzStatusPane_Liste_Attente_jour->setText(
            QStringLiteral("%1 patient(s) en attente.").arg(rows.at(1).value(0).toInt()));
        return;
    }
    // An outage is said once, not every second nor at each new wording of it (the lost
    // attachment, then the refused connection), until reading works again.
    if (!error.isEmpty() && lastTimerError_.isEmpty()) {
        lastTimerError_ = error;
        ui::showError(this, error);
    }
}

void Tfm_Auscultation::blink() {
    // The pane is toggled every 500 ms: red and bold for half a second, then bold only for the
    // next.
    blinkOn_ = !blinkOn_;
    RzStatusPane_Prochain_Patient->setStyleSheet(blinkOn_ ? "color: #c00000; font-weight: bold"
                                                          : "font-weight: bold");
}

// --- commands ---------------------------------------------------------------------------

void Tfm_Auscultation::DBNavigator_AuscultationClick(int button) {
    // The navigator passes its button as an int. Only Insert, Append, Post and Cancel get extra
    // handling here.
    switch (static_cast<Nav::Button>(button)) {
    case Nav::Insert:
    case Nav::Append:
        // The date field is redisplayed so the new record's date appears, and focus goes to the
        // reasons for the visit.
        RzDatePicker_Date->fieldLink()->redisplay();
        DBSynEdit_Motifs->setFocus();
        break;
    case Nav::Post:
        // After a store the set is read again and put on its last record in date-then-key order. A
        // failed re-read shows the set's error.
        if (IBCTable_Consultation->refresh())
            IBCTable_Consultation->last();
        else
            ui::showError(this, IBCTable_Consultation->lastError());
        break;
    case Nav::Cancel:
        DBNavigator_Auscultation->setFocus();
        break;
    default:
        break;
    }
}

bool Tfm_Auscultation::hasConsultation() const {
    // A closed set counts as having no consultation.
    return IBCTable_Consultation->isActive() && IBCTable_Consultation->recordCount() > 0;
}

// Nothing is attached to a consultation that is not stored: it is stored first, as moving
// away from it would.
bool Tfm_Auscultation::storeConsultation() {
    // The result is true when nothing is being typed or the store succeeds, and false after the
    // post error is shown. Every caller stops on false, so a dependent window only sees a stored
    // consultation.
    if (!IBCTable_Consultation->isEditing())
        return true;
    if (IBCTable_Consultation->post())
        return true;
    ui::showPostError(this, IBCTable_Consultation);
    return false;
}

void Tfm_Auscultation::Add_OrdExecute() {
    if (!storeConsultation())
        return;
    // This Etat_ tells the prescription editor to create; Update_OrdExecute sets "Modifier"
    // instead.
    Etat_ = "Ajouter";
    if (openers_.prescription)
        openers_.prescription(this);
}

void Tfm_Auscultation::Update_OrdExecute() {
    if (!storeConsultation())
        return;
    Etat_ = "Modifier";
    if (openers_.prescription)
        openers_.prescription(this);
}

void Tfm_Auscultation::Del_OrdExecute() {
    if (!storeConsultation())
        return;
    // The date is read before the question so that the message names the consultation.
    const QString date = shownDate(IBCTable_Consultation->value("DATE_CONSULTATION"));
    if (ui::showMessage(this, ui::MessageKind::Confirmation,
                        QStringLiteral("Supprimer l'ordonnance de la consultation du %1").arg(date),
                        ui::MessageButton::Ok | ui::MessageButton::Cancel) ==
        ui::MessageButton::Ok) {
        // The code deleted is that of the current record of the data module's prescription set.
        db::DataSet* prescriptions = dm_->IBCTable_Ordonnance;
        QString error;
        if (!prescriptions->isActive() && !prescriptions->open())
            ui::showError(this, prescriptions->lastError());
        else if (prescriptions->isEmpty())
            ; // nothing prescribed at this consultation any more: nothing to delete
        else if (!ConsultationQueries::deletePrescription(
                     dm_->con_vireon, prescriptions->value("CODE_ORDONNANCE"), &error))
            ui::showError(this, error);
    }
    // The re-read runs whatever the answer was, so the medicine list and its commands show the
    // present state.
    rereadConsultations();
}

void Tfm_Auscultation::Print_OrdExecute() {
    if (openers_.printout)
        openers_.printout(this);
}

void Tfm_Auscultation::cxButton_RDVDropDownMenuPopup() {
    db::DataSet* appointments = dm_->IBCTable_RDV;
    // "none" holds when there is no appointment to show or the consultation is still being
    // inserted. For example, an open set with one appointment on a stored consultation disables
    // "Ajouter" and labels it "RDV pris pour le" followed by the date.
    const bool none = !appointments->isActive() || appointments->isEmpty() ||
                      IBCTable_Consultation->state() == db::DataSetState::Insert;
    Ajouter_RDV->setEnabled(none);
    Ajouter_RDV->setText(none ? QStringLiteral("Ajouter un RDV")
                              : QStringLiteral("RDV pris pour le %1")
                                    .arg(shownDate(appointments->value("DATE_RDV"))));
    Modifier_RDV->setEnabled(!none);
    Supprimer_RDV->setEnabled(!none);
}

void Tfm_Auscultation::Ajouter_RDVClick(bool change) {
    if (!storeConsultation())
        return;
    Etat_ = change ? "Modifier" : "Ajouter";
    if (openers_.appointment)
        openers_.appointment(this);
}

void Tfm_Auscultation::Supprimer_RDVClick() {
    db::DataSet* appointments = dm_->IBCTable_RDV;
    // A closed or empty set has nothing to delete. The appointment removed is the set's current
    // record.
    if (!appointments->isActive() || appointments->isEmpty())
        return;
    const QString date = shownDate(appointments->value("DATE_RDV"));
    if (ui::showMessage(this, ui::MessageKind::Confirmation,
                        QStringLiteral("Voulez-vous supprimer le RDV du %1 ?").arg(date),
                        ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes)
        return;
    if (!appointments->remove())
        ui::showError(this, appointments->lastError());
}

void Tfm_Auscultation::cxButton_AnalysesClick() {
    if (!storeConsultation())
        return;
    if (openers_.analyses)
        openers_.analyses(this);
}

void Tfm_Auscultation::Ajouter_AnalyseClick() {
    // Sets the mode that the analyses window reads, then takes the same path as the button, which
    // stores the consultation first.
    Etat_ = "Ajouter";
    cxButton_AnalysesClick();
}

void Tfm_Auscultation::act_DossierPatientExecute() {
    // What is being written belongs in the history the doctor asks for.
    if (!storeConsultation())
        return;
    // With no patient there is no history to show.
    if (!IBCTable_Patient->isActive() || IBCTable_Patient->isEmpty())
        return;
    if (openers_.history)
        openers_.history(this);
}

void Tfm_Auscultation::openNextPatient() {
    // An empty name means the front desk has called nobody, or the last poll found no name.
    if (nextPatientName_.isEmpty()) {
        ui::showMessage(this, ui::MessageKind::Information,
                        "La réception n'a encore appelé aucun patient.", ui::MessageButton::Ok);
        return;
    }
    QVariant code;
    QString error;
    // The code is looked up in today's waiting room before anything is asked, so a failed look-up
    // leaves the consultation being typed untouched.
    if (!ConsultationQueries::nextPatientCode(dm_->con_vireon, Clock::today(), nextPatientName_,
                                              &code, &error)) {
        ui::showError(this, error);
        return;
    }
    // A null code with no error means the called name is not in today's waiting list.
    if (code.isNull()) {
        ui::showMessage(
            this, ui::MessageKind::Information,
            QStringLiteral("%1 n'est pas dans la salle d'attente du jour.").arg(nextPatientName_),
            ui::MessageButton::Ok);
        return;
    }
    // Only now is the doctor asked to store or drop the current consultation; refusing keeps the
    // current patient.
    if (!maySwitchAway())
        return;
    // A failed locate with no error text means the patient card was not found.
    if (!IBCTable_Patient->locate("CODE_PATIENT", code)) {
        ui::showError(this,
                      IBCTable_Patient->lastError().isEmpty()
                          ? QStringLiteral("La fiche de %1 est introuvable.").arg(nextPatientName_)
                          : IBCTable_Patient->lastError());
        return;
    }
    goToLatestConsultation();
    DBSynEdit_Motifs->setFocus();
}

QVariant Tfm_Auscultation::prescriptionCode() const {
    // The code is read from the medicine query's current row. It is null when the query is closed
    // or lists nothing.
    return ibcqry_Detail_Ordonnance->isActive() && !ibcqry_Detail_Ordonnance->isEmpty()
               ? ibcqry_Detail_Ordonnance->value("CODE_ORDONNANCE")
               : QVariant();
}

void Tfm_Auscultation::rereadConsultations() {
    // A closed set is not read again, but the medicine query runs again in either case.
    if (IBCTable_Consultation->isActive() && !IBCTable_Consultation->refresh())
        ui::showError(this, IBCTable_Consultation->lastError());
    rerunMedicines();
}

// --- hooks ------------------------------------------------------------------------------

void Tfm_Auscultation::ds_consultationDataChange(const QString& field) {
    // For example, two consultations give "2 consultation(s) pour" followed by the patient's last
    // and first names. With no patient, the name is a single space.
    const bool any = hasConsultation();
    cxButton_RDV->setEnabled(any);
    cxButton_Analyses->setEnabled(any);
    btnReglement->setEnabled(any);
    const int count = IBCTable_Consultation->isActive() ? IBCTable_Consultation->recordCount() : 0;
    const QString name = IBCTable_Patient->isActive() && !IBCTable_Patient->isEmpty()
                             ? IBCTable_Patient->value("NOM_PATIENT").toString() + ' ' +
                                   IBCTable_Patient->value("PRENOM_PATIENT").toString()
                             : QString(" ");
    RzStatusPane_Consultation->setText(
        QStringLiteral("%1 consultation(s) pour %2").arg(count).arg(name));
    // What is typed into the texts changes no prescription: the query runs again only when
    // the record, its state or its rows change.
    if (field.isEmpty())
        rerunMedicines();
}

void Tfm_Auscultation::showAllergy() {
    // A blank or spaces-only ALLERGIE counts as none. Any other text paints the field white on red
    // and the caption red.
    const bool known = IBCTable_Patient->isActive() && !IBCTable_Patient->isEmpty() &&
                       !IBCTable_Patient->value("ALLERGIE").toString().trimmed().isEmpty();
    const char* alarm = "color: white; background: #c00000; font-weight: bold";
    cxDBTextEdit_ALLERGIE->setStyleSheet(known ? alarm : "");
    allergyCaption_->setStyleSheet(known ? "color: #c00000; font-weight: bold"
                                         : "font-weight: bold");
}

void Tfm_Auscultation::goToLatestConsultation() {
    // The move is skipped while a record is being edited, so a consultation being typed is not
    // left by it.
    if (IBCTable_Consultation->isActive() && !IBCTable_Consultation->isEditing() &&
        !IBCTable_Consultation->isEmpty())
        IBCTable_Consultation->last();
}

bool Tfm_Auscultation::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release on the next-patient pane is taken and consumed; every other event
    // goes on as usual.
    if (watched == RzStatusPane_Prochain_Patient && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openNextPatient();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tfm_Auscultation::rerunMedicines() {
    // Nothing to ask before the window has opened its patients.
    if (!IBCTable_Patient->isActive()) {
        // Closing the query and refreshing the commands disables every prescription command.
        ibcqry_Detail_Ordonnance->close();
        ds_Detail_OrdonnanceDataChange();
        return;
    }
    const QVariant patient = IBCTable_Patient->isActive() && !IBCTable_Patient->isEmpty()
                                 ? IBCTable_Patient->value("CODE_PATIENT")
                                 : QVariant(QString());
    // With no consultation the query is given 0 rather than null. With no patient it is given an
    // empty string.
    QVariant consultation =
        hasConsultation() ? IBCTable_Consultation->value("CODE_CONSULTATION") : QVariant();
    if (consultation.isNull())
        consultation = 0;
    db::setStatement(ibcqry_Detail_Ordonnance,
                     ConsultationQueries::prescribedMedicines(patient, consultation));
    // After a failed open the commands are still refreshed, from a query that is not active.
    if (!ibcqry_Detail_Ordonnance->open())
        ui::showError(this, ibcqry_Detail_Ordonnance->lastError());
    ds_Detail_OrdonnanceDataChange();
}

void Tfm_Auscultation::ds_Detail_OrdonnanceDataChange() {
    const bool any = hasConsultation();
    const bool prescribed =
        ibcqry_Detail_Ordonnance->isActive() && !ibcqry_Detail_Ordonnance->isEmpty();
    // Add is enabled only when a stored consultation has nothing prescribed; Delete, Modify and
    // Print exactly when it has. For example, with one consultation and two medicine rows, Add is
    // off and the other three are on.
    Add_Ord->setEnabled(any && !prescribed);
    const bool others = any && !Add_Ord->isEnabled();
    Del_Ord->setEnabled(others);
    Update_Ord->setEnabled(others);
    Print_Ord->setEnabled(others);
    rzb_Print_Ord->setEnabled(others);
}

// However a consultation is begun (the navigator, or typing on a patient who has none), it
// is dated now and belongs to the practice's current doctor.
void Tfm_Auscultation::IBCTable_ConsultationNewRecord() {
    // Date and time come from the shared Clock. Setting them here covers the navigator, Ctrl+N and
    // any other start of a record.
    IBCTable_Consultation->setValue("DATE_CONSULTATION", Clock::today());
    IBCTable_Consultation->setValue("HEURE_VISITE", Clock::time());
    db::DataSet* doctors = dm_->IBCTable_Medecin;
    // CODE_MEDECIN comes from the current record of the doctors set, which FormActivate opens. If
    // that set is closed or empty, the field stays unset.
    if (doctors->isActive() && !doctors->isEmpty())
        IBCTable_Consultation->setValue("CODE_MEDECIN", doctors->value("CODE_MEDECIN"));
}

void Tfm_Auscultation::IBCTable_ConsultationAfterPost() {
    QString error;
    // Runs after each successful store, new or changed, with the stored consultation's patient. A
    // failure is only shown; the consultation stays stored.
    if (!dm_->markExamined(IBCTable_Consultation->value("CODE_PATIENT"), &error))
        ui::showError(this, error);
}

// --- closing ----------------------------------------------------------------------------

// A consultation being written is never dropped without the doctor's word.
bool Tfm_Auscultation::maySwitchAway() {
    if (!IBCTable_Consultation->isEditing())
        return true;
    // Yes is the default answer. Yes stores, and fails if the store fails; No drops the typing;
    // Cancel or closing the box keeps the window where it is.
    switch (ui::showMessage(
        this, ui::MessageKind::Confirmation,
        "La consultation en cours n'est pas enregistrée. Voulez-vous l'enregistrer ?",
        ui::MessageButton::Yes | ui::MessageButton::No | ui::MessageButton::Cancel,
        ui::MessageButton::Yes)) {
    case ui::MessageButton::Yes:
        return storeConsultation();
    case ui::MessageButton::No:
        IBCTable_Consultation->cancel();
        return true;
    default:
        return false;
    }
}

void Tfm_Auscultation::done(int result) {
    // Escape comes here without a close event.
    if (!maySwitchAway())
        return;
    // The timers stop only once the window is really closing, so a refused close keeps the polling
    // going.
    Timer1->stop();
    blinkTimer_->stop();
    QDialog::done(result);
}
