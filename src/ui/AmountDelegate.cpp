/*
 * Amount cells show AmountText::stored of the value, right aligned. The same text fills a
 * frameless, right-aligned line editor. On commit the text is parsed back: a blank text stores a
 * null value, a valid amount stores its double, and anything else leaves the model untouched and
 * reports the parse error after the commit.
 */
#include "ui/AmountDelegate.h"

#include "common/AmountText.h"
#include "ui/MessageBox.h"

#include <QLineEdit>
#include <QPointer>

namespace ui {

QString AmountDelegate::displayText(const QVariant& value, const QLocale&) const {
    return AmountText::stored(value);
}

void AmountDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

QWidget* AmountDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setFrame(false);
    return editor;
}

void AmountDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(AmountText::stored(index.data(Qt::EditRole)));
}

void AmountDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    const QString text = line->text();
    // A text of only spaces counts as empty and stores a null value.
    if (text.trimmed().isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    Amount amount;
    QString error;
    if (AmountText::parse(text, &amount, &error)) {
        model->setData(index, amount.toDouble(), Qt::EditRole);
        return;
    }
    // Said once the view has finished with its editor: a box opened in the middle of a
    // commit would take the focus from under it.
    QPointer<QWidget> window = editor->window();
    // The delegate is the context object, so the queued call is dropped if the delegate is
    // destroyed first. The const_cast is needed only because setModelData is const.
    QMetaObject::invokeMethod(
        const_cast<AmountDelegate*>(this), [window, error] { showError(window, error); },
        Qt::QueuedConnection);
}

} // namespace ui
