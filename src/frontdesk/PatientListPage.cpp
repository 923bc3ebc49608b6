/*
 * Shows the shared patient table in a grid and narrows it in two ways. A search or an initial
 * letter replaces the shared table's statement through applyStatement, which first asks the
 * patient file page to store a pending file. The filter row instead fills a second set, filtered_,
 * that the grid shows in place of the shared table. Handlers on both sets keep them on the same
 * CODE_PATIENT, and syncing_ stops each move from echoing back. bindData must come first: until
 * then table() is null, and the search and filter methods return without effect.
 */
#include "frontdesk/PatientListPage.h"

#include "data/ObjectNames.h"
#include "data/PatientQueries.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "frontdesk/FrontDesk.h"
#include "frontdesk/PatientFilePage.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The button's caption doubles as the search mode: act_RechercherExecute compares it with this
// text, and any other caption means the social-security search.
const char* const kNameMode = "Nom patient";
const char* const kNumberMode = "Numéro de sécurité sociale";
// kColumns and kCaptions pair by index. CODE_PATIENT stays in the model so rows can be located by
// it, but its column is hidden again after every setDataSource.
const QStringList kColumns = {"NOM_PATIENT", "PRENOM_PATIENT", "SEXE", "ADRESSE", "DATE_NAISSANCE",
                              "AGE",         "CODE_PATIENT"};
const QStringList kCaptions = {"NOM", "PRENOM",      "SEXE", "ADRESSE", "DATE DE NAISSANCE",
                               "AGE", "CODE_PATIENT"};

} // namespace

PatientListPage::PatientListPage(FrontDesk* frame, PatientFilePage* patientFile, QWidget* parent)
    : QWidget(parent)
    , frame_(frame)
    , patientFile_(patientFile) {
    setObjectName("PatientListPage");

    // --- create ------------------------------------------------------------------------
    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("RzToolbar3");

    // The mode menu: Recherche_NSSClick copies the chosen entry's caption onto the button.
    pm1 = new QMenu(this);
    pm1->setObjectName("pm1");
    Recherche_Patient = pm1->addAction(kNameMode);
    Recherche_Patient->setObjectName("Recherche_Patient");
    Recherche_NSS = pm1->addAction(kNumberMode);
    Recherche_NSS->setObjectName("Recherche_NSS");

    btn_Resarch = new QToolButton(toolbar);
    btn_Resarch->setObjectName("btn_Resarch");
    // Until a mode entry is chosen, the caption is the search action's text, so the mode is the
    // name search only if that text equals kNameMode.
    btn_Resarch->setText(frame_->action(names::act_Rechercher)->text());
    btn_Resarch->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The main part of the button runs the search and its arrow opens pm1; a right click opens pm1
    // too (see the connection below).
    btn_Resarch->setPopupMode(QToolButton::MenuButtonPopup);
    btn_Resarch->setMenu(pm1);
    btn_Resarch->setContextMenuPolicy(Qt::CustomContextMenu);

    RzEdit_Search = new QLineEdit(toolbar);
    RzEdit_Search->setObjectName("RzEdit_Search");
    RzEdit_Search->setAccessibleName("Rechercher");

    cxGrid_Liste_Patient = new ui::DataGrid(this);
    cxGrid_Liste_Patient->setObjectName("cxGrid_Liste_Patient");
    cxGrid_Liste_Patient->setColumns(kColumns, kCaptions);
    QTableView* view = cxGrid_Liste_Patient->view();
    view->setObjectName("cxgrdbtblvwGrid1DBTableView1");
    view->verticalHeader()->show(); // the row indicator
    view->setContextMenuPolicy(Qt::CustomContextMenu);

    RzCheckBox_Filtre = cxGrid_Liste_Patient->createFilterToggle(toolbar);
    RzCheckBox_Filtre->setObjectName("RzCheckBox_Filtre");

    RzTB_RDV = new QToolButton(toolbar);
    RzTB_RDV->setObjectName(names::RzTB_RDV);
    RzTB_RDV->setText("Prendre RDV");
    RzTB_RDV->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A tool button takes no focus from Tab: the secretary books from the keyboard with this.
    RzTB_RDV->setShortcut(QKeySequence(Qt::ALT | Qt::Key_R));
    RzTB_RDV->setToolTip("Prendre RDV (Alt+R)");
    connect(RzTB_RDV, &QToolButton::clicked, this, &PatientListPage::rdvRequested);

    pm_Liste_Patient = new QMenu(this);
    pm_Liste_Patient->setObjectName("pm_Liste_Patient");
    // "act_RDV" is looked up by its literal name, unlike the two commands from names.
    for (const char* command : {names::act_ExamenClinique, names::act_DossierPatient, "act_RDV"})
        pm_Liste_Patient->addAction(frame_->action(command));

    // --- lay out -----------------------------------------------------------------------
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(btn_Resarch);
    bar->addWidget(RzEdit_Search, 1);
    bar->addWidget(RzCheckBox_Filtre);
    bar->addWidget(RzTB_RDV);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(cxGrid_Liste_Patient, 1);

    // --- connect -----------------------------------------------------------------------
    QAction* search = frame_->action(names::act_Rechercher);
    // The click goes through the frame's shared action, so the action's shortcut and this button
    // run the same search.
    connect(btn_Resarch, &QToolButton::clicked, search, &QAction::trigger);
    connect(search, &QAction::triggered, this, &PatientListPage::act_RechercherExecute);
    connect(btn_Resarch, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm1->popup(btn_Resarch->mapToGlobal(at)); });
    connect(pm1, &QMenu::triggered, this, &PatientListPage::Recherche_NSSClick);
    // Every keystroke searches again, and each search goes through applyStatement, which stores a
    // pending file first.
    connect(RzEdit_Search, &QLineEdit::textChanged, this, &PatientListPage::act_RechercherExecute);
    // Enter leaves the box for the grid and opens the current patient's file.
    connect(RzEdit_Search, &QLineEdit::returnPressed, this, [this] {
        cxGrid_Liste_Patient->view()->setFocus();
        openSelectedFile();
    });
    connect(cxGrid_Liste_Patient, &ui::DataGrid::activated, this,
            &PatientListPage::openSelectedFile);
    connect(RzCheckBox_Filtre, &QCheckBox::toggled, this, &PatientListPage::RzCheckBox_FiltreClick);
    cxGrid_Liste_Patient->setFilterHandler(
        [this](const QMap<QString, QString>& filter) { gridFilterChanged(filter); });
    // The row menu opens only while setContextMenuEnabled has left it on.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        if (contextMenuOn_)
            pm_Liste_Patient->popup(view->viewport()->mapToGlobal(at));
    });
}

void PatientListPage::bindData(db::DataSource* source) {
    // Binding the same source again does nothing, so no second filtered set or duplicate
    // connections are made.
    if (source_ == source)
        return;
    source_ = source;
    db::DataSet* patients = source->dataSet();
    // The filter set shares the patients' connection and is read from TB_PATIENT ordered by
    // CODE_PATIENT_INT.
    filtered_ = new db::DataSet(patients->connection(), this);
    filtered_->setObjectName("patientListFilter");
    filtered_->setTableName("TB_PATIENT");
    filtered_->setOrderBy("CODE_PATIENT_INT");
    filteredSource_ = new db::DataSource(filtered_, this);

    cxGrid_Liste_Patient->setDataSource(source);
    cxGrid_Liste_Patient->view()->setColumnHidden(kColumns.indexOf("CODE_PATIENT"), true);

    // The grid and the shared table stay on the same patient while the grid is filtered.
    connect(filtered_, &db::DataSet::currentChanged, this, [this] {
        // Only moves made in the grid's filtered view are passed on. Moves made by refilter or
        // followSharedTable happen under syncing_, and an empty set has no code to locate.
        if (syncing_ || cxGrid_Liste_Patient->dataSource() != filteredSource_ ||
            filtered_->isEmpty())
            return;
        syncing_ = true;
        table()->locate("CODE_PATIENT", filtered_->value("CODE_PATIENT"));
        syncing_ = false;
    });
    connect(patients, &db::DataSet::currentChanged, this, &PatientListPage::followSharedTable);
    // Other rows in the shared table (a search, a store, another workstation): filter again
    // once they have settled.
    connect(patients, &db::DataSet::rowsReset, this, [this] {
        if (cxGrid_Liste_Patient->dataSource() == filteredSource_)
            QTimer::singleShot(0, this, &PatientListPage::refilter);
    });
}

db::DataSet* PatientListPage::table() const {
    return source_ ? source_->dataSet() : nullptr;
}

void PatientListPage::focusSearch() {
    RzEdit_Search->setFocus();
}

void PatientListPage::setRdvButtonVisible(bool visible) {
    RzTB_RDV->setVisible(visible);
}

void PatientListPage::setContextMenuEnabled(bool on) {
    contextMenuOn_ = on;
}

// --- search ----------------------------------------------------------------------------

void PatientListPage::applyStatement(const db::Statement& statement) {
    db::DataSet* patients = table();
    // A file being created or changed is stored first, never dropped with the old rows.
    if (!patients || !patientFile_->storePending())
        return;
    db::setStatement(patients, statement);
    if (!patients->open())
        ui::showError(this, patients->lastError());
}

void PatientListPage::act_RechercherExecute() {
    // For example, the caption "Nom patient" with the text "BEN" searches names beginning with
    // BEN; any other caption searches social-security numbers.
    const auto field = btn_Resarch->text() == kNameMode
                           ? PatientQueries::SearchField::Name
                           : PatientQueries::SearchField::SocialSecurity;
    applyStatement(PatientQueries::search(field, RzEdit_Search->text()));
}

void PatientListPage::Recherche_NSSClick(QAction* entry) {
    btn_Resarch->setText(entry == Recherche_Patient ? kNameMode : kNumberMode);
}

void PatientListPage::RzGroup_RechercheItems0Click(const QString& caption, int index) {
    frame_->setCurrentPage(FrontDesk::PageListePatient);
    // Row 0 ("TOUT") or an empty caption lists everyone; otherwise only the first character
    // counts, so "B" lists last names beginning with B.
    applyStatement(index == 0 || caption.isEmpty() ? PatientQueries::all()
                                                   : PatientQueries::byInitial(caption.at(0)));
}

void PatientListPage::attachLetterList(QListWidget* letters) {
    letters_ = letters;
    connect(letters, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        RzGroup_RechercheItems0Click(item->text(), letters_->row(item));
    });
    // The event filter handles Enter on a letter; a click reaches the page through itemClicked.
    letters->installEventFilter(this);
}

bool PatientListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == letters_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter with no current entry passes through. Otherwise the key is consumed so the list
        // does nothing more with it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && letters_->currentItem()) {
            RzGroup_RechercheItems0Click(letters_->currentItem()->text(), letters_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PatientListPage::openSelectedFile() {
    // The grid's current row already is the shared table's patient, or is kept in step with it, so
    // showing the page is enough.
    frame_->setCurrentPage(FrontDesk::PagePatient);
}

// --- filter row ------------------------------------------------------------------------

void PatientListPage::RzCheckBox_FiltreClick(bool) {
    refilter();
}

void PatientListPage::gridFilterChanged(const QMap<QString, QString>& filter) {
    filterTexts_ = filter;
    refilter();
}

void PatientListPage::refilter() {
    db::DataSet* patients = table();
    if (!patients)
        return;
    ui::DataGrid* grid = cxGrid_Liste_Patient;
    const auto show = [this, grid](db::DataSource* source) {
        if (grid->dataSource() == source)
            return;
        // The filter cells are made again with the grid's model: keep the one being typed in.
        auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QString field;
        int position = 0;
        if (typing && typing->objectName().startsWith("filter_") && grid->isAncestorOf(typing)) {
            field = typing->objectName().mid(int(qstrlen("filter_")));
            position = typing->cursorPosition();
        }
        grid->setDataSource(source);
        grid->view()->setColumnHidden(kColumns.indexOf("CODE_PATIENT"), true);
        if (QLineEdit* cell = field.isEmpty() ? nullptr : grid->filterCell(field)) {
            cell->setFocus();
            cell->setCursorPosition(position);
        }
    };

    // The grid returns to the shared table, and filtered_ is closed, when the toggle is off, every
    // filter cell is empty, or the shared table is not open.
    if (!RzCheckBox_Filtre->isChecked() || filterTexts_.isEmpty() || !patients->isActive()) {
        show(source_);
        filtered_->close();
        return;
    }

    // The shared table's own rows, narrowed by what the filter cells hold.
    db::setStatement(filtered_, PatientQueries::filtered(*patients, filterTexts_));
    // Opening moves filtered_'s current row and fires currentChanged; syncing_ keeps that from
    // moving the shared table.
    syncing_ = true;
    const bool opened = filtered_->open();
    syncing_ = false;
    if (!opened) {
        // If the open fails, the grid shows the unfiltered shared table rather than a closed set.
        show(source_);
        ui::showError(this, filtered_->lastError());
        return;
    }
    show(filteredSource_);
    // The grid's first row becomes current when the shared table's patient is filtered out.
    syncing_ = true;
    // If the shared patient is among the filtered rows, the grid stays on it. Otherwise the shared
    // table moves to the grid's first row; if nothing matches, it stays where it is.
    const bool shown =
        !patients->isEmpty() && filtered_->locate("CODE_PATIENT", patients->value("CODE_PATIENT"));
    syncing_ = false;
    if (!shown && !filtered_->isEmpty())
        patients->locate("CODE_PATIENT", filtered_->value("CODE_PATIENT"));
}

void PatientListPage::followSharedTable() {
    // Runs only while the grid shows the open filtered set, and not while this page is itself
    // moving the rows.
    if (syncing_ || cxGrid_Liste_Patient->dataSource() != filteredSource_ || !filtered_->isActive())
        return;
    db::DataSet* patients = table();
    syncing_ = true;
    // A patient missing from the filtered rows leaves the grid where it was.
    if (!patients->isEmpty())
        filtered_->locate("CODE_PATIENT", patients->value("CODE_PATIENT"));
    syncing_ = false;
}
