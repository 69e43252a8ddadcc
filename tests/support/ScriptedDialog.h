#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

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

// The same operator for dialogs the code makes and runs modally itself (exec()): while the
// script lives, each modal dialog shown is recorded as "caption|class" and runs the next step
// inside its own run; a dialog without a step, or one a step leaves open, is cancelled.
class ScriptedModals : public QObject {
public:
    using Step = std::function<void(QDialog&)>;
    ScriptedModals() { qApp->installEventFilter(this); }
    ~ScriptedModals() override { qApp->removeEventFilter(this); }
    std::deque<Step> steps;
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = event->type() == QEvent::Show ? qobject_cast<QDialog*>(watched) : nullptr;
        if (!dialog || !dialog->testAttribute(Qt::WA_ShowModal))
            return false;
        shown << dialog->windowTitle() + u'|' + QString::fromLatin1(dialog->metaObject()->className());
        Step step;
        if (!steps.empty()) {
            step = steps.front();
            steps.pop_front();
        }
        // A dialog being shown cannot close yet: the step runs once its run has begun.
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(0, dialog, [guard, step] {
            if (guard && step)
                step(*guard);
            if (guard && guard->isVisible())
                guard->reject();
        });
        return false;
    }
};
