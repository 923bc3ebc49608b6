#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <functional>

class ConsultationContext;
class QLabel;
class QToolButton;
class Tdm_Medic;
namespace db {
class DataSet;
} // namespace db
namespace ui {
class DataGrid;
class DbDateEdit;
} // namespace ui

// Writes or changes the prescription of the consultation current in the consultation window:
// its date and doctor, and one line per medicine picked from the catalogue with its dosage.
class Tfm_Ordonnance : public QDialog {
    Q_OBJECT
public:
    // openCatalogue shows the medicines catalogue modally; it may be empty.
    Tfm_Ordonnance(ConsultationContext* context, Tdm_Medic* module,
                   std::function<void()> openCatalogue, QWidget* parent = nullptr);

    // The pick list of the medicine column.
    QStringList medicineNames() const { return names_; }

    void FormActivate();
    void RzToolButton_Add_MedicClick();
    void RzToolButton_Del_MedicClick();
    void RzToolButton_Open_Liste_MedicClick();
    void RzButton_CloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void loadNames();
    void editCell(int column);
    bool deletePrescriptionWithoutLines();
    void FormClose();

    ConsultationContext* context_;
    Tdm_Medic* dm_;
    std::function<void()> openCatalogue_;
    QStringList names_;
    bool activated_ = false;
    bool closing_ = false;
    // The prescription this editor created, while it has no stored line.
    QVariant created_;

    db::DataSet* prescriptions_;
    db::DataSet* lines_;
    QLabel* RzLabel_NOMPRENOM;
    QLabel* RzLabel_AGE;
    QLabel* securityNumber_;
    QLabel* address_;
    ui::DbDateEdit* cxDBDateEdit1;
    QToolButton* RzToolButton_Add_Medic;
    QToolButton* RzToolButton_Del_Medic;
    QToolButton* RzToolButton_Open_Liste_Medic;
    ui::DataGrid* cxGrid1;
};
