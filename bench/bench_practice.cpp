// The doctor's and the cashier's windows on a practice of ten years (1,000,000 patients and
// what `vireon-admin generate --years 10` writes for them, or the number of patients given):
// each window opened on a heavy chronic patient and on a typical one, its moves and stores, each
// figure beside its floor (the rows it shows read by a bare QSqlQuery through the same index in
// the same run) and the ratio. Each window runs in a process of its own, so that its peak memory
// is its own. Prints figures; asserts nothing.
//
//   bench_practice [patients]            every window
//   bench_practice [patients] WINDOW     one: consultation, prescription, billing, payments,
//                                        takings, history

#include "fixture/BenchDatabase.h"
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"

#include "clinical/Tfm_Auscultation.h"
#include "clinical/Tfm_Dossier.h"
#include "clinical/Tfm_Ordonnance.h"
#include "common/Clock.h"
#include "data/BillingQueries.h"
#include "data/CashJournal.h"
#include "data/ReportQueries.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "frontdesk/PaymentsPage.h"
#include "frontdesk/Tfm_Journal_Caisse.h"
#include "frontdesk/Tfm_Main.h"
#include "management/Tfm_Reglement.h"
#include "ui/DataGrid.h"
#include "ui/Navigator.h"
#include "ui/PrintPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

// Every scenario makes kRuns + 1 passes; the first pass's timings are discarded as a warm-up.
constexpr int kRuns = 5;
// The bare floors fetch 40 rows with ROWS 1 TO 40, one screen of a list.
constexpr int kScreenRows = 40;

// Holds the patient codes chosen in the parent process and passed to each child on its command
// line.
struct Patients {
    QString heavy;
    QString typical;
};

// Prints the median of the window's timings. When floor timings are given it also prints their
// median and the ratio, which is 0 when the floor is 0.
void report(const QString& what, const std::vector<double>& ours,
            const std::vector<double>& bare = {}) {
    const double a = medianMs(ours);
    if (bare.empty()) {
        std::printf("  %-56s %9.2f ms\n", qPrintable(what), a);
        return;
    }
    const double b = medianMs(bare);
    std::printf("  %-56s %9.2f ms   floor %8.2f ms   ratio %6.2f\n", qPrintable(what), a, b,
                b > 0 ? a / b : 0);
}

// Every column of every row of the statement, through a bare QSqlQuery.
int bareRows(const QSqlDatabase& handle, const QString& sql, const QVariantMap& params = {}) {
    QSqlQuery query(handle);
    query.setForwardOnly(true);
    QString error;
    if (!db::exec(query, sql, params, &error))
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(error), qPrintable(sql));
    const int columns = query.record().count();
    int rows = 0;
    while (query.next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            query.value(c);
    }
    return rows;
}

// Returns the statement's single value. On error it prints the message and the SQL and returns an
// empty QVariant, which callers convert to 0 or an empty string.
QVariant firstValue(const QSqlDatabase& handle, const QString& sql,
                    const QVariantMap& params = {}) {
    QVariant value;
    QString error;
    if (!db::scalar(handle, sql, params, &value, &error))
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(error), qPrintable(sql));
    return value;
}

// Until what the user sees is painted.
void paint(QWidget* window) {
    // Handles pending events first, so that show, layout and data changes are applied before the
    // synchronous repaints below.
    QApplication::processEvents();
    window->repaint();
    // repaint draws immediately, so the timing includes painting each visible item view's viewport
    // and not only the window frame.
    for (auto* view : window->findChildren<QAbstractItemView*>())
        if (view->isVisible())
            view->viewport()->repaint();
}

bool selectPatient(Tdm_Medic& module, const QString& code) {
    db::DataSet* patients = module.IBCTable_Patient;
    // Opens the module's patient set if it is closed, then moves its current row to the code. The
    // windows opened afterwards are given this same module. A failed open or a code that is not
    // found prints the set's last error.
    if ((!patients->isActive() && !patients->open()) || !patients->locate("CODE_PATIENT", code)) {
        std::fprintf(stderr, "patient %s: %s\n", qPrintable(code),
                     qPrintable(patients->lastError()));
        return false;
    }
    return true;
}

// The front desk the doctor's windows are opened from, logged in as the doctor.
std::unique_ptr<Tfm_Main> frontDesk(Tdm_Medic& module) {
    // Builds and activates the front desk under the ADMINISTRATEUR login, and replaces
    // endApplication with a no-op.
    auto window = std::make_unique<Tfm_Main>(&module);
    setLoginValues(window.get(), "ADMINISTRATEUR", "ADMINISTRATEUR");
    window->endApplication = [] {};
    window->show();
    window->FormActivate();
    QApplication::processEvents();
    return window;
}

// --- F1: the consultation window -----------------------------------------------------------

void consultation(Tdm_Medic& module, const Patients& patients) {
    const QSqlDatabase handle = module.con_vireon->handle();
    auto desk = frontDesk(module);
    // Runs the same measurements for the heavy patient and then the typical one, each with its own
    // label.
    for (const auto& [label, code] :
         {std::pair{"heavy", patients.heavy}, {"typical", patients.typical}}) {
        if (!selectPatient(module, code))
            return;
        const QVariantMap p{{"p", code}};
        // The count is used to skip the navigation steps when there is at most one visit, and it
        // is shown in the report's label.
        const int visits =
            firstValue(handle, "SELECT COUNT(*) FROM TB_CONSULTATION WHERE CODE_PATIENT = :p", p)
                .toInt();
        // Floor: the patient, the latest consultation and the screen of consultations before
        // it, and what was prescribed at it.
        auto floor = [&] {
            bareRows(handle, "SELECT * FROM TB_PATIENT WHERE CODE_PATIENT = :p", p);
            bareRows(handle,
                     QStringLiteral("SELECT * FROM TB_CONSULTATION WHERE CODE_PATIENT = :p ORDER "
                                    "BY CODE_CONSULTATION DESC ROWS 1 TO %1")
                         .arg(kScreenRows),
                     p);
            bareRows(handle,
                     "SELECT l.* FROM TB_ORDONNANCE o JOIN TB_LISTE_MEDICAMENT l ON "
                     "l.CODE_ORDONNANCE = o.CODE_ORDONNANCE WHERE o.CODE_CONSULTATION = (SELECT "
                     "MAX(CODE_CONSULTATION) FROM TB_CONSULTATION WHERE CODE_PATIENT = :p)",
                     p);
        };
        std::vector<double> open, bare, move, moveBare, store, storeBare, close, nextPatient,
            lastPatient;
        // Runs kRuns + 1 passes, 6 with kRuns = 5; pass 0 is dropped at the continue below.
        for (int run = 0; run <= kRuns; ++run) {
            // A new window on each pass, owned here so the close timing can destroy it.
            auto owned = std::make_unique<Tfm_Auscultation>(desk.get(), &module);
            Tfm_Auscultation& window = *owned;
            const double ms = timeMs([&] {
                window.show();
                paint(&window);
            });
            const double f = timeMs(floor);
            db::DataSet* visitsSet = window.consultations();
            // The doctor steps back through the visits and forth again.
            std::vector<double> moves;
            // Three Prior clicks and then three Next clicks, only when the patient has more than
            // one visit. Each pass keeps the median of its six moves.
            for (int step = 0; step < 6 && visits > 1; ++step) {
                const int button = step < 3 ? ui::Navigator::Prior : ui::Navigator::Next;
                moves.push_back(timeMs([&] {
                    window.DBNavigator_AuscultationClick(button);
                    paint(&window);
                }));
            }
            // The key of the visit the set rests on after the moves. It is used by the move floor
            // and by both stores.
            const QVariant key = visitsSet->value("CODE_CONSULTATION");
            const double mf = timeMs([&] {
                bareRows(handle, "SELECT * FROM TB_CONSULTATION WHERE CODE_CONSULTATION = :k",
                         {{"k", key}});
                bareRows(handle,
                         "SELECT l.* FROM TB_ORDONNANCE o JOIN TB_LISTE_MEDICAMENT l ON "
                         "l.CODE_ORDONNANCE = o.CODE_ORDONNANCE WHERE o.CODE_CONSULTATION = :k",
                         {{"k", key}});
            });
            // The motive changes with each pass, so every post writes a different value.
            const QString motive = QStringLiteral("CONTROLE %1").arg(run);
            const double s = timeMs([&] {
                if (!visitsSet->edit() || !visitsSet->setValue("MOTIFS_CONSULTATION", motive) ||
                    !visitsSet->post())
                    std::fprintf(stderr, "store: %s\n", qPrintable(visitsSet->lastError()));
                paint(&window);
            });
            // The floor's update runs in its own committed transaction and writes the motive plus
            // ".", so its value also differs from the one the window just posted.
            const double sf = timeMs([&] {
                QSqlDatabase h = handle;
                h.transaction();
                db::exec(h,
                         "UPDATE TB_CONSULTATION SET MOTIFS_CONSULTATION = :m WHERE "
                         "CODE_CONSULTATION = :k",
                         {{"m", motive + "."}, {"k", key}});
                h.commit();
            });
            // The patient navigator: the next patient, then the practice's last one.
            auto* patientsNav = window.findChild<ui::Navigator*>("DBNavigator2");
            const double pn = timeMs([&] {
                patientsNav->click(ui::Navigator::Next);
                paint(&window);
            });
            const double pl = timeMs([&] {
                patientsNav->click(ui::Navigator::Last);
                paint(&window);
            });
            // The close figure covers hiding the window, destroying it and repainting the front
            // desk.
            const double c = timeMs([&] {
                window.hide();
                owned.reset();
                paint(desk.get());
            });
            if (run == 0)
                continue; // the first one warms the file cache
            nextPatient.push_back(pn);
            lastPatient.push_back(pl);
            open.push_back(ms);
            close.push_back(c);
            bare.push_back(f);
            // Move figures are kept only on passes that made moves, so a one-visit patient reports
            // no move line.
            if (!moves.empty()) {
                move.push_back(medianMs(moves));
                moveBare.push_back(mf);
            }
            store.push_back(s);
            storeBare.push_back(sf);
        }
        const QString who = QStringLiteral("%1 patient (%2 visits)").arg(label).arg(visits);
        report("F1, " + who + ": latest visit on screen", open, bare);
        if (!move.empty())
            report("  to the visit before or after", move, moveBare);
        report("  storing a visit", store, storeBare);
        report("  the next patient, from the patient navigator", nextPatient);
        report("  the practice's last patient, from the navigator", lastPatient);
        report("  the window closed, the front desk painted", close);
    }
}

// --- the prescription editor over the catalogue --------------------------------------------

void prescription(Tdm_Medic& module, const Patients& patients) {
    const QSqlDatabase handle = module.con_vireon->handle();
    auto desk = frontDesk(module);
    if (!selectPatient(module, patients.heavy))
        return;
    // The catalogue's size appears in the report label and sets the row that picks the typed
    // medicine.
    const int medicines = firstValue(handle, "SELECT COUNT(*) FROM TB_DCI").toInt();
    Tfm_Auscultation consultation(desk.get(), &module);
    consultation.show();
    paint(&consultation);
    // The doctor examines before prescribing; meanwhile the catalogue is read off the window.
    QElapsedTimer ahead;
    ahead.start();
    // Waits at most 10 s for the module's catalogue to report a version. Each processEvents call
    // blocks for up to 10 ms for new events, so the loop does not spin. The one-element vector
    // makes the reported median that single wait.
    while (module.medicines().version.isEmpty() && ahead.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const std::vector<double> readAhead{static_cast<double>(ahead.elapsed())};
    // A medicine from the middle of the catalogue, typed letter by letter.
    const QString typed =
        firstValue(handle, QStringLiteral("SELECT NOM_COMMERCIAL FROM TB_DCI ORDER BY "
                                          "NOM_COMMERCIAL ROWS %1 TO %1")
                               .arg(std::max(1, medicines / 2)))
            .toString()
            .left(6);
    std::vector<double> first, open, openBare, editor, keys, keysBare;
    for (int run = 0; run <= kRuns; ++run) {
        // A new editor is made on each pass over the same consultation window, which stays open
        // throughout.
        Tfm_Ordonnance window(&consultation, &module, {});
        const double ms = timeMs([&] {
            window.show();
            paint(&window);
        });
        const double f =
            timeMs([&] { bareRows(handle, "SELECT NOM_COMMERCIAL, DCI FROM TB_DCI ORDER BY 1"); });
        auto* add = window.findChild<QToolButton*>("RzToolButton_Add_Medic");
        const double e = timeMs([&] {
            add->click();
            paint(&window);
        });
        std::vector<double> typing, typingBare;
        // One timed keystroke per letter. Its floor is the prefix search on the first i letters,
        // capped at one screen.
        for (int i = 1; i <= typed.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            typing.push_back(timeMs([&] {
                // The key goes to whatever has focus at that moment; toLatin1 turns a character
                // outside Latin-1 into 0.
                QTest::keyClick(focused, typed.at(i - 1).toLatin1());
                paint(&window);
            }));
            typingBare.push_back(timeMs([&] {
                bareRows(handle,
                         QStringLiteral("SELECT NOM_COMMERCIAL, DCI FROM TB_DCI WHERE "
                                        "NOM_COMMERCIAL STARTING WITH :t ORDER BY 1 ROWS 1 TO %1")
                             .arg(kScreenRows),
                         {{"t", typed.left(i)}});
            }));
        }
        // The line abandoned: the first Escape may only close the list.
        for (int i = 0; i < 3 && module.IBCTable_Elements_Ord->state() == db::DataSetState::Insert;
             ++i)
            if (QWidget* focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_Escape);
        module.IBCTable_Elements_Ord->cancel();
        window.hide();
        // The first pass's opening is kept apart as the session's first opening; its other figures
        // are dropped.
        if (run == 0) {
            first.push_back(ms);
            continue;
        }
        open.push_back(ms);
        openBare.push_back(f);
        editor.push_back(e);
        keys.push_back(medianMs(typing));
        keysBare.push_back(medianMs(typingBare));
    }
    report(QStringLiteral("prescription editor opened (%1 medicines)").arg(medicines), open,
           openBare);
    report("  the catalogue read ahead while F1 is open, after its first paint", readAhead);
    // The first opening is compared with the median floor of the later passes.
    report("  its first opening in the session", first, openBare);
    report("  a line begun: the medicine's list ready", editor);
    report(QStringLiteral("  a keystroke in the medicine (\"%1\")").arg(typed), keys, keysBare);
}

// --- billing of a patient with hundreds of bills -------------------------------------------

void billing(Tdm_Medic& module, const Patients& patients) {
    const QSqlDatabase handle = module.con_vireon->handle();
    for (const auto& [label, code] :
         {std::pair{"heavy", patients.heavy}, {"typical", patients.typical}}) {
        const QVariantMap p{{"p", code}};
        const int bills =
            firstValue(handle, "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE CODE_PATIENT = :p", p)
                .toInt();
        // The patient's highest billed consultation, given to the window as its context.
        const QVariant latest = firstValue(
            handle, "SELECT MAX(CODE_CONSULTATION) FROM TB_SUIVI_REG WHERE CODE_PATIENT = :p", p);
        std::vector<double> open, bare, close;
        for (int run = 0; run <= kRuns; ++run) {
            auto owned = std::make_unique<Tfm_Reglement>(
                &module, BillingContext{latest, code, false}, "ADMINISTRATEUR");
            Tfm_Reglement& window = *owned;
            const double ms = timeMs([&] {
                window.show();
                paint(&window);
            });
            const double f = timeMs([&] {
                bareRows(handle,
                         QStringLiteral("SELECT * FROM TB_SUIVI_REG WHERE CODE_PATIENT = :p "
                                        "ORDER BY CODE_SUIVI_REG DESC ROWS 1 TO %1")
                             .arg(kScreenRows),
                         p);
                bareRows(handle,
                         "SELECT r.* FROM TB_REGLEMENT r JOIN TB_SUIVI_REG s ON "
                         "s.CODE_SUIVI_REG = r.CODE_SUIVI_REG WHERE s.CODE_CONSULTATION = :c",
                         {{"c", latest}});
            });
            // Close timings are recorded before the warm-up check, so the first one is removed
            // after the loop.
            close.push_back(timeMs([&] {
                window.hide();
                owned.reset();
            }));
            if (run == 0)
                continue;
            open.push_back(ms);
            bare.push_back(f);
        }
        close.erase(close.begin());
        report(QStringLiteral("billing, %1 patient (%2 bills)").arg(label).arg(bills), open, bare);
        report("  the window closed", close);
    }
}

// --- the payments page ----------------------------------------------------------------------

void payments(Tdm_Medic& module, const Patients&) {
    const QSqlDatabase handle = module.con_vireon->handle();
    auto desk = frontDesk(module);
    // The page and its controls are looked up by type and object name; a missing one would be
    // null.
    auto* page = desk->findChild<PaymentsPage*>();
    auto* grid = page->findChild<ui::DataGrid*>("cxGrid2");
    auto* period = page->findChild<QCheckBox*>("chk_Periode");
    auto* unpaid = page->findChild<QCheckBox*>("chk_Impayes");
    // %1 takes an extra AND condition. The fixed ROWS 1 TO 40 reads one screen in bill-code order.
    const QString listFloor =
        "SELECT tb_patient.code_patient, tb_patient.nom_patient, tb_patient.prenom_patient, "
        "tb_patient.age, tb_consultation.code_consultation, tb_consultation.date_consultation, "
        "tb_suivi_reg.date_reglement, tb_suivi_reg.total, tb_suivi_reg.versement, "
        "tb_suivi_reg.solde, tb_suivi_reg.code_suivi_reg FROM tb_suivi_reg JOIN tb_consultation "
        "ON tb_consultation.code_consultation = tb_suivi_reg.code_consultation LEFT JOIN "
        "tb_patient ON tb_patient.code_patient = tb_suivi_reg.code_patient WHERE "
        "tb_patient.code_patient IS NOT NULL %1 ORDER BY tb_suivi_reg.code_suivi_reg ROWS 1 TO 40";
    const QDate today = Clock::today();
    const QDate monthStart(today.year(), today.month(), 1);
    const int bills = firstValue(handle, "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt();

    struct Case {
        QString label;
        bool period;
        bool unpaid;
        QString floorWhere;
    };
    const QList<Case> cases{
        {"every bill", false, false, {}},
        {"this month's consultations", true, false,
         "AND tb_consultation.date_consultation BETWEEN :du AND :au"},
        {"unpaid only", false, true, "AND tb_suivi_reg.solde < 0"},
    };
    // The period dates are set once, from the first of this month to today, and are shared by
    // every case.
    page->findChild<QDateEdit*>("dt_Du")->setDate(monthStart);
    page->findChild<QDateEdit*>("dt_Au")->setDate(today);
    for (const Case& c : cases) {
        std::vector<double> shown, bare, totals, totalsBare;
        int listed = 0;
        int inPeriod = 0;
        for (int run = 0; run <= kRuns; ++run) {
            // Switching to the patient page first means the timed switch back has to reload the
            // payments page.
            desk->setCurrentPage(FrontDesk::PagePatient);
            QApplication::processEvents();
            {
                // The blockers stop the checkbox signals, so the new filter takes effect only when
                // the page is shown inside the timing.
                const QSignalBlocker a(period), b(unpaid);
                period->setChecked(c.period);
                unpaid->setChecked(c.unpaid);
            }
            // Showing the page loads it.
            const double ms = timeMs([&] {
                desk->setCurrentPage(FrontDesk::PageReglement);
                paint(desk.get());
            });
            // Grouped, every bill listed is read; plain, the first screen.
            const QVariantMap params{{"du", monthStart}, {"au", today}};
            QString floorSql = listFloor.arg(c.floorWhere);
            // When the grid groups its rows it reads every bill listed, so the floor drops its
            // 40-row limit to read the same rows.
            if (!grid->isGroupingSuspended())
                floorSql.remove(" ROWS 1 TO 40");
            const double f = timeMs([&] { bareRows(handle, floorSql, params); });
            BillingQueries::PaymentTotals sums;
            QString error;
            const double t = timeMs([&] {
                if (!BillingQueries::paymentTotals(module.con_vireon, page->filter(), &sums,
                                                   &error))
                    std::fprintf(stderr, "%s\n", qPrintable(error));
            });
            const double tf = timeMs([&] {
                // Rewrites the list's condition for the bills' table alone. The period case
                // becomes "WHERE DATE_REGLEMENT BETWEEN :du AND :au", the unpaid case becomes
                // "WHERE solde < 0", and no filter stays empty.
                bareRows(handle,
                         "SELECT SUM(TOTAL), SUM(VERSEMENT), SUM(SOLDE) FROM TB_SUIVI_REG " +
                             QString(c.floorWhere)
                                 .replace(QRegularExpression("^AND "), "WHERE ")
                                 .replace("tb_consultation.date_consultation", "DATE_REGLEMENT")
                                 .replace("tb_suivi_reg.", ""),
                         params);
            });
            // The number of rows the page's query holds after the pass, shown as the number read
            // when the grid is grouped.
            listed = desk->IBCQuery_PPT()->recordCount();
            // The number of bills the footer totals cover, which the report shows against the
            // table's total.
            inPeriod = sums.count;
            if (run == 0)
                continue;
            shown.push_back(ms);
            bare.push_back(f);
            totals.push_back(t);
            totalsBare.push_back(tf);
        }
        const QString grouping =
            grid->isGroupingSuspended() ? "plain" : QStringLiteral("grouped, %1 read").arg(listed);
        report(QStringLiteral("payments page, %1 (%2, %3 of the %4 bills): shown")
                   .arg(c.label, grouping)
                   .arg(inPeriod)
                   .arg(bills),
               shown, bare);
        report("  footer totals", totals, totalsBare);
    }
}

// --- the takings chart and the day's cash journal ------------------------------------------

void takings(Tdm_Medic& module, const Patients&) {
    const QSqlDatabase handle = module.con_vireon->handle();
    const QDate today = Clock::today();
    std::vector<double> chart, chartBare, journal, journalBare, preview, pdf;
    QTemporaryDir folder;
    int entries = 0;
    int pages = 0;
    for (int run = 0; run <= kRuns; ++run) {
        Amount day, month;
        QString error;
        const double c = timeMs([&] {
            // The chart's figure is the day's and the month's takings returned by CashJournal.
            if (!CashJournal::takings(module.con_vireon, &day, &month, &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
        const double cf = timeMs([&] {
            // The chart's floor is a bare sum of the month's payments since midnight on its first
            // day.
            bareRows(handle, "SELECT SUM(MONTANT) FROM TB_VERSEMENT WHERE DATE_VERSEMENT >= :from",
                     {{"from", QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0))}});
        });
        // The journal window and its report are built anew on each pass.
        Tfm_Journal_Caisse window(module.con_vireon);
        ui::PaintedReport report = Tfm_Journal_Caisse::newReport();
        const double j = timeMs([&] {
            if (!window.load(today, today))
                std::fprintf(stderr, "%s\n", qPrintable(window.lastError()));
            window.fillReport(&report);
        });
        // The preview's figure counts building the dialog and laying out all its pages, and
        // records how many there are.
        const double p = timeMs([&] {
            ui::PrintPreview dialog(Tfm_Journal_Caisse::page(),
                                    [&](QPrinter* printer) { report.render(printer); });
            auto* view = dialog.findChild<QPrintPreviewWidget*>();
            view->updatePreview();
            pages = view->pageCount();
        });
        const double pdfMs = timeMs([&] {
            QString error;
            if (!ui::exportPdf(
                    Tfm_Journal_Caisse::page(), [&](QPrinter* printer) { report.render(printer); },
                    folder.filePath("journal.pdf"), &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
        // The bare floor reads every payment made from midnight today up to, but not including,
        // midnight tomorrow. Its row count is reported as the day's payments.
        const double jf = timeMs([&] {
            entries = bareRows(handle,
                               "SELECT * FROM TB_VERSEMENT WHERE DATE_VERSEMENT >= :from AND "
                               "DATE_VERSEMENT < :to",
                               {{"from", QDateTime(today, QTime(0, 0))},
                                {"to", QDateTime(today.addDays(1), QTime(0, 0))}});
        });
        if (run == 0)
            continue;
        chart.push_back(c);
        chartBare.push_back(cf);
        journal.push_back(j);
        journalBare.push_back(jf);
        // The preview and PDF figures add the journal's load time, so they measure the whole path
        // from the data to the output.
        preview.push_back(j + p);
        pdf.push_back(j + pdfMs);
    }
    report("takings chart: today and this month", chart, chartBare);
    report(QStringLiteral("the day's cash journal (%1 payments)").arg(entries), journal,
           journalBare);
    report(QStringLiteral("  in the preview, all %1 pages").arg(pages), preview);
    report("  exported to PDF", pdf);
}

// --- F2: a heavy patient's history ----------------------------------------------------------

void history(Tdm_Medic& module, const Patients& patients) {
    if (!selectPatient(module, patients.heavy))
        return;
    // The dossier and the floor both read the code from the current row of the module's patient
    // set, which selectPatient positioned.
    db::DataSet* shared = module.IBCTable_Patient;
    const QSqlDatabase handle = module.con_vireon->handle();
    // Floor: the patient's visits and what came of them, each table read bare, whole.
    auto floor = [&] {
        const QVariant code = shared->value("CODE_PATIENT");
        bareRows(handle, "SELECT * FROM TB_CONSULTATION WHERE CODE_PATIENT = :p ORDER BY 1",
                 {{"p", code}});
        // These are the same four history statements, run bare, whole, with their own parameters.
        for (const db::Statement& statement :
             {ReportQueries::historyPrescriptions(code), ReportQueries::historyMedicines(code),
              ReportQueries::historyAppointments(code), ReportQueries::historyAnalyses(code)})
            bareRows(handle, statement.sql, statement.params);
    };
    std::vector<double> first, firstBare, all, pdf;
    QTemporaryDir folder;
    int pages = 0;
    for (int run = 0; run <= kRuns; ++run) {
        QStringList items;
        QTextDocument document;
        Tfm_Dossier dossier(&module);
        // The first page: the tables opened, the items built and laid out, one page shown.
        const double f = timeMs([&] {
            if (!dossier.open(shared) || !dossier.buildItems(shared, &items))
                std::fprintf(stderr, "%s\n", qPrintable(dossier.lastError()));
            Tfm_Dossier::fillDocument(&document, items);
        });
        // The dialog renders the same document, so this figure adds only the layout of every page.
        const double a = timeMs([&] {
            ui::PrintPreview dialog(Tfm_Dossier::page(dossier.caption()), [&](QPrinter* printer) {
                Tfm_Dossier::render(&document, printer, dossier.caption());
            });
            auto* view = dialog.findChild<QPrintPreviewWidget*>();
            view->updatePreview();
            pages = view->pageCount();
        });
        const double p = timeMs([&] {
            QString error;
            if (!ui::exportPdf(
                    Tfm_Dossier::page(dossier.caption()),
                    [&](QPrinter* printer) {
                        Tfm_Dossier::render(&document, printer, dossier.caption());
                    },
                    folder.filePath("dossier.pdf"), &error))
                std::fprintf(stderr, "%s\n", qPrintable(error));
        });
        const double fb = timeMs(floor);
        if (run == 0)
            continue;
        first.push_back(f);
        firstBare.push_back(fb);
        all.push_back(f + a);
        pdf.push_back(f + p);
    }
    report("F2, heavy patient: history read and laid out", first, firstBare);
    report(QStringLiteral("  in the preview, all %1 pages").arg(pages), all);
    report("  exported to PDF", pdf);
}

using Scenario = void (*)(Tdm_Medic&, const Patients&);
// Each name is matched against the window argument, both in the parent and in the child.
const QList<std::pair<QString, Scenario>> kScenarios{
    {"consultation", consultation}, {"prescription", prescription}, {"billing", billing},
    {"payments", payments},         {"takings", takings},           {"history", history},
};

// A box that stops a window (an error, a question) would hang the run: it is printed and
// answered, so that the figures beside it are read for what they are.
void answerBoxes(QTimer* timer) {
    // Every 100 ms the timer checks for a modal box. It prints what the box says and clicks OK,
    // else Annuler, else closes it, so a box cannot stall the run.
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        std::fprintf(stderr, "  box answered: %s\n", qPrintable(ModalAnswerer::describe(modal)));
        if (!ModalAnswerer::click(modal, "OK") && !ModalAnswerer::click(modal, "Annuler"))
            modal->close();
    });
    timer->start(100);
}

// Unwatched: counting every patient's visits takes longer than a window may wait.
QVariant slowValue(const QSqlDatabase& handle, const QString& sql) {
    QSqlQuery query(handle);
    if (query.exec(sql) && query.next())
        return query.value(0);
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(db::errorText(query.lastError())),
                 qPrintable(sql));
    return {};
}

// The patient with the most visits, and one with the practice's usual few.
Patients choosePatients(const QString& path) {
    // A module of its own, opened only to choose the patients and closed when the function
    // returns.
    Tdm_Medic module;
    Patients chosen;
    if (!openBenchModule(module, path))
        return chosen;
    const QSqlDatabase handle = module.con_vireon->handle();
    // The heavy patient is the one with the most consultations; among ties, which one comes first
    // is left to the database.
    chosen.heavy = slowValue(handle, "SELECT FIRST 1 CODE_PATIENT FROM TB_CONSULTATION GROUP BY "
                                     "CODE_PATIENT ORDER BY COUNT(*) DESC")
                       .toString();
    // The typical patient is the lowest-numbered patient in the upper half of the internal
    // numbering who has 4 to 6 consultations.
    chosen.typical =
        slowValue(handle,
                  "SELECT FIRST 1 P.CODE_PATIENT FROM TB_PATIENT P WHERE P.CODE_PATIENT_INT > "
                  "(SELECT MAX(CODE_PATIENT_INT) / 2 FROM TB_PATIENT) AND (SELECT COUNT(*) "
                  "FROM TB_CONSULTATION C WHERE C.CODE_PATIENT = P.CODE_PATIENT) BETWEEN 4 AND "
                  "6 ORDER BY P.CODE_PATIENT_INT")
            .toString();
    return chosen;
}

} // namespace

int main(int argc, char* argv[]) {
    // The offscreen platform is used unless one is already set, so the windows open without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int patients = argc > 1 ? QString(argv[1]).toInt() : 1000000;

    // More than five arguments means a child run: argv[1] patients, argv[2] window, argv[3]
    // database path, argv[4] heavy code, argv[5] typical code.
    if (argc > 5) { // one window, in this process: patients, window, path, heavy, typical
        const QString name = argv[2];
        // The day the practice was generated up to: its day's journal has payments.
        Clock::set(QDateTime(QDate(2026, 12, 12), QTime(18, 0)));
        Tdm_Medic module;
        if (!openBenchModule(module, argv[3]))
            return 1;
        QTimer boxes;
        answerBoxes(&boxes);
        // Only the scenario with a matching name runs; an unknown name runs nothing but still
        // prints the peak memory.
        for (const auto& [scenario, run] : kScenarios)
            if (scenario == name)
                run(module, {argv[4], argv[5]});
        // Each window runs in a child process of its own, so this peak covers that window's
        // scenario and the module it opened.
        std::printf("  %-56s %9.1f MiB\n", "peak memory of this window's process", peakMemoryMiB());
        return 0;
    }

    const QString path = preparePracticeDatabase(patients);
    if (path.isEmpty())
        return 1;
    const Patients chosen = choosePatients(path);
    // An empty code, from a failed query or from no patient matching, stops the run before any
    // window is measured.
    if (chosen.heavy.isEmpty() || chosen.typical.isEmpty()) {
        std::fprintf(stderr, "no heavy or no typical patient in %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%d patients; heavy patient %s, typical %s; median of %d runs after a warm-up; "
                "floor: the rows shown, read bare by the same index\n",
                patients, qPrintable(chosen.heavy), qPrintable(chosen.typical), kRuns);
    // In the parent, a second argument restricts the run to that one window.
    const QString only = argc > 2 ? QString(argv[2]) : QString();
    for (const auto& [scenario, run] : kScenarios) {
        if (!only.isEmpty() && scenario != only)
            continue;
        std::printf("\n%s\n", qPrintable(scenario));
        std::fflush(stdout);
        QProcess child;
        // The child's output is forwarded to this process's channels, so its figures follow the
        // name printed above. stdout is flushed first so the name comes before them.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::number(patients), scenario, path, chosen.heavy, chosen.typical});
        // Waits without a timeout; the children run one after another.
        child.waitForFinished(-1);
    }
    // The practice database is removed once every window has been measured.
    QFile::remove(path);
    return 0;
}
