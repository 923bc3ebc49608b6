#include "app/Startup.h"
#include "data/Tdm_Medic.h"
#include "frontdesk/Tfm_Main.h"
#include "startup/TFm_Identifiez_Vous.h"
#include "ui/AccessibleNames.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Vireon");
    QApplication::setApplicationName("Vireon");
    // The desktop matches the windows to the menu entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName("dz.vireon.Vireon");
    ui::nameControlsFromHints(&app);

    // The data module comes first: every window is given it.
    auto dataModule = std::make_unique<Tdm_Medic>(); // connection closed
    reportDataModuleFailures(dataModule.get());
    endOnShutdownSignals(dataModule.get());
    // The login is the program's main window: closing it ends the program.
    auto login = std::make_unique<TFm_Identifiez_Vous>(dataModule.get());
    QObject::connect(login.get(), &QDialog::finished, &app, &QApplication::quit);
    auto mainWindow = std::make_unique<Tfm_Main>(dataModule.get()); // hidden until a login
    linkLoginToMainWindow(login.get(), mainWindow.get());
    // A successful login shows the main window over the login until the program ends.
    QObject::connect(login.get(), &TFm_Identifiez_Vous::loggedIn, mainWindow.get(),
                     [window = mainWindow.get()] {
                         window->showModal();
                         QCoreApplication::quit();
                     });
    login->show();
    const int code = app.exec();

    // The windows go before the data module whose connection they use.
    login.reset();
    mainWindow.reset();
    return code;
}
