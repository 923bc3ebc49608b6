#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace ui {
namespace {

// Marks a name this code gave, so that a later hint replaces it but an explicit name stays.
constexpr char kGivenName[] = "vireonHintName";

QString plain(const QString& hint) {
    if (!Qt::mightBeRichText(hint))
        return hint.simplified();
    QTextDocument document;
    document.setHtml(hint);
    return document.toPlainText().simplified();
}

QString hintOf(QWidget* widget) {
    QString hint = plain(widget->toolTip());
    if (hint.isEmpty()) {
        if (auto* tool = qobject_cast<QToolButton*>(widget); tool && tool->defaultAction())
            hint = plain(tool->defaultAction()->toolTip());
    }
    if (hint.isEmpty()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            hint = edit->placeholderText().simplified();
    }
    return hint;
}

// A field that a label names through its buddy already reads as that label.
bool hasLabel(QWidget* widget) {
    if (!widget->parentWidget())
        return false;
    const auto labels = widget->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    return std::any_of(labels.begin(), labels.end(),
                       [widget](QLabel* label) { return label->buddy() == widget; });
}

bool wantsName(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().remove(QLatin1Char('&')).trimmed().isEmpty();
    const bool field = qobject_cast<QLineEdit*>(widget) ||
                       qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget);
    return field && !hasLabel(widget);
}

class HintNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::Polish || type == QEvent::ToolTipChange || type == QEvent::Show) &&
            watched->isWidgetType())
            nameFromHint(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void nameFromHint(QWidget* widget) {
    if (!wantsName(widget))
        return;
    const bool given = widget->property(kGivenName).toBool();
    if (!widget->accessibleName().isEmpty() && !given)
        return;
    const QString hint = hintOf(widget);
    if (hint.isEmpty() || hint == widget->accessibleName())
        return;
    widget->setAccessibleName(hint);
    widget->setProperty(kGivenName, true);
}

void nameControlsFromHints(QApplication* application) {
    application->installEventFilter(new HintNamer(application));
}

} // namespace ui
