#pragma once

#include "common/Amount.h"
#include "ui/Window.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class Tdm_Medic;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DataGrid;
class Navigator;
} // namespace ui

// What the billing window bills, as its opener hands it over.
struct BillingContext {
    QVariant codeConsultation;
    QVariant codePatient;
    // From the consultation window: that consultation's follow-up records only. From the
    // payments list: all of them.
    bool consultationOnly = false;
};

// The billing of one consultation: its invoice lines, what the patient paid and the balance,
// and the patient's payment history. The boxes show the follow-up record as stored (at the
// opening, a history click, a re-read, another workstation's store) until lines or a payment
// change them here; "Valider" (or "Fermer" on a record never billed) writes them. Whatever the
// way out of a bill (another bill, "Fermer", the close box), figures not stored are never
// dropped without a question. "Fermer" ends the window with Accepted, after which the opener
// refreshes its payments list; the close box ends it with Rejected.
class Tfm_Reglement : public ui::Window<QDialog> {
    Q_OBJECT
public:
    Tfm_Reglement(Tdm_Medic* module, const BillingContext& context, const QString& profil,
                  QWidget* parent = nullptr);
    ~Tfm_Reglement() override;

    db::DataSet* followUps() const { return IBCTable_Suivi_Reg; }
    db::DataSet* lines() const { return IBCTable_Reg; }
    db::DataSet* history() const { return ibcqry_Search; }
    // The designation list of the lines grid, as built at the opening.
    QStringList designations() const { return designations_; }
    QString codePatient() const { return code_patient; }

    // The user's "Vireon.ini" (DataFiles::userCopy): the custom article.
    static QString settingsPath();

    // Once, when the window is first shown.
    void FormActivate() override;

    void rztb_AjouterClick();
    void rztb_SupprimerClick();
    void rztb_Nouvel_ArticleClick();
    void IBCTable_RegAfterPost();
    void lbledt_VersementChange();
    void RzDialogButtons1ClickOk();
    void RzButton_CloseClick();
    void cxPageControl_RegPageChanging();
    void cxgrdbtblvw1CellClick(int row);
    // "Reçu": the patient's receipt of the bill as stored, in the print preview.
    void btnRecuClick();

    // The payment modes offered, as the database names them, in the box's order.
    static QStringList paymentModes();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar(QWidget* parent);
    void buildLines(QWidget* parent);
    void buildPages(QWidget* parent);
    void connectHandlers();

    void showRecordAmounts();
    void applyReadOnly();
    // Another workstation's (or this one's) store of a bill: shown unless something here is
    // not stored yet, which keeps the record as read so that its store is checked.
    void followStores();
    void IBCTable_RegBeforePost();
    void lbledt_VersementExit();
    // Says once that the payment box holds no amount; false.
    bool refusePayment(const QString& text);
    // Figures shown but not stored: asks whether to store them first. False when the user
    // stays (or the store failed).
    bool settleUnstored(const QString& question);
    bool confirmNegative(const QString& what, const Amount& amount);
    void showNotStored();
    void buildDesignations();
    bool openFollowUp();
    bool storePendingLine();
    bool validate();
    bool boxesDifferFromRecord();
    bool boxAmount(QLineEdit* box, Amount* amount);
    // The payment box's amount: empty counts as zero.
    bool typedPayment(Amount* amount) const;
    // Writes paid - total into the balance box; false, after saying so, when it overflows.
    bool showBalance(const Amount& paid, const Amount& total);
    QString sumOf(const QString& field) const;

    Tdm_Medic* dm_;
    BillingContext context_;
    QString profil_;
    // REGLEMENTS may be read, not written: nothing here offers a change.
    bool readOnly_ = false;
    // A store, a move or a question is under way: a notification waits for its end.
    bool busy_ = false;
    bool notified_ = false;
    // The payment box's refusal is being said: the same gesture does not say it twice.
    bool refusing_ = false;
    QStringList designations_;
    // The patient whose history is shown: at most 9 characters.
    QString code_patient;

    db::DataSet* IBCTable_Suivi_Reg;
    db::DataSource* ds_Suivi_Reg;
    db::DataSet* IBCTable_Reg;
    db::DataSource* ds_Reg;
    db::DataSet* ibcqry_Search;
    db::DataSource* ds_Search;

    QList<QAction*> doctorTools_;
    QToolButton* rztb_Ajouter = nullptr;
    QToolButton* rztb_Supprimer = nullptr;
    QToolButton* rztb_Nouvel_Article = nullptr;
    ui::Navigator* cxDBNavigator_Reg = nullptr;
    ui::DataGrid* cxGrid1 = nullptr;
    QTabWidget* cxPageControl_Reg = nullptr;
    QWidget* cxTabSheet_Detail = nullptr;
    QWidget* cxTabSheet_Examen = nullptr;
    QLineEdit* lbledt_Total = nullptr;
    QLineEdit* lbledt_Versement = nullptr;
    QLineEdit* lbledt_Solde = nullptr;
    QComboBox* cbx_Mode_Paiement = nullptr;
    QPushButton* btnRecu = nullptr;
    QPushButton* btnValider = nullptr;
    QPushButton* btnAnnuler = nullptr;
    QPushButton* RzButton_Close = nullptr;
    ui::DataGrid* cxGrid2 = nullptr;
};
