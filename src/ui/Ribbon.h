#pragma once

#include <QTabWidget>

class QToolBar;

namespace ui {

// A ribbon: tabs whose pages hold groups of commands side by side, each group a tool bar
// with its caption underneath.
class Ribbon : public QTabWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    // A tab whose page carries objectName; returns the page.
    QWidget* addRibbonTab(const QString& objectName, const QString& caption);
    QToolBar* addGroup(QWidget* tab, const QString& caption);
    // Shows or hides a tab by its page's objectName.
    void setRibbonTabVisible(const QString& objectName, bool visible);
    bool isRibbonTabVisible(const QString& objectName) const;
    void setCurrentRibbonTab(const QString& objectName);
};

} // namespace ui
