#pragma once

#include <QFlags>
#include <QString>

class QMessageBox;
class QWidget;

// The application's message boxes: modal, French, one of five kinds, with buttons among
// "&Oui", "&Non", "OK", "Annuler" and "&Fermer". Every window goes through here, so that the
// texts do not depend on which Qt translation happens to be loaded.
namespace ui {

enum class MessageKind {
    Warning,      // "Avertissement"
    Error,        // "Erreur"
    Information,  // "Informations"
    Confirmation, // "Confirmer"
    Plain,        // the application's title
};

enum class MessageButton {
    None = 0x00, // closed without a button: never expected, never to be read as a yes
    Yes = 0x01,
    No = 0x02,
    Ok = 0x04,
    Cancel = 0x08,
    Close = 0x10,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)

QString applicationTitle();

// The error box's text: a full stop added when the text does not end with one.
QString withFullStop(const QString& text);

// Shows a modal box and returns the button pressed. Escape presses Cancel, else No, else Close,
// else the only button. The default button is OK when offered, else Yes, else the first one.
MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text,
                          MessageButtons buttons);
MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text,
                          MessageButtons buttons, MessageButton defaultButton);

// The application's error box, for every failure an operation does not handle itself: the
// text with its full stop, the application's title, an error icon and "OK".
void showError(QWidget* parent, const QString& text);

// While on, no box is shown and every one answers None: the program is ending on a signal.
void silenceMessages(bool on);

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::MessageButtons)
