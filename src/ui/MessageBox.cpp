/*
 * Builds and runs the application's modal message boxes. The public calls turn a kind into a title
 * and an icon, pick a default button when none is given, and pass everything to run. run adds the
 * offered buttons from kButtons in table order with their own labels, sets the Escape button and
 * shows the box; when the text carries details, an extra "&Détails" button reopens the box with
 * them. The pressed standard button is mapped back through the same table to a MessageButton. A
 * file-level flag set by silenceMessages makes run return None without building a box.
 */
#include "ui/MessageBox.h"

#include "common/Text.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

// One row of the button table: the application's button, the Qt standard button it is added as and
// read back through, and its label.
struct ButtonSpec {
    MessageButton button;
    QMessageBox::StandardButton standard;
    const char* text;
};

// Texts set by hand: Qt's translation of its standard buttons is not ours to rely on.
constexpr std::array<ButtonSpec, 5> kButtons{{
    {MessageButton::Yes, QMessageBox::Yes, "&Oui"},
    {MessageButton::No, QMessageBox::No, "&Non"},
    {MessageButton::Ok, QMessageBox::Ok, "OK"},
    {MessageButton::Cancel, QMessageBox::Cancel, "Annuler"},
    {MessageButton::Close, QMessageBox::Close, "&Fermer"},
}};

// Plain falls out of the switch to the application's title.
QString titleOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QStringLiteral("Avertissement");
    case MessageKind::Error:
        return QStringLiteral("Erreur");
    case MessageKind::Information:
        return QStringLiteral("Informations");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirmer");
    case MessageKind::Plain:
        break;
    }
    return applicationTitle();
}

// Plain falls out of the switch to no icon at all.
QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// Priority is OK, then Yes, then the first offered in table order: No | Cancel gives No, since No
// comes before Cancel in kButtons. An empty set gives None.
MessageButton defaultOf(MessageButtons buttons) {
    if (buttons & MessageButton::Ok)
        return MessageButton::Ok;
    if (buttons & MessageButton::Yes)
        return MessageButton::Yes;
    for (const auto& entry : kButtons)
        if (buttons & entry.button)
            return entry.button;
    return MessageButton::None;
}

// Set only by silenceMessages and read by run before any box is built.
bool silenced = false;

MessageButton run(QWidget* parent, const QString& title, QMessageBox::Icon icon,
                  const QString& text, MessageButtons buttons, MessageButton defaultButton) {
    if (silenced)
        return MessageButton::None;
    // An empty set becomes OK alone. defaultButton may then be None, which matches no entry, so no
    // default is set here.
    if (!buttons)
        buttons = MessageButton::Ok;
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setIcon(icon);
    // Database refusals may contain '<': never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(Text::messageOf(text));
    // Read out with the box's title when it opens, as the text is not a field of its own.
    box.setAccessibleDescription(Text::messageOf(text));
    // The database's own text, for whoever supports the practice: shown on demand only.
    const QString details = Text::detailsOf(text);
    // Added ahead of the standard buttons with the action role. It is not in kButtons, so it is
    // never returned as the result.
    QPushButton* detailsButton =
        details.isEmpty() ? nullptr : box.addButton("&Détails", QMessageBox::ActionRole);

    QAbstractButton* escape = nullptr;
    for (const auto& entry : kButtons) {
        if (!(buttons & entry.button))
            continue;
        QPushButton* button = box.addButton(entry.standard);
        button->setText(QString::fromUtf8(entry.text));
        if (entry.button == defaultButton)
            box.setDefaultButton(button);
    }
    // Escape goes to the first of Cancel, No and Close that is offered. With none of them, escape
    // stays null and Qt's own choice applies.
    for (auto choice : {MessageButton::Cancel, MessageButton::No, MessageButton::Close}) {
        if (buttons & choice) {
            for (const auto& entry : kButtons)
                if (entry.button == choice)
                    escape = box.button(entry.standard);
            break;
        }
    }
    if (escape)
        box.setEscapeButton(escape);

    box.exec();
    // Any button closes the box: "Détails" opens it again with the details in it.
    if (detailsButton && box.clickedButton() == detailsButton) {
        // Removed before the second exec, so the reopened box offers only the standard buttons,
        // with the details as informative text.
        box.removeButton(detailsButton);
        delete detailsButton;
        box.setInformativeText(details);
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
    }

    // A clicked button that is not a standard one maps to NoButton, which matches no entry and
    // gives None.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const auto& entry : kButtons)
        if (entry.standard == pressed)
            return entry.button;
    return MessageButton::None;
}

} // namespace

void silenceMessages(bool on) {
    silenced = on;
}

QString applicationTitle() {
    return QStringLiteral("Vireon");
}

// "Échec" becomes "Échec." and "Fait." is kept as it is. An empty text becomes ".".
QString withFullStop(const QString& text) {
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text,
                          MessageButtons buttons) {
    return showMessage(parent, kind, text, buttons, defaultOf(buttons));
}

MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text,
                          MessageButtons buttons, MessageButton defaultButton) {
    return run(parent, titleOf(kind), iconOf(kind), text, buttons, defaultButton);
}

// The message part gets its full stop, then the details are joined back with Text::withDetails
// before run splits the text again. The title is always the application's, whatever kind a caller
// might expect.
void showError(QWidget* parent, const QString& text) {
    run(parent, applicationTitle(), QMessageBox::Critical,
        Text::withDetails(withFullStop(Text::messageOf(text)), Text::detailsOf(text)),
        MessageButton::Ok, MessageButton::Ok);
}

} // namespace ui
