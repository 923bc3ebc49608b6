#pragma once

#include "data/AccessRights.h"
#include "data/ConsultationQueries.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/NotificationListener.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <optional>

namespace db {
class AttachmentWatch;
} // namespace db

// What the patient commands of the main window may do, from the shared patient table.
struct PatientCommands {
    bool storeEnabled = false;  // "&Enregistrer" and "Cancel": a file is being edited
    bool addEnabled = true;     // Add_Patient
    bool changeEnabled = false; // Del_Patient and Update_Patient
    bool sideEnabled = false;   // the side panel
    QString pane;               // "n patient(s) inscrit(s)"
    bool operator==(const PatientCommands&) const = default;
};

// What the waiting room's toolbar may do, from the shared waiting-room table.
struct WaitingRoomCommands {
    bool addEnabled = false;
    bool deleteEnabled = false;
    bool storeEnabled = false; // save and cancel
    bool rowsEnabled = false;  // next patient, patient file, purge
    bool operator==(const WaitingRoomCommands&) const = default;
};

// The one connection, the tables that several windows share, the hooks that keep the main
// window's commands in step with them, and what other workstations' changes make us re-read.
class Tdm_Medic : public QObject {
    Q_OBJECT
public:
    explicit Tdm_Medic(QObject* parent = nullptr);
    ~Tdm_Medic() override;

    db::Connection* con_vireon;

    db::DataSet* IBCTable_Patient;
    db::DataSet* IBCTable_Medecin;
    db::DataSet* IBCTable_Tables;
    db::DataSet* IBCTable_Profil;
    db::DataSet* IBCTable_USER;
    db::DataSet* IBCTable_DCI;
    db::DataSet* IBCTable_Ordonnance;
    db::DataSet* IBCTable_Elements_Ord;
    db::DataSet* IBCTable_SalleAttente;
    db::DataSet* IBCTable_RDV;
    db::DataSet* IBCTable_SUIVI_REG;
    db::DataSet* IBCTable_Fact_Reglee;
    db::DataSet* IBCTable_INFO_PC;

    db::DataSource* ds_patient;
    db::DataSource* ds_Medecin;
    db::DataSource* ds_Tables;
    db::DataSource* ds_Profil;
    db::DataSource* ds_USER;
    db::DataSource* ds_DCI;
    db::DataSource* ds_Ordonnance;
    db::DataSource* ds_Elements_Ord;
    db::DataSource* ds_SalleAttente;
    db::DataSource* ds_SUIVI_REG;
    db::DataSource* ds_Fact_Reglee;
    db::DataSource* ds_INFO_PC;

    db::NotificationListener* IBCAlerter1;
    // Attaches again after a server restart, so that the events above keep coming.
    db::AttachmentWatch* attachmentWatch;

    // The database guards itself (DatabaseAccounts): the session is the user's own account,
    // and passwords, users and rights go to the server's accounts and roles. Set at login.
    bool guarded = false;

    // The logged-in user's rights, read at login and again when the users window changes
    // them; everything is allowed until then.
    AccessRights accessRights;
    // Reads the user's rights and makes the tables of areas it may not write read-only. A
    // failure leaves no right at all.
    bool loadAccessRights(const QString& user, QString* error);
    // Whether the open database has the structure this program was built for; otherwise
    // problem says, in French, what is to be done.
    bool schemaMatches(QString* problem);
    // Gives the hooks' results again, as after rights that changed.
    void announceCommands();

    // The hooks' results, as they stand; emitted again at every change.
    PatientCommands patientCommands() const;
    WaitingRoomCommands waitingRoomCommands() const;

    // While the front desk's waiting list exists, an entry typed by hand is tied, when it is
    // stored, to the patient whose names it holds exactly.
    void setWaitingListShown(bool shown) { waitingListShown_ = shown; }
    // Stores the waiting-room entry being edited for this patient, whatever its names say.
    bool postWaitingEntryFor(const QVariant& codePatient);

    // While a consultation window exists, the prescriptions and appointments follow its
    // current consultation and the payment follow-up its current patient; its consultation
    // table is re-read on "CONSULTATION". Both nullptr when it closes.
    void linkConsultationWindow(db::DataSet* consultations, db::DataSet* patient);
    void unlinkConsultationWindow();
    bool hasConsultationWindow() const { return consultations_ != nullptr; }

    // The analyses window's table, re-read on "ANALYSES" while that window exists.
    void linkAnalysesWindow(db::DataSet* analyses);
    void unlinkAnalysesWindow() { analyses_ = nullptr; }

    // A consultation of this patient was stored: the patient's first waiting-room entry, in
    // the waiting room's present order and day, is marked examined. No entry, no change.
    bool markExamined(const QVariant& codePatient, QString* error);

    // The medicines catalogue, kept for the session: the doctor writes many prescriptions a
    // day on a catalogue of thousands of names. Brought up to date at each call, read again
    // only after a change was committed; forgotten when the connection opens again.
    bool refreshMedicines(QString* error);
    const ConsultationQueries::MedicineCatalogue& medicines() const { return catalogue_; }
    // Reads the catalogue on the background reader while the doctor examines: the first
    // prescription of the session then finds it kept. Nothing is asked once it is.
    void readMedicinesAhead();

    void IBCAlerter1Event(const QString& name, int count);

signals:
    void patientCommandsChanged(const PatientCommands& commands);
    void waitingRoomCommandsChanged(const WaitingRoomCommands& commands);
    // "FACTURE": a bill or a payment changed, here or at another workstation.
    void invoicesChanged();
    // Something failed that no window asked for (a re-read after another workstation's
    // change, a lost connection): the text for the error box.
    void failed(const QString& text);
    // The server stopped answering an idle workstation (true), or answers again (false).
    void serverCut(bool cut);

private:
    void ds_patientDataChange();
    void ds_SalleAttenteDataChange();
    void IBCTable_SalleAttenteBeforePost();
    void IBCTable_PatientBeforePost();
    db::DataSet* table(const QString& name, const QString& order = {}, const QString& keyField = {},
                       const QString& generator = {});
    void reread(db::DataSet* table);

    bool waitingListShown_ = false;
    // Another workstation changed the waiting room while an entry was being edited here.
    bool waitingRoomStale_ = false;
    std::optional<QVariant> pinnedPatient_;
    db::DataSet* consultations_ = nullptr;
    db::DataSet* consultationPatient_ = nullptr;
    db::DataSet* analyses_ = nullptr;
    ConsultationQueries::MedicineCatalogue catalogue_;
    quint64 aheadTicket_ = 0;
    std::shared_ptr<ConsultationQueries::MedicineCatalogue> ahead_;
};
