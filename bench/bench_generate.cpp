// How long `vireon-admin generate` takes to add 100,000 patients to a fresh practice
// database on the embedded engine. Prints the figure; asserts nothing.

#include "fixture/TestDatabase.h"

#include "admin/AdminTool.h"
#include "db/Sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int patients = argc > 1 ? QString(argv[1]).toInt() : 100000;

    TestDatabase database;
    if (!database.isValid())
        return 1;
    QString out;
    QTextStream outStream(&out);
    QTextStream err(stderr);
    AdminTool tool(outStream, err);

    QElapsedTimer timer;
    timer.start();
    const int code =
        tool.run({"generate", database.path(), "--patients", QString::number(patients)});
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (code != AdminTool::Ok)
        return code;

    QVariant stored;
    {
        auto connection = database.connect("count");
        db::scalar(connection->handle(), "SELECT COUNT(*) FROM TB_PATIENT", {}, &stored);
    }
    std::printf("generate %d patients (embedded): %.2f s, %.0f patients/s, %lld stored\n", patients,
                seconds, patients / seconds, stored.toLongLong());
    return 0;
}
