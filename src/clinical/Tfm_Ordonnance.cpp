#include "clinical/Tfm_Ordonnance.h"

#include "clinical/ConsultationContext.h"
#include "data/ConsultationQueries.h"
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
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The medicine column takes only a catalogue name, matched on its whole text. Typing
// completes in place to the first name that begins with what was typed, so the cell shows
// what will be stored; a text that names no medicine of the catalogue is refused where it
// was typed, kept for the doctor to correct, and never stored under another name.
class MedicineDelegate : public QStyledItemDelegate {
public:
    MedicineDelegate(Tfm_Ordonnance* editor, QObject* parent)
        : QStyledItemDelegate(parent)
        , editor_(editor) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        refusing_ = false; // a refusal pending for an editor gone with its window
        auto* list = new QComboBox(parent);
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->addItems(editor_->medicineNames());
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
    // Says that the text is no medicine of the catalogue; false when there is nothing to say.
    bool refuse(QComboBox* list) const {
        const QString typed = list->currentText().trimmed();
        if (typed.isEmpty() || catalogueIndex(list) >= 0)
            return false;
        refusing_ = true;
        // After the key or the focus change has run its course, not inside it.
        QTimer::singleShot(0, list, [this, typed, list] {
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
    : QDialog(parent)
    , context_(context)
    , dm_(module)
    , openCatalogue_(std::move(openCatalogue))
    , prescriptions_(module->IBCTable_Ordonnance)
    , lines_(module->IBCTable_Elements_Ord) {
    setObjectName("Tfm_Ordonnance");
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
    cxDBDateEdit1 = new ui::DbDateEdit(module->ds_Ordonnance, "DATE_ORDONNANCE", this);
    cxDBDateEdit1->setObjectName("cxDBDateEdit1");
    cxDBDateEdit1->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    header->addRow(RzLabel_NOMPRENOM, RzLabel_AGE);
    header->addRow("NUM. SEC. SOCIAL", securityNumber_);
    header->addRow("ADRESSE", address_);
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
}

// --- activation -------------------------------------------------------------------------

void Tfm_Ordonnance::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void Tfm_Ordonnance::loadNames() {
    QString error;
    if (!ConsultationQueries::medicineNames(dm_->con_vireon, &names_, &error))
        ui::showError(this, error);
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
