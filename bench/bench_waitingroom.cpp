// The waiting room's day start with 100,000 patients and 200 appointments booked for today:
// from the page becoming current to the filled list, beside the same inserts done by a bare
// query in the same process. Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"
#include "fixture/FrontDesk.h"

#include "admin/AdminTool.h"
#include "common/Clock.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "frontdesk/Tfm_Main.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>

#include <cstdio>

namespace {

// Dividing the patients by the appointments gives the step of 500 used by the booking insert,
// which takes the first 200 patients whose CODE_PATIENT_INT is a multiple of 500, in code order,
// so the booked patients are spread over the whole table.
constexpr int kPatients = 100000;
constexpr int kAppointments = 200;
// Each measure is taken this many times, and the printed figures are the medians of those runs.
constexpr int kRuns = 7;
// Only this many rows of the list model are read, every column of each, as one visible screen of
// the list would need.
constexpr int kScreenRows = 40;
const QDate kToday(2026, 12, 12);

// The ratio is ours divided by bare, so 12 ms against 4 ms prints 3.00. A bare time of zero prints
// a ratio of 0 instead of dividing by zero.
void report(const char* what, double ours, double bare) {
    std::printf("%-52s %9.2f ms   bare %9.2f ms   ratio %5.2f\n", what, ours, bare,
                bare > 0 ? ours / bare : 0);
}

// Returns false after printing the error and the statement to stderr, so that main can chain calls
// with || and stop at the first failure.
bool run(const QSqlDatabase& handle, const QString& sql, const QVariantMap& params = {}) {
    QString error;
    if (db::exec(handle, sql, params, &error))
        return true;
    std::fprintf(stderr, "%s\n  %s\n", qPrintable(error), qPrintable(sql));
    return false;
}

// Today's appointments not yet in the list, then one insert each: committed one by one, or
// prepared once and committed together.
int bareDayStart(QSqlDatabase handle, bool oneTransaction) {
    // The two bare variants differ in two ways at once: one prepares once and commits once, the
    // other runs and commits each row separately.
    const bool prepareOnce = oneTransaction;
    if (oneTransaction)
        handle.transaction();
    // The select finds today's appointments whose patient has no waiting-room row for today yet,
    // so a run after clearToday has all 200 to insert.
    QSqlQuery booked(handle);
    db::exec(booked,
             "select r.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT from TB_RDV r "
             "join TB_PATIENT p on p.CODE_PATIENT = r.CODE_PATIENT where r.DATE_RDV = :j "
             "and not exists (select 1 from TB_SALLE_ATTENTE s where s.CODE_PATIENT = "
             "r.CODE_PATIENT and s.JOUR_VISITE = :j) order by r.CODE_RDV",
             {{"j", kToday}}, nullptr);
    const QString insert = "insert into TB_SALLE_ATTENTE (CODE, CODE_PATIENT, NOM_PATIENT, "
                           "PRENOM_PATIENT, JOUR_VISITE, HEURE_VISITE, EXAMEN) values "
                           "(gen_id(GEN_TB_SALLE_ATTENTE_ID, 1), :c, :n, :p, :j, :h, -1)";
    QSqlQuery prepared(handle);
    if (prepareOnce)
        prepared.prepare(insert);
    int inserted = 0;
    while (booked.next()) {
        const QVariantMap values{{"c", booked.value(0)},
                                 {"n", booked.value(1)},
                                 {"p", booked.value(2)},
                                 {"j", kToday},
                                 {"h", Clock::time()}};
        if (prepareOnce) {
            // Each map key gets a colon prefix, so "c" binds to the :c placeholder of the insert.
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                prepared.bindValue(':' + it.key(), it.value());
            inserted += prepared.exec() ? 1 : 0;
        } else {
            // In this branch each insert goes through db::exec with the full SQL text, outside any
            // transaction this function opens.
            inserted += db::exec(handle, insert, values) ? 1 : 0;
        }
    }
    // The select's result is released before the commit that follows.
    booked.finish();
    if (oneTransaction)
        handle.commit();
    return inserted;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fixing the clock at 08:00 on kToday makes the application's day start, the bare inserts and
    // the bookings all use the same day.
    Clock::set(QDateTime(kToday, QTime(8, 0)));
    const QString path = prepareBenchDatabase(kPatients);
    if (path.isEmpty())
        return 1;
    int result = 0;
    {
        // The module lives in this block so that it is destroyed before the database file is
        // removed at the end of main.
        Tdm_Medic module;
        if (!openBenchModule(module, path))
            return 1;
        const QSqlDatabase handle = module.con_vireon->handle();
        QString error;
        // This adds the SECRETAIRE login that setLoginValues fills into the window below.
        if (!AdminTool::addUser(handle, "SECRETAIRE", "pw", "SECRETAIRE", &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // 200 patients spread over the file, each booked for today.
        if (!run(handle, "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                         "SPECIALITE) VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE')") ||
            !run(handle, "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_MEDECIN, "
                         "MOTIFS_CONSULTATION) VALUES (1, 1, 'CONTROLE')") ||
            !run(handle,
                 "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, CODE_MEDECIN, CODE_CONSULTATION, "
                 "DATE_RDV) SELECT FIRST :n CODE_PATIENT_INT, CODE_PATIENT, 1, 1, :j "
                 "FROM TB_PATIENT WHERE MOD(CODE_PATIENT_INT, :step) = 0 "
                 "ORDER BY CODE_PATIENT_INT",
                 {{"n", kAppointments}, {"j", kToday}, {"step", kPatients / kAppointments}}))
            return 1;
        // This deletes today's waiting-room rows, so each timed run starts with every booked
        // appointment still to copy.
        const auto clearToday = [&] {
            run(handle, "DELETE FROM TB_SALLE_ATTENTE WHERE JOUR_VISITE = :j", {{"j", kToday}});
        };

        Tfm_Main window(&module);
        // The window's end-of-application hook is replaced by a lambda that does nothing.
        window.endApplication = [] {};
        setLoginValues(&window, "SECRETAIRE", "SECRETAIRE");
        window.resize(1200, 800);
        window.show();
        // The login's own day start doubles as the warm-up.
        window.FormActivate();
        auto* pages = window.findChild<QTabWidget*>("RzPageControl_Fenetre_Patient");
        auto* list = window.findChild<QTableView*>("cxGrid1DBTableView_ListeRDV");
        db::DataSet* waitingRoom = module.IBCTable_SalleAttente;

        std::vector<double> ours;
        std::vector<double> barePerCommit;
        std::vector<double> bareOneCommit;
        int shown = 0;
        for (int i = 0; i < kRuns; ++i) {
            clearToday();
            // Switching to the patient list first means the switch inside the timer is a real
            // change to the waiting-room page.
            pages->setCurrentIndex(Tfm_Main::PageListePatient);
            // The timed part covers the page switch, the queued events it leaves, and reading the
            // first screen of the list.
            ours.push_back(timeMs([&] {
                pages->setCurrentIndex(Tfm_Main::PageSalleAttente);
                QCoreApplication::processEvents();
                // The first screen of the filled list.
                QAbstractItemModel* model = list->model();
                shown = model->rowCount();
                for (int row = 0; row < std::min(kScreenRows, shown); ++row)
                    for (int column = 0; column < model->columnCount(); ++column)
                        model->index(row, column).data();
            }));
            clearToday();
            // The commit-per-row baseline gets its own cleared day, then the one-transaction
            // baseline gets another.
            barePerCommit.push_back(timeMs([&] { bareDayStart(handle, false); }));
            clearToday();
            bareOneCommit.push_back(timeMs([&] { bareDayStart(handle, true); }));
        }
        // The booking count is read back from the table rather than assumed to be kAppointments.
        QVariant booked;
        db::scalar(handle, "SELECT COUNT(*) FROM TB_RDV WHERE DATE_RDV = :j", {{"j", kToday}},
                   &booked);
        std::printf("%d patients, %d appointments today, %d entries listed (%d in the table), "
                    "median of %d runs\n",
                    kPatients, booked.toInt(), shown, waitingRoom->recordCount(), kRuns);
        report("day start to the filled list (vs bare, one transaction)", medianMs(ours),
               medianMs(bareOneCommit));
        report("day start to the filled list (vs bare, commit per row)", medianMs(ours),
               medianMs(barePerCommit));

        // Coming back with nothing to copy: the check alone.
        std::vector<double> again;
        // Nothing is cleared in this loop, so today's rows from the last bare run remain and the
        // timing covers only the check.
        for (int i = 0; i < kRuns; ++i) {
            pages->setCurrentIndex(Tfm_Main::PageListePatient);
            again.push_back(timeMs([&] {
                pages->setCurrentIndex(Tfm_Main::PageSalleAttente);
                QCoreApplication::processEvents();
            }));
        }
        std::printf("%-52s %9.2f ms\n", "day start again, nothing to copy", medianMs(again));
        std::printf("%-52s %9.1f MiB\n", "peak memory", peakMemoryMiB());
        // The exit code is 0 only when the list showed exactly 200 rows and the waiting-room
        // dataset held 200 records.
        result = shown == kAppointments && waitingRoom->recordCount() == kAppointments ? 0 : 1;
        window.hide();
    }
    // The generated database copy is removed only after the module that had it open has gone out
    // of scope.
    QFile::remove(path);
    return result;
}
