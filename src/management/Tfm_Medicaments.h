#pragma once

#include "db/DataSet.h"
#include "ui/Navigator.h"
#include "ui/Window.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QSplitter;
class QWidget;
class Tdm_Medic;
namespace ui {
class DataGrid;
class DbLineEdit;
} // namespace ui

// The medicines catalogue: a brand name and its active substance per row, found by the
// beginning of the brand name as it is typed. Its changes join the connection's shared
// transaction; the window commits them when it closes.
class Tfm_Medicaments : public ui::Window<QDialog> {
    Q_OBJECT
public:
    explicit Tfm_Medicaments(Tdm_Medic* module, QWidget* parent = nullptr);

    db::DataSet* medicaments() const { return IBCQuery_Medicaments; }

    void FormActivate() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void openEditPane();
    void collapseEditPane();
    bool deleteMedicament();
    bool commitChanges();

    void RzEdit_SearchChange();
    void RzEdit_SearchKeyPress();
    bool RzDBNavigator1BeforeAction(ui::Navigator::Button button);
    void RzDBNavigator1Click(ui::Navigator::Button button);
    void ds_MedicamentsDataChange();

    Tdm_Medic* dm_;
    // Whether the shared transaction was opened by this window's own changes, and so is
    // this window's to commit.
    bool transactionBefore_ = false;

    db::DataSet* IBCQuery_Medicaments;
    db::DataSource* ds_Medicaments;
    QSplitter* RzSplitter1;
    QWidget* RzPanel_Edition;
    ui::DbLineEdit* cxDBTextEdit_NOM;
    ui::DbLineEdit* cxDBTextEdit2;
    QLineEdit* RzEdit_Search;
    ui::Navigator* RzDBNavigator1;
    ui::DataGrid* cxGrid1;
    QLabel* RzStatusPane_Medicaments;
};
