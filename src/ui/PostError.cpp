/*
 * Turns a failed store on a db::DataSet into words for the user. It tells a conflict with another
 * workstation apart from any other refusal, and re-reads the row only on an explicit yes.
 */
#include "ui/PostError.h"

#include "db/DataSet.h"
#include "ui/MessageBox.h"

namespace ui {

bool showPostError(QWidget* parent, db::DataSet* set) {
    if (!set)
        return false;
    if (!set->isPostConflict()) {
        // A hook that refused the store has already said why.
        if (!set->lastError().isEmpty())
            showError(parent, set->lastError());
        return false;
    }
    const QString question =
        withFullStop(set->lastError()) +
        QStringLiteral("\n\nRelire l'enregistrement ? Ce que vous avez saisi sera abandonné.");
    // No is the default button, so pressing Enter keeps what was typed.
    if (showMessage(parent, MessageKind::Warning, question, MessageButton::Yes | MessageButton::No,
                    MessageButton::No) != MessageButton::Yes)
        return false;
    // A failed re-read shows the data set's own reason and reports false.
    if (!set->reread()) {
        showError(parent, set->lastError());
        return false;
    }
    return true;
}

} // namespace ui
