#pragma once

#include "ui/Window.h"

#include <QDate>
#include <QDialog>

class ConsultationContext;
class QAction;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class Tdm_Medic;
namespace ui {
class TextLimit;
}

// Books the follow-up appointment of the consultation current in the consultation window,
// or moves it: a number of days or months from now, or a day picked in the calendar. A change
// opens on the booked day and note. A refused store keeps the dialog open with the note.
class Tfm_RendezVous : public ui::Window<QDialog> {
    Q_OBJECT
public:
    Tfm_RendezVous(ConsultationContext* context, Tdm_Medic* module, QWidget* parent = nullptr);

    enum Rule { Jours = 0, Mois = 1, Date = 2 };
    Rule rule() const;

    // The day booked under a rule from a moment: a month is always 30 days.
    static QDate appointmentDate(Rule rule, const QDateTime& now, int days, int months,
                                 const QDate& picked);

    void FormActivate() override;
    void RzSpinEdit_MoisChange(int tag);
    void Act_OKExecute();
    void Act_CancelExecute();

protected:
private:
    ConsultationContext* context_;
    Tdm_Medic* dm_;

    QLabel* cxLabel_NOM;
    QLabel* cxLabel_PRENOM;
    QRadioButton* items_[3];
    QSpinBox* RzSpinEdit_Jour;
    QSpinBox* RzSpinEdit_Mois;
    QDateEdit* RzDatePicker_RDV;
    QPlainTextEdit* RzMemo_Note;
    ui::TextLimit* noteLimit_;
    QAction* Act_OK;
    QAction* Act_Cancel;
};
