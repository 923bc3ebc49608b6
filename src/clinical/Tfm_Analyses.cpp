/*
 * Shows and edits the analyses of one consultation. A data set over TB_ANALYSES is tied to the key
 * of the consultation context's current consultation, and a navigator, an editable one-column grid
 * and a count pane all work through one data source over it. The constructor registers the set
 * with the data module and the destructor withdraws it, so the two always come as a pair. Each
 * activation opens the set if needed, fills the patient and date header from the context and
 * refreshes the count, which then follows every change of the data source.
 */
#include "clinical/Tfm_Analyses.h"

#include "clinical/ConsultationContext.h"
#include "common/Clock.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tfm_Analyses::Tfm_Analyses(ConsultationContext* context, Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent)
    , context_(context)
    , dm_(module) {
    setObjectName(names::Tfm_Analyses);
    setWindowTitle("Analyses");
    resize(520, 460);

    IBCTable_Analyse = new db::DataSet(dm_->con_vireon, this);
    IBCTable_Analyse->setObjectName("IBCTable_Analyse");
    IBCTable_Analyse->setTableName("TB_ANALYSES");
    IBCTable_Analyse->setOrderBy("CODE_ANALYSE");
    IBCTable_Analyse->setKeyFields({"CODE_ANALYSE"});
    IBCTable_Analyse->setKeyGenerator("CODE_ANALYSE", "GEN_TB_ANALYSES_ID");
    // Rows are those whose CODE_CONSULTATION matches the current record of the context's
    // consultations, so the window must be opened from a context whose consultation is already
    // stored.
    IBCTable_Analyse->setMasterLink(context_->consultations(), {"CODE_CONSULTATION"},
                                    {"CODE_CONSULTATION"});
    ds_Analyse = new db::DataSource(IBCTable_Analyse, this);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QFormLayout;
    cxLabel_NOM = new QLabel(this);
    cxLabel_NOM->setObjectName("cxLabel_NOM");
    cxLabel_DateExamen = new QLabel(this);
    cxLabel_DateExamen->setObjectName("cxLabel_DateExamen");
    QFont bold = font();
    bold.setBold(true);
    for (QLabel* label : {cxLabel_NOM, cxLabel_DateExamen})
        label->setFont(bold);
    header->addRow("NOM PATIENT", cxLabel_NOM);
    header->addRow("EXAMEN DU", cxLabel_DateExamen);
    layout->addLayout(header);

    using Nav = ui::Navigator;
    cxDBNavigator_Patient =
        new Nav(ds_Analyse,
                Nav::moveButtons() | Nav::Append | Nav::Delete | Nav::Edit | Nav::Post |
                    Nav::Cancel | Nav::SetBookmark | Nav::GotoBookmark,
                this);
    cxDBNavigator_Patient->setObjectName("cxDBNavigator_Patient");
    cxDBNavigator_Patient->setInfoPanelVisible(true);
    // Only the navigator's store dates the analysis, just before it is written.
    cxDBNavigator_Patient->setBeforeAction([this](Nav::Button button) {
        // Every store of an edited row, new or old, sets DATE_ANALYSE to today, so the date is
        // that of the last store. Returning true lets the store go on.
        if (button == Nav::Post && IBCTable_Analyse->isEditing())
            IBCTable_Analyse->setValue("DATE_ANALYSE", Clock::today());
        return true;
    });
    layout->addWidget(cxDBNavigator_Patient);
    // A new row is typed at once, in its cell.
    connect(cxDBNavigator_Patient, &Nav::clicked, this, [this](Nav::Button button) {
        if (button != Nav::Append)
            return;
        // cxGrid1 is read when the button is clicked, after the constructor has built it. The new
        // row's cell is column 0, the grid's only column, at the set's current index.
        QTableView* view = cxGrid1->view();
        const QModelIndex cell = view->model()->index(IBCTable_Analyse->currentIndex(), 0);
        view->setFocus();
        view->setCurrentIndex(cell);
        view->edit(cell);
    });

    cxGrid1 = new ui::DataGrid(ds_Analyse, this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setColumns({"DESIGNATION"}, {"Analyse"});
    cxGrid1->setEditable(true);
    cxGrid1->setEmptyText("<Aucune analyse demandée>");
    layout->addWidget(cxGrid1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Annuler");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    rzstspnSynch_Analyse = new QLabel(this);
    rzstspnSynch_Analyse->setObjectName("rzstspnSynch_Analyse");
    rzstspnSynch_Analyse->setFrameShape(QFrame::Panel);
    rzstspnSynch_Analyse->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rzstspnSynch_Analyse);

    connect(ds_Analyse, &db::DataSource::dataChange, this, &Tfm_Analyses::ds_AnalyseDataChange);
    // The set is handed to the data module for as long as the window lives; the destructor
    // withdraws it.
    dm_->linkAnalysesWindow(IBCTable_Analyse);
}

Tfm_Analyses::~Tfm_Analyses() {
    dm_->unlinkAnalysesWindow();
}

void Tfm_Analyses::FormActivate() {
    // The set is opened only on the first activation or after it was closed. On failure the header
    // is still filled.
    if (!IBCTable_Analyse->isActive() && !IBCTable_Analyse->open())
        ui::showError(this, IBCTable_Analyse->lastError());
    db::DataSet* patient = context_->patient();
    cxLabel_NOM->setText(patient->value("NOM_PATIENT").toString() + ' ' +
                         patient->value("PRENOM_PATIENT").toString());
    const QVariant date = context_->consultations()->value("DATE_CONSULTATION");
    cxLabel_DateExamen->setText(
        date.isNull() ? QString() : QLocale().toString(date.toDate(), QLocale::ShortFormat));
    ds_AnalyseDataChange();
}

void Tfm_Analyses::ds_AnalyseDataChange() {
    // A closed set counts as empty. For example, 0 gives " Aucune analyse demandée", 1 the
    // singular wording, and 3 gives " 3 analyses demandées".
    const int count = IBCTable_Analyse->isActive() ? IBCTable_Analyse->recordCount() : 0;
    if (count == 0)
        rzstspnSynch_Analyse->setText(" Aucune analyse demandée");
    else if (count == 1)
        rzstspnSynch_Analyse->setText(QStringLiteral(" %1 analyse demandée").arg(count));
    else
        rzstspnSynch_Analyse->setText(QStringLiteral(" %1 analyses demandées").arg(count));
}

// A row still being typed when the window closes is dropped: only a store keeps it.
void Tfm_Analyses::done(int result) {
    // Accept, reject and Escape all reach here, so OK does not store either.
    if (IBCTable_Analyse->isEditing())
        IBCTable_Analyse->cancel();
    QDialog::done(result);
}
