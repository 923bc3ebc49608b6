// The front desk on 100,000 patients (or the number given): a keystroke in the patient search
// until the grid shows its first screen, the letter list, "&Ajouter" and the main window's
// activation, each beside its floor, the first screen's rows read by a bare QSqlQuery through
// the same index in the same process, and beside the same rows read after counting them (what
// showing waited for before the count came later). Prints figures; asserts nothing.

#include "fixture/BenchDatabase.h"
#include "fixture/FrontDesk.h"

#include "common/Clock.h"
#include "data/DatabaseLogin.h"
#include "data/PatientQueries.h"
#include "data/Tdm_Medic.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "frontdesk/Tfm_Main.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace {

constexpr int kRuns = 9;
constexpr int kScreenRows = 40;
const QDate kToday(2026, 12, 12); // the day the bench patients were generated

void report(const QString& what, const std::vector<double>& ours, const std::vector<double>& bare,
            const std::vector<double>& counted, int rows = -1) {
    const double a = medianMs(ours);
    const double b = medianMs(bare);
    const QString label = rows < 0 ? what : QStringLiteral("%1 (%2 rows)").arg(what).arg(rows);
    std::printf("%-50s %8.2f ms   floor %7.2f ms   ratio %6.2f   counting first %8.2f ms\n",
                qPrintable(label), a, b, b > 0 ? a / b : 0, medianMs(counted));
}

// A user's pause between two keystrokes: the count of the last one comes in.
void settle(db::DataSet* set) {
    QElapsedTimer waited;
    waited.start();
    while (set->isActive() && (!set->isCountKnown() || !set->isPositionKnown()) &&
           waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The floor: one statement through a bare QSqlQuery, every column of the rows read.
void bareRows(const QSqlDatabase& handle, const QString& sql, const QVariantMap& params = {}) {
    QSqlQuery query(handle);
    QString error;
    if (!db::exec(query, sql, params, &error))
        std::fprintf(stderr, "%s\n  %s\n", qPrintable(error), qPrintable(sql));
    const int columns = query.record().count();
    while (query.next())
        for (int c = 0; c < columns; ++c)
            query.value(c);
}

// What a grid needs for its first screen: every column of the first rows, by the order's index.
void floorQuery(const QSqlDatabase& handle, const QString& where, const QVariantMap& params = {}) {
    bareRows(handle,
             QStringLiteral("SELECT * FROM TB_PATIENT %1 ORDER BY CODE_PATIENT_INT ROWS 1 TO %2")
                 .arg(where)
                 .arg(kScreenRows),
             params);
}

// The same after counting them, as the first screen waited for before.
void countedQuery(const QSqlDatabase& handle, const QString& where,
                  const QVariantMap& params = {}) {
    bareRows(handle, "SELECT COUNT(*) FROM TB_PATIENT " + where, params);
    floorQuery(handle, where, params);
}

// Until the grid has painted what a user sees.
void paint(Tfm_Main& window) {
    auto* grid = window.findChild<ui::DataGrid*>("cxGrid_Liste_Patient");
    grid->view()->viewport()->repaint();
    window.findChild<QWidget*>("dxLayoutControl_Fiche_Patient")->repaint();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Clock::set(QDateTime(kToday, QTime(9, 0)));
    const int kPatients = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const QString path = prepareBenchDatabase(kPatients);
    if (path.isEmpty())
        return 1;
    {
        Tdm_Medic module;
        if (!openBenchModule(module, path))
            return 1;
        const QSqlDatabase handle = module.con_vireon->handle();
        db::DataSet* patients = module.IBCTable_Patient;

        // A name from the middle of the practice, typed as users type it: in lower case.
        QVariant name;
        QVariant number;
        const QVariantMap middle{{"n", kPatients / 2}};
        db::scalar(handle, "SELECT NOM_PATIENT FROM TB_PATIENT WHERE CODE_PATIENT_INT = :n", middle,
                   &name);
        db::scalar(handle, "SELECT NUM_SECURITE_SOCIAL FROM TB_PATIENT WHERE CODE_PATIENT_INT = :n",
                   middle, &number);
        const QString typed = name.toString().toLower();

        // --- opening the main window after the login ----------------------------------
        std::vector<double> ours, bare, counted;
        for (int run = 0; run <= kRuns; ++run) {
            patients->close();
            Tfm_Main window(&module); // made at start-up, before anyone logs in
            setLoginValues(&window, "ADMINISTRATEUR", "ADMINISTRATEUR");
            window.endApplication = [] {};
            const double ms = timeMs([&] {
                window.show();
                window.FormActivate();
                QApplication::processEvents();
                paint(window);
            });
            settle(patients);
            const double floor = timeMs([&] { floorQuery(handle, {}); });
            const double count = timeMs([&] { countedQuery(handle, {}); });
            if (run > 0) { // the first one warms the file cache
                ours.push_back(ms);
                bare.push_back(floor);
                counted.push_back(count);
            }
            window.hide();
        }
        std::printf("%d patients, median of %d runs; floor: a bare QSqlQuery reading the first %d "
                    "rows by the same index, same WHERE\n\n",
                    patients->recordCount(), kRuns, kScreenRows);
        report("main window: activation to first paint", ours, bare, counted);

        Tfm_Main window(&module);
        setLoginValues(&window, "ADMINISTRATEUR", "ADMINISTRATEUR");
        window.endApplication = [] {};
        window.show();
        window.FormActivate();
        auto* pages = window.findChild<QTabWidget*>("RzPageControl_Fenetre_Patient");
        pages->setCurrentIndex(Tfm_Main::PageListePatient);
        auto* box = window.findChild<QLineEdit*>("RzEdit_Search");
        auto* letters = window.findChild<QListWidget*>("RzGroup_Recherche");

        // --- one keystroke in the search box ------------------------------------------
        struct Keystroke {
            QString label;
            QString mode;
            QString text; // the last character is the timed keystroke
            QString where;
            QVariantMap params;
        };
        // Names are compared in their search form, accents and letter case folded.
        const QString nameWhere = "WHERE NOM_RECHERCHE STARTING WITH :t";
        const auto form = [](const QString& text) { return PatientQueries::searchForm(text); };
        QList<Keystroke> keystrokes;
        for (int letters : {1, 2, 4}) {
            const QString text = typed.left(letters);
            keystrokes << Keystroke{QStringLiteral("keystroke, name \"%1\"").arg(text),
                                    "Nom patient", text, nameWhere, QVariantMap{{"t", form(text)}}};
        }
        // The same letters as a secretary may type them, with accents.
        QString accented = typed.left(4);
        accented.replace('e', u'é').replace('a', u'à').replace('o', u'ô').replace('i', u'î');
        keystrokes << Keystroke{QStringLiteral("keystroke, name \"%1\" (accents)").arg(accented),
                                "Nom patient", accented, nameWhere,
                                QVariantMap{{"t", form(accented)}}};
        const QString prefix = number.toString().left(5);
        keystrokes << Keystroke{QStringLiteral("keystroke, social-security \"%1\"").arg(prefix),
                                "Numéro de sécurité sociale", prefix,
                                "WHERE NUM_SECURITE_SOCIAL STARTING WITH :t",
                                QVariantMap{{"t", prefix}}};
        const QString wildcard = "%" + typed.mid(1, 3);
        keystrokes << Keystroke{
            QStringLiteral("keystroke, name \"%1\" (wildcard: a scan)").arg(wildcard),
            "Nom patient", wildcard, "WHERE NOM_RECHERCHE LIKE CAST(:t AS VARCHAR(121))",
            QVariantMap{{"t", form(wildcard) + "%"}}};

        auto* mode = window.findChild<QToolButton*>("btn_Resarch");
        for (const Keystroke& keystroke : keystrokes) {
            mode->setText(keystroke.mode); // as the menu entry does
            ours.clear();
            bare.clear();
            counted.clear();
            for (int run = 0; run <= kRuns; ++run) {
                box->clear();
                for (const QChar c : keystroke.text.chopped(1)) // accents too, unlike keyClicks
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()),
                                        QString(c), Qt::NoModifier);
                settle(patients);
                const QChar last = keystroke.text.back();
                const double ms = timeMs([&] {
                    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(last.toUpper().unicode()),
                                        QString(last), Qt::NoModifier);
                    paint(window);
                });
                settle(patients);
                const double floor =
                    timeMs([&] { floorQuery(handle, keystroke.where, keystroke.params); });
                const double count =
                    timeMs([&] { countedQuery(handle, keystroke.where, keystroke.params); });
                if (run > 0) {
                    ours.push_back(ms);
                    bare.push_back(floor);
                    counted.push_back(count);
                }
            }
            report(keystroke.label, ours, bare, counted, patients->recordCount());
        }
        box->clear();

        // What the index saves: the four letters again, as LIKE with a parameter, which
        // Firebird plans without the index.
        ours.clear();
        bare.clear();
        counted.clear();
        const QString four = typed.left(4);
        for (int run = 0; run <= kRuns; ++run) {
            const double like = timeMs([&] {
                countedQuery(handle, "WHERE NOM_RECHERCHE LIKE CAST(:t AS VARCHAR(60)) || '%'",
                             {{"t", form(four)}});
            });
            const double starting = timeMs([&] {
                countedQuery(handle, nameWhere, {{"t", form(four)}});
            });
            if (run > 0) {
                ours.push_back(like);
                bare.push_back(starting);
                counted.push_back(starting);
            }
        }
        report(QStringLiteral("\"%1\" counted, LIKE :t || '%' / STARTING WITH").arg(four), ours,
               bare, counted);

        // --- the letter list ------------------------------------------------------------
        for (const QString& entry : {QString("TOUT"), QString("B")}) {
            QListWidgetItem* item = letters->findItems(entry, Qt::MatchExactly).value(0);
            letters->scrollToItem(item);
            const QString where = entry == "TOUT" ? QString() : "WHERE INITIALE_NOM = :t";
            ours.clear();
            bare.clear();
            counted.clear();
            for (int run = 0; run <= kRuns; ++run) {
                pages->setCurrentIndex(Tfm_Main::PagePatient);
                settle(patients);
                const double ms = timeMs([&] {
                    QTest::mouseClick(letters->viewport(), Qt::LeftButton, {},
                                      letters->visualItemRect(item).center());
                    paint(window);
                });
                settle(patients);
                const QVariantMap params =
                    entry == "TOUT" ? QVariantMap{} : QVariantMap{{"t", entry}};
                const double floor = timeMs([&] { floorQuery(handle, where, params); });
                const double count = timeMs([&] { countedQuery(handle, where, params); });
                if (run > 0) {
                    ours.push_back(ms);
                    bare.push_back(floor);
                    counted.push_back(count);
                }
            }
            report(QStringLiteral("letter list \"%1\"").arg(entry), ours, bare, counted,
                   patients->recordCount());
        }

        // What the initial's index saves on a frequent letter: the first screen gathered
        // through the name's index, as the letter list did before, beside the initial's.
        ours.clear();
        bare.clear();
        counted.clear();
        for (int run = 0; run <= kRuns; ++run) {
            const double byName = timeMs([&] {
                floorQuery(handle,
                           "WHERE NOM_PATIENT STARTING WITH :t OR NOM_PATIENT STARTING WITH "
                           "UPPER(CAST(:u AS VARCHAR(30)))",
                           {{"t", "B"}, {"u", "B"}});
            });
            const double byInitial = timeMs([&] {
                floorQuery(handle, "WHERE INITIALE_NOM = :t", {{"t", "B"}});
            });
            if (run > 0) {
                ours.push_back(byName);
                bare.push_back(byInitial);
                counted.push_back(byInitial);
            }
        }
        report("\"B\" by the name's index / by the initial's", ours, bare, counted);

        // --- "&Ajouter": all patients again, the last one's code ------------------------
        ours.clear();
        bare.clear();
        counted.clear();
        QAction* add = window.action("Add_Patient");
        for (int run = 0; run <= kRuns; ++run) {
            settle(patients);
            const double ms = timeMs([&] {
                add->trigger();
                paint(window);
            });
            patients->cancel();
            settle(patients);
            const QString lastRow =
                "SELECT * FROM TB_PATIENT ORDER BY CODE_PATIENT_INT DESC ROWS 1";
            const double floor = timeMs([&] { bareRows(handle, lastRow); });
            const double count = timeMs([&] {
                bareRows(handle, "SELECT COUNT(*) FROM TB_PATIENT");
                bareRows(handle, lastRow);
            });
            if (run > 0) {
                ours.push_back(ms);
                bare.push_back(floor);
                counted.push_back(count);
            }
        }
        report("\"&Ajouter\": all patients, next code", ours, bare, counted);
        std::printf("%-50s %9.1f MiB\n", "peak memory", peakMemoryMiB());
    }
    QFile::remove(path);
    return 0;
}
