#include "frontdesk/PatientListPage.h"

#include "db/DataSet.h"
#include "frontdesk/PatientFilePage.h"
#include "frontdesk/Tfm_Main.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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

const char* const kNameMode = "Nom patient";
const char* const kNumberMode = "Numéro de sécurité sociale";
const char* const kAllPatients = "Select * from tb_patient";
const char* const kNoPatient = "Select * from tb_patient p where 1 = 0";

// Widths of the searched columns in TB_PATIENT: a longer text cannot begin any value, and
// the server would refuse it as a parameter.
constexpr int kNameWidth = 30;
constexpr int kNumberWidth = 12;
// Wide enough for any pattern that can still match (see searchStatement).
constexpr int kPatternWidth = 100;
// A filter cell's text beyond this cannot begin any shown value.
constexpr int kFilterWidth = 255;

const QStringList kColumns = {"NOM_PATIENT", "PRENOM_PATIENT", "SEXE", "ADRESSE", "DATE_NAISSANCE",
                              "AGE",         "CODE_PATIENT"};
const QStringList kCaptions = {"NOM", "PRENOM",      "SEXE", "ADRESSE", "DATE DE NAISSANCE",
                               "AGE", "CODE_PATIENT"};

qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

} // namespace

PatientListPage::PatientListPage(Tfm_Main* frame, PatientFilePage* patientFile, QWidget* parent)
    : QWidget(parent)
    , frame_(frame)
    , patientFile_(patientFile) {
    setObjectName("PatientListPage");

    // --- create ------------------------------------------------------------------------
    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("RzToolbar3");

    pm1 = new QMenu(this);
    pm1->setObjectName("pm1");
    Recherche_Patient = pm1->addAction(kNameMode);
    Recherche_Patient->setObjectName("Recherche_Patient");
    Recherche_NSS = pm1->addAction(kNumberMode);
    Recherche_NSS->setObjectName("Recherche_NSS");

    btn_Resarch = new QToolButton(toolbar);
    btn_Resarch->setObjectName("btn_Resarch");
    btn_Resarch->setText(frame_->action("act_Rechercher")->text());
    btn_Resarch->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btn_Resarch->setPopupMode(QToolButton::MenuButtonPopup);
    btn_Resarch->setMenu(pm1);
    btn_Resarch->setContextMenuPolicy(Qt::CustomContextMenu);

    RzEdit_Search = new QLineEdit(toolbar);
    RzEdit_Search->setObjectName("RzEdit_Search");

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
    RzTB_RDV->setObjectName("RzTB_RDV");
    RzTB_RDV->setText("Prendre RDV");
    RzTB_RDV->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    pm_Liste_Patient = new QMenu(this);
    pm_Liste_Patient->setObjectName("pm_Liste_Patient");
    for (const char* command : {"act_ExamenClinique", "act_DossierPatient", "act_RDV"})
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
    QAction* search = frame_->action("act_Rechercher");
    connect(btn_Resarch, &QToolButton::clicked, search, &QAction::trigger);
    connect(search, &QAction::triggered, this, &PatientListPage::act_RechercherExecute);
    connect(btn_Resarch, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm1->popup(btn_Resarch->mapToGlobal(at)); });
    connect(pm1, &QMenu::triggered, this, &PatientListPage::Recherche_NSSClick);
    connect(RzEdit_Search, &QLineEdit::textChanged, this, &PatientListPage::act_RechercherExecute);
    connect(RzEdit_Search, &QLineEdit::returnPressed, this, [this] {
        cxGrid_Liste_Patient->view()->setFocus();
        openSelectedFile();
    });
    connect(cxGrid_Liste_Patient, &ui::DataGrid::activated, this,
            &PatientListPage::openSelectedFile);
    connect(RzCheckBox_Filtre, &QCheckBox::toggled, this, &PatientListPage::RzCheckBox_FiltreClick);
    cxGrid_Liste_Patient->setFilterHandler(
        [this](const QMap<QString, QString>& filter) { gridFilterChanged(filter); });
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        if (contextMenuOn_)
            pm_Liste_Patient->popup(view->viewport()->mapToGlobal(at));
    });
}

void PatientListPage::bindData(db::DataSource* source) {
    if (source_ == source)
        return;
    source_ = source;
    db::DataSet* patients = source->dataSet();
    filtered_ = new db::DataSet(patients->connection(), this);
    filtered_->setObjectName("patientListFilter");
    filtered_->setTableName("TB_PATIENT");
    filtered_->setOrderBy("CODE_PATIENT_INT");
    filteredSource_ = new db::DataSource(filtered_, this);

    cxGrid_Liste_Patient->setDataSource(source);
    cxGrid_Liste_Patient->view()->setColumnHidden(kColumns.indexOf("CODE_PATIENT"), true);

    // The grid and the shared table stay on the same patient while the grid is filtered.
    connect(filtered_, &db::DataSet::currentChanged, this, [this] {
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

PatientListPage::Statement PatientListPage::searchStatement(SearchField field,
                                                            const QString& text) {
    if (text.isEmpty())
        return {kAllPatients, {}};
    const bool byName = field == SearchField::Name;
    const QString column = byName ? "p.NOM_PATIENT" : "p.NUM_SECURITE_SOCIAL";
    const int width = byName ? kNameWidth : kNumberWidth;
    const QString select = "Select * from tb_patient p where ";

    static const QRegularExpression wildcards("[%_]");
    const qsizetype wildcard = text.indexOf(wildcards);
    if (wildcard < 0) {
        // Comparisons are exact, trailing blanks included, so a longer text begins nothing.
        if (characters(text) > width)
            return {kNoPatient, {}};
        if (!byName)
            return {select + column + " starting with :t", {{"t", text}}};
        return {select + QStringLiteral("(%1 starting with :t or %1 starting with "
                                        "upper(cast(:tu as varchar(%2))))")
                             .arg(column)
                             .arg(width),
                {{"t", text}, {"tu", text}}};
    }

    // The text followed by "%", as a LIKE pattern. Runs of "%" match what one "%" matches;
    // every other character takes exactly one, so a pattern needing more characters than the
    // column holds matches nothing, and what is left fits kPatternWidth.
    QString pattern;
    for (const QChar c : text)
        if (c != '%' || !pattern.endsWith('%'))
            pattern += c;
    if (!pattern.endsWith('%'))
        pattern += '%';
    if (characters(pattern) - pattern.count('%') > width)
        return {kNoPatient, {}};
    const QString prefix = text.left(wildcard);
    const QString like = QStringLiteral("%1 like %3(cast(:%2 as varchar(%4)))");
    const QString starting = QStringLiteral("%1 starting with %3(cast(:%2 as varchar(%4)))");
    const auto condition = [&](const char* upper, const char* suffix) {
        const QString pat = QStringLiteral("pat") + suffix;
        const QString condition = like.arg(column, pat, upper).arg(kPatternWidth);
        if (prefix.isEmpty())
            return condition;
        const QString pre = QStringLiteral("pre") + suffix;
        return '(' + starting.arg(column, pre, upper).arg(width) + " and " + condition + ')';
    };
    QVariantMap params{{"pat", pattern}};
    if (!prefix.isEmpty())
        params["pre"] = prefix;
    if (!byName)
        return {select + condition("", ""), params};
    params["patu"] = pattern;
    if (!prefix.isEmpty())
        params["preu"] = prefix;
    return {select + '(' + condition("", "") + " or " + condition("upper", "u") + ')', params};
}

void PatientListPage::applyStatement(const Statement& statement) {
    db::DataSet* patients = table();
    // A file being created or changed is stored first, never dropped with the old rows.
    if (!patients || !patientFile_->storePending())
        return;
    patients->close();
    patients->clearParams();
    patients->setSql(statement.sql);
    for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
        patients->setParam(it.key(), it.value());
    if (!patients->open())
        ui::showError(this, patients->lastError());
}

void PatientListPage::act_RechercherExecute() {
    const SearchField field =
        btn_Resarch->text() == kNameMode ? SearchField::Name : SearchField::SocialSecurity;
    applyStatement(searchStatement(field, RzEdit_Search->text()));
}

void PatientListPage::Recherche_NSSClick(QAction* entry) {
    btn_Resarch->setText(entry == Recherche_Patient ? kNameMode : kNumberMode);
}

void PatientListPage::RzGroup_RechercheItems0Click(const QString& caption, int index) {
    frame_->setCurrentPage(Tfm_Main::PageListePatient);
    applyStatement(index == 0 ? Statement{kAllPatients, {}}
                              : searchStatement(SearchField::Name, caption.left(1)));
}

void PatientListPage::attachLetterList(QListWidget* letters) {
    letters_ = letters;
    connect(letters, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        RzGroup_RechercheItems0Click(item->text(), letters_->row(item));
    });
    letters->installEventFilter(this);
}

bool PatientListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == letters_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && letters_->currentItem()) {
            RzGroup_RechercheItems0Click(letters_->currentItem()->text(), letters_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PatientListPage::openSelectedFile() {
    frame_->setCurrentPage(Tfm_Main::PagePatient);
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

    if (!RzCheckBox_Filtre->isChecked() || filterTexts_.isEmpty() || !patients->isActive()) {
        show(source_);
        filtered_->close();
        return;
    }

    // The shared table's own rows, narrowed by what the filter cells hold.
    QString base = patients->sql().trimmed();
    if (base.isEmpty())
        base = "SELECT * FROM TB_PATIENT";
    while (base.endsWith(';'))
        base = base.chopped(1).trimmed();
    QVariantMap params;
    static const QRegularExpression parameter(R"(:(\w+))");
    for (auto it = parameter.globalMatch(base); it.hasNext();) {
        const QString name = it.next().captured(1);
        params[name] = patients->param(name);
    }
    QStringList conditions;
    int n = 0;
    for (auto it = filterTexts_.cbegin(); it != filterTexts_.cend(); ++it) {
        const QString name = QStringLiteral("filter_%1").arg(n++);
        const QString& text = it.value();
        if (it.key() == "DATE_NAISSANCE") {
            const QDate date = QLocale().toDate(text, QLocale::ShortFormat);
            conditions << (date.isValid() ? "F.DATE_NAISSANCE = :" + name : "1 = 0");
            params[name] = date;
        } else if (it.key() == "AGE") {
            bool ok = false;
            const int age = text.toInt(&ok);
            conditions << (ok ? "F.AGE = :" + name : "1 = 0");
            params[name] = age;
        } else if (characters(text) > kFilterWidth) {
            conditions << "1 = 0";
        } else {
            conditions << QStringLiteral(
                              "upper(F.%1) starting with upper(cast(:%2 as varchar(%3)))")
                              .arg(it.key(), name)
                              .arg(kFilterWidth);
            params[name] = text;
        }
    }
    filtered_->close();
    filtered_->clearParams();
    filtered_->setSql("SELECT * FROM (" + base + ") F WHERE " + conditions.join(" AND "));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        filtered_->setParam(it.key(), it.value());
    syncing_ = true;
    const bool opened = filtered_->open();
    syncing_ = false;
    if (!opened) {
        show(source_);
        ui::showError(this, filtered_->lastError());
        return;
    }
    show(filteredSource_);
    // The grid's first row becomes current when the shared table's patient is filtered out.
    syncing_ = true;
    const bool shown =
        !patients->isEmpty() && filtered_->locate("CODE_PATIENT", patients->value("CODE_PATIENT"));
    syncing_ = false;
    if (!shown && !filtered_->isEmpty())
        patients->locate("CODE_PATIENT", filtered_->value("CODE_PATIENT"));
}

void PatientListPage::followSharedTable() {
    if (syncing_ || cxGrid_Liste_Patient->dataSource() != filteredSource_ || !filtered_->isActive())
        return;
    db::DataSet* patients = table();
    syncing_ = true;
    if (!patients->isEmpty())
        filtered_->locate("CODE_PATIENT", patients->value("CODE_PATIENT"));
    syncing_ = false;
}
