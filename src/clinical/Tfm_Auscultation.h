#pragma once

#include "clinical/ConsultationContext.h"
#include "ui/Window.h"

#include <QDialog>
#include <QString>

#include <functional>

class FrontDesk;
class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class Tdm_Medic;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class CompletionList;
class DataGrid;
class DbComboBox;
class DbDateEdit;
class DbLineEdit;
class DbMemo;
class Navigator;
} // namespace ui

// The doctor's workplace: one patient's identity and history, the patient's consultations,
// the current one's texts and what was prescribed at it. While it exists the prescriptions,
// appointments and payments of the data module follow its current consultation, and the
// windows it opens read their patient and consultation from it.
class Tfm_Auscultation : public ui::Window<QDialog>, public ConsultationContext {
    Q_OBJECT
public:
    Tfm_Auscultation(FrontDesk* frame, Tdm_Medic* module, QWidget* parent = nullptr);
    ~Tfm_Auscultation() override;

    // ConsultationContext
    db::DataSet* patient() const override { return IBCTable_Patient; }
    db::DataSet* consultations() const override { return IBCTable_Consultation; }
    db::DataSource* consultationSource() const override { return ds_consultation; }
    QString Etat() const override { return Etat_; }
    QVariant prescriptionCode() const override;
    void rereadConsultations() override;

    // The windows this one opens; the areas that build them set these. Each runs modally
    // and returns when its window has closed.
    struct Openers {
        std::function<void(ConsultationContext*)> prescription; // Etat says add or change
        std::function<void(ConsultationContext*)> printout;
        std::function<void(ConsultationContext*)> appointment;
        std::function<void(ConsultationContext*)> analyses;
        std::function<void()> catalogue; // the medicines catalogue, from the prescription
        std::function<void(ConsultationContext*)> billing; // the current consultation's bill
        std::function<void(ConsultationContext*)> history; // the patient's whole history
    };
    void setOpeners(Openers openers) { openers_ = std::move(openers); }
    Openers openers() const { return openers_; }

    // Once, when the window is first shown.
    void FormActivate() override;
    void Timer1Timer();

    void DBNavigator_AuscultationClick(int button);
    void Add_OrdExecute();
    void Update_OrdExecute();
    void Del_OrdExecute();
    void Print_OrdExecute();
    void cxButton_RDVDropDownMenuPopup();
    void Ajouter_RDVClick(bool change);
    void Supprimer_RDVClick();
    void cxButton_AnalysesClick();
    void Ajouter_AnalyseClick();
    // F2: the current patient's history, as the main window's command gives it.
    void act_DossierPatientExecute();
    // F3 or a click on the next-patient pane: the patient the front desk called in, on his
    // latest consultation.
    void openNextPatient();

    // The lexicon file, as DataFiles::lookUp finds it.
    static QString lexiconPath();

protected:
    void done(int result) override;

private:
    void buildHeader(QWidget* parent);
    void buildToolRow(QWidget* parent);
    void buildBody(QWidget* parent);
    void buildFindings(QWidget* body, QGridLayout* grid);
    QWidget* buildTreatment(QWidget* body);
    void buildStatusBar(QWidget* parent);
    void bindData();

    void ds_consultationDataChange(const QString& field);
    void ds_Detail_OrdonnanceDataChange();
    void IBCTable_ConsultationNewRecord();
    void IBCTable_ConsultationAfterPost();
    void rerunMedicines();
    // A consultation not stored yet is stored before anything is attached to it; false
    // (error shown) when it could not be.
    bool storeConsultation();
    bool hasConsultation() const;
    bool maySwitchAway();
    void blink();
    void showAllergy();
    // The second's reads, as they answer.
    void showPolled(quint64 ticket, const QList<QVariantList>& rows, const QString& error);
    void goToLatestConsultation();
    bool eventFilter(QObject* watched, QEvent* event) override;

    FrontDesk* frame_;
    Tdm_Medic* dm_;
    QString Etat_;
    QString Prochain_Patient;
    Openers openers_;
    QString lastTimerError_;
    quint64 pollTicket_ = 0;
    bool blinkOn_ = false;

    db::DataSet* IBCTable_Patient;
    db::DataSource* ds_Patient;
    db::DataSet* IBCTable_Consultation;
    db::DataSource* ds_consultation;
    db::DataSet* ibcqry_Detail_Ordonnance;
    db::DataSource* ds_Detail_Ordonnance;
    QTimer* Timer1;
    QTimer* blinkTimer_;

    ui::Navigator* DBNavigator2 = nullptr;
    ui::Navigator* DBNavigator_Auscultation = nullptr;
    QToolButton* cxButton_RDV = nullptr;
    QMenu* pm1 = nullptr;
    QAction* Ajouter_RDV = nullptr;
    QAction* Modifier_RDV = nullptr;
    QAction* Supprimer_RDV = nullptr;
    QToolButton* cxButton_Analyses = nullptr;
    QMenu* pm2 = nullptr;
    QPushButton* btnReglement = nullptr;
    ui::DbDateEdit* RzDatePicker_Date = nullptr;
    QComboBox* RzComboBox1 = nullptr;
    ui::DbComboBox* RzComboBox2 = nullptr;
    ui::DbMemo* DBSynEdit_Motifs = nullptr;
    ui::DbMemo* DBSynEdit2 = nullptr;
    ui::DbMemo* DBSynEdit3 = nullptr;
    ui::CompletionList* lexicons_[3] = {};
    QAction* Add_Ord = nullptr;
    QAction* Del_Ord = nullptr;
    QAction* Update_Ord = nullptr;
    QAction* Print_Ord = nullptr;
    QToolButton* rzb_Print_Ord = nullptr;
    ui::DataGrid* cxGrid_CONSULTATION = nullptr;
    QLabel* RzStatusPane_Consultation = nullptr;
    QLabel* RzStatusPane_Prochain_Patient = nullptr;
    QString nextPatientName_;
    ui::DbLineEdit* cxDBTextEdit_ALLERGIE = nullptr;
    QLabel* allergyCaption_ = nullptr;
    QLabel* RzStatusPane_Liste_Attente_jour = nullptr;
};
