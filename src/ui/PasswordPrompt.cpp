/*
 * Reads a new password through two masked input dialogs and hands it back only when both entries
 * match exactly; a cancel or a mismatch leaves *password as it was.
 */
#include "ui/PasswordPrompt.h"

#include "ui/MessageBox.h"

#include <QInputDialog>
#include <QLineEdit>

namespace ui {

bool askNewPassword(QWidget* parent, QString* password) {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(parent, "Changer le Mot de passe", "Mot de passe",
                              QLineEdit::Password, "Tapez votre nouveau mot de passe ICI", &ok);
    // Cancelling the first dialog ends here, so the confirmation is never asked.
    if (!ok)
        return false;
    const QString again =
        QInputDialog::getText(parent, "Confirmer", "Confirmez votre nouveau mot de passe",
                              QLineEdit::Password, QString(), &ok);
    if (!ok)
        return false;
    // The comparison is exact, so case and spaces count; only a match is written to *password.
    if (again != typed) {
        showMessage(parent, MessageKind::Warning,
                    "Les deux saisies du mot de passe sont différentes. Rien n'a été "
                    "enregistré.",
                    MessageButton::Ok);
        return false;
    }
    *password = typed;
    return true;
}

} // namespace ui
