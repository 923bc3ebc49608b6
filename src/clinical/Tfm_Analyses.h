#pragma once

#include "ui/Window.h"

#include <QDialog>

class ConsultationContext;
class QLabel;
class Tdm_Medic;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DataGrid;
class Navigator;
} // namespace ui

// The laboratory analyses ordered at the consultation current in the consultation window:
// one designation per row, dated by the navigator's store.
class Tfm_Analyses : public ui::Window<QDialog> {
    Q_OBJECT
public:
    Tfm_Analyses(ConsultationContext* context, Tdm_Medic* module, QWidget* parent = nullptr);
    ~Tfm_Analyses() override;

    db::DataSet* analyses() const { return IBCTable_Analyse; }

    void FormActivate() override;

protected:
    void done(int result) override;

private:
    void ds_AnalyseDataChange();

    ConsultationContext* context_;
    Tdm_Medic* dm_;

    db::DataSet* IBCTable_Analyse;
    db::DataSource* ds_Analyse;
    QLabel* cxLabel_NOM;
    QLabel* cxLabel_DateExamen;
    ui::Navigator* cxDBNavigator_Patient;
    ui::DataGrid* cxGrid1;
    QLabel* rzstspnSynch_Analyse;
};
