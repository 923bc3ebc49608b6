#pragma once

#include "ui/Window.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

class ConsultationContext;
class QAbstractItemModel;
class QLabel;
class QStandardItemModel;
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
class Tfm_Ordonnance : public ui::Window<QDialog> {
    Q_OBJECT
public:
    // openCatalogue shows the medicines catalogue modally; it may be empty.
    Tfm_Ordonnance(ConsultationContext* context, Tdm_Medic* module,
                   std::function<void()> openCatalogue, QWidget* parent = nullptr);

    // The pick list of the medicine column.
    QStringList medicineNames() const { return names_; }
    // A medicine's substance (DCI), empty when the catalogue gives none.
    QString substanceOf(const QString& medicine) const { return substances_.value(medicine); }
    // The pick list as every line's box shows it: each name, its substance in Qt::UserRole.
    // Made once per window: a catalogue holds tens of thousands of medicines.
    QAbstractItemModel* medicineModel() const;
    // The width the drop-down list needs for its widest entry, measured by `measure` once per
    // catalogue and font in the session.
    int medicineListWidth(const std::function<int()>& measure);

    void FormActivate() override;
    void RzToolButton_Add_MedicClick();
    void RzToolButton_Del_MedicClick();
    void RzToolButton_Open_Liste_MedicClick();
    void RzButton_CloseClick();

protected:
    void done(int result) override;

private:
    void loadNames();
    void editCell(int column);
    bool deletePrescriptionWithoutLines();
    void FormClose();
    // A medicine the patient is allergic to is prescribed only on the doctor's word.
    void IBCTable_Elements_OrdBeforePost();

    ConsultationContext* context_;
    Tdm_Medic* dm_;
    std::function<void()> openCatalogue_;
    QStringList names_;
    QHash<QString, QString> substances_;
    QStandardItemModel* medicineModel_;
    // The catalogue's names and substances as the list shows them, hashed: its width is
    // measured once per catalogue and font in the session.
    size_t catalogueKey_ = 0;
    // The session catalogue's version that the list shows.
    QVariantList shownVersion_;
    QString allergies_;
    // The medicine of the line being written changed since it was last checked.
    bool medicineChanged_ = false;
    // Medicines the doctor chose to prescribe despite the allergy, for this prescription.
    QSet<QString> confirmedDespiteAllergy_;
    bool closing_ = false;
    // The prescription this editor created, while it has no stored line.
    QVariant created_;

    db::DataSet* prescriptions_;
    db::DataSet* lines_;
    QLabel* RzLabel_NOMPRENOM;
    QLabel* RzLabel_AGE;
    QLabel* securityNumber_;
    QLabel* address_;
    QLabel* RzLabel_ALLERGIE;
    ui::DbDateEdit* cxDBDateEdit1;
    QToolButton* RzToolButton_Add_Medic;
    QToolButton* RzToolButton_Del_Medic;
    QToolButton* RzToolButton_Open_Liste_Medic;
    ui::DataGrid* cxGrid1;
};
