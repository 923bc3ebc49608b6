#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/Sql.h"

#include <QSqlQuery>

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void templateOpens();
};

void TestSchema::templateOpens()
{
    TestDatabase database;
    QVERIFY(database.isValid());
    auto connection = database.connect("a");
    QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
    QVariant count;
    QVERIFY(db::scalar(connection->handle(), "SELECT COUNT(*) FROM TB_PROFIL", {}, &count));
    QCOMPARE(count.toInt(), 5);
}

VIREON_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
