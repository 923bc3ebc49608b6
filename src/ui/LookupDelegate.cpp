/*
 * Edits a code column through a combo box listing choices_, with each name (second) shown and its
 * code (first) as item data. setEditorData selects the item whose code matches the cell, and
 * setModelData writes back the chosen code.
 */
#include "ui/LookupDelegate.h"

#include <QComboBox>

namespace ui {

LookupDelegate::LookupDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    for (const Choice& choice : choices_)
        combo->addItem(choice.second, choice.first);
    return combo;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QVariant code = index.data(Qt::EditRole);
        int found = -1;
        // Codes are compared as strings, so a numeric 3 matches a code stored as "3". A null code
        // or no match leaves the combo with no selection, at index -1.
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (!code.isNull() && combo->itemData(i).toString() == code.toString())
                found = i;
        combo->setCurrentIndex(found);
    }
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    // Nothing chosen leaves the code as it was: a name never becomes a code by accident.
    if (!combo || combo->currentIndex() < 0)
        return;
    if (combo->currentData() != index.data(Qt::EditRole))
        model->setData(index, combo->currentData(), Qt::EditRole);
}

} // namespace ui
