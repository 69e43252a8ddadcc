/*
 * Checks which application object is current, how it prepares the default printer for a paper, and
 * when calculator results reach the caller. Printers and calculators are replaced by hooks,
 * lambdas that record their calls in locals of the test. Hooks are process-wide state, so each
 * test that installs some must put the previous ones back before those locals go out of scope.
 */
#include "controls/app/Calculators.h"
#include "controls/app/KelApp.h"

#include <gtest/gtest.h>

namespace {

// Installs print hooks for one test and puts the previous ones back.
class PrintHooksScope {
public:
    // Setting hooks returns the ones they replace, which are kept for the destructor. Declare the
    // scope after the locals its hooks capture, so that the hooks are gone before the locals are.
    explicit PrintHooksScope(QoPrintHooks hooks) { m_old = SetQoPrintHooks(std::move(hooks)); }
    ~PrintHooksScope() { SetQoPrintHooks(std::move(m_old)); }

private:
    QoPrintHooks m_old;
};

TEST(KelApp, TheApplicationObjectIsCurrentWhileItLivesAndTheDefaultsServeOtherwise)
{
    CKelApp* fallback = GetKelApp();
    EXPECT_EQ(fallback->ToolTipWaitTime(), 2000);
    EXPECT_EQ(fallback->RecentMenuItemNum(), 6);
    EXPECT_EQ(fallback->ImeAutoChange(), 0);
    EXPECT_EQ(fallback->GetRegistryPath(), QStringLiteral("Software\\verolan"));
    {
        CKelApp app;
        EXPECT_EQ(GetKelApp(), &app);
        {
            // The shell's application object may be created while a plain one exists (tests).
            CKelApp inner;
            EXPECT_EQ(GetKelApp(), &inner);
        }
        // The end of the inner object makes the outer one current again, not the fallback; the
        // fallback returns only after the last object has gone.
        EXPECT_EQ(GetKelApp(), &app);
    }
    EXPECT_EQ(GetKelApp(), fallback);
}

TEST(KelApp, WithoutAPrinterNothingIsPreparedAndNothingChanges)
{
    int asked = 0;
    PrintHooksScope scope({[] { return QString(); },
                           [&](const QoPaperRecord&, const QString&, void*) -> std::optional<QPageLayout> {
                               ++asked;
                               return QPageLayout();
                           }});
    CKelApp app;
    // Values unlike the paper's 150 and 200, so that an origin taken over by mistake would show.
    app.SetPageOrigin(7, 8);
    QoPaperRecord paper;
    paper.left = 150;
    paper.top = 200;
    EXPECT_FALSE(app.GetDefaultPrinterHandles(paper));
    // An empty printer name ends the preparation before the second hook is asked.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(app.PageOriginX(), 7);
    EXPECT_EQ(app.PageOriginY(), 8);
    EXPECT_TRUE(app.HeldPrinter().isEmpty());
}

TEST(KelApp, APreparedPaperSetsThePageOriginAndARefusedOneKeepsNoLayout)
{
    int defaultAsked = 0;
    bool refuse = false;
    QString checkedOn;
    PrintHooksScope scope({[&] {
                               ++defaultAsked;
                               return QStringLiteral("Office");
                           },
                           [&](const QoPaperRecord& paper, const QString& printer, void*) -> std::optional<QPageLayout> {
                               checkedOn = printer;
                               if (refuse)
                                   return std::nullopt;
                               return PageLayoutOfPaper(paper);
                           }});
    CKelApp app;
    QoPaperRecord paper;
    // Sizes are in tenths of a millimetre: 2970 becomes the 297.0 mm width checked below.
    paper.width = 2970;
    paper.height = 2100;
    paper.landscape = true;
    paper.left = 150;
    paper.top = 200;
    ASSERT_TRUE(app.GetDefaultPrinterHandles(paper));
    EXPECT_EQ(checkedOn, QStringLiteral("Office"));
    EXPECT_EQ(app.PageOriginX(), 150);
    EXPECT_EQ(app.PageOriginY(), 200);
    ASSERT_TRUE(app.HeldPageLayout().has_value());
    EXPECT_EQ(app.HeldPageLayout()->orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(app.HeldPageLayout()->fullRect(QPageLayout::Millimeter).width(), 297.0, 0.01);

    // The default printer is taken once and then held.
    refuse = true;
    // A new left margin shows that a refusal leaves the origin at 150, although the layout held
    // from the first call is dropped.
    paper.left = 10;
    EXPECT_FALSE(app.GetDefaultPrinterHandles(paper));
    EXPECT_EQ(defaultAsked, 1);
    EXPECT_FALSE(app.HeldPageLayout().has_value());
    EXPECT_EQ(app.PageOriginX(), 150);
}

TEST(Calculators, ResultsComeBackOnlyWhenTheCalculatorClosedWithOk)
{
    QString result = QStringLiteral("untouched");
    EXPECT_FALSE(ShowCalculator(nullptr, true, QStringLiteral("1+1"), &result)); // none installed
    EXPECT_EQ(result, QStringLiteral("untouched"));

    bool ok = true;
    QString started;
    // The hooks capture ok by reference, so changing it later steers the same hooks. They write
    // their result even when they return false, which is what makes the "kept" check below
    // meaningful.
    const QoCalculatorHooks old = SetQoCalculatorHooks(
        {[&](QWidget*, bool, const QString& start, QString* out) {
             started = start;
             *out = QStringLiteral("2");
             return ok;
         },
         [&](QWidget*, bool, QString* out) {
             *out = QStringLiteral("3.5");
             return ok;
         }});
    EXPECT_TRUE(ShowCalculator(nullptr, true, QStringLiteral("1+1"), &result));
    EXPECT_EQ(started, QStringLiteral("1+1"));
    EXPECT_EQ(result, QStringLiteral("2"));
    EXPECT_TRUE(ShowInterestCalculator(nullptr, true, &result));
    EXPECT_EQ(result, QStringLiteral("3.5"));
    // The hook writes through its pointer unchecked, so it must be given a string even though this
    // caller passed none.
    EXPECT_TRUE(ShowCalculator()); // read-only use takes nothing back

    ok = false;
    result = QStringLiteral("kept");
    EXPECT_FALSE(ShowCalculator(nullptr, true, QStringLiteral("5"), &result));
    EXPECT_EQ(result, QStringLiteral("kept"));
    // The hooks refer to locals of this test and must not outlive it. No guard object does this
    // here, and an ASSERT that failed after the installation would return before this line.
    SetQoCalculatorHooks(old);
}

} // namespace
