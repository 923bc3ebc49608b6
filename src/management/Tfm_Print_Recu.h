#pragma once

#include "common/Amount.h"
#include "ui/PrintPreview.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class QPrinter;
class Tdm_Medic;
namespace db {
class DataSet;
} // namespace db

// The patient's receipt of one bill: the doctor's block as on the prescription, the patient,
// the day, the lines, the total, what was paid, what is left and how it was paid, the amounts
// written the French way ("1 500,25 DA"), on an A5 page. Never shown itself: it feeds the
// print preview.
class Tfm_Print_Recu : public QObject {
    Q_OBJECT
public:
    struct Line {
        QString designation;
        Amount amount;
    };
    // The bill as stored, handed over by the billing window.
    struct Receipt {
        QVariant codeSuiviReg;
        QVariant codeConsultation;
        QDate day;    // the day the receipt is made
        QString mode; // how the payment came, as the window shows it
        std::vector<Line> lines;
        Amount total;
        Amount paid;
        Amount balance; // paid - total: negative while the patient owes
    };

    explicit Tfm_Print_Recu(Tdm_Medic* module, QObject* parent = nullptr);

    static ui::PageSetup page();

    // Reads the heading (patient, consultation, doctor) of the receipt; false and
    // lastError() when that fails.
    bool load(const Receipt& receipt);
    void render(QPrinter* printer);
    // Loads and shows the preview, modal over `parent`. Failures are shown.
    void preview(const Receipt& receipt, QWidget* parent);

    QString lastError() const { return lastError_; }

    db::DataSet* IBCQuery_Entete;

private:
    Receipt receipt_;
    QString lastError_;
};
