// The patient history of one patient with 200 consultations (each with a three-line
// prescription, a follow-up appointment and two analyses), among 1,000 patients: from the
// command to the preview's pages, in its steps. Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"

#include "clinical/Tfm_Dossier.h"
#include "data/Tdm_Medic.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "ui/PrintPreview.h"

#include <QApplication>
#include <QDate>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

namespace {

// The patients prepared in the bench database; the history is added to the one at position
// kPatients / 2.
constexpr int kPatients = 1000;
// Consultation k is dated 20 × k days after 4 January 2010, so the 200 consultations run from 24
// January 2010 to 4000 days later.
constexpr int kConsultations = 200;
constexpr int kRuns = 5;

// Runs one statement; on failure it prints the error and the statement and returns false, so the
// caller stops at the first failure.
bool run(const QSqlDatabase& handle, const QString& sql, const QVariantMap& params = {}) {
    QString error;
    if (db::exec(handle, sql, params, &error))
        return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(error), qPrintable(sql));
    return false;
}

bool addHistory(const QSqlDatabase& handle, const QString& patient) {
    if (!run(handle, "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                     "SPECIALITE) VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE')"))
        return false;
    const QDate first(2010, 1, 4);
    for (int k = 1; k <= kConsultations; ++k) {
        const QVariantMap key{{"k", k}, {"p", patient}, {"d", first.addDays(k * 20)}};
        if (!run(handle,
                 "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                 "DATE_CONSULTATION, HEURE_VISITE, CODE_MEDECIN, MOTIFS_CONSULTATION, "
                 "RESULTAS_EXAMEN_CLINIQUE, RESULTAS_EXAMEN_PARACLINIQUE) VALUES (:k, :p, :d, "
                 "'09:30:00', 1, 'TOUX SECHE ET FIEVRE DEPUIS TROIS JOURS', "
                 "'TA 12/8, AUSCULTATION PULMONAIRE NORMALE', 'RADIO THORAX NORMALE')",
                 key) ||
            !run(handle, "INSERT INTO TB_ORDONNANCE VALUES (:k, 1, :d, :k)", key) ||
            !run(handle,
                 "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, NOTE, CODE_MEDECIN, "
                 "CODE_CONSULTATION, DATE_RDV) VALUES (:k, :p, 'CONTROLE', 1, :k, :d)",
                 key) ||
            !run(handle, "INSERT INTO TB_ANALYSES VALUES (:k * 2, :k, 'NFS', :d)", key) ||
            !run(handle, "INSERT INTO TB_ANALYSES VALUES (:k * 2 + 1, :k, 'GLYCEMIE', :d)", key))
            return false;
        for (int line = 0; line < 3; ++line)
            if (!run(handle,
                     "INSERT INTO TB_LISTE_MEDICAMENT VALUES (:k, 'DOLIPRANE 1G', "
                     "'3 FOIS PAR JOUR', :k * 3 + :l)",
                     {{"k", k}, {"l", line}}))
                return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    // Without a display platform chosen, the offscreen one lets the preview's widgets be built and
    // rendered without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = prepareBenchDatabase(kPatients);
    if (path.isEmpty())
        return 1;
    Tdm_Medic module;
    if (!openBenchModule(module, path))
        return 1;
    db::DataSet* patients = module.IBCTable_Patient;
    // The history is added to the patient at the table's middle position; if opening or moving
    // fails, the error is printed and the program ends.
    if (!patients->open() || !patients->moveTo(kPatients / 2)) {
        std::fprintf(stderr, "%s\n", qPrintable(patients->lastError()));
        return 1;
    }
    const QString patient = patients->value("CODE_PATIENT").toString();
    if (!addHistory(module.con_vireon->handle(), patient))
        return 1;

    std::vector<double> build, format, preview, pdf, total;
    QTemporaryDir folder;
    int items = 0;
    int pages = 0;
    // Each run builds a fresh item list and document, so no step reuses the previous run's work.
    for (int i = 0; i < kRuns; ++i) {
        QStringList list;
        QTextDocument document;
        // The total covers the dossier's construction, building, formatting and the preview; the
        // PDF export is timed apart, outside it.
        const double all = timeMs([&] {
            Tfm_Dossier dossier(&module);
            build.push_back(timeMs([&] {
                if (!dossier.open(patients) || !dossier.buildItems(patients, &list))
                    std::fprintf(stderr, "%s\n", qPrintable(dossier.lastError()));
            }));
            format.push_back(timeMs([&] { Tfm_Dossier::fillDocument(&document, list); }));
            preview.push_back(timeMs([&] {
                ui::PrintPreview dialog(
                    Tfm_Dossier::page(dossier.caption()), [&](QPrinter* printer) {
                        Tfm_Dossier::render(&document, printer, dossier.caption());
                    });
                // updatePreview is called inside the timed block so that the pages are rendered
                // there, and pageCount then reports how many there are.
                auto* view = dialog.findChild<QPrintPreviewWidget*>();
                view->updatePreview();
                pages = view->pageCount();
            }));
        });
        // The export renders this run's formatted document under a fixed caption into the
        // temporary folder.
        pdf.push_back(timeMs([&] {
            QString error;
            const QString caption = "BENCH";
            if (!ui::exportPdf(
                    Tfm_Dossier::page(caption),
                    [&](QPrinter* printer) { Tfm_Dossier::render(&document, printer, caption); },
                    folder.filePath("dossier.pdf"), &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        }));
        total.push_back(all);
        // Only the last run's item count is printed.
        items = list.size();
    }
    std::printf("1 patient of %d, %d consultations: %d items, %d pages, median of %d runs\n",
                kPatients, kConsultations, items, pages, kRuns);
    std::printf("%-40s %9.2f ms\n", "tables opened, items built", medianMs(build));
    std::printf("%-40s %9.2f ms\n", "formatted into the document", medianMs(format));
    std::printf("%-40s %9.2f ms\n", "preview's pages rendered", medianMs(preview));
    std::printf("%-40s %9.2f ms\n", "command to preview, in all", medianMs(total));
    std::printf("%-40s %9.2f ms\n", "the same document exported to PDF", medianMs(pdf));
    return 0;
}
