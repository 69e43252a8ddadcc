/*
 * Checks the print templates CBkPrint supplies for lists 9601 to 9604: their names, paper, fields
 * and what becomes of them once loaded for a printer. The fixture empties the account groups
 * before each test, since the field list of 9601 grows with the rows of that table. Tests add
 * groups through a helper and read a template's fields back as three parallel lists.
 */
#include "cashier/BkPrint.h"

#include "accounts/CQoPrj.h"
#include "cashier/tests/CashierFixture.h"

#include <gtest/gtest.h>

namespace {

class AllocationTemplates : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so it has to
        // be checked here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + CQoPrj().GetTableName(QoAccountGroups)));
    }
    void group(const QString& code, const QString& name, const QString& unit = QString())
    {
        CQoPrj row(code, QString(), name, 1, 0, QString(), QString());
        row.SetUnit(unit);
        // ASSERT leaves this helper only; a calling test runs on after a failed insert.
        ASSERT_EQ(CQordsSql::Insert(row, &db, QoAccountGroups), 1) << db.GetLastError().toStdString();
    }
    struct Fields {
        QStringList names, contents, numbers;
    };
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The equal
    // sizes matter: index i in all three lists describes the same field.
    Fields fieldsOf(int list)
    {
        Fields f;
        CBkPrint print(&db);
        const int n = print.GetDefaultFields(list, f.names, f.contents, f.numbers);
        EXPECT_EQ(n, int(f.names.size()));
        EXPECT_EQ(f.contents.size(), f.names.size());
        EXPECT_EQ(f.numbers.size(), f.names.size());
        return f;
    }
};

TEST_P(AllocationTemplates, OneTemplatePerAllocationMethod)
{
    CBkPrint print(&db);
    QStringList lists, names, papers;
    ASSERT_EQ(print.GetDefaultPages(lists, names, papers), 4);
    EXPECT_EQ(lists, (QStringList{"9601", "9602", "9603", "9604"}));
    EXPECT_EQ(names, (QStringList{"拨款单", "信汇单", "电汇单", "转账单"}));
    EXPECT_EQ(papers, QStringList(4, QStringLiteral("1900 1016")));
    QString code;
    EXPECT_EQ(print.GetKindCode(code), QStringLiteral("29"));
    EXPECT_EQ(print.GetLogType(), 2);
    EXPECT_EQ(print.GetLogTask(), 26);

    // Mail and telegraphic remittance print the same fields; the transfer voucher has its own.
    const Fields mail = fieldsOf(9602);
    const Fields wire = fieldsOf(9603);
    EXPECT_EQ(mail.names.size(), 15);
    EXPECT_EQ(mail.names, wire.names);
    EXPECT_EQ(mail.contents, wire.contents);
    EXPECT_EQ(mail.numbers, wire.numbers);
    const Fields transfer = fieldsOf(9604);
    EXPECT_EQ(transfer.names.size(), 13);
    EXPECT_EQ(transfer.contents.at(0), QStringLiteral("#yy     #mm     #dd"));
    EXPECT_TRUE(transfer.contents.contains(QStringLiteral("#ysdw1")));
    // The numbers just outside 9601 to 9604 yield no fields.
    EXPECT_EQ(fieldsOf(9600).names.size(), 0);
    EXPECT_EQ(fieldsOf(9605).names.size(), 0);
}

// Each group of the chart gives three fields offered for placing, lettered by the group's code;
// only group E's subject is placed by default, in "科目".
TEST_P(AllocationTemplates, TheAllocationVoucherOffersTheGroupsOfTheChart)
{
    struct Case {
        QList<QPair<QString, QString>> groups;
        int fields;
    };
    // Without groups there are 13 fixed fields and the closing subject, 14 in all; three groups
    // add 3 × 3, giving 23. The subject refers to E even when no group exists.
    const Case cases[] = {
        {{}, 14},
        {{{"01", "职员"}, {"04", "项目"}, {"11", "合同"}}, 23},
    };
    // Groups stay in the table from one case to the next, so the empty case must come first. The
    // checks after the loop rely on the three groups left by the last case.
    for (const Case& c : cases) {
        for (const auto& g : c.groups)
            group(g.first, g.second);
        const Fields f = fieldsOf(9601);
        ASSERT_EQ(f.names.size(), c.fields);
        EXPECT_EQ(f.names.first(), QStringLiteral("单据类别"));
        EXPECT_EQ(f.names.last(), QStringLiteral("科目"));
        EXPECT_EQ(f.contents.last(), QStringLiteral("(#zkmno_E)#zkmna_E"));
        EXPECT_EQ(f.numbers.last(), QStringLiteral("870 600 16 400 0 0 宋体"));
    }
    const Fields f = fieldsOf(9601);
    EXPECT_EQ(f.names.mid(13, 3), (QStringList{"职员代码\b\b\b2", "职员名称\b\b\b2", "职员全名\b\b\b2"}));
    // The group fields sit between the 13 fixed ones and the subject. The letter counts from A as
    // 0: 01 gives B, 04 gives E, 11 gives L.
    EXPECT_EQ(f.contents.mid(13, 9), (QStringList{"#zkmno_B", "#zkmna_B", "#zkmqa_B", "#zkmno_E", "#zkmna_E",
                                                  "#zkmqa_E", "#zkmno_L", "#zkmna_L", "#zkmqa_L"}));
    EXPECT_EQ(f.numbers.mid(13, 9), QStringList(9, QString()));

    // Installed on a printer, the offered fields stay out of the layout and the editor offers
    // each of them.
    CBkPrint print(&db);
    QList<CQoPrintData> installed;
    // Of the 23 default fields, the nine with empty numbers are left out, so 14 are loaded.
    ASSERT_EQ(print.LoadFields(&db, 9601, QStringLiteral("A"), installed), 14) << db.GetLastError().toStdString();
    QList<CQoPrintData> offered;
    print.GetAvailableFields(9601, offered);
    QStringList offeredContents;
    for (const CQoPrintData& o : offered)
        offeredContents << o.content;
    EXPECT_TRUE(offeredContents.contains(QStringLiteral("#zkmqa_L")));
    EXPECT_FALSE(offeredContents.contains(QStringLiteral("(#zkmno_E)#zkmna_E")));
    // A separate object reads the paper, so the sizes cannot come from values held in print.
    CQoPrint reader(&db, 9601);
    ASSERT_EQ(reader.LoadPaper(&db, 9601, QStringLiteral("A")), 1);
    EXPECT_EQ(reader.paperWidth, 1900);
    EXPECT_EQ(reader.paperLength, 1016);
    EXPECT_EQ(reader.orientation, 0);
}

QOLT_ENGINE_SUITE(AllocationTemplates);

} // namespace
