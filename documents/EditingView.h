#pragma once

// A view in which the operator types a document's entries. The document asks its views before
// it closes, steps to another record or starts a new one, and tells them when what was typed
// has been saved or given up, so that only entries still unsaved lead to the save question.
class CQoEditingView {
public:
    virtual ~CQoEditingView() = default;

    // Whether the view is open for entry and holds entries typed since they were last saved,
    // given up or loaded.
    virtual bool HasUnsavedEdits() const = 0;
    // What was typed has been saved or given up, or the view shows other rows now.
    virtual void ForgetUnsavedEdits() = 0;
};
