#include "AccountsFixture.h"

#include <gtest/gtest.h>

class AccountGroupsTest : public AccountsTest { };

TEST_P(AccountGroupsTest, FixedGroupsAreInstalledOnce)
{
    CQoPrj groups;
    ASSERT_TRUE(groups.InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
    EXPECT_EQ(count("CWPRG_FZ_GRP"), 4);
    EXPECT_EQ(scalar("Select NA From CWPRG_FZ_GRP Where KNO='03'"), QStringLiteral("应收单位"));
    EXPECT_EQ(scalar("Select LB From CWPRG_FZ_GRP Where KNO='02'"), QStringLiteral("02"));

    // A renamed group stays renamed, unless the groups are written over.
    ASSERT_TRUE(db.Execute("Update CWPRG_FZ_GRP Set NA='科室' Where KNO='00'"));
    ASSERT_TRUE(groups.InstallFixedGroups(&db, false));
    EXPECT_EQ(scalar("Select NA From CWPRG_FZ_GRP Where KNO='00'"), QStringLiteral("科室"));
    ASSERT_TRUE(groups.InstallFixedGroups(&db, true));
    EXPECT_EQ(scalar("Select NA From CWPRG_FZ_GRP Where KNO='00'"), QStringLiteral("部门"));
    EXPECT_EQ(count("CWPRG_FZ_GRP"), 4);
}

// Every reader of the group table takes the groups from one place: two ASCII digits below 15
// name a group; other codes, as an import may leave them, name none. "1A" was once read as
// group A by the account dialogs.
TEST_P(AccountGroupsTest, OnlyTwoDigitCodesBelowFifteenAreGroups)
{
    const struct {
        const char* code;
        int group;
    } codes[] = {{"00", 0}, {"07", 7}, {"14", 14}, {"15", -1}, {"1A", -1}, {"7", -1}, {"007", -1}, {"\uFF10\uFF11", -1}};
    for (const auto& c : codes)
        EXPECT_EQ(AuxiliaryGroupNumber(QString::fromUtf8(c.code)), c.group) << c.code;

    CQoPrj groups;
    ASSERT_TRUE(groups.InstallFixedGroups(&db, false));
    for (const char* code : {"1A", "15", "7"})
        ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG_FZ_GRP(HDO,KNO,FNO,NA,F,LB) Values('','%1','','杂',1,'09')")
                                   .arg(QLatin1String(code))));
    QMap<int, CQoPrj> defined;
    ASSERT_TRUE(LoadAuxiliaryGroups(&db, defined)) << db.GetLastError().toStdString();
    EXPECT_EQ(defined.keys(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(defined.value(3).GetName(), QStringLiteral("应收单位"));
}

// A CK too short to reach the group carries nothing there; "Not In (' ','0')" took the empty
// character for a mode on both engines.
TEST_P(AccountGroupsTest, FirstAccountWithGroupIgnoresShortModes)
{
    account("1001", "0000000", "");
    account("1002", "0000000", "1");
    account("1122", "0000000", "1  1");
    account("1123", "0000000", "0001");
    CQoPrj r;
    QString code;
    EXPECT_EQ(r.FindFirstAccountWithGroup(&db, QoAccountLedger, 3, &code), 1);
    EXPECT_EQ(code, QStringLiteral("1122"));
    EXPECT_EQ(r.FindFirstAccountWithGroup(&db, QoAccountLedger, 0, &code), 1);
    EXPECT_EQ(code, QStringLiteral("1002"));
    EXPECT_EQ(r.FindFirstAccountWithGroup(&db, QoAccountLedger, 2, &code), 0);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(r.FindFirstAccountWithGroup(&db, QoAccountLedger, 14, &code), 0);
}

// Both digits of the two-digit attributes decide: 20 is neither 0 nor 2, 51 is not 1.
TEST_P(AccountGroupsTest, AccountsByAttributeCompareBothDigits)
{
    CQoPrj a;
    const auto lbOf = [&](int position, int value) {
        a.GetStr(CQoPrj::ColAttributes) = QStringLiteral("0100000");
        a.SetAttribute(position, value);
        return a.GetStr(CQoPrj::ColAttributes);
    };
    account("1401", lbOf(0, 20), "");
    account("1402", lbOf(0, 2), "");
    account("1403", lbOf(0, 0), "");
    account("4101", lbOf(9, 51), "");
    account("4102", lbOf(9, 1), "");
    account("4103", "01", ""); // shorter than position 12
    const auto codes = [&](int position, int value, const QString& prefix = QString()) {
        QList<CQords> rows;
        EXPECT_GE(SelectAccountsByAttribute(&db, QoAccountLedger, rows, QString(), prefix, position, value), 0)
            << db.GetLastError().toStdString();
        QStringList out;
        for (const CQords& row : rows)
            out << row.GetCode();
        return out;
    };
    EXPECT_EQ(codes(0, 20), QStringList{"1401"});
    EXPECT_EQ(codes(0, 2), QStringList{"1402"});
    EXPECT_EQ(codes(9, 51), QStringList{"4101"});
    EXPECT_EQ(codes(9, 1), QStringList{"4102"});
    EXPECT_EQ(codes(0, 0), (QStringList{"1401", "1402"}));
    EXPECT_EQ(codes(9, 0, QStringLiteral("41")), (QStringList{"4101", "4102"}));
}

TEST_P(AccountGroupsTest, GroupListNamesAndCarriedGroups)
{
    CQoPrj groups;
    ASSERT_TRUE(groups.InstallFixedGroups(&db, false));
    CQoPrj extra(QStringLiteral("04"), QString(), QStringLiteral("应收单位"), 1, 9, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(extra, &db, QoAccountGroups), 1);
    // A group without a name, as an import may leave one.
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into CWPRG_FZ_GRP(HDO,KNO,FNO,NA,F,LB) Values('','05','','',1,'09')")));

    QList<CQords> list;
    EXPECT_EQ(LoadAuxiliaryGroupList(&db, QoAccountLedger, list, 0), 0);
    ASSERT_EQ(list.size(), 15);
    EXPECT_TRUE(list.at(3).GetCode().isEmpty());

    account("1122", "0000000", "   111");
    ASSERT_EQ(LoadAuxiliaryGroupList(&db, QoAccountLedger, list, 2), 3);
    ASSERT_EQ(list.size(), 17);
    EXPECT_EQ(list.at(3).GetName(), QStringLiteral("应收单位"));
    EXPECT_EQ(list.at(4).GetName(), QStringLiteral("应收单位(E)"));
    EXPECT_EQ(list.at(5).GetName(), QStringLiteral("未命名05"));
    EXPECT_TRUE(list.at(0).GetCode().isEmpty());
    EXPECT_EQ(list.at(15).GetName(), QStringLiteral("科目"));

    CQoPrj summary;
    ASSERT_TRUE(summary.CollectUsedModes(&db, QoAccountLedger, QString()));
    EXPECT_EQ(summary.GetStr(CQoPrj::ColAuxModes), QStringLiteral("000111000000000"));
}

QOLT_ENGINE_SUITE(AccountGroupsTest);
