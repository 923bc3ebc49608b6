#pragma once

#include "ui/Window.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class Tdm_Medic;
namespace db {
class DataSet;
class DataSource;
} // namespace db
namespace ui {
class DataGrid;
class DbComboBox;
class LookupDelegate;
class Navigator;
} // namespace ui

// Who may log in: users added with a name, a password and a profile, deleted, given a new
// password and profile; the profiles' rights per data area and the users' assignments. A
// practice always keeps a user of the profile ADMINISTRATEUR. Passwords are kept as hashes
// and typed twice.
class TfmUSER : public ui::Window<QDialog> {
    Q_OBJECT
public:
    explicit TfmUSER(Tdm_Medic* module, QWidget* parent = nullptr);

    // A right of some profile was changed: the logged-in user's may have been among them.
    bool rightsChanged() const { return rightsChanged_; }

    void FormActivate() override;
    void Edit_USERChange();
    void BtnOKClick();
    void BtnCancelClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildAssignments();
    void buildAddPage();
    void buildDeletePage();
    void buildUpdatePage();
    void buildProfilesPage();
    void buildAttributionPage();
    QLayout* buildButtons();
    QWidget* buildStatusBar();
    void connectCommands();

    void loadUsers();
    bool passwordsMatch(QLineEdit* password, QLineEdit* again);
    void addUser();
    void updateUser();
    void deleteUser();
    void loadRights();
    void storeRight(int row);
    void RzPageControl_USERPageChange(int index);

    Tdm_Medic* dm_;
    bool readOnly_ = false;
    bool rightsChanged_ = false;
    bool loadingRights_ = false;
    int page_ = 0;
    int rightsProfile_ = -1;

    db::DataSet* IBCTable_USER_PROFIL;
    db::DataSource* ds_USER_PROFIL;
    QTabWidget* RzPageControl_USER;
    QLineEdit* Edit_USER;
    QLineEdit* Edit_PW;
    QLineEdit* Edit_PW_CONFIRM;
    QComboBox* RzComboBox_PROFIL;
    QComboBox* RzComboBox_USER;
    QComboBox* RzComboBox_USER_UPDATE;
    QLineEdit* Edit_PW_UPDATE;
    QLineEdit* Edit_PW_UPDATE_CONFIRM;
    QComboBox* RzComboBox_PROFIL_UPDATE;
    ui::DbComboBox* cxDBComboBox1;
    ui::Navigator* RzDBNavigator1;
    QTableWidget* RzDBGrid1;
    ui::DataGrid* DBGrid_USER_PROFIL;
    ui::LookupDelegate* userChoices_ = nullptr;
    ui::LookupDelegate* profileChoices_ = nullptr;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnQuit;
    QLabel* RzStatusPane_RECORDCOUNT;
};
