/*
 * Locks controls by giving each one a child object with a fixed object name, so that a control's
 * lock can be found by looking among its direct children. The lock saves the control's tooltip, or
 * its tab's tooltip for a tab page, and shows the refusal reason there instead. It then disables
 * the control and turns it off again whenever anything re-enables it. applyAccess first releases
 * every lock under root, which puts back the saved tooltips, and only then asks the refusal
 * function about each named action and widget. So a new lock always saves the control's own
 * tooltip, never an earlier reason.
 */
#include "ui/AccessLock.h"

#include <QAction>
#include <QEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace ui {

namespace {

const char* const kLockName = "ui_accessLock";

// A tab page is parented to the tab widget's internal QStackedWidget, so the tab widget is the
// page's grandparent. The index is written only when such a grandparent exists, and nullptr is
// returned if the page has no tab there.
QTabWidget* tabWidgetOf(QWidget* page, int* index) {
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return nullptr;
    *index = tabs->indexOf(page);
    return *index >= 0 ? tabs : nullptr;
}

// Lives as a child of what it locks; deleting it gives the control back.
class Lock : public QObject {
public:
    Lock(QObject* target, const QString& reason)
        : QObject(target)
        , target_(target) {
        setObjectName(kLockName);
        if (auto* action = qobject_cast<QAction*>(target)) {
            toolTip_ = action->toolTip();
            action->setToolTip(reason);
            action->setEnabled(false);
            // When the window's own code re-enables the action, changed fires and the action is
            // switched straight back off. That second setEnabled(false) fires changed again, but
            // the action is then disabled, so the handler does nothing more.
            connect(action, &QAction::changed, this, [action] {
                if (action->isEnabled())
                    action->setEnabled(false);
            });
        } else if (auto* widget = qobject_cast<QWidget*>(target)) {
            int index = -1;
            if (QTabWidget* tabs = tabWidgetOf(widget, &index)) {
                toolTip_ = tabs->tabToolTip(index);
                tabs->setTabToolTip(index, reason);
                tabs->setTabEnabled(index, false);
            } else {
                toolTip_ = widget->toolTip();
                widget->setToolTip(reason);
            }
            // The widget is disabled as well as its tab, and the event filter below keeps it that
            // way.
            widget->setEnabled(false);
            widget->installEventFilter(this);
        }
    }

    void release() {
        if (auto* action = qobject_cast<QAction*>(target_)) {
            // Disconnecting comes before setEnabled(true); otherwise the changed handler would
            // disable the action again at once.
            disconnect(action, nullptr, this, nullptr);
            action->setToolTip(toolTip_);
            action->setEnabled(true);
        } else if (auto* widget = qobject_cast<QWidget*>(target_)) {
            // The filter is removed before the widget is re-enabled, for the same reason.
            widget->removeEventFilter(this);
            int index = -1;
            if (QTabWidget* tabs = tabWidgetOf(widget, &index)) {
                tabs->setTabToolTip(index, toolTip_);
                tabs->setTabEnabled(index, true);
            } else {
                widget->setToolTip(toolTip_);
            }
            widget->setEnabled(true);
        }
        // The lock deletes itself, so neither it nor its pointer may be used after release().
        delete this;
    }

protected:
    // EnabledChange arrives after the state has changed, so a re-enabled widget is disabled again
    // here. Returning false still lets the widget see the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isEnabled())
                widget->setEnabled(false);
        }
        return false;
    }

private:
    QObject* target_;
    QString toolTip_;
};

Lock* lockOf(const QObject* object) {
    // Only direct children are searched, so a lock on a container is not taken for a lock on the
    // controls inside it.
    return object->findChild<Lock*>(kLockName, Qt::FindDirectChildrenOnly);
}

} // namespace

void applyAccess(QWidget* root, const Refusal& refusal) {
    // The list is built before any release, and the lock objects are left out of it, so releasing,
    // which deletes them, does not change what is walked.
    QList<QObject*> objects{root};
    for (QObject* object : root->findChildren<QObject*>())
        if (object->objectName() != kLockName)
            objects.append(object);
    for (QObject* object : objects)
        if (Lock* lock = lockOf(object))
            lock->release();
    for (QObject* object : objects) {
        // Only actions and widgets that have an object name are asked about, because the refusal
        // function works by name.
        if (object->objectName().isEmpty() ||
            (!qobject_cast<QAction*>(object) && !object->isWidgetType()))
            continue;
        const QString reason = refusal(object->objectName());
        if (!reason.isEmpty())
            new Lock(object, reason);
    }
}

bool isAccessLocked(const QObject* object) {
    return lockOf(object) != nullptr;
}

} // namespace ui
