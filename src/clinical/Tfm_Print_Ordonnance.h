#pragma once

#include "ui/PrintPreview.h"

#include <QObject>
#include <QString>
#include <QVariant>

class ConsultationContext;
class QPrinter;
class Tdm_Medic;
namespace db {
class DataSet;
} // namespace db

// The printed prescription of the consultation current in the consultation window: the doctor
// on the left, the patient on the right, "ORDONNANCE", then one line per medicine with its
// dosage, on a 150 x 210 mm page. Never shown itself: it feeds the print preview.
class Tfm_Print_Ordonnance : public QObject {
    Q_OBJECT
public:
    Tfm_Print_Ordonnance(ConsultationContext* context, Tdm_Medic* module,
                         QObject* parent = nullptr);

    static ui::PageSetup page();

    // Runs both queries for the context's current patient and consultation; false and
    // lastError() when one fails. The doctor heading the printout is the prescription's own,
    // that of the shared prescriptions table's current row (none, an empty doctor block,
    // when there is no row).
    bool QuickRep1BeforePrint();
    // Draws the whole printout on the printer, from the queries as last run.
    void render(QPrinter* printer);
    // Runs the queries and shows the preview, modal over `parent`. Failures are shown.
    void preview(QWidget* parent);

    QString lastError() const { return lastError_; }

    db::DataSet* IBCQuery1; // the medicine lines
    db::DataSet* IBCQuery2; // the doctor

private:
    ConsultationContext* context_;
    db::DataSet* prescriptions_;
    QVariant codeMedecin_;
    QString lastError_;
};
