#include "app/Startup.h"

#include "data/Tdm_Medic.h"
#include "db/Connection.h"
#include "db/ShutdownSignals.h"
#include "frontdesk/Tfm_Main.h"
#include "startup/TFm_Identifiez_Vous.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QPointer>

void linkLoginToMainWindow(TFm_Identifiez_Vous* login, Tfm_Main* mainWindow) {
    QPointer<TFm_Identifiez_Vous> source = login;
    mainWindow->readLoginValues = [source](QString* user, QString* profil) {
        if (!source)
            return;
        *user = source->userName();
        *profil = source->profil();
    };
    QObject::connect(login, &TFm_Identifiez_Vous::connectionShown, mainWindow,
                     &Tfm_Main::showConnection);
    QPointer<Tfm_Main> target = mainWindow;
    login->closeProgram = [target] { return target && target->close(); };
}

void reportDataModuleFailures(Tdm_Medic* dataModule) {
    QObject::connect(dataModule, &Tdm_Medic::failed, dataModule, [](const QString& text) {
        ui::showError(QApplication::activeWindow(), text);
    });
}

void endOnShutdownSignals(Tdm_Medic* dataModule, std::function<void()> quit) {
    if (!quit)
        // Every event loop ends, a modal window's too.
        quit = [] { QCoreApplication::exit(0); };
    auto* watch = new db::ShutdownSignals(dataModule);
    QObject::connect(watch, &db::ShutdownSignals::requested, dataModule, [dataModule, quit] {
        // Nobody is there to answer a box: a refusal leaves its record unstored, silently.
        ui::silenceMessages(true);
        db::Connection* connection = dataModule->con_vireon;
        connection->storeEditing();
        // A window that stores in the shared transaction commits as it closes; closing the
        // connection would roll back what it stored.
        if (connection->inTransaction() && !connection->commit())
            connection->rollback();
        connection->close();
        quit();
    });
}
