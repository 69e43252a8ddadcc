#include "CodeTableFixture.h"

#include "codetables/CodePicker.h"

#include <gtest/gtest.h>

class CodePickerTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The chart, with rows of two units and names holding quote and wildcard characters.
        putChart();
        put("", "1001", "", "现金");
        put("", "1002", "", "银行存款");
        put("", "100201", "1002", "工商银行");
        put("", "1003", "", "A1-B户");
        put("", "1004", "", "O'Neil 50%_折");
        put("", "1005", "", "O'Neil 50x1折");
        put("0101", "1101", "", "本部专用");
        put("0102", "1102", "", "分部专用");
        putFlat("1002", "甲");
        putFlat("100201", "乙");
    }
    QStringList list(const QString& typed, const QString& unit = QString(), bool* found = nullptr,
                     CQoset* table = nullptr)
    {
        CQoset code = TestCode();
        QStringList items;
        EXPECT_GE(ListPickerRows(&db, table ? *table : code, 0, unit, typed, QString(), items, found), 0)
            << db.GetLastError().toStdString();
        return items;
    }
};

QOLT_ENGINE_SUITE(CodePickerTest);

// What the drop-down lists for each kind of typed text; a Chinese or mixed text is matched
// against the whole name, and quote and wildcard characters in it only match themselves.
TEST_P(CodePickerTest, TheListFollowsTheTypedCodeInitialsOrNamePart)
{
    const struct {
        const char* typed;
        QStringList items;
    } cases[] = {
        {"1002", {"1002 银行存款", "100201 工商银行"}},
        {"XJ", {"0101 现金", "010101 库存现金", "1001 现金"}},
        {"xj", {"0101 现金", "010101 库存现金", "1001 现金"}},
        {"银行", {"0102 银行", "100201 工商银行", "1002 银行存款"}},
        {"A1-B", {"1003 A1-B户"}},
        {"a1-b", {"1003 A1-B户"}},
        {"O'Neil 50%_", {"1004 O'Neil 50%_折"}},
        {"50%", {"1004 O'Neil 50%_折"}},
        {"9", {}},
    };
    for (const auto& c : cases) {
        QStringList items = list(QString::fromUtf8(c.typed));
        QStringList expected = c.items;
        items.sort();
        expected.sort();
        EXPECT_EQ(items, expected) << c.typed;
    }
    EXPECT_EQ(list(QString()).size(), 11) << "nothing typed lists every public row";

    // On a flat table a typed code lists that code only.
    CQoset flat = TestFlat();
    QStringList items;
    bool found = false;
    ASSERT_EQ(ListPickerRows(&db, flat, 0, QString(), QStringLiteral("1002"), QString(), items, &found), 1);
    EXPECT_EQ(items, QStringList{"1002 甲"});
    EXPECT_TRUE(found);
    EXPECT_EQ(flat.GetName(), QStringLiteral("甲"));
}

// A unit's private rows and the public ones are offered, never another unit's.
TEST_P(CodePickerTest, ALookupSeesTheOwnersRowsAndThePublicOnes)
{
    EXPECT_EQ(list(QStringLiteral("11"), QStringLiteral("0101")), QStringList{"1101 本部专用"});
    EXPECT_EQ(list(QStringLiteral("专用"), QStringLiteral("0101")), QStringList{"1101 本部专用"});
    EXPECT_TRUE(list(QStringLiteral("1102"), QStringLiteral("0101")).isEmpty());
    EXPECT_EQ(list(QStringLiteral("1001"), QStringLiteral("0101")), QStringList{"1001 现金"});

    QString names;
    CQoset table = TestCode();
    EXPECT_TRUE(ResolvePickerCodes(&db, table, 0, QStringLiteral("0101"), QStringLiteral("1101"), false, names));
    EXPECT_EQ(names, QStringLiteral("本部专用"));
    EXPECT_FALSE(ResolvePickerCodes(&db, table, 0, QStringLiteral("0101"), QStringLiteral("1102"), false, names));
    EXPECT_EQ(names, QStringLiteral("xxx"));
}

// Codes resolve to their names joined by ";"; an unknown code shows "xxx" and leaves the
// record empty with the typed code.
TEST_P(CodePickerTest, CodeListsResolveToTheirNames)
{
    const struct {
        const char* codes;
        bool branch;
        bool found;
        const char* names;
        const char* recordCode;
        const char* recordName;
    } cases[] = {
        {"1001;1002", false, true, "现金;银行存款", "1001", "现金"},
        {"1001;;1002", false, true, "现金;;银行存款", "1001", "现金"},
        {" 1002 ", true, true, "银行存款", "1002", "银行存款"},
        {"1009", false, false, "xxx", "1009", ""},
        {"1009;1001", true, false, "xxx;现金", "1009;1001", ""},
        {"A1", false, false, "xxx", "A1", ""},
        {"", false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        CQoset table = TestCode();
        QString names;
        EXPECT_EQ(ResolvePickerCodes(&db, table, 0, QString(), QString::fromUtf8(c.codes), c.branch, names), c.found)
            << c.codes;
        EXPECT_EQ(names, QString::fromUtf8(c.names)) << c.codes;
        EXPECT_EQ(table.GetCode(), QString::fromUtf8(c.recordCode)) << c.codes;
        EXPECT_EQ(table.GetName(), QString::fromUtf8(c.recordName)) << c.codes;
    }

    // A typed code that is listed becomes the record; one that is not leaves the typed code.
    CQoset table = TestCode();
    bool found = false;
    list(QStringLiteral("1002"), QString(), &found, &table);
    EXPECT_TRUE(found);
    EXPECT_EQ(table.GetName(), QStringLiteral("银行存款"));
    list(QStringLiteral("10029"), QString(), &found, &table);
    EXPECT_FALSE(found);
    EXPECT_EQ(table.GetCode(), QStringLiteral("10029"));
    EXPECT_TRUE(table.GetName().isEmpty());
    // The next lookup on that record is not narrowed by the code it holds.
    EXPECT_EQ(list(QStringLiteral("XJ"), QString(), &found, &table).size(), 3);
    EXPECT_EQ(list(QStringLiteral("银行"), QString(), &found, &table).size(), 3);

    // The branch of a code holds it and the rows under it.
    QList<CQords> rows;
    CQoset branch = TestCode();
    EXPECT_EQ(branch.LoadBranch(&db, 0, QString(), QStringLiteral("1002"), &rows), 1);
    EXPECT_EQ(rows.size(), 2);
    EXPECT_EQ(branch.GetName(), QStringLiteral("银行存款"));
    EXPECT_EQ(branch.LoadBranch(&db, 0, QString(), QStringLiteral("10"), &rows), 0);
}
