#pragma once

#include "ui/AccessLock.h"

#include <QLayout>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

#include <utility>

namespace ui {

// What every window of the practice does once: at its first show, lock the controls the
// session's profile may not use, then activate (open its data sets, show the first record).
// Shown again, it is not activated again: the user finds it as he left it.
//
//   class Tfm_X : public ui::Window<QDialog> {
//       Q_OBJECT
//   public:
//       void FormActivate() override;
//   };
template <class Base> class Window : public Base {
public:
    using Base::Base;

    // Opens the data sets and fills the window; run once, after the rights are applied.
    virtual void FormActivate() = 0;
    bool isActivated() const { return activated_; }

protected:
    // Controls named by `refusal` are disabled with its text as their tooltip.
    void setAccessRefusal(Refusal refusal) { refusal_ = std::move(refusal); }
    // Activation waits for the window to be on screen, so that the boxes it may open come
    // over it rather than under it.
    void activateAfterShow() { afterShow_ = true; }
    // Runs at the first show, before the activation: what the user must find at once (the
    // focus on a field he may already be typing in).
    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override {
        Base::showEvent(event);
        if (activated_)
            return;
        activated_ = true;
        if (refusal_)
            applyAccess(this, refusal_);
        FormShow();
        if (afterShow_)
            QTimer::singleShot(0, this, [this] { FormActivate(); });
        else
            FormActivate();
    }

private:
    Refusal refusal_;
    bool activated_ = false;
    bool afterShow_ = false;
};

// A control with its objectName, the name by which tests and the profiles' rights find it.
template <class T, class... Args> T* make(const QString& objectName, Args&&... args) {
    auto* object = new T(std::forward<Args>(args)...);
    object->setObjectName(objectName);
    return object;
}

// A page of a tab widget, named and captioned, with the layout its contents go in.
template <class LayoutType>
LayoutType* addPage(QTabWidget* tabs, const QString& objectName, const QString& caption) {
    auto* page = make<QWidget>(objectName, tabs);
    tabs->addTab(page, caption);
    return new LayoutType(page);
}

} // namespace ui
