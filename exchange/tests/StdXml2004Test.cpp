/*
 * Exports a year's books as the 2004 standard's XML file, checks its elements and imports it or
 * hand-made files of the same form. SetUp builds a ledger with openings, items and one voucher;
 * exported and elements turn the written file into comparable rows, and convert runs the whole
 * conversion into a new data file. For the import rules writeNational builds a file from name and
 * value pairs, and importNational loads it in a transaction after clearing the ledger. Imports
 * renumber item groups and operators, so expected codes differ from those in the source.
 */
#include "ExchangeFixture.h"

#include "exchange/StdXml2004Export.h"
#include "exchange/ImportChecks.h"
#include "exchange/StdXml2004Import.h"
#include "exchange/StdXmlWriter.h"

#include "codetables/CQodw.h"
#include "foundation/util/QoQuestion.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <tuple>

// The voucher fixture's data file named "单位甲" with the fixed groups and custom group 04 项目
// (01, 0102), 1122 carrying departments and projects, departments 01 and 02; an opening credit
// of 500 on 2001, one of 70 on 1122 with department 02 and project 0102; voucher 记0012 with
// 100 on 1001 and the credit on 1122 with items.
class StdXml2004Test : public XmlExchangeTest {
protected:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        // Assertions in the base SetUp return to this point and do not end the test, so a failed
        // or skipped base has to be noticed before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        app->SysTab().SetName(QStringLiteral("单位甲"));
        // The fixed groups are installed first; this one adds number 04 to them, which the import
        // will later turn into 05.
        CQoPrj group(QStringLiteral("04"), QString(), QStringLiteral("项目"), 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << error().toStdString();
        item(0, QStringLiteral("01"), QString());
        item(0, QStringLiteral("02"), QString());
        item(4, QStringLiteral("01"), QString());
        item(4, QStringLiteral("0102"), QStringLiteral("01"));
        // Each character position of CK stands for a group: the marks at positions 0 and 4 switch
        // on departments and group 04, with three blanks for the groups between.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set CK='1   1' Where KNO='1122'")));
        voucherClass(QStringLiteral("记"));

        CCwBill open = line(QString(), "202301", QString(), "2001", -1, 500, 0, QStringLiteral("0"));
        open.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(open);
        CCwBill openItem = line(QString(), "202301", QString(), "1122", 1, 70, 0, QStringLiteral("0"));
        openItem.GetStr(CCwBill::ColAux0) = QStringLiteral("02");
        openItem.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("0102");
        openItem.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        insert(openItem);
        CCwBill items = entry(QStringLiteral("1122"), -1, 100);
        items.GetStr(CCwBill::ColAux0) = QStringLiteral("01");
        items.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("0102");
        // Debit 100 on 1001 against credit 100 on 1122, so this voucher balances, as an imported
        // voucher must.
        ASSERT_EQ(save(header(QStringLiteral("20230110"), QStringLiteral("记0012")), {entry(QStringLiteral("1001"), 1, 100), items}),
                  2)
            << error().toStdString();
        // Runs last and without a condition, so it covers the voucher lines and also replaces the
        // reviewer 001 that the openings were given. The import test depends on it: the reviewer's
        // name becomes the second operator there.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set OPR1='002'")));
    }
    void item(int group, const QString& code, const QString& parent)
    {
        // The level is 0 for a top item and 1 for one with a parent, enough for the two levels
        // used here. The table is chosen by adding the group number to the base table.
        CQoPrj s(code, parent, QStringLiteral("项") + code, 1, 0, QString(), QString());
        s.GetLong(CQoPrj::ColLevel) = parent.isEmpty() ? 0 : 1;
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects + group), 1) << error().toStdString();
    }
    QString folder() const { return work.path(); }
    QString exported()
    {
        // The file name is the unit's name followed by 2004.xml. The declaration is compared as
        // bytes, being plain ASCII in GB18030, before the whole is decoded by the encoding it
        // names.
        QFile file(QDir(folder()).filePath(QStringLiteral("单位甲2004.xml")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB18030\"?>\r\n"));
        QStringDecoder decode("GB18030");
        return decode(bytes);
    }
    // The fields of each element of the name, in document order, joined with "|" (the writer
    // puts each field on a line of its own).
    static QStringList elements(const QString& text, const QString& name)
    {
        QStringList out;
        qsizetype at = 0;
        // The blank after the name is part of the search: ledger elements carry an attribute, and
        // without the blank a search for 辅助核算项 would also stop at 辅助核算项档案.
        const QString open = u'<' + name + u' ';
        const QString close = QStringLiteral("</") + name + u'>';
        static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
        while ((at = text.indexOf(open, at)) >= 0) {
            const qsizetype end = text.indexOf(close, at);
            QStringList fields;
            // mid(1) drops the line with the opening tag. The loop takes each row by value because
            // remove() changes it in place; trimmed() then removes the indentation and the
            // carriage return. An empty field stays in the list as an empty text, so positions
            // hold and show as || in the joined row.
            for (QString row : text.mid(at, end - at).split(u'\n').mid(1)) {
                if (row.contains(u'<'))
                    fields << row.remove(tag).trimmed();
            }
            out << fields.join(u'|');
            // The next search starts at the closing tag just found, so no element is taken twice.
            at = end;
        }
        return out;
    }
    QString convert(const QString& source)
    {
        // The import may stop to ask something. Each pending question is answered with yes and the
        // same request is sent again; three attempts leave room for two questions and keep the
        // loop finite. If the import is refused for another reason, the refusal is reported and an
        // empty name returned, which callers check.
        CQoQuestion question;
        const CQoInterfaceImport request {source, QDir(work.path()).filePath(QStringLiteral("目标")),
                                          QStringLiteral("abc123"), QStringLiteral("abc123")};
        CQoInterfaceImportResult result;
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

TEST_P(StdXml2004Test, TheFileCarriesTheLedgerArchivesBalancesAndVoucherLinesWithTheirCodes)
{
    ASSERT_TRUE(ExportStdXml2004(&db, 2023, QString(), folder())) << error().toStdString();
    const QString text = exported();
    // One piece per part of the file, with the fixed locID codes that identify tables and fields
    // next to their names. The project archive is a user element and carries no such code.
    for (const char* piece : {"gssm:locID=\"t000\"", "<电子账簿 gssm:locID=\"t001\">",
                              "<电子账簿编号 gssm:locID=\"001\">1</电子账簿编号>", "<年度 gssm:locID=\"009\">2023</年度>",
                              "<辅助核算项档案 gssm:locID=\"t003\">", "<user:项目档案>", "<user:档案值编码>0102</user:档案值编码>",
                              "<会计科目 gssm:locID=\"t002\">", "<辅助核算项 gssm:locID=\"016\">",
                              "<科目余额及发生额 gssm:locID=\"t004\">", "<期末外币余额 gssm:locID=\"033\">",
                              "<记账凭证 gssm:locID=\"t005\">", "<作废标志 gssm:locID=\"057\">false</作废标志>"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece;

    // The credit opening shows as 500 with its amount again as the foreign amount; 1122 has
    // its account-level row ahead of its item row.
    const QStringList balances = elements(text, QStringLiteral("科目余额及发生额"));
    // Three rows, and they belong to the openings. Account 1001 and the combination 01/0102 on
    // 1122 have January movement but no opening, and neither has a row.
    ASSERT_EQ(balances.size(), 3) << balances.join(u'\n').toStdString();
    EXPECT_TRUE(balances.at(0).startsWith(QStringLiteral("1122|人民币||70.000000|0.000000|70.000000|")))
        << balances.at(0).toStdString();
    EXPECT_TRUE(balances.at(1).startsWith(QStringLiteral("1122|人民币|02/0102|70.000000|"))) << balances.at(1).toStdString();
    EXPECT_TRUE(balances.at(2).startsWith(QStringLiteral("2001|人民币||500.000000|0.000000|500.000000|")))
        << balances.at(2).toStdString();
    // The last fields are closing amount, quantity and foreign amount, then month 1. 2001 has no
    // movement, so it closes with the 500 it opened with, written as a positive figure on its
    // credit side.
    EXPECT_TRUE(balances.at(2).endsWith(QStringLiteral("|500.000000|0.000000|500.000000|1"))) << balances.at(2).toStdString();

    const QStringList lines = elements(text, QStringLiteral("记账凭证"));
    ASSERT_EQ(lines.size(), 2);
    // The number 记0012 is split into its class 记 and 12 without leading zeros. The line is in the
    // home currency, so its amount of 100 is repeated as the foreign amount at rate 1, while
    // quantity and price are zero.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral(
        "20230110|记|12|1|摘要|1001|100.000000|0.000000|人民币|100.000000|0.000000|1.000000|0.000000|0.000000||")))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("|true|false"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("|01/0102|"))) << lines.at(1).toStdString();
}

TEST_P(StdXml2004Test, TheUnitsNameStaysAFileNameInTheFolderChosen)
{
    unit(QStringLiteral("01"), QStringLiteral("a/b"));
    QString answer;
    // The third part of the tab-separated parameter is the folder, after a 0 and the year. The
    // slash in the unit's name would otherwise make the path point into a folder a; it becomes a
    // full-width slash, so the name stays one file in the chosen folder.
    ASSERT_EQ(RunInterfaceStep(&db, 1, 34, QStringLiteral("01"), QStringLiteral("0\t2023\t%1").arg(folder()), answer), 1)
        << error().toStdString();
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList {QStringLiteral("a／b2004.xml")});
    // A folder that is not there fails with the reason, and nothing is written.
    EXPECT_EQ(RunInterfaceStep(&db, 1, 34, QStringLiteral("01"), QStringLiteral("0\t2023\t%1/无").arg(folder()), answer), 0);
    EXPECT_TRUE(error().contains(QStringLiteral("a／b2004.xml"))) << error().toStdString();
}

TEST_P(StdXml2004Test, AnExportedFileBecomesANewDataFileWithTheSameBooks)
{
    // The comparisons below run the same query on both data files, with the columns moved by the
    // renumbering: department codes go from K0 to K4 and project codes from K4 to K5.
    ASSERT_TRUE(ExportStdXml2004(&db, 2023, QString(), folder())) << error().toStdString();
    const QString created = convert(folder());
    ASSERT_FALSE(created.isEmpty());
    CQodbs imported(QoDbLocal);
    ASSERT_TRUE(imported.Open(created, CQoConnInfo(QoDbLocal))) << imported.GetLastError().toStdString();
    // The archives the chart names become groups 04 (部门) and 05 (项目).
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO In ('04','05') Order By KNO"), 1),
              ExchangeRows(db, QStringLiteral("Select NA From CWPRG_FZ_GRP Where KNO In ('00','04') Order By KNO"), 1));
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select KNO,NA From CWPRG_FZ4 Order By KNO"), 2),
              ExchangeRows(db, QStringLiteral("Select KNO,NA From CWPRG_FZ0 Order By KNO"), 2));
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select KNO,NA From CWPRG_FZ5 Order By KNO"), 2),
              ExchangeRows(db, QStringLiteral("Select KNO,NA From CWPRG_FZ4 Order By KNO"), 2));
    // NT lists the group numbers of an account in the order the file names them, so 1122 has
    // departments (4) and then projects (5).
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select NT From CWPRG10 Where KNO='1122'"), 1), QStringList {"4;5"});
    const QString chart = QStringLiteral("Select KNO,F From CWPRG10 Order By KNO");
    EXPECT_EQ(ExchangeRows(imported, chart, 2), ExchangeRows(db, chart, 2));
    // YE='0' selects the openings and YE='1' the voucher lines. The openings are ordered by
    // account, the voucher lines by RN, since lines of a voucher may share an account.
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select KNO,K4,K5,F,MY From CWBOOK1 Where YE='0' Order By KNO"), 5),
              ExchangeRows(db, QStringLiteral("Select KNO,K0,K4,F,MY From CWBOOK1 Where YE='0' Order By KNO"), 5));
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select TT,CER,KNO,K4,K5,F,MY From CWBOOK1 Where YE='1' Order By RN"), 7),
              ExchangeRows(db, QStringLiteral("Select TT,CER,KNO,K0,K4,F,MY From CWBOOK1 Where YE='1' Order By RN"), 7));
    EXPECT_EQ(ExchangeRows(imported, QStringLiteral("Select TT,CER From CWDIR1"), 2), QStringList {"202301|记0012"});
    COpr administrator;
    // Operators get new codes starting at 101, given by name: the maker becomes 101 and the
    // reviewer 102. The first one receives the password entered for the conversion; the other is
    // created without one.
    ASSERT_EQ(administrator.SelectByCode(&imported, QStringLiteral("101")), 1);
    // The makers go by their names: 001 is 维护员 and 002 查询员 in the data file exported.
    EXPECT_EQ(administrator.GetName(), QStringLiteral("维护员"));
    EXPECT_EQ(administrator.VerifyPassword(&imported, QStringLiteral("abc123")), 1);
    COpr reviewer;
    ASSERT_EQ(reviewer.SelectByCode(&imported, QStringLiteral("102")), 1);
    EXPECT_EQ(reviewer.GetName(), QStringLiteral("查询员"));
    EXPECT_FALSE(reviewer.HasPassword());
    imported.Close();
}

namespace {

using Fields2004 = QList<QPair<QString, QString>>;

// Writes elements and fields in the order given, which is why lists of pairs are used and not a
// map: the import numbers archives and operators by their order in the file.
void writeNational(const QString& path, const QList<QPair<QString, Fields2004>>& elements)
{
    CStdXmlWriter xml;
    xml.StartRoot(QStringLiteral("会计核算软件数据"));
    for (const auto& [name, fields] : elements) {
        xml.Open(name);
        for (const auto& [field, value] : fields)
            xml.Field(field, value);
        xml.Close();
    }
    QString why;
    ASSERT_TRUE(xml.Save(path, &why)) << why.toStdString();
}

// The elements written as the file and imported into the data file, whose ledger rows go first;
// report receives what the import left out.
void importNational(CQodbs& db, const QString& path, const QList<QPair<QString, Fields2004>>& elements, QString& report)
{
    // ASSERT ends this helper but not the test that called it, so callers look at
    // HasFatalFailure() before they read the tables or the report.
    writeNational(path, elements);
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWDIR1")));
    CQoImportTally tally;
    // The import runs inside the transaction and is committed after it has succeeded. The
    // deletions above stand outside it.
    CQoTransaction trans(&db);
    ASSERT_TRUE(ImportStdXml2004(&db, 2023, path, &tally)) << db.GetLastError().toStdString();
    ASSERT_TRUE(trans.Commit());
    report = tally.Report();
}

Fields2004 nationalAccount(const QString& code, const QString& archives)
{
    // Every account made here has a debit balance side. The archive names are joined with slashes,
    // and an empty text means that the account has none.
    return {{QStringLiteral("科目编号"), code},
            {QStringLiteral("科目名称"), QStringLiteral("科目") + code},
            {QStringLiteral("余额方向"), QStringLiteral("借")},
            {QStringLiteral("辅助核算项"), archives}};
}

// The side parameter is the name of the amount field, so the value called debit lands on the
// credit side when 贷方金额 is passed.
Fields2004 nationalLine(const QString& number, const QString& debit, const QString& cancelled, const QString& maker,
                        const QString& reviewer, const QString& side = QStringLiteral("借方金额"),
                        const QString& date = QStringLiteral("20230105"))
{
    // The account must stay second in this list: a later test replaces it through index 1.
    return {{QStringLiteral("凭证日期"), date},       {QStringLiteral("科目编号"), QStringLiteral("5001")},
            {QStringLiteral("凭证种类"), QStringLiteral("记")}, {QStringLiteral("凭证编号"), number},
            {side, debit},                              {QStringLiteral("作废标志"), cancelled},
            {QStringLiteral("制单人员"), maker},                {QStringLiteral("审核人员"), reviewer}};
}

} // namespace

TEST_P(StdXml2004Test, ImportNumbersArchivesByFirstMentionAndDropsCancelledAndEmptyLines)
{
    QList<QPair<QString, Fields2004>> elements {
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5001"), QString())},
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5002"), QStringLiteral("部门/项目"))},
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5003"), QStringLiteral("项目/部门"))},
    };
    // Ten more archives: the twelfth name in all takes group 00.
    QStringList more;
    // With 部门 as 04 and 项目 as 05, 档案3 becomes 06 and so on up to 档案11 as 14. The twelfth name,
    // 档案12, goes to 00.
    for (int i = 3; i <= 12; ++i)
        more << QStringLiteral("档案%1").arg(i);
    elements << qMakePair(QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5004"), more.join(u'/')));
    // Vouchers 2 and 3 are cancelled, once as TRUE and once as 1, and 4 has an amount of 0.0005,
    // which counts as empty. Vouchers 1 and 5 remain.
    for (const auto& [number, debit, cancelled, maker, reviewer] :
         QList<std::tuple<QString, QString, QString, QString, QString>> {
             {"1", "10", "false", "张三", "李四"},
             {"2", "20", "TRUE", "王五", ""},
             {"3", "30", "1", "王五", ""},
             {"4", "0.0005", "0", "王五", ""},
             {"5", "50", "0", "李四", ""},
         }) {
        elements << qMakePair(QStringLiteral("记账凭证"), nationalLine(number, debit, cancelled, maker, reviewer));
        // Each voucher balances with its credit line.
        elements << qMakePair(QStringLiteral("记账凭证"),
                              nationalLine(number, debit, cancelled, maker, reviewer, QStringLiteral("贷方金额")));
    }
    const QString path = QDir(folder()).filePath(QStringLiteral("导入.xml"));
    writeNational(path, elements);
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
    CQoTransaction trans(&db);
    ASSERT_TRUE(ImportStdXml2004(&db, 2023, path)) << error().toStdString();
    ASSERT_TRUE(trans.Commit());
    // 5003 names the same two archives in the other order and keeps that order as 5;4, although
    // the numbers were given when 5002 was read.
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select KNO,NT From CWPRG10 Where KNO In ('5002','5003') Order By KNO"), 2),
              QStringList({"5002|4;5", "5003|5;4"}));
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select KNO,NA From CWPRG_FZ_GRP Where KNO In ('00','04','05','14')"
                                              " Order By KNO"),
                           2),
              QStringList({"00|档案12", "04|部门", "05|项目", "14|档案11"}));
    // No voucher names a cashier: none is signed by one.
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select CER,MY,OPR0,OPR1,OPR2 From CWBOOK1 Where F=1 Order By CER"), 5),
              QStringList({"记0001|10|101|102|", "记0005|50|102||"}));
    COpr administrator;
    ASSERT_EQ(administrator.SelectByCode(&db, QStringLiteral("101")), 1);
    EXPECT_EQ(administrator.GetName(), QStringLiteral("张三"));
}


// An element whose amount is no finite number that fits the books, or whose date is no day of
// the year, is left out and counted (a voucher dated outside the year among them); the voucher
// it belonged to is refused whole, even where its other lines balance, and the rest comes in.
TEST_P(StdXml2004Test, ElementsWithoutUsableAmountsOrDaysAreCountedAndLeftOut)
{
    QList<QPair<QString, Fields2004>> elements {
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5001"), QString())},
        {QStringLiteral("科目余额及发生额"),
         {{QStringLiteral("会计月度"), QStringLiteral("01")},
          {QStringLiteral("科目编号"), QStringLiteral("5001")},
          {QStringLiteral("期初余额"), QStringLiteral("1e309")}}},
    };
    const auto line = [&](const QString& number, const QString& amount, const QString& side, const QString& date) {
        elements << qMakePair(QStringLiteral("记账凭证"),
                              nationalLine(number, amount, QStringLiteral("0"), QStringLiteral("甲"), QString(), side, date));
    };
    const QString debit = QStringLiteral("借方金额");
    const QString credit = QStringLiteral("贷方金额");
    // Each call makes a debit with the amount and date under test and a sound credit of 5 dated
    // 20230105. That credit could be read on its own, so its absence from the books shows that the
    // voucher was refused whole.
    const auto voucher = [&](const QString& number, const QString& amount, const QString& date) {
        line(number, amount, debit, date);
        line(number, QStringLiteral("5"), credit, QStringLiteral("20230105"));
    };
    voucher(QStringLiteral("1"), QStringLiteral("nan"), QStringLiteral("20230105"));
    voucher(QStringLiteral("2"), QStringLiteral("inf"), QStringLiteral("20230105"));
    voucher(QStringLiteral("3"), QString(400, u'9'), QStringLiteral("20230105"));
    // Finite as a double, about 1.2e29, but too large for the books; the 400 nines before it
    // exceed what a double can hold.
    voucher(QStringLiteral("4"), QStringLiteral("123456789012345678901234567890"), QStringLiteral("20230105"));
    voucher(QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("20230230"));
    voucher(QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("2023ab01"));
    voucher(QStringLiteral("7"), QStringLiteral("5"), QStringLiteral("20231301"));
    voucher(QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("99999999"));
    voucher(QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("20220105"));
    // The sound one: its two lines have different days of the same month, and that is accepted.
    voucher(QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("20230106"));
    // A voucher whose readable lines balance beside a pair whose amounts cannot be read.
    voucher(QStringLiteral("11"), QStringLiteral("5"), QStringLiteral("20230107"));
    for (const QString& side : {debit, credit})
        line(QStringLiteral("11"), QStringLiteral("5O"), side, QStringLiteral("20230107"));
    // One whose balanced lines have a pair whose day cannot be read before and after them (such
    // a line names no month), then one beside a stray line of that kind of another number.
    for (const auto& [number, side, date] :
         {std::tuple {"12", debit, "2023-02-30"}, std::tuple {"12", debit, "20230108"}, std::tuple {"12", credit, "20230108"},
          std::tuple {"12", credit, "202301O8"}, std::tuple {"14", debit, "20231308"}, std::tuple {"13", debit, "20230109"},
          std::tuple {"13", credit, "20230109"}})
        line(QString::fromLatin1(number), QStringLiteral("5"), side, QString::fromLatin1(date));
    QString report;
    importNational(db, QDir(folder()).filePath(QStringLiteral("坏.xml")), elements, report);
    // A fatal failure in importNational returns here, and the checks below would then report
    // follow-on errors from a ledger that was not loaded.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select CER,F,MY From CWBOOK1 Order By CER,F"), 3),
              QStringList({"记0010|-1|5", "记0010|1|5", "记0013|-1|5", "记0013|1|5"}));
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select CER From CWDIR1 Order By CER"), 1), QStringList({"记0010", "记0013"}));
    // Seven bad days: one each in vouchers 5 to 8, two in 12 and one in 14. Six bad amounts: one
    // each in 1 to 4 and two in 11. Refused are 1 to 9, 11 and 12, eleven in all; 14 counts as a
    // line but not as a voucher, because its only line names no month to file it under.
    for (const char* told : {"记账凭证：日期不在本年度内1行，日期不是有效日期7行，金额不是有效数字或超出范围6行",
                             "科目余额及发生额：金额不是有效数字或超出范围1行", "下列11张凭证未导入",
                             "记0011（第3行：金额不是有效数字或超出范围）", "2023年01月 记0005（第1行：日期不是有效日期）",
                             "2023年01月 记0012（第1行：日期不是有效日期）"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
}

// A whole file's voucher that cannot stand in the books (a line on an account with
// sub-accounts, debits and credits that differ) is listed and not written; its neighbours are.
TEST_P(StdXml2004Test, AVoucherTheBooksCannotHoldIsListedAndNotWritten)
{
    // 5101 has the sub-account 510101, so a line may stand on 510101 but not on 5101 itself.
    QList<QPair<QString, Fields2004>> elements {
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5001"), QString())},
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("5101"), QString())},
        {QStringLiteral("会计科目"), nationalAccount(QStringLiteral("510101"), QString())},
    };
    const auto line = [&](const QString& number, const QString& account, const QString& amount, const QString& side,
                          const QString& maker) {
        Fields2004 fields = nationalLine(number, amount, QStringLiteral("0"), maker, QString(), side);
        // Index 1 is the account in the list nationalLine returns, which otherwise is 5001.
        fields[1].second = account;
        elements << qMakePair(QStringLiteral("记账凭证"), fields);
    };
    struct Voucher {
        const char* number;
        const char* debitAccount;
        const char* debit;
        const char* credit;
        const char* maker;   // of the debit line
        const char* creditor; // the credit line's maker
    };
    // The names only refused vouchers give make no operators.
    for (const Voucher& v : {Voucher {"1", "5001", "10", "10", "甲", "甲"}, Voucher {"2", "5101", "20", "20", "乙", "乙"},
                             Voucher {"3", "510101", "30", "31", "丙", "丙"}, Voucher {"4", "510101", "40", "40", "甲", "丁"}}) {
        // Debit and credit are given separately so that voucher 3 can differ, 30 against 31. The
        // credit line stands on 5001 in all four vouchers.
        line(QString::fromUtf8(v.number), QString::fromUtf8(v.debitAccount), QString::fromUtf8(v.debit),
             QStringLiteral("借方金额"), QString::fromUtf8(v.maker));
        line(QString::fromUtf8(v.number), QStringLiteral("5001"), QString::fromUtf8(v.credit), QStringLiteral("贷方金额"),
             QString::fromUtf8(v.creditor));
    }
    QString report;
    importNational(db, QDir(folder()).filePath(QStringLiteral("不能记账.xml")), elements, report);
    if (HasFatalFailure())
        return;
    // Vouchers 1 and 4 come in around the refused 2 and 3, so a refusal does not end the import.
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select CER,KNO,F,MY From CWBOOK1 Order By CER,F"), 4),
              QStringList({"记0001|5001|-1|10", "记0001|5001|1|10", "记0004|5001|-1|40", "记0004|510101|1|40"}));
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select CER From CWDIR1 Order By CER"), 1), QStringList({"记0001", "记0004"}));
    for (const char* told : {"下列2张凭证未导入", "2023年01月 记0002（第1行科目“5101”不是末级科目）", "2023年01月 记0003（借贷不平衡）"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(told))) << told << "\n" << report.toStdString();
    // The fourth voucher's credit maker gets 102 although two other names come before it in the
    // file: codes are given after the refused vouchers are sorted out. The query has no condition,
    // so it also shows that the operators of the fixture are gone.
    EXPECT_EQ(ExchangeRows(db, QStringLiteral("Select OPNO,NA From ") + COpr().GetTableName(0) + QStringLiteral(" Order By OPNO"), 2),
              QStringList({"101|甲", "102|丁"}));
}

QOLT_ENGINE_SUITE(StdXml2004Test);
