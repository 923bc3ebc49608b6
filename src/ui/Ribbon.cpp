/*
 * Builds a tabbed command strip from two tables. build() first creates each tab page, then walks
 * the entries: the first time a tab/group pair appears it makes a captioned group, and each entry
 * adds a button or a custom widget to that group's tool bar. Tabs are found again by their page's
 * objectName, and the visibility and current-tab lookups rely on this too. addGroup expects a page
 * made by addRibbonTab, whose layout ends with a stretch.
 */
#include "ui/Ribbon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

Ribbon::Ribbon(QWidget* parent)
    : QTabWidget(parent) {
    setDocumentMode(true);
    // The Maximum vertical policy keeps the ribbon from growing taller than its contents.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QWidget* Ribbon::addRibbonTab(const QString& objectName, const QString& caption) {
    auto* page = new QWidget(this);
    page->setObjectName(objectName);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(4, 2, 4, 2);
    // The trailing stretch keeps the groups packed to the left, and addGroup inserts each group
    // before it.
    layout->addStretch();
    addTab(page, caption);
    return page;
}

QToolBar* Ribbon::addGroup(QWidget* tab, const QString& caption) {
    auto* group = new QFrame(tab);
    group->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto* bar = new QToolBar(group);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* label = new QLabel(caption, group);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false); // the caption reads as a caption, not as a command
    layout->addWidget(bar);
    layout->addWidget(label);
    auto* tabLayout = static_cast<QHBoxLayout*>(tab->layout());
    // count() - 1 is the stretch's index: with two groups already there, count is 3 and the new
    // group goes in at index 2, ahead of the stretch.
    tabLayout->insertWidget(tabLayout->count() - 1, group);
    return bar;
}

void Ribbon::build(const std::vector<Tab>& tabs, const std::vector<Entry>& entries) {
    for (const Tab& tab : tabs)
        addRibbonTab(tab.name, tab.caption);
    std::vector<std::pair<QString, QToolBar*>> groups; // by tab and caption
    for (const Entry& entry : entries) {
        // The key joins tab and group caption, for example tab "a" and group "B" give "a/B", so
        // the same caption on two tabs makes two separate groups.
        const QString key = QString::fromLatin1(entry.tab) + '/' + entry.group;
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&key](const auto& group) { return group.first == key; });
        if (found == groups.end()) {
            QWidget* tab = nullptr;
            // The first page whose objectName matches is used.
            for (int i = 0; i < count() && !tab; ++i)
                if (widget(i)->objectName() == QLatin1String(entry.tab))
                    tab = widget(i);
            Q_ASSERT(tab); // a tab of the table
            groups.emplace_back(key, addGroup(tab, entry.group));
            found = groups.end() - 1;
        }
        QToolBar* group = found->second;
        QWidget* control = nullptr;
        if (entry.widget) {
            control = entry.widget(group);
        } else {
            auto* button = new QToolButton(group);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            if (entry.action)
                button->setDefaultAction(entry.action);
            else
                button->setText(entry.caption);
            // With both an action and a handler, a click runs the handler as well as triggering
            // the default action.
            if (entry.handler)
                connect(button, &QToolButton::clicked, this, entry.handler);
            else if (!entry.action)
                button->setEnabled(false);
            control = button;
        }
        control->setObjectName(entry.name);
        group->addWidget(control);
    }
}

void Ribbon::setRibbonTabVisible(const QString& objectName, bool visible) {
    // Every page carrying that name is changed, and an unknown name changes nothing.
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName)
            setTabVisible(i, visible);
}

bool Ribbon::isRibbonTabVisible(const QString& objectName) const {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName)
            return isTabVisible(i);
    // An unknown name reads as hidden.
    return false;
}

void Ribbon::setCurrentRibbonTab(const QString& objectName) {
    for (int i = 0; i < count(); ++i)
        if (widget(i)->objectName() == objectName)
            setCurrentIndex(i);
}

} // namespace ui
