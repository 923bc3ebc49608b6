/*
 * The patient-file page of the front desk: an identity grid and four history memos, bound by
 * column name to a patient data source. Its commands work on that data set. Add reloads all
 * patients, computes the next code and appends a row. Update edits the row, Delete removes it
 * after confirmation, Validate posts, and Cancel discards. Both areas are enabled only while a
 * file is being typed, and every path that fails or ends disables them again. storePending is
 * shared by Add, Validate and createFileFor, so a pending file is posted before anything else
 * replaces it.
 */
#include "frontdesk/PatientFilePage.h"

#include "common/Clock.h"
#include "common/Text.h"
#include "data/PatientQueries.h"
#include "db/DataSet.h"
#include "db/Statement.h"
#include "frontdesk/FrontDesk.h"
#include "ui/DbComboBox.h"
#include "ui/DbDateEdit.h"
#include "ui/DbLineEdit.h"
#include "ui/DbMemo.h"
#include "ui/DbSpinBox.h"
#include "ui/MessageBox.h"
#include "ui/PostError.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A patient code is a number, a slash and a four-digit year, cut to 9 characters: a four-digit
// number with its year fills the width exactly.
constexpr int kCodeWidth = 9;

// The message shown when part of the last code does not read as an integer, with that part quoted.
QString conversionError(const QString& text) {
    return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text);
}

// Offers, while the user types, the first listed word that begins with the typed text.
void completeWith(QLineEdit* edit, const QStringList& words) {
    // The completer is parented to the edit, so it lives as long as the edit does. Because the
    // list is unsorted, the first listed match wins: typing "M" in SEXE completes to MASCULIN.
    auto* completer = new QCompleter(words, edit);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setModelSorting(QCompleter::UnsortedModel);
    edit->setCompleter(completer);
}

} // namespace

// Builds and lays out every widget, leaving both areas disabled. Nothing is bound to data until
// bindData.
PatientFilePage::PatientFilePage(FrontDesk* frame, QWidget* parent)
    : QWidget(parent)
    , frame_(frame) {
    setObjectName("PatientFilePage");

    // --- create ------------------------------------------------------------------------
    dxLayoutControl_Fiche_Patient = new QWidget(this);
    dxLayoutControl_Fiche_Patient->setObjectName("dxLayoutControl_Fiche_Patient");
    QWidget* area = dxLayoutControl_Fiche_Patient;
    const auto lineEdit = [area](const char* name, bool capitals) {
        auto* edit = new ui::DbLineEdit(area);
        edit->setObjectName(name);
        edit->setUpperCase(capitals);
        return edit;
    };
    cxdbtxtdt_CODE = lineEdit("cxdbtxtdt_CODE", false);
    // The code is filled by Add from nextCode. bindData sets read-only again after each data
    // change.
    cxdbtxtdt_CODE->setReadOnly(true);
    cxdbtxtdt_SEC_SOCIAL = lineEdit("cxdbtxtdt_SEC_SOCIAL", false);
    cxdbtxtdt_SEXE = lineEdit("cxdbtxtdt_SEXE", true);
    completeWith(cxdbtxtdt_SEXE, {"MASCULIN", "FEMININ"});
    cxDBComboBox1 = new ui::DbComboBox(area);
    cxDBComboBox1->setObjectName("cxDBComboBox1");
    cxDBComboBox1->setValues({"MR", "MME", "MELLE", "ENFANT"}, true);
    cxDBComboBox1->setUpperCase(true);
    cxdbtxtdt_NOM = lineEdit("cxdbtxtdt_NOM", true);
    cxdbtxtdt_PRENOM = lineEdit("cxdbtxtdt_PRENOM", true);
    cxDBTextEdit5 = lineEdit("cxDBTextEdit5", true);
    cxdbtxtdt_ADRESSE = lineEdit("cxdbtxtdt_ADRESSE", true);
    cxDBDateEdit_DATE_NAI = new ui::DbDateEdit(area);
    cxDBDateEdit_DATE_NAI->setObjectName("cxDBDateEdit_DATE_NAI");
    cxDBDateEdit_DATE_NAI->setCalendarPopup(true);
    cxDBSpinEdit_AGE = new ui::DbSpinBox(area);
    cxDBSpinEdit_AGE->setObjectName("cxDBSpinEdit_AGE");
    // The age is not typed: storePending refreshes the row after a post so the value the database
    // gives appears here.
    cxDBSpinEdit_AGE->setReadOnly(true);
    cxDBSpinEdit_AGE->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cxdbtxtdt2 = lineEdit("cxdbtxtdt2", true);
    completeWith(cxdbtxtdt2, {"OUI", "NON"});
    cxdbtxtdt3 = lineEdit("cxdbtxtdt3", false);
    cxDBTextEdit2 = lineEdit("cxDBTextEdit2", true);
    cxDBTextEdit3 = lineEdit("cxDBTextEdit3", true);
    cxDBTextEdit1 = lineEdit("cxDBTextEdit1", true);
    completeWith(cxDBTextEdit1, {"OUI", "NON"});

    RzPanel_Antecedents = new QGroupBox("Les antécédents", this);
    RzPanel_Antecedents->setObjectName("RzPanel_Antecedents");
    // Tab moves to the next field instead of being typed into the memo.
    const auto memo = [this](const char* name) {
        auto* box = new ui::DbMemo(RzPanel_Antecedents);
        box->setObjectName(name);
        box->setTabChangesFocus(true);
        return box;
    };
    cxDBMemo_Medicaux = memo("cxDBMemo_Medicaux");
    cxDBMemo_Chirurgicaux = memo("cxDBMemo_Chirurgicaux");
    cxDBMemo_Familiaux = memo("cxDBMemo_Familiaux");
    cxDBMemo_Autres = memo("cxDBMemo_Autres");

    // --- lay out -----------------------------------------------------------------------
    auto* grid = new QGridLayout(area);
    // Each row holds up to two label and field pairs, in columns 0-1 and 2-3. A span of 3 lets one
    // field fill the whole row. The buddy lets a label's mnemonic give focus to its field.
    const auto addRow = [area, grid](int row, const char* label, QWidget* field, int column = 0,
                                     int span = 1) {
        auto* caption = new QLabel(label, area);
        caption->setBuddy(field);
        grid->addWidget(caption, row, column);
        grid->addWidget(field, row, column + 1, 1, span);
    };
    addRow(0, "CODE PATIENT", cxdbtxtdt_CODE);
    addRow(0, "NUM. SECURITE SOCIAL", cxdbtxtdt_SEC_SOCIAL, 2);
    addRow(1, "SEXE", cxdbtxtdt_SEXE);
    addRow(1, "CIVILITE", cxDBComboBox1, 2);
    addRow(2, "NOM PATIENT", cxdbtxtdt_NOM);
    addRow(2, "PRENOM PATIENT", cxdbtxtdt_PRENOM, 2);
    addRow(3, "PROFESSION", cxDBTextEdit5, 0, 3);
    addRow(4, "ADRESSE", cxdbtxtdt_ADRESSE, 0, 3);
    addRow(5, "DATE NAISSANCE", cxDBDateEdit_DATE_NAI);
    addRow(5, "AGE", cxDBSpinEdit_AGE, 2);
    addRow(6, "TEL PORTABLE", cxdbtxtdt2, 0, 3);
    addRow(7, "E-MAIL", cxdbtxtdt3, 0, 3);
    addRow(8, "PATHOLOGIE", cxDBTextEdit2, 0, 3);
    addRow(9, "ALLERGIE", cxDBTextEdit3, 0, 3);
    addRow(10, "FUMEUR", cxDBTextEdit1, 0, 3);
    // Only the field columns stretch, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* history = new QHBoxLayout(RzPanel_Antecedents);
    for (auto [label, box] : {std::pair{"Antécédents médicaux", cxDBMemo_Medicaux},
                              std::pair{"Antécédents chirurgicaux", cxDBMemo_Chirurgicaux},
                              std::pair{"Antécédents familiaux", cxDBMemo_Familiaux},
                              std::pair{"Autres", cxDBMemo_Autres}}) {
        auto* column = new QVBoxLayout;
        auto* caption = new QLabel(label, RzPanel_Antecedents);
        caption->setBuddy(box);
        column->addWidget(caption);
        column->addWidget(box);
        history->addLayout(column);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxLayoutControl_Fiche_Patient);
    // The history panel takes all the extra height.
    layout->addWidget(RzPanel_Antecedents, 1);

    // Disabled until a command such as Add or Update enables them.
    setAreasEnabled(false, false);
}

// Binding the same source again does nothing, which also keeps the connections below from being
// made twice.
void PatientFilePage::bindData(db::DataSource* source) {
    if (source_ == source)
        return;
    source_ = source;
    cxdbtxtdt_CODE->bind(source, "CODE_PATIENT");
    cxdbtxtdt_SEC_SOCIAL->bind(source, "NUM_SECURITE_SOCIAL");
    cxdbtxtdt_SEXE->bind(source, "SEXE");
    cxDBComboBox1->bind(source, "CIVILITE");
    cxdbtxtdt_NOM->bind(source, "NOM_PATIENT");
    cxdbtxtdt_PRENOM->bind(source, "PRENOM_PATIENT");
    cxDBTextEdit5->bind(source, "PROFESSION");
    cxdbtxtdt_ADRESSE->bind(source, "ADRESSE");
    cxDBDateEdit_DATE_NAI->bind(source, "DATE_NAISSANCE");
    cxDBSpinEdit_AGE->bind(source, "AGE");
    cxdbtxtdt2->bind(source, "PORTABLE");
    cxdbtxtdt3->bind(source, "EMAIL");
    cxDBTextEdit2->bind(source, "PATHOLOGIE");
    cxDBTextEdit3->bind(source, "ALLERGIE");
    cxDBTextEdit1->bind(source, "FUMEUR");
    cxDBMemo_Medicaux->bind(source, "ANTECEDENT_MEDICAUX");
    cxDBMemo_Chirurgicaux->bind(source, "ANTECEDENT_CHIRURGICAUX");
    cxDBMemo_Familiaux->bind(source, "ANTECEDENT_FAMILIAUX");
    cxDBMemo_Autres->bind(source, "AUTRES_ANTECEDENTS");

    // The code is the program's to give: the editor makes a writable field editable each time
    // it shows it, so this runs after it.
    const auto codeReadOnly = [this] { cxdbtxtdt_CODE->setReadOnly(true); };
    // The code edit is the connection's context, so the connection ends with the widget.
    connect(source, &db::DataSource::dataChange, cxdbtxtdt_CODE, codeReadOnly);
    codeReadOnly();
    // A value completed inline is not an edit to QLineEdit; it still belongs in the record.
    for (ui::DbLineEdit* edit : {cxdbtxtdt_SEXE, cxdbtxtdt2, cxDBTextEdit1})
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
            ui::FieldLink* link = edit->fieldLink();
            // Skipped while the link itself is showing the record's value, and when the widget
            // lacks focus, so that text set by code is not written back. Empty text is stored as
            // null.
            if (link->isDisplaying() || !edit->hasFocus())
                return;
            const QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
            // Written only when the value differs from the record's, so completing to the value
            // already held starts no edit.
            if (!ui::sameValue(link->value(), value))
                link->write(value);
        });
}

// nullptr until bindData is called, or when the source has no data set.
db::DataSet* PatientFilePage::table() const {
    return source_ ? source_->dataSet() : nullptr;
}

void PatientFilePage::setAreasEnabled(bool identity, bool history) {
    dxLayoutControl_Fiche_Patient->setEnabled(identity);
    RzPanel_Antecedents->setEnabled(history);
}

bool PatientFilePage::isIdentityEnabled() const {
    return dxLayoutControl_Fiche_Patient->isEnabled();
}

void PatientFilePage::focusName() {
    cxdbtxtdt_NOM->setFocus();
}

void PatientFilePage::showPatientFile() {
    frame_->setCurrentPage(FrontDesk::PagePatient);
}

// Works on the last code cut to 9 characters. With no last code the result is 1 and the year.
// Otherwise the four characters after the slash are the previous year. If that year differs from
// the current one, the number restarts at 1; if it is the same, the part before the slash plus one
// is used, so 41 becomes 42. A code without a slash reads its year from its first four characters.
// If that year equals the current one, the empty number part fails to convert. Number 10000 gives
// "10000/" followed by only three digits of the year.
bool PatientFilePage::nextCode(const QString& last, int year, QString* code, QString* error) {
    const QString previous = last.left(kCodeWidth);
    const QString yearText = QString::number(year);
    if (previous.isEmpty()) {
        *code = ("1/" + yearText).left(kCodeWidth);
        return true;
    }
    const qsizetype slash = previous.indexOf('/');
    const QString yearPart = previous.mid(slash + 1, 4);
    bool ok = false;
    const int previousYear = yearPart.toInt(&ok);
    // A year part that is not numeric stops the add with the French conversion message naming that
    // part.
    if (!ok) {
        *error = conversionError(yearPart);
        return false;
    }
    int number = 1;
    if (previousYear == year) {
        const QString numberPart = slash < 0 ? QString() : previous.left(slash);
        number = numberPart.toInt(&ok) + 1;
        if (!ok) {
            *error = conversionError(numberPart);
            return false;
        }
    }
    // Beyond 9999 patients in a year the cut eats into the year; that is the rule.
    *code = QStringLiteral("%1/%2").arg(number).arg(yearText).left(kCodeWidth);
    return true;
}

// --- commands --------------------------------------------------------------------------

void PatientFilePage::Add_PatientExecute() {
    // A file still being typed is posted first. If the post is refused, the add stops and the
    // refused file stays on screen.
    db::DataSet* patients = table();
    if (!patients || !storePending())
        return;
    showPatientFile();
    setAreasEnabled(true, true);

    // All patients again, whatever the list had narrowed them to.
    patients->setFiltered(false);
    // setStatement closes the set, so the open below is needed before anything else runs.
    db::setStatement(patients, PatientQueries::all());
    if (!patients->open()) {
        setAreasEnabled(false, false);
        ui::showError(this, patients->lastError());
        return;
    }
    // The last patient's code, through the index: a practice of a million patients is not
    // counted for it.
    QVariant lastCode;
    if (!patients->lastValue("CODE_PATIENT", &lastCode)) {
        setAreasEnabled(false, false);
        ui::showError(this, patients->lastError());
        return;
    }
    // With no patient yet, lastCode is invalid and gives an empty text, so nextCode returns the
    // first code.
    const QString last = lastCode.toString();
    // Cancelling the new file shows the last patient; a table not counted yet is not
    // counted for it.
    if (patients->isCountKnown() && !patients->isEmpty())
        patients->last();
    QString code;
    QString error;
    // The year comes from Clock::today, so the first patient of a new year restarts the numbering
    // at 1.
    if (!nextCode(last, Clock::today().year(), &code, &error)) {
        // Left enabled, the area would let the user type over the last patient's file.
        setAreasEnabled(false, false);
        ui::showError(this, error);
        return;
    }
    if (!patients->append() || !patients->setValue("CODE_PATIENT", code)) {
        // The reason is taken before cancel, so the error shown is the one from append or
        // setValue.
        const QString reason = patients->lastError();
        patients->cancel();
        setAreasEnabled(false, false);
        ui::showError(this, reason);
        return;
    }
    emit newFileStarted();
    // The code is already filled, so focus goes to the next field, social security.
    cxdbtxtdt_SEC_SOCIAL->setFocus();
}

void PatientFilePage::Update_PatientExecute() {
    db::DataSet* patients = table();
    // With no table there is nothing to show or edit.
    if (!patients)
        return;
    showPatientFile();
    // Editing an empty table would start a new record without a code.
    if (patients->isActive() && patients->isEmpty())
        return;
    setAreasEnabled(true, true);
    // An inactive set reaches edit too. If edit fails, the areas are disabled again and the reason
    // is shown.
    if (!patients->edit()) {
        setAreasEnabled(false, false);
        ui::showError(this, patients->lastError());
        return;
    }
    cxdbtxtdt_NOM->setFocus();
}

void PatientFilePage::Del_PatientExecute() {
    db::DataSet* patients = table();
    if (!patients)
        return;
    showPatientFile();
    // Nothing is asked while the set is inactive or empty, or while a file is being typed or
    // changed. Only Yes removes, and the error is shown only when the removal fails.
    if (patients->isActive() && !patients->isEmpty() && !patients->isEditing()) {
        const QString question = QStringLiteral("Voulez-vous supprimer la fiche du patient %1 %2 ?")
                                     .arg(patients->value("NOM_PATIENT").toString(),
                                          patients->value("PRENOM_PATIENT").toString());
        if (ui::showMessage(this, ui::MessageKind::Confirmation, question,
                            ui::MessageButton::Yes | ui::MessageButton::Cancel) ==
                ui::MessageButton::Yes &&
            !patients->remove())
            ui::showError(this, patients->lastError());
    }
    // Focus is set only on an enabled area; a disabled edit cannot take it.
    if (isIdentityEnabled())
        cxdbtxtdt_NOM->setFocus();
}

// Disabled first. storePending enables both areas again if the post is refused.
void PatientFilePage::btnRzButton_ValiderClick() {
    setAreasEnabled(false, false);
    storePending();
}

// Returns true when there is nothing to post, or when the post succeeds even if the refresh that
// follows fails. It returns false only when the post is refused.
bool PatientFilePage::storePending() {
    db::DataSet* patients = table();
    if (!patients || !patients->isEditing())
        return true;
    if (!patients->post()) {
        // Both areas again, so that whatever the database refused can be corrected.
        setAreasEnabled(true, true);
        // When showPostError returns true, the areas are disabled again.
        if (ui::showPostError(this, patients))
            setAreasEnabled(false, false);
        return false;
    }
    setAreasEnabled(false, false);
    // What the database gives (age, registration date, number) appears.
    if (!patients->refresh())
        ui::showError(this, patients->lastError());
    return true;
}

// Add closes the set through setStatement. When its open failed, cancelling reopens the set here.
void PatientFilePage::btnBtnCancelClick() {
    setAreasEnabled(false, false);
    db::DataSet* patients = table();
    if (!patients)
        return;
    patients->cancel();
    if (!patients->isActive() && !patients->open())
        ui::showError(this, patients->lastError());
}

void PatientFilePage::createFileFor(const QVariant& nom, const QVariant& prenom) {
    db::DataSet* patients = table();
    if (!patients)
        return;
    // A file being typed or changed is stored first, as a search does: the new names must
    // not land in it. Refused, it stays on screen with the refusal, to be corrected.
    if (!storePending()) {
        showPatientFile();
        return;
    }
    // The main window's Add_Patient action is triggered by name. When it does not exist, or the
    // add fails, the set is not in Insert and the names are left unset.
    if (QAction* add = frame_->action("Add_Patient"))
        add->trigger();
    if (patients->state() == db::DataSetState::Insert) {
        if (!patients->setValue("NOM_PATIENT", nom) ||
            !patients->setValue("PRENOM_PATIENT", prenom))
            ui::showError(this, patients->lastError());
    }
    showPatientFile();
    dxLayoutControl_Fiche_Patient->setEnabled(true);
    // The names are already filled, so focus goes to the sex field.
    cxdbtxtdt_SEXE->setFocus();
}

// Shows the file whose trimmed names match.
void PatientFilePage::showFileOf(const QString& nom, const QString& prenom) {
    db::DataSet* patients = table();
    // Moving would store a file being typed or changed unasked; it stays as it is.
    if (!patients || patients->isEditing())
        return;
    // A failed locate with an empty error only means there is no match, and nothing is shown. A
    // message appears only when locate reports an error. The identity area is then disabled,
    // leaving the file for reading only.
    if (patients->isActive() &&
        !patients->locate({"NOM_PATIENT", "PRENOM_PATIENT"},
                          {Text::trimmed(nom), Text::trimmed(prenom)}) &&
        !patients->lastError().isEmpty())
        ui::showError(this, patients->lastError());
    dxLayoutControl_Fiche_Patient->setEnabled(false);
}
