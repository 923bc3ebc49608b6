#include "data/Tdm_Medic.h"

#include "db/AttachmentWatch.h"
#include "db/BackgroundReader.h"

#include "common/Clock.h"
#include "common/Text.h"
#include "data/DatabaseLogin.h"
#include "data/PatientQueries.h"
#include "data/PracticeSchema.h"
#include "data/Refusals.h"

Tdm_Medic::Tdm_Medic(QObject* parent)
    : QObject(parent)
    , con_vireon(new db::Connection(QStringLiteral("con_vireon"), this)) {
    Refusals::install();
    con_vireon->setLogin(DatabaseLogin::user(), DatabaseLogin::password());

    IBCTable_Patient = table("TB_PATIENT", "CODE_PATIENT_INT");
    // Every patient, counted and placed from the database's kept counts, as the front desk
    // shows them.
    db::setStatement(IBCTable_Patient, PatientQueries::all());
    IBCTable_Medecin = table("TB_MEDECIN", {}, "CODE_MEDECIN", "GEN_TB_MEDECIN_ID");
    IBCTable_Tables = table("TB_TABLES");
    IBCTable_Profil = table("TB_PROFIL");
    IBCTable_USER = table("TB_UTILISATEURS");
    IBCTable_DCI = table("TB_DCI", "NOM_COMMERCIAL");
    IBCTable_Ordonnance =
        table("TB_ORDONNANCE", "CODE_ORDONNANCE", "CODE_ORDONNANCE", "GEN_TB_ORDONNANCE_ID");
    IBCTable_Elements_Ord = table("TB_LISTE_MEDICAMENT", "CODE_ORDONNANCE, CODE_LIGNE",
                                  "CODE_LIGNE", "GEN_TB_LISTE_MEDICAMENT_ID");
    IBCTable_SalleAttente = table("TB_SALLE_ATTENTE", "CODE", "CODE", "GEN_TB_SALLE_ATTENTE_ID");
    IBCTable_RDV = table("TB_RDV", {}, "CODE_RDV", "GEN_TB_RDV_ID");
    IBCTable_SUIVI_REG = table("TB_SUIVI_REG", {}, "CODE_SUIVI_REG", "GEN_TB_SUIVI_REG_ID");
    IBCTable_Fact_Reglee =
        table("TB_FACTURE_REGLEE", {}, "CODE_FACTURE", "GEN_TB_FACTURE_REGLEE_ID");
    IBCTable_INFO_PC = table("TB_INFO_PC", {}, "ID", "GEN_TB_INFO_PC_ID");

    // A prescription's lines always follow the current prescription.
    IBCTable_Elements_Ord->setMasterLink(IBCTable_Ordonnance, {"CODE_ORDONNANCE"},
                                         {"CODE_ORDONNANCE"});

    ds_patient = new db::DataSource(IBCTable_Patient, this);
    ds_Medecin = new db::DataSource(IBCTable_Medecin, this);
    ds_Tables = new db::DataSource(IBCTable_Tables, this);
    ds_Profil = new db::DataSource(IBCTable_Profil, this);
    ds_USER = new db::DataSource(IBCTable_USER, this);
    ds_DCI = new db::DataSource(IBCTable_DCI, this);
    ds_Ordonnance = new db::DataSource(IBCTable_Ordonnance, this);
    ds_Elements_Ord = new db::DataSource(IBCTable_Elements_Ord, this);
    ds_SalleAttente = new db::DataSource(IBCTable_SalleAttente, this);
    ds_SUIVI_REG = new db::DataSource(IBCTable_SUIVI_REG, this);
    ds_Fact_Reglee = new db::DataSource(IBCTable_Fact_Reglee, this);
    ds_INFO_PC = new db::DataSource(IBCTable_INFO_PC, this);

    connect(ds_patient, &db::DataSource::dataChange, this, &Tdm_Medic::ds_patientDataChange);
    connect(ds_SalleAttente, &db::DataSource::dataChange, this,
            &Tdm_Medic::ds_SalleAttenteDataChange);
    connect(IBCTable_SalleAttente, &db::DataSet::beforePost, this,
            &Tdm_Medic::IBCTable_SalleAttenteBeforePost);
    connect(IBCTable_Patient, &db::DataSet::beforePost, this,
            &Tdm_Medic::IBCTable_PatientBeforePost);
    connect(IBCTable_SalleAttente, &db::DataSet::stateChanged, this, [this] {
        if (!waitingRoomStale_ || IBCTable_SalleAttente->isEditing())
            return;
        waitingRoomStale_ = false;
        // After the store or the cancel has run to its end.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (IBCTable_SalleAttente->isActive() && !IBCTable_SalleAttente->isEditing())
                    reread(IBCTable_SalleAttente);
            },
            Qt::QueuedConnection);
    });

    // A lost connection is said once, by the operation whose statement failed (its error box,
    // or failed() for a re-read); the next operation reconnects.

    IBCAlerter1 = new db::NotificationListener(
        con_vireon, {"PATIENT", "CONSULTATION", "FACTURE", "ANALYSES", "SALLE_ATTENTE"}, this);
    connect(IBCAlerter1, &db::NotificationListener::event, this, &Tdm_Medic::IBCAlerter1Event);

    // Another database, or the same one restored, keeps nothing of the last session's.
    connect(con_vireon, &db::Connection::opened, this, [this] {
        catalogue_ = ConsultationQueries::MedicineCatalogue{};
        // A catalogue read ahead on the attachment before may be older than the
        // server that answers now.
        db::BackgroundReader::of(con_vireon)->forget(this);
        aheadTicket_ = 0;
        ahead_.reset();
    });
    connect(db::BackgroundReader::of(con_vireon), &db::BackgroundReader::answered, this,
            [this](quint64 ticket, const QList<QVariantList>&, const QString& error) {
                if (ticket == 0 || ticket != aheadTicket_)
                    return;
                aheadTicket_ = 0;
                const auto ahead = std::move(ahead_);
                // A failure is the prescription's to say, when it reads the catalogue itself.
                if (error.isEmpty() && ahead && catalogue_.version.isEmpty())
                    catalogue_ = std::move(*ahead);
            });

    attachmentWatch = new db::AttachmentWatch(con_vireon, this);
    connect(attachmentWatch, &db::AttachmentWatch::cutChanged, this, &Tdm_Medic::serverCut);
    // Whatever changed while the events could not come is read again, as if each had come.
    connect(attachmentWatch, &db::AttachmentWatch::reattached, this, [this] {
        for (const QString& name : IBCAlerter1->names())
            IBCAlerter1Event(name, 1);
    });
}

Tdm_Medic::~Tdm_Medic() = default;

bool Tdm_Medic::refreshMedicines(QString* error) {
    bool reread = false;
    return ConsultationQueries::refreshMedicines(con_vireon->handle(), &catalogue_, &reread, error);
}

void Tdm_Medic::readMedicinesAhead() {
    if (!catalogue_.version.isEmpty() || aheadTicket_ != 0)
        return;
    auto ahead = std::make_shared<ConsultationQueries::MedicineCatalogue>();
    const quint64 ticket =
        db::BackgroundReader::of(con_vireon)
            ->run(this, [ahead](const QSqlDatabase& handle, QString* error) {
                bool reread = false;
                return ConsultationQueries::refreshMedicines(handle, ahead.get(), &reread, error);
            });
    if (ticket == 0)
        return;
    aheadTicket_ = ticket;
    ahead_ = std::move(ahead);
}

db::DataSet* Tdm_Medic::table(const QString& name, const QString& order, const QString& keyField,
                              const QString& generator) {
    auto* set = new db::DataSet(con_vireon, this);
    set->setObjectName(name);
    set->setTableName(name);
    set->setOrderBy(order);
    if (!generator.isEmpty())
        set->setKeyGenerator(keyField, generator);
    return set;
}

void Tdm_Medic::linkConsultationWindow(db::DataSet* consultations, db::DataSet* patient) {
    consultations_ = consultations;
    consultationPatient_ = patient;
    IBCTable_Ordonnance->setMasterLink(consultations, {"CODE_CONSULTATION"}, {"CODE_CONSULTATION"});
    IBCTable_RDV->setMasterLink(consultations, {"CODE_CONSULTATION"}, {"CODE_CONSULTATION"});
    IBCTable_SUIVI_REG->setMasterLink(patient, {"CODE_PATIENT"}, {"CODE_PATIENT"});
}

void Tdm_Medic::unlinkConsultationWindow() {
    consultations_ = nullptr;
    consultationPatient_ = nullptr;
    // Left open without their master they would list every row of their tables, and count
    // millions of them while the window closes; whoever reads them next opens them. A set
    // still being written keeps its rows.
    for (db::DataSet* set : {IBCTable_Ordonnance, IBCTable_RDV, IBCTable_SUIVI_REG}) {
        if (!set->isEditing())
            set->close();
        set->setMasterLink(nullptr, {}, {});
    }
}

bool Tdm_Medic::markExamined(const QVariant& codePatient, QString* error) {
    db::DataSet* room = IBCTable_SalleAttente;
    if (!room->isActive() && !room->open()) {
        *error = room->lastError();
        return false;
    }
    // An entry being typed at this workstation's front desk is left as it is.
    if (room->isEditing() || codePatient.isNull())
        return true;
    if (!room->locate("CODE_PATIENT", codePatient))
        return true;
    if (!room->setValue("EXAMEN", 1) || !room->post()) {
        *error = room->lastError();
        room->cancel();
        return false;
    }
    if (!room->refresh()) {
        *error = room->lastError();
        return false;
    }
    return true;
}

void Tdm_Medic::linkAnalysesWindow(db::DataSet* analyses) {
    analyses_ = analyses;
}

// --- hooks -----------------------------------------------------------------------------

PatientCommands Tdm_Medic::patientCommands() const {
    const bool editing = IBCTable_Patient->isEditing();
    const int count = IBCTable_Patient->recordCount();
    PatientCommands commands;
    commands.storeEnabled = editing;
    const bool writable = !IBCTable_Patient->isReadOnly();
    commands.addEnabled = !editing && writable;
    commands.changeEnabled = count >= 1 && !editing && writable;
    commands.sideEnabled = count >= 1;
    // Until the table is counted, what is known so far: "100+ patients inscrits".
    const QString number =
        QString::number(count) + (IBCTable_Patient->isCountPartial() ? QStringLiteral("+") : "");
    commands.pane = count < 2 ? QStringLiteral("%1 patient inscrit").arg(number)
                              : QStringLiteral("%1 patients inscrits").arg(number);
    return commands;
}

WaitingRoomCommands Tdm_Medic::waitingRoomCommands() const {
    const bool writable = !IBCTable_SalleAttente->isReadOnly();
    const bool any = IBCTable_SalleAttente->recordCount() >= 1;
    WaitingRoomCommands commands;
    commands.addEnabled = IBCTable_SalleAttente->state() == db::DataSetState::Browse && writable;
    commands.deleteEnabled = any && writable;
    commands.storeEnabled = IBCTable_SalleAttente->isEditing();
    commands.rowsEnabled = any && writable;
    return commands;
}

bool Tdm_Medic::loadAccessRights(const QString& user, QString* error) {
    const bool loaded = accessRights.load(con_vireon, user, error);
    accessRights.applyTo(con_vireon);
    return loaded;
}

bool Tdm_Medic::schemaMatches(QString* problem) {
    int version = 0;
    QString error;
    if (!PracticeSchema::currentVersion(con_vireon->handle(), &version, &error)) {
        *problem = Text::withDetails(
            QStringLiteral("La version de la base de données n'a pas pu être lue : %1")
                .arg(Text::messageOf(error)),
            Text::detailsOf(error));
        return false;
    }
    const int expected = PracticeSchema::latestVersion();
    if (version < expected)
        *problem = QStringLiteral("La base de données est en version %1 ; ce programme attend la "
                                  "version %2. Elle doit d'abord être mise à jour avec "
                                  "« vireon-admin upgrade » (voir le guide d'installation)")
                       .arg(version)
                       .arg(expected);
    else if (version > expected)
        *problem = QStringLiteral("La base de données est en version %1, plus récente que ce "
                                  "programme (version %2) : installez la dernière version de "
                                  "Vireon sur ce poste")
                       .arg(version)
                       .arg(expected);
    return version == expected;
}

void Tdm_Medic::announceCommands() {
    emit patientCommandsChanged(patientCommands());
    emit waitingRoomCommandsChanged(waitingRoomCommands());
}

void Tdm_Medic::ds_patientDataChange() {
    emit patientCommandsChanged(patientCommands());
}

void Tdm_Medic::ds_SalleAttenteDataChange() {
    emit waitingRoomCommandsChanged(waitingRoomCommands());
}

bool Tdm_Medic::postWaitingEntryFor(const QVariant& codePatient) {
    pinnedPatient_ = codePatient;
    const bool stored = IBCTable_SalleAttente->post();
    pinnedPatient_.reset();
    return stored;
}

// Ties the entry being stored to its patient: the one it is stored for, else, while the
// waiting list exists, the patient whose names it holds exactly.
void Tdm_Medic::IBCTable_SalleAttenteBeforePost() {
    db::DataSet* entry = IBCTable_SalleAttente;
    if (pinnedPatient_) {
        entry->setValue("CODE_PATIENT", *pinnedPatient_);
        return;
    }
    if (!waitingListShown_)
        return;
    db::DataSet matches(con_vireon);
    db::setStatement(&matches,
                     PatientQueries::exactNames(entry->value("NOM_PATIENT").toString(),
                                                entry->value("PRENOM_PATIENT").toString()));
    if (!matches.open()) {
        entry->abortPost(matches.lastError());
        return;
    }
    if (matches.isEmpty())
        return;
    // Among namesakes, an entry already tied to one of them keeps its patient.
    const QVariant tied = entry->value("CODE_PATIENT");
    if (!tied.isNull() && matches.locate("CODE_PATIENT", tied))
        return;
    matches.first();
    entry->setValue("CODE_PATIENT", matches.value("CODE_PATIENT"));
}

// What a patient file may hold, whichever window stores it: names without blanks around them
// (a name of blanks is no name), no control characters, no birth after today.
void Tdm_Medic::IBCTable_PatientBeforePost() {
    db::DataSet* patient = IBCTable_Patient;
    static const QStringList memos{"ANTECEDENT_MEDICAUX", "ANTECEDENT_CHIRURGICAUX",
                                   "ANTECEDENT_FAMILIAUX", "AUTRES_ANTECEDENTS"};
    for (const QString& field : patient->fieldNames()) {
        const QVariant value = patient->value(field);
        if (value.isNull() || value.typeId() != QMetaType::QString ||
            patient->isReadOnlyField(field))
            continue;
        QString text = Text::withoutControls(value.toString(), memos.contains(field));
        if (field == "NOM_PATIENT" || field == "PRENOM_PATIENT")
            text = Text::trimmed(text);
        if (text != value.toString())
            patient->setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
    }
    const QVariant born = patient->value("DATE_NAISSANCE");
    if (!born.isNull() && born.toDate() > Clock::today())
        patient->abortPost(
            QStringLiteral("La date de naissance ne peut pas être postérieure à la date du jour"));
}

// --- notifications ---------------------------------------------------------------------

void Tdm_Medic::reread(db::DataSet* table) {
    if (!table->refresh())
        emit failed(table->lastError());
}

void Tdm_Medic::IBCAlerter1Event(const QString& name, int /*count*/) {
    if (name == "PATIENT") {
        if (IBCTable_Patient->isActive())
            reread(IBCTable_Patient);
    } else if (name == "FACTURE") {
        if (!IBCTable_Fact_Reglee->isActive() && !IBCTable_Fact_Reglee->open()) {
            emit failed(IBCTable_Fact_Reglee->lastError());
            return;
        }
        if (consultations_ && consultationPatient_)
            IBCTable_Fact_Reglee->locate("CODE_PATIENT",
                                         consultationPatient_->value("CODE_PATIENT"));
        reread(IBCTable_Fact_Reglee);
        emit invoicesChanged();
    } else if (name == "CONSULTATION") {
        if (consultations_ && consultations_->isActive())
            reread(consultations_);
    } else if (name == "ANALYSES") {
        if (analyses_ && analyses_->isActive())
            reread(analyses_);
    } else if (name == "SALLE_ATTENTE") {
        // Another front desk's entry, or the doctor's "Examiné ?". An entry being typed here
        // is not disturbed: the list is read again once it is stored or abandoned.
        if (IBCTable_SalleAttente->isEditing())
            waitingRoomStale_ = true;
        else if (IBCTable_SalleAttente->isActive())
            reread(IBCTable_SalleAttente);
    }
}
