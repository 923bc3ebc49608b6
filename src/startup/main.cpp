#include "data/Tdm_Medic.h"
#include "frontdesk/Tfm_Main.h"
#include "startup/TFm_Identifiez_Vous.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Vireon");
    QApplication::setApplicationName("Vireon");

    // The login comes first and is the program's main window: closing it ends the program.
    auto login = std::make_unique<TFm_Identifiez_Vous>();
    QObject::connect(login.get(), &QDialog::finished, &app, &QApplication::quit);
    auto mainWindow = std::make_unique<Tfm_Main>(); // hidden until a user logs in
    // What the main window shows and allows is the logged-in user's, held by the login.
    mainWindow->readLoginValues = [](QString* user, QString* profil) {
        *user = Fm_Identifiez_Vous->User_name;
        *profil = Fm_Identifiez_Vous->Profil;
    };
    auto dataModule = std::make_unique<Tdm_Medic>(); // connection closed
    login->show();
    const int code = app.exec();

    // The windows go before the data module whose connection they use.
    login.reset();
    mainWindow.reset();
    return code;
}
