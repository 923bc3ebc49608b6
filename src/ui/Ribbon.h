#pragma once

#include <QTabWidget>

#include <functional>
#include <vector>

class QAction;
class QToolBar;

namespace ui {

// A ribbon: tabs whose pages hold groups of commands side by side, each group a tool bar
// with its caption underneath.
class Ribbon : public QTabWidget {
    Q_OBJECT
public:
    struct Tab {
        const char* name; // the page's objectName
        QString caption;
    };
    // One control of a group, in the order shown. A button runs its action, or its handler;
    // with neither it is shown unavailable. `widget` makes any other control (a box, a list)
    // under the group's tool bar.
    struct Entry {
        const char* tab;
        QString group;
        const char* name;
        QString caption = {};
        QAction* action = nullptr;
        std::function<void()> handler = {};
        std::function<QWidget*(QWidget* parent)> widget = {};
    };

    explicit Ribbon(QWidget* parent = nullptr);

    // The tabs, then each entry in its tab's group, groups in the order they first appear.
    void build(const std::vector<Tab>& tabs, const std::vector<Entry>& entries);

    // A tab whose page carries objectName; returns the page.
    QWidget* addRibbonTab(const QString& objectName, const QString& caption);
    QToolBar* addGroup(QWidget* tab, const QString& caption);
    // Shows or hides a tab by its page's objectName.
    void setRibbonTabVisible(const QString& objectName, bool visible);
    bool isRibbonTabVisible(const QString& objectName) const;
    void setCurrentRibbonTab(const QString& objectName);
};

} // namespace ui
