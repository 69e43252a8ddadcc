/*
 * Checks the building blocks a source converter is put together from: coding, amount, operator,
 * class, account and opening-balance steps. The pure rules are called directly on small tables of
 * input and expected result. The steps that write run as the converter of a real conversion of
 * 2022, so they meet the modules' own tables and first rows, and a step's failure is passed up as
 * false. What they wrote is read back through db once that run is over. Results that a step only
 * returns are carried out of the converter in variables captured by reference, which must
 * therefore be declared before the run.
 */
#include "importers/ConversionRun.h"
#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/ConversionModules.h"
#include "importers/tests/ConvertedYearChecks.h"
#include "exchange/ConversionSteps.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/CQoList.h"
#include "ledger/CCwBill.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "sysadmin/GlDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// The rule is all or nothing: one code that is empty or holds a letter gets the whole list
// renumbered by position, the good codes too. So "01", "B2", "03" become 01, 02, 03, where the new
// 03 equals the old one only by its place.
TEST(ConversionStepsTest, ItemCodesAreKeptOnlyWhenAllAreDigits)
{
    const struct {
        QStringList source;
        QStringList expected;
    } cases[] = {
        {{"001", "002", "010"}, {"001", "002", "010"}},
        {{"A1", "B2"}, {"01", "02"}},
        {{"01", "B2", "03"}, {"01", "02", "03"}},
        // An empty code would give an item nobody can name.
        {{"01", ""}, {"01", "02"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertedItemCodes(c.source), c.expected) << c.source.join(u',').toStdString();

    // The width follows the size of the list: two digits do for the short lists above, while a
    // hundred items need three, from the first one on. With two digits the hundredth would be
    // "100", which begins with the tenth's "10", and codes here nest by prefix.
    QStringList hundred;
    for (int n = 0; n < 100; ++n)
        hundred << QStringLiteral("X%1").arg(n);
    const QStringList codes = ConvertedItemCodes(hundred);
    EXPECT_EQ(codes.first(), QStringLiteral("001"));
    EXPECT_EQ(codes.last(), QStringLiteral("100"));
}

TEST(ConversionStepsTest, OpeningsAndLineAmounts)
{
    // One figure of the three is enough for a row, and its sign does not matter: -0.002 counts,
    // while 0.0005 is taken for zero. The limit lies somewhere between those two sizes, so
    // rounding dust from a source makes no opening.
    const struct {
        double amount, quantity, foreign;
        bool written;
    } openings[] = {
        {0, 5, 0, true}, {0.0005, 0, 0, false}, {-0.002, 0, 0, true}, {0, 0, -0.5, true}, {0, 0, 0, false},
    };
    for (const auto& o : openings)
        EXPECT_EQ(IsOpeningWorthWriting(o.amount, o.quantity, o.foreign), o.written)
            << o.amount << ' ' << o.quantity << ' ' << o.foreign;

    // Direction is 1 for a debit and -1 for a credit. A negative figure stays on its own side
    // instead of turning into a positive one opposite. Dust on the other side does not decide the
    // direction but is still netted: debit 0.0005 against credit 20 gives -1 and 20 - 0.0005 =
    // 19.9995.
    const struct {
        double debit, credit;
        int direction;
        double amount;
    } lines[] = {
        {0.5, 0, 1, 0.5}, {0, 100, -1, 100}, {-30, 0, 1, -30}, {0.0005, 20, -1, 19.9995}, {0, -40, -1, -40},
    };
    for (const auto& l : lines) {
        // Zero is neither direction, so a call that left its results unset would fail the
        // comparison.
        int direction = 0;
        double amount = 0;
        ConvertLineAmount(l.debit, l.credit, direction, amount);
        EXPECT_EQ(direction, l.direction) << l.debit << ' ' << l.credit;
        EXPECT_DOUBLE_EQ(amount, l.amount) << l.debit << ' ' << l.credit;
    }
}

namespace {

// The conversion steps written into a new file of 2022, made with the real modules' tables and
// first rows.
class ConversionStepsFileTest : public AccessImporterTest {
protected:
    // Converts 2022 with the converter and opens the new file.
    void convert(const QoYearConverter& converter) { AccessImporterTest::convert(2022, converter); }
};

} // namespace

TEST_F(ConversionStepsFileTest, UnitNameAndOperatorsGoIntoTheNewFile)
{
    CCwChgOperators written;
    // The blank name and the second 张三 use up no code, so the three names left are numbered
    // without gaps: 101, 102, 103.
    convert([&written](CQodbs* target, int, QStringList&) {
        // A name with an apostrophe, longer than the column takes.
        return WriteConvertedUnitName(target, QStringLiteral("O'Neil 单位") + QString(40, u'甲'),
                                      QStringLiteral("/data/kis/单位乙.AIS")) &&
               WriteConvertedOperators(target,
                                       {QStringLiteral("张三"), QStringLiteral(" "), QStringLiteral("李四"),
                                        QStringLiteral("张三"), QStringLiteral("王五")},
                                       written);
    });
    // The name is cut to 40 characters, not refused: "O'Neil 单位" takes 9 of them, which leaves
    // room for 31 of the 40 added. The apostrophe must arrive as a single character.
    EXPECT_EQ(db.GetText(QStringLiteral("NA From SysTab")), (QStringLiteral("O'Neil 单位") + QString(40, u'甲')).left(40));
    // The first name took 101, so the run has no administrator of its own to add.
    EXPECT_EQ(ConvertedOperators(db), (QStringList{QStringLiteral("101 张三"), QStringLiteral("102 李四"), QStringLiteral("103 王五")}));
    EXPECT_EQ(written.CodeOf(QStringLiteral("李四")), QStringLiteral("102"));
    // A name that was not written gives an empty code, never somebody else's.
    EXPECT_EQ(written.CodeOf(QStringLiteral("赵六")), QString());
}

TEST_F(ConversionStepsFileTest, NoNamesLeaveOnlyTheAdministratorTheRunAdds)
{
    CCwChgOperators written;
    // A unit name of blanks counts as none, and the source file's base name stands in for it. The
    // path is in the Windows form, so the backslash has to be taken as a separator on other
    // platforms too.
    convert([&written](CQodbs* target, int, QStringList&) {
        return WriteConvertedUnitName(target, QStringLiteral("  "), QStringLiteral("C:\\账套\\单位乙.AIS")) &&
               WriteConvertedOperators(target, {}, written);
    });
    EXPECT_EQ(db.GetText(QStringLiteral("NA From SysTab")), QStringLiteral("单位乙"));
    EXPECT_EQ(ConvertedOperators(db), QStringList{QStringLiteral("101 管理员")});
}

// The renumbering a converter does after its vouchers: each move takes the group's items, the
// accounts' modes and the books' item columns along, so a later move may take the number an
// earlier one freed; the fixed groups get their own names back at the end.
TEST_F(ConversionStepsFileTest, GroupsMoveWithTheirItemsModesAndBookColumns)
{
    convert([](CQodbs* target, int, QStringList&) {
        // The source's own class starts out as group 06, outside the numbers 00 to 03 that the
        // fixed groups take, and is moved among them below.
        CQoPrj project;
        project.SetCode(QStringLiteral("06"));
        project.SetName(QStringLiteral("项目"));
        project.SetInt(CQoPrj::ColDirection, 1);
        if (CQordsSql::Insert(project, target, QoAccountGroups) != 1)
            return false;
        // A group's items are a chart of their own, numbered QoAccountSubjects plus the group.
        for (const auto& [group, code, name] : {std::tuple{2, "01", "供应商甲"}, std::tuple{1, "07", "张三"},
                                                std::tuple{6, "A1", "工程甲"}}) {
            CQoPrj item;
            item.SetCode(QString::fromUtf8(code));
            item.SetName(QString::fromUtf8(name));
            item.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(item, target, QoAccountSubjects + group) != 1)
                return false;
        }
        CQoPrj account;
        account.SetCode(QStringLiteral("1001"));
        account.SetName(QStringLiteral("库存现金"));
        account.SetInt(CQoPrj::ColDirection, 1);
        // The account carries groups 2 and 6 only, which the moves should turn into 0 and 3.
        account.SetAuxiliaryMode(2, 1);
        account.SetAuxiliaryMode(6, 1);
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
            return false;
        if (!target->Execute(QStringLiteral("Insert Into CWBOOK1 (T,TT,KNO,K1,K2,K6,MY,F) "
                                            "Values ('20220105','202201','1001','07','01','A1',5,1)")))
            return false;
        // The order matters, as each move needs a number that is already free: 2 goes to 0, then 1
        // into 2, 3 into 1 and 6 into 3. Moving 1 first would put the staff among the items still
        // in 2. For the book row this means K2 '01' ends in K0, K1 '07' in K2, the empty K3 in K1
        // and K6 'A1' in K3.
        for (const auto& [from, to] : {std::pair{2, 0}, std::pair{1, 2}, std::pair{3, 1}, std::pair{6, 3}}) {
            if (!MoveAuxiliaryGroup(target, from, to, QString()))
                return false;
        }
        // A group that is not there moves nothing.
        return MoveAuxiliaryGroup(target, 9, 4, QStringLiteral("其它")) && CQoPrj().InstallFixedGroups(target, true);
    });

    // The group that came from 06 now bears the fixed name of 03, 应收单位, and not 项目. No 04 is
    // listed, so the move from the absent group 9 did not create its target.
    QStringList groups[2];
    db.QueryColumns(QStringLiteral("Select KNO, NA From CWPRG_FZ_GRP Order By KNO"), groups, 2);
    EXPECT_EQ(groups[0], (QStringList{"00", "01", "02", "03"}));
    EXPECT_EQ(groups[1], (QStringList{"部门", "职员", "应付单位", "应收单位"}));
    EXPECT_EQ(db.GetText(QStringLiteral("NA From CWPRG_FZ0 Where KNO='01'")), QStringLiteral("供应商甲"));
    EXPECT_EQ(db.GetText(QStringLiteral("NA From CWPRG_FZ2 Where KNO='07'")), QStringLiteral("张三"));
    EXPECT_EQ(db.GetText(QStringLiteral("NA From CWPRG_FZ3 Where KNO='A1'")), QStringLiteral("工程甲"));
    // The items are moved, not copied: none stays behind under the old number.
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CWPRG_FZ6")), 0);

    CQoPrj account;
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1001"), 0), 1);
    // Modes 2 and 6 must be cleared as well as 0 and 3 set. The move of 1 into 2 leaves mode 2
    // off, because this account never carried group 1.
    for (int g = 0; g < kQoAuxGroups; ++g)
        EXPECT_EQ(account.GetAuxiliaryModeAt(g), g == 0 || g == 3 ? 1 : 0) << g;

    QStringList line[7];
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select K0,K1,K2,K3,K6,MY,F From CWBOOK1"), line, 7), 1);
    EXPECT_EQ((QStringList{line[0][0], line[1][0], line[2][0], line[3][0], line[4][0]}),
              (QStringList{"01", "", "07", "A1", ""}));
}

// The cashier's chart starts as the whole chart and keeps only what its book uses: a parent
// stays for its one used sub-account, an unused branch goes whole, an empty code is no prefix.
TEST_F(ConversionStepsFileTest, TheCashierKeepsTheAccountsItsBookUses)
{
    convert([](CQodbs* target, int, QStringList&) {
        // One account without sub-accounts, one with two and one with a single one, so that both a
        // partly used and a wholly unused branch occur.
        for (const char* code : {"1001", "1002", "100201", "100202", "1012", "101201"}) {
            CQoPrj account;
            account.SetCode(QString::fromLatin1(code));
            account.SetName(QStringLiteral("科目") + QString::fromLatin1(code));
            account.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
                return false;
        }
        // The book rows have to be in before the drop, which judges the accounts by them. The
        // second row has an empty account code: every code begins with the empty string, so
        // matching it as a prefix would keep all six accounts.
        return CopyAccountsToCashier(target) &&
               target->Execute(QStringLiteral("Insert Into %1 (T,TT,KNO,MY,F) Values ('20220105','202201','100202',5,1)")
                                   .arg(CCwBill::GetBookTableName(false, 2, 0))) &&
               target->Execute(QStringLiteral("Insert Into %1 (T,TT,KNO,MY,F) Values ('20220106','202201','',0,1)")
                                   .arg(CCwBill::GetBookTableName(false, 2, 0))) &&
               DropUnusedCashierAccounts(target);
    });
    QStringList ledger;
    QStringList cashier;
    db.QueryColumns(QStringLiteral("Select KNO From CWPRG10 Order By KNO"), &ledger, 1);
    db.QueryColumns(QStringLiteral("Select KNO From CWPRG20 Order By KNO"), &cashier, 1);
    // The drop works on the cashier's copy alone; the ledger's chart still has all its accounts.
    // In the copy, 100202 is used and holds its parent 1002, while its sister 100201 goes.
    EXPECT_EQ(ledger.size(), 6);
    EXPECT_EQ(cashier, (QStringList{"1002", "100202"}));
    EXPECT_EQ(db.GetText(QStringLiteral("NA From CWPRG20 Where KNO='100202'")), QStringLiteral("科目100202"));
}

// A class whose codes hold letters gets sequential codes; its items are still found by the
// source's codes, one with an apostrophe too. A class of digit codes keeps them.
TEST_F(ConversionStepsFileTest, ItemsOfAClassAreFoundByTheSourceCodes)
{
    QStringList found;
    convert([&found](CQodbs* target, int, QStringList&) {
        if (!WriteAuxiliaryClass(target, 4, QStringLiteral("项目"), true, {"A1", "B'2"},
                                 {QStringLiteral("工程甲"), QStringLiteral("工程乙")}) ||
            !WriteAuxiliaryClass(target, 0, QStringLiteral("科室"), false, {"01", "0101"},
                                 {QStringLiteral("一部"), QStringLiteral("一部一组")}))
            return false;
        // Besides codes that were replaced or kept, the lookup is given one that no item has and
        // an empty one. Neither is an error: C3 comes back as it was given and the empty code
        // stays empty.
        for (const auto& [group, code] : {std::pair{4, "A1"}, std::pair{4, "B'2"}, std::pair{4, "C3"},
                                          std::pair{0, "0101"}, std::pair{0, ""}})
            found << FindConvertedItem(target, group, QString::fromLatin1(code));
        return true;
    });
    EXPECT_EQ(found, (QStringList{"01", "02", "C3", "0101", ""}));
    EXPECT_EQ(db.GetText(QStringLiteral("NA From CWPRG_FZ_GRP Where KNO='04'")), QStringLiteral("项目"));
    // Group 0 keeps its fixed name although 科室 was passed for it, while group 4 above took the
    // name of its class.
    EXPECT_EQ(db.GetText(QStringLiteral("NA From CWPRG_FZ_GRP Where KNO='00'")), QStringLiteral("部门"));
    // The source's code is kept in NT when a new one replaces it, and the lookup depends on that.
    // Where the codes are kept, as in group 0, NT stays blank.
    EXPECT_EQ(db.GetText(QStringLiteral("NT From CWPRG_FZ4 Where KNO='02'")), QStringLiteral("B'2"));
    EXPECT_EQ(db.GetText(QStringLiteral("NT From CWPRG_FZ0 Where KNO='0101'")).trimmed(), QString());
    // Codes that are kept keep their tree too: 0101 has 01 as its parent.
    EXPECT_EQ(db.GetText(QStringLiteral("FNO From CWPRG_FZ0 Where KNO='0101'")).trimmed(), QStringLiteral("01"));
}

TEST_F(ConversionStepsFileTest, VoucherClassesAreWrittenOnceUpperCased)
{
    // The classes the new file starts with are counted first, so the check at the end does not
    // depend on how many there are.
    QStringList before;
    convert([&before](CQodbs* target, int, QStringList&) {
        target->QueryColumns(QStringLiteral("Select CNO From CerCls Order By CNO"), &before, 1);
        return WriteVoucherClasses(target, {"ji", "JI", "", "fu", "xian"},
                                   {QStringLiteral("记账凭证"), QStringLiteral("重复"), QStringLiteral("无字"),
                                    QStringLiteral("付款凭证")});
    });
    QStringList classes[2];
    // "ji" and "JI" are one class once upper-cased, and the first name given wins. The empty code
    // is passed over together with its name. There are five codes but four names, so XIAN, left
    // without one, is named by its code.
    db.QueryColumns(QStringLiteral("Select CNO, NA From CerCls Where CNO In ('JI','FU','XIAN') Order By CNO"), classes, 2);
    EXPECT_EQ(classes[0], (QStringList{"FU", "JI", "XIAN"}));
    EXPECT_EQ(classes[1], (QStringList{QStringLiteral("付款凭证"), QStringLiteral("记账凭证"), QStringLiteral("XIAN")}));
    // Five codes add just three rows, and the classes that were there before remain.
    EXPECT_EQ(db.GetInt(QStringLiteral("Count(*) From CerCls")), before.size() + 3);
}

// Opening rows land on leaf accounts only, name their item by its new code where the class's
// codes were replaced, and carry the fixed summary, marks and operators.
TEST_F(ConversionStepsFileTest, OpeningBalancesGoOnLeafAccountsWithTheirItems)
{
    QList<int> results;
    convert([&results](CQodbs* target, int year, QStringList&) {
        // A group of -1 means that the account carries none. 1122 stops being a leaf through
        // 112201, the one account here that requires an item of group 4.
        for (const auto& [code, group] : {std::pair{"1001", -1}, std::pair{"1122", -1}, std::pair{"112201", 4}}) {
            CQoPrj account;
            account.SetCode(QString::fromLatin1(code));
            account.SetName(QStringLiteral("科目"));
            account.SetInt(CQoPrj::ColDirection, 1);
            if (group >= 0)
                account.SetAuxiliaryMode(group, 1);
            if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
                return false;
        }
        if (!WriteAuxiliaryClass(target, 4, QStringLiteral("项目"), true, {"A1", "B2"},
                                 {QStringLiteral("工程甲"), QStringLiteral("工程乙")}))
            return false;
        const CCwChgOpening openings[] = {
            {"1001", -1, "", 1200.5, 0, 0},   // written
            {"1001", -1, "", 0, 5, 0},        // a quantity alone is worth a row
            {"1001", -1, "", 0.0005, 0, 0},   // too small
            {"1122", -1, "", 300, 0, 0},      // not a leaf
            {"9999", -1, "", 300, 0, 0},      // no such account
            {"112201", -1, "", 300, 0, 0},    // carries a group but names no class
            {"112201", 4, "B2", -80, 0, 0},   // written with the new item code
        };
        // The results are collected, not tested one by one, since 0 means a row passed over and
        // not a failure; the year must still convert.
        for (const CCwChgOpening& o : openings)
            results << WriteOpeningBalance(target, 1, year, o);
        return true;
    });
    EXPECT_EQ(results, (QList<int>{1, 1, 0, 0, 0, 0, 1}));
    QStringList rows[10];
    // Sorting by amount within the account puts the quantity-only row of 1001, whose MY is 0,
    // before the row of 1200.5; the row of 112201 comes last. The count is asserted because the
    // lines below index three rows.
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select KNO,K4,MY,NU,MRY,DZ,TT,T,OPR0,ye From CWBOOK1 Order By KNO,MY"),
                              rows, 10),
              3);
    EXPECT_EQ(rows[0], (QStringList{"1001", "1001", "112201"}));
    // The opening named B2, the source's code; the row holds the item's new code, as B2 was second
    // in its class.
    EXPECT_EQ(rows[1][2].trimmed(), QStringLiteral("02"));
    EXPECT_DOUBLE_EQ(rows[2][1].toDouble(), 1200.5);
    EXPECT_DOUBLE_EQ(rows[3][0].toDouble(), 5);
    EXPECT_DOUBLE_EQ(rows[2][2].toDouble(), -80);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(rows[4][n], QStringLiteral("    年初余额"));
        EXPECT_EQ(rows[5][n].toInt(), 3);
        EXPECT_EQ(rows[6][n], QStringLiteral("202201"));
        EXPECT_EQ(rows[7][n], QStringLiteral("20220101"));
        EXPECT_EQ(rows[8][n].trimmed(), QStringLiteral("101"));
        EXPECT_EQ(rows[9][n].toInt(), 0);
    }
}

// Each book's opening is dated by its own module's first month: the ledger's business month may
// start in the December before, while the cashier's keeps the calendar's.
TEST_F(ConversionStepsFileTest, AnOpeningIsDatedByTheFirstMonthOfItsOwnBook)
{
    QList<int> results;
    convert([&results](CQodbs* target, int year, QStringList&) {
        // Only module 1, the ledger, is given a first month of its own, running from 26 December
        // to 25 January.
        CVrlMonth months(target, 1);
        if (!months.AddMonth(QString::number(year), QStringLiteral("01"), QStringLiteral("20211226"),
                             QStringLiteral("20220125")))
            return false;
        // The account goes into both charts, because an opening is written only for an account
        // found in the chart of its book.
        for (const int chart : {int(QoAccountLedger), int(QoAccountCashier)}) {
            CQoPrj account;
            account.SetCode(QStringLiteral("1001"));
            account.SetName(QStringLiteral("现金"));
            account.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(account, target, chart) != 1)
                return false;
        }
        CCwChgOpening opening;
        opening.account = QStringLiteral("1001");
        opening.amount = 50;
        // The same opening is written to both books, 1 being the ledger's and 2 the cashier's, so
        // the dates can differ only through the months.
        results << WriteOpeningBalance(target, 1, year, opening) << WriteOpeningBalance(target, 2, year, opening, nullptr, 1, true);
        return true;
    });
    EXPECT_EQ(results, (QList<int>{1, 1}));
    // The date falls in 2021 although the file is for 2022: it is the month's first day that
    // counts, not 1 January.
    EXPECT_EQ(db.GetText(QStringLiteral("T From CWBOOK1 Where ye=0")).trimmed(), QStringLiteral("20211226"));
    EXPECT_EQ(db.GetText(QStringLiteral("T From CWBOOK2 Where ye=0")).trimmed(), QStringLiteral("20220101"));
}
