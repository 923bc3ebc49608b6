#pragma once

#include "ui/PrintPreview.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QPrinter;
class QTextDocument;
class Tdm_Medic;
namespace db {
class DataSet;
class DataSource;
} // namespace db

// How one item of the history looks once printed.
struct DossierFormat {
    QString face;
    int points = 0;
    bool bold = false;
    bool italic = false;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool operator==(const DossierFormat&) const = default;
};

// "Historique du dossier": everything recorded for one patient, as text items (identity,
// history, then each consultation with its prescriptions, appointments and analyses), then
// formatted into a document for the print preview. Made for one run, never shown itself.
class Tfm_Dossier : public QObject {
    Q_OBJECT
public:
    explicit Tfm_Dossier(Tdm_Medic* module, QObject* parent = nullptr);

    // Inside an item the parts are separated by LF then CR; an item that is only that is a
    // separator item.
    static inline const QString kSeparator = QStringLiteral("\n\r");
    // The hidden text control the items were laid out in was this many pixels wide: the
    // identity block's rule has as many hyphens.
    static constexpr int kRichEditWidth = 127;

    // Opens the six tables on the patient current in `shared`; false and lastError().
    bool open(const db::DataSet* shared);
    // The items, identity from `shared`'s current row, the rest from the tables; false and
    // lastError() when a read fails.
    bool buildItems(const db::DataSet* shared, QStringList* items);
    // "%s %s DOSSIER N° %s" of the holder's patient.
    QString caption() const;

    // One pass from the first item: each rule sets what it names, the rest carries over.
    static QList<DossierFormat> formatItems(const QStringList& items);
    // Each item, with its format, as new lines: CR LF, a lone LF and a lone CR each end one.
    static void fillDocument(QTextDocument* document, const QStringList& items);
    static ui::PageSetup page(const QString& caption);
    // Lays the document out on the printer's printable area and prints it page by page, each
    // page with `running` (the patient and his file) and "page n / N" at its foot, in the
    // bottom margin, 6.35 mm above the sheet's edge.
    static void render(QTextDocument* document, QPrinter* printer, const QString& running);

    // act_DossierPatient: the history of the patient current in `patient` (the data module's
    // patients when null), previewed modally over `parent`. Failures are shown.
    void preview(QWidget* parent, const db::DataSet* patient = nullptr);

    QString lastError() const { return lastError_; }

    db::DataSet* IBCTable_Patient;
    db::DataSet* IBCTable_Consultation;
    db::DataSet* IBCTable_Ordonnance;
    db::DataSet* IBCTable_Medicaments;
    db::DataSet* IBCTable_RDV;
    db::DataSet* IBCTable_Analyses;

private:
    bool fail(const db::DataSet* set);
    bool addConsultation(QStringList* items);

    Tdm_Medic* dm_;
    QString lastError_;
    db::DataSource* ds_Patient;
    db::DataSource* ds_Consultation;
    db::DataSource* ds_Ordonnance;
    db::DataSource* ds_Medicaments;
    db::DataSource* ds_RDV;
    db::DataSource* ds_Analyses;
};
