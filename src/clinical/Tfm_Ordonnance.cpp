#include "clinical/Tfm_Ordonnance.h"

#include "clinical/ConsultationContext.h"
#include "data/Allergy.h"
#include "data/ConsultationQueries.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "ui/DataGrid.h"
#include "ui/DbDateEdit.h"
#include "ui/MessageBox.h"
#include "ui/PostError.h"
#include "ui/UpperCaseValidator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The pick list: each medicine with its substance beside it, so that the doctor who thinks
// in substances finds the brand; the box itself holds the name alone.
class MedicineBox : public QComboBox {
public:
    explicit MedicineBox(QWidget* parent)
        : QComboBox(parent) {}

    // Drops down with only the medicines of these rows, the first one highlighted.
    void offer(const QList<int>& rows) {
        auto* list = static_cast<QListView*>(view());
        const QSet<int> shown(rows.begin(), rows.end());
        for (int row = 0; row < count(); ++row)
            list->setRowHidden(row, !shown.contains(row));
        narrowed_ = true;
        showPopup();
        view()->setCurrentIndex(model()->index(rows.first(), 0));
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (!narrowed_)
            return;
        narrowed_ = false;
        auto* list = static_cast<QListView*>(view());
        for (int row = 0; row < count(); ++row)
            list->setRowHidden(row, false);
    }

private:
    bool narrowed_ = false;
};

// Shows "NAME   (SUBSTANCE)" in the drop-down list.
class WithSubstance : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString substance = index.data(Qt::UserRole).toString();
        if (!substance.isEmpty())
            option->text += QStringLiteral("   (%1)").arg(substance);
    }
};

// The medicine column takes only a catalogue name, matched on its whole text. Typing
// completes in place to the first name that begins with what was typed, so the cell shows
// what will be stored; a substance typed whole or in part drops down the medicines made of
// it; any other text that names no medicine of the catalogue is refused where it was typed,
// kept for the doctor to correct, and never stored under another name.
class MedicineDelegate : public QStyledItemDelegate {
public:
    MedicineDelegate(Tfm_Ordonnance* editor, QObject* parent)
        : QStyledItemDelegate(parent)
        , editor_(editor) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        refusing_ = false; // a refusal pending for an editor gone with its window
        auto* list = new MedicineBox(parent);
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        // The window's one model: a line begun does not copy the catalogue again.
        list->setModel(editor_->medicineModel());
        list->setItemDelegate(new WithSubstance(list));
        // Each medicine with its substance whole, however narrow the column.
        list->view()->setMinimumWidth(editor_->medicineListWidth([list] {
            return list->view()->sizeHintForColumn(0) +
                   list->view()->verticalScrollBar()->sizeHint().width();
        }));
        list->lineEdit()->setValidator(new ui::UpperCaseValidator(list));
        auto* completer = new QCompleter(list->model(), list);
        completer->setCompletionMode(QCompleter::InlineCompletion);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        list->setCompleter(completer);
        return list;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* list = static_cast<QComboBox*>(editor);
        const QString stored = index.data(Qt::EditRole).toString();
        list->setCurrentIndex(list->findText(stored));
        list->setEditText(stored);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* list = static_cast<QComboBox*>(editor);
        const int found = catalogueIndex(list);
        if (found >= 0 && list->itemText(found) != index.data(Qt::EditRole))
            model->setData(index, list->itemText(found));
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* list = qobject_cast<QComboBox*>(object);
        if (!list || list->view()->isVisible())
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool leaving = key == Qt::Key_Tab || key == Qt::Key_Backtab ||
                                 key == Qt::Key_Return || key == Qt::Key_Enter;
            if (leaving && (refusing_ || refuse(list)))
                return true;
        }
        // Leaving the cell otherwise (a click elsewhere, the box itself) would commit it and
        // close it: the text stays in its cell until it names a medicine or is abandoned.
        if (event->type() == QEvent::FocusOut && (refusing_ || refuse(list)))
            return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The catalogue's name for the typed text, whatever its case; -1 when it names none.
    static int catalogueIndex(QComboBox* list) {
        const QString typed = list->currentText().trimmed();
        return typed.isEmpty() ? -1 : list->findText(typed, Qt::MatchFixedString);
    }
    // The rows whose substance holds the typed text; none under three letters.
    static QList<int> madeOf(QComboBox* list, const QString& typed) {
        QList<int> rows;
        if (typed.size() < 3)
            return rows;
        for (int row = 0; row < list->count(); ++row)
            if (list->itemData(row).toString().contains(typed, Qt::CaseInsensitive))
                rows << row;
        return rows;
    }
    // Offers the medicines of a typed substance, or says that the text is no medicine of
    // the catalogue; false when there is nothing to do.
    bool refuse(QComboBox* list) const {
        const QString typed = list->currentText().trimmed();
        if (typed.isEmpty() || catalogueIndex(list) >= 0)
            return false;
        refusing_ = true;
        const QList<int> substance = madeOf(list, typed);
        // After the key or the focus change has run its course, not inside it.
        QTimer::singleShot(0, list, [this, typed, list, substance] {
            // Still refusing while the box is up: the focus it takes must not refuse again.
            if (list->isVisible() && !substance.isEmpty()) {
                refusing_ = false;
                list->setFocus();
                static_cast<MedicineBox*>(list)->offer(substance);
                return;
            }
            if (list->isVisible())
                ui::showError(editor_,
                              QStringLiteral("« %1 » n'est pas dans la liste des médicaments : "
                                             "choisissez un médicament de la liste, ou ajoutez-le "
                                             "par « Ajouter à la liste des médicaments »")
                                  .arg(typed));
            refusing_ = false;
            list->setFocus();
            list->lineEdit()->selectAll();
        });
        return true;
    }

    Tfm_Ordonnance* editor_;
    mutable bool refusing_ = false;
};

} // namespace

Tfm_Ordonnance::Tfm_Ordonnance(ConsultationContext* context, Tdm_Medic* module,
                               std::function<void()> openCatalogue, QWidget* parent)
    : ui::Window<QDialog>(parent)
    , context_(context)
    , dm_(module)
    , openCatalogue_(std::move(openCatalogue))
    , medicineModel_(new QStandardItemModel(this))
    , prescriptions_(module->IBCTable_Ordonnance)
    , lines_(module->IBCTable_Elements_Ord) {
    setObjectName(names::Tfm_Ordonnance);
    setWindowTitle("Etablissement Ordonnance");
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);

    auto* header = new QFormLayout;
    QFont bold = font();
    bold.setBold(true);
    RzLabel_NOMPRENOM = new QLabel(this);
    RzLabel_NOMPRENOM->setObjectName("RzLabel_NOMPRENOM");
    RzLabel_NOMPRENOM->setFont(bold);
    RzLabel_AGE = new QLabel(this);
    RzLabel_AGE->setObjectName("RzLabel_AGE");
    securityNumber_ = new QLabel(this);
    securityNumber_->setObjectName("RzLabel_NUM_SECURITE_SOCIAL");
    address_ = new QLabel(this);
    address_->setObjectName("RzLabel_ADRESSE");
    address_->setWordWrap(true);
    RzLabel_ALLERGIE = new QLabel(this);
    RzLabel_ALLERGIE->setObjectName("RzLabel_ALLERGIE");
    RzLabel_ALLERGIE->setWordWrap(true);
    RzLabel_ALLERGIE->setStyleSheet("color: #c00000; font-weight: bold");
    cxDBDateEdit1 = new ui::DbDateEdit(module->ds_Ordonnance, "DATE_ORDONNANCE", this);
    cxDBDateEdit1->setObjectName("cxDBDateEdit1");
    cxDBDateEdit1->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    header->addRow(RzLabel_NOMPRENOM, RzLabel_AGE);
    header->addRow("NUM. SEC. SOCIAL", securityNumber_);
    header->addRow("ADRESSE", address_);
    header->addRow("ALLERGIE", RzLabel_ALLERGIE);
    header->addRow("DATE", cxDBDateEdit1);
    layout->addLayout(header);

    auto* RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName("RzToolbar1");
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [&](const char* name, const char* text, const char* hint) {
        auto* button = new QToolButton(RzToolbar1);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        RzToolbar1->addWidget(button);
        return button;
    };
    RzToolButton_Add_Medic = tool("RzToolButton_Add_Medic", "Ajouter", "Ajouter un médicament");
    RzToolButton_Del_Medic = tool("RzToolButton_Del_Medic", "Retirer", "Retirer un médicament");
    auto* spacer = new QWidget(RzToolbar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    RzToolbar1->addWidget(spacer);
    RzToolButton_Open_Liste_Medic =
        tool("RzToolButton_Open_Liste_Medic", "Ajouter à la liste des médicaments",
             "Ajouter à la liste des médicaments");
    connect(RzToolButton_Add_Medic, &QToolButton::clicked, this,
            &Tfm_Ordonnance::RzToolButton_Add_MedicClick);
    connect(RzToolButton_Del_Medic, &QToolButton::clicked, this,
            &Tfm_Ordonnance::RzToolButton_Del_MedicClick);
    connect(RzToolButton_Open_Liste_Medic, &QToolButton::clicked, this,
            &Tfm_Ordonnance::RzToolButton_Open_Liste_MedicClick);
    layout->addWidget(RzToolbar1);

    cxGrid1 = new ui::DataGrid(module->ds_Elements_Ord, this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setColumns({"NOM_MEDICAMENT", "POSOLOGIE"}, {"NOM MEDICAMENT", "POSOLOGIE"});
    cxGrid1->setEditable(true);
    cxGrid1->setEmptyText("Aucun médicament");
    // A medicine's whole name, the dosage in what is left.
    cxGrid1->view()->setColumnWidth(0, 300);
    cxGrid1->view()->setItemDelegateForColumn(0, new MedicineDelegate(this, cxGrid1));
    layout->addWidget(cxGrid1, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* close = new QPushButton("Fermer", this);
    close->setObjectName("RzButton_Close");
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &Tfm_Ordonnance::RzButton_CloseClick);
    row->addWidget(close);
    layout->addLayout(row);

    connect(lines_, &db::DataSet::newRecord, this, [this] { medicineChanged_ = true; });
    connect(lines_, &db::DataSet::fieldChanged, this, [this](const QString& field) {
        if (field == "NOM_MEDICAMENT")
            medicineChanged_ = true;
    });
    connect(lines_, &db::DataSet::beforePost, this,
            &Tfm_Ordonnance::IBCTable_Elements_OrdBeforePost);
    for (auto done : {&db::DataSet::afterPost, &db::DataSet::afterCancel})
        connect(lines_, done, this, [this] { medicineChanged_ = false; });
}

// --- activation -------------------------------------------------------------------------

void Tfm_Ordonnance::loadNames() {
    QString error;
    if (!dm_->refreshMedicines(&error))
        ui::showError(this, error);
    const ConsultationQueries::MedicineCatalogue& catalogue = dm_->medicines();
    if (!shownVersion_.isEmpty() && shownVersion_ == catalogue.version)
        return;
    shownVersion_ = catalogue.version;
    const QList<ConsultationQueries::Medicine>& medicines = catalogue.medicines;
    names_.clear();
    substances_.clear();
    for (const ConsultationQueries::Medicine& medicine : medicines) {
        names_ << medicine.name;
        substances_.insert(medicine.name, medicine.substance);
    }
    // Brought in line row by row, never reset: a line's box open across a trip to the
    // catalogue keeps the text the doctor typed, and offers the medicine just added.
    const QSet<QString> kept(names_.begin(), names_.end());
    size_t key = qHash(font().key());
    int row = 0;
    for (const ConsultationQueries::Medicine& medicine : medicines) {
        key = qHashMulti(key, medicine.name, medicine.substance);
        while (row < medicineModel_->rowCount() &&
               !kept.contains(medicineModel_->item(row)->text()))
            medicineModel_->removeRow(row);
        QStandardItem* item = medicineModel_->item(row);
        if (!item || item->text() != medicine.name) {
            item = new QStandardItem(medicine.name);
            medicineModel_->insertRow(row, item);
        }
        item->setData(medicine.substance, Qt::UserRole);
        ++row;
    }
    medicineModel_->setRowCount(row);
    catalogueKey_ = key;
}

QAbstractItemModel* Tfm_Ordonnance::medicineModel() const {
    return medicineModel_;
}

int Tfm_Ordonnance::medicineListWidth(const std::function<int()>& measure) {
    // Measuring every name of a catalogue of thousands takes longer than a line may wait to
    // begin; the doctor begins many lines, in many windows, on the same catalogue.
    static QHash<size_t, int> measured;
    if (const auto found = measured.constFind(catalogueKey_); found != measured.cend())
        return *found;
    if (measured.size() > 16)
        measured.clear();
    return measured[catalogueKey_] = measure();
}

void Tfm_Ordonnance::FormActivate() {
    for (db::DataSet* set : {dm_->IBCTable_DCI, prescriptions_, lines_})
        if (!set->isActive() && !set->open()) {
            ui::showError(this, set->lastError());
            return;
        }
    loadNames();

    db::DataSet* patient = context_->patient();
    RzLabel_NOMPRENOM->setText(patient->value("NOM_PATIENT").toString() + ' ' +
                               patient->value("PRENOM_PATIENT").toString());
    RzLabel_AGE->setText(patient->value("AGE").toString() + " an(s)");
    securityNumber_->setText(patient->value("NUM_SECURITE_SOCIAL").toString());
    address_->setText(patient->value("ADRESSE").toString());
    allergies_ = patient->value("ALLERGIE").toString().trimmed();
    RzLabel_ALLERGIE->setText(allergies_.isEmpty() ? QStringLiteral("aucune connue") : allergies_);
    if (allergies_.isEmpty())
        RzLabel_ALLERGIE->setStyleSheet(QString());

    db::DataSet* consultation = context_->consultations();
    if (context_->Etat() == "Ajouter") {
        db::DataSet* doctors = dm_->IBCTable_Medecin;
        if (!doctors->isActive())
            doctors->open();
        prescriptions_->append();
        prescriptions_->setValue("CODE_MEDECIN", doctors->isActive() && !doctors->isEmpty()
                                                     ? doctors->value("CODE_MEDECIN")
                                                     : QVariant());
        prescriptions_->setValue("DATE_ORDONNANCE", consultation->value("DATE_CONSULTATION"));
        prescriptions_->setValue("CODE_CONSULTATION", consultation->value("CODE_CONSULTATION"));
        if (!prescriptions_->post()) {
            ui::showPostError(this, prescriptions_);
            prescriptions_->cancel();
            return;
        }
        created_ = prescriptions_->value("CODE_ORDONNANCE");
        if (!prescriptions_->refresh() || !prescriptions_->last())
            ui::showError(this, prescriptions_->lastError());
    } else {
        const QVariant code = context_->prescriptionCode();
        if (!code.isNull() && prescriptions_->locate("CODE_ORDONNANCE", code) &&
            lines_->locate("CODE_ORDONNANCE", code))
            lines_->edit();
    }
}

// --- commands ---------------------------------------------------------------------------

void Tfm_Ordonnance::editCell(int column) {
    QTableView* view = cxGrid1->view();
    const QModelIndex cell = view->model()->index(lines_->currentIndex(), column);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
}

void Tfm_Ordonnance::RzToolButton_Add_MedicClick() {
    if (prescriptions_->isEmpty())
        return;
    if (!lines_->append()) {
        ui::showPostError(this, lines_);
        return;
    }
    editCell(0);
}

void Tfm_Ordonnance::RzToolButton_Del_MedicClick() {
    if (lines_->isEmpty() && lines_->state() != db::DataSetState::Insert)
        return;
    if (!lines_->remove())
        ui::showError(this, lines_->lastError());
}

void Tfm_Ordonnance::RzToolButton_Open_Liste_MedicClick() {
    if (openCatalogue_)
        openCatalogue_();
    if (!dm_->IBCTable_DCI->refresh())
        ui::showError(this, dm_->IBCTable_DCI->lastError());
    loadNames();
}

bool Tfm_Ordonnance::deletePrescriptionWithoutLines() {
    if (!prescriptions_->isActive() || prescriptions_->isEmpty() || !lines_->isEmpty())
        return true;
    if (prescriptions_->isEditing())
        prescriptions_->cancel();
    QString error;
    if (!ConsultationQueries::deletePrescription(
            dm_->con_vireon, prescriptions_->value("CODE_ORDONNANCE"), &error)) {
        ui::showError(this, error);
        return false;
    }
    created_.clear();
    return true;
}

void Tfm_Ordonnance::RzButton_CloseClick() {
    if (lines_->isEditing()) {
        const bool changing = lines_->state() == db::DataSetState::Edit;
        // A line that cannot be stored stays on screen to be completed: closing would lose
        // what was typed.
        if (!lines_->post()) {
            ui::showPostError(this, lines_);
            return;
        }
        if (changing && !lines_->refresh())
            ui::showError(this, lines_->lastError());
    }
    if (!lines_->isEmpty())
        created_.clear();
    if (!deletePrescriptionWithoutLines())
        return;
    if (prescriptions_->isEditing() && !prescriptions_->post()) {
        ui::showPostError(this, prescriptions_);
        return;
    }
    if (!prescriptions_->refresh())
        ui::showError(this, prescriptions_->lastError());
    accept();
}

// --- hooks ------------------------------------------------------------------------------

void Tfm_Ordonnance::IBCTable_Elements_OrdBeforePost() {
    if (!medicineChanged_)
        return;
    const QString medicine = lines_->value("NOM_MEDICAMENT").toString();
    if (medicine.isEmpty() || confirmedDespiteAllergy_.contains(medicine))
        return;
    const QString allergy = Allergy::matching(allergies_, medicine, substances_.value(medicine));
    if (allergy.isEmpty())
        return;
    if (ui::showMessage(
            this, ui::MessageKind::Warning,
            QStringLiteral("Le patient est allergique à %1 : prescrire quand même ?").arg(allergy),
            ui::MessageButton::Yes | ui::MessageButton::No,
            ui::MessageButton::No) == ui::MessageButton::Yes) {
        confirmedDespiteAllergy_.insert(medicine);
        return;
    }
    // The line stays on screen for the doctor to choose another medicine.
    lines_->abortPost(QString());
}

// --- closing ----------------------------------------------------------------------------

void Tfm_Ordonnance::done(int result) {
    if (closing_)
        return;
    closing_ = true;
    FormClose();
    QDialog::done(result);
}

// Whatever closes the editor, the consultation window shows where the prescription stands.
// The close box stores nothing, but a prescription created here that has no line goes.
void Tfm_Ordonnance::FormClose() {
    if (lines_->isEditing())
        lines_->cancel();
    if (prescriptions_->isEditing())
        prescriptions_->cancel();
    // Lines stored by moving between rows keep their prescription.
    if (!created_.isNull() && lines_->isActive() && lines_->refresh() && lines_->isEmpty()) {
        QString error;
        if (!ConsultationQueries::deletePrescription(dm_->con_vireon, created_, &error))
            ui::showError(this, error);
        created_.clear();
    }
    lines_->close();
    prescriptions_->close();
    dm_->IBCTable_DCI->close();
    context_->rereadConsultations();
}
