/*
 * Bills one consultation. A follow-up record in TB_SUIVI_REG holds the total, the payment and the
 * balance, and its lines in TB_REGLEMENT follow it through a master link on CODE_SUIVI_REG.
 * FormActivate opens both sets, finds or creates the consultation's follow-up and puts it into
 * editing. Posts and deletes recompute the total box, each amount typed as the payment recomputes
 * the balance, and validate() writes the three figures back together. The busy_ flag, set through
 * Busy during stores and questions, makes followStores wait and history clicks do nothing.
 * settleUnstored asks before closing, moving to another bill or printing would drop typed figures.
 */
#include "management/Tfm_Reglement.h"

#include "common/AmountText.h"
#include "common/Clock.h"
#include "common/DataFiles.h"
#include "data/BillingQueries.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "management/Tfm_Print_Recu.h"
#include "ui/AmountDelegate.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"
#include "ui/PostError.h"
#include "ui/TextLimit.h"
#include "ui/UpperCaseValidator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These designations are always offered in a line's list. buildDesignations merges them with the
// settings file's entries and sorts them.
const QStringList kFixedDesignations{"AUSCULTATION", "Autre", "ECHO", "RADIO", "SCANNER"};

// How the money came: as the box shows it, as the database names it.
const std::pair<const char*, const char*> kPaymentModes[] = {
    {"Espèces", "ESPECES"}, {"Chèque", "CHEQUE"}, {"Carte", "CARTE"}, {"Virement", "VIREMENT"}};

const QString kUnstoredClosing = QStringLiteral(
    "Les montants affichés n'ont pas été enregistrés. Voulez-vous les enregistrer avant de "
    "fermer ?");
const QString kUnstoredMoving = QStringLiteral(
    "Les montants affichés n'ont pas été enregistrés. Voulez-vous les enregistrer avant de "
    "passer à une autre facture ?");
const QString kUnstoredPrinting = QStringLiteral(
    "Les montants affichés n'ont pas été enregistrés. Voulez-vous les enregistrer avant "
    "d'imprimer le reçu ?");
const QString kTotalOverflow = QStringLiteral(
    "Le total de la facture dépasserait le plus grand montant possible (99999999999.9999 DA) : "
    "la ligne n'est pas enregistrée");

// Sets a flag for the length of an operation.
class Busy {
public:
    // Keeps the flag's previous value and puts it back on destruction. With nested Busy objects on
    // one flag, it stays set until the outermost one ends.
    explicit Busy(bool* flag)
        : flag_(flag)
        , was_(*flag) {
        *flag_ = true;
    }
    ~Busy() { *flag_ = was_; }

private:
    bool* flag_;
    bool was_;
};

// The designation cell: the list's entries or free text, in capitals, no longer than the
// column.
class DesignationDelegate : public QStyledItemDelegate {
public:
    // The list is held by pointer, so entries rebuilt into designations_ appear in editors created
    // afterwards; the list must outlive the delegate.
    DesignationDelegate(const QStringList* entries, QObject* parent)
        : QStyledItemDelegate(parent)
        , entries_(entries) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* combo = new QComboBox(parent);
        combo->setObjectName("DESIGNATION");
        combo->setEditable(true);
        // Typed text is not added to the list, but it still reaches the model as it was typed.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(*entries_);
        combo->lineEdit()->setValidator(new ui::UpperCaseValidator(combo));
        // The length limit comes from the field's width only when the grid's model is a
        // DataSetModel; otherwise the text has no limit.
        if (const auto* model = qobject_cast<const db::DataSetModel*>(index.model()))
            (new ui::TextLimit(combo->lineEdit()))
                ->setWidth(model->dataSet()->fieldWidth("DESIGNATION"));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo)
            return;
        // The text is upper-cased again for entries picked from the list. An empty text is stored
        // as null, so an untouched new line still counts as blank when storePendingLine and the
        // post hook test it.
        const QString text = combo->currentText().toUpper();
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    }

private:
    const QStringList* entries_;
};

} // namespace

// --- build -----------------------------------------------------------------------------

Tfm_Reglement::Tfm_Reglement(Tdm_Medic* module, const BillingContext& context,
                             const QString& profil, QWidget* parent)
    : ui::Window<QDialog>(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint)
    , dm_(module)
    , context_(context)
    , profil_(profil) {
    setObjectName(names::Tfm_Reglement);
    setWindowTitle("Réglement");

    IBCTable_Suivi_Reg = new db::DataSet(dm_->con_vireon, this);
    IBCTable_Suivi_Reg->setObjectName("IBCTable_Suivi_Reg");
    IBCTable_Suivi_Reg->setTableName("TB_SUIVI_REG");
    // CODE_SUIVI_REG is filled from the generator when a follow-up is appended.
    IBCTable_Suivi_Reg->setKeyGenerator("CODE_SUIVI_REG", "GEN_TB_SUIVI_REG_ID");
    // The window works on one bill found among all of them: counting millions of bills at each
    // opening held the server for more than a second.
    IBCTable_Suivi_Reg->setCountOnDemand(true);
    ds_Suivi_Reg = new db::DataSource(IBCTable_Suivi_Reg, this);

    IBCTable_Reg = new db::DataSet(dm_->con_vireon, this);
    IBCTable_Reg->setObjectName("IBCTable_Reg");
    IBCTable_Reg->setTableName("TB_REGLEMENT");
    IBCTable_Reg->setOrderBy("CODE_REGLEMENT");
    IBCTable_Reg->setKeyGenerator("CODE_REGLEMENT", "GEN_TB_REGLEMENT_ID");
    // The lines follow the current follow-up: each move of IBCTable_Suivi_Reg shows the lines
    // whose CODE_SUIVI_REG matches it.
    IBCTable_Reg->setMasterLink(IBCTable_Suivi_Reg, {"CODE_SUIVI_REG"}, {"CODE_SUIVI_REG"});
    ds_Reg = new db::DataSource(IBCTable_Reg, this);

    ibcqry_Search = new db::DataSet(dm_->con_vireon, this);
    ibcqry_Search->setObjectName("ibcqry_Search");
    ds_Search = new db::DataSource(ibcqry_Search, this);

    // The layout is made first, because each build step appends its widget to parent->layout():
    // toolbar, then lines, then tabs.
    new QVBoxLayout(this);
    buildToolbar(this);
    buildLines(this);
    buildPages(this);
    connectHandlers();
    // A dialog frame of fixed size.
    setFixedSize(600, 620);
}

Tfm_Reglement::~Tfm_Reglement() {
    // Closed first: unlinked while open, the lines would read and count every invoice line of
    // the practice on their way out.
    IBCTable_Reg->close();
    IBCTable_Reg->setMasterLink(nullptr, {}, {});
}

void Tfm_Reglement::buildToolbar(QWidget* parent) {
    auto* toolbar = new QToolBar(parent);
    toolbar->setObjectName("RzToolbar1");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct Tool {
        QToolButton** member;
        const char* name;
        const char* caption;
        const char* hint;
    };
    // The three tools' actions are gathered in doctorTools_, which FormActivate shows only for the
    // doctor's profile.
    for (const Tool& tool :
         {Tool{&rztb_Ajouter, "rztb_Ajouter", "Ajouter", "Ajouter un article"},
          Tool{&rztb_Supprimer, "rztb_Supprimer", "Supprimer", "Supprimer un article"},
          Tool{&rztb_Nouvel_Article, "rztb_Nouvel_Article", "Nouvel Article", "Nouvel Article"}}) {
        auto* button = new QToolButton(toolbar);
        *tool.member = button;
        button->setObjectName(tool.name);
        button->setText(tool.caption);
        button->setToolTip(tool.hint);
        // A tool bar shows and hides its widgets through their actions.
        doctorTools_ << toolbar->addWidget(button);
    }
    cxDBNavigator_Reg =
        new ui::Navigator(ds_Reg,
                          ui::Navigator::First | ui::Navigator::Prior | ui::Navigator::Next |
                              ui::Navigator::Last | ui::Navigator::Append | ui::Navigator::Post |
                              ui::Navigator::Cancel | ui::Navigator::Refresh,
                          toolbar);
    cxDBNavigator_Reg->setObjectName("cxDBNavigator_Reg");
    toolbar->addWidget(cxDBNavigator_Reg);
    parent->layout()->addWidget(toolbar);
}

void Tfm_Reglement::buildLines(QWidget* parent) {
    cxGrid1 = new ui::DataGrid(ds_Reg, parent);
    cxGrid1->setObjectName("cxGrid1");
    // Database field names first, then column captions.
    cxGrid1->setColumns({"DESIGNATION", "MONTANT_REGLE"}, {"DESIGNATION", "MONTANT"});
    cxGrid1->setEditable(true);
    cxGrid1->setRowCommands(true, true);
    cxGrid1->setEmptyText("<Aucun élément>");
    cxGrid1->view()->setItemDelegateForColumn(0, new DesignationDelegate(&designations_, this));
    cxGrid1->view()->setItemDelegateForColumn(1, new ui::AmountDelegate(this));
    // What is billed takes the room; an amount needs a fixed few digits.
    QHeaderView* header = cxGrid1->view()->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The amount column is as wide as a twelve-digit amount in the header's font, plus 24 pixels
    // of room.
    header->resizeSection(1, header->fontMetrics().horizontalAdvance("999 999 999,99") + 24);
    static_cast<QBoxLayout*>(parent->layout())->addWidget(cxGrid1, 1);
}

void Tfm_Reglement::buildPages(QWidget* parent) {
    cxPageControl_Reg = new QTabWidget(parent);
    cxPageControl_Reg->setObjectName("cxPageControl_Reg");

    cxTabSheet_Detail = new QWidget(cxPageControl_Reg);
    cxTabSheet_Detail->setObjectName("cxTabSheet_Detail");
    auto* detail = new QVBoxLayout(cxTabSheet_Detail);
    auto* form = new QFormLayout;
    for (auto [member, name, caption] :
         {std::tuple{&lbledt_Total, "lbledt_Total", "Total facture (DA)"},
          std::tuple{&lbledt_Versement, "lbledt_Versement", "Versement (DA)"},
          std::tuple{&lbledt_Solde, "lbledt_Solde", "Solde (DA)"}}) {
        auto* box = new QLineEdit(cxTabSheet_Detail);
        *member = box;
        box->setObjectName(name);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* label = new QLabel(caption, cxTabSheet_Detail);
        label->setBuddy(box);
        form->addRow(label, box);
    }
    cbx_Mode_Paiement = new QComboBox(cxTabSheet_Detail);
    cbx_Mode_Paiement->setObjectName("cbx_Mode_Paiement");
    for (const auto& [shown, stored] : kPaymentModes)
        cbx_Mode_Paiement->addItem(QString::fromUtf8(shown), QString::fromLatin1(stored));
    auto* modeLabel = new QLabel("Mode de paiement", cxTabSheet_Detail);
    modeLabel->setBuddy(cbx_Mode_Paiement);
    // Inserted at row 2, between the payment and the balance.
    form->insertRow(2, modeLabel, cbx_Mode_Paiement);
    // Tab goes down the boxes as they are laid out: the mode right after the payment.
    QWidget::setTabOrder(lbledt_Versement, cbx_Mode_Paiement);
    QWidget::setTabOrder(cbx_Mode_Paiement, lbledt_Solde);
    lbledt_Total->setReadOnly(true);
    lbledt_Solde->setReadOnly(true);
    // The balance's label is made bold through the label that the form holds for that field.
    QFont bold = form->labelForField(lbledt_Solde)->font();
    bold.setBold(true);
    form->labelForField(lbledt_Solde)->setFont(bold);
    detail->addLayout(form);
    detail->addStretch();

    auto* buttons = new QWidget(cxTabSheet_Detail);
    buttons->setObjectName("RzDialogButtons1");
    auto* row = new QHBoxLayout(buttons);
    row->addStretch();
    btnValider = new QPushButton("Valider", buttons);
    btnValider->setObjectName("RzDialogButtons1_OK");
    btnAnnuler = new QPushButton("Annuler", buttons);
    btnAnnuler->setObjectName("RzDialogButtons1_Cancel");
    btnRecu = new QPushButton("Reçu", buttons);
    btnRecu->setObjectName("btnRecu");
    btnRecu->setToolTip("Imprimer le reçu du patient");
    RzButton_Close = new QPushButton("Fermer", buttons);
    RzButton_Close->setObjectName("RzButton_Close");
    // Enter in the payment box validates nothing by itself.
    for (QPushButton* button : {btnValider, btnAnnuler, btnRecu, RzButton_Close}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    detail->addWidget(buttons);
    cxPageControl_Reg->addTab(cxTabSheet_Detail, "Détail Facture");

    cxTabSheet_Examen = new QWidget(cxPageControl_Reg);
    cxTabSheet_Examen->setObjectName("cxTabSheet_Examen");
    auto* examen = new QVBoxLayout(cxTabSheet_Examen);
    cxGrid2 = new ui::DataGrid(ds_Search, cxTabSheet_Examen);
    cxGrid2->setObjectName("cxGrid2");
    cxGrid2->setColumns(
        {"DATE_REGLEMENT", "TOTAL", "VERSEMENT", "SOLDE", "CODE_CONSULTATION", "CODE_PATIENT"},
        {"DATE", "TOTAL", "VERSEMENT", "SOLDE", "CODE_CONSULTATION", "CODE_PATIENT"});
    cxGrid2->setEmptyText("<Aucun élément>");
    cxGrid2->view()->setObjectName("cxgrdbtblvw1");
    for (int column : {1, 2, 3})
        cxGrid2->view()->setItemDelegateForColumn(column, new ui::AmountDelegate(this));
    cxGrid2->view()->setColumnHidden(4, true);
    cxGrid2->view()->setColumnHidden(5, true);
    // Each footer sums its column over the history query through sumOf(). The field is captured by
    // value, so each lambda keeps its own column name.
    for (const QString field : {"TOTAL", "VERSEMENT", "SOLDE"})
        cxGrid2->setFooterSum(field, [this, field] { return QVariant(sumOf(field)); });
    examen->addWidget(cxGrid2);
    cxPageControl_Reg->addTab(cxTabSheet_Examen, "Historique des payments");

    parent->layout()->addWidget(cxPageControl_Reg);
}

void Tfm_Reglement::connectHandlers() {
    connect(rztb_Ajouter, &QToolButton::clicked, this, &Tfm_Reglement::rztb_AjouterClick);
    connect(rztb_Supprimer, &QToolButton::clicked, this, &Tfm_Reglement::rztb_SupprimerClick);
    connect(rztb_Nouvel_Article, &QToolButton::clicked, this,
            &Tfm_Reglement::rztb_Nouvel_ArticleClick);
    // Posting or deleting in either set runs the same recompute of the total and the balance.
    for (db::DataSet* set : {IBCTable_Reg, IBCTable_Suivi_Reg}) {
        connect(set, &db::DataSet::afterPost, this, &Tfm_Reglement::IBCTable_RegAfterPost);
        connect(set, &db::DataSet::afterDelete, this, &Tfm_Reglement::IBCTable_RegAfterPost);
    }
    // Only the lines are checked before a post; the follow-up's figures are checked in validate().
    connect(IBCTable_Reg, &db::DataSet::beforePost, this, &Tfm_Reglement::IBCTable_RegBeforePost);
    connect(lbledt_Versement, &QLineEdit::textChanged, this,
            &Tfm_Reglement::lbledt_VersementChange);
    // Leaving the payment box checks that it holds an amount.
    connect(lbledt_Versement, &QLineEdit::editingFinished, this,
            &Tfm_Reglement::lbledt_VersementExit);
    connect(btnRecu, &QPushButton::clicked, this, &Tfm_Reglement::btnRecuClick);
    // Changes to invoices announced by the data module reach this window through followStores,
    // which skips them while figures are unstored.
    connect(dm_, &Tdm_Medic::invoicesChanged, this, &Tfm_Reglement::followStores);
    connect(btnValider, &QPushButton::clicked, this, &Tfm_Reglement::RzDialogButtons1ClickOk);
    connect(RzButton_Close, &QPushButton::clicked, this, &Tfm_Reglement::RzButton_CloseClick);
    // Every change of tab reloads the history query, whichever tab becomes current.
    connect(cxPageControl_Reg, &QTabWidget::currentChanged, this,
            &Tfm_Reglement::cxPageControl_RegPageChanging);
    connect(cxGrid2->view(), &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { cxgrdbtblvw1CellClick(index.row()); });
    // The keyboard's way: Enter on a row.
    connect(cxGrid2, &ui::DataGrid::activated, this, &Tfm_Reglement::cxgrdbtblvw1CellClick);
}

// --- activate --------------------------------------------------------------------------

void Tfm_Reglement::FormActivate() {
    // The three line tools are shown only for the "MEDECIN" profile.
    const bool doctor = profil_ == "MEDECIN";
    for (QAction* tool : doctorTools_)
        tool->setVisible(doctor);

    // Opened from a consultation, only that consultation's follow-ups are read; otherwise all of
    // them are read, with the count left until it is asked for.
    db::setStatement(IBCTable_Suivi_Reg, context_.consultationOnly ? BillingQueries::followUpsOf(
                                                                         context_.codeConsultation)
                                                                   : BillingQueries::followUps());
    // A set that fails to open is reported, but activation goes on; openFollowUp then returns
    // false at once if the follow-up set is not active.
    for (db::DataSet* set : {IBCTable_Suivi_Reg, IBCTable_Reg})
        if (!set->open())
            ui::showError(this, set->lastError());
    cxPageControl_Reg->setCurrentWidget(cxTabSheet_Detail);
    // The patient code is cut to its first nine characters, as in cxPageControl_RegPageChanging.
    if (context_.consultationOnly)
        code_patient = context_.codePatient.toString().left(9);
    // readOnly_ must be known before openFollowUp, which neither creates nor edits a record in
    // read-only mode.
    readOnly_ = IBCTable_Suivi_Reg->isReadOnly() || IBCTable_Reg->isReadOnly();
    if (readOnly_)
        applyReadOnly();
    openFollowUp();
    // Rebuilt at each activation, so an article added through "Nouvel Article" is offered the next
    // time.
    buildDesignations();
    if (readOnly_)
        ui::showMessage(this, ui::MessageKind::Warning,
                        ui::withFullStop(dm_->con_vireon->readOnlyRefusal()) +
                            QStringLiteral("\n\nLes règlements s'ouvrent en lecture seule."),
                        ui::MessageButton::Ok);
}

// Said once at the opening; afterwards nothing offers a change that the server would refuse.
void Tfm_Reglement::applyReadOnly() {
    lbledt_Versement->setReadOnly(true);
    cbx_Mode_Paiement->setEnabled(false);
    btnValider->setEnabled(false);
    rztb_Ajouter->setEnabled(false);
    rztb_Supprimer->setEnabled(false);
    cxGrid1->setEditable(false);
    cxGrid1->setRowCommands(false);
}

// The database names of the modes, in the same order as the box.
QStringList Tfm_Reglement::paymentModes() {
    QStringList modes;
    for (const auto& mode : kPaymentModes)
        modes << QString::fromLatin1(mode.second);
    return modes;
}

// The consultation's follow-up record becomes current and is put into editing; a consultation
// without one gets it now, before anything is billed.
bool Tfm_Reglement::openFollowUp() {
    db::DataSet* record = IBCTable_Suivi_Reg;
    if (!record->isActive())
        return false;
    const QVariant code = context_.codeConsultation;
    // A false result with no lastError simply means not found; with an error it is a failure.
    bool found = record->locate("CODE_CONSULTATION", code);
    if (!found && !record->lastError().isEmpty()) {
        ui::showError(this, record->lastError());
        return false;
    }
    if (!found) {
        // Until a record is found, all three boxes show the not-stored text.
        showNotStored();
        // Nothing is created where nothing may be written.
        if (readOnly_)
            return true;
        bool created = false;
        QString error;
        // createFollowUp reports through `created` whether this call inserted the row. The set is
        // then refreshed so that the new row is in it, and moved onto that row.
        if (!BillingQueries::createFollowUp(dm_->con_vireon, code, context_.codePatient,
                                            Clock::today(), &created, &error)) {
            ui::showError(this, error);
            return false;
        }
        if (!record->refresh() || !record->locate("CODE_CONSULTATION", code)) {
            ui::showError(this, record->lastError());
            return false;
        }
        // Another workstation made it meanwhile: it is this consultation's record as found.
        found = !created;
    }
    if (found) {
        showRecordAmounts();
        if (readOnly_)
            return true;
        if (!record->edit()) {
            ui::showError(this, record->lastError());
            return false;
        }
    }
    return true;
}

// Figures typed over the record's stop being the record's: showing it drops them.
// A figure never stored shows as one not stored yet, so that the boxes always hold amounts.
void Tfm_Reglement::showRecordAmounts() {
    db::DataSet* record = IBCTable_Suivi_Reg;
    const auto shown = [record](const char* field) {
        // An empty set shows every figure as not stored.
        const QVariant value = record->isEmpty() ? QVariant() : record->value(field);
        return value.isNull() ? AmountText::kNotStored : AmountText::stored(value);
    };
    // A figure read again unchanged is left as it is: the user's selection in it stays, and
    // what he types next replaces it rather than joining it.
    for (auto [box, field] :
         {std::pair{lbledt_Total, "TOTAL"}, std::pair{lbledt_Versement, "VERSEMENT"},
          std::pair{lbledt_Solde, "SOLDE"}})
        if (box->text() != shown(field))
            box->setText(shown(field));
}

void Tfm_Reglement::showNotStored() {
    lbledt_Total->setText(AmountText::kNotStored);
    lbledt_Versement->setText(AmountText::kNotStored);
    lbledt_Solde->setText(AmountText::kNotStored);
}

QString Tfm_Reglement::settingsPath() {
    // The user's copy of Vireon.ini, read by buildDesignations and written by "Nouvel Article".
    return DataFiles::userCopy("Vireon.ini");
}

void Tfm_Reglement::buildDesignations() {
    QStringList entries = kFixedDesignations;
    // Without the file, only the fixed designations are offered.
    if (QFileInfo::exists(settingsPath())) {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.beginGroup("Article");
        for (const QString& key : settings.childKeys()) {
            const QVariant value = settings.value(key);
            // A value holding commas reads as a list.
            const QString entry = value.typeId() == QMetaType::QStringList
                                      ? value.toStringList().join(", ")
                                      : value.toString();
            // Empty and duplicate entries are skipped. contains() compares case-sensitively, so
            // "Echo" and "ECHO" can both appear.
            if (!entry.isEmpty() && !entries.contains(entry))
                entries << entry;
        }
    }
    // Sorted without regard to case, the fixed entries mixed in with the file's.
    entries.sort(Qt::CaseInsensitive);
    designations_ = entries;
}

// --- commands --------------------------------------------------------------------------

void Tfm_Reglement::rztb_AjouterClick() {
    db::DataSet* lines = IBCTable_Reg;
    // A line being typed is stored or dropped first; if storing it fails, no new line is added.
    if (!storePendingLine())
        return;
    // The new line takes the current follow-up's CODE_SUIVI_REG. If appending or setting it fails,
    // the error is shown and the focus stays where it was.
    if (!lines->append() ||
        !lines->setValue("CODE_SUIVI_REG", IBCTable_Suivi_Reg->value("CODE_SUIVI_REG"))) {
        ui::showError(this, lines->lastError());
        return;
    }
    cxGrid1->view()->setFocus();
}

void Tfm_Reglement::rztb_SupprimerClick() {
    // Removes the current line; afterDelete then recomputes the total and the balance.
    if (!IBCTable_Reg->remove())
        ui::showError(this, IBCTable_Reg->lastError());
}

void Tfm_Reglement::rztb_Nouvel_ArticleClick() {
    QInputDialog dialog(this);
    dialog.setWindowTitle("Nouvel Article");
    dialog.setLabelText("Article");
    // The prompt is the initial value and is selected, so the first key typed replaces it.
    dialog.setTextValue("Saisisez un nouvel article");
    dialog.setOkButtonText("OK");
    dialog.setCancelButtonText("Annuler");
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        // Limited to 255 characters.
        edit->setMaxLength(255);
        edit->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.textValue().toUpper();
    if (ui::showMessage(this, ui::MessageKind::Confirmation,
                        QStringLiteral("Le nouvel article est <%1>").arg(name),
                        ui::MessageButton::Ok | ui::MessageButton::Cancel) != ui::MessageButton::Ok)
        return;
    QSettings settings(settingsPath(), QSettings::IniFormat);
    // Always written under the single key Article/Article, so each new article replaces the
    // previous one in the file, while buildDesignations reads every key of the group.
    settings.setValue("Article/Article", name);
    settings.sync();
    // sync() writes now, so that status() reports whether the file could be written.
    if (settings.status() != QSettings::NoError)
        ui::showError(this, QStringLiteral("Impossible d'écrire le fichier \"%1\"")
                                .arg(QDir::toNativeSeparators(settingsPath())));
}

// A line still being typed goes with the bill: stored first, or dropped when nothing was
// typed into it.
bool Tfm_Reglement::storePendingLine() {
    db::DataSet* lines = IBCTable_Reg;
    if (!lines->isEditing())
        return true;
    // A new line with a blank designation (spaces count as blank) and a null amount is cancelled
    // instead of stored.
    if (lines->state() == db::DataSetState::Insert &&
        lines->value("DESIGNATION").toString().trimmed().isEmpty() &&
        lines->value("MONTANT_REGLE").isNull()) {
        lines->cancel();
        return true;
    }
    if (lines->post())
        return true;
    // The post error is shown, and false stops the caller.
    ui::showPostError(this, lines);
    return false;
}

bool Tfm_Reglement::boxAmount(QLineEdit* box, Amount* amount) {
    QString error;
    // The box's text is parsed, and any parse error is shown to the user.
    if (AmountText::parse(box->text(), amount, &error))
        return true;
    ui::showError(this, error);
    return false;
}

bool Tfm_Reglement::typedPayment(Amount* amount) const {
    const QString text = lbledt_Versement->text();
    // A blank payment counts as zero; any other text is parsed without a message, and the caller
    // decides what to say.
    if (text.trimmed().isEmpty()) {
        *amount = Amount();
        return true;
    }
    return AmountText::parse(text, amount, nullptr);
}

bool Tfm_Reglement::refusePayment(const QString& text) {
    // While refusing_ is set, by an error already on screen or one queued from
    // lbledt_VersementExit, no second message is shown. It always returns false, so that callers
    // can return its result.
    if (refusing_)
        return false;
    Busy saying(&refusing_);
    ui::showError(this, AmountText::notAnAmount(text));
    return false;
}

// "No" is the default answer, so pressing Enter declines the negative amount.
bool Tfm_Reglement::confirmNegative(const QString& what, const Amount& amount) {
    return ui::showMessage(this, ui::MessageKind::Confirmation,
                           QStringLiteral("%1 est négatif (%2 DA). S'agit-il d'un remboursement ?")
                               .arg(what, AmountText::show(amount)),
                           ui::MessageButton::Yes | ui::MessageButton::No,
                           ui::MessageButton::No) == ui::MessageButton::Yes;
}

// The amounts are read before anything is written: one that is not an amount leaves the
// record as it was. A change of the payment is journalled with the mode chosen here.
bool Tfm_Reglement::validate() {
    if (readOnly_)
        return false;
    // busy_ stays set for the whole store, so followStores waits and history clicks do nothing
    // until it ends.
    Busy busy(&busy_);
    if (!storePendingLine())
        return false;
    Amount total;
    Amount paid;
    if (!boxAmount(lbledt_Total, &total))
        return false;
    if (!typedPayment(&paid))
        return refusePayment(lbledt_Versement->text());
    // The payment minus the total: for example, a payment of 1 000 against a total of 1 500 gives
    // −500. An overflow gives no value.
    const std::optional<Amount> balance = paid.minus(total);
    if (!balance || !showBalance(paid, total))
        return false;
    db::DataSet* record = IBCTable_Suivi_Reg;
    Amount storedPaid;
    // A stored payment that cannot be read counts as changed. A negative payment is confirmed only
    // when it changed, so a refund already stored is not asked about again.
    const bool paymentChanged =
        !AmountText::fromStored(record->value("VERSEMENT"), &storedPaid) || paid != storedPaid;
    if (paymentChanged && paid.units() < 0 && !confirmNegative("Le versement", paid))
        return false;
    if (!record->isEditing() && !record->edit()) {
        ui::showError(this, record->lastError());
        return false;
    }
    // All three figures are written as doubles before the single post.
    if (!record->setValue("TOTAL", total.toDouble()) ||
        !record->setValue("VERSEMENT", paid.toDouble()) ||
        !record->setValue("SOLDE", balance->toDouble())) {
        ui::showError(this, record->lastError());
        return false;
    }
    if (paymentChanged) {
        QString error;
        // The mode is set on the connection before the post, using the database name held as the
        // box item's data.
        if (!BillingQueries::setPaymentMode(dm_->con_vireon,
                                            cbx_Mode_Paiement->currentData().toString(), &error)) {
            ui::showError(this, error);
            return false;
        }
    }
    if (!record->post()) {
        // Re-read, the boxes show the bill as the other workstation left it.
        if (ui::showPostError(this, record))
            showRecordAmounts();
        return false;
    }
    // Shown again as stored, so the boxes match the record and boxesDifferFromRecord finds
    // nothing.
    showRecordAmounts();
    return true;
}

void Tfm_Reglement::RzDialogButtons1ClickOk() {
    // The result is not needed here: validate() shows its own failures.
    validate();
}

// Whether the boxes hold anything that the record does not: a payment typed, lines added or
// removed since the last "Valider".
bool Tfm_Reglement::boxesDifferFromRecord() {
    db::DataSet* record = IBCTable_Suivi_Reg;
    for (auto [box, field] :
         {std::pair{lbledt_Total, "TOTAL"}, std::pair{lbledt_Versement, "VERSEMENT"},
          std::pair{lbledt_Solde, "SOLDE"}}) {
        Amount shown;
        Amount stored;
        // A box or stored value that cannot be read counts as different, so the user is asked
        // instead of having figures dropped silently.
        if (!AmountText::parse(box->text(), &shown, nullptr) ||
            !AmountText::fromStored(record->value(field), &stored) || shown != stored)
            return true;
    }
    return false;
}

bool Tfm_Reglement::settleUnstored(const QString& question) {
    db::DataSet* lines = IBCTable_Reg;
    // A line in editing counts as typed unless it is a blank new one, the same test
    // storePendingLine uses to drop it.
    const bool lineTyped =
        lines->isEditing() && !(lines->state() == db::DataSetState::Insert &&
                                lines->value("DESIGNATION").toString().trimmed().isEmpty() &&
                                lines->value("MONTANT_REGLE").isNull());
    // Nothing is asked in read-only mode, or when no line is typed and the boxes match the record.
    if (readOnly_ || (!lineTyped && !boxesDifferFromRecord()))
        return true;
    Busy busy(&busy_);
    const ui::MessageButton answer =
        ui::showMessage(this, ui::MessageKind::Confirmation, question,
                        ui::MessageButton::Yes | ui::MessageButton::No | ui::MessageButton::Cancel);
    // "Yes" stores through validate(), and the caller goes on only if that succeeds; "Cancel", or
    // closing the question, stops the caller.
    if (answer == ui::MessageButton::Yes)
        return validate();
    if (answer != ui::MessageButton::No)
        return false;
    // On "No", the line in editing is cancelled; the figures typed in the boxes are not reset
    // here.
    if (lines->isEditing())
        lines->cancel();
    return true;
}

void Tfm_Reglement::RzButton_CloseClick() {
    // In read-only mode there is nothing to store, so the window just closes.
    if (readOnly_) {
        accept();
        return;
    }
    Busy busy(&busy_);
    if (!storePendingLine())
        return;
    db::DataSet* record = IBCTable_Suivi_Reg;
    Amount total;
    // Never billed means no open set, no record, a null TOTAL, or a total of exactly zero. Such a
    // bill is validated without asking, and the window stays open if that fails.
    const bool neverBilled =
        !record->isActive() || record->isEmpty() || record->value("TOTAL").isNull() ||
        (AmountText::fromStored(record->value("TOTAL"), &total) && total == Amount());
    if (neverBilled) {
        if (!validate())
            return;
    } else if (!settleUnstored(kUnstoredClosing)) {
        // A bill already written is not rewritten without a word, nor is what was typed
        // dropped without one.
        return;
    }
    accept();
}

// The close box asks as "Fermer" does, and stores nothing unasked, not even a bill never
// billed.
void Tfm_Reglement::closeEvent(QCloseEvent* event) {
    // Only a visible window asks; a hidden one's close goes through without a question.
    if (isVisible() && !settleUnstored(kUnstoredClosing)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// --- hooks -----------------------------------------------------------------------------

// The total of the current record's lines, and the balance against the payment box.
void Tfm_Reglement::IBCTable_RegAfterPost() {
    // A payment box left empty, and not being typed in, shows the not-stored text again.
    if (lbledt_Versement->text().isEmpty() && !lbledt_Versement->hasFocus())
        lbledt_Versement->setText(AmountText::kNotStored);
    db::DataSet* lines = IBCTable_Reg;
    if (!lines->isActive())
        return;
    // Brings the count up to date before recordCount() is read.
    lines->countNow();
    const int count = lines->recordCount();
    // With no lines, the total shows zero and the balance box is left as it was.
    if (count == 0) {
        lbledt_Total->setText(AmountText::show(Amount()));
        return;
    }
    Amount total;
    QString problem;
    if (!BillingQueries::sumColumn(lines, "MONTANT_REGLE", &total, &problem)) {
        ui::showError(this, problem);
        return;
    }
    // A payment still being typed gets its balance once it is an amount.
    Amount paid;
    // If the payment box holds an amount, the balance is shown first, and an overflow there leaves
    // the total box unchanged too. If the payment cannot be read, only the total is shown.
    if (typedPayment(&paid) && !showBalance(paid, total))
        return;
    lbledt_Total->setText(AmountText::show(total));
    // Outside editing, the last line becomes current.
    if (!lines->isEditing())
        lines->last();
}

// Typed like any number field: the balance follows each amount typed; a text on its way to
// one ("-", "") is left alone until the box is left.
void Tfm_Reglement::lbledt_VersementChange() {
    Amount paid;
    Amount total;
    // Both boxes must parse; otherwise the balance stays as it was until the payment box is left.
    if (typedPayment(&paid) && AmountText::parse(lbledt_Total->text(), &total, nullptr))
        showBalance(paid, total);
}

void Tfm_Reglement::lbledt_VersementExit() {
    if (readOnly_)
        return;
    // An emptied box goes back to the not-stored text, without a message.
    if (lbledt_Versement->text().trimmed().isEmpty()) {
        lbledt_Versement->setText(AmountText::kNotStored);
        return;
    }
    Amount paid;
    // A valid amount needs nothing more here.
    if (typedPayment(&paid))
        return;
    // Said once the focus has moved on; a click on "Valider" that moved it says nothing more.
    refusing_ = true;
    // Queued, so it runs after the focus change has been handled. While refusing_ is set, a
    // validate() started by that same click says nothing; this lambda then clears the flag and
    // speaks only if the text is still not an amount.
    QMetaObject::invokeMethod(
        this,
        [this] {
            refusing_ = false;
            Amount amount;
            if (!typedPayment(&amount))
                refusePayment(lbledt_Versement->text());
        },
        Qt::QueuedConnection);
}

// A line is checked before it is stored: an empty new line is dropped, a total the bill
// could not hold is refused, a refund is confirmed.
void Tfm_Reglement::IBCTable_RegBeforePost() {
    db::DataSet* lines = IBCTable_Reg;
    const QVariant value = lines->value("MONTANT_REGLE");
    if (lines->state() == db::DataSetState::Insert &&
        lines->value("DESIGNATION").toString().trimmed().isEmpty() && value.isNull()) {
        // An empty message stops the store without a word. The cancel is queued until after the
        // post returns, and happens only if the line is still new and blank.
        lines->abortPost(QString());
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (IBCTable_Reg->state() == db::DataSetState::Insert &&
                    IBCTable_Reg->value("DESIGNATION").toString().trimmed().isEmpty() &&
                    IBCTable_Reg->value("MONTANT_REGLE").isNull())
                    IBCTable_Reg->cancel();
            },
            Qt::QueuedConnection);
        return;
    }
    Amount amount;
    // An amount that cannot be read is refused, with the stored text quoted in the message.
    if (!AmountText::fromStored(value, &amount)) {
        lines->abortPost(AmountText::notAnAmount(AmountText::stored(value)));
        return;
    }
    Amount total;
    // Sums every row the view holds and refuses the store as soon as a partial sum overflows; rows
    // whose amount cannot be read are left out of the sum.
    for (int row = 0; row < lines->rowCountForView(); ++row) {
        Amount line;
        if (!AmountText::fromStored(lines->valueAt(row, "MONTANT_REGLE"), &line))
            continue;
        const std::optional<Amount> next = total.plus(line);
        if (!next) {
            lines->abortPost(kTotalOverflow);
            return;
        }
        total = *next;
    }
    // A negative line must be confirmed as a refund; "No" stops the store silently.
    if (amount.units() < 0 && !confirmNegative("Le montant de la ligne", amount))
        lines->abortPost(QString());
}

void Tfm_Reglement::followStores() {
    db::DataSet* record = IBCTable_Suivi_Reg;
    db::DataSet* lines = IBCTable_Reg;
    // Acts only for an activated, visible window whose follow-up set is open.
    if (!isActivated() || !isVisible() || !record->isActive())
        return;
    // In the middle of a store or a question: looked at again once it is over.
    const QWidget* modal = QApplication::activeModalWidget();
    // Tried again every 300 ms while a store or question is under way, or while another modal
    // window is up.
    if (busy_ || (modal && modal != this)) {
        QTimer::singleShot(300, this, &Tfm_Reglement::followStores);
        return;
    }
    const bool lineTyped = lines->isEditing();
    // Typed but unstored work wins: the refresh is skipped altogether, with no retry.
    if (lineTyped || boxesDifferFromRecord())
        return;
    // The editing state is remembered, dropped for the refresh, and put back afterwards when
    // writing is allowed and a record is current.
    const bool editing = record->isEditing();
    record->cancel();
    if (!record->refresh()) {
        ui::showError(this, record->lastError());
        return;
    }
    if (lines->isActive() && !lines->refresh())
        ui::showError(this, lines->lastError());
    showRecordAmounts();
    if (editing && !readOnly_ && !record->isEmpty() && !record->edit())
        ui::showError(this, record->lastError());
}

bool Tfm_Reglement::showBalance(const Amount& paid, const Amount& total) {
    // The same subtraction as in validate(); an overflow is reported and leaves the balance box as
    // it was.
    const std::optional<Amount> balance = paid.minus(total);
    if (!balance) {
        ui::showError(this, "Le solde dépasse le plus grand montant possible "
                            "(99999999999.9999 DA)");
        return false;
    }
    lbledt_Solde->setText(AmountText::show(*balance));
    return true;
}

void Tfm_Reglement::cxPageControl_RegPageChanging() {
    // Reloaded for the context's patient on every change of tab, so the history shows what was
    // stored most recently.
    code_patient = context_.codePatient.toString().left(9);
    db::setStatement(ibcqry_Search, BillingQueries::history(code_patient));
    if (!ibcqry_Search->open())
        ui::showError(this, ibcqry_Search->lastError());
}

// Another bill becomes current, with its lines and figures as stored. From the consultation
// window only that consultation's bill is the window's: the boxes stay on it.
void Tfm_Reglement::cxgrdbtblvw1CellClick(int row) {
    // Ignored while busy_ is set, so a click during a store or a question changes nothing.
    if (!ibcqry_Search->isActive() || row < 0 || busy_)
        return;
    const QVariant code = ibcqry_Search->valueAt(row, "CODE_CONSULTATION");
    db::DataSet* record = IBCTable_Suivi_Reg;
    if (!record->isActive() || code.isNull())
        return;
    // The bill is already current: the codes are compared as integers.
    if (!record->isEmpty() && record->value("CODE_CONSULTATION").toLongLong() == code.toLongLong())
        return;
    // A window opened from one consultation never moves to another bill.
    if (context_.consultationOnly)
        return;
    Busy busy(&busy_);
    if (!settleUnstored(kUnstoredMoving))
        return;
    // Nothing of the bill left is unstored now: its edit holds only what was read.
    if (record->isEditing())
        record->cancel();
    // A failed locate is reported only when it gave an error; in every case the boxes are
    // refreshed from whatever record is current.
    if (!record->locate("CODE_CONSULTATION", code) && !record->lastError().isEmpty())
        ui::showError(this, record->lastError());
    showRecordAmounts();
}

void Tfm_Reglement::btnRecuClick() {
    // Asked before Busy is set here, because settleUnstored sets busy_ itself and may validate.
    if (!settleUnstored(kUnstoredPrinting))
        return;
    Busy busy(&busy_);
    // Stores a line still in editing; if settleUnstored cancelled it on "No", there is nothing to
    // store.
    if (!storePendingLine())
        return;
    db::DataSet* record = IBCTable_Suivi_Reg;
    db::DataSet* lines = IBCTable_Reg;
    if (!record->isActive() || record->isEmpty()) {
        ui::showError(this, "Aucune facture à imprimer");
        return;
    }
    Tfm_Print_Recu::Receipt receipt;
    receipt.codeSuiviReg = record->value("CODE_SUIVI_REG");
    receipt.codeConsultation = record->value("CODE_CONSULTATION");
    // The receipt is dated today; the consultation's own date comes from the heading query when it
    // prints.
    receipt.day = Clock::today();
    // The mode is printed as the box shows it, not by its database name.
    receipt.mode = cbx_Mode_Paiement->currentText();
    // Every line is read, and one amount that cannot be read stops the printing with a message.
    for (int row = 0; lines->isActive() && row < lines->recordCount(); ++row) {
        Amount amount;
        if (!AmountText::fromStored(lines->valueAt(row, "MONTANT_REGLE"), &amount)) {
            ui::showError(this, AmountText::notAnAmount(
                                    AmountText::stored(lines->valueAt(row, "MONTANT_REGLE"))));
            return;
        }
        receipt.lines.push_back({lines->valueAt(row, "DESIGNATION").toString(), amount});
    }
    for (auto [field, amount] :
         {std::pair{"TOTAL", &receipt.total}, std::pair{"VERSEMENT", &receipt.paid},
          std::pair{"SOLDE", &receipt.balance}})
        if (!AmountText::fromStored(record->value(field), amount)) {
            ui::showError(this, AmountText::notAnAmount(AmountText::stored(record->value(field))));
            return;
        }
    // The printout exists only for the length of the modal preview.
    Tfm_Print_Recu printout(dm_);
    printout.preview(receipt, this);
}

// Closed by "Fermer" or its close box; Escape closes nothing.
void Tfm_Reglement::keyPressEvent(QKeyEvent* event) {
    // Ignored instead of passed to QDialog, whose handler would reject the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Whatever was left in editing is dropped: only "Valider", "Fermer" and the lines' own
// stores write.
void Tfm_Reglement::done(int result) {
    // The lines are cancelled and closed before the dialog finishes; the destructor closes them
    // again before unlinking them.
    if (IBCTable_Reg->isEditing())
        IBCTable_Reg->cancel();
    IBCTable_Reg->close();
    if (IBCTable_Suivi_Reg->isEditing())
        IBCTable_Suivi_Reg->cancel();
    QDialog::done(result);
}

QString Tfm_Reglement::sumOf(const QString& field) const {
    // The total of one history column, shown in that column's footer.
    return BillingQueries::columnTotal(ibcqry_Search, field);
}
