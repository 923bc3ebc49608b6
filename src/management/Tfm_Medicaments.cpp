/*
 * Edits the TB_DCI medicines, keyed by commercial name, through a search box above a one-column
 * grid and an edit panel that opens while a medicine is added. FormActivate reads all the
 * medicines, and each change to the search text reruns the query with a search statement. Pressing
 * Enter on a search that found nothing offers to add the typed name. The navigator's delete is
 * replaced by deleteMedicament, and its insert, post and cancel open or collapse the panel. The
 * data set works in the connection's shared transaction, which done commits only when this window
 * started it.
 */
#include "management/Tfm_Medicaments.h"

#include "data/MedicineQueries.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "ui/DataGrid.h"
#include "ui/DbLineEdit.h"
#include "ui/MessageBox.h"
#include "ui/UpperCaseValidator.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

Tfm_Medicaments::Tfm_Medicaments(Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint)
    , dm_(module) {
    setObjectName(names::Tfm_Medicaments);
    setWindowTitle("Interface Medicaments");
    setSizeGripEnabled(true);
    resize(520, 560);

    IBCQuery_Medicaments = new db::DataSet(dm_->con_vireon, this);
    IBCQuery_Medicaments->setObjectName("IBCQuery_Medicaments");
    IBCQuery_Medicaments->setTableName("TB_DCI");
    IBCQuery_Medicaments->setOrderBy("NOM_COMMERCIAL");
    // The commercial name is the key, so each medicine is one row; the grid shows only that
    // column.
    IBCQuery_Medicaments->setKeyFields({"NOM_COMMERCIAL"});
    // Stores go into the connection's shared transaction; commitChanges, called from done, decides
    // whether this window commits it.
    IBCQuery_Medicaments->setSharedTransaction(true);
    ds_Medicaments = new db::DataSource(IBCQuery_Medicaments, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("RzToolbar1");
    layout->addWidget(toolbar);

    RzSplitter1 = new QSplitter(Qt::Vertical, this);
    RzSplitter1->setObjectName("RzSplitter1");
    RzSplitter1->setChildrenCollapsible(true);
    layout->addWidget(RzSplitter1, 1);

    RzPanel_Edition = new QWidget(RzSplitter1);
    RzPanel_Edition->setObjectName("RzPanel_Edition");
    auto* form = new QFormLayout(RzPanel_Edition);
    cxDBTextEdit_NOM = new ui::DbLineEdit(ds_Medicaments, "NOM_COMMERCIAL", RzPanel_Edition);
    cxDBTextEdit_NOM->setObjectName("cxDBTextEdit_NOM");
    cxDBTextEdit2 = new ui::DbLineEdit(ds_Medicaments, "DCI", RzPanel_Edition);
    cxDBTextEdit2->setObjectName("cxDBTextEdit2");
    for (ui::DbLineEdit* edit : {cxDBTextEdit_NOM, cxDBTextEdit2})
        edit->setUpperCase(true);
    form->addRow("NOM COMMERCIAL", cxDBTextEdit_NOM);
    form->addRow("DCI", cxDBTextEdit2);
    RzSplitter1->addWidget(RzPanel_Edition);

    auto* lower = new QWidget(RzSplitter1);
    auto* lowerLayout = new QVBoxLayout(lower);
    RzEdit_Search = new QLineEdit(lower);
    RzEdit_Search->setObjectName("RzEdit_Search");
    RzEdit_Search->setAccessibleName("Rechercher");
    // Capitalises the search text, so a name added from it on Enter is in capitals like the names
    // typed in the panel.
    RzEdit_Search->setValidator(new ui::UpperCaseValidator(RzEdit_Search));
    lowerLayout->addWidget(RzEdit_Search);
    RzDBNavigator1 = new ui::Navigator(ds_Medicaments, ui::Navigator::dataButtons(), lower);
    RzDBNavigator1->setObjectName("RzDBNavigator1");
    // The window asks its own question, naming the medicine.
    RzDBNavigator1->setConfirmDelete(false);
    lowerLayout->addWidget(RzDBNavigator1);
    cxGrid1 = new ui::DataGrid(ds_Medicaments, lower);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setColumns({"NOM_COMMERCIAL"}, {"NOM COMMERCIAL"});
    cxGrid1->setEmptyText("Pas de médicaments");
    cxGrid1->setRowCommands(true, false);
    cxGrid1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lowerLayout->addWidget(cxGrid1, 1);
    RzSplitter1->addWidget(lower);
    RzSplitter1->setStretchFactor(1, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    RzStatusPane_Medicaments = new QLabel(status);
    RzStatusPane_Medicaments->setObjectName("RzStatusPane_Medicaments");
    status->addWidget(RzStatusPane_Medicaments, 1);
    layout->addWidget(status);

    connect(RzEdit_Search, &QLineEdit::textChanged, this, &Tfm_Medicaments::RzEdit_SearchChange);
    connect(RzEdit_Search, &QLineEdit::returnPressed, this,
            &Tfm_Medicaments::RzEdit_SearchKeyPress);
    // Returning false from this hook skips the navigator's own step for that button; it is used
    // for delete.
    RzDBNavigator1->setBeforeAction(
        [this](ui::Navigator::Button button) { return RzDBNavigator1BeforeAction(button); });
    connect(RzDBNavigator1, &ui::Navigator::clicked, this, &Tfm_Medicaments::RzDBNavigator1Click);
    connect(ds_Medicaments, &db::DataSource::dataChange, this,
            &Tfm_Medicaments::ds_MedicamentsDataChange);
    connect(IBCQuery_Medicaments, &db::DataSet::countChanged, this,
            &Tfm_Medicaments::ds_MedicamentsDataChange);
}

void Tfm_Medicaments::FormActivate() {
    // Noted before this window opens its query or stores anything, so commitChanges commits only a
    // transaction this window started.
    transactionBefore_ = dm_->con_vireon->inTransaction();
    db::setStatement(IBCQuery_Medicaments, MedicineQueries::all());
    if (!IBCQuery_Medicaments->open())
        ui::showError(this, IBCQuery_Medicaments->lastError());
    // The panel stays collapsed until adding begins; the user starts in the search box.
    collapseEditPane();
    RzEdit_Search->setFocus();
    ds_MedicamentsDataChange();
}

// --- commands --------------------------------------------------------------------------

// A quarter of the window's height, taken from the list below.
void Tfm_Medicaments::openEditPane() {
    const QList<int> sizes = RzSplitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // For example, a window 560 high with splitter sizes adding up to 500 gives a 140 panel and a
    // 360 list. qMin keeps the panel from exceeding the total when the splitter is small.
    const int pane = qMin(height() / 4, total);
    RzSplitter1->setSizes({pane, total - pane});
}

void Tfm_Medicaments::collapseEditPane() {
    const QList<int> sizes = RzSplitter1->sizes();
    // All the height goes to the list, and the panel shrinks to 0; setChildrenCollapsible allows
    // that.
    RzSplitter1->setSizes({0, sizes.value(0) + sizes.value(1)});
}

void Tfm_Medicaments::RzEdit_SearchChange() {
    // Each change to the text reopens the query with the search statement; even an empty text goes
    // through search, not all().
    db::setStatement(IBCQuery_Medicaments, MedicineQueries::search(RzEdit_Search->text()));
    if (!IBCQuery_Medicaments->open())
        ui::showError(this, IBCQuery_Medicaments->lastError());
    ds_MedicamentsDataChange();
}

void Tfm_Medicaments::RzEdit_SearchKeyPress() {
    const QString name = RzEdit_Search->text();
    // The offer is made only when the text is not empty, the query is open and it found no
    // medicine; any match means the name already exists.
    if (name.isEmpty() || !IBCQuery_Medicaments->isActive() || !IBCQuery_Medicaments->isEmpty())
        return;
    if (ui::showMessage(
            this, ui::MessageKind::Confirmation,
            QStringLiteral("%1 n'existe pas dans la table des médicaments, Voulez-vous l'ajouter ?")
                .arg(name),
            ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes)
        return;
    openEditPane();
    // The typed name is set after append, and the focus then goes to DCI, the one field left. If
    // either call fails, the error is shown and the panel stays open.
    if (!IBCQuery_Medicaments->append() ||
        !IBCQuery_Medicaments->setValue("NOM_COMMERCIAL", name)) {
        ui::showError(this, IBCQuery_Medicaments->lastError());
        return;
    }
    cxDBTextEdit2->setFocus();
}

bool Tfm_Medicaments::deleteMedicament() {
    // Read before the question, so the message names the current record.
    const QString name = IBCQuery_Medicaments->value("NOM_COMMERCIAL").toString();
    if (ui::showMessage(this, ui::MessageKind::Information,
                        QStringLiteral("Supprimez [%1] ?").arg(name),
                        ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes)
        return false;
    if (!IBCQuery_Medicaments->remove()) {
        ui::showError(this, IBCQuery_Medicaments->lastError());
        return false;
    }
    // Clearing a search box that held text fires RzEdit_SearchChange, which reruns the query with
    // an empty search.
    RzEdit_Search->clear();
    return true;
}

// Commits the shared transaction when this window's changes opened it; one that was already
// open belongs to its opener. A failure keeps the window open, the changes still pending.
bool Tfm_Medicaments::commitChanges() {
    db::Connection* connection = dm_->con_vireon;
    // There is nothing to commit when a transaction was already open at activation, or when none
    // is open now.
    if (transactionBefore_ || !connection->inTransaction())
        return true;
    if (connection->commit())
        return true;
    ui::showError(this, connection->lastError());
    return false;
}

// --- hooks -----------------------------------------------------------------------------

// The delete is the window's own, after its question; the other buttons take their step.
bool Tfm_Medicaments::RzDBNavigator1BeforeAction(ui::Navigator::Button button) {
    if (button != ui::Navigator::Delete)
        return true;
    // Whether or not the user confirmed, returning false keeps the navigator from deleting on its
    // own.
    deleteMedicament();
    return false;
}

void Tfm_Medicaments::RzDBNavigator1Click(ui::Navigator::Button button) {
    switch (button) {
    case ui::Navigator::Insert:
        openEditPane();
        cxDBTextEdit_NOM->setFocus();
        break;
    case ui::Navigator::Post:
    case ui::Navigator::Cancel:
        // Post and cancel both end the typing, so the panel collapses again.
        collapseEditPane();
        break;
    default:
        break;
    }
}

void Tfm_Medicaments::ds_MedicamentsDataChange() {
    const int count = IBCQuery_Medicaments->isActive() ? IBCQuery_Medicaments->recordCount() : 0;
    // 0 or 1 gives the singular wording; 2 or more gives the plural.
    RzStatusPane_Medicaments->setText(
        count >= 2 ? QStringLiteral("%1 médicament(s) enregistré(s)").arg(count)
                   : QStringLiteral("%1 médicament enregistré").arg(count));
}

// A medicine still being typed is dropped: only the navigator's store keeps one. What was
// stored here is committed, so that closing the application next does not roll it back.
void Tfm_Medicaments::done(int result) {
    if (IBCQuery_Medicaments->isEditing())
        IBCQuery_Medicaments->cancel();
    // A failed commit returns before QDialog::done, so the window stays open.
    if (!commitChanges())
        return;
    QDialog::done(result);
}

// Closed by its close box only.
void Tfm_Medicaments::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is ignored rather than passed to QDialog, whose handler would reject the dialog.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
