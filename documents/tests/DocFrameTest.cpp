#include "documents/DocFrame.h"
#include "documents/VrlDoc.h"

#include "controls/dialogs/VrlFormView.h"

#include <gtest/gtest.h>

namespace {

constexpr int kGenerate = 43029;

// A document that offers 43029 but leaves it to its view: only the view knows whether a row is
// chosen.
class OfferingDoc : public CVrlDoc {
public:
    void GetCommandTip(int commandId, int* hide, QString& text) override
    {
        CVrlDoc::GetCommandTip(commandId, hide, text);
        if (commandId == kGenerate && hide)
            *hide = 0;
    }
};

class ChoosingView : public CVrlFormView {
public:
    ChoosingView() : CVrlFormView(9401) {}
    bool chosen = false;
    int runs = 0;

protected:
    bool OnViewCommand(int commandId) override
    {
        if (commandId != kGenerate || !chosen)
            return false;
        ++runs;
        return true;
    }
    bool OnViewCommandEnabled(int commandId, bool* enabled) override
    {
        if (commandId != kGenerate)
            return false;
        *enabled = chosen;
        return true;
    }
};

} // namespace

// A form view is no command target of its own; the frame asks it and hands it the command,
// so a toolbar button follows the view's selection.
TEST(DocFrame, AFormViewEnablesAndRunsTheCommandsItOffers)
{
    OfferingDoc doc;
    CQoDocFrame frame;
    frame.SetDocument(&doc);
    auto* view = new ChoosingView;
    frame.SetView(view);

    EXPECT_FALSE(frame.IsCommandAvailable(kGenerate));
    view->chosen = true;
    EXPECT_TRUE(frame.IsCommandAvailable(kGenerate));
    EXPECT_TRUE(frame.OnCommand(kGenerate));
    EXPECT_EQ(view->runs, 1);
    // A command the document hides stays off whatever the view says.
    EXPECT_FALSE(frame.IsCommandAvailable(43034));
    frame.SetDocument(nullptr);
}
