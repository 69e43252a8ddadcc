#include "cashflow/tests/CashFlowFixture.h"

#include "cashflow/AccountRuleHooks.h"
#include "ledger/CwEditorHooks.h"
#include "vouchers/CwpzDoc.h"

namespace {

QStringList codes(const QList<CQords>& records)
{
    QStringList out;
    for (const CQords& r : records)
        out << r.GetCode();
    return out;
}

QList<CQords> subjects(const QStringList& list)
{
    QList<CQords> out;
    for (const QString& code : list) {
        CQoPrj s;
        s.SetCode(code);
        out << s;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lines against rules, in memory

// Which rule speaks for a line: the first that the line matches whole decides, else the first
// it touches refuses it; a line that touches no rule passes.
TEST(AccountRules, ALineIsJudgedByTheFirstRuleItMatchesOrTouches)
{
    struct Case {
        QStringList rules;
        const char* line;
        int refusedBy; // index into rules, -1 allowed
    };
    const Case cases[] = {
        {{"5001×A01"}, "5001\\A02", 0},
        // The rule matches in part: the account differs, the department is the rule's.
        {{"5001×A01"}, "5002\\A01", 0},
        {{"5001×A01"}, "6001\\A03", -1},
        // A field the line leaves empty counts neither way.
        {{"5001×A01"}, "5001", -1},
        {{"5001×A01"}, "500101\\A0102", -1},
        {{"5001×非A01"}, "5001\\A02", -1},
        {{"5001×非A01"}, "5001\\A01", 0},
        // Forbidden rules come first in the table's order and win over a permitted one.
        {{"(禁用)5001×A01", "5001×A01"}, "5001\\A01", 0},
        {{"(禁用)5001×A01", "5001×A0"}, "5001\\A02", -1},
        // A line that shares part of a forbidden combination and matches no rule whole is
        // refused by it, as by a permitted rule; the first rule touched speaks.
        {{"(禁用)1001×A09"}, "1001\\A02", 0},
        {{"(禁用)1001×A09"}, "6001\\A0901", 0},
        {{"(禁用)1001×A09"}, "100101\\A0901", 0},
        {{"(禁用)1001×A09"}, "6001\\A02", -1},
        {{"(禁用)1001×A09", "5001×A01"}, "1001\\A01", 0},
        {{"(禁用)1001×A09", "1001×A02"}, "1001\\A02", -1},
        // "?" stands for one character, "*" for a run.
        {{"50?1×A01"}, "5011\\A01", -1},
        {{"50?1×A01"}, "5011\\A02", 0},
        {{"5*1×A01"}, "5991\\A02", 0},
        // Any other character is itself, the SQL wildcards and quotes too.
        {{"10%×A01"}, "1001\\A02", -1},
        {{"10%×A01"}, "10%1\\A02", 0},
        {{"1'0×A01"}, "1'01\\A02", 0},
        {{"1'0×A01"}, "1001\\A02", -1},
    };
    for (const Case& c : cases) {
        QList<CQords> rules;
        for (const QString& text : c.rules)
            rules << RuleOf(text);
        EXPECT_EQ(FindApplicableRule(rules, LineOf(QString::fromUtf8(c.line))), c.refusedBy)
            << c.rules.join(u',').toStdString() << " / " << c.line;
    }
}

TEST(AccountRules, RuleTextsNameEveryUsedField)
{
    EXPECT_EQ(RuleOf(QStringLiteral("5001×A01")).GetRuleText(), QStringLiteral("5001×A01"));
    EXPECT_EQ(RuleOf(QStringLiteral("(禁用)5001×非C0201")).GetRuleText(), QStringLiteral("(禁用)5001×非C0201"));
    EXPECT_EQ(RuleOf(QStringLiteral("A01×O9")).GetRuleText(), QStringLiteral("A01×O9"));

    CZwPrjRuler pattern = RuleOf(QStringLiteral("1×A1×C1"));
    CQoPrj department, project;
    department.SetCode(QStringLiteral("00"));
    department.SetName(QStringLiteral("部门"));
    project.SetCode(QStringLiteral("02"));
    project.SetName(QStringLiteral("项目"));
    EXPECT_EQ(pattern.GetCombinationCaption({department, project}), QStringLiteral("总账科目×A.部门×C.项目"));
}

// The completion list of one cell keeps what the rules allow for the rest of the line.
TEST(AccountRules, ACompletionListKeepsWhatTheRulesAllow)
{
    struct Case {
        QStringList rules;
        const char* line;
        int group;
        QStringList candidates;
        QStringList kept;
    };
    const QStringList departments{"01", "0101", "02", "03"};
    const Case cases[] = {
        {{"5001×A01"}, "5001", 0, departments, {"01", "0101"}},
        {{"5001×非A01"}, "5001", 0, departments, {"02", "03"}},
        // The rule does not speak for another account.
        {{"5001×A01"}, "6001", 0, departments, departments},
        // The cell being edited is left out of the line: its old code does not count.
        {{"5001×A01"}, "5001\\A03", 0, departments, {"01", "0101"}},
        {{"5001×A01"}, "\\A01", -1, {"5001", "500101", "5002"}, {"5001", "500101"}},
        {{"(禁用)5001×A02"}, "5001", 0, departments, {"01", "0101", "03"}},
        // What a permitted rule allows, less what a forbidden one forbids.
        {{"(禁用)5001×A0101", "5001×A01"}, "5001", 0, departments, {"01"}},
        {{}, "5001", 0, departments, departments},
    };
    for (const Case& c : cases) {
        QList<CQords> rules;
        for (const QString& text : c.rules)
            rules << RuleOf(text);
        QList<CQords> candidates = subjects(c.candidates);
        MatchAccountRules(rules, candidates, LineOf(QString::fromUtf8(c.line)), c.group);
        EXPECT_EQ(codes(candidates), c.kept) << c.rules.join(u',').toStdString() << " / " << c.line;
    }
}

// ---------------------------------------------------------------------------------------------
// The rule table

class AccountRulesDbTest : public CashFlowTest {};
QOLT_ENGINE_SUITE(AccountRulesDbTest);

// Each refusal names its reason and leaves the table and the log as they were.
TEST_P(AccountRulesDbTest, SavingARuleRefusesDuplicatesAndOverlappingCombinations)
{
    for (const char* text : {"5001×A01", "6001×A0101", "10%×A01", "1_0×A01", "1'0×A01"}) {
        CZwPrjRuler r = RuleOf(QString::fromUtf8(text));
        ASSERT_TRUE(r.SaveAccountRule(&db, true, CZwPrjRuler())) << text << db.GetLastError().toStdString();
    }
    const QStringList before = storedRules();
    const int logs = count(QStringLiteral("QoLog"));
    struct Case {
        const char* rule;
        const char* message; // empty: saved
    };
    const Case cases[] = {
        {"5001", "应该至少录入两个科目"},
        {"A01×B01", ""},
        {"5001×A科目", "科目代码“科目”中有汉字"},
        {"5001×A01", "科目组合“5001×A01”已存在"},
        // Permitted or forbidden, one combination of patterns stands once.
        {"(禁用)5001×A01", "科目组合“(禁用)5001×A01”已存在"},
        {"5001×非A01", ""},
        {"6001×A01", "科目组合“6001×A01”的子组合“6001×A0101”已存在"},
        {"5001×A0101", "科目组合“5001×A0101”的父组合“5001×A01”已存在"},
        {"500101×A01", "科目组合“500101×A01”的父组合“5001×A01”已存在"},
        // A forbidden rule is of another kind than the permitted ones it extends.
        {"(禁用)5001×A0101", ""},
        // Quotes and the SQL wildcards of a pattern are only themselves.
        {"10%5×A01", "科目组合“10%5×A01”的父组合“10%×A01”已存在"},
        {"10×A01", "科目组合“10×A01”的子组合“10%×A01”已存在"},
        {"1X0×A01", ""},
        {"100×A01", ""},
        {"1'05×A01", "科目组合“1'05×A01”的父组合“1'0×A01”已存在"},
    };
    QStringList saved = before;
    int logged = logs;
    for (const Case& c : cases) {
        CZwPrjRuler r = RuleOf(QString::fromUtf8(c.rule));
        const bool ok = r.SaveAccountRule(&db, true, CZwPrjRuler());
        EXPECT_EQ(ok ? QString() : db.GetLastError(), QString::fromUtf8(c.message)) << c.rule;
        if (ok) {
            saved << r.GetRuleText();
            ++logged;
        }
        QStringList stored = storedRules();
        stored.sort();
        QStringList expected = saved;
        expected.sort();
        EXPECT_EQ(stored, expected) << c.rule;
        EXPECT_EQ(count(QStringLiteral("QoLog")), logged) << c.rule;
    }
}

TEST_P(AccountRulesDbTest, ModifyingAndDeletingARuleAreLogged)
{
    CZwPrjRuler first = RuleOf(QStringLiteral("5001×A01"));
    ASSERT_TRUE(first.SaveAccountRule(&db, true, CZwPrjRuler())) << db.GetLastError().toStdString();
    CZwPrjRuler second = RuleOf(QStringLiteral("6001×A02"));
    ASSERT_TRUE(second.SaveAccountRule(&db, true, CZwPrjRuler())) << db.GetLastError().toStdString();

    CZwPrjRuler changed = RuleOf(QStringLiteral("(禁用)5002×非A01"));
    ASSERT_TRUE(changed.SaveAccountRule(&db, false, first)) << db.GetLastError().toStdString();
    EXPECT_EQ(storedRules(), QStringList({"(禁用)5002×非A01", "6001×A02"}));

    // Changed into another existing rule: refused, both stay as they were.
    CZwPrjRuler clash = RuleOf(QStringLiteral("6001×A02"));
    EXPECT_FALSE(clash.SaveAccountRule(&db, false, changed));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("科目组合“6001×A02”已存在"));
    EXPECT_EQ(storedRules(), QStringList({"(禁用)5002×非A01", "6001×A02"}));

    // A rule that is not stored any more cannot be changed.
    CZwPrjRuler gone = RuleOf(QStringLiteral("7001×A01"));
    EXPECT_FALSE(gone.SaveAccountRule(&db, false, first));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("数据操作失败"));

    ASSERT_TRUE(second.DeleteAccountRule(&db)) << db.GetLastError().toStdString();
    EXPECT_EQ(storedRules(), QStringList({"(禁用)5002×非A01"}));
    QStringList notes = column(QStringLiteral("Select sNote From QoLog"));
    notes.sort();
    EXPECT_EQ(notes, QStringList({"修改科目组合“5001×A01”->“(禁用)5002×非A01”", "删除科目组合“6001×A02”",
                                  "增加科目组合“5001×A01”", "增加科目组合“6001×A02”"}));
}

TEST_P(AccountRulesDbTest, CombinationPatternsAndFiltersListTheRulesOfOneCombination)
{
    for (const char* text : {"5001×A01", "6001×A02", "A01×C01", "5001×C01", "(禁用)5001×A0101×B01"}) {
        CZwPrjRuler r = RuleOf(QString::fromUtf8(text));
        ASSERT_TRUE(r.SaveAccountRule(&db, true, CZwPrjRuler())) << text << db.GetLastError().toStdString();
    }
    CZwPrjRuler loader;
    QList<CQords> patterns;
    ASSERT_EQ(loader.LoadAccountRules(&db, patterns), 4) << db.GetLastError().toStdString();
    QStringList texts;
    for (const CQords& p : patterns)
        texts << CZwPrjRuler(p).GetRuleText();
    // The main account first, then by group A, B and so on, a used field before an empty one.
    EXPECT_EQ(texts, QStringList({"1×A1×B1", "1×A1", "1×C1", "A1×C1"}));

    const struct {
        const char* rule;
        QStringList listed;
    } filters[] = {
        {"1×A1", {"5001×A01", "6001×A02"}},
        {"1×C1", {"5001×C01"}},
        {"A1×C1", {"A01×C01"}},
    };
    for (const auto& f : filters) {
        QList<CQords> rows;
        CZwPrjRuler scratch;
        ASSERT_GE(CQordsSql::Select(scratch, &db, 0, BuildAccountRuleFilter(RuleOf(QString::fromUtf8(f.rule))), &rows), 0);
        QStringList listed;
        for (const CQords& row : rows)
            listed << CZwPrjRuler(row).GetRuleText();
        EXPECT_EQ(listed, f.listed) << f.rule;
    }
    EXPECT_EQ(BuildAccountRuleFilter(RuleOf(QStringLiteral("5001"))), QString());
}

// The voucher check reads the rules afresh and names the first line that breaks one.
TEST_P(AccountRulesDbTest, AVoucherBreakingARuleIsRefusedWithTheLineAndTheRule)
{
    EXPECT_TRUE(CheckVoucherAccountRules(&db, {LineOf(QStringLiteral("5002\\A01"))}));
    for (const char* text : {"5001×A01", "(禁用)1001×A09", "10%×A01"}) {
        CZwPrjRuler r = RuleOf(QString::fromUtf8(text));
        ASSERT_TRUE(r.SaveAccountRule(&db, true, CZwPrjRuler())) << text << db.GetLastError().toStdString();
    }
    EXPECT_TRUE(CheckVoucherAccountRules(&db, {LineOf(QStringLiteral("5001\\A01")), LineOf(QStringLiteral("6001\\A02")),
                                               LineOf(QStringLiteral("10%1\\A01"))}));
    EXPECT_FALSE(CheckVoucherAccountRules(&db, {LineOf(QStringLiteral("1001\\A02"))}));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("分录行科目“1001\\A02”违背凭证科目组合规则“(禁用)1001×A09”"));
    EXPECT_FALSE(CheckVoucherAccountRules(&db, {LineOf(QStringLiteral("5001\\A01")), LineOf(QStringLiteral("5001\\A02"))}));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("分录行科目“5001\\A02”违背凭证科目组合规则“5001×A01”"));
    EXPECT_FALSE(CheckVoucherAccountRules(&db, {LineOf(QStringLiteral("100101\\A0901"))}));
    EXPECT_EQ(db.GetLastError(), QStringLiteral("分录行科目“100101\\A0901”违背凭证科目组合规则“(禁用)1001×A09”"));
}

// The voucher window narrows its account look-up by the rules it read when first asked.
TEST_P(AccountRulesDbTest, TheLookUpOfADocumentNarrowsByTheRulesItReadFirst)
{
    CZwPrjRuler r = RuleOf(QStringLiteral("5001×A01"));
    ASSERT_TRUE(r.SaveAccountRule(&db, true, CZwPrjRuler())) << db.GetLastError().toStdString();
    const QoCwEditorHooks previous = CwEditorHooks();
    InstallAccountRuleLookup();
    const auto narrow = CwEditorHooks().matchEntryRules;
    SetCwEditorHooks(previous);
    ASSERT_TRUE(narrow);
    const auto listFor = [&](CCwDoc* doc) {
        QList<CQords> candidates = subjects({"01", "02"});
        narrow(doc, LineOf(QStringLiteral("5001")), 0, candidates);
        return codes(candidates);
    };
    auto doc = std::make_unique<CCwpzDoc>();
    doc->SetDb(&db);
    EXPECT_EQ(listFor(doc.get()), QStringList({"01"}));

    CZwPrjRuler other = RuleOf(QStringLiteral("5001×非A01"));
    ASSERT_TRUE(r.DeleteAccountRule(&db));
    ASSERT_TRUE(other.SaveAccountRule(&db, true, CZwPrjRuler())) << db.GetLastError().toStdString();
    EXPECT_EQ(listFor(doc.get()), QStringList({"01"}));
    doc.reset();
    auto reopened = std::make_unique<CCwpzDoc>();
    reopened->SetDb(&db);
    EXPECT_EQ(listFor(reopened.get()), QStringList({"02"}));
}
