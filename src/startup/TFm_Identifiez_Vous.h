#pragma once

#include "ui/Window.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class Tdm_Medic;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login: the program's first window. Its first showing sets up the database connection
// from the settings store (asking for one when there is none) and lists the users; a
// successful login shows the main window over it. It stays open beneath the main window
// until the program ends, holding the logged-in user's name and profile for other windows.
// Closing it ends the program.
class TFm_Identifiez_Vous : public ui::Window<QDialog> {
    Q_OBJECT
public:
    explicit TFm_Identifiez_Vous(Tdm_Medic* module, QWidget* parent = nullptr);
    ~TFm_Identifiez_Vous() override;

    // The connection in use: "Locale", "Distante" or empty; its server address; its database
    // (a file path, or the server's name for it).
    QString cc;
    QString adresse_IP;
    QString chemin_bd;
    // The connection dialog's answer: 0 none, 1 local, 2 remote.
    quint8 mon_choix = 0;

    // From the settings store at creation. The user's name and profile become the logged-in
    // user's from the OK command on; the other windows read them, only the login writes them.
    bool Memorise = false;
    QString MDP;
    const QString& userName() const { return User_name; }
    const QString& profil() const { return Profil; }

    // The answer "Non" to redefining a connection that failed: the main window's closing
    // procedure, which asks whether to quit; true when the program ends. Without it the
    // login goes on without a connection.
    std::function<bool()> closeProgram;
    // Asks for the database file; empty when none is picked. Tests replace it.
    std::function<QString()> chooseDatabaseFile;
    // Asks a user whose password the administrator gave for his own; false when he gives
    // none. Tests replace it.
    std::function<bool(QString*)> chooseNewPassword;

    void LireParametres();
    // Once on screen, so that the dialogs it may open come over it.
    void FormActivate() override;
    void BOKClick();
    void RzComboBox_UserSelect();
    void RzComboBox_UserCloseUp();
    void RzEdit_MotdePasseChange();
    void RzCheckBox_MemoClick();
    static QString AdresseLocale();

signals:
    // The first activation has run to its end (whichever branch it took).
    void activationFinished();
    // The connection in use, for the main window's status bar: "Connexion : Locale".
    void connectionShown(const QString& text);
    // The last step of a successful login: User_name and Profil hold the user's.
    void loggedIn();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RzComboBox_UserKeyPress(int key);
    void openAndListUsers();
    bool openConnection();
    bool openLocalConnection();
    void askConnection();
    void fillUsers();
    bool checkPassword(const QVariant& code, const QString& stored);
    bool readGuard();
    bool connectAsUser(QString* profile);
    bool reconnectShared(QString* error);
    void refusePassword();

    QComboBox* RzComboBox_User;
    QLineEdit* RzEdit_MotdePasse;
    QPushButton* BOK;
    QPushButton* BitBtn1;
    QCheckBox* RzCheckBox_Memo;
    QLabel* RzStatusPane_Profil;
    Tdm_Medic* dm_;
    QString User_name;
    QString Profil;
    // The user typed into the password field before the activation was over.
    bool typedEarly_ = false;
    QMetaObject::Connection typing_;
};
