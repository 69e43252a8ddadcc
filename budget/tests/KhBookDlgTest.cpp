/*
 * Checks the unit ledger's conditions dialog on its own, then through the document that asks it,
 * and last through the budget module's tree items and templates. The first tests work on a dialog
 * that is merely shown: they set its controls by id, call CheckAndAccept and read the accepted
 * values from its fields. Refusals gather in the fixture's told list, which is cleared where older
 * messages would blur a check. In the later tests the code under test opens the dialog, so a
 * handler has to fill it in and press OK.
 */
#include "BudgetRecordFixture.h"

#include "budget/KhBookDlg.h"
#include "budget/KhBookDoc.h"
#include "budget/ZbBookDlg.h"
#include "budget/ZbDataType.h"
#include "budget/ZbMxbDlg.h"
#include "budget/ZbMxbDoc.h"
#include "documents/DocTemplate.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

// The unit ledger dialog on unit 01: groups E (功能分类) and F (经济分类) of the 财政支出功能类
// kind, budget units 001 (with 00101 under it) and 002 of group C.
class KhBookDlgTest : public LedgerDlgTest<CKhBookDlg> {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        // A fatal failure or a skip in the base SetUp leaves only that function, so it has to be
        // tested here before the data is written.
        if (HasFatalFailure() || IsSkipped())
            return;
        group(2, "预算单位", 5);
        group(4, "功能分类", 5);
        group(5, "经济分类", 5);
        // The third argument is the parent's code: 00101 hangs under 001, which makes 001 a parent
        // that the dialog must refuse, while 00101 and 002 are leaves.
        groupSubject(2, "001", "", "财政局");
        groupSubject(2, "00101", "001", "国库科");
        groupSubject(2, "002", "", "教育局");
        answerDialogs();
    }
    // The fields are set before show(), so the controls start from them: row group 4 appears as
    // "E.功能分类". show() returns at once, and the test owns the dialog and drives it itself.
    std::unique_ptr<CKhBookDlg> shown(int rowGroup = 4, int columnGroup = 5)
    {
        auto dlg = std::make_unique<CKhBookDlg>(&unit, &db);
        dlg->nRowGroup = rowGroup;
        dlg->nColumnGroup = columnGroup;
        dlg->m_period.year = QStringLiteral("2023");
        dlg->m_period.month = QStringLiteral("06");
        dlg->show();
        return dlg;
    }
    // Enters the code as typed text instead of choosing a list entry, so a code that does not
    // exist, such as 009, can be tried too.
    static void pick(QWidget* dlg, const QString& budgetUnit)
    {
        ctrl<CQosetCob>(dlg, CKhBookDlg::IdUnit)->setEditText(budgetUnit);
    }
};

TEST_P(KhBookDlgTest, GroupsMustDifferAndBeChosen)
{
    auto dlg = shown();
    ASSERT_TRUE(dlg->IsPrepared());
    auto* rows = ctrl<QComboBox>(dlg.get(), CKhBookDlg::IdRowGroup);
    auto* columns = ctrl<QComboBox>(dlg.get(), CKhBookDlg::IdColumnGroup);
    EXPECT_EQ(rows->currentText(), "E.功能分类");
    EXPECT_EQ(columns->currentText(), "F.经济分类");
    EXPECT_EQ(columns->count(), 2) << "groups below 4 are never offered";
    // A valid leaf unit is entered first, so the refusals below can come from the groups alone.
    pick(dlg.get(), QStringLiteral("002"));

    // Both lists offer the same groups in the same order, so equal indexes mean the same group.
    columns->setCurrentIndex(rows->currentIndex());
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    rows->setCurrentIndex(-1);
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    rows->setCurrentIndex(0);
    columns->setCurrentIndex(-1);
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    // told is not cleared between the three attempts, so this checks their order as well as that
    // each refusal gives exactly one message.
    EXPECT_EQ(told.join(u'|'), "行、栏不能选择同一个科目组|没有选择行引导科目的组|没有选择金额栏科目的组");

    columns->setCurrentIndex(1);
    told.clear();
    EXPECT_EQ(dlg->CheckAndAccept(), 1) << told.join(u'|').toStdString();
    // The fields receive group numbers, not list positions: index 0 gives 4 and index 1 gives 5.
    EXPECT_EQ(dlg->nRowGroup, 4);
    EXPECT_EQ(dlg->nColumnGroup, 5);
}

TEST_P(KhBookDlgTest, BudgetUnitMustBeALeafAndLevelReadsItsNumber)
{
    auto dlg = shown();
    auto* levels = ctrl<QComboBox>(dlg.get(), CKhBookDlg::IdLevel);
    EXPECT_EQ(levels->count(), 5);
    EXPECT_EQ(levels->currentText(), "") << "no level given";

    // Empty, missing and parent codes are refused, each with the code table's own message.
    for (const char* code : {"", "009", "001"}) {
        told.clear();
        pick(dlg.get(), QString::fromLatin1(code));
        EXPECT_EQ(dlg->CheckAndAccept(), 0) << code;
        EXPECT_EQ(told.size(), 1) << code;
        EXPECT_FALSE(told.value(0).isEmpty()) << code;
    }
    // The last code tried was 001, so told still holds the message about the parent.
    EXPECT_TRUE(told.value(0).contains(QStringLiteral("001"))) << told.value(0).toStdString();

    // A failed check refuses quietly: its error was the connection's to tell.
    told.clear();
    // 00101 is an acceptable leaf, so only the failing statements can cause the refusal. With the
    // connection's own messages switched off, an empty told shows that the dialog adds none.
    pick(dlg.get(), QStringLiteral("00101"));
    CQodbs::SetStatementFault([](const QString&) { return true; });
    db.SetShowErrors(false);
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    // The fault hook is static and not tied to this connection; left in place it would make later
    // statements fail as well.
    CQodbs::SetStatementFault(nullptr);
    db.SetShowErrors(true);
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();

    const struct {
        int index;
        int level;
    } cases[] = {{0, -1}, {2, 2}, {4, 4}};
    // The blank first entry stands for no level and reads -1; the others read their own number, so
    // index 2 gives 2. Unit 00101 is still entered from above, which lets every case pass the
    // check.
    for (const auto& c : cases) {
        levels->setCurrentIndex(c.index);
        ASSERT_EQ(dlg->CheckAndAccept(), 1) << told.join(u'|').toStdString();
        EXPECT_EQ(dlg->nLevel, c.level) << c.index;
    }
    EXPECT_EQ(dlg->sBudgetUnit, "00101");
}

TEST_P(KhBookDlgTest, LedgerTakesTheChosenConditions)
{
    auto doc = std::make_unique<CKhBookDoc>();
    doc->Request().number = 334;
    doc->SetDb(&db);
    doc->SetUnit(unit);
    // In order: period, row group, column group, level, total, drop empty columns, budget unit.
    // InitDefaults reads them into the fields, so the list has to be set before it.
    doc->Conditions() = {"202306", "4", "5", "2", "0", "1", "002"};
    doc->InitDefaults();
    EXPECT_EQ(doc->AskConditions(0), 0) << "without asking nothing opens";

    // Runs on the dialog that AskConditions opens. It first checks that the stored conditions
    // reached the controls, then changes total, level and unit. It captures nothing and can call
    // pick because that is static.
    answer = [](CKhBookDlg& dlg) {
        EXPECT_EQ(ctrl<QComboBox>(&dlg, CKhBookDlg::IdLevel)->currentText(), "2 级");
        EXPECT_EQ(ctrl<CQosetCob>(&dlg, CKhBookDlg::IdUnit)->GetTypedCode(), "002");
        EXPECT_TRUE(ctrl<QCheckBox>(&dlg, CKhBookDlg::IdDropEmpty)->isChecked());
        ctrl<QCheckBox>(&dlg, CKhBookDlg::IdTotal)->setChecked(true);
        ctrl<QComboBox>(&dlg, CKhBookDlg::IdLevel)->setCurrentIndex(0);
        pick(&dlg, QStringLiteral("00101"));
        dlg.OnOK();
    };
    ASSERT_EQ(doc->AskConditions(1), 1) << told.join(u'|').toStdString();
    // The period and both groups were not touched by the handler and keep their stored values;
    // level, total and unit come from the dialog.
    EXPECT_EQ(doc->sPeriod, "202306");
    EXPECT_EQ(doc->nGroup, 4);
    EXPECT_EQ(doc->nColumnGroup, 5);
    EXPECT_EQ(doc->nLevel, -1);
    EXPECT_EQ(doc->bTotal, 1);
    EXPECT_EQ(doc->sBudgetUnit, "00101");

    // No group a ledger can take its columns from: the dialog closes itself and nothing opens.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + CQoPrj().GetTableName(QoAccountGroups)));
    told.clear();
    EXPECT_EQ(doc->AskConditions(1), 0);
    EXPECT_EQ(told.join(u'|'), kNoExpenseGroupMessage);
}

// The function tree opens the unit ledger and the indicator search: their dialog is asked,
// OK loads the rows, cancel opens nothing.
TEST_P(KhBookDlgTest, TreeItemsOpenTheUnitLedgerAndTheSearch)
{
    SignInToApplication();
    // The qualified name reaches the helper function, since plain unit is the fixture's unit
    // object.
    VoucherTest::unit(QStringLiteral("01"), QStringLiteral("本级"));
    groupSubject(4, "01", "", "一般公共服务");
    groupSubject(5, "30101", "", "基本工资");
    // The record must fall within what the runner below chooses: March lies before the closing
    // month 12 of 2023, and its group 2 code 002 is the budget unit picked.
    CYsZb r = zb(QStringLiteral("01"), QStringLiteral("202303"), QStringLiteral("B0001"), QStringLiteral("3101"), 10);
    aux(r, 4, QStringLiteral("01"));
    aux(r, 5, QStringLiteral("30101"));
    aux(r, 2, QStringLiteral("002"));
    store(r);

    CZbDataType module;
    module.RegisterTemplates();
    module.DefineTreeItems();
    bool accept = false;
    QStringList shownTitles;
    // Takes the place of the modal loop. It reads accept by reference, so the loop below can
    // switch between cancel and OK without installing another runner.
    SetQoDialogRunner([&](QDialog* d) {
        d->show();
        QCoreApplication::processEvents();
        shownTitles << d->windowTitle();
        // The cast to int gives both returns one type, which the lambda's deduced return type
        // requires.
        if (!accept)
            return int(QDialog::Rejected);
        if (auto* ledger = dynamic_cast<CKhBookDlg*>(d)) {
            // The entry is found by its beginning, so any words after the number do not matter.
            if (auto* year = ctrl<QComboBox>(ledger, 2004))
                year->setCurrentIndex(year->findText(QStringLiteral("2023"), Qt::MatchStartsWith));
            if (auto* month = ctrl<QComboBox>(ledger, 2005))
                month->setCurrentIndex(month->findText(QStringLiteral("12"), Qt::MatchStartsWith));
            // No unit selector in the test: the unit is set as the selector would.
            ledger->SetUnitCode(QStringLiteral("01"));
            // A first opening offers the first group for both: the columns need another.
            ctrl<QComboBox>(ledger, CKhBookDlg::IdColumnGroup)->setCurrentIndex(1);
            pick(ledger, QStringLiteral("002"));
            ledger->OnOK();
        } else if (auto* search = dynamic_cast<CZbMxbDlg*>(d)) {
            if (auto* year = ctrl<QComboBox>(search, 2004))
                year->setCurrentIndex(year->findText(QStringLiteral("2023"), Qt::MatchStartsWith));
            search->SetUnitCode(QStringLiteral("01"));
            search->OnOK();
        }
        // Returns the dialog's own result and not a fixed Accepted, so that a refused OK shows up
        // as a document that did not open.
        return d->result();
    });
    for (const char* caption : {"单位指标账", "指标数据搜索"}) {
        SCOPED_TRACE(caption);
        const CQoOpenRequest* request = nullptr;
        for (const CQoOpenRequest& item : module.Items())
            if (item.caption == QString::fromUtf8(caption))
                request = &item;
        ASSERT_NE(request, nullptr);
        EXPECT_TRUE(module.IsItemAvailable(*request));
        CQoDocTemplate* docTemplate = FindTemplate(request->key);
        ASSERT_NE(docTemplate, nullptr);
        // Cancel comes first and must yield no document; the same request is then opened again
        // with OK.
        accept = false;
        EXPECT_EQ(docTemplate->OpenForRequest(*request, 1, true, nullptr), nullptr);
        accept = true;
        auto* doc = dynamic_cast<CQoDoc*>(docTemplate->OpenForRequest(*request, 1, true, nullptr));
        ASSERT_NE(doc, nullptr) << told.join(u'|').toStdString();
        bool found = false;
        // The number is looked for in every cell, because the ledger and the search need not have
        // it in the same column.
        for (const QStringList& row : doc->Rows())
            found = found || row.contains(QStringLiteral("B0001"));
        EXPECT_TRUE(found) << told.join(u'|').toStdString();
        doc->OnCloseDocument();
    }
    // Two items, each opened once for cancel and once for OK, make four titles.
    EXPECT_EQ(shownTitles.join(u'|'), "打开单位指标账|打开单位指标账|指标数据搜索|指标数据搜索");
    ClearDocTemplates();
}

QOLT_ENGINE_SUITE(KhBookDlgTest);
