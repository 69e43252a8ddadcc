/*
 * Builds complete account sets in memory as plain tables, one function for each package, without
 * touching a disk or a database. A JetTable is given as a name, its columns and its rows, and a
 * row's values are matched to the columns by position, so a column added in one place needs a
 * value in every row. The tables of a set refer to each other by bare ids and codes that nothing
 * checks here; some of these references lead nowhere on purpose, as the comments beside them tell.
 * Most sets also hold rows of a neighbouring year, which show up as wrong totals if a reader does
 * not filter them. The constants kU8Lines and kA9Information have the shape of the arguments that
 * u8Tables and a9Tables take.
 */
#pragma once

#include "importers/tests/KisFixture.h"
#include "tests/support/JetWriter.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// Account sets of the other packages as the importer tests build them, table by table: the
// converters' tests read them, and the sample-file writer leaves them on disk for trying the
// conversion dialog by hand.
namespace sample_books {

// The account set the cases convert: first year 2021, its last period 30 (June 2023). Classes
// 1, 2, 3 and 6 (2 with codes of letters), a chart with a lower-case "c" and a capital "C", the
// openings of 2022 (period 13) with an account missing from the chart, vouchers around the
// edges of 2022, two vouchers numbered 5 and one 10001 in March, one of 2022 dated 2023, and a
// cashier's journal.
inline KisBook kisSampleBook()
{
    // Periods run on from January of the first year without starting again: period = (year - 2021)
    // * 12 + month. So 13 is January 2022, 15 is March 2022, 24 is December 2022 and 30 is June
    // 2023.
    KisBook b(QStringLiteral("单位甲"), 2021);
    // The second journal entry below names a person who is not in this list.
    b.users.rows << QVariantList{QStringLiteral("张三")} << QVariantList{QStringLiteral("李四")};
    b.classes.rows << QVariantList{0, QStringLiteral("无")} << QVariantList{1, QStringLiteral("职员类")}
                   << QVariantList{2, QStringLiteral("往来单位")} << QVariantList{3, QStringLiteral("部门类")}
                   << QVariantList{6, QStringLiteral("项目类")};
    // A row holds the class, the code, the name and a flag, which is 0 only for the item 02 named
    // 汇总级. The first value has to be one of the classes above.
    b.items.rows << QVariantList{1, QStringLiteral("001"), QStringLiteral("王五"), 1}
                 << QVariantList{2, QStringLiteral("A1"), QStringLiteral("供应商甲"), 1}
                 << QVariantList{2, QStringLiteral("B2"), QStringLiteral("供应商乙"), 1}
                 << QVariantList{3, QStringLiteral("01"), QStringLiteral("财务科"), 1}
                 << QVariantList{3, QStringLiteral("02"), QStringLiteral("汇总级"), 0}
                 << QVariantList{6, QStringLiteral("P1"), QStringLiteral("工程甲"), 1};
    b.account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("D"));
    b.account(QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("D"));
    b.account(QStringLiteral("100201"), QStringLiteral("工行"), QStringLiteral("D"));
    // The class number 2 comes back in the opening and the voucher line of this account, each time
    // with an item code of that class.
    b.account(QStringLiteral("1122"), QStringLiteral("应收账款"), QStringLiteral("D"), 2);
    // The empty QVariant skips the item class so that the unit can be given. The account's
    // quantities are the 5.0 in the quantities table and the 2 on its March voucher line.
    b.account(QStringLiteral("1403"), QStringLiteral("原材料"), QStringLiteral("D"), QVariant(), 1, QStringLiteral("吨"));
    b.account(QStringLiteral("2001"), QStringLiteral("短期借款"), QStringLiteral("C"));
    b.account(QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("c"), 6);
    b.account(QStringLiteral("4001"), QStringLiteral("实收资本"), QStringLiteral("C"));
    // An account without a name.
    b.account(QStringLiteral("6601"), QString(), QStringLiteral("D"));

    b.balance(1, QStringLiteral("1001"), 111);                 // 2021
    // Debit openings are positive and credit openings negative. Those of period 13 cancel out when
    // only the lowest accounts of the chart in the home currency count: 1000 + 5000 + 300 + 0 -
    // 6300 = 0.
    b.balance(13, QStringLiteral("1001"), 1000);
    b.balance(13, QStringLiteral("1002"), 5000);               // parent: the sub-account brings it
    b.balance(13, QStringLiteral("100201"), 5000);
    b.balance(13, QStringLiteral("1122"), 300, 2, QStringLiteral("B2"));
    b.balance(13, QStringLiteral("1403"), 0);                  // a quantity alone
    // This amount closes the sum of the period to zero, so it has to change along with the other
    // openings.
    b.balance(13, QStringLiteral("4001"), -6300);
    b.balance(13, QStringLiteral("9999"), 77);                 // not in the chart: listed
    // The same account and period as the 1000 above, but in a foreign currency. Adding it to the
    // home amount would make 1999 and upset the balance.
    b.balance(13, QStringLiteral("1001"), 999, 0, QString(), QStringLiteral("USD"));
    b.balance(14, QStringLiteral("1001"), 1234);               // not the year's first period
    // Goes with the zero amount of 1403 in the same period: the account opens with 5 units and no
    // money.
    b.quantities.rows << QVariantList{13, QStringLiteral("1403"), 0, QString(), 5.0};

    // Each voucher line names one of these groups by its text, so a new group has to be added here
    // too.
    b.groups.rows << QVariantList{QStringLiteral("记")} << QVariantList{QStringLiteral("xj")};
    // 2021 and 2023: not in 2022.
    b.line(12, 1, QStringLiteral("记"), QDate(2021, 12, 31), QStringLiteral("1001"), 9, QStringLiteral("旧年"));
    // A voucher's debit is positive and its credit negative, and the lines of one voucher add up
    // to zero. Period 12 is the last before 2022, just as 25 is the first after it, so a range
    // wrong by one at either end picks up these vouchers.
    b.line(12, 1, QStringLiteral("记"), QDate(2021, 12, 31), QStringLiteral("4001"), -9);
    b.line(25, 1, QStringLiteral("记"), QDate(2023, 1, 3), QStringLiteral("1001"), 8, QStringLiteral("新年"));
    b.line(25, 1, QStringLiteral("记"), QDate(2023, 1, 3), QStringLiteral("4001"), -8);
    // January 2022: an item of letters found by its new code; the second line takes the
    // voucher's summary.
    b.line(13, 1, QStringLiteral("记"), QDate(2022, 1, 5), QStringLiteral("1122"), 100, QStringLiteral("销售"), 2,
           QStringLiteral("A1"));
    // No summary is passed here, which leaves the line to the rule described above.
    b.line(13, 1, QStringLiteral("记"), QDate(2022, 1, 5), QStringLiteral("1001"), -100);
    // March: 5, 5 again on another day, 10001.
    b.line(15, 5, QStringLiteral("记"), QDate(2022, 3, 1), QStringLiteral("2202"), 50, QStringLiteral("付款"), 6,
           QStringLiteral("P1"));
    b.line(15, 5, QStringLiteral("记"), QDate(2022, 3, 1), QStringLiteral("1001"), -50, QStringLiteral("付款"));
    // Group, period and number equal those of the voucher before; only the day differs. Joining
    // the four lines into one voucher would still balance, 50 - 50 + 20 - 20, so a check of totals
    // alone does not notice the mix-up.
    b.line(15, 5, QStringLiteral("记"), QDate(2022, 3, 2), QStringLiteral("1403"), 20, QStringLiteral("购料"), 0,
           QString(), 2);
    b.line(15, 5, QStringLiteral("记"), QDate(2022, 3, 2), QStringLiteral("100201"), -20, QStringLiteral("购料"));
    // The number has five digits, one more than a field of four places can hold.
    b.line(15, 10001, QStringLiteral("记"), QDate(2022, 3, 3), QStringLiteral("1001"), 7, QStringLiteral("收款"));
    b.line(15, 10001, QStringLiteral("记"), QDate(2022, 3, 3), QStringLiteral("4001"), -7, QStringLiteral("收款"));
    // April's period, dated 2023.
    b.line(16, 2, QStringLiteral("记"), QDate(2023, 4, 1), QStringLiteral("1001"), 3, QStringLiteral("错日期"));
    // Period 16 is April 2022, so the period puts this voucher in 2022 while its date puts it in
    // 2023.
    b.line(16, 2, QStringLiteral("记"), QDate(2023, 4, 1), QStringLiteral("4001"), -3);
    // December 2022, lower-case class letters, a debit of half a yuan.
    b.line(24, 1, QStringLiteral("xj"), QDate(2022, 12, 31), QStringLiteral("1001"), 0.5, QStringLiteral("年末"));
    b.line(24, 1, QStringLiteral("xj"), QDate(2022, 12, 31), QStringLiteral("2001"), -0.5, QStringLiteral("年末"));
    // June 2023: the last period.
    b.line(30, 1, QStringLiteral("记"), QDate(2023, 6, 30), QStringLiteral("1001"), 1, QStringLiteral("末期"));
    // Period 30 is 24 + 6, which makes this the highest period in the book.
    b.line(30, 1, QStringLiteral("记"), QDate(2023, 6, 30), QStringLiteral("4001"), -1);

    // The bank opening equals the ledger opening of 100201 in period 13, so the two books agree at
    // the start of 2022.
    b.bankOpenings.rows << QVariantList{QStringLiteral("100201"), 5000.0, 13, QStringLiteral("RMB")};
    // Both entries lie in period 14, February 2022. The withdrawal puts its 200 in the second
    // amount column and the deposit its 30 in the first, which takes the bank account from 5000 to
    // 4830.
    b.journal.rows << QVariantList{14,
                                   3,
                                   QDate(2022, 2, 10),
                                   0.0,
                                   200.0,
                                   QStringLiteral("100201"),
                                   QStringLiteral("银"),
                                   QStringLiteral("取现"),
                                   QStringLiteral("张三")}
                   << QVariantList{14, 4, QDate(2022, 2, 11), 30.0, 0.0, QStringLiteral("100201"), QStringLiteral("银"),
                                   QStringLiteral("存现"), QStringLiteral("不在册")};
    return b;
}

// 用友7x: one year file "zw.mdb".
inline QList<JetTable> yy7xTables()
{
    // An invalid QVariant marks a field without a value, as distinct from a zero or an empty text.
    const QVariant none;
    // Voucher 2 below gives 99 as its ibill_id, an id that this table does not hold.
    JetTable user{"g_user", {{"iuser_id", JetType::Long}, {"cuser_name", JetType::Text}},
                  {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}}};
    // Other tables refer to the department by its number 5, not by its code "01", so reaching the
    // code takes a lookup here.
    JetTable depart{"g_depart", {{"idept_id", JetType::Long}, {"cdept_id", JetType::Text}, {"cname", JetType::Text}},
                    {{5, "01", QStringLiteral("财务科")}}};
    JetTable item{"g_item", {{"citem_id", JetType::Text}, {"citem_name", JetType::Text}}, {{"P1", QStringLiteral("工程甲")}}};
    // The iitem_id of balances and voucher lines is an icol of this table, which then leads to the
    // item code. Columns 3 and 7 both lead to P1, and the rows below use 7, so the code cannot be
    // turned back into a single column.
    JetTable itemss{"g_itemss", {{"icol", JetType::Long}, {"citem_id", JetType::Text}}, {{3, "P1"}, {7, "P1"}}};
    // Person 9, like unit 4 in the next table, is used by one voucher line only, the one on
    // account 5002.
    JetTable person{"g_person", {{"iperson_id", JetType::Long}, {"cperson_id", JetType::Text}, {"cname", JetType::Text}},
                    {{9, "001", QStringLiteral("王五")}}};
    // A unit without code gets the code of its place.
    JetTable enter{"g_enter", {{"ienter_id", JetType::Long}, {"center_id", JetType::Text}, {"center_name", JetType::Text}},
                   {{4, QString(), QStringLiteral("某公司")}}};
    // Only 4001 has nproperty 0. Its opening is stored as a positive number like the others, so
    // the side has to come from here and not from the sign.
    JetTable code{"g_code", {{"nproperty", JetType::Long}, {"ccode", JetType::Text}, {"ccode_name", JetType::Text}, {"cclass", JetType::Text}},
                  {{1, "1001", QStringLiteral("现金"), QStringLiteral("资产")},
                   {1, "1002", QStringLiteral("银行存款"), QStringLiteral("资产")},
                   {1, "100201", QStringLiteral("工行"), QStringLiteral("资产")},
                   {0, "4001", QStringLiteral("实收资本"), QStringLiteral("负债")},
                   {1, "5001", QStringLiteral("支出"), QStringLiteral("成本")},
                   {1, "5002", QStringLiteral("全辅助"), QStringLiteral("成本")}}};
    // Without the parent 1002, which repeats the amount of 100201, period 1 balances: 800 + 500 +
    // 100 = 1400. The 9999 stands in period 2 and is no opening of the year.
    JetTable accsum{"g_accsum",
                    {{"ccode", JetType::Text}, {"iperiod", JetType::Long}, {"nb_s", JetType::Double}, {"mb_f", JetType::Double}, {"mb", JetType::Money}},
                    {{"1001", 1, none, none, 800.0},
                     {"1002", 1, none, none, 500.0},
                     {"100201", 1, none, none, 500.0},
                     {"100201", 2, none, none, 9999.0},
                     {"4001", 1, none, none, 1400.0},
                     {"5001", 1, none, none, 100.0}}};
    // One row splits the opening of 5001 by department 5 and item column 7. Its 100 is the whole
    // amount that g_accsum gives for the account, so counting both tables would double it.
    JetTable accass{"g_accass",
                    {{"ccode", JetType::Text}, {"iperiod", JetType::Long}, {"idept_id", JetType::Long}, {"iitem_id", JetType::Long},
                     {"iperson_id", JetType::Long}, {"ienter_id", JetType::Long}, {"nb_s", JetType::Double}, {"mb_f", JetType::Double},
                     {"mb", JetType::Money}},
                    {{"5001", 1, 5, 7, none, none, none, none, 100.0}}};
    JetTable sign{"g_sign", {{"csign", JetType::Text}, {"ctext", JetType::Text}}, {{QStringLiteral("记"), QStringLiteral("记账凭证")}}};
    // Vouchers 2 and 3 share period, sign and ino_id, so only isid tells them apart, and their
    // lines are joined by it. Voucher 4 is in period 1 but is dated in the December before.
    JetTable pvouch{"g_pvouch",
                    {{"isid", JetType::Long}, {"iperiod", JetType::Long}, {"ino_id", JetType::Long}, {"csign", JetType::Text},
                     {"dbill_date", JetType::Date}, {"ibill_id", JetType::Long}, {"icheck_id", JetType::Long}, {"ibook_id", JetType::Long},
                     {"idoc", JetType::Long}},
                    {{1, 2, 1, QStringLiteral("记"), QDate(2005, 2, 3), 1, 2, none, 2},
                     {2, 2, 2, QStringLiteral("记"), QDate(2005, 2, 10), 99, 2, none, 0},
                     {3, 2, 2, QStringLiteral("记"), QDate(2005, 2, 11), 1, none, none, 0},
                     {4, 1, 4, QStringLiteral("记"), QDate(2004, 12, 30), 1, 2, none, 0}}};
    // Amounts are positive on both sides, and cd_c tells the side: 1 for the debit, 0 for the
    // credit, as in 60 against 60 for voucher 1. The first line of voucher 2 fills department,
    // item, person and unit at once, and its second line has no digest.
    JetTable pvouchs{"g_pvouchs",
                     {{"isid", JetType::Long}, {"snid", JetType::Long}, {"cd_c", JetType::Long}, {"idept_id", JetType::Long},
                      {"iitem_id", JetType::Long}, {"iperson_id", JetType::Long}, {"ienter_id", JetType::Long}, {"namount", JetType::Double},
                      {"mmoney_f", JetType::Money}, {"mmoney", JetType::Money}, {"ccode", JetType::Text}, {"cdigest", JetType::Text}},
                     {{1, 1, 1, 5, 7, none, none, none, none, 60.0, "5001", QStringLiteral("付工程款")},
                      {1, 2, 0, none, none, none, none, none, none, 60.0, "1001", QStringLiteral("付工程款")},
                      {2, 1, 1, 5, 7, 9, 4, none, none, 10.0, "5002", QStringLiteral("全辅助")},
                      {2, 2, 0, none, none, none, none, none, none, 10.0, "1001", QString()},
                      {3, 1, 1, none, none, none, none, none, none, 5.0, "1001", QStringLiteral("同号")},
                      {3, 2, 0, none, none, none, none, none, none, 5.0, "4001", QStringLiteral("同号")},
                      {4, 1, 1, none, none, none, none, none, none, 6.0, "1001", QStringLiteral("上年")},
                      {4, 2, 0, none, none, none, none, none, none, 6.0, "4001", QStringLiteral("上年")}}};
    return {user, depart, item, itemss, person, enter, code, accsum, accass, sign, pvouch, pvouchs};
}

// A U8 year file: the given vouchers (iyear, iperiod, ino_id, date, csign, cbill, ccheck, md,
// mc, ccode, cdept_id, cperson_id, citem_id, cdigest), with or without the column iyear.
struct U8Line {
    // Reaches the table only when u8Vouchers is called with the year column; without it the date
    // is what still shows the year.
    int year;
    int period;
    int number;
    QDate date;
    // The text members are borrowed pointers to UTF-8, decoded only when the row is built, so the
    // text has to live as long as the line does. String literals meet this by themselves.
    const char* maker;
    // The debit, followed by the credit. A line fills one of them and leaves the other 0, and the
    // amount may be negative.
    double md;
    double mc;
    const char* account;
    const char* dept;
    const char* person;
    // An empty text means no item; the item class of the row depends on it.
    const char* item;
    const char* summary;
};

// Turns each line into a row of 22 values, or 23 with iyear in front. The column list and the row
// are written separately but must keep the same order and length, since nothing here compares
// them.
inline JetTable u8Vouchers(const QList<U8Line>& lines, bool withYear)
{
    JetTable t{QStringLiteral("gl_accvouch"), {}, {}};
    // The year is the first column, so its value has to be the first in each row as well.
    if (withYear)
        t.columns << JetColumn{QStringLiteral("iyear"), JetType::Long};
    t.columns << JetColumn{QStringLiteral("iperiod"), JetType::Long} << JetColumn{QStringLiteral("ino_id"), JetType::Long}
              << JetColumn{QStringLiteral("idoc"), JetType::Long} << JetColumn{QStringLiteral("dbill_date"), JetType::Date}
              << JetColumn{QStringLiteral("csign"), JetType::Text} << JetColumn{QStringLiteral("cbill"), JetType::Text}
              << JetColumn{QStringLiteral("ccheck"), JetType::Text} << JetColumn{QStringLiteral("iflag"), JetType::Text}
              << JetColumn{QStringLiteral("nd_s"), JetType::Double} << JetColumn{QStringLiteral("nc_s"), JetType::Double}
              << JetColumn{QStringLiteral("md_f"), JetType::Double} << JetColumn{QStringLiteral("mc_f"), JetType::Double}
              << JetColumn{QStringLiteral("md"), JetType::Double} << JetColumn{QStringLiteral("mc"), JetType::Double}
              << JetColumn{QStringLiteral("ccode"), JetType::Text} << JetColumn{QStringLiteral("cdept_id"), JetType::Text}
              << JetColumn{QStringLiteral("cperson_id"), JetType::Text} << JetColumn{QStringLiteral("csup_id"), JetType::Text}
              << JetColumn{QStringLiteral("ccus_id"), JetType::Text} << JetColumn{QStringLiteral("citem_id"), JetType::Text}
              << JetColumn{QStringLiteral("citem_class"), JetType::Text} << JetColumn{QStringLiteral("cdigest"), JetType::Text};
    for (const U8Line& l : lines) {
        QVariantList row;
        // Must follow the same condition as the column above. If only one of the two were added,
        // each value would land one column off.
        if (withYear)
            row << l.year;
        // Decoded ahead of the row because two columns need it, the item code and its class.
        const QString item = QString::fromUtf8(l.item);
        // The document count, sign, checker, quantities and currency amounts are the same for each
        // line. An item brings its class with it: "001" gives "001" and "00", while an empty item
        // gives an empty code and no class at all.
        row << l.period << l.number << 1 << l.date << QStringLiteral("记") << QString::fromUtf8(l.maker)
            << QStringLiteral("李四") << QVariant() << 0.0 << 0.0 << 0.0 << 0.0 << l.md << l.mc
            << QString::fromUtf8(l.account) << QString::fromUtf8(l.dept) << QString::fromUtf8(l.person) << QVariant()
            << QVariant() << item << (item.isEmpty() ? QVariant() : QVariant(QStringLiteral("00")))
            << QString::fromUtf8(l.summary);
        t.rows << row;
    }
    return t;
}

// The flag reaches only the voucher table; Code, gl_accsum and gl_accass have iyear in either
// case. The caller's lines have to use accounts, departments, persons and items that exist in the
// tables built here.
inline QList<JetTable> u8Tables(const QList<U8Line>& lines, bool withYear)
{
    const QVariant none;
    JetTable code{QStringLiteral("Code"),
                  {{"iyear", JetType::Long}, {"Ccode", JetType::Text}, {"ccode_name", JetType::Text}, {"cclass", JetType::Text},
                   {"cass_item", JetType::Text}, {"cmeasure", JetType::Text}, {"bdept", JetType::Long}, {"bperson", JetType::Long},
                   {"bsup", JetType::Long}, {"bcus", JetType::Long}, {"bitem", JetType::Long}, {"bproperty", JetType::Bool}},
                  {}};
    // Holds only what differs between accounts. The year, the empty unit and the two zeros for
    // bsup and bcus are added in the loop below.
    const struct {
        const char* code;
        const char* name;
        const char* cls;
        const char* item;
        int dept, person, bitem;
        bool debit;
    } accounts[] = {
        {"1001", "库存现金", "资产", "", 0, 0, 0, true},   {"1002", "银行存款", "资产", "", 0, 0, 0, true},
        {"100201", "工行", "资产", "", 0, 0, 0, true},     {"1012", "其他货币资金", "资产", "", 0, 0, 0, true},
        {"2001", "短期借款", "负债", "", 0, 0, 0, false},  {"4001", "实收资本", "权益", "", 0, 0, 0, false},
        {"5001", "项目支出", "成本", "00", 1, 1, 1, true}, {"6001", "其他支出", "损益", "02", 0, 0, 1, true},
    };
    // The values follow the column order of Code, not the order of the struct. Account 5001
    // becomes a row with item class "00" and the flags dept, person and item set to 1, while 6001
    // gets class "02" and the item flag alone.
    for (const auto& a : accounts)
        code.rows << QVariantList{2023,
                                  QString::fromUtf8(a.code),
                                  QString::fromUtf8(a.name),
                                  QString::fromUtf8(a.cls),
                                  QString::fromUtf8(a.item),
                                  QString(),
                                  a.dept,
                                  a.person,
                                  0,
                                  0,
                                  a.bitem,
                                  a.debit};
    // As text, "10" sorts before "2", and "1" is the beginning of "10". Codes therefore have to be
    // compared whole, and an order by number differs from an order by text.
    JetTable dept{QStringLiteral("Department"),
                  {{"cDepCode", JetType::Text}, {"cDepName", JetType::Text}},
                  {{"1", QStringLiteral("一部")}, {"2", QStringLiteral("二部")}, {"10", QStringLiteral("十部")}}};
    JetTable person{QStringLiteral("Person"),
                    {{"cPersonCode", JetType::Text}, {"cPersonName", JetType::Text}},
                    {{"A1", QStringLiteral("张三")}, {"B2", QStringLiteral("李四")}}};
    // Vendor and Customer exist with their columns but have no rows, which is a different case
    // from a table that is absent.
    JetTable vendor{QStringLiteral("Vendor"), {{"cVenCode", JetType::Text}, {"cVenName", JetType::Text}}, {}};
    JetTable customer{QStringLiteral("Customer"), {{"cCusCode", JetType::Text}, {"cCusName", JetType::Text}}, {}};
    // Class 02 names a "table" that is a statement: it is never read.
    JetTable fitem{QStringLiteral("Fitem"),
                   {{"citem_class", JetType::Text}, {"citem_Name", JetType::Text}, {"ctable", JetType::Text}, {"cclasstable", JetType::Text}},
                   {{"00", QStringLiteral("项目"), "fitemss00", "fitemss00class"},
                    {"01", QStringLiteral("未用"), "fitemss01", ""},
                    {"02", QStringLiteral("危险"), "Code;Select", "nosuchtable"}}};
    // Of the tables that Fitem names for its classes, only this one and its class table are built
    // for class 00. The fitemss01 of class 01 is not in the returned list, so a reader that opens
    // it finds no such table.
    JetTable items{QStringLiteral("fitemss00"),
                   {{"cItemCode", JetType::Text}, {"cItemName", JetType::Text}},
                   {{"001", QStringLiteral("工程甲")}}};
    JetTable itemClasses{QStringLiteral("fitemss00class"),
                         {{"cItemCCode", JetType::Text}, {"cItemCName", JetType::Text}},
                         {{"1", QStringLiteral("类一")}}};
    // The year 2023 balances, apart from the tiny 0.0005, if 5001 is taken from gl_accass: 1000 +
    // 500 + 300 = 1800 on the debit side and 300 + 1500 on the credit side. The 999 given here for
    // 5001 would break that. The row of 4001 has no cbegind_c, so its side has to come from the
    // bproperty of the account, which is false. The 77 belongs to 2022.
    JetTable accsum{QStringLiteral("gl_accsum"),
                    {{"iyear", JetType::Long}, {"iperiod", JetType::Long}, {"ccode", JetType::Text}, {"nb_s", JetType::Double},
                     {"mb_f", JetType::Double}, {"mb", JetType::Double}, {"cbegind_c", JetType::Text}},
                    {{2023, 1, "1001", 0.0, 0.0, 1000.0, QStringLiteral("借")},
                     {2023, 1, "1002", 0.0, 0.0, 500.0, QStringLiteral("借")},
                     {2023, 1, "100201", 0.0, 0.0, 500.0, QStringLiteral("借")},
                     {2023, 1, "1012", 0.0, 0.0, 0.0005, QStringLiteral("借")},
                     {2023, 1, "2001", 0.0, 0.0, 300.0, QStringLiteral("贷")},
                     {2023, 1, "4001", 0.0, 0.0, 1500.0, QString()},
                     {2023, 1, "5001", 0.0, 0.0, 999.0, QStringLiteral("借")},
                     {2022, 1, "1001", 0.0, 0.0, 77.0, QStringLiteral("借")}}};
    // The two rows of 5001 add up to 200 + 100 = 300 and deliberately differ from the 999 in
    // gl_accsum, so a total shows which of the tables was read.
    JetTable accass{QStringLiteral("gl_accass"),
                    {{"iyear", JetType::Long}, {"iperiod", JetType::Long}, {"ccode", JetType::Text}, {"nb_s", JetType::Double},
                     {"mb_f", JetType::Double}, {"mb", JetType::Double}, {"cbegind_c", JetType::Text}, {"cdept_id", JetType::Text},
                     {"cperson_id", JetType::Text}, {"csup_id", JetType::Text}, {"ccus_id", JetType::Text}, {"citem_id", JetType::Text},
                     {"citem_class", JetType::Text}},
                    {{2023, 1, "5001", 0.0, 0.0, 200.0, QStringLiteral("借"), "10", "A1", none, none, "001", "00"},
                     {2023, 1, "5001", 0.0, 0.0, 100.0, QStringLiteral("借"), "1", "B2", none, none, "001", "00"}}};
    JetTable dsign{QStringLiteral("dsign"), {{"Csign", JetType::Text}, {"Ctext", JetType::Text}}, {{QStringLiteral("记"), QStringLiteral("记账凭证")}}};
    // The caller's vouchers come first, then the fixed tables, so the list has the same length
    // whatever lines are given.
    return {u8Vouchers(lines, withYear), code, dept, person, vendor, customer, fitem, items, itemClasses, accsum,
            accass, dsign};
}

// Voucher 10001 has two lines on the debit side, one of them negative: -50 + 150 = 100 against the
// credit of 100. Number 12 occurs twice in March, on two days, with 30 and 40, and both balance,
// so only the date separates them. The makers 王五 and 赵六 are not in the Person table. The last two
// lines are of 2022 and have to stay out of a conversion of 2023.
inline const QList<U8Line> kU8Lines = {
    {2023, 3, 1, {2023, 3, 5}, "张三", 300, 0, "5001", "10", "A1", "001", "付工程款"},
    {2023, 3, 1, {2023, 3, 5}, "张三", 0, 300, "100201", "", "", "", "付工程款"},
    {2023, 3, 10001, {2023, 3, 6}, "李四", 0, 100, "1001", "", "", "", "还款"},
    {2023, 3, 10001, {2023, 3, 6}, "李四", -50, 0, "2001", "", "", "", "还款"},
    {2023, 3, 10001, {2023, 3, 6}, "李四", 150, 0, "4001", "", "", "", "还款"},
    {2023, 3, 12, {2023, 3, 7}, "王五", 30, 0, "1001", "", "", "", "收三十"},
    {2023, 3, 12, {2023, 3, 7}, "王五", 0, 30, "4001", "", "", "", "收三十"},
    {2023, 3, 12, {2023, 3, 8}, "王五", 40, 0, "1001", "", "", "", "收四十"},
    {2023, 3, 12, {2023, 3, 8}, "王五", 0, 40, "4001", "", "", "", "收四十"},
    {2022, 5, 1, {2022, 5, 1}, "赵六", 9, 0, "1001", "", "", "", "去年"},
    {2022, 5, 1, {2022, 5, 1}, "赵六", 0, 9, "4001", "", "", "", "去年"},
};

// 金算盘: one file holding several years.
inline QList<JetTable> jspTables()
{
    const QVariant none;
    // The start date is a text, like the dates in AccountDaily and Voucher. Written as year, month
    // and day with leading zeros, such texts compare in the order of time.
    JetTable business{"Business",
                      {{"strUserName", JetType::Text}, {"strLayer", JetType::Text}, {"strManager", JetType::Text}, {"strStartDate", JetType::Text}},
                      {{QStringLiteral("金算盘单位"), QStringLiteral("法人甲"), QStringLiteral("主管乙"), "2021-01-01"}}};
    // The second voucher gives operator and checker 9, which is not in this table.
    JetTable operators{"Operator", {{"lngOperatorID", JetType::Long}, {"strOperatorName", JetType::Text}},
                       {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}}};
    // The second code contains a hyphen, as do the customer code C-01 and the account code 1002-01
    // below.
    JetTable currencies{"Currencys", {{"strCurrencyCode", JetType::Text}, {"strCurrencyName", JetType::Text}, {"lngCurrencyID", JetType::Long}},
                        {{"RMB", QStringLiteral("人民币"), 1}, {"US-D", QStringLiteral("美元"), 2}}};
    // Ids of departments, customers and classes do not overlap (11, 31 and 41), so an id looked up
    // in the wrong one of these tables finds nothing.
    JetTable department{"Department",
                        {{"strDepartmentCode", JetType::Text}, {"strDepartmentName", JetType::Text}, {"lngDepartmentID", JetType::Long}},
                        {{"01", QStringLiteral("财务部"), 11}}};
    JetTable employee{"Employee", {{"strEmployeeCode", JetType::Text}, {"strEmployeeName", JetType::Text}, {"lngEmployeeID", JetType::Long}}, {}};
    JetTable customer{"Customer", {{"strCustomerCode", JetType::Text}, {"strCustomerName", JetType::Text}, {"lngCustomerID", JetType::Long}},
                      {{"C-01", QStringLiteral("客户甲"), 31}}};
    // Rows refer to this table through lngClassID1 and to Class2 through lngClassID2. Class2 is
    // empty, and no row below fills its id.
    JetTable class1{"Class1", {{"strClassCode", JetType::Text}, {"strClassName", JetType::Text}, {"lngClassID", JetType::Long}},
                    {{"P1", QStringLiteral("项目一"), 41}}};
    JetTable class2{"Class2", {{"strClassCode", JetType::Text}, {"strClassName", JetType::Text}, {"lngClassID", JetType::Long}}, {}};
    // The five flags say which ids an account's rows carry: 1122 has the customer flag and its
    // daily row customer 31, while 5001 has the department and first class flags and its voucher
    // line the ids 11 and 41. The direction is 1 for most accounts, but 0 for 2001 and 2 for 4001,
    // so a test for one of these two values alone misses the other.
    JetTable account{"Account",
                     {{"blnIsDepartment", JetType::Bool}, {"blnIsEmployee", JetType::Bool}, {"blnIsCustomer", JetType::Bool},
                      {"blnIsClass1", JetType::Bool}, {"blnIsClass2", JetType::Bool}, {"strAccountCode", JetType::Text},
                      {"strAccountName", JetType::Text}, {"lngAccountID", JetType::Long}, {"intDirection", JetType::Int},
                      {"blnIsQuantity", JetType::Bool}, {"strQuantityUnit", JetType::Text}},
                     {{false, false, false, false, false, "1001", QStringLiteral("现金"), 101, 1, false, ""},
                      {false, false, false, false, false, "1002", QStringLiteral("银行存款"), 102, 1, false, ""},
                      {false, false, false, false, false, "1002-01", QStringLiteral("工行"), 103, 1, true, QStringLiteral("吨")},
                      {false, false, true, false, false, "1122", QStringLiteral("应收账款"), 104, 1, false, ""},
                      {false, false, false, false, false, "2001", QStringLiteral("短期借款"), 105, 0, false, ""},
                      {false, false, false, false, false, "4001", QStringLiteral("实收资本"), 106, 2, false, ""},
                      {true, false, false, true, false, "5001", QStringLiteral("项目支出"), 107, 1, false, ""}}};
    // The rows are movements of single days, not balances, so an opening has to be summed from the
    // rows before the year. For 2023, account 101 comes to 10 + 100 + 50 = 160; the 10 is dated
    // one day before the start date in Business, and the 999 falls inside 2023. The last row
    // belongs to account id 999, which the chart does not have.
    JetTable daily{"AccountDaily",
                   {{"strDate", JetType::Text}, {"lngAccountID", JetType::Long}, {"lngDepartmentID", JetType::Long},
                    {"lngEmployeeID", JetType::Long}, {"lngCustomerID", JetType::Long}, {"lngClassID1", JetType::Long},
                    {"lngClassID2", JetType::Long}, {"dblPostedDebit", JetType::Double}, {"dblPostedCredit", JetType::Double},
                    {"dblQuantityUnVoucherDebit", JetType::Double}, {"dblQuantityPostedCredit", JetType::Double},
                    {"dblCurrencyPostedDebit", JetType::Double}, {"dblCurrencyPostedCredit", JetType::Double}},
                   {{"2020-12-31", 101, none, none, none, none, none, 10.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-12-01", 101, none, none, none, none, none, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-12-15", 101, none, none, none, none, none, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-11-01", 105, none, none, none, none, none, 0.0, 50.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-11-01", 104, none, none, 31, none, none, 70.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2023-01-05", 101, none, none, none, none, none, 999.0, 0.0, 0.0, 0.0, 0.0, 0.0},
                    {"2022-10-01", 999, none, none, none, none, none, 5.0, 0.0, 0.0, 0.0, 0.0, 0.0}}};
    JetTable types{"VoucherType", {{"strVoucherTypeCode", JetType::Text}, {"strVoucherTypeName", JetType::Text}, {"lngVoucherTypeID", JetType::Long}},
                   {{"ji", QStringLiteral("记账凭证"), 1}}};
    // Both vouchers of 2023 are numbered 5 and dated in March, but the first has bytPeriod 1 and
    // the second 3. Grouping by the month of the date would therefore merge them, while the period
    // or the voucher id keeps them apart.
    JetTable vouchers{"Voucher",
                      {{"lngVoucherID", JetType::Long}, {"lngVoucherTypeID", JetType::Long}, {"intVoucherNO", JetType::Long},
                       {"intYear", JetType::Int}, {"bytPeriod", JetType::Int}, {"strDate", JetType::Text}, {"intNumber", JetType::Int},
                       {"lngOperatorID", JetType::Long}, {"lngCheckerID", JetType::Long}},
                      {{1, 1, 5, 2023, 1, "2023-03-10", 2, 1, 2},
                       {2, 1, 5, 2023, 3, "2023-03-11", 0, 9, 9},
                       {3, 1, 1, 2022, 4, "2022-04-01", 0, 1, 1}}};
    // Lines are joined to their voucher by id, and amounts are positive on both sides. Direction 1
    // is the debit, while the credit is written as 0 in voucher 1 and as 2 in the other two, so
    // the vouchers balance only if both values count as credit.
    JetTable details{"VoucherDetail",
                     {{"lngVoucherID", JetType::Long}, {"lngRowID", JetType::Long}, {"lngDepartmentID", JetType::Long},
                      {"lngEmployeeID", JetType::Long}, {"lngCustomerID", JetType::Long}, {"lngClassID1", JetType::Long},
                      {"lngClassID2", JetType::Long}, {"lngAccountID", JetType::Long}, {"strRemark", JetType::Text},
                      {"intDirection", JetType::Int}, {"dblAmount", JetType::Double}, {"dblQuantity", JetType::Double},
                      {"dblCurrencyAmount", JetType::Double}},
                     {{1, 1, 11, none, none, 41, none, 107, QStringLiteral("买材料"), 1, 80.0, 0.0, 0.0},
                      {1, 2, none, none, none, none, none, 101, QStringLiteral("买材料"), 0, 80.0, 0.0, 0.0},
                      {2, 1, none, none, none, none, none, 101, QStringLiteral("收款"), 1, 20.0, 0.0, 0.0},
                      {2, 2, none, none, none, none, none, 106, QStringLiteral("收款"), 2, 20.0, 0.0, 0.0},
                      {3, 1, none, none, none, none, none, 101, QStringLiteral("去年"), 1, 7.0, 0.0, 0.0},
                      {3, 2, none, none, none, none, none, 106, QStringLiteral("去年"), 2, 7.0, 0.0, 0.0}}};
    return {business, operators, currencies, department, employee, customer, class1, class2, account, daily, types,
            vouchers, details};
}

// The tables of one A9 set under the prefix; journals gives the number of cashier journals.
inline QList<JetTable> a9Tables(const QString& p, const QList<QVariantList>& information, int journals = 12)
{
    // The prefix goes in front of each table name as it stands, so sets with different prefixes
    // can share one database. The rows of this table come from the caller, each a code and its
    // value.
    JetTable info{p + "ZTSDXX", {{"XXDM", JetType::Text}, {"XXZ", JetType::Text}}, information};
    // Vouchers name their users by the text in XM and not by number. The maker of voucher 12345 is
    // not in this list.
    JetTable users{p + "YHXX", {{"GH", JetType::Long}, {"XM", JetType::Text}}, {{1, QStringLiteral("张三")}, {2, QStringLiteral("李四")}}};
    // An account names its currency by MC, not by the code, which has a dot in it. The chart below
    // also uses 欧元, a name that finds no row here.
    JetTable currencies{p + "BB", {{"BM", JetType::Text}, {"MC", JetType::Text}}, {{"U.S", QStringLiteral("美元")}}};
    // Sub-accounts are written with a dot, so 1002 is the parent of 1002.01 and 1002.02. YEFX is 0
    // for the accounts with a debit balance and 1 for the two with a credit balance.
    JetTable chart{p + "KMDM",
                   {{"KMDM", JetType::Text}, {"KMMC", JetType::Text}, {"YEFX", JetType::Long}, {"SLDW", JetType::Text}, {"WBDW", JetType::Text}},
                   {{"1001", QStringLiteral("现金"), 0, "", ""},
                    {"1002", QStringLiteral("银行存款"), 0, "", ""},
                    {"1002.01", QStringLiteral("美元户"), 0, "", QStringLiteral("美元")},
                    {"1002.02", QStringLiteral("欧元户"), 0, "", QStringLiteral("欧元")},
                    {"1403", QStringLiteral("材料"), 0, QStringLiteral("吨"), ""},
                    {"2001", QStringLiteral("短期借款"), 1, "", ""},
                    {"4001", QStringLiteral("实收资本"), 1, "", ""}}};
    // All amounts are positive, and the side follows from YEFX in the chart. For 2023 the lowest
    // accounts balance: 500 + 300 against 200 + 600. The parent 1002 repeats the 300 of 1002.01,
    // which also opens with 50 in its own currency.
    JetTable balances{p + "KMYE",
                      {{"KMDM", JetType::Text}, {"KJN", JetType::Long}, {"KJY", JetType::Long}, {"NC_J", JetType::Double}, {"NC_S", JetType::Double},
                       {"NC_W", JetType::Double}},
                      {{"1001", 2023, 1, 500.0, 0.0, 0.0},
                       {"1002", 2023, 1, 300.0, 0.0, 0.0},
                       {"1002.01", 2023, 1, 300.0, 0.0, 50.0},
                       {"2001", 2023, 1, 200.0, 0.0, 0.0},
                       {"4001", 2023, 1, 600.0, 0.0, 0.0},
                       {"1001", 2022, 1, 77.0, 0.0, 0.0}}};
    JetTable types{p + "PZLB", {{"BM", JetType::Text}, {"MC", JetType::Text}}, {{"01", QStringLiteral("记")}}};
    // A voucher has no id of its own: year, month, type and number together identify it, and its
    // lines repeat the four values. Dates are texts with dots between the parts.
    JetTable headers{p + "PZGL_M",
                     {{"KJN", JetType::Long}, {"KJY", JetType::Long}, {"PZLBBM", JetType::Text}, {"PZH", JetType::Long}, {"PZRQ", JetType::Text},
                      {"YSPZZS", JetType::Long}, {"ZZR", JetType::Text}, {"SHR", JetType::Text}},
                     {{2023, 2, "01", 3, "2023.02.05", 1, QStringLiteral("张三"), QStringLiteral("李四")},
                      {2023, 2, "01", 12345, "2023.02.06", 0, QStringLiteral("王五"), ""},
                      {2022, 2, "01", 1, "2022.02.06", 0, QStringLiteral("张三"), ""}}};
    // JDBZ gives the side, 0 for the debit and 1 for the credit, with positive amounts on both,
    // such as 100 against 100 in voucher 3. Only its line on 1002.01 has a foreign amount, 15.
    JetTable lines{p + "PZGL_D",
                   {{"KJN", JetType::Long}, {"KJY", JetType::Long}, {"PZLBBM", JetType::Text}, {"PZH", JetType::Long}, {"XH", JetType::Long},
                    {"KMDM", JetType::Text}, {"ZY", JetType::Text}, {"JDBZ", JetType::Long}, {"JE", JetType::Double}, {"SL", JetType::Double},
                    {"WBJE", JetType::Double}},
                   {{2023, 2, "01", 3, 1, "1001", QStringLiteral("提现"), 0, 100.0, 0.0, 0.0},
                    {2023, 2, "01", 3, 2, "1002.01", QStringLiteral("提现"), 1, 100.0, 0.0, 15.0},
                    {2023, 2, "01", 12345, 1, "1001", QStringLiteral("大号"), 0, 10.0, 0.0, 0.0},
                    {2023, 2, "01", 12345, 2, "4001", QStringLiteral("大号"), 1, 10.0, 0.0, 0.0},
                    {2022, 2, "01", 1, 1, "1001", QStringLiteral("去年"), 0, 9.0, 0.0, 0.0},
                    {2022, 2, "01", 1, 2, "4001", QStringLiteral("去年"), 1, 9.0, 0.0, 0.0}}};
    JetTable journalTable{p + "RJZ", {{"RJZID", JetType::Long}, {"RJZMC", JetType::Text}}, {}};
    // Ids start at 101 and names at 1, so the default of 12 gives 101 to 112 with the names 日记账1
    // to 日记账12. A count of 0 leaves the table empty, yet the openings and entries below still
    // refer to 101 and 102; it takes at least 2 for both to exist.
    for (int n = 0; n < journals; ++n)
        journalTable.rows << QVariantList{101 + n, QStringLiteral("日记账%1").arg(n + 1)};
    // With the default count no journal has the id 999, so the second opening belongs to none.
    JetTable journalOpenings{p + "RJZYE",
                             {{"RJZID", JetType::Long}, {"KJN", JetType::Long}, {"KJY", JetType::Long}, {"YC_J", JetType::Double}},
                             {{101, 2023, 1, 1000.0}, {999, 2023, 1, 5.0}}};
    // The first entry belongs to voucher 3 of February and is the credit of 100 found there. The
    // second has neither type nor number, and the third has a type but the number 0, so a filled
    // type alone does not prove that there is a voucher. Journal 101 ends February at 1000 - 100 +
    // 20 = 920.
    JetTable journalRows{p + "RJZZB",
                         {{"KJN", JetType::Long}, {"KJY", JetType::Long}, {"RQ", JetType::Text}, {"LSH", JetType::Long}, {"PZLBBM", JetType::Text},
                          {"PZH", JetType::Long}, {"RJZID", JetType::Long}, {"ZY", JetType::Text}, {"JDBZ", JetType::Long}, {"JE", JetType::Double}},
                         {{2023, 2, "2023.02.05", 1, "01", 3, 101, QStringLiteral("提现"), 1, 100.0},
                          {2023, 2, "2023.02.07", 2, "", 0, 101, QStringLiteral("零星"), 0, 20.0},
                          {2023, 3, "2023.03.01", 3, "01", 0, 102, QStringLiteral("号零"), 0, 5.0}}};
    return {info, users, currencies, chart, balances, types, headers, lines, journalTable, journalOpenings, journalRows};
}

// Rows for the information table, each a code and its value. Years are given as text here,
// although KJN is a number in the other tables, and the two years named are the ones for which
// a9Tables has balances and vouchers.
inline const QList<QVariantList> kA9Information = {
    {"DWMC", QStringLiteral("A9单位")}, {"QYKJN", "2022"}, {"DQKJN", "2023"},
    {"FRDB", QStringLiteral("法人甲")},  {"LXR", QStringLiteral("联系人乙")},
};

} // namespace sample_books
