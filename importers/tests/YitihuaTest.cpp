#include "importers/tests/ConversionDialogFixture.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/CwChgDlg.h"
#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/YthStandIn.h"

#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoOdbcSource.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/DbServerDlg.h"
#include "shell/Opr.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScriptedDialog.h"

#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>

namespace {

class YitihuaTest : public AccessImporterTest {
protected:
    void SetUp() override
    {
        AccessImporterTest::SetUp();
        const QString why = standIn.Start(dir.path());
        if (!why.isEmpty()) {
            GTEST_SKIP() << why.toStdString();
        }
        // A fatal failure inside Start leaves just the function it happened in. Without this check
        // the set-up would carry on to open a source that is only half made.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(OpenConversionSource(schema, QoDbOracle, QStringLiteral("YTHUSER"), standIn.info))
            << schema.GetLastError().toStdString();
    }

    void TearDown() override
    {
        // Taken down in the reverse of the set-up: the connection before its server, the base
        // fixture last.
        schema.Close();
        standIn.Stop();
        AccessImporterTest::TearDown();
    }

    QList<CCwGrp> probe()
    {
        // A new run for each probe, so that a second one shows the tables as they are now and not
        // sets found earlier. The folder is empty because the source is a connection.
        CCwChg run;
        run.ProbeSources(QoDbOracle, QString(), &schema);
        return run.FoundSets;
    }

    void convertSet(const QString& unit, int year)
    {
        CCwGrp chosen;
        for (const CCwGrp& set : probe()) {
            if (set.UnitName == unit)
                chosen = set;
        }
        // When no set has the name, chosen is still a default one and the conversion must not
        // start with it. The ASSERT leaves this helper, not the calling test, whose own checks
        // then fail as well.
        ASSERT_EQ(chosen.UnitName, unit);
        CCwChg run;
        // ConvertYitihua is not told the set among its arguments; it has to be assigned to the run
        // first.
        run.Assign(chosen);
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return run.ConvertYitihua(&schema, target, y, left); });
    }

    CQoPrj account(const QString& code, int type = QoAccountLedger)
    {
        CQoPrj a;
        // Exactly one account must match the code. The check does not stop the caller: after a
        // failure it gets an account that was not properly found, and the comparisons that follow
        // say little.
        EXPECT_EQ(a.FindByTypeCode(&db, type, code, 0), 1) << code.toStdString();
        return a;
    }

    YthStandIn standIn;
    CQodbs schema;
};

} // namespace

TEST(YitihuaElements, TheSetsOwnPartJoinsTheCommonOne)
{
    // The text starts with the common elements; each "&" then opens the part of the set whose code
    // follows, and "|" divides the parts. In the second case set 0010100001 gets BS_CODE joined
    // with OT_CODE,PK_CODE, while 0010100002 gets BS_CODE,MK_CODE. A set without a part of its
    // own, such as 0010100009, keeps the common elements alone. A colon may also follow the code,
    // and an empty common part must not leave a leading comma.
    const struct {
        const char* text;
        const char* unit;
        const char* list;
    } cases[] = {
        {"DP_CODE,BIK_CODE=", "0010100001", "DP_CODE,BIK_CODE="},
        {"BS_CODE&0010100001,OT_CODE,PK_CODE|&0010100002,MK_CODE", "0010100001", "BS_CODE,OT_CODE,PK_CODE"},
        {"BS_CODE&0010100001,OT_CODE,PK_CODE|&0010100002,MK_CODE", "0010100002", "BS_CODE,MK_CODE"},
        {"BS_CODE&0010100001,OT_CODE", "0010100009", "BS_CODE"},
        {"&0010100001:OT_CODE", "0010100001", "OT_CODE"},
        {"", "0010100001", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YitihuaElementList(QString::fromUtf8(c.text), QString::fromUtf8(c.unit)), QString::fromUtf8(c.list))
            << c.text << " / " << c.unit;
}

TEST_F(YitihuaTest, EveryLevelFourOrganisationIsASetWithItsYears)
{
    const QList<CCwGrp> sets = probe();
    ASSERT_EQ(sets.size(), 2);
    EXPECT_EQ(sets[0].UnitName, QStringLiteral("单位甲"));
    EXPECT_EQ(sets[0].UnitCode, QStringLiteral("0010100001"));
    EXPECT_EQ(sets[0].SetCode, QStringLiteral("001"));
    EXPECT_EQ(sets[0].Years, (QList<int>{2019, 2020, 2021}));
    // Files runs parallel to Years: the three years lie in one schema, so its name stands three
    // times.
    EXPECT_EQ(sets[0].Files, (QStringList{"YTHUSER", "YTHUSER", "YTHUSER"}));
    EXPECT_EQ(SourcePackageOf(sets[0]), QStringLiteral("一体化"));
    EXPECT_EQ(sets[0].SourceName, QStringLiteral("一体化"));
    EXPECT_EQ(sets[1].UnitName, QStringLiteral("单位乙"));
    EXPECT_EQ(sets[1].Years, QList<int>{2021});

    // Without the schema's user name the entry is "YTH"; without the identifying tables nothing is found.
    standIn.Run(standIn.database, "DELETE FROM user_users");
    ASSERT_EQ(probe().size(), 2);
    EXPECT_EQ(probe().at(1).Files, QStringList{"YTH"});
    // ACC_VOUCHER by itself in the list of tables is not enough to recognise the schema.
    standIn.Run(standIn.database, "DELETE FROM User_Tables WHERE Table_Name <> 'ACC_VOUCHER'");
    EXPECT_TRUE(probe().isEmpty());
    EXPECT_TRUE(standIn.strange.isEmpty()) << standIn.strange.join(u'\n').toStdString();
}

TEST_F(YitihuaTest, AnOrdinarySetConvertsItsYear)
{
    convertSet(QStringLiteral("单位甲"), 2021);
    EXPECT_TRUE(standIn.strange.isEmpty()) << standIn.strange.join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位甲"));

    // Operators: the organisation's users, 系统主管 first.
    EXPECT_EQ(column(QStringLiteral("Select OPNO||NA From Opr Order By OPNO")),
              (QStringList{"101系统主管", "102张三", "103李四"}));

    // Accounts: the set's, its organisation's and the common ones, classes and auxiliary groups.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")),
              (QStringList{"1001", "1002", "3001", "4001", "5001", "8001"}));
    // Columns are the account's code, its class, its direction (1 debit, -1 credit) and the
    // auxiliary groups it must use. The loop goes through the groups up to kQoAuxGroups, so a
    // group switched on without being listed fails just as a missing one does.
    const struct {
        const char* code;
        int cls;
        int direction;
        QList<int> groups;
    } accounts[] = {
        {"1001", 0, 1, {0, 4}}, {"3001", 3, -1, {}}, {"4001", 5, -1, {11}}, {"5001", 6, 1, {5, 8, 11}}, {"8001", 9, 1, {}},
    };
    for (const auto& a : accounts) {
        const CQoPrj row = account(QString::fromLatin1(a.code));
        EXPECT_EQ(row.GetAttribute(1), a.cls) << a.code;
        EXPECT_EQ(row.GetInt(CQoPrj::ColDirection), a.direction) << a.code;
        for (int g = 0; g < kQoAuxGroups; ++g)
            EXPECT_EQ(row.GetAuxiliaryModeAt(g) != 0, a.groups.contains(g)) << a.code << " group " << g;
    }
    // An ordinary set leaves the cashier's chart empty; the cashier's set further down fills it.
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG20")), QStringLiteral("0"));

    // Items: the set's and the common ones; a long name is cut to 60; the budget subjects keep
    // their codes, 项目 of two lengths are renumbered.
    // The persons are the organisation's users.
    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ1 Order By KNO")),
              (QStringList{"01张三", "02系统主管", "03李四"}));
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ0 Order By NA")),
              (QStringList{"办公室", "秘书科", "财务科"}));
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ4 Where KNO='01'")), QString(60, QChar(u'项')));
    // FNO holds the code of the item above, so 0101 hangs under 01.
    EXPECT_EQ(text(QStringLiteral("Select FNO From CWPRG_FZ4 Where KNO='0101'")), QStringLiteral("01"));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ5 Order By KNO")), (QStringList{"201", "20101"}));
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='04'")), QStringList{"项目分类"});

    // Opening balances: the source's totals, on the account's side; the unknown account is listed.
    const QHash<QString, double> opening = openingBalances({"1001", "1002", "3001"});
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("1001")), 1000);
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("1002")), 500);
    EXPECT_DOUBLE_EQ(opening.value(QStringLiteral("3001")), 1500);
    // A K column holds the item's code in the auxiliary group of the same number, here groups 0
    // and 4, the two that 1001 uses in the table above.
    EXPECT_EQ(text(QStringLiteral("Select K0||'/'||K4 From CWBOOK1 Where ye=0 And KNO='1001'")), QStringLiteral("01/01"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("AXXXX")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=0 And KNO='4001'")), QStringLiteral("0"));

    // Vouchers: letters of their type, "转账" for an unknown one; the year's only.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By T")),
              (QStringList{"202103收0001", "202103付0001", "202103转账0007"}));
    // The codes are those given to the operators above: 101 is 系统主管, 102 is 张三.
    EXPECT_EQ(text(QStringLiteral("Select OPR0||'/'||OPR1 From CWDIR1 Where CER='收0001'")), QStringLiteral("101/102"));
    EXPECT_EQ(text(QStringLiteral("Select T||'/'||PN From CWDIR1 Where CER='收0001'")), QStringLiteral("20210305/2"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2021年度")), 1) << passedOver.join(u'\n').toStdString();
    // A voucher without any lines is reported too, and is absent from the three listed above.
    EXPECT_EQ(passedOverMatching(QStringLiteral("没有分录")), 1);
    // F gives the side, -1 for credit, and MY the amount, so 100 on the credit side reads -1/100.
    // The cast keeps a decimal part out of the joined text, which engines may write differently.
    EXPECT_EQ(text(QStringLiteral("Select F||'/'||CAST(MY AS INTEGER) From CWBOOK1 Where ye=1 And KNO='4001'")), QStringLiteral("-1/100"));
    EXPECT_EQ(text(QStringLiteral("Select F||'/'||CAST(MY AS INTEGER) From CWBOOK1 Where ye=1 And KNO='5001'")), QStringLiteral("1/30"));
    EXPECT_EQ(text(QStringLiteral("Select K8 From CWBOOK1 Where ye=1 And KNO='5001'")), QStringLiteral("1"));
    // The line follows its item when the item is renumbered.
    EXPECT_EQ(text(QStringLiteral("Select K11 From CWBOOK1 Where ye=1 And KNO='5001'")),
              text(QStringLiteral("Select KNO From CWPRG_FZ11 Where NA='培训'")));
    // The voucher line stands on the lower department 0101, while the opening balance of the same
    // account stood on 01.
    EXPECT_EQ(text(QStringLiteral("Select K0 From CWBOOK1 Where ye=1 And KNO='1001'")), QStringLiteral("0101"));
    // Both summary columns keep the first 100 characters of the long text; the line must survive
    // the cut.
    EXPECT_EQ(text(QStringLiteral("Select MRY From CWBOOK1 Where ye=1 And KNO='1001'")), kYthLong120.left(100));
    EXPECT_EQ(text(QStringLiteral("Select MRYCK From CWBOOK1 Where ye=1 And KNO='1001'")), kYthLong120.left(100));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
}

TEST_F(YitihuaTest, AYearWithoutVoucherTypesNumbersWithoutLetters)
{
    convertSet(QStringLiteral("单位甲"), 2020);
    // Two vouchers without a number would clash: the voucher keeps its number, without letters.
    EXPECT_EQ(column(QStringLiteral("Select TT||'/'||CER From CWDIR1")), QStringList{"202006/0004"});
    // The same account opens with 1000 in 2021, so 999 shows that the totals are taken from the
    // year asked for.
    EXPECT_DOUBLE_EQ(openingBalances({"1001"}).value(QStringLiteral("1001")), 999);
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
}

TEST_F(YitihuaTest, ACashiersSetGoesToTheCashiersBooks)
{
    convertSet(QStringLiteral("单位乙"), 2021);
    SCOPED_TRACE(passedOver.join(u'\n').toStdString());
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG10 Order By KNO")), (QStringList{"1001", "1002"}));
    // The accounts go into both charts, but the amounts into the cashier's book alone: CWBOOK2
    // gets the opening and the movements, while CWBOOK1 and CWDIR1 stay empty.
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG20 Order By KNO")), (QStringList{"1001", "1002"}));
    EXPECT_EQ(text(QStringLiteral("Select CAST(MY AS INTEGER) From CWBOOK2 Where ye=0 And KNO='1001'")), QStringLiteral("300"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1")), QStringLiteral("0"));
    // One transfer of 20 seen from both accounts: into 1001 on the debit side, out of 1002 on the
    // credit side, on the same day.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'/'||F||'/'||CAST(MY AS INTEGER)||'/'||T From CWBOOK2 Where ye=1 Order By KNO")),
              (QStringList{"1001/1/20/20210506", "1002/-1/20/20210506"}));
    // The two rows must have different numbers, counted from 0.
    EXPECT_EQ(column(QStringLiteral("Select RN From CWBOOK2 Where ye=1 Order By RN")), (QStringList{"0", "1"}));
    // A summary longer than the book's column is cut, not lost with its row.
    EXPECT_EQ(text(QStringLiteral("Select MRY From CWBOOK2 Where ye=1 And KNO='1001'")), kYthLong120.left(100));
    EXPECT_EQ(text(QStringLiteral("Select MRYCK From CWBOOK2 Where ye=1 And KNO='1001'")), kYthLong120.left(100));
    // A line whose voucher has no header cannot be placed, so it is reported.
    EXPECT_EQ(passedOverMatching(QStringLiteral("没有凭证头")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_TRUE(standIn.strange.isEmpty()) << standIn.strange.join(u'\n').toStdString();
}

// A voucher that does not balance and one with a line on an account the chart lacks are listed
// and not written, where they used to be written as they stood.
TEST_F(YitihuaTest, VouchersTheBooksCannotHoldAreListedAndNotWritten)
{
    // The rows go in before convertSet, which reads the schema. Voucher 8, with id 30, has 70 on
    // the debit side against 60 on the credit side. Voucher 9, with id 31, balances at 40, so its
    // unknown account AXXXX is the sole reason to refuse it. Both are of type 01, which gives them
    // the 收 in the messages.
    standIn.Run(standIn.database, "INSERT INTO ACC_VOUCHER VALUES "
                "(2021, '00101', '0010100001', 8, 1, '01', '', '2021-03-09 00:00:00', 0, '', 30), "
                "(2021, '00101', '0010100001', 9, 1, '01', '', '2021-03-10 00:00:00', 0, '', 31)");
    standIn.Run(standIn.database, "INSERT INTO ACC_VOUCHER_DETAIL (YEAR, SET_CODE, VOUCHER_ID, SUMMARY, ASSISTANT_SUMMARY, DEB_MONEY, "
                "CRE_MONEY, AS_CODE) VALUES "
                "(2021, '0010100001', 30, '不平衡', '', 70, 0, 'A1002'), (2021, '0010100001', 30, '不平衡', '', 0, 60, 'A8001'), "
                "(2021, '0010100001', 31, '缺科目', '', 40, 0, 'A1002'), (2021, '0010100001', 31, '缺科目', '', 0, 40, 'AXXXX')");
    convertSet(QStringLiteral("单位甲"), 2021);
    // The same three vouchers as in a conversion without the added rows: refusing two neither
    // removes nor renumbers the others.
    EXPECT_EQ(column(QStringLiteral("Select TT||CER From CWDIR1 Order By T")),
              (QStringList{"202103收0001", "202103付0001", "202103转账0007"}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("收-8：借贷不平衡")), 1) << passedOver.join(u'\n').toStdString();
    // The message counts lines from 1. The quotes are empty because AXXXX leads to no account code
    // that could be shown.
    EXPECT_EQ(passedOverMatching(QStringLiteral("收-9：第2行科目“”不是末级科目")), 1);
    ExpectSoundConvertedYear(db, 2021);
}

namespace {

// The conversion dialog over an open data file of either engine, its Oracle source named
// through "…".
class YitihuaDlgTest : public ConversionDialogTest {
protected:
    QString StartSources() override
    {
        ResetShellSettings();
        return standIn.Start(files.path());
    }

    void MakeSources() override
    {
        // Nothing is made on the server here. The dialog's constructor takes just the open data
        // file, so the kind of source and the target folder have to reach it through the saved
        // settings. Loading first keeps the other settings as they are. No server is named, which
        // is why the list starts out empty.
        CCwChgSettings settings = CCwChgSettings::Load();
        settings.dbKind = QoDbOracle;
        settings.targetFolder = targetFolder;
        settings.Save();
    }

    void StopSources() override { standIn.Stop(); }

    YthStandIn standIn;
};

} // namespace

TEST_P(YitihuaDlgTest, TheNamedSourceListsTheSetsAndASetConvertsIntoYearFiles)
{
    dialog = std::make_unique<CCwChgDlg>(&db);
    dialog->show();
    // Nothing is named yet.
    EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
    {
        ScriptedModals modals;
        modals.steps.push_back([this](QDialog& shown) {
            auto* source = qobject_cast<CQoODBCUserDlg*>(&shown);
            // The ASSERT leaves only the step, so a dialog of another kind is neither filled in
            // nor accepted by it.
            ASSERT_NE(source, nullptr);
            source->ServerEdit()->setText(standIn.info.server);
            source->UserEdit()->setText(standIn.info.user);
            source->PasswordEdit()->clear();
            source->accept();
        });
        dialog->OnBrowseSource();
        EXPECT_EQ(modals.shown.size(), 1);
    }
    // The list went from no rows to two without a further call, so naming the source refreshes it.
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 2);
    QTreeWidgetItem* first = dialog->List()->topLevelItem(0);
    EXPECT_EQ(first->text(1), QStringLiteral("单位甲"));
    EXPECT_EQ(first->text(2), QStringLiteral("2019、2020、2021"));
    EXPECT_EQ(first->text(3), QStringLiteral("一体化"));

    dialog->List()->clearSelection();
    first->setSelected(true);
    {
        MessageRecorder rec;
        ConvertSelected();
        // One message closes the whole set, though three years are converted.
        ASSERT_EQ(rec.messages.size(), 1) << rec.messages.join(u'\n').toStdString();
        EXPECT_TRUE(rec.messages[0].startsWith(QStringLiteral("转换完毕"))) << rec.messages[0].toStdString();
    }
    const QString unit = targetFolder + QStringLiteral("/单位甲");
    QStringList made = QDir(unit).entryList({QStringLiteral("*.vqd")}, QDir::Files);
    // Sorted here so that the comparison does not hang on the order in which the folder is listed.
    made.sort();
    EXPECT_EQ(made, (QStringList{"2019.vqd", "2020.vqd", "2021.vqd"}));
    CQodbs year(QoDbLocal);
    ASSERT_TRUE(year.Open(unit + QStringLiteral("/2021.vqd"), CQoConnInfo(QoDbLocal)));
    COpr chief;
    // Loads operator 101 from the year file into chief. The result 1 means a record was found,
    // which the name and password checks below depend on.
    ASSERT_EQ(CQordsSql::Select(chief, &year, 0, QStringLiteral("Where OPNO='101'")), 1);
    EXPECT_EQ(chief.GetStr(COpr::ColName).trimmed(), QStringLiteral("系统主管"));
    EXPECT_EQ(chief.VerifyPassword(&year, QStringLiteral("abc123")), 1);
    // The three vouchers are those of 2021 that the direct conversion of this set writes too.
    EXPECT_EQ(year.GetInt(QStringLiteral("Count(*) From CWDIR1")), 3);
    year.Close();
    // The open data file is untouched.
    EXPECT_EQ(app->GetDb(), &db);
    // The year of the open file is still 2024, not one of the three years just converted.
    EXPECT_EQ(app->SysTab().GetInt(CSysTab::ColYear), 2024);
    EXPECT_TRUE(standIn.strange.isEmpty()) << standIn.strange.join(u'\n').toStdString();
}

// Repeats the dialog test for both engines of the open data file, as its parameter 0 or 1.
INSTANTIATE_TEST_SUITE_P(Engines, YitihuaDlgTest, ::testing::Values(0, 1));
