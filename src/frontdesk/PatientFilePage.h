#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class FrontDesk;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DbComboBox;
class DbDateEdit;
class DbLineEdit;
class DbMemo;
class DbSpinBox;
} // namespace ui

// "FICHE PA&TIENT": the current patient of the shared patient table, and the commands that
// create, change, delete, store and abandon a patient file. The identity area and the history
// panel are read-only except while a file is being created or changed.
class PatientFilePage : public QWidget {
    Q_OBJECT
public:
    explicit PatientFilePage(FrontDesk* frame, QWidget* parent = nullptr);

    // The shared patient table's data source; the data module may come after the window.
    void bindData(db::DataSource* source);

    void Add_PatientExecute();
    void Update_PatientExecute();
    void Del_PatientExecute();
    void btnRzButton_ValiderClick();
    void btnBtnCancelClick();

    // Stores a file still being created or changed, as "&Enregistrer" does, before something
    // replaces the table's rows; false (error shown, record kept) when the store failed.
    bool storePending();

    bool isIdentityEnabled() const;
    void focusName();

    // A new file with these names, shown open at its first field; a file already being
    // created or changed is shown as it is, its names untouched.
    void createFileFor(const QVariant& nom, const QVariant& prenom);
    // Moves to the patient with these names (blanks around them ignored) and shows the file
    // read-only; a file being created or changed is not left.
    void showFileOf(const QString& nom, const QString& prenom);

    // The code that follows `last` in `year`: "n/yyyy", cut to 9 characters. False, with the
    // conversion error, when a part that must be a number is not one.
    static bool nextCode(const QString& last, int year, QString* code, QString* error);

signals:
    // A new file has been started: the commands on other files stand down.
    void newFileStarted();

private:
    db::DataSet* table() const;
    void setAreasEnabled(bool identity, bool history);
    void showPatientFile();

    FrontDesk* frame_;
    db::DataSource* source_ = nullptr;

    QWidget* dxLayoutControl_Fiche_Patient = nullptr;
    ui::DbLineEdit* cxdbtxtdt_CODE = nullptr;
    ui::DbLineEdit* cxdbtxtdt_SEC_SOCIAL = nullptr;
    ui::DbLineEdit* cxdbtxtdt_SEXE = nullptr;
    ui::DbComboBox* cxDBComboBox1 = nullptr;
    ui::DbLineEdit* cxdbtxtdt_NOM = nullptr;
    ui::DbLineEdit* cxdbtxtdt_PRENOM = nullptr;
    ui::DbLineEdit* cxDBTextEdit5 = nullptr;
    ui::DbLineEdit* cxdbtxtdt_ADRESSE = nullptr;
    ui::DbDateEdit* cxDBDateEdit_DATE_NAI = nullptr;
    ui::DbSpinBox* cxDBSpinEdit_AGE = nullptr;
    ui::DbLineEdit* cxdbtxtdt2 = nullptr;
    ui::DbLineEdit* cxdbtxtdt3 = nullptr;
    ui::DbLineEdit* cxDBTextEdit2 = nullptr;
    ui::DbLineEdit* cxDBTextEdit3 = nullptr;
    ui::DbLineEdit* cxDBTextEdit1 = nullptr;

    QGroupBox* RzPanel_Antecedents = nullptr;
    ui::DbMemo* cxDBMemo_Medicaux = nullptr;
    ui::DbMemo* cxDBMemo_Chirurgicaux = nullptr;
    ui::DbMemo* cxDBMemo_Familiaux = nullptr;
    ui::DbMemo* cxDBMemo_Autres = nullptr;
};
