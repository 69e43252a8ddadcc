#include "LinkFixture.h"

#include "foundation/util/tests/PrintQString.h"

using LinkSaveTest = LinkTest;

// Several codes per element store one link per combination, element 0 slowest, each logged.
TEST_P(LinkSaveTest, MultiCodeValuesStoreEveryCombinationInOrder)
{
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01;02"), QStringLiteral("A;B"), QStringLiteral("1001"))),
              1)
        << error().toStdString();
    EXPECT_EQ(links(), (QStringList{QStringLiteral("01|01|A|1001"), QStringLiteral("01|01|B|1001"),
                                    QStringLiteral("01|02|A|1001"), QStringLiteral("01|02|B|1001")}));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("新增连接测试连接：部门(01)×项目(A)：1001"),
                                       QStringLiteral("新增连接测试连接：部门(01)×项目(B)：1001"),
                                       QStringLiteral("新增连接测试连接：部门(02)×项目(A)：1001"),
                                       QStringLiteral("新增连接测试连接：部门(02)×项目(B)：1001")}));
    // The account carries the kind's attribute now.
    EXPECT_EQ(attributeOf(QStringLiteral("1001")), 1);

    // Saving the same link again changes nothing and logs nothing.
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("1001"))), 1)
        << error().toStdString();
    EXPECT_EQ(logLines().size(), 4);

    // A changed account is logged with the old and the new key.
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("B"), QStringLiteral("1002"))), 0);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("B"), QStringLiteral("100201"))), 1)
        << error().toStdString();
    EXPECT_EQ(logLines().last(), QStringLiteral("修改连接测试连接：部门(02)×项目(B)：1001->100201"));
}

// One refused combination refuses the whole save: nothing is stored or logged.
TEST_P(LinkSaveTest, RefusalsLeaveNothingStored)
{
    storeLink(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"));
    const QString kept = links().join(u',');
    struct Case {
        const char* dep;
        const char* prj;
        const char* account;
        const char* message;
    } cases[] = {
        {"02;99", "", "1001", "连接中“部门”的值“99”不存在！"},
        {"0101", "", "1001", "已经存在父连接“测试连接：部门(01)”！"},
        {"", "", "", "无法读出旧连接测试连接"},
        {"02", "A", "1001", "为了和已有此类连接保持一致，不能连接“项目”！"},
        {"02", "", "1002", "总账科目1002：此科目存在子目！"},
        // The account carries departments, which no element of this link supplies.
        {"", "A", "1221", "为了和已有此类连接保持一致，应该连接“部门”！"},
        {"02", "", "2202", "会计科目中没有指定应付单位！"},
        {"02", "", "1001\\A01", "会计科目不能指定部门01！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dep) + '/' + c.prj + '/' + c.account);
        EXPECT_EQ(save(linkOf(QStringLiteral("01"), QString::fromUtf8(c.dep), QString::fromUtf8(c.prj),
                              QString::fromUtf8(c.account))),
                  0);
        if (*c.message) {
            EXPECT_EQ(error(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(links().join(u','), kept);
        EXPECT_TRUE(logLines().isEmpty());
    }
    // Two codes of one save, one under the other, would store a parent and its child.
    EXPECT_EQ(save(linkOf(QStringLiteral("02"), QStringLiteral("01;0101"), QString(), QStringLiteral("1001"))), 0);
    EXPECT_EQ(error(), QStringLiteral("已经存在父连接“测试连接：部门(01)”！"));
    EXPECT_EQ(links().join(u','), kept);

    // A shorter code above a stored one is refused as well.
    storeLink(QStringLiteral("02"), QStringLiteral("0101"), QString(), QStringLiteral("1001"));
    EXPECT_EQ(save(linkOf(QStringLiteral("02"), QStringLiteral("01"), QString(), QStringLiteral("1001"))), 0);
    EXPECT_EQ(error(), QStringLiteral("已经存在子连接“测试连接：部门(0101)”！"));
}

// A link whose business rows made vouchers keeps its account; its removal is asked and done
// only after Yes, and then the account's attribute and openings return to nothing.
TEST_P(LinkSaveTest, AVoucheredLinkIsRemovedOnlyAfterYes)
{
    biz(1, QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("202212"), 80);
    ASSERT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"))), 1)
        << error().toStdString();
    EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  80")});
    biz(2, QStringLiteral("01"), QStringLiteral("0102"), QString(), QStringLiteral("202303"), 5, QStringLiteral("J0001"));

    EXPECT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("100201"))), 0);
    EXPECT_EQ(error(), QStringLiteral("“测试连接：部门(01)”连接已作记账凭证！"));
    EXPECT_TRUE(asked.isEmpty());

    for (const int declined : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        SCOPED_TRACE(declined);
        answer = declined;
        asked.clear();
        EXPECT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QString())), 0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("“测试连接：部门(01)”连接已作记账凭证！\n若删除此连接，则无法再重新设置。\n"
                                                    "真的要删除此连接吗？")});
        EXPECT_EQ(links().size(), 1);
        EXPECT_EQ(openings(), QStringList{QStringLiteral("01 1001  80")});
        EXPECT_TRUE(logLines().last().startsWith(QStringLiteral("新增连接"))) << logLines().last().toStdString();
    }

    // Without a question to leave, the removal is refused rather than asked inside a transaction.
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        CToZwKind removal = linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QString());
        EXPECT_EQ(removal.SaveLink(&db), 0);
        EXPECT_EQ(error(), QStringLiteral("“测试连接：部门(01)”连接已作记账凭证！"));
    }

    answer = QoAnswerYes;
    EXPECT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QString())), 1) << error().toStdString();
    EXPECT_TRUE(links().isEmpty());
    EXPECT_EQ(attributeOf(QStringLiteral("1001")), 0);
    EXPECT_EQ(openings(), QStringList{});
    EXPECT_EQ(logLines().last(), QStringLiteral("删除连接测试连接：部门(01)：1001"));
    // As the question warned, the vouchered rows cannot be linked again.
    EXPECT_EQ(save(linkOf(QStringLiteral("01"), QStringLiteral("01"), QString(), QStringLiteral("1001"))), 0);
    EXPECT_TRUE(links().isEmpty());
}

QOLT_ENGINE_SUITE(LinkSaveTest);
