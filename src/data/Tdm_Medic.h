#pragma once

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/NotificationListener.h"

#include <QObject>

class MainWindowLink;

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

    // The main window registers itself while it exists (nullptr when it goes).
    void setMainWindow(MainWindowLink* mainWindow);
    MainWindowLink* mainWindow() const { return mainWindow_; }

    // While a consultation window exists, the prescriptions and appointments follow its
    // current consultation and the payment follow-up its current patient; its consultation
    // table is re-read on "CONSULTATION". Both nullptr when it closes.
    void linkConsultationWindow(db::DataSet* consultations, db::DataSet* patient);
    void unlinkConsultationWindow();
    bool hasConsultationWindow() const { return consultations_ != nullptr; }

    // The analyses window's table, re-read on "ANALYSES" while that window exists.
    void linkAnalysesWindow(db::DataSet* analyses);
    void unlinkAnalysesWindow() { analyses_ = nullptr; }

    void IBCAlerter1Event(const QString& name, int count);

private:
    void ds_patientDataChange();
    void ds_SalleAttenteDataChange();
    void IBCTable_SalleAttenteBeforePost();
    db::DataSet* table(const QString& name, const QString& order = {}, const QString& keyField = {},
                       const QString& generator = {});
    void reread(db::DataSet* table);

    MainWindowLink* mainWindow_ = nullptr;
    db::DataSet* consultations_ = nullptr;
    db::DataSet* consultationPatient_ = nullptr;
    db::DataSet* analyses_ = nullptr;
};

// The data module, alive from start-up to the end of the program.
extern Tdm_Medic* dm_Medic;
