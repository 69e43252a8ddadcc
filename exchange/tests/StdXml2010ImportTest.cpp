/*
 * These tests write the standard XML ledger's pair of files, import them, and check the outcome
 * through SQL rows, the report and error(). The first suite builds the pair by hand: field lists
 * go through writeXml into a temporary directory, and run passes them to ImportStdXml2010 inside a
 * transaction. The second suite fills a data file, exports it with ExportStdXml2010 and brings it
 * back through ImportInterfaceData as a new data file, so there the export decides what the import
 * sees. Both rely on the db prepared by the base fixture, whose SetUp has to succeed before they
 * add their own data.
 */
#include "ExchangeFixture.h"

#include "exchange/StdXml2010Export.h"
#include "exchange/StdXml2010Import.h"
#include "exchange/StdXmlWriter.h"

#include "accounts/CWbt.h"
#include "foundation/database/CQoList.h"
#include "foundation/util/QoQuestion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using XmlFields = QList<QPair<QString, QString>>;
using XmlElements = QList<QPair<QString, XmlFields>>;

// Elements go out in list order directly under the root, with their fields one level below. A
// failed ASSERT here returns from this helper alone: the test is marked as failed, but the caller
// runs on.
void writeXml(const QString& path, const QString& root, const XmlElements& elements)
{
    CStdXmlWriter xml;
    xml.StartRoot(root);
    for (const auto& [name, fields] : elements) {
        xml.Open(name);
        for (const auto& [field, value] : fields)
            xml.Field(field, value);
        xml.Close();
    }
    QString why;
    ASSERT_TRUE(xml.Save(path, &why)) << why.toStdString();
}

// Builds one voucher line; a voucher takes several calls that share a number. Amounts are written
// with six decimals, so 10 becomes "10.000000", and the reviewer is left empty.
XmlFields voucherLine(const QString& type, const QString& number, const QString& account, double debit, double credit,
                      const QString& maker, int period = 1, const QString& cancelled = QStringLiteral("0"))
{
    // The period picks the day and not the month: period 1 gives 20230115 and another period
    // 20230128. A line of period 13 therefore still carries a valid January date, and its period
    // is what sets it apart.
    return {{QStringLiteral("记账凭证日期"), QStringLiteral("202301%1").arg(period == 1 ? 15 : 28)},
            {QStringLiteral("会计期间号"), QString::number(period)},
            {QStringLiteral("记账凭证类型编号"), type},
            {QStringLiteral("记账凭证编号"), number},
            {QStringLiteral("记账凭证摘要"), QStringLiteral("摘要")},
            {QStringLiteral("科目编号"), account},
            {QStringLiteral("借方本币金额"), QString::number(debit, 'f', 6)},
            {QStringLiteral("贷方本币金额"), QString::number(credit, 'f', 6)},
            {QStringLiteral("制单人"), maker},
            {QStringLiteral("审核人"), QString()},
            {QStringLiteral("作废标志"), cancelled}};
}

// The line with the field's amount written so that it is no number.
XmlFields unreadable(XmlFields line, const QString& field)
{
    // The parameter is a copy and the binding refers into it, so the change lands in the returned
    // line and not in the caller's. A field name that does not occur leaves the line as it was,
    // without an error.
    for (auto& [name, value] : line) {
        // The second character is the letter O, so the text cannot be parsed as a number. The same
        // text also serves to spoil 记账凭证日期, since it is no date either.
        if (name == field)
            value = QStringLiteral("1O.00");
    }
    return line;
}

// The line dated a year before the ledger's.
XmlFields outsideTheYear(XmlFields line)
{
    for (auto& [name, value] : line) {
        // Period, type and number stay as they are, so the line still names its voucher. The date
        // keeps the month and day that period 1 gives, which leaves the year as the difference.
        if (name == QStringLiteral("记账凭证日期"))
            value = QStringLiteral("20220115");
    }
    return line;
}

// The order of the fields matters: a later case replaces 科目类型 through index 2. The name is made
// from the code, so 5001 is called 科目5001.
XmlFields accountFields(const QString& code, const QString& direction = QStringLiteral("借"))
{
    return {{QStringLiteral("科目编号"), code},
            {QStringLiteral("科目名称"), QStringLiteral("科目") + code},
            {QStringLiteral("科目类型"), QStringLiteral("资产")},
            {QStringLiteral("余额方向"), direction}};
}

} // namespace

// Imports of hand-made audit files into the voucher fixture's data file (which has the fixed
// groups and keeps its own chart), each in a transaction as the import flow runs it.
class StdXml2010ImportTest : public XmlExchangeTest {
protected:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp ends that function and not this one. Without
        // this test the statements below would run on a db that was not made ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        // With the table emptied, the voucher classes read back later are those the import wrote.
        // The case that expects exactly one class rests on this.
        ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CerCls")));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // The pair of files under the prefix: the archive's elements and the ledger's.
    void writePair(const QString& prefix, const XmlElements& archive, const XmlElements& ledger)
    {
        writeXml(path(prefix + QStringLiteral("公共档案.xml")), QStringLiteral("公共档案"), archive);
        // An empty ledger list writes no ledger file, which gives a case an archive whose partner
        // is missing. A ledger file that exists but holds no elements has to be written with
        // writeXml directly. The archive is written even when its list is empty.
        if (!ledger.isEmpty())
            writeXml(path(prefix + QStringLiteral("总账.xml")), QStringLiteral("总账"), ledger);
    }
    // Hands over the archive's path alone and returns the import's own answer, so a case can
    // expect a refusal and then read error(). An empty prefix stands for the plain file name
    // 公共档案.xml. The year is fixed at 2023, which the dates in the helpers match.
    bool run(const QString& prefix, int variant = 0)
    {
        CQoTransaction trans(&db);
        // The report is a member and outlives a run, so text from an earlier run must not be left
        // to be compared after a later one.
        report.clear();
        const bool done = ImportStdXml2010(&db, variant, 2023, path(prefix + QStringLiteral("公共档案.xml")), &report);
        // Rolling back after a refusal is what removes rows written before the failure. If the
        // commit or rollback itself fails, the test is marked as failed, but the import's answer
        // is still returned.
        EXPECT_TRUE(done ? trans.Commit() : trans.Rollback());
        return done;
    }
    QStringList rows(const QString& sql, int columns) { return ExchangeRows(db, sql, columns); }

    QTemporaryDir dir;
    QString report;
};

TEST_P(StdXml2010ImportTest, FilesThatCannotBeReadChangeNothing)
{
    // The currency makes a half-done import visible: if the archive were stored and kept although
    // the ledger proved unreadable, WBT would gain a row.
    const XmlElements archive {{QStringLiteral("币种"), {{QStringLiteral("币种编码"), QStringLiteral("01")},
                                                          {QStringLiteral("币种名称"), QStringLiteral("美元")}}}};
    writePair(QStringLiteral("甲"), archive, {});
    writePair(QStringLiteral("乙"), archive, {{QStringLiteral("会计科目"), accountFields(QStringLiteral("5001"))}});
    // 丙's ledger file is cut short; 丁's has another root.
    writePair(QStringLiteral("丙"), archive, {{QStringLiteral("会计科目"), accountFields(QStringLiteral("5001"))}});
    QFile cut(path(QStringLiteral("丙总账.xml")));
    // ReadWrite keeps the contents. Opening a QFile with WriteOnly alone would empty it, and there
    // would be nothing left to cut.
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    const QByteArray whole = cut.readAll();
    // Twenty bytes off the end take away the root's closing tag, so the parser meets the end of
    // the file inside an open element.
    ASSERT_TRUE(cut.resize(whole.size() - 20));
    cut.close();
    writeXml(path(QStringLiteral("丁公共档案.xml")), QStringLiteral("公共档案"), archive);
    writeXml(path(QStringLiteral("丁总账.xml")), QStringLiteral("账簿"), {});
    // 戊 has a wrong root in its archive and no ledger file at all. The message expected below is
    // about 公共档案, so the archive's root has to be judged before the missing ledger is reported.
    writeXml(path(QStringLiteral("戊公共档案.xml")), QStringLiteral("总账"), {});

    const QString before = rows(QStringLiteral("Select Count(*) From WBT"), 1).join(u',');
    struct Case {
        const char* prefix;
        QString message;
    };
    const QList<Case> cases {
        {"甲", QStringLiteral("载入“%1”失败").arg(QDir::toNativeSeparators(path(QStringLiteral("甲总账.xml"))))},
        // A file cut short also says where.
        {"丙", QStringLiteral("载入“%1”失败：文件在第").arg(QDir::toNativeSeparators(path(QStringLiteral("丙总账.xml"))))},
        {"丁", QStringLiteral("找不到“总账”")},
        {"戊", QStringLiteral("找不到“公共档案”")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_FALSE(run(QString::fromUtf8(c.prefix)));
        // The message is read after run has rolled back, so it has to outlast the rollback. Just
        // its beginning is compared, because a load failure may go on with details such as the
        // place in the file.
        EXPECT_TRUE(error().startsWith(c.message)) << error().toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("Select Count(*) From WBT"), 1).join(u','), before);
    // 乙's pair is whole: the ledger file is found beside the archive by its name.
    ASSERT_TRUE(run(QStringLiteral("乙"))) << error().toStdString();
    // The archive gives a code and a name but no unit; 元 is filled in by the import.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NU From WBT"), 3), QStringList {"01|美元|元"});
    // The direction 借 is stored as 1 in F.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,F From CWPRG10 Where KNO='5001'"), 2), QStringList {"5001|1"});
}

TEST_P(StdXml2010ImportTest, AFileNeverPullsInAnotherFileThroughAnEntity)
{
    QFile secret(path(QStringLiteral("secret.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("TOPSECRET");
    secret.close();
    // The text is put together by hand because the document type has to stand before the root. If
    // the parser followed the entity, currency 09 would be named TOPSECRET. The encoded URL keeps
    // the declaration well formed when the temporary path holds spaces or Chinese characters.
    const QByteArray archive = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                               "<!DOCTYPE 公共档案 [<!ENTITY leak SYSTEM \"" + QUrl::fromLocalFile(secret.fileName()).toEncoded()
                               + "\">]>\n<公共档案><币种><币种编码>09</币种编码><币种名称>&leak;</币种名称></币种></公共档案>";
    QFile file(path(QStringLiteral("公共档案.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    // Written directly, since writePair would leave the ledger file out for an empty list and the
    // import would then stop for that reason.
    writeXml(path(QStringLiteral("总账.xml")), QStringLiteral("总账"), {});
    // The answer is deliberately not checked: a refusal and an import that leaves the entity
    // unresolved both meet the expectation below, which looks just for the other file's text in
    // WBT.
    run(QString());
    EXPECT_EQ(rows(QStringLiteral("Select Count(*) From WBT Where NA Like '%TOPSECRET%'"), 1), QStringList {"0"});
}

TEST_P(StdXml2010ImportTest, VoucherLinesFindTheirClassNumberAndOperators)
{
    // One voucher type can be named in three ways by the ledger lines: number 01, name 记账凭证 and
    // short form 记. They have to lead to the same class, whose short form then starts the stored
    // voucher numbers. Voucher 3 even mixes the name and the short form between its two lines.
    const XmlElements archive {
        {QStringLiteral("记账凭证类型"), {{QStringLiteral("记账凭证类型编号"), QStringLiteral("01")},
                                         {QStringLiteral("记账凭证类型名称"), QStringLiteral("记账凭证")},
                                         {QStringLiteral("记账凭证类型简称"), QStringLiteral("记")}}},
        {QStringLiteral("会计期间"), {{QStringLiteral("会计年度"), QStringLiteral("2023")},
                                     {QStringLiteral("会计期间号"), QStringLiteral("1")},
                                     {QStringLiteral("会计期间起始日期"), QStringLiteral("20230101")},
                                     {QStringLiteral("会计期间结束日期"), QStringLiteral("20230125")}}},
        {QStringLiteral("会计期间"), {{QStringLiteral("会计年度"), QStringLiteral("2023")},
                                     {QStringLiteral("会计期间号"), QStringLiteral("2")},
                                     {QStringLiteral("会计期间起始日期"), QStringLiteral("20230126")}}},
    };
    const XmlElements ledger {
        {QStringLiteral("会计科目"), accountFields(QStringLiteral("5001"))},
        {QStringLiteral("会计科目"), accountFields(QStringLiteral("5002"), QStringLiteral("贷"))},
        // By number, name and letters; a number of its period and type; two long numbers; a
        // cancelled line; a line of period 13; a voucher whose credit comes first.
        {QStringLiteral("记账凭证"), voucherLine("01", "1-01-7", "5001", 10, 0, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("01", "1-01-7", "5002", 0, 10, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记账凭证", "3", "5001", 20, 0, "李四")},
        {QStringLiteral("记账凭证"), voucherLine("记", "3", "5002", 0, 20, "李四")},
        {QStringLiteral("记账凭证"), voucherLine("记", "4", "5001", 30, 0, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "4", "5002", 0, 30, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "2023010099", "5001", 40, 0, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "2023010099", "5002", 0, 40, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "2023010001", "5001", 50, 0, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "2023010001", "5002", 0, 50, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "8", "5001", 60, 0, "张三", 1, QStringLiteral("1"))},
        {QStringLiteral("记账凭证"), voucherLine("记", "9", "5001", 70, 0, "张三", 13)},
        {QStringLiteral("记账凭证"), voucherLine("记", "5", "5002", 0, 80, "王五")},
        {QStringLiteral("记账凭证"), voucherLine("记", "5", "5001", 80, 0, "王五")},
        // Neither a voucher of one side nor one with a line on an account the chart lacks is
        // written: each is told, and the names they alone give make no operators.
        {QStringLiteral("记账凭证"), voucherLine("记", "6", "5001", 90, 0, "赵六")},
        {QStringLiteral("记账凭证"), voucherLine("记", "11", "5001", 15, 0, "王五")},
        {QStringLiteral("记账凭证"), voucherLine("记", "11", "9999", 0, 15, "孙七")},
        // Nor one whose readable lines balance beside a pair whose amounts cannot be read.
        {QStringLiteral("记账凭证"), voucherLine("记", "12", "5001", 12, 0, "王五")},
        {QStringLiteral("记账凭证"), voucherLine("记", "12", "5002", 0, 12, "王五")},
        {QStringLiteral("记账凭证"), unreadable(voucherLine("记", "12", "5001", 0, 0, "王五"), QStringLiteral("借方本币金额"))},
        {QStringLiteral("记账凭证"), unreadable(voucherLine("记", "12", "5002", 0, 0, "王五"), QStringLiteral("贷方本币金额"))},
        // Nor one whose readable lines balance after a line whose day cannot be read, nor one
        // beside a line of another year: the period names their voucher all the same.
        {QStringLiteral("记账凭证"), unreadable(voucherLine("记", "13", "5001", 5, 0, "王五"), QStringLiteral("记账凭证日期"))},
        {QStringLiteral("记账凭证"), voucherLine("记", "13", "5001", 13, 0, "王五")},
        {QStringLiteral("记账凭证"), voucherLine("记", "13", "5002", 0, 13, "王五")},
        {QStringLiteral("记账凭证"), voucherLine("记", "14", "5001", 14, 0, "王五")},
        {QStringLiteral("记账凭证"), voucherLine("记", "14", "5002", 0, 14, "王五")},
        {QStringLiteral("记账凭证"), outsideTheYear(voucherLine("记", "14", "5002", 0, 6, "王五"))},
    };
    writePair(QString(), archive, ledger);
    ASSERT_TRUE(run(QString())) << error().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select CNO,NA From CerCls"), 2), QStringList {"记|记账凭证"});
    // Short numbers are kept, and 1-01-7 gives 7. The two long ones take numbers that are free
    // here, in file order and not by value: 2023010099 becomes 记0001 and 2023010001 becomes 记0002,
    // with the old number put before the summary. Sorting by RN within a voucher shows that the
    // file's line order is kept, so 记0005 starts with its credit line. MY stays positive and F
    // carries the side.
    EXPECT_EQ(rows(QStringLiteral("Select CER,KNO,F,MY,OPR0,MRY From CWBOOK1 Order By CER,RN"), 6),
              QStringList({"记0001|5001|1|40|101|(原记2023010099)摘要", "记0001|5002|-1|40|101|(原记2023010099)摘要",
                           "记0002|5001|1|50|101|(原记2023010001)摘要", "记0002|5002|-1|50|101|(原记2023010001)摘要",
                           "记0003|5001|1|20|102|摘要", "记0003|5002|-1|20|102|摘要", "记0004|5001|1|30|101|摘要",
                           "记0004|5002|-1|30|101|摘要", "记0005|5002|-1|80|103|摘要", "记0005|5001|1|80|103|摘要",
                           "记0007|5001|1|10|101|摘要", "记0007|5002|-1|10|101|摘要"}));
    EXPECT_EQ(rows(QStringLiteral("Select Distinct TT From CWBOOK1"), 1), QStringList {"202301"});
    // One row for each written voucher: 1, 2, 3, 4, 5 and 7.
    EXPECT_EQ(rows(QStringLiteral("Select Count(*) From CWDIR1"), 1), QStringList {"6"});
    EXPECT_EQ(report, QStringLiteral("有4行数据不能使用，未导入：\n记账凭证：日期不在本年度内1行，日期不是有效日期1行，"
                                     "金额不是有效数字或超出范围2行\n"
                                     "下列5张凭证未导入：\n2023年01月 记0006（借贷不平衡）\n"
                                     "2023年01月 记0011（第2行科目“9999”不是末级科目）\n"
                                     "2023年01月 记0012（第3行：金额不是有效数字或超出范围）\n"
                                     "2023年01月 记0013（第1行：日期不是有效日期）\n"
                                     "2023年01月 记0014（第3行：日期不在本年度内）"));
    // Only the month with both bounds is stored.
    EXPECT_EQ(rows(QStringLiteral("Select Count(*) From VrlMonth Where YY='2023'"), 1), QStringList {"1"});
    // The first maker takes the administrator's code 101, and the next ones get 102 and 103. 王五
    // earns his code through voucher 5, although his other vouchers are refused; 赵六 and 孙七 occur
    // in refused vouchers alone and get none.
    COpr administrator;
    ASSERT_EQ(administrator.SelectByCode(&db, QStringLiteral("101")), 1);
    EXPECT_EQ(administrator.GetName(), QStringLiteral("张三"));
    for (const char* code : {"102", "103"}) {
        COpr other;
        ASSERT_EQ(other.SelectByCode(&db, QString::fromLatin1(code)), 1) << code;
        EXPECT_FALSE(other.HasPassword()) << code;
    }
    EXPECT_EQ(rows(QStringLiteral("Select OPNO,NA From ") + COpr().GetTableName(0) + QStringLiteral(" Order By OPNO"), 2),
              QStringList({"101|张三", "102|李四", "103|王五"}));
}

// The ledger's operators follow the rule every converted book follows: the file's other
// operators go, the administrator keeps his row and password and takes the first name.
TEST_P(StdXml2010ImportTest, TheLedgersOperatorsReplaceTheFilesOwnButTheAdministratorsPassword)
{
    // The table is emptied first so that exactly 101 and 109 stand in it before the import: one
    // row that has to survive and one that has to go.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + COpr().GetTableName(0)));
    QList<CQords> present;
    for (const char* code : {"101", "109"}) {
        COpr opr;
        opr.SetCode(QString::fromLatin1(code));
        opr.SetName(QStringLiteral("旧") + QString::fromLatin1(code));
        opr.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
        present << opr;
    }
    ASSERT_TRUE(COpr::InsertRecords(&db, present)) << error().toStdString();
    // The rows were inserted with the marker for no password, so 101 gets a real one here, once
    // its row exists. 109 keeps the marker.
    ASSERT_TRUE(UpdateEncodedPassword(COpr(), &db, QStringLiteral("101"), QStringLiteral("abc123")));
    const XmlElements ledger {
        {QStringLiteral("会计科目"), accountFields(QStringLiteral("5001"))},
        {QStringLiteral("会计科目"), accountFields(QStringLiteral("5002"), QStringLiteral("贷"))},
        {QStringLiteral("记账凭证"), voucherLine("记", "1", "5001", 10, 0, "张三")},
        {QStringLiteral("记账凭证"), voucherLine("记", "1", "5002", 0, 10, "李四")},
    };
    // The archive has no elements, so no voucher type is declared, and SetUp has emptied the class
    // table. The lines that name 记 still have to be importable. The two lines of the one voucher
    // have different makers, so both names must be gathered line by line.
    writePair(QString(), {}, ledger);
    ASSERT_TRUE(run(QString())) << error().toStdString();
    EXPECT_EQ(rows(QStringLiteral("Select OPNO,NA From ") + COpr().GetTableName(0) + QStringLiteral(" Order By OPNO"), 2),
              QStringList({"101|张三", "102|李四"}));
    COpr administrator;
    ASSERT_EQ(administrator.SelectByCode(&db, QStringLiteral("101")), 1);
    // The name of 101 was replaced while its password was not: the old password still has to match
    // after the import.
    EXPECT_EQ(administrator.VerifyPassword(&db, QStringLiteral("abc123")), 1);
}

// What the files say of accounts and archives beyond codes and names comes along: the class
// each account is of, the archive's description, its values' descriptions and levels; an
// account the data file holds already stays as it was.
TEST_P(StdXml2010ImportTest, ClassesDescriptionsAndLevelsComeAlongAndTheFilesOwnAccountsStay)
{
    const QString accountSql = QStringLiteral("Select KNO,NA,F From CWPRG10 Where KNO='1001'");
    const QStringList before = rows(accountSql, 3);
    ASSERT_EQ(before.size(), 1);
    // Makes one value of archive 50. A value at the top level passes an empty parent; a lower one
    // passes the code of the value above it.
    const auto value = [](const char* code, const char* name, const char* level, const char* parent, const char* note) {
        return qMakePair(QStringLiteral("自定义档案值"),
                         XmlFields {{QStringLiteral("档案编码"), QStringLiteral("50")},
                                    {QStringLiteral("档案值编码"), QString::fromUtf8(code)},
                                    {QStringLiteral("档案值名称"), QString::fromUtf8(name)},
                                    {QStringLiteral("档案值级次"), QString::fromUtf8(level)},
                                    {QStringLiteral("档案值父节点"), QString::fromUtf8(parent)},
                                    {QStringLiteral("档案值描述"), QString::fromUtf8(note)}});
    };
    // The rule 2-2 describes codes of two digits plus two more: 01 is of level 1, and 0101 is of
    // level 2 with 01 as its parent.
    const XmlElements archive {
        {QStringLiteral("自定义档案项"), {{QStringLiteral("档案编码"), QStringLiteral("50")},
                                         {QStringLiteral("档案名称"), QStringLiteral("工程")},
                                         {QStringLiteral("档案描述"), QStringLiteral("在建工程")},
                                         {QStringLiteral("档案编码规则"), QStringLiteral("2-2")}}},
        value("01", "甲工程", "1", "", "一期"),
        value("0101", "甲工程子项", "2", "01", ""),
    };
    XmlFields expense = accountFields(QStringLiteral("5501"));
    // Index 2 is 科目类型 in the list accountFields returns; it is 资产 unless replaced.
    expense[2].second = QStringLiteral("费用");
    XmlFields payable = accountFields(QStringLiteral("2202"), QStringLiteral("贷"));
    payable[2].second = QStringLiteral("负债");
    // The file calls this account 科目1001 and gives it the direction 贷. An overwrite would show in
    // NA or F when the rows are compared with those read at the start.
    XmlFields own = accountFields(QStringLiteral("1001"), QStringLiteral("贷"));
    const XmlElements ledger {
        {QStringLiteral("会计科目"), own},
        {QStringLiteral("会计科目"), expense},
        {QStringLiteral("会计科目"), payable},
        {QStringLiteral("科目辅助核算"), {{QStringLiteral("科目编号"), QStringLiteral("5501")},
                                         {QStringLiteral("辅助项编号"), QStringLiteral("1")},
                                         {QStringLiteral("辅助项名称"), QStringLiteral("工程")}}},
    };
    writePair(QString(), archive, ledger);
    ASSERT_TRUE(run(QString())) << error().toStdString();
    EXPECT_EQ(rows(accountSql, 3), before);
    CQoPrj reader;
    QList<CQords> accounts;
    ASSERT_EQ(CQordsSql::Select(reader, &db, QoAccountLedger, QStringLiteral("Where KNO In ('5501','2202') Order By KNO"),
                                &accounts),
              2);
    // The rows come sorted by KNO and not in the order of the In list, so index 0 is 2202 and
    // index 1 is 5501.
    EXPECT_EQ(CQoPrj(accounts.at(0)).GetAttribute(1), 1); // 负债
    EXPECT_EQ(CQoPrj(accounts.at(1)).GetAttribute(1), 6); // 费用
    // The account's link carries the number 1 while the archive's code is 50, so the name 工程 is
    // what joins them. Groups 0 to 3 are the fixed ones, and the archive takes the next place, 4.
    EXPECT_EQ(CQoPrj(accounts.at(1)).GetAuxiliaryModeAt(4), 1);
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA,NT From CWPRG_FZ_GRP Where KNO='04'"), 3),
              QStringList {"04|工程|在建工程"});
    // FNO holds the parent's code and is empty for the value at the top level.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,FNO,NA,NT From CWPRG_FZ4 Order By KNO"), 4),
              QStringList({"01||甲工程|一期", "0101|01|甲工程子项|"}));
}

TEST_P(StdXml2010ImportTest, ArchivesNoAccountCarriesOrThatDoNotFitAreLeftOutAndTold)
{
    XmlElements archive;
    XmlElements ledger {{QStringLiteral("会计科目"), accountFields(QStringLiteral("5001"))}};
    // Fourteen archives: 未用 is carried by no account; of the thirteen carried the last two
    // find no place beside the four fixed groups.
    for (int i = 1; i <= 14; ++i) {
        // Archive codes run from 11 to 24 while the account's item numbers run from 1 to 14, so an
        // archive and its link have the name in common and not the number.
        const QString name = i == 3 ? QStringLiteral("未用") : QStringLiteral("档案%1").arg(i);
        archive << qMakePair(QStringLiteral("自定义档案项"),
                             XmlFields {{QStringLiteral("档案编码"), QString::number(i + 10)},
                                        {QStringLiteral("档案名称"), name},
                                        {QStringLiteral("档案编码规则"), QStringLiteral("2")}});
        archive << qMakePair(QStringLiteral("自定义档案值"),
                             XmlFields {{QStringLiteral("档案编码"), QString::number(i + 10)},
                                        {QStringLiteral("档案值编码"), QStringLiteral("01")},
                                        {QStringLiteral("档案值名称"), name + QStringLiteral("值")},
                                        {QStringLiteral("档案值级次"), QStringLiteral("1")}});
        if (i != 3)
            ledger << qMakePair(QStringLiteral("科目辅助核算"),
                                XmlFields {{QStringLiteral("科目编号"), QStringLiteral("5001")},
                                           {QStringLiteral("辅助项编号"), QString::number(i)},
                                           {QStringLiteral("辅助项名称"), name}});
    }
    // The opening names its items in two ways: 档案1编号 uses the archive's name, 辅助项14编号 the number
    // of the account's item. Its side comes from 期初余额方向, here 贷, although account 5001 itself is
    // 借.
    ledger << qMakePair(QStringLiteral("科目余额及发生额"),
                        XmlFields {{QStringLiteral("科目编号"), QStringLiteral("5001")},
                                   {QStringLiteral("档案1编号"), QStringLiteral("01")},
                                   {QStringLiteral("辅助项14编号"), QStringLiteral("01")},
                                   {QStringLiteral("期初余额方向"), QStringLiteral("贷")},
                                   {QStringLiteral("会计期间号"), QStringLiteral("1")},
                                   {QStringLiteral("期初本币余额"), QStringLiteral("500.000000")}});
    writePair(QString(), archive, ledger);
    ASSERT_TRUE(run(QString())) << error().toStdString();
    // Archives left out do not make the import fail; they are told in the report, those without an
    // account first and those without a place after them.
    EXPECT_EQ(report, QStringLiteral("由于未用没有在会计科目中被引用，被舍弃\n由于辅助科目容量不足，档案13、档案14，被舍弃"));
    // Fifteen groups less the four fixed ones leave eleven places, 04 to 14. The carried archives
    // fill them in order and 未用 takes none, so 档案1 lands in 04, 档案2 in 05, 档案4 in 06, and 档案12 in
    // 14, the last place.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,NA From CWPRG_FZ_GRP Where KNO In ('04','14')"), 2),
              QStringList({"04|档案1", "14|档案12"}));
    EXPECT_EQ(rows(QStringLiteral("Select Count(*) From CWPRG_FZ_GRP"), 1), QStringList {"15"});
    EXPECT_EQ(rows(QStringLiteral("Select NA From CWPRG_FZ4"), 1), QStringList {"档案1值"});
    CQoPrj reader;
    QList<CQords> accounts;
    ASSERT_EQ(CQordsSql::Select(reader, &db, QoAccountLedger, QStringLiteral("Where KNO='5001'"), &accounts), 1);
    QString modes;
    for (int g = 0; g < kQoAuxGroups; ++g)
        modes += QString::number(CQoPrj(accounts.first()).GetAuxiliaryModeAt(g));
    // The account carries no fixed group, which gives four zeros, and each of the eleven archives
    // that found a place, which gives eleven ones.
    EXPECT_EQ(modes, QStringLiteral("0000") + QString(11, u'1'));
    // K4 holds the value of 档案1. Item 14 of the account was 档案14, which found no place, so its
    // value is dropped; it must not slip into K14, since group 14 now belongs to 档案12. The credit
    // side gives F the value -1.
    EXPECT_EQ(rows(QStringLiteral("Select KNO,K4,K14,F,MY,OPR0 From CWBOOK1 Where YE='0'"), 6),
              QStringList {"5001|01||-1|500|101"});
}

QOLT_ENGINE_SUITE(StdXml2010ImportTest);

// A data file exported in either variant and imported through the import flow into a new data
// file: the chart with its groups, the items, the openings, the voucher lines and the makers.
class StdXml2010RoundTripTest : public XmlExchangeTest {
protected:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        app->SysTab().SetName(QStringLiteral("单位甲"));
        // Code 04 is the first place after the fixed groups, and the import gives it to the first
        // archive an account carries. The project tables can therefore be compared under the same
        // name on both sides.
        CQoPrj group(QStringLiteral("04"), QString(), QStringLiteral("项目"), 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << error().toStdString();
        item(0, QStringLiteral("01"), QString());
        item(0, QStringLiteral("02"), QString());
        item(2, QStringLiteral("01"), QString());
        item(4, QStringLiteral("01"), QString());
        item(4, QStringLiteral("0102"), QStringLiteral("01"));
        // 1221 carries departments, payable units and projects; 1122 staff.
        account(QStringLiteral("1221"), QString(), 1, 0, QStringLiteral("ACE"));
        CWbt usd;
        usd.SetCode(QStringLiteral("01"));
        usd.SetName(QStringLiteral("美元"));
        usd.GetStr(CWbt::ColUnit) = QStringLiteral("元");
        ASSERT_EQ(CQordsSql::Insert(usd, &db, 0), 1) << error().toStdString();
        voucherClass(QStringLiteral("收"));

        CCwBill open = line(QString(), "202301", QString(), "2001", -1, 300, 0, QStringLiteral("0"));
        open.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(open);
        CCwBill openItem = line(QString(), "202301", QString(), "1221", 1, 70, 0, QStringLiteral("0"));
        // An item's column is ColAux0 plus its group's number, so the project goes to ColAux0 + 4.
        // Here it is the second-level 0102, which takes an item below the top level through the
        // export and back.
        openItem.GetStr(CCwBill::ColAux0) = QStringLiteral("02");
        openItem.GetStr(CCwBill::ColAux0 + 2) = QStringLiteral("01");
        openItem.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("0102");
        openItem.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(openItem);
        CCwBill items = entry(QStringLiteral("1221"), 1, 120.5);
        items.GetStr(CCwBill::ColAux0) = QStringLiteral("01");
        items.GetStr(CCwBill::ColAux0 + 2) = QStringLiteral("01");
        items.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("01");
        ASSERT_EQ(save(header(QStringLiteral("20230110"), QStringLiteral("J0001")),
                       {items, entry(QStringLiteral("2001"), -1, 120.5)}),
                  2)
            << error().toStdString();
        // A second month and the second class 收 have to come back as well. The 1122 line carries
        // staff member 002, which fills the one group that the first voucher leaves empty on its
        // 1221 line among groups 0 to 2.
        ASSERT_EQ(save(header(QStringLiteral("20230320"), QStringLiteral("收0002")),
                       {entry(QStringLiteral("1001"), 1, 7), entry(QStringLiteral("1122"), -1, 7, QString(),
                                                                     QStringLiteral("002"))}),
                  2)
            << error().toStdString();
    }
    // The level is 0 without a parent and 1 with one, so the helper serves trees of two levels.
    void item(int group, const QString& code, const QString& parent)
    {
        CQoPrj s(code, parent, QStringLiteral("项") + code, 1, 0, QString(), QString());
        s.GetLong(CQoPrj::ColLevel) = parent.isEmpty() ? 0 : 1;
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects + group), 1) << error().toStdString();
    }
    // Converts the exported folder and returns the path of the new data file. On failure it
    // records a non-fatal failure and returns an empty string, so the caller has to test the
    // result before opening it.
    QString convert(const QString& source)
    {
        CQoQuestion question;
        const CQoInterfaceImport request {source, QDir(work.path()).filePath(QStringLiteral("目标")),
                                          QStringLiteral("abc123"), QStringLiteral("abc123")};
        CQoInterfaceImportResult result;
        // An import that needs a decision leaves its question pending and has to be called again
        // with the same question object once it is answered. Three rounds allow for two questions
        // before success; a failure with nothing pending ends the loop at once.
        for (int round = 0; round < 3; ++round) {
            if (ImportInterfaceData(request, result, &question) == 1)
                return result.created;
            if (!question.IsPending() || !question.Answer(QoAnswerYes))
                break;
        }
        ADD_FAILURE() << result.refusal.toStdString();
        return QString();
    }

    QTemporaryDir work;
};

TEST_P(StdXml2010RoundTripTest, BothVariantsComeBackAsANewDataFile)
{
    // The operator columns are not among these, since maker 001 comes back as 101. The voucher
    // lines are sorted by RN within a voucher, so their order is compared too.
    const QStringList compared {
        QStringLiteral("Select KNO,F,CK From CWPRG10 Where KNO In ('1001','1122','1221','2001') Order By KNO"),
        QStringLiteral("Select KNO,NA From CWPRG_FZ0 Order By KNO"),
        QStringLiteral("Select KNO,NA From CWPRG_FZ1 Order By KNO"),
        QStringLiteral("Select KNO,NA From CWPRG_FZ2 Order By KNO"),
        QStringLiteral("Select KNO,NA From CWPRG_FZ4 Order By KNO"),
        QStringLiteral("Select KNO,NA From CWPRG_FZ_GRP Where KNO='04'"),
        QStringLiteral("Select KNO,K0,K2,K4,F,MY From CWBOOK1 Where YE='0' Order By KNO"),
        QStringLiteral("Select TT,CER,KNO,K0,K1,K2,K4,F,MY From CWBOOK1 Where YE='1' Order By TT,CER,RN"),
        QStringLiteral("Select TT,CER From CWDIR1 Order By TT,CER"),
        QStringLiteral("Select CNO From CerCls Order By CNO"),
    };
    // Only posted lines are balances; the vouchers are posted here.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set OPR1='001'")));
    for (const int variant : {0, 1}) {
        SCOPED_TRACE(variant);
        const QString folder = QDir(work.path()).filePath(QStringLiteral("v%1").arg(variant));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(ExportStdXml2010(&db, variant, 2023, QString(), folder)) << error().toStdString();
        const QString created = convert(folder);
        ASSERT_FALSE(created.isEmpty());
        CQodbs imported(QoDbLocal);
        ASSERT_TRUE(imported.Open(created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
        for (const QString& sql : compared) {
            // The column count is read from the query's second word: "KNO,F,CK" has two commas, so
            // three columns. The column list in these queries must therefore contain no spaces.
            const int columns = int(sql.section(u' ', 1, 1).count(u',')) + 1;
            EXPECT_EQ(ExchangeRows(imported, sql, columns), ExchangeRows(db, sql, columns)) << sql.toStdString();
        }
        // The maker and reviewer 001 goes by its name 维护员 and becomes the administrator.
        COpr administrator;
        ASSERT_EQ(administrator.SelectByCode(&imported, QStringLiteral("101")), 1);
        EXPECT_EQ(administrator.GetName(), QStringLiteral("维护员"));
        EXPECT_EQ(administrator.VerifyPassword(&imported, QStringLiteral("abc123")), 1);
        // Closed before the file is removed, because an open file cannot be deleted on every
        // platform. Removing it lets the second variant convert into the same target folder
        // without finding the first one's result.
        imported.Close();
        ASSERT_TRUE(QFile::remove(created));
    }
}

TEST_P(StdXml2010RoundTripTest, TheArchivesLeftOutComeBackAsTheConversionsReport)
{
    // No account carries this group, yet it holds an item. The export still has to write it,
    // because the import can report as left out just what it finds in the files.
    CQoPrj idle(QStringLiteral("05"), QString(), QStringLiteral("闲置"), 1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(idle, &db, QoAccountGroups), 1) << error().toStdString();
    item(5, QStringLiteral("01"), QString());
    const QString folder = QDir(work.path()).filePath(QStringLiteral("v0"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(ExportStdXml2010(&db, 0, 2023, QString(), folder)) << error().toStdString();
    CQoQuestion question;
    const CQoInterfaceImport request {folder, QDir(work.path()).filePath(QStringLiteral("目标")), QStringLiteral("abc123"),
                                      QStringLiteral("abc123")};
    CQoInterfaceImportResult result;
    int done = 0;
    // The loop is written out here instead of calling convert, which would return the path alone
    // and drop the report this case checks.
    for (int round = 0; round < 3 && done == 0; ++round) {
        done = ImportInterfaceData(request, result, &question);
        if (!question.IsPending() || !question.Answer(QoAnswerYes))
            break;
    }
    ASSERT_EQ(done, 1) << result.refusal.toStdString();
    // The text that reaches the caller of the import flow ends with a line break, unlike the
    // report ImportStdXml2010 gives directly.
    EXPECT_EQ(result.report, QStringLiteral("由于闲置没有在会计科目中被引用，被舍弃\n"));
}

TEST_P(StdXml2010RoundTripTest, AFailureWhileWritingTheBooksLeavesNoDataFile)
{
    const QString folder = QDir(work.path()).filePath(QStringLiteral("v0"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(ExportStdXml2010(&db, 0, 2023, QString(), folder)) << error().toStdString();
    // The chart and the items are written, then the books cannot be.
    CQodbs::SetStatementFault([](const QString& sql) {
        return sql.contains(QStringLiteral("Into CWBOOK1"), Qt::CaseInsensitive)
               || sql.startsWith(QStringLiteral("Copy CWBOOK1("), Qt::CaseInsensitive);
    });
    CQoQuestion question;
    const QString target = QDir(work.path()).filePath(QStringLiteral("目标"));
    const CQoInterfaceImport request {folder, target, QStringLiteral("abc123"), QStringLiteral("abc123")};
    CQoInterfaceImportResult result;
    int done = 0;
    for (int round = 0; round < 3 && done == 0; ++round) {
        done = ImportInterfaceData(request, result, &question);
        if (!question.IsPending() || !question.Answer(QoAnswerYes))
            break;
    }
    // The fault belongs to the class and not to one connection, so it would outlast this test. No
    // ASSERT stands between setting and clearing it, so an early return cannot leave it in place.
    CQodbs::SetStatementFault(nullptr);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(result.refusal.isEmpty());
    // Hidden files count as well, so a leftover temporary or journal file would be noticed. The
    // folders themselves may remain.
    EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QStringList files;
    // Looks one level down, into the folders inside the target, where a data file could also have
    // been left.
    for (const QString& unitFolder : QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << QDir(QDir(target).filePath(unitFolder)).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(files.isEmpty()) << files.join(u',').toStdString();
}

QOLT_ENGINE_SUITE(StdXml2010RoundTripTest);
