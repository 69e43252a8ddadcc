/*
 * Tests the condition handling, report columns and loaded rows of CZbMxbDoc, then the CZbMxbDlg
 * search dialog on the same data. Stored conditions are a list of strings that InitDefaults turns
 * into typed conditions and a selected group; BeforeLoad settles prjReport, the set of groups that
 * get columns, and that set decides the column layout and its form number. The fixture seeds one
 * unit with groups and budget items, so the expected strings in the tests follow from SetUp and
 * put(). The dialog tests reuse that fixture and replace the dialog runner, so that a callback can
 * fill in the controls while the dialog is open.
 */
#include "BudgetRecordFixture.h"

#include "budget/ZbMxb.h"
#include "budget/ZbMxbDlg.h"
#include "budget/ZbMxbDoc.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "views/ViewDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>

namespace {

// Writes one letter per group with a nonzero mode, in index order (0 gives A, 4 gives E), so a
// single string comparison checks the whole set. Different nonzero modes look the same here.
std::string heldGroups(const CQoPrj& p)
{
    QString out;
    for (int g = 0; g < kQoAuxGroups; ++g)
        if (p.GetAuxiliaryModeAt(g) != 0)
            out += QChar(u'A' + g);
    return out.toStdString();
}

} // namespace

TEST(ZbMxbDocConditions, ReadAndSavedInOrder)
{
    // Entries 7 and 8 of the stored list are the group and its subject code. The code survives a
    // round trip for group 5, is cleared for group 4, and is cleared when the group is not a
    // number, since no group is then selected.
    const struct {
        const char* group;
        const char* code;
        int selected;
        const char* kept;
    } cases[] = {{"5", "0101", 5, "0101"}, {"4", "0101", 4, ""} /* group 4's code is chosen anew */,
                 {"abc", "0101", -1, ""}, {"", "", -1, ""}};
    for (const auto& c : cases) {
        CZbMxbDoc doc;
        doc.Conditions() = {"202303", "22;31", "01", "001", "拨款", "财预", "x", c.group, c.code};
        doc.InitDefaults();
        EXPECT_EQ(doc.nSelectedGroup, c.selected) << c.group;
        // Entry 6 is "x", which does not parse, so the number becomes -1. SaveConditions writes
        // that back as "-1", which is why the last of the seven entries compared below differs
        // from the input.
        EXPECT_EQ(doc.conditions.GetLong(CYsZb::ColWordNumber), -1) << "no number";
        EXPECT_EQ(doc.conditions.GetStr(CCwBill::ColAccount), "22;31");
        EXPECT_EQ(doc.conditions.GetStr(CCwBill::ColAux0 + 2), "001");
        doc.SaveConditions();
        EXPECT_EQ(doc.Conditions().value(8), QString::fromLatin1(c.kept)) << c.group;
        EXPECT_EQ(doc.Conditions().mid(0, 7),
                  (QStringList{"202303", "22;31", "01", "001", "拨款", "财预", "-1"}));
    }
    // A short list: the missing entries are empty.
    CZbMxbDoc doc;
    // InitDefaults pads the list to MxbCondCount, so later reads by index stay in range, and the
    // absent group entry counts as no selection.
    doc.Conditions() = {"2023"};
    doc.InitDefaults();
    EXPECT_EQ(doc.Conditions().size(), CZbMxbDoc::MxbCondCount);
    EXPECT_EQ(doc.nSelectedGroup, -1);
}

// Unit 01 with groups A (业务部门), C (预算单位, kind 2), E (功能分类, kind 5), F (经济分类) and
// G (资金性质, kind 4); the reserve's items use F, the departments' budgets H.
class ZbMxbDocTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        BudgetRecordTest::SetUp();
        // A fatal failure or skip in the base SetUp returns from that function alone, so it has to
        // be checked here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        group(0, "业务部门", 0);
        group(2, "预算单位", 2);
        group(4, "功能分类", 5);
        group(5, "经济分类", 0);
        group(6, "资金性质", 4);
        group(7, "项目类别", 0);
        // The last argument names the groups an item uses. C, E and G are in no item, so where
        // they turn up in a report they come from their kinds 2, 5 and 4.
        item("2201", "", "AF");
        item("3101", "", "H");
        // 0101 hangs under 01, which gives the two-level name 一般公共服务/人大事务 that the row test
        // expects.
        groupSubject(4, "01", "", "一般公共服务");
        groupSubject(4, "0101", "01", "人大事务");
        groupSubject(2, "001", "", "财政局");
        groupSubject(0, "11", "", "预算科");
    }
    // Database, unit and conditions are set before InitDefaults. Callers read prjAvailable and
    // nSelectedGroup from the result straight away, without loading anything.
    std::unique_ptr<CZbMxbDoc> opened(const QStringList& conditions = {})
    {
        auto doc = std::make_unique<CZbMxbDoc>();
        doc->Request().number = 335;
        doc->SetDocKey(335);
        doc->SetDb(&db);
        doc->SetUnit(QStringLiteral("01"));
        doc->Conditions() = conditions;
        doc->InitDefaults();
        return doc;
    }
    // Runs the load steps in the order the document needs them. A failed ASSERT_TRUE leaves this
    // helper but not the calling test, which goes on to its own checks.
    void load(CZbMxbDoc& doc)
    {
        doc.BeforeLoad();
        ASSERT_TRUE(doc.LoadData());
        doc.FillBody(1);
        doc.AfterLoad();
    }
    // Joins the names of the shown columns in form order, so one comparison covers order, names
    // and visibility together.
    static std::string shownNames(const CQoFormList& form)
    {
        QStringList names;
        for (const CQoFormFormula& c : form.columns)
            if (c.IsShown())
                names << c.GetName();
        return names.join(u' ').toStdString();
    }
    // Stores one record with amount 10 and the number 财预7. Here kind carries the budget item's
    // code, such as 2201, and item carries the subject code of group 4, such as 0101. The period
    // is the first six characters of the day: 20230115 gives 202301.
    void put(const QString& number, const QString& day, const QString& kind, const QString& item,
             const QString& dept = QString())
    {
        CYsZb r = zb("01", day.left(6), number, kind, 10);
        r.GetStr(CCwBill::ColDate) = day;
        r.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
        r.GetLong(CYsZb::ColWordNumber) = 7;
        aux(r, 4, item);
        aux(r, 0, dept);
        store(r);
    }
};

TEST_P(ZbMxbDocTest, ColumnsFollowTheReportGroups)
{
    auto doc = opened();
    EXPECT_EQ(heldGroups(doc->prjAvailable), "ACEFGH") << "used by the items, and the kinds 2, 4 and 5";
    // No kind and no group chosen: every one of them has columns.
    doc->BeforeLoad();
    EXPECT_EQ(heldGroups(doc->prjReport), "ACEFGH");
    EXPECT_EQ(doc->GetFormNumber(), 1 + 4 + 16 + 32 + 64 + 128);

    // Replacing prjReport after BeforeLoad shows that the form number is computed from it on the
    // spot, one bit per group: without H, 245 - 128 = 117.
    doc->prjReport = CQoPrj();
    for (int g : {0, 2, 4, 5, 6})
        doc->prjReport.SetAuxiliaryMode(g, 1);
    EXPECT_EQ(doc->GetFormNumber(), 1 + 4 + 16 + 32 + 64);
    CQoFormList form;
    doc->DefineColumns(form);
    // C code and leaf name; the fixed columns; E (first) its code and levels 类 款 项; F (between)
    // code and leaf name; G (last) its full name; A its leaf name; the budget item's code and
    // business kind (its first level), which tell receipts from distributions; 金额.
    EXPECT_EQ(shownNames(form), "预算单位代码 预算单位名称 月日 单号 文号 摘要 功能分类代码 功能分类(类) 功能分类(款) "
                                "功能分类(项) 经济分类代码 经济分类名称 资金性质名称 业务部门名称 预算项目代码 "
                                "预算项目(类) 金额");
    // Counted over hidden columns as well; the list above shows just two of these seven.
    int itemColumns = 0;
    for (const CQoFormFormula& c : form.columns)
        if (c.GetName().startsWith(QStringLiteral("预算项目")))
            ++itemColumns;
    EXPECT_EQ(itemColumns, 7) << "the budget item's columns are there, hidden";
    EXPECT_EQ(form.columns.last().GetName(), "审核");
    EXPECT_FALSE(form.columns.last().IsShown());

    // One group: it is first and last at once.
    doc->prjReport = CQoPrj();
    // As the sole group, E shows its full name and its three levels, but no code column.
    doc->prjReport.SetAuxiliaryMode(4, 1);
    EXPECT_EQ(doc->GetFormNumber(), 16);
    doc->DefineColumns(form);
    EXPECT_EQ(shownNames(form),
              "月日 单号 文号 摘要 功能分类名称 功能分类(类) 功能分类(款) 功能分类(项) 预算项目代码 预算项目(类) 金额");
}

TEST_P(ZbMxbDocTest, SelectedGroupNarrowsTheReportGroups)
{
    // A group the items no longer use is dropped at load; the report groups stay.
    auto doc = opened({"2023", "", "", "", "", "", "-1", "8", "01"});
    // InitDefaults accepts group 8 as stored. It is BeforeLoad that compares it with the groups in
    // use and resets it to -1.
    EXPECT_EQ(doc->nSelectedGroup, 8);
    doc->BeforeLoad();
    EXPECT_EQ(doc->nSelectedGroup, -1);
    EXPECT_EQ(heldGroups(doc->prjReport), "ACEFGH");

    // The reserve's kind with group E chosen: the groups its items use (the budget items bring
    // the groups of kinds 4 and 5 along), of the groups of kind 2 only the chosen one.
    doc = opened({"2023", "22", "", "", "", "", "-1", "4", ""});
    // Kind 22 covers item 2201, which uses A and F, while E and G come with their kinds. H belongs
    // to 3101 alone and C is of kind 2 but not chosen, so both drop out: 1 + 16 + 32 + 64 = 113.
    doc->BeforeLoad();
    EXPECT_EQ(doc->nSelectedGroup, 4);
    EXPECT_EQ(heldGroups(doc->prjReport), "AEFG");
    EXPECT_EQ(doc->GetFormNumber(), 1 + 16 + 32 + 64);
}

TEST_P(ZbMxbDocTest, RowsCarryTheirItemAndDepartment)
{
    // The date condition is the year 2023, so the third record, from 2022, must not appear and two
    // rows remain.
    put("A0001", "20230115", "2201", "0101", "11");
    put("A0002", "20230220", "3101", "01");
    put("A0003", "20220220", "3101", "01");
    auto doc = opened({"2023", "", "", "", "", "", "-1", "4", ""});
    doc->prjReport = CQoPrj();
    doc->prjReport.SetAuxiliaryMode(4, 1);
    load(*doc);
    ASSERT_EQ(doc->RowCount(), 2);
    // 月日|单号|文号|摘要|功能分类名称|(类)|(款)|(项)|预算项目代码|(类)|金额, then the item and the
    // department.
    EXPECT_EQ(doc->Rows().at(0).join(u'|').toStdString(),
              "0115|A0001|财预7||一般公共服务/人大事务|一般公共服务|人大事务||2201|项目2201|10|2201|11");
    // Subject 01 is a top-level code, so the cells for 款 and 项 are empty. The trailing bar is the
    // department, which this record lacks.
    EXPECT_EQ(doc->Rows().at(1).join(u'|').toStdString(),
              "0220|A0002|财预7||一般公共服务|一般公共服务|||3101|项目3101|10|3101|");
    EXPECT_EQ(doc->FreezeMode(), 2);
    EXPECT_EQ(doc->FrozenColumns(), 2) << "the columns before 文号 stand still";
    doc->DefineVariables();
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_time")), "2023年");

    // The code of the chosen group narrows the rows and names the subject.
    doc->conditions.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("0101");
    // The same document is loaded again with a narrower condition; just the 0101 record is left.
    // The variables are defined anew afterwards, because they take their text from the conditions.
    load(*doc);
    EXPECT_EQ(doc->RowCount(), 1);
    doc->DefineVariables();
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_km")), "0101 人大事务");
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_kh")), "");
    // No load follows this change: DefineVariables alone is enough for the budget unit to appear
    // in the text.
    doc->conditions.GetStr(CCwBill::ColAux0 + 2) = QStringLiteral("001");
    doc->DefineVariables();
    EXPECT_EQ(doc->ExpandVariables(QStringLiteral("#zb_kh")), "001 财政局");
}

// Each combination of groups keeps its own layout; the frozen columns follow it.
TEST_P(ZbMxbDocTest, LayoutIsKeptPerGroupCombination)
{
    put("A0001", "20230115", "2201", "0101");
    auto doc = opened({"2023", "", "", "", "", "", "-1", "4", ""});
    doc->BeforeLoad();
    // With no kind given and group 4 chosen, the report holds E alone, so the form number is 1 <<
    // 4 = 16. The layout below is saved under that same number, which is how the load finds it.
    ASSERT_EQ(doc->GetFormNumber(), 16);
    // 摘要 first, 文号 hidden.
    CQoFormList stored(&db, 335, 335);
    doc->DefineColumns(stored);
    int summary = -1;
    for (int i = 0; i < stored.columns.size(); ++i) {
        // Putting the column's own identifier into its ColType is what hides 文号 in the stored
        // layout.
        if (stored.columns[i].Identifier() == ZbMxbWord)
            stored.columns[i].GetLong(CQoFormFormula::ColType) = ZbMxbWord;
        if (stored.columns[i].Identifier() == ZbMxbSummary)
            summary = i;
    }
    // The move below needs a valid index, so the test stops here if 摘要 was not found.
    ASSERT_GE(summary, 0);
    stored.columns.move(summary, 0);
    ASSERT_TRUE(stored.SaveColumns(16)) << error().toStdString();

    load(*doc);
    EXPECT_EQ(doc->ShownColumnIndex(ZbMxbWord), -1);
    EXPECT_EQ(doc->ShownColumnIndex(ZbMxbSummary), 0);
    EXPECT_EQ(doc->FrozenColumns(), 0) << "frozen before 摘要 when 文号 is hidden";

    // Another combination keeps the default layout.
    doc = opened({"2023", "", "", "", "", "", "-1", "-1", ""});
    load(*doc);
    // 245 is the sum for A, C, E, F, G and H. The layout saved under 16 does not apply, so 文号 is
    // back at its default place.
    EXPECT_EQ(doc->GetFormNumber(), 245);
    EXPECT_EQ(doc->ShownColumnIndex(ZbMxbWord), 4) << "after the budget unit's code and name, 月日 and 单号";
    EXPECT_EQ(doc->FrozenColumns(), 4);
}

TEST_P(ZbMxbDocTest, FailedQueryIsToldAndLeavesTheBodyEmpty)
{
    put("A0001", "20230115", "2201", "0101");
    for (bool shows : {true, false}) {
        told.clear();
        db.SetShowErrors(shows);
        auto doc = opened({"2023"});
        // Set after opened(), so the statements run while opening are unaffected. The hook is
        // static and outlives the document, so it is cleared before the assertions, one of which
        // can leave the test early.
        CQodbs::SetStatementFault([](const QString& sql) { return sql.contains(QLatin1String(" As C0,")); });
        load(*doc);
        CQodbs::SetStatementFault(nullptr);
        ASSERT_EQ(doc->RowCount(), 1) << "a blank row";
        EXPECT_EQ(doc->Rows().at(0).join(QString()), "");
        // The failure is reported exactly once whether or not the database shows errors itself;
        // told is emptied at the start of each pass for this count.
        EXPECT_EQ(told.size(), 1) << shows;
    }
}

// The search dialog on the same data file.
class ZbMxbDlgTest : public ZbMxbDocTest {
protected:
    void SetUp() override
    {
        ZbMxbDocTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Shows the dialog without blocking, lets events run, hands a CZbMxbDlg to answer if one
        // is set, and returns the dialog's result. The lambda captures this, so TearDown has to
        // put the previous runner back before the fixture goes away.
        previousRunner = SetQoDialogRunner([this](QDialog* d) {
            d->show();
            QCoreApplication::processEvents();
            if (auto* dlg = dynamic_cast<CZbMxbDlg*>(d); dlg && answer)
                answer(*dlg);
            QCoreApplication::processEvents();
            return d->result();
        });
    }
    void TearDown() override
    {
        SetQoDialogRunner(previousRunner);
        ZbMxbDocTest::TearDown();
    }
    // Hands the document's state to the dialog before show(). The dialog gets a pointer to unit,
    // which is a fixture member so that it outlives the returned dialog.
    std::unique_ptr<CZbMxbDlg> shown(const CZbMxbDoc& doc)
    {
        auto dlg = std::make_unique<CZbMxbDlg>(&unit, &db);
        dlg->prjAvailable = doc.prjAvailable;
        dlg->groupList = doc.groupList;
        dlg->conditions = doc.conditions;
        dlg->nSelectedGroup = doc.nSelectedGroup;
        dlg->show();
        return dlg;
    }
    // Gives null when the control with this id is not a W, so the type asked for has to match the
    // id.
    template <typename W>
    static W* ctrl(QWidget* dlg, int id)
    {
        return qobject_cast<W*>(FindCtrl(dlg, id));
    }
    // The first entry is blank, hence the leading bar in the expected strings.
    static QString entries(QWidget* dlg)
    {
        auto* combo = ctrl<QComboBox>(dlg, CZbMxbDlg::IdCategory);
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out.join(u'|');
    }
    // Boxes change one after another, so the dialog passes through intermediate sets. Going from
    // 22 to 31 first unticks 22, which for a moment means all kinds.
    static void tick(QWidget* dlg, const QStringList& codes)
    {
        auto* list = ctrl<QListWidget>(dlg, CZbMxbDlg::IdKinds);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(codes.contains(list->item(i)->data(Qt::UserRole).toString()) ? Qt::Checked
                                                                                                   : Qt::Unchecked);
    }

    QString unit = QStringLiteral("01");
    QoDialogRunner previousRunner;
    std::function<void(CZbMxbDlg&)> answer;
};

TEST_P(ZbMxbDlgTest, KindsDecideTheGroupsOffered)
{
    auto doc = opened({"2023", "22"});
    auto dlg = shown(*doc);
    auto* list = ctrl<QListWidget>(dlg.get(), CZbMxbDlg::IdKinds);
    ASSERT_EQ(list->count(), 6);
    QStringList ticked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << list->item(i)->data(Qt::UserRole).toString();
    EXPECT_EQ(ticked.join(u';'), "22");
    EXPECT_EQ(entries(dlg.get()), "|E.功能分类|F.经济分类|G.资金性质") << "the reserve's items use F; E and G by their kinds";

    // Every kind unticked: all kinds, every group the budget items use.
    tick(dlg.get(), {});
    EXPECT_EQ(dlg->conditions.GetStr(CCwBill::ColAccount), "");
    EXPECT_EQ(entries(dlg.get()), "|E.功能分类|F.经济分类|G.资金性质|H.项目类别");

    // A choice stays while the kinds end as they were.
    auto* category = ctrl<QComboBox>(dlg.get(), CZbMxbDlg::IdCategory);
    // After the blank entry and E, index 2 is F, which is group 5. Setting the index in code does
    // not close a popup, so the handler is called by hand.
    category->setCurrentIndex(2);
    dlg->OnCategoryCloseUp();
    EXPECT_EQ(dlg->nSelectedGroup, 5);
    tick(dlg.get(), {"22"});
    EXPECT_EQ(entries(dlg.get()), "|E.功能分类|F.经济分类|G.资金性质");
    EXPECT_EQ(category->currentText(), "F.经济分类");
    tick(dlg.get(), {});
    EXPECT_EQ(entries(dlg.get()), "|E.功能分类|F.经济分类|G.资金性质|H.项目类别");
    EXPECT_EQ(category->currentText(), "F.经济分类");
    // Kinds whose items do not use the chosen group drop the choice.
    tick(dlg.get(), {"31"});
    EXPECT_EQ(dlg->nSelectedGroup, -1);
    // Ticking all kinds off again does not bring the dropped choice back, so F is picked once more
    // for the subject checks.
    tick(dlg.get(), {});
    category->setCurrentIndex(2);
    dlg->OnCategoryCloseUp();

    // No 科目类别: no subject to pick.
    auto* subject = ctrl<CQosetCob>(dlg.get(), CZbMxbDlg::IdSubject);
    EXPECT_TRUE(subject->isEnabled());
    // The subject list follows the selected group: group 5 gives table QoAccountSubjects + 5.
    EXPECT_EQ(subject->TableType(), QoAccountSubjects + 5);
    category->setCurrentIndex(0);
    dlg->OnCategoryCloseUp();
    EXPECT_EQ(dlg->nSelectedGroup, -1);
    EXPECT_FALSE(subject->isEnabled());
}

TEST_P(ZbMxbDlgTest, RowsOfUnusedGroupsAreHidden)
{
    auto doc = opened();
    // The department row belongs to group 0 and the budget unit row to group 2, so clearing group
    // 0 may hide just the first.
    doc->prjAvailable.SetAuxiliaryMode(0, 0);
    auto dlg = shown(*doc);
    EXPECT_TRUE(ctrl<CQosetCob>(dlg.get(), CZbMxbDlg::IdDepartment)->isHidden());
    EXPECT_FALSE(ctrl<CQosetCob>(dlg.get(), CZbMxbDlg::IdDepartment)->isEnabled());
    EXPECT_FALSE(ctrl<CQosetCob>(dlg.get(), CZbMxbDlg::IdBudgetUnit)->isHidden());
}

TEST_P(ZbMxbDlgTest, SearchTakesTheChosenConditions)
{
    auto doc = opened({"20230315", "", "", "", "", "", "-1", "-1", ""});
    EXPECT_EQ(doc->AskConditions(0), 0) << "without asking nothing opens";
    answer = [](CZbMxbDlg& dlg) {
        // The dialog opens with the stored date 20230315, so the day box starts at 15.
        EXPECT_EQ(ctrl<QComboBox>(&dlg, 2006)->currentText().left(2), "15");
        // A whole year: month and day left empty.
        ctrl<QComboBox>(&dlg, 2005)->setCurrentIndex(0);
        dlg.OnPeriodComboChanged(2005);
        ctrl<QComboBox>(&dlg, 2006)->setCurrentIndex(0);
        // A number without its word is dropped.
        ctrl<QLineEdit>(&dlg, CZbMxbDlg::IdNumber)->setText(QStringLiteral("12"));
        // A percent sign and a quote both mean something in SQL; the text has to come back from
        // the dialog unchanged.
        ctrl<QComboBox>(&dlg, CZbMxbDlg::IdSummary)->setEditText(QStringLiteral("5%'"));
        tick(&dlg, {"22", "31"});
        auto* category = ctrl<QComboBox>(&dlg, CZbMxbDlg::IdCategory);
        // Looked up by text because the entries depend on the kinds ticked just before. The
        // subject is entered last, since its list depends on this choice.
        category->setCurrentIndex(category->findText(QStringLiteral("E.功能分类")));
        dlg.OnCategoryCloseUp();
        ctrl<CQosetCob>(&dlg, CZbMxbDlg::IdSubject)->setEditText(QStringLiteral("0101"));
        dlg.OnOK();
    };
    ASSERT_EQ(doc->AskConditions(1), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(doc->conditions.GetStr(CCwBill::ColDate), "2023");
    EXPECT_EQ(doc->conditions.GetLong(CYsZb::ColWordNumber), -1);
    EXPECT_EQ(doc->conditions.GetStr(CCwBill::ColSummary), "5%'");
    EXPECT_EQ(doc->conditions.GetStr(CCwBill::ColAccount), "22;31");
    EXPECT_EQ(doc->nSelectedGroup, 4);
    EXPECT_EQ(doc->conditions.GetStr(CCwBill::ColAux0 + 4), "0101");
    EXPECT_EQ(heldGroups(doc->prjReport), "ACEFGH") << "the groups of the kinds, before the load narrows them";

    // The group-4 code filters this search but is not kept for the next.
    doc->SaveConditions();
    EXPECT_EQ(doc->Conditions().value(7), "4");
    EXPECT_EQ(doc->Conditions().value(8), "");
}

// TEST_P bodies run only for instantiated suites, and a derived fixture does not inherit its
// base's instantiation, so each of the two has its own line.
QOLT_ENGINE_SUITE(ZbMxbDocTest);
QOLT_ENGINE_SUITE(ZbMxbDlgTest);
