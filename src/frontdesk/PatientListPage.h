#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QAction;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QToolButton;
class FrontDesk;
class PatientFilePage;
namespace db {
class DataSet;
class DataSource;
struct Statement;
} // namespace db
namespace ui {
class DataGrid;
}

// "LISTE DES &PATIENTS": the shared patient table in a grid, narrowed by a search on the
// beginning of the last name or of the social-security number, or by an initial letter.
// A search replaces the shared table's statement, so every page sees the narrowed set.
class PatientListPage : public QWidget {
    Q_OBJECT
public:
    PatientListPage(FrontDesk* frame, PatientFilePage* patientFile, QWidget* parent = nullptr);

    void bindData(db::DataSource* source);

    // The search of the box's text in the current mode; also the button's click.
    void act_RechercherExecute();
    // Both entries of the mode menu: the entry's caption becomes the mode.
    void Recherche_NSSClick(QAction* entry);
    // An entry of "LISTE ALPHABETIQUE": 0 is "TOUT", then the letters.
    void RzGroup_RechercheItems0Click(const QString& caption, int index);
    // "LISTE ALPHABETIQUE" of the frame's side bar: a click or Enter on an entry.
    void attachLetterList(QListWidget* letters);
    void RzCheckBox_FiltreClick(bool ticked);

    void focusSearch();
    void setRdvButtonVisible(bool visible);
    void setContextMenuEnabled(bool on);

signals:
    // "Prendre RDV": the current patient goes into today's waiting room.
    void rdvRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::DataSet* table() const;
    void applyStatement(const db::Statement& statement);
    void openSelectedFile();
    void gridFilterChanged(const QMap<QString, QString>& filter);
    void refilter();
    void followSharedTable();

    FrontDesk* frame_;
    PatientFilePage* patientFile_;
    db::DataSource* source_ = nullptr;
    // While the filter row narrows the grid, the grid shows this set instead of the shared
    // table, which keeps all its records; both stay on the same patient.
    db::DataSet* filtered_ = nullptr;
    db::DataSource* filteredSource_ = nullptr;
    QMap<QString, QString> filterTexts_;
    bool syncing_ = false;

    QToolButton* btn_Resarch = nullptr;
    QMenu* pm1 = nullptr;
    QAction* Recherche_Patient = nullptr;
    QAction* Recherche_NSS = nullptr;
    QLineEdit* RzEdit_Search = nullptr;
    QCheckBox* RzCheckBox_Filtre = nullptr;
    QToolButton* RzTB_RDV = nullptr;
    ui::DataGrid* cxGrid_Liste_Patient = nullptr;
    QMenu* pm_Liste_Patient = nullptr;
    bool contextMenuOn_ = true;
    QListWidget* letters_ = nullptr;
};
