/*
 * Runs the application's copy of every module's books from a second data file into the fixture's
 * own and compares the target's tables before and after. SetUp builds an empty source of the same
 * kind as the target, fillBothFiles gives both files overlapping groups, accounts and operators,
 * and copy() makes the call under test. The refusal and failure tests take a target() snapshot
 * first and expect the same rows afterwards. Statement faults and the two handlers are set outside
 * the fixture object, so they must be cleared before another test runs.
 */
#include "ExchangeFixture.h"

#include "exchange/CwUpgrade.h"
#include "shell/ModuleIds.h"
#include "shell/Opr.h"

// The cashier books of a second data file (the source) copied into the fixture's data file
// (the target) through the application's copy of every module's books.
class XmBooksCopyTest : public XmlExchangeTest {
public:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp returns only from that function, so it has
        // to be checked here before anything uses the engine or app.
        if (HasFatalFailure() || IsSkipped())
            return;
        source.SetKind(kind);
        QString name;
        // On the server the database comes ready from serverDatabase() and is only opened; the
        // file engine needs a new file created first. Both then go through Open and CheckTables,
        // in that order, because the table check works on an open connection.
        if (isPg()) {
            name = serverDatabase();
        } else {
            ASSERT_TRUE(sourceDir.isValid());
            name = sourceDir.filePath(QStringLiteral("源账套.vqd"));
            ASSERT_TRUE(source.CreateDatabase(name, info)) << source.GetLastError().toStdString();
        }
        ASSERT_TRUE(source.Open(name, info)) << source.GetLastError().toStdString();
        ASSERT_EQ(app->CheckTables(&source), 1) << source.GetLastError().toStdString();
    }
    void TearDown() override
    {
        // Cleared first, so that an injected failure cannot hit statements run while the files are
        // closed and the base fixture is torn down.
        CQodbs::SetStatementFault(nullptr);
        SetAccountingUpgradeHandler({});
        SetBooksCopyHandler({});
        source.Close();
        XmlExchangeTest::TearDown();
    }

    // ASSERT macros need a void function and return only from it: after a failed insert the caller
    // carries on, with the failure recorded.
    static void store(CQords& record, CQodbs& on, int nTab)
    {
        ASSERT_EQ(CQordsSql::Insert(record, &on, nTab), 1) << on.GetLastError().toStdString();
    }
    static void oper(CQodbs& on, const char* code, const QString& name)
    {
        COpr o;
        o.SetCode(QString::fromLatin1(code));
        o.SetName(name);
        o.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
        QList<CQords> one{o};
        ASSERT_TRUE(COpr::InsertRecords(&on, one)) << on.GetLastError().toStdString();
    }
    static void chart(CQodbs& on, int nTab, const QString& code, const QString& parent, const QString& name)
    {
        CQoPrj a(code, parent, name, 1, 0, QString(), QString());
        store(a, on, nTab);
    }
    // A cashier-book row of the account with group codes (group → code) and the maker and cashier.
    void entry(CQodbs& on, int book, const QString& account, int group, const QString& code, const char* maker,
               const char* reviewer, double amount)
    {
        CCwBill row = line(QString(), QStringLiteral("202301"), QString(), account, 1, amount);
        // Groups count from 0, so 5 fills the column read back as K5 and 2 is group C. A negative
        // group leaves all group columns as line() made them.
        if (group >= 0)
            row.GetStr(CCwBill::ColAux0 + group) = code;
        row.GetStr(CCwBill::ColMaker) = QString::fromLatin1(maker);
        row.GetStr(CCwBill::ColReviewer) = QString::fromLatin1(reviewer);
        store(row, on, book);
    }

    // The source's cashier books: group 5 with two items, five cashier accounts of which
    // 1009 and 10_1 (whose "_" is no wildcard: 1001's entries are not its own) have no
    // entries, two entries by 张三 (102) and 李四 (103). The target knows 张三 as 104 and has a
    // group 5, a group 6 and a cashier account of its own.
    void fillBothFiles()
    {
        for (CQodbs* on : {&source, &db})
            oper(*on, "101", QStringLiteral("管理员"));
        // The same name has different numbers in the two files, so a copy that kept the source's
        // numbers would show 102 instead of 104 in the target's entries.
        oper(source, "102", QStringLiteral("张三"));
        oper(source, "103", QStringLiteral("李四"));
        oper(db, "104", QStringLiteral("张三"));

        chart(source, QoAccountGroups, QStringLiteral("05"), QString(), QStringLiteral("资金来源"));
        chart(source, QoAccountSubjects + 5, QStringLiteral("01"), QString(), QStringLiteral("财政"));
        chart(source, QoAccountSubjects + 5, QStringLiteral("02"), QString(), QStringLiteral("自筹"));
        chart(source, QoAccountCashier, QStringLiteral("1001"), QString(), QStringLiteral("现金"));
        chart(source, QoAccountCashier, QStringLiteral("1002"), QString(), QStringLiteral("银行"));
        chart(source, QoAccountCashier, QStringLiteral("100201"), QStringLiteral("1002"), QStringLiteral("工行"));
        chart(source, QoAccountCashier, QStringLiteral("1009"), QString(), QStringLiteral("其他"));
        chart(source, QoAccountCashier, QStringLiteral("10_1"), QString(), QStringLiteral("另一"));
        entry(source, QoLedgerBook2, QStringLiteral("1001"), 5, QStringLiteral("01"), "102", "103", 10);
        // The account lies under 1002, which has no entry of its own and must still come over as
        // the parent. The empty reviewer must stay empty and not be mapped to an operator.
        entry(source, QoLedgerBook2, QStringLiteral("100201"), 5, QStringLiteral("02"), "103", "", 20);

        // Group 05 exists in both files with different names and items, so the test can tell
        // replacing from merging: 旧组 and item 99 must go, while group 06 and its item 61 must
        // survive.
        chart(db, QoAccountGroups, QStringLiteral("05"), QString(), QStringLiteral("旧组"));
        chart(db, QoAccountSubjects + 5, QStringLiteral("99"), QString(), QStringLiteral("旧项"));
        chart(db, QoAccountGroups, QStringLiteral("06"), QString(), QStringLiteral("本账组"));
        chart(db, QoAccountSubjects + 6, QStringLiteral("61"), QString(), QStringLiteral("本账项"));
        chart(db, QoAccountCashier, QStringLiteral("2001"), QString(), QStringLiteral("旧出纳科目"));
        // This accounting entry uses group 1, which none of the source's cashier entries carry, so
        // it does not cause the refusal over a group used by both books.
        entry(db, QoLedgerBook1, QStringLiteral("1122"), 1, QStringLiteral("001"), "101", "", 5);
    }

    int copy(QStringList* captions = nullptr)
    {
        // Emptied first, so that an error text read after the call comes from this copy and not
        // from an earlier statement.
        db.SetErrorText(QString());
        QStringList names;
        // The tests expect 1 when the cashier books came over, 0 or -1 for a refusal depending on
        // its reason, and -1 for a failed statement.
        const int taken = app->CopyModuleBooks(&db, &source, &names);
        if (captions)
            *captions = names;
        return taken;
    }

    // The column count must match the Select list; each row comes back as one string with its
    // values joined by "|".
    QStringList rows(const QString& sql, int columns) { return ExchangeRows(db, sql, columns); }
    // What the copy may change in the target.
    QStringList target()
    {
        // Every query is ordered, so equal contents give equal lists. The cashier entries sort by
        // amount, so test entries in that book need distinct amounts.
        QStringList out;
        out << rows(QStringLiteral("Select KNO,NA From CWPRG_FZ_GRP Order By KNO"), 2)
            << rows(QStringLiteral("Select KNO,NA From CWPRG_FZ5 Order By KNO"), 2)
            << rows(QStringLiteral("Select KNO,NA From CWPRG_FZ6 Order By KNO"), 2)
            << rows(QStringLiteral("Select KNO,NA From CWPRG20 Order By KNO"), 2)
            << rows(QStringLiteral("Select KNO,K5,OPR0,OPR1,MY From CWBOOK2 Order By MY"), 5)
            << rows(QStringLiteral("Select OPNO,NA From Opr Order By OPNO"), 2);
        return out;
    }

    // The case lambdas work on an XmBooksCopyTest reference, through which a test body could not
    // reach a protected member of a base fixture.
    CQodbs& targetDb() { return db; }

    // Declared before source because members are destroyed in reverse order: the connection goes
    // before the folder that holds its file.
    QTemporaryDir sourceDir;
    CQodbs source;
};

TEST_P(XmBooksCopyTest, TheCashierBooksComeOverWithTheirGroupsAccountsAndOperators)
{
    fillBothFiles();
    QStringList captions;
    ASSERT_EQ(copy(&captions), 1) << db.GetLastError().toStdString();
    EXPECT_EQ(captions, QStringList{QStringLiteral("出纳账务")});

    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ_GRP Where KNO In ('05','06') Order By KNO"), 2),
              (QStringList{"05|资金来源", "06|本账组"}));
    // The target's own item 99 is missing here: the items of a copied group are replaced, not
    // added to.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ5 Order By KNO"), 2), (QStringList{"01|财政", "02|自筹"}));
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ6 Order By KNO"), 2), QStringList{"61|本账项"});
    // Accounts with entries at or under their code; the target's own cashier chart is gone.
    EXPECT_EQ(rows(QStringLiteral("Select KNO From CWPRG20 Order By KNO"), 1), (QStringList{"1001", "1002", "100201"}));
    // 张三 is the target's 104; 李四 is added after the target's last operator.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,K5,OPR0,OPR1,MY From CWBOOK2 Order By MY"), 5),
              (QStringList{"1001|01|104|105|10", "100201|02|105||20"}));
    EXPECT_EQ(rows(QStringLiteral("Select OPNO,NA From Opr Order By OPNO"), 2),
              (QStringList{"101|管理员", "104|张三", "105|李四"}));
    // The accounting book is not touched.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,K1 From CWBOOK1"), 2), QStringList{"1122|001"});
}

TEST_P(XmBooksCopyTest, RefusalsLeaveTheTargetAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(XmBooksCopyTest&)> prepare;
        int answer;
        QString message;
    };
    const Case cases[] = {
        {"no cashier entries in the source",
         [](XmBooksCopyTest& t) { t.source.Execute(QStringLiteral("Delete From CWBOOK2")); }, 0,
         QStringLiteral("源账套没有出纳账")},
        {"the target has cashier entries",
         [](XmBooksCopyTest& t) { t.entry(t.targetDb(), QoLedgerBook2, QStringLiteral("2001"), -1, QString(), "101", "", 7); },
         -1, QStringLiteral("目标账套已有出纳账")},
        {"both books use group C",
         [](XmBooksCopyTest& t) {
             // The codes differ, 0101 against 0201, and the copy must still refuse: what counts is
             // that both books use group C, not that they share an item.
             t.entry(t.source, QoLedgerBook2, QStringLiteral("1001"), 2, QStringLiteral("0101"), "102", "", 30);
             t.entry(t.targetDb(), QoLedgerBook1, QStringLiteral("1001"), 2, QStringLiteral("0201"), "101", "", 40);
         },
         0, QStringLiteral("目标账套中C组辅助科目已被使用")},
    };
    fillBothFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(*this);
        // Taken after prepare, so the rows a case adds to the target belong to the state that must
        // survive.
        const QStringList before = target();
        EXPECT_EQ(copy(), c.answer);
        EXPECT_EQ(db.GetLastError(), c.message);
        EXPECT_EQ(target(), before);
        // Each case on the files as the fixture made them.
        db.Execute(QStringLiteral("Delete From CWBOOK2"));
        // Removes only the row of 40 added by the group C case; the fixture's own accounting entry
        // of 5 stays.
        db.Execute(QStringLiteral("Delete From CWBOOK1 Where MY=40"));
        source.Execute(QStringLiteral("Delete From CWBOOK2"));
        // One entry is enough to get the next case past the refusal for an empty source, which
        // would otherwise hide the refusal it is meant to reach.
        entry(source, QoLedgerBook2, QStringLiteral("1001"), 5, QStringLiteral("01"), "102", "103", 10);
    }
}

// A failure at the last step, the operators, takes back everything copied before it.
TEST_P(XmBooksCopyTest, AFailureLeavesTheTargetAsItWas)
{
    fillBothFiles();
    const QStringList before = target();
    // Lower-case fragments of statements the copy runs. If their wording changes, no statement
    // fails, the copy succeeds and the check for -1 reports it.
    for (const char* fault : {"update cwbook2 set opr1", "delete from cwprg20"}) {
        SCOPED_TRACE(fault);
        const QString needle = QString::fromLatin1(fault);
        // The lambda holds needle by reference, so the fault must be removed before this pass of
        // the loop ends.
        CQodbs::SetStatementFault([&needle](const QString& sql) { return sql.toLower().contains(needle); });
        EXPECT_EQ(copy(), -1);
        CQodbs::SetStatementFault(nullptr);
        EXPECT_FALSE(db.GetLastError().isEmpty());
        EXPECT_EQ(target(), before);
    }
    // With no fault the same files copy normally, so the failures above came from the injected
    // faults. Cashier entries left behind by them would make the copy refuse here.
    ASSERT_EQ(copy(), 1) << db.GetLastError().toStdString();
}

QOLT_ENGINE_SUITE(XmBooksCopyTest);
