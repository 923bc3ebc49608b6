/*
 * Shows the access journal in a dialog. Filters for patient code, user, event kind and an optional
 * date range become a query whose rows fill a grid, and the current row's detail shows below it.
 * The print button builds a separate report from the whole trail of one patient, ignoring the
 * other filters. It previews that report and logs each print or PDF export against the patient.
 * execute builds the window, loads it once with the initial filters and runs it modally.
 */
#include "management/Tfm_Journal_Acces.h"

#include "common/Clock.h"
#include "data/ObjectNames.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"
#include "ui/PaintedReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The entry meaning no filter. For users it is matched by text; for event kinds it is detected by
// its empty item data.
const QString kAll = QStringLiteral("(tous)");

} // namespace

Tfm_Journal_Acces::Tfm_Journal_Acces(db::Connection* connection, const QString& patient,
                                     QWidget* parent)
    : QDialog(parent)
    , connection_(connection) {
    setObjectName(names::Tfm_Journal_Acces);
    setWindowTitle("Journal des accès");
    resize(1100, 650);

    auto* layout = new QVBoxLayout(this);
    auto* filters = new QGridLayout;
    edt_Patient = new QLineEdit(patient, this);
    edt_Patient->setObjectName("edt_Patient");
    edt_Patient->setAccessibleName("Code du patient");
    edt_Patient->setMaxLength(9);
    edt_Patient->setPlaceholderText("ex. 12/2026");
    cbx_Utilisateur = new QComboBox(this);
    cbx_Utilisateur->setObjectName("cbx_Utilisateur");
    cbx_Utilisateur->setAccessibleName("Utilisateur");
    cbx_Utilisateur->setEditable(true);
    cbx_Nature = new QComboBox(this);
    cbx_Nature->setObjectName("cbx_Nature");
    cbx_Nature->setAccessibleName("Événement");
    // Each event kind shows its label and carries its code as item data, which filter() reads.
    cbx_Nature->addItem(kAll, QString());
    for (const QString& nature : JournalQueries::natures())
        cbx_Nature->addItem(JournalQueries::natureLabel(nature), nature);
    chk_Periode = new QCheckBox("Période du", this);
    chk_Periode->setObjectName("chk_Periode");
    // Dates default to the last 30 days, but they filter only when the box is ticked.
    dtp_Du = new QDateEdit(Clock::today().addDays(-30), this);
    dtp_Du->setObjectName("dtp_Du");
    dtp_Du->setAccessibleName("Du");
    dtp_Au = new QDateEdit(Clock::today(), this);
    dtp_Au->setObjectName("dtp_Au");
    dtp_Au->setAccessibleName("Au");
    for (QDateEdit* edit : {dtp_Du, dtp_Au}) {
        edit->setDisplayFormat("dd/MM/yyyy");
        edit->setCalendarPopup(true);
    }
    filters->addWidget(new QLabel("Patient (code)", this), 0, 0);
    filters->addWidget(edt_Patient, 0, 1);
    filters->addWidget(new QLabel("Utilisateur", this), 0, 2);
    filters->addWidget(cbx_Utilisateur, 0, 3);
    filters->addWidget(new QLabel("Événement", this), 0, 4);
    filters->addWidget(cbx_Nature, 0, 5);
    filters->addWidget(chk_Periode, 1, 0);
    filters->addWidget(dtp_Du, 1, 1);
    filters->addWidget(new QLabel("au", this), 1, 2);
    filters->addWidget(dtp_Au, 1, 3);
    btn_Afficher = new QPushButton("&Afficher", this);
    btn_Afficher->setObjectName("btn_Afficher");
    btn_Afficher->setDefault(true);
    filters->addWidget(btn_Afficher, 1, 5);
    layout->addLayout(filters);

    // Dataset whose statement load() replaces on each display.
    events_ = new db::DataSet(connection_, this);
    source_ = new db::DataSource(events_, this);
    grd_Journal = new ui::DataGrid(source_, this);
    grd_Journal->setObjectName("grd_Journal");
    layout->addWidget(grd_Journal, 1);
    txt_Detail = new QPlainTextEdit(this);
    txt_Detail->setObjectName("txt_Detail");
    txt_Detail->setAccessibleName("Détail de l'événement");
    txt_Detail->setReadOnly(true);
    // Limits the detail pane to five lines' height.
    txt_Detail->setMaximumHeight(fontMetrics().lineSpacing() * 5);
    layout->addWidget(txt_Detail);

    auto* buttons = new QDialogButtonBox(this);
    btn_Imprimer = buttons->addButton("&Imprimer le dossier", QDialogButtonBox::ActionRole);
    btn_Imprimer->setObjectName("btn_Imprimer");
    btn_Imprimer->setToolTip("Qui a consulté ce dossier ? Le journal entier du patient");
    btn_Fermer = buttons->addButton("&Fermer", QDialogButtonBox::RejectRole);
    btn_Fermer->setObjectName("btn_Fermer");
    layout->addWidget(buttons);

    connect(btn_Afficher, &QPushButton::clicked, this, &Tfm_Journal_Acces::btn_AfficherClick);
    connect(btn_Imprimer, &QPushButton::clicked, this, &Tfm_Journal_Acces::btn_ImprimerClick);
    connect(btn_Fermer, &QPushButton::clicked, this, &QDialog::reject);
    // Every move in the grid's source shows that row's detail.
    connect(source_, &db::DataSource::dataChange, this, &Tfm_Journal_Acces::showDetail);
    connect(edt_Patient, &QLineEdit::textChanged, this,
            [this](const QString& text) { btn_Imprimer->setEnabled(!text.trimmed().isEmpty()); });
    // Print is enabled only for a non-blank patient code, both here and on each edit.
    btn_Imprimer->setEnabled(!patient.trimmed().isEmpty());

    cbx_Utilisateur->addItem(kAll);
    QStringList users;
    QString error;
    // If the user list cannot be read, the box keeps only "(tous)" and no error is shown.
    if (JournalQueries::userNames(connection_, &users, &error))
        cbx_Utilisateur->addItems(users);
}

void Tfm_Journal_Acces::execute(db::Connection* connection, const QString& patient,
                                QWidget* parent) {
    Tfm_Journal_Acces window(connection, patient, parent);
    // A failed first load is reported, but the window still opens so the filters can be changed.
    if (!window.load())
        ui::showError(parent, window.lastError());
    window.exec();
}

JournalQueries::Filter Tfm_Journal_Acces::filter() const {
    JournalQueries::Filter filter;
    filter.patient = edt_Patient->text().trimmed();
    const QString user = cbx_Utilisateur->currentText().trimmed();
    // Any typed text is used as the user, trimmed; only the "(tous)" entry means every user.
    if (user != kAll)
        filter.user = user;
    filter.nature = cbx_Nature->currentData().toString();
    if (chk_Periode->isChecked()) {
        // Reversed dates are swapped: Du 10/03 with Au 01/03 filters from 01/03 to 10/03. When
        // unticked, from and to keep their default-built values.
        filter.from = std::min(dtp_Du->date(), dtp_Au->date());
        filter.to = std::max(dtp_Du->date(), dtp_Au->date());
    }
    return filter;
}

bool Tfm_Journal_Acces::load() {
    // Closed before the statement changes so that the new query is what opens.
    events_->close();
    db::setStatement(events_, JournalQueries::entries(filter()));
    if (!events_->open()) {
        lastError_ = events_->lastError();
        return false;
    }
    // Columns are set after opening, on the new result.
    grd_Journal->setColumns({"DATE_EVENEMENT", "EVENEMENT", "UTILISATEUR", "PROFIL", "POSTE",
                             "CODE_PATIENT", "TABLE_NOM", "CLE", "SURVENU", "DETAIL"},
                            {"Date", "Événement", "Utilisateur", "Profil", "Poste", "Patient",
                             "Table", "Clé", "Survenu le", "Détail"});
    // The date whole, and the room left to the detail.
    QTableView* view = grd_Journal->view();
    view->horizontalHeader()->setStretchLastSection(true);
    // Columns 0, 1 and 8 hold the date, the event kind and the "survenu" date.
    for (int column : {0, 1, 8})
        view->resizeColumnToContents(column);
    // Shows the detail of the new current row, or clears it when there is none.
    showDetail();
    return true;
}

void Tfm_Journal_Acces::showDetail() {
    const bool row = events_->isActive() && !events_->isEmpty();
    txt_Detail->setPlainText(row ? events_->value("DETAIL").toString() : QString());
}

void Tfm_Journal_Acces::btn_AfficherClick() {
    if (!load())
        ui::showError(this, lastError_);
}

bool Tfm_Journal_Acces::loadTrail(const QString& patient) {
    trailPatient_ = patient.trimmed();
    // The name is read only if the trail was, both into the members that fillReport uses. Either
    // error lands in lastError_.
    return JournalQueries::patientTrail(connection_, trailPatient_, &trail_, &lastError_) &&
           JournalQueries::patientName(connection_, trailPatient_, &trailName_, &lastError_);
}

void Tfm_Journal_Acces::fillReport(ui::PaintedReport* report) const {
    const QString stamp = QStringLiteral("dd/MM/yyyy HH:mm:ss");
    report->addText(QStringLiteral("JOURNAL DES ACCÈS AU DOSSIER"), Qt::AlignHCenter, true, 1.5);
    report->addText(trailPatient_ + ' ' + trailName_, Qt::AlignHCenter, true);
    report->addText(QStringLiteral("Imprimé le %1")
                        .arg(Clock::now().toString(QStringLiteral("dd/MM/yyyy à HH:mm"))),
                    Qt::AlignRight);
    // An empty trail prints a sentence instead of a table, and the count line then reads 0.
    if (trail_.empty()) {
        report->addText(QStringLiteral("Aucun événement n'est inscrit pour ce dossier."));
    } else {
        std::vector<QStringList> rows;
        rows.reserve(trail_.size());
        for (const JournalQueries::Entry& row : trail_) {
            QString when = row.when.toString(stamp);
            // The time it happened is added only when that time is valid.
            if (row.happened.isValid())
                when += QStringLiteral(" (survenu le %1)").arg(row.happened.toString(stamp));
            rows.push_back({when, JournalQueries::natureLabel(row.nature), row.user, row.profile,
                            row.workstation,
                            row.table + (row.key.isEmpty() ? QString() : " " + row.key),
                            row.detail});
        }
        QList<ui::PaintedReport::Column> columns;
        for (const char* title :
             {"Date", "Événement", "Utilisateur", "Profil", "Poste", "Objet", "Détail"})
            columns.push_back({QString::fromUtf8(title)});
        report->addTable(columns, std::move(rows));
    }
    report->addText(QStringLiteral("%1 événement(s)").arg(trail_.size()));
}

ui::PaintedReport Tfm_Journal_Acces::newReport() {
    return ui::PaintedReport(QStringLiteral("Arial"), 8);
}

ui::PageSetup Tfm_Journal_Acces::page() {
    // A 210 by 297 page turned landscape, with 10 on every side.
    return {QSizeF(210, 297), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
            QStringLiteral("Journal des accès")};
}

void Tfm_Journal_Acces::btn_ImprimerClick() {
    const QString patient = edt_Patient->text().trimmed();
    // A blank code prints nothing.
    if (patient.isEmpty())
        return;
    // The trail is the patient's whole journal, read afresh; the grid's filters play no part in
    // it.
    if (!loadTrail(patient)) {
        ui::showError(this, lastError_);
        return;
    }
    ui::PaintedReport report = newReport();
    fillReport(&report);
    ui::PrintPreview dialog(
        page(), [&report](QPrinter* printer) { report.render(printer); }, this);
    dialog.setWindowTitle("Aperçu avant impression");
    dialog.showOnlyPrinting();
    // The trail names the patient: printing it is itself an access to his file.
    connect(&dialog, &ui::PrintPreview::printRequested, this, [this, patient] {
        // The last argument tells paper printing (false) from PDF export (true).
        JournalQueries::patientPrinted(connection_, patient, "Journal des accès", false);
    });
    connect(&dialog, &ui::PrintPreview::pdfExported, this, [this, patient] {
        JournalQueries::patientPrinted(connection_, patient, "Journal des accès", true);
    });
    dialog.exec();
}
