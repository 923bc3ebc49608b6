#pragma once

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks whether this workstation works on a local database file or on a remote server, and
// the server's address. A remote choice is stored at once; a local one is only reported to
// the caller, who then asks for the file. Created for one use, shown modally, then read
// (votre_choix, adresse()) and discarded.
class Tfm_Connexion : public QDialog {
    Q_OBJECT
public:
    enum Choix : int { Aucun = 0, Locale = 1, Distante = 2 };

    explicit Tfm_Connexion(QWidget* parent = nullptr);

    // 0 nothing chosen, 1 local, 2 remote.
    int votre_choix = Aucun;

    // The address as the caller uses and the store keeps it: the field's digits and dots
    // without the positions left blank, and empty when no digit was typed at all (an
    // untouched field reads "..." once its blanks are gone).
    QString adresse() const;

    void RzRadioGroup1Click();
    void RzButton_OKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* RzRadioGroup1;
    QButtonGroup* choices_;
    QRadioButton* locale_;
    QRadioButton* distante_;
    QLineEdit* RzMaskEdit_IP;
    QPushButton* RzButton_OK;
};
