#include "AccountChecksCoreFixture.h"

#include "books/accountchecks/AccountRelations.h"
#include "foundation/util/tests/PrintQString.h"

// The cashier–accounting correspondence without its window: the shared cashier accounts 101,
// 102, 103 and 104, and 105 of unit 01.
class AccountRelationsTest : public AccountChecksCoreTest {
protected:
    void SetUp() override
    {
        AccountChecksCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const char* code : {"101", "102", "103", "104"})
            cashierAccount(QString::fromLatin1(code));
        cashierAccount(QStringLiteral("105"), QStringLiteral("01"));
    }
    // "code|name|related|related name" of the relations of the unit.
    QStringList listed(const QString& unitCode = QString())
    {
        QList<CwAccountRelation> relations;
        EXPECT_GE(ListAccountRelations(&db, QoAccountCashier, unitCode, relations), 0) << error().toStdString();
        QStringList out;
        for (const CwAccountRelation& r : relations)
            out << QStringList{r.code, r.name, r.related, r.relatedName}.join(u'|');
        return out;
    }
    QStringList stored()
    {
        return rows("Select rtrim(KNO),rtrim(TEL) From CWPRG20 Order By KNO", 2);
    }
};

// The list holds the accounts of the unit's chart with a relation, in the order of the related
// codes, each code with its account's name (none when the chart lacks it); a quote is a code
// like any other.
TEST_P(AccountRelationsTest, TheListHoldsTheUnitsRelationsByRelatedCode)
{
    for (const auto& [code, related] : {std::pair{"101", "1002"}, std::pair{"102", "1001"}, std::pair{"103", "19'9"}}) {
        ASSERT_TRUE(WriteAccountRelation(&db, QoAccountCashier, QString(), QString::fromLatin1(code),
                                         QString::fromLatin1(related)))
            << error().toStdString();
    }
    ASSERT_TRUE(WriteAccountRelation(&db, QoAccountCashier, QStringLiteral("01"), QStringLiteral("105"),
                                     QStringLiteral("1001")))
        << error().toStdString();
    EXPECT_EQ(listed(), (QStringList{"102|出纳102|1001|科目1001", "101|出纳101|1002|科目1002", "103|出纳103|19'9|"}));
    // A unit's chart is the shared accounts and its own; of one related code the order is open.
    QStringList ofUnit = listed(QStringLiteral("01"));
    ofUnit.sort();
    EXPECT_EQ(ofUnit, (QStringList{"101|出纳101|1002|科目1002", "102|出纳102|1001|科目1001", "103|出纳103|19'9|",
                                   "105|出纳105|1001|科目1001"}));
    EXPECT_EQ(listed(QStringLiteral("02")), listed());
    // Each write logged its change.
    EXPECT_EQ(count(QStringLiteral("QoLog")), 4);
}

// Each pair is written in a transaction of its own: an account the unit lacks, a pair of another
// size or a statement that fails is that pair's failure alone, with no log line; the others stay
// written, an empty related code removing the relation.
TEST_P(AccountRelationsTest, EachPairIsWrittenOnItsOwn)
{
    ASSERT_TRUE(WriteAccountRelation(&db, QoAccountCashier, QString(), QStringLiteral("104"), QStringLiteral("1001")));
    const int logged = count(QStringLiteral("QoLog"));
    int updates = 0;
    CQodbs::SetStatementFault([&updates](const QString& sql) {
        // The third update, 103's, fails.
        return sql.trimmed().startsWith(QLatin1String("update"), Qt::CaseInsensitive) && ++updates == 3;
    });
    QStringList written;
    int failed = 0;
    const bool ran = WriteAccountRelationsEach(&db, QoAccountCashier, QString(),
                                               {{"101", "1001"}, {"999", "1002"}, {"102"}, {"104", ""},
                                                {"103", "1002"}, {"105", "1002"}, {"102", "100201", "x"}},
                                               &written, &failed);
    CQodbs::SetStatementFault(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(written, (QStringList{"101", "104"}));
    EXPECT_EQ(failed, 5);
    EXPECT_EQ(error(), QStringLiteral("粘贴的内容不是科目对应关系"));
    EXPECT_EQ(stored(), (QStringList{"101/1001", "102/", "103/", "104/", "105/"}));
    EXPECT_EQ(count(QStringLiteral("QoLog")), logged + 2);
    EXPECT_FALSE(db.IsInTransaction());
}

QOLT_ENGINE_SUITE(AccountRelationsTest);
