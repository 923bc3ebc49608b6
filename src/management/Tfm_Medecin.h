#pragma once

#include "ui/Window.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPrinter;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidget;
class Tdm_Medic;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DataGrid;
class DbComboBox;
class DbLineEdit;
class Navigator;
} // namespace ui

// The practice's doctors. The practice needs one at least: closing on an empty list asks the
// user to enter one or to end the program. Each change is stored and committed at once.
class Tfm_Medecin : public ui::Window<QDialog> {
    Q_OBJECT
public:
    explicit Tfm_Medecin(Tdm_Medic* module, QWidget* parent = nullptr);

    db::DataSet* medecins() const { return IBCTable_Medecin; }

    // Ends the program when the user chooses to rather than enter a doctor; the opener sets it.
    std::function<void()> endApplication;

    void FormActivate() override;
    // The toolbar's and the panel's buttons, by their tag.
    void rztb_AddClick(int tag);

protected:
    void done(int result) override;

private:
    QToolBar* buildToolbar();
    void buildEditPane();
    void buildList();
    QWidget* buildStatusBar();
    void connectCommands();

    void printList();
    void renderList(QPrinter* printer);
    bool FormClose();
    void ds_MedecinDataChange();

    Tdm_Medic* dm_;
    bool ending_ = false;

    db::DataSet* IBCTable_Medecin;
    db::DataSource* ds_Medecin;
    QToolButton* rztb_Add;
    QToolButton* rztb_Del;
    QToolButton* rztb_UpDate;
    QToolButton* rztb_Validate;
    QToolButton* rztb_Cancel;
    QToolButton* rztb_Print;
    ui::Navigator* RzDBNavigator1;
    QSplitter* RzSplitter1;
    QWidget* RzPanel_Edition;
    ui::DbLineEdit* cxDBTextEdit_NOM;
    // The user who logs in as this doctor.
    ui::DbComboBox* cxDBComboBox_UTILISATEUR;
    QToolButton* RzToolButton1;
    QPushButton* cxGrid1NewItemRow;
    ui::DataGrid* cxGrid1;
    QLabel* rzsp_Medecin;
};
