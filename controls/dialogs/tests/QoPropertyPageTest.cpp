/*
 * Puts two copies of a small page into a tab widget and checks when a page sets its controls'
 * tooltips. A page is initialised when its tab is first shown, through OnInitDialog, which the
 * test page counts before passing on to the base class. The edit gets the text the page itself
 * returns from GetCtrlTip, the combos and the button fall back to default hints, and the label
 * stays without one.
 */
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CtrlTips.h"
#include "controls/dialogs/QoPropertyPage.h"
#include "controls/dialogs/QoWordCB.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A page with an edit the page explains, a plain combo, a phrase combo, a label and OK.
class CTestPage : public CQoPropertyPage {
public:
    CTestPage()
    {
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        combo = new QComboBox(this);
        phrases = new CQoWordCB(this);
        label = new QLabel(QStringLiteral("摘要："), this);
        ok = new QPushButton(QStringLiteral("确定"), this);
        SetCtrlId(edit, 1001);
        SetCtrlId(combo, 1002);
        SetCtrlId(phrases, 1003);
        SetCtrlId(ok, 1);
        for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo), static_cast<QWidget*>(phrases),
                           static_cast<QWidget*>(label), static_cast<QWidget*>(ok)})
            layout->addWidget(w);
    }
    QString GetCtrlTip(int ctrlId) override { return ctrlId == 1001 ? editTip : QString(); }
    void OnInitDialog() override
    {
        ++inits;
        // Read before the base call, so it holds the flag as it stands while initialisation runs:
        // the test expects 1 here and 0 once the sheet is shown.
        inInitDuringInit = IsInInit();
        CQoPropertyPage::OnInitDialog();
    }

    QLineEdit* edit;
    QComboBox* combo;
    CQoWordCB* phrases;
    QLabel* label;
    QPushButton* ok;
    QString editTip = QStringLiteral("请输入摘要。");
    int inits = 0;
    int inInitDuringInit = 0;
};

TEST(QoPropertyPage, APageGetsItsHintsOnceWhenItsTabIsFirstShown)
{
    QTabWidget sheet;
    auto* first = new CTestPage;
    auto* second = new CTestPage;
    sheet.addTab(first, QStringLiteral("常规"));
    sheet.addTab(second, QStringLiteral("栏目"));
    sheet.show();

    // Showing the sheet shows its current tab alone, so the second page must still have no init
    // and no tooltips.
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(first->inInitDuringInit, 1);
    EXPECT_EQ(first->IsInInit(), 0);
    EXPECT_EQ(first->edit->toolTip(), "请输入摘要。");
    EXPECT_EQ(first->combo->toolTip(), GetDefaultCtrlTip(first->combo));
    EXPECT_EQ(first->phrases->toolTip(), PhraseComboDefaultTip());
    EXPECT_EQ(first->ok->toolTip(), GetDefaultCtrlTip(first->ok));
    EXPECT_TRUE(first->label->toolTip().isEmpty());
    EXPECT_EQ(second->inits, 0);
    EXPECT_TRUE(second->edit->toolTip().isEmpty());

    // The second tab is shown twice and the first one again, yet both counters must stay at 1.
    sheet.setCurrentIndex(1);
    sheet.setCurrentIndex(0);
    sheet.setCurrentIndex(1);
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(first->inits, 1);
    EXPECT_EQ(second->edit->toolTip(), "请输入摘要。");

    // A refresh takes the page's current hints.
    second->editTip = QStringLiteral("请输入用途。");
    second->SetupToolTips(1);
    EXPECT_EQ(second->edit->toolTip(), "请输入用途。");
}

} // namespace
