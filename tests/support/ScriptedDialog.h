#pragma once

#include <QDialog>

#include <deque>
#include <functional>

// A dialog with a scripted operator, for dialogs whose modal run is a virtual the test overrides:
// each showing runs the next step; a showing without a step, or a step that leaves the dialog
// open, ends as a cancel. Derive as `class D : public ScriptedDialog<D, Base>` and call Play()
// from the overridden run.
template <class Derived, class Base>
class ScriptedDialog : public Base {
public:
    using Step = std::function<void(Derived&)>;
    using Base::Base;
    std::deque<Step> steps;
    int shown = 0;

protected:
    // onShown sees the dialog shown, before the step.
    int Play(const std::function<void()>& onShown = {})
    {
        this->show();
        ++shown;
        if (onShown)
            onShown();
        if (!steps.empty()) {
            Step step = steps.front();
            steps.pop_front();
            step(static_cast<Derived&>(*this));
        }
        if (this->isVisible())
            this->reject();
        return this->result();
    }
};
