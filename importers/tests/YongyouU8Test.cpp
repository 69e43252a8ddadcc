#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/SampleSourceBooks.h"
#include "tests/support/MessageRecorder.h"

#include <QDate>

namespace {

using sample_books::kU8Lines;
using sample_books::u8Tables;

class YongyouU8 : public AccessImporterTest {
protected:
    // Converts the year of a U8 file through the run's converter.
    void convertFile(const QString& path, int year)
    {
        CQodbs src;
        ASSERT_TRUE(OpenAccessSource(src, path, nullptr)) << src.GetLastError().toStdString();
        CCwChg run;
        run.SourceIndex = SourcePackageNumber(QStringLiteral("用友U8"));
        run.UnitName = QStringLiteral("单位甲");
        run.Files << path;
        run.Years << year;
        convert(year, [&](CQodbs* target, int y, QStringList& left) {
            return run.ConvertYongyouU8(&src, target, y, left);
        });
    }
};

} // namespace

TEST_F(YongyouU8, YearFoldersOfOneSetJoinAndOthersAreNotTaken)
{
    const QList<JetTable> tables = u8Tables({}, true);
    const QString a2020 = write(QStringLiteral("a/ZT001/2020/UFDATA.MDB"), tables);
    const QString a2021 = write(QStringLiteral("a/ZT001/2021/UFDATA.MDB"), tables);
    const QString b2020 = write(QStringLiteral("b/ZT001/2020/ufdata.mdb"), tables, 3);
    write(QStringLiteral("c/ZT002/20201/ufdata.mdb"), tables);
    write(QStringLiteral("c/ZT003/19x9/ufdata.mdb"), tables);
    write(QStringLiteral("c/ZT004/1899/ufdata.mdb"), tables);
    write(QStringLiteral("c/ZT005/2020/other.mdb"), tables);
    // A file without the chart is no U8 file.
    write(QStringLiteral("c/ZT006/2020/ufdata.mdb"), {tables.first()});

    CCwChg run;
    run.ProbeSources(0, dir.path(), nullptr);
    ASSERT_EQ(run.FoundSets.size(), 2);
    const CCwGrp* first = setNamed(run, QStringLiteral("ZT001"));
    const CCwGrp* second = setNamed(run, QStringLiteral("ZT0011"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Which 2020 file is met first is the file system's order; either way one set holds both
    // years and the other the second 2020.
    QList<int> years = first->Years;
    std::sort(years.begin(), years.end());
    EXPECT_EQ(years, (QList<int>{2020, 2021}));
    EXPECT_EQ(second->Years, QList<int>{2020});
    EXPECT_TRUE(first->Files.contains(a2021));
    EXPECT_TRUE(second->Files.first() == a2020 || second->Files.first() == b2020);
    for (const CCwGrp& set : run.FoundSets) {
        EXPECT_EQ(SourcePackageOf(set), QStringLiteral("用友U8"));
        EXPECT_EQ(set.SourceName, QStringLiteral("用友U8"));
    }
}

// One year of a file with the column iyear: only that year's accounts, balances and vouchers.
TEST_F(YongyouU8, AYearConvertsWithItemsBalancesAndVouchers)
{
    const QString path = write(QStringLiteral("ZT001/2023/UFDATA.MDB"), u8Tables(kU8Lines, true));
    convertFile(path, 2023);

    EXPECT_EQ(text(QStringLiteral("Select NA From SysTab")), QStringLiteral("单位甲"));
    const QStringList operators = column(QStringLiteral("Select NA From Opr Order By OPNO"));
    ASSERT_EQ(operators.size(), 4) << operators.join(u',').toStdString();
    // The reviewer read first is the administrator; as a maker too he stands once.
    EXPECT_EQ(operators.first(), QStringLiteral("李四"));
    EXPECT_EQ(operators.count(QStringLiteral("李四")), 1);
    EXPECT_TRUE(operators.contains(QStringLiteral("赵六")));

    // Persons A1, B2 renumbered with their codes in the note; departments 1, 2, 10 went through
    // the final renumbering (10 stands under 1 there), every reference following its item; the
    // used class became group 04 with its items and sub-classes.
    EXPECT_EQ(column(QStringLiteral("Select KNO||'='||NT From CWPRG_FZ1 Order By KNO")),
              (QStringList{"01=A1", "02=B2"}));
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ0 Order By KNO")).size(), 3);
    const QString tenth = text(QStringLiteral("Select KNO From CWPRG_FZ0 Where NA='十部'"));
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='04'")), QStringLiteral("项目"));
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ4 Order By KNO")), (QStringList{"001", "1"}));
    // The class whose table name is a statement got its group but nothing was read through it.
    EXPECT_EQ(text(QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO='05'")), QStringLiteral("危险"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWPRG_FZ5")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("Code;Select")), 1);

    // Accounts: directions, classes, modes.
    CQoPrj account;
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("5001"), 0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(1), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(4), 1);
    EXPECT_EQ(account.GetAttribute(1), 4);
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("2001"), 0), 1);
    EXPECT_EQ(account.GetLong(CQoPrj::ColDirection), -1);
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("6001"), 0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(5), 1);

    // Opening balances: leaves only, the auxiliary ones with their new item codes, 2022's
    // row not read, 0.0005 not written; 贷 and an empty side are credit.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F From CWBOOK1 Where ye=0 Order By KNO,MY")),
              (QStringList{"1001:1", "100201:1", "2001:-1", "4001:-1", "5001:1", "5001:1"}));
    EXPECT_EQ(column(QStringLiteral("Select K0||'/'||K1||'/'||K4 From CWBOOK1 Where ye=0 And KNO='5001' Order By MY")),
              (QStringList{QStringLiteral("%1/02/001").arg(text(QStringLiteral("Select KNO From CWPRG_FZ0 Where NA='一部'"))),
                           tenth + QStringLiteral("/01/001")}));
    // The opening balances read back equal the source's per account (debit positive).
    const QHash<QString, double> openings =
        openingBalances({"1001", "1002", "1012", "2001", "4001", "5001"});
    EXPECT_DOUBLE_EQ(openings.value("1001"), 1000);
    EXPECT_DOUBLE_EQ(openings.value("1002"), 500);
    EXPECT_DOUBLE_EQ(openings.value("1012"), 0);
    EXPECT_DOUBLE_EQ(openings.value("2001"), 300);
    EXPECT_DOUBLE_EQ(openings.value("4001"), 1500);
    EXPECT_DOUBLE_EQ(openings.value("5001"), 300);

    // Vouchers: 2022's not read; 1, then 10001 and the second 12 on the month's next numbers.
    const QStringList numbers = column(QStringLiteral("Select CER From CWDIR1 Where TT='202303' Order By CER"));
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("记0001"), QStringLiteral("记0012"), QStringLiteral("记0013"),
                                     QStringLiteral("记0014")}));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1")), QStringLiteral("4"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("改为")), 2);
    EXPECT_EQ(passedOverMatching(QStringLiteral("记10001")), 1);
    // Each voucher keeps its own lines.
    EXPECT_EQ(column(QStringLiteral("Select Count(Distinct CER) From CWBOOK1 Where ye=1 And MRY In ('收三十','收四十')")),
              QStringList{"2"});
    EXPECT_EQ(column(QStringLiteral("Select Count(*) From CWBOOK1 Where ye=1 And MRY='收四十'")), QStringList{"2"});
    EXPECT_TRUE(unbalancedVouchers().isEmpty()) << unbalancedVouchers().join(u',').toStdString();
    // md 0 / mc 100 is a credit of 100; md -50 a debit of -50.
    EXPECT_EQ(column(QStringLiteral("Select F||':'||Cast(MY As Integer) From CWBOOK1 Where ye=1 And KNO In ('1001','2001') And MRY='还款' "
                                    "Order By KNO")),
              (QStringList{"-1:100", "1:-50"}));
    // The item lines: the department 10 and person A1 under their new codes, the maker by name.
    EXPECT_EQ(column(QStringLiteral("Select K0||'/'||K1||'/'||K4||'/'||OPR0 From CWBOOK1 Where ye=1 And KNO='5001'")),
              QStringList{tenth + QStringLiteral("/01/001/") +
                          text(QStringLiteral("Select OPNO From Opr Where NA='张三'"))});
    expectSoundYear(2023);
}

// Without the column iyear the whole source is read for each year: the vouchers dated in
// another year are listed, not written.
TEST_F(YongyouU8, WithoutTheYearColumnOtherYearsVouchersAreListed)
{
    const QString path = write(QStringLiteral("ZT001/2023/UFDATA.MDB"), u8Tables(kU8Lines, false));
    convertFile(path, 2023);
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWDIR1")), QStringLiteral("4"));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='去年'")), QStringLiteral("0"));
    EXPECT_EQ(passedOverMatching(QStringLiteral("不在2023年度")), 1);
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
}

// The renumbering of the fixed groups at the end of a year reports to nobody: the run's own
// message at its end is the operator's news, not a box in the middle of the run.
TEST_F(YongyouU8, TheRenumberingDoesNotInterruptTheRun)
{
    const QString path = write(QStringLiteral("ZT001/2023/UFDATA.MDB"), u8Tables(kU8Lines, true));
    MessageRecorder rec;
    convertFile(path, 2023);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ0")).size(), 3);
}

namespace {

// A table whose columns are all texts except those named in numbers (Long).
JetTable u8Table(const char* name, const QStringList& columns, const QStringList& numbers, QList<QVariantList> rows)
{
    JetTable t{QString::fromLatin1(name), {}, rows};
    for (const QString& c : columns)
        t.columns << JetColumn{c, numbers.contains(c) ? JetType::Long : JetType::Text};
    return t;
}

QStringList u8Assistants(const char* pattern)
{
    QStringList out;
    for (int k = 1; k <= 7; ++k)
        out << QString::fromLatin1(pattern).arg(k);
    return out;
}

} // namespace

// A class kept in an assistant column: converted for its flag alone, its slot from the
// relation table, accounts carrying it by their assistant flags, balances and lines naming
// its items in that column.
TEST_F(YongyouU8, AssistantColumnsCarryTheirClass)
{
    const QVariant none;
    QVariantList noAssistants;
    for (int k = 0; k < 7; ++k)
        noAssistants << none;
    QVariantList secondAssistant = noAssistants;
    secondAssistant[1] = QStringLiteral("X1");

    QStringList lineColumns{"iyear", "iperiod", "ino_id", "idoc", "dbill_date", "csign", "cbill", "ccheck", "iflag",
                            "md", "mc", "ccode", "cdigest"};
    lineColumns += u8Assistants("cAssistant%1_id");
    JetTable lines = u8Table("gl_accvouch", lineColumns, {"iyear", "iperiod", "ino_id", "idoc"}, {});
    lines.columns[4].type = JetType::Date;
    lines.columns[9].type = JetType::Double;
    lines.columns[10].type = JetType::Double;
    lines.rows << (QVariantList{2023, 1, 1, 0, QDate(2023, 1, 9), QStringLiteral("记"), QStringLiteral("张三"), none, none,
                                40.0, 0.0, "1001", QStringLiteral("收现")}
                   + secondAssistant)
               << (QVariantList{2023, 1, 1, 0, QDate(2023, 1, 9), QStringLiteral("记"), QStringLiteral("张三"), none, none,
                                0.0, 40.0, "4001", QStringLiteral("收现")}
                   + noAssistants);

    QStringList codeColumns{"iyear", "Ccode", "ccode_name", "cclass", "cass_item", "cmeasure", "bdept", "bperson",
                            "bsup", "bcus", "bitem", "bproperty"};
    codeColumns += u8Assistants("bAssistant%1");
    QStringList codeNumbers{"iyear", "bdept", "bperson", "bsup", "bcus", "bitem", "bproperty"};
    codeNumbers += u8Assistants("bAssistant%1");
    JetTable code = u8Table("Code", codeColumns, codeNumbers, {});
    code.rows << (QVariantList{2023, "1001", QStringLiteral("现金"), QStringLiteral("资产"), "", QStringLiteral("元"), 0, 0, 0, 0,
                               0, 1}
                  + QVariantList{0, 1, 0, 0, 0, 0, 0})
              << (QVariantList{2023, "4001", QStringLiteral("资本"), QStringLiteral("权益"), "", "", 0, 0, 0, 0, 0, 0}
                  + QVariantList{0, 0, 0, 0, 0, 0, 0});
    JetTable fitem{QStringLiteral("Fitem"),
                   {{"citem_class", JetType::Text}, {"citem_Name", JetType::Text}, {"ctable", JetType::Text},
                    {"cclasstable", JetType::Text}, {"bAssistant", JetType::Bool}},
                   {{"97", QStringLiteral("现金流量"), "fitemss97", "", true}, {"98", QStringLiteral("不用"), "", "", false}}};
    JetTable relation = u8Table("fAssistantRelation", {"CAssistantItem", "CAssistantClass"}, {"CAssistantItem"},
                                {{2, "97"}});
    JetTable items = u8Table("fitemss97", {"cItemCode", "cItemName"}, {}, {{"X1", QStringLiteral("经营流入")}});
    JetTable accsum = u8Table("gl_accsum", {"iyear", "iperiod", "ccode", "mb", "cbegind_c"}, {"iyear", "iperiod"},
                              {{2023, 1, "4001", "500", QStringLiteral("贷")}, {2023, 1, "1001", "999", QStringLiteral("借")}});
    accsum.columns[3].type = JetType::Double;
    accsum.rows[0][3] = 500.0;
    accsum.rows[1][3] = 999.0;
    QStringList accassColumns{"iyear", "iperiod", "ccode", "mb", "cbegind_c", "cdept_id", "cperson_id", "csup_id",
                              "ccus_id", "citem_id", "citem_class"};
    accassColumns += u8Assistants("cAssistant%1_id");
    JetTable accass = u8Table("gl_accass", accassColumns, {"iyear", "iperiod"}, {});
    accass.columns[3].type = JetType::Double;
    accass.rows << (QVariantList{2023, 1, "1001", 500.0, QStringLiteral("借"), none, none, none, none, none, none}
                    + secondAssistant);
    JetTable dsign = u8Table("dsign", {"Csign", "Ctext"}, {}, {{QStringLiteral("记"), QStringLiteral("记账凭证")}});

    // The columns these rows leave empty.
    auto addEmpty = [](JetTable& t, const QStringList& columns) {
        for (const QString& c : columns)
            t.columns << JetColumn{c, JetType::Text};
        for (QVariantList& row : t.rows)
            for (int n = 0; n < columns.size(); ++n)
                row << QVariant();
    };
    addEmpty(lines, {"nd_s", "nc_s", "md_f", "mc_f", "cdept_id", "cperson_id", "csup_id", "ccus_id", "citem_id",
                     "citem_class"});
    addEmpty(accsum, {"nb_s", "mb_f"});
    addEmpty(accass, {"nb_s", "mb_f"});
    const QString path =
        write(QStringLiteral("ZT009/2023/UFDATA.MDB"), {lines, code, fitem, relation, items, accsum, accass, dsign});
    convertFile(path, 2023);

    EXPECT_EQ(column(QStringLiteral("Select KNO||NA From CWPRG_FZ_GRP Where KNO>='04' Order By KNO")),
              QStringList{QStringLiteral("04现金流量")});
    EXPECT_EQ(column(QStringLiteral("Select KNO From CWPRG_FZ4")), QStringList{"X1"});
    CQoPrj account;
    ASSERT_EQ(account.FindByTypeCode(&db, QoAccountLedger, QStringLiteral("1001"), 0), 1);
    EXPECT_EQ(account.GetAuxiliaryModeAt(4), 1);
    EXPECT_EQ(account.CountAuxiliaryGroups(), 1);
    EXPECT_EQ(account.GetAttribute(6), 1);
    // The balance of 1001 is its auxiliary one only, on the item; 4001's is a credit.
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||F||':'||Cast(MY As Integer)||':'||K4 From CWBOOK1 Where ye=0 "
                                    "Order By KNO")),
              (QStringList{"1001:1:500:X1", "4001:-1:500:"}));
    EXPECT_EQ(column(QStringLiteral("Select KNO||':'||K4 From CWBOOK1 Where ye=1 Order By KNO")),
              (QStringList{"1001:X1", "4001:"}));
    EXPECT_TRUE(unbalancedVouchers().isEmpty());
}

// A voucher flagged in iflag (voided) is not converted; a flag of 0 is no flag.
TEST_F(YongyouU8, FlaggedVouchersAreNotConverted)
{
    QList<JetTable> tables = u8Tables(kU8Lines, true);
    JetTable& lines = tables.first();
    ASSERT_EQ(lines.columns.at(8).name, QStringLiteral("iflag"));
    for (QVariantList& row : lines.rows) {
        if (row.at(2).toInt() == 1 && row.at(1).toInt() == 3)
            row[8] = QStringLiteral("1");
        if (row.at(2).toInt() == 12)
            row[8] = QStringLiteral("0");
    }
    convertFile(write(QStringLiteral("ZT001/2023/UFDATA.MDB"), tables), 2023);
    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Order By CER")),
              (QStringList{QStringLiteral("记0012"), QStringLiteral("记0013"), QStringLiteral("记0014")}));
    EXPECT_EQ(text(QStringLiteral("Select Count(*) From CWBOOK1 Where MRY='付工程款'")), QStringLiteral("0"));
}

// A voucher the book cannot hold is listed and not written at all, where a part of it or the
// whole of it used to go in as it stood; the sound voucher of the same month is written.
TEST_F(YongyouU8, AVoucherTheBookCannotHoldIsListedAndNotWritten)
{
    const struct {
        int number;
        const char* debitAccount;
        double debit;
        double credit;
        const char* summary;
        const char* why;
    } cases[] = {
        {21, "9999", 60, 60, "科目不在", "不是末级科目"},
        {22, "1001", 60, 50, "借贷不等", "借贷不平衡"},
        {23, "1002", 60, 60, "上级科目", "不是末级科目"},
    };
    QList<sample_books::U8Line> lines = kU8Lines;
    for (const auto& c : cases) {
        lines.append({2023, 4, c.number, {2023, 4, 2}, "张三", c.debit, 0, c.debitAccount, "", "", "", c.summary});
        lines.append({2023, 4, c.number, {2023, 4, 2}, "张三", 0, c.credit, "4001", "", "", "", c.summary});
    }
    lines.append({2023, 4, 24, {2023, 4, 3}, "张三", 70, 0, "1001", "", "", "", "照常"});
    lines.append({2023, 4, 24, {2023, 4, 3}, "张三", 0, 70, "4001", "", "", "", "照常"});
    convertFile(write(QStringLiteral("ZT001/2023/UFDATA.MDB"), u8Tables(lines, true)), 2023);

    EXPECT_EQ(column(QStringLiteral("Select CER From CWDIR1 Where TT='202304'")), QStringList{QStringLiteral("记0024")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        expectRefusedVoucher(QStringLiteral("记-%1：").arg(c.number), c.summary, c.why);
    }
    expectSoundYear(2023);
}

// A department code the source repeats is listed and read once; the others keep their items
// and every reference to them.
TEST_F(YongyouU8, ARepeatedItemCodeIsListedAndTheOthersKept)
{
    QList<JetTable> tables = u8Tables(kU8Lines, true);
    for (JetTable& table : tables) {
        if (table.name == u"Department")
            table.rows << QVariantList {"2", QStringLiteral("二部重")};
    }
    convertFile(write(QStringLiteral("ZT001/2023/UFDATA.MDB"), tables), 2023);
    EXPECT_EQ(column(QStringLiteral("Select NA From CWPRG_FZ0 Order By NA")),
              (QStringList{QStringLiteral("一部"), QStringLiteral("二部"), QStringLiteral("十部")}));
    EXPECT_EQ(passedOverMatching(QStringLiteral("二部重")), 1) << passedOver.join(u'\n').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select K0 From CWBOOK1 Where ye=1 And KNO='5001'")),
              QStringList{text(QStringLiteral("Select KNO From CWPRG_FZ0 Where NA='十部'"))});
    expectSoundYear(2023);
}
