#pragma once

#include "data/JournalQueries.h"
#include "ui/PaintedReport.h"
#include "ui/PrintPreview.h"

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace db {
class Connection;
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DataGrid;
}

// "Journal des accès", the administrator's: who created, changed, deleted, read, printed or
// exported what, and who logged in or failed to, newest first, filtered by patient, user,
// kind of event and period. Only the first screen is read; the grid reads on as it scrolls.
// One patient's trail ("qui a consulté ce dossier ?") prints or exports to PDF.
class Tfm_Journal_Acces : public QDialog {
    Q_OBJECT
public:
    // patient: the code the patient filter starts with, empty for none.
    Tfm_Journal_Acces(db::Connection* connection, const QString& patient,
                      QWidget* parent = nullptr);

    static void execute(db::Connection* connection, const QString& patient, QWidget* parent);

    // The filter as the controls set it.
    JournalQueries::Filter filter() const;
    // Reads the first screen of the filter; false and lastError() on failure.
    bool load();
    // "Afficher": load(), a failure shown.
    void btn_AfficherClick();
    // "Imprimer le dossier": the patient's whole trail, in the print preview.
    void btn_ImprimerClick();

    // The printout of a patient's trail, read by loadTrail().
    bool loadTrail(const QString& patient);
    static ui::PaintedReport newReport();
    void fillReport(ui::PaintedReport* report) const;
    static ui::PageSetup page();

    db::DataSet* dataSet() const { return events_; }
    QString lastError() const { return lastError_; }

    QLineEdit* edt_Patient = nullptr;
    QComboBox* cbx_Utilisateur = nullptr;
    QComboBox* cbx_Nature = nullptr;
    QCheckBox* chk_Periode = nullptr;
    QDateEdit* dtp_Du = nullptr;
    QDateEdit* dtp_Au = nullptr;
    QPushButton* btn_Afficher = nullptr;
    QPushButton* btn_Imprimer = nullptr;
    QPushButton* btn_Fermer = nullptr;
    ui::DataGrid* grd_Journal = nullptr;
    // The current event's detail whole: the grid's cell shows its beginning only.
    QPlainTextEdit* txt_Detail = nullptr;

private:
    void showDetail();

    db::Connection* connection_;
    db::DataSet* events_ = nullptr;
    db::DataSource* source_ = nullptr;
    QString trailPatient_;
    QString trailName_;
    std::vector<JournalQueries::Entry> trail_;
    QString lastError_;
};
