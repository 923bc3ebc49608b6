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

#include <QPushButton>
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

private:
    // `patients` patients, each with `bills` bills of 1000 DA, 400 paid.
    void addBills(int patients, int bills);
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

void TestPayments::addBills(int patients, int bills) {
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
                       ":p, :d, 1000, 400, -600)",
                       {"c", consultation}, {"p", code}, {"d", kToday.addDays(-consultation)});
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

    QStringList opened;
    ModalAnswerer answers;
    answers.act([&](QWidget* modal) {
        auto* window = qobject_cast<Tfm_Reglement*>(modal);
        QVERIFY(window);
        opened << window->followUps()->value("CODE_CONSULTATION").toString();
        findWidget<QPushButton>(window, "RzButton_Close")->click();
    });
    const QModelIndex current = tree()->currentIndex();
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {},
                       tree()->visualRect(current).center());
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(opened, QStringList{wanted});
}

VIREON_TEST_MAIN(TestPayments)
#include "tst_payments.moc"
