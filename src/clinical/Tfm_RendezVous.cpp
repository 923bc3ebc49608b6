/*
 * Builds and runs the appointment dialog: the patient's names, a three-way choice of days, months
 * or a picked date with a field beside each, a note capped by a text limit, and OK and Cancel
 * buttons that trigger two actions. FormActivate must run before use: it fills the names, sizes
 * the note's limit from the NOTE column and, for a change, loads the booked day and note. OK works
 * out the day from the checked choice and edits or appends on the shared appointments table, as
 * the context's Etat says. It accepts the dialog only once the row is posted. Cancel drops a
 * pending edit.
 */
#include "clinical/Tfm_RendezVous.h"

#include "clinical/ConsultationContext.h"
#include "common/Clock.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "ui/MessageBox.h"
#include "ui/TextLimit.h"

#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The note's starting text; for a new appointment FormActivate selects all of it, so typing
// replaces it.
const char* const kNoNote = "Aucune observation !";

// Messages show dates in the user's short locale format, the same format the date picker displays.
QString shortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

Tfm_RendezVous::Tfm_RendezVous(ConsultationContext* context, Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent)
    , context_(context)
    , dm_(module) {
    setObjectName(names::Tfm_RendezVous);
    setWindowTitle("Rendez-vous");
    auto* layout = new QVBoxLayout(this);

    // Both name labels use the dialog's font, bold and 20% larger.
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    cxLabel_NOM = new QLabel(this);
    cxLabel_NOM->setObjectName("cxLabel_NOM");
    cxLabel_NOM->setFont(bold);
    cxLabel_PRENOM = new QLabel(this);
    cxLabel_PRENOM->setObjectName("cxLabel_PRENOM");
    cxLabel_PRENOM->setFont(bold);
    layout->addWidget(cxLabel_NOM);
    layout->addWidget(cxLabel_PRENOM);

    auto* group = new QGroupBox("RDV dans", this);
    group->setObjectName("RzRadioGroup_RDV");
    auto* grid = new QGridLayout(group);
    auto* buttons = new QButtonGroup(group);
    const char* captions[] = {"jours", "mois", "date"};
    // Each button's index is its Rule value, its button-group id and its grid row, so rule() and
    // the grid rows follow the enum's order.
    for (int item = Jours; item <= Date; ++item) {
        items_[item] = new QRadioButton(captions[item], group);
        items_[item]->setObjectName(QStringLiteral("RzRadioGroup_RDV_%1").arg(captions[item]));
        buttons->addButton(items_[item], item);
        grid->addWidget(items_[item], item, 0);
    }
    items_[Jours]->setChecked(true);
    // The tag tells RzSpinEdit_MoisChange which choice a count belongs to: 1 for days, 2 for
    // months. Editing a count therefore selects its rule.
    auto counter = [&](const char* name, int tag) {
        auto* spin = new QSpinBox(group);
        spin->setObjectName(name);
        spin->setRange(0, 100);
        spin->setProperty("tag", tag);
        connect(spin, &QSpinBox::valueChanged, this, [this, tag] { RzSpinEdit_MoisChange(tag); });
        return spin;
    };
    RzSpinEdit_Jour = counter("RzSpinEdit_Jour", 1);
    RzSpinEdit_Mois = counter("RzSpinEdit_Mois", 2);
    RzDatePicker_RDV = new QDateEdit(group);
    RzDatePicker_RDV->setObjectName("RzDatePicker_RDV");
    RzDatePicker_RDV->setCalendarPopup(true);
    // The picker shows the same short format that shortDate uses in the messages.
    RzDatePicker_RDV->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // Each field reads as the choice beside it, not as the group's title.
    RzSpinEdit_Jour->setAccessibleName(captions[Jours]);
    RzSpinEdit_Mois->setAccessibleName(captions[Mois]);
    RzDatePicker_RDV->setAccessibleName(captions[Date]);
    grid->addWidget(RzSpinEdit_Jour, Jours, 1);
    grid->addWidget(RzSpinEdit_Mois, Mois, 1);
    grid->addWidget(RzDatePicker_RDV, Date, 1);
    layout->addWidget(group);

    // The limit starts without a width; FormActivate sets it from the NOTE column each time.
    RzMemo_Note = new QPlainTextEdit(kNoNote, this);
    RzMemo_Note->setObjectName("RzMemo_Note");
    RzMemo_Note->setAccessibleName("Observation");
    // Tab leaves the note instead of typing a tab character into it.
    RzMemo_Note->setTabChangesFocus(true);
    RzMemo_Note->setMinimumHeight(80);
    noteLimit_ = new ui::TextLimit(RzMemo_Note);
    layout->addWidget(RzMemo_Note);

    Act_OK = new QAction("OK", this);
    Act_OK->setObjectName("Act_OK");
    Act_Cancel = new QAction("Annuler", this);
    Act_Cancel->setObjectName("Act_Cancel");
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QAction* action : {Act_OK, Act_Cancel}) {
        auto* button = new QPushButton(action->text(), this);
        button->setObjectName(QStringLiteral("btn_%1").arg(action->objectName()));
        // Buttons only trigger their actions, so the behaviour lives in Act_OKExecute and
        // Act_CancelExecute.
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        row->addWidget(button);
        if (action == Act_OK)
            button->setDefault(false);
    }
    layout->addLayout(row);
    connect(Act_OK, &QAction::triggered, this, &Tfm_RendezVous::Act_OKExecute);
    connect(Act_Cancel, &QAction::triggered, this, &Tfm_RendezVous::Act_CancelExecute);
}

// Returns the first checked choice in enum order, and Jours when none is checked.
Tfm_RendezVous::Rule Tfm_RendezVous::rule() const {
    for (int item = Jours; item <= Date; ++item)
        if (items_[item]->isChecked())
            return static_cast<Rule>(item);
    return Jours;
}

// Days and months count from the date of now, and the time of day is dropped. Example: three
// months is 90 days, so from a Monday it lands on a Sunday. A count of 0 days gives today.
QDate Tfm_RendezVous::appointmentDate(Rule rule, const QDateTime& now, int days, int months,
                                      const QDate& picked) {
    switch (rule) {
    case Jours:
        return now.addDays(days).date();
    case Mois:
        return now.addDays(qint64(months) * 30).date();
    case Date:
        break;
    }
    // Under the Date rule the picked day is returned unchanged, and the counts are ignored.
    return picked;
}

// This is a change only when Etat is "Modifier" and the appointments table is open with a current
// row. Anything else starts fresh, on today's date with the default note selected.
void Tfm_RendezVous::FormActivate() {
    db::DataSet* patient = context_->patient();
    cxLabel_NOM->setText(patient->value("NOM_PATIENT").toString());
    cxLabel_PRENOM->setText(patient->value("PRENOM_PATIENT").toString());
    db::DataSet* appointments = dm_->IBCTable_RDV;
    // The note's limit is reread from the column on every activation.
    noteLimit_->setWidth(appointments->fieldWidth("NOTE"));
    const bool change =
        context_->Etat() == "Modifier" && appointments->isActive() && !appointments->isEmpty();
    if (!change) {
        RzDatePicker_RDV->setDate(Clock::today());
        RzMemo_Note->selectAll();
        RzMemo_Note->setFocus();
        return;
    }
    // A change starts from the appointment as booked, so that "OK" at once keeps it.
    const QDate booked = appointments->value("DATE_RDV").toDate();
    // A booked row with no valid date falls back to today.
    RzDatePicker_RDV->setDate(booked.isValid() ? booked : Clock::today());
    // Checking Date means the day OK stores is the booked day shown in the picker.
    items_[Date]->setChecked(true);
    RzMemo_Note->setPlainText(appointments->value("NOTE").toString());
    // The cursor goes to the end of the loaded note, so the doctor adds to it rather than
    // overwriting it.
    RzMemo_Note->moveCursor(QTextCursor::End);
    RzMemo_Note->setFocus();
}

// Tag 1 checks the days choice; any other tag checks months.
void Tfm_RendezVous::RzSpinEdit_MoisChange(int tag) {
    items_[tag == 1 ? Jours : Mois]->setChecked(true);
}

// The steps run in a fixed order: length check, gather the codes, work out and announce the day,
// start the edit or append, fill the row, post.
void Tfm_RendezVous::Act_OKExecute() {
    // A note too long for its column is said before anything, and stays to be shortened.
    if (noteLimit_->isExceeded()) {
        const db::TextWidth width = noteLimit_->width();
        ui::showError(this, db::DataSet::tooLongMessage("NOTE", width.length,
                                                        width.count(RzMemo_Note->toPlainText())));
        RzMemo_Note->setFocus();
        return;
    }
    const QVariant patient = context_->patient()->value("CODE_PATIENT");
    db::DataSet* doctors = dm_->IBCTable_Medecin;
    // The doctor is the current row of the doctors table, and null when that table is closed or
    // empty.
    const QVariant doctor =
        doctors->isActive() && !doctors->isEmpty() ? doctors->value("CODE_MEDECIN") : QVariant();
    const QVariant consultation = context_->consultations()->value("CODE_CONSULTATION");
    const QDate day = appointmentDate(rule(), Clock::now(), RzSpinEdit_Jour->value(),
                                      RzSpinEdit_Mois->value(), RzDatePicker_RDV->date());
    // The day is announced before anything is written, so this message shows even when storing
    // then fails.
    ui::showMessage(this, ui::MessageKind::Information,
                    QStringLiteral("Votre prochain RDV sera pour le %1").arg(shortDate(day)),
                    ui::MessageButton::Ok);

    db::DataSet* appointments = dm_->IBCTable_RDV;
    // Under "Modifier" the current row is edited in place; otherwise a new row is appended.
    const bool started =
        context_->Etat() == "Modifier" ? appointments->edit() : appointments->append();
    // A refusal leaves the dialog open on what the doctor wrote: closing would lose it.
    if (!started) {
        ui::showError(this, appointments->lastError());
        return;
    }
    // All five fields are written in both cases, so a change also rewrites the patient, doctor and
    // consultation codes.
    appointments->setValue("CODE_CONSULTATION", consultation);
    appointments->setValue("CODE_PATIENT", patient);
    appointments->setValue("CODE_MEDECIN", doctor);
    appointments->setValue("DATE_RDV", day);
    appointments->setValue("NOTE", RzMemo_Note->toPlainText());
    if (!appointments->post()) {
        // The post's error is taken before cancel discards the pending row. The dialog then stays
        // open on what was typed.
        const QString error = appointments->lastError();
        appointments->cancel();
        ui::showMessage(this, ui::MessageKind::Error,
                        QStringLiteral("STOP Erreur : %1. L'opération va être annuler").arg(error),
                        ui::MessageButton::Ok);
        return;
    }
    ui::showMessage(this, ui::MessageKind::Information,
                    QStringLiteral("RDV pris pour le %1 !").arg(shortDate(day)),
                    ui::MessageButton::Ok);
    // The dialog closes as accepted only after a successful post.
    accept();
}

// Nothing is written: an appointment change left pending is dropped.
void Tfm_RendezVous::Act_CancelExecute() {
    // Cancel is called only while a row is being edited, so a table that is merely browsing is
    // left as it is.
    if (dm_->IBCTable_RDV->isEditing())
        dm_->IBCTable_RDV->cancel();
    reject();
}
