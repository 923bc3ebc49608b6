#pragma once

#include <QDate>
#include <QPointer>
#include <QVariant>
#include <QWidget>

struct WaitingRoomCommands;
class FrontDesk;
class PatientFilePage;
class QCheckBox;
class QDateEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class Tdm_Medic;
namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
}

// The day picker of the waiting room: a date with a check box. Ticked, the list shows only
// that day's entries. Its calendar marks today (the application's clock, not the system's).
class DayPicker : public QWidget {
    Q_OBJECT
public:
    explicit DayPicker(QWidget* parent = nullptr);

    QDate date() const;
    void setDate(const QDate& date);
    bool isChecked() const;
    void setChecked(bool checked);
    QCheckBox* checkBox() const { return check_; }
    QDateEdit* dateEdit() const { return edit_; }
    // Moves the "today" mark of the calendar to the clock's today.
    void markToday();

signals:
    // The date or the check box changed.
    void changed();

private:
    QCheckBox* check_;
    QDateEdit* edit_;
    QDate marked_;
};

// The page "GESTION DES RENDEZ-VOUS": the day's waiting room, shared with the other
// workstations through TB_SALLE_ATTENTE, and the next-patient marker TB_TMP_ATTENTE that the
// doctor's consultation window watches.
//
// Built with the main window, before the data module exists; it attaches to the shared
// waiting-room table the first time the frame calls it (activation).
class WaitingRoomPage : public QWidget {
    Q_OBJECT
public:
    WaitingRoomPage(FrontDesk* frontDesk, Tdm_Medic* module, PatientFilePage* patientFile,
                    QWidget* sheet);
    ~WaitingRoomPage() override;

    // The data module exists: the toolbar follows the waiting-room table from now on.
    void attachDataModule();

    // Frame hooks: activation step 1, and every time the page becomes current.
    void tickDayFilter();
    void dayStart();

    void rzDate_RDVChange();
    void RzToolButton_AddSalleAttenteClick();
    void RzToolButton_DeleteSalleAttenteClick();
    void RzToolButton_SaveSalleAttenteClick();
    void RzToolButton_CancelSalleAttenteClick();
    void RzToolButton_CreatePatientFileClick();
    void RzToolButton_CreatePatientFileMouseMove();
    void RzToolButton_Prochain_PatientClick();
    void RzToolButton_Purger_ListeClick();
    void RzPageControl1Change();
    // "Prendre RDV" of the patient list.
    void RzTB_RDVClick();

    // How "Examiné ?" shows EXAMEN: ticked for 1, unticked for -1, greyed otherwise.
    static Qt::CheckState examState(const QVariant& examen);

    DayPicker* dayPicker() const { return rzDate_RDV; }
    ui::DataGrid* grid() const { return cxGrid1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildList();
    bool attach();
    void applyCommands(const WaitingRoomCommands& commands);
    db::DataSet* table() const;
    QString cellText(const QString& field) const;
    bool openWaitingRoom();
    void moveToNextCell();
    void commitEditor();
    void focusFirstCell();
    bool appendEntry(const QString& nom, const QString& prenom, const QVariant& codePatient);
    bool findPatientByPrefix(const QString& nom, const QString& prenom, QVariant* code);
    bool writeNextPatientMarker(const QString& fullName);

    FrontDesk* frontDesk_;
    Tdm_Medic* dm_;
    PatientFilePage* patientFile_;
    bool attached_ = false;

    QToolBar* RzToolbar1 = nullptr;
    QToolButton* RzToolButton_AddSalleAttente = nullptr;
    QToolButton* RzToolButton_DeleteSalleAttente = nullptr;
    QToolButton* RzToolButton_SaveSalleAttente = nullptr;
    QToolButton* RzToolButton_CancelSalleAttente = nullptr;
    QToolButton* RzToolButton_CreatePatientFile = nullptr;
    DayPicker* rzDate_RDV = nullptr;
    QToolButton* RzToolButton_Prochain_Patient = nullptr;
    QToolButton* RzToolButton_Purger_Liste = nullptr;
    QTabWidget* RzPageControl1 = nullptr;
    QWidget* TabSheet_RDV = nullptr;
    QWidget* TabSheet_Calendrier = nullptr;
    ui::DataGrid* cxGrid1 = nullptr;
};
