#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "common/Clock.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "frontdesk/PaymentsPage.h"
#include "management/Tfm_Reglement.h"
#include "ui/DataGrid.h"
#include "ui/GroupProxyModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeView>

namespace {

const QDate kToday(2026, 3, 10);

// Columns of the payments grid.
constexpr int kCodeConsultation = 8;

} // namespace

// The payments page: which bill a click, Enter or a re-read leaves highlighted, and the
// footer's sums.
class TestPayments : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clickNearTheBottomOpensTheRowClicked();
    void footerFollowsTheFilters_data();
    void footerFollowsTheFilters();
    void patientBalanceFollowsTheCurrentRow();
    void aLongListIsShownPlainUntilNarrowed();

private:
    // `patients` patients, each with `bills` bills; consultation n is dated n days ago.
    void addBills(int patients, int bills, const QString& total = "1000",
                  const QString& paid = "400");
    QTreeView* tree() { return desk_.widget<ui::DataGrid>("cxGrid2")->groupedView(); }
    // The consultations of the rows shown selected; a group header counts as "".
    QStringList highlighted() {
        QStringList codes;
        for (const QModelIndex& row : tree()->selectionModel()->selectedRows(kCodeConsultation))
            codes << row.data().toString();
        return codes;
    }
    // The bill row at the bottom edge of the tree, shown in part.
    QModelIndex lowestVisibleBill();

    FrontDeskFixture desk_;
};

void TestPayments::init() {
    Clock::set(QDateTime(kToday, QTime(9, 30)));
    desk_.setUp();
}

void TestPayments::cleanup() {
    desk_.tearDown();
    Clock::reset();
}

void TestPayments::addBills(int patients, int bills, const QString& total, const QString& paid) {
    const QSqlDatabase sql = desk_.sql();
    int consultation = 0;
    for (int p = 1; p <= patients; ++p) {
        const QString code = QStringLiteral("%1/2026").arg(p);
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, :p, 'MASCULIN', '1980-01-01')",
                   {"c", code}, {"n", QStringLiteral("NOM%1").arg(p, 2, 10, QChar('0'))},
                   {"p", QStringLiteral("PRENOM%1").arg(p)});
        for (int b = 0; b < bills; ++b) {
            ++consultation;
            VERIFY_SQL(sql,
                       "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                       "DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (:c, :p, :d, 'CONTROLE')",
                       {"c", consultation}, {"p", code}, {"d", kToday.addDays(-consultation)});
            VERIFY_SQL(sql,
                       "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, "
                       "CODE_PATIENT, DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:c, :c, "
                       ":p, :d, :t, :v, :s)",
                       {"c", consultation}, {"p", code}, {"d", kToday.addDays(-consultation)},
                       {"t", total.toDouble()}, {"v", paid.toDouble()},
                       {"s", paid.toDouble() - total.toDouble()});
        }
    }
}

QModelIndex TestPayments::lowestVisibleBill() {
    QTreeView* view = tree();
    const QModelIndex index = view->indexAt(QPoint(1, view->viewport()->height() - 2));
    return index.parent().isValid() ? index.siblingAtColumn(4) : QModelIndex();
}

void TestPayments::clickNearTheBottomOpensTheRowClicked() {
    addBills(30, 2);
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    QTRY_VERIFY(tree()->isVisible());
    const QModelIndex target = lowestVisibleBill();
    QVERIFY(target.isValid());
    const QString wanted = target.siblingAtColumn(kCodeConsultation).data().toString();

    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(target).center());
    QCOMPARE(tree()->currentIndex().siblingAtColumn(kCodeConsultation).data().toString(), wanted);
    QCOMPARE(highlighted(), QStringList{wanted});
    QCOMPARE(desk_.window()->IBCQuery_PPT()->value("CODE_CONSULTATION").toString(), wanted);

    // Enter, then a double-click on the highlighted row, open its bill.
    QStringList opened;
    ModalAnswerer answers;
    for (int i = 0; i < 2; ++i)
        answers.act([&](QWidget* modal) {
            auto* window = qobject_cast<Tfm_Reglement*>(modal);
            QVERIFY(window);
            opened << window->followUps()->value("CODE_CONSULTATION").toString();
            findWidget<QPushButton>(window, "RzButton_Close")->click();
        });
    QTest::keyClick(tree(), Qt::Key_Return);
    // The billing window gone, the main window is the active one again.
    QApplication::setActiveWindow(desk_.window());
    const QModelIndex current = tree()->currentIndex();
    // A real double-click starts with a press; QTest's sends none.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualRect(current).center());
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {},
                       tree()->visualRect(current).center());
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(opened, (QStringList{wanted, wanted}));
}

void TestPayments::footerFollowsTheFilters_data() {
    QTest::addColumn<bool>("period");
    QTest::addColumn<bool>("unpaid");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("footer");
    // Six bills of 1000.0001 DA, 400.0003 paid, consultations from the 9th back to the 4th;
    // the 7th's is settled. Each sum is exact to the ten-thousandth.
    QTest::newRow("all") << false << false << 6
                         << QStringList{"6000.0006", "3000.0016", "-2999.999"};
    QTest::newRow("period") << true << false << 3
                            << QStringList{"3000.0003", "1800.0007", "-1199.9996"};
    QTest::newRow("unpaid") << false << true << 5
                            << QStringList{"5000.0005", "2000.0015", "-2999.999"};
    QTest::newRow("both") << true << true << 2
                          << QStringList{"2000.0002", "800.0006", "-1199.9996"};
}

void TestPayments::footerFollowsTheFilters() {
    QFETCH(bool, period);
    QFETCH(bool, unpaid);
    QFETCH(int, rows);
    QFETCH(QStringList, footer);
    addBills(2, 3, "1000.0001", "400.0003");
    VERIFY_SQL(desk_.sql(),
               "UPDATE TB_SUIVI_REG SET VERSEMENT = TOTAL, SOLDE = 0 WHERE CODE_SUIVI_REG = 3");
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    auto* grid = desk_.widget<ui::DataGrid>("cxGrid2");
    desk_.widget<QDateEdit>("dt_Du")->setDate(kToday.addDays(-3));
    desk_.widget<QDateEdit>("dt_Au")->setDate(kToday.addDays(-1));
    desk_.widget<QCheckBox>("chk_Periode")->setChecked(period);
    desk_.widget<QCheckBox>("chk_Impayes")->setChecked(unpaid);
    QTRY_COMPARE(desk_.window()->IBCQuery_PPT()->recordCount(), rows);
    QTRY_COMPARE((QStringList{grid->footerText("TOTAL"), grid->footerText("VERSEMENT"),
                              grid->footerText("SOLDE")}),
                 footer);
}

void TestPayments::patientBalanceFollowsTheCurrentRow() {
    addBills(2, 2, "1000", "400");
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    auto* label = desk_.widget<QLabel>("lbl_SoldePatient");
    db::DataSet* query = desk_.window()->IBCQuery_PPT();
    // Whatever the filters: his whole balance.
    desk_.widget<QCheckBox>("chk_Impayes")->setChecked(true);
    for (const QString patient : {"2/2026", "1/2026"}) {
        QVERIFY(query->locate("CODE_PATIENT", patient));
        QCOMPARE(label->text(),
                 QStringLiteral("Solde de NOM0%1 PRENOM%1 : -1200 DA").arg(patient.left(1)));
    }
}

// Grouped, a list is read whole: years of bills are shown plain, read screen by screen, and
// grouped again once the unpaid alone are listed. The footer sums every bill either way.
void TestPayments::aLongListIsShownPlainUntilNarrowed() {
    constexpr int kBills = 5003; // the grouping's limit is 5000 bills
    addBills(1, 0);
    // Every third bill is settled; the rest owe 500.0001 DA.
    QSqlDatabase sql = desk_.sql();
    QVERIFY(sql.transaction());
    QSqlQuery block(sql);
    QVERIFY2(block.exec(
                 QStringLiteral(
                     "EXECUTE BLOCK AS DECLARE k INTEGER = 0; BEGIN WHILE (k < %1) DO BEGIN "
                     "k = k + 1; INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                     "DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (:k, '1/2026', '2026-03-01', "
                     "'CONTROLE'); INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, "
                     "CODE_PATIENT, DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:k, :k, "
                     "'1/2026', '2026-03-01', 1000.0001, IIF(MOD(:k, 3) = 0, 1000.0001, 500), "
                     "IIF(MOD(:k, 3) = 0, 0, -500.0001)); END END")
                     .arg(kBills)),
             qPrintable(block.lastError().text()));
    QVERIFY(sql.commit());
    desk_.logIn("DOCTEUR", "MEDECIN");
    desk_.window()->setCurrentPage(FrontDesk::PageReglement);
    auto* grid = desk_.widget<ui::DataGrid>("cxGrid2");
    db::DataSet* query = desk_.window()->IBCQuery_PPT();
    QTRY_VERIFY(grid->isGroupingSuspended());
    QVERIFY(grid->view()->isVisible());
    QVERIFY(!grid->groupedView()->isVisible());
    QVERIFY2(query->recordCount() < kBills, "the list is read screen by screen");
    QCOMPARE(grid->groupBy(), QString("NOM_PATIENT"));
    // Plain, each row names its patient in full, and the page says why it is not grouped.
    QVERIFY(!grid->view()->isColumnHidden(9));
    QVERIFY(grid->findChild<QLabel*>("groupingSuspended")->isVisible());
    QTRY_COMPARE(grid->footerText("TOTAL"), QString("5003000.5003"));

    // The unpaid alone: 3336 bills, grouped by patient again, each row read.
    desk_.widget<QCheckBox>("chk_Impayes")->setChecked(true);
    QTRY_VERIFY(!grid->isGroupingSuspended());
    QVERIFY(grid->groupedView()->isVisible());
    QVERIFY(!grid->findChild<QLabel*>("groupingSuspended")->isVisible());
    QCOMPARE(query->recordCount(), 3336);
    QTRY_COMPARE(grid->footerText("SOLDE"), QString("-1668000.3336"));
}

VIREON_TEST_MAIN(TestPayments)
#include "tst_payments.moc"
