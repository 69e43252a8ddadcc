/*
 * Runs the text exports on a small data file and compares the files they write with literal
 * content: quoted national files and unquoted GB18030 audit files, both with tab-separated fields.
 * SetUp extends the fixture's chart, insertVouchers or voucherLine supplies ledger lines, an
 * export writes into the temporary folder, and bytes or unicodeText reads the result back.
 * Expectations depend on that shared chart, above all on its three-digit second level, which
 * changes the account codes written. Later tests pass the written files to the readers and run the
 * exports as numbered steps, where the order decides which files exist after a failure.
 */
#include "ledger/tests/VoucherFixture.h"

#include "exchange/InterfaceReaders.h"
#include "exchange/StdTextExport.h"
#include "exchange/StdXmlLedgerRows.h"
#include "shell/AppAccessors.h"
#include "foundation/util/QoStdioFile.h"

#include "accounts/CWbt.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

// A 2023 data file of unit "单位'甲" with a small chart written as the interface files: the
// accounts of the voucher fixture, 1001 renamed with both quote characters, 2001001 making the
// second level three wide, 1221 carrying groups A and B, 1401 kept with quantities in 吨 and
// foreign amounts in USD; departments 01 and staff 001 and 002.
class StdTextExportTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so a fatal failure or a skip in
        // the base SetUp comes back here as a normal return. Without this check the statements
        // below would go on to use a database that may not be open.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        app->SysTab().SetName(QStringLiteral("单位'甲"));
        // Two layers of quoting: '' is SQL for one apostrophe and \" is C++ for one double quote,
        // so the stored name is 现金, an apostrophe, a double quote and 甲. The national files must
        // turn both marks into full-width ones, while the audit files keep them.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set NA='现金''\"甲' Where KNO='1001'")));
        // The part after 2001 has three digits, while 100201 of the fixture has two. The exports
        // write one width per level, so 100201 comes out as 1002 plus 001, that is 1002001, in the
        // chart and in the audit balances.
        account(QStringLiteral("2001001"), QStringLiteral("2001"), -1, 1);
        account(QStringLiteral("1221"), QString(), 1, 0, QStringLiteral("AB"));
        CQoPrj material(QStringLiteral("1401"), QString(), QStringLiteral("材料"), 1, 0, QString(), QString());
        material.SetAttribute(6, 1);
        material.SetAttribute(7, 1);
        material.GetStr(CQoPrj::ColQuantityUnit) = QStringLiteral("吨");
        material.GetStr(CQoPrj::ColCurrency) = QStringLiteral("USD");
        ASSERT_EQ(CQordsSql::Insert(material, &db, QoAccountLedger), 1) << error().toStdString();
        subject(0, QStringLiteral("01"));
        // The temporary folder is made before SetUp runs; a failure to create it ends the test
        // here instead of showing up later as an export error.
        ASSERT_TRUE(out.isValid());
    }

    CCwBill voucherLine(const QString& month, const QString& number, int rn, const QString& account, int f,
                        double amount)
    {
        // The fixture's line() fills the row, and its line number and maker are set here. The
        // number matters because several rows share one voucher and the exports follow it for
        // their order.
        CCwBill row = line(QString(), month, number, account, f, amount);
        row.GetLong(CCwBill::ColLine) = rn;
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        return row;
    }

    // The year's vouchers: J0001 of January, reviewed, with a summary holding a quote and a
    // line break, a staff line, a line of 1122 without its item, a line of an unknown account
    // and the material line; J0002 of March with the two item cases of 1221; a voucher of
    // 2022 that is not exported.
    void insertVouchers()
    {
        // The debits of J0001 are 100 + 700 = 800 and its credits 60 + 40 + 1 = 101. These rows
        // are test input for the writers and need not balance.
        CCwBill cash = voucherLine("202301", "J0001", 1, "1001", 1, 100);
        // The apostrophe and the line break are both special to a line-based, quoted format: a
        // break left inside the summary would split one record into two.
        cash.GetStr(CCwBill::ColSummary) = QStringLiteral("付'款\n说明");
        cash.GetLong(CCwBill::ColAttachments) = 2;
        CCwBill staff = voucherLine("202301", "J0001", 2, "1122", -1, 60);
        staff.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("002");
        // The voucher files leave this line out because 1122 needs an item, yet the balances still
        // count its 40: account 1122 shows a credit of 100 while its item 002 shows 60.
        CCwBill noItem = voucherLine("202301", "J0001", 3, "1122", -1, 40);
        CCwBill unknown = voucherLine("202301", "J0001", 4, "9999", -1, 1);
        CCwBill goods = voucherLine("202301", "J0001", 5, "1401", 1, 700);
        goods.GetDouble(CCwBill::ColQuantity) = 10;
        goods.GetDouble(CCwBill::ColForeign) = 100;
        // Signing these five rows makes J0001 the reviewed voucher. J0002 stays unsigned, so the
        // expected records show both states of the reviewer, cashier and posted fields.
        for (CCwBill* row : {&cash, &staff, &noItem, &unknown, &goods}) {
            row->GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
            row->GetStr(CCwBill::ColCashier) = QStringLiteral("003");
            insert(*row);
        }
        // Account 1221 takes a department and a staff code. X9 is no department and 999 is no
        // staff member, so each line has one code that resolves and one that does not: the first
        // line is written as 001, the second as 01/ with its separator kept.
        CCwBill firstMissing = voucherLine("202303", "J0002", 1, "1221", 1, 5);
        firstMissing.GetStr(CCwBill::ColAux0) = QStringLiteral("X9");
        firstMissing.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("001");
        CCwBill secondMissing = voucherLine("202303", "J0002", 2, "1221", -1, 5);
        secondMissing.GetStr(CCwBill::ColAux0) = QStringLiteral("01");
        secondMissing.GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("999");
        insert(firstMissing);
        insert(secondMissing);
        insert(voucherLine("202212", "J0009", 1, "1001", 1, 9));
    }

    QByteArray bytes(const QString& name)
    {
        // A file that is missing or cannot be opened gives an empty array, so the comparison in
        // the calling test fails and shows what was expected.
        QFile file(QDir(out.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The text of a national-set file after checking its byte-order mark.
    QString unicodeText(const QString& name)
    {
        // FF FE is the UTF-16 little-endian mark. It is checked on the raw bytes and then cut off
        // with mid(2), so the text compared starts with the first field.
        const QByteArray data = bytes(name);
        EXPECT_TRUE(data.startsWith("\xFF\xFE")) << name.toStdString();
        QStringDecoder decode(QStringDecoder::Utf16LE);
        return decode(data.mid(2));
    }
    QString path() const { return out.path(); }

    QTemporaryDir out;
};

TEST_P(StdTextExportTest, VoucherLinesAreWrittenFieldByFieldInUtf16WithCrLf)
{
    insertVouchers();
    ASSERT_TRUE(ExportStdTextVouchers(&db, path(), 1, 0, 2023, QString())) << error().toStdString();
    const auto row = [](const QString& date, const QString& seq, int rn, const QString& summary, const QString& code,
                        const QString& money, const QString& currency, const QString& foreign,
                        const QString& rateQty, const QString& items, int pn, const QString& reviewed) {
        // The call with nine arguments fills %1 to %9 in one pass, which leaves %10 for the items.
        // The second literal then takes the attachment count as %1 and the other three as %2 to
        // %4, with the reviewer used twice. Together they make the 26 columns that the reader test
        // counts.
        return QStringLiteral("\"%1\"\t\"J\"\t\"%2\"\t%3\t\"%4\"\t\"%5\"\t%6\t\"%7\"\t%8\t%9\t\"%10\"\t\"\"\t\"\"\t\"\"\t\"\"\t")
                   .arg(date, seq, QString::number(rn), summary, code, money, currency, foreign, rateQty)
                   .arg(items)
               + QStringLiteral("%1\t\"001\"\t\"%2\"\t\"%2\"\t\"%3\"\t\"%4\"\t\"0\"\r\n")
                     .arg(pn)
                     .arg(reviewed, reviewed.isEmpty() ? QString() : QStringLiteral("003"),
                          reviewed.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    };
    const QString zero = QStringLiteral("0.00\t0.00");
    const QString none = QStringLiteral("0.000000\t0.0000\t0.0000");
    // Rate and price are worked out from the stored figures: the material line has amount 700,
    // foreign amount 100 and quantity 10, so the rate is 700 / 100 = 7 and the price 700 / 10 =
    // 70. Lines without a foreign amount or quantity show zeros. The summary gets the voucher
    // number in front, a full-width apostrophe and no line break, and the attachment count appears
    // on the first line alone.
    const QString expected =
        row("20230115", "0001", 1, "J0001 付＇款说明", "1001", "100.00\t0.00", "", zero, none, "", 2, "002")
        + row("20230115", "0001", 2, "J0001 摘要J0001", "1122", "0.00\t60.00", "", zero, none, "002", 0, "002")
        + row("20230115", "0001", 3, "J0001 摘要J0001", "1401", "700.00\t0.00", "USD", "100.00\t0.00",
              "7.000000\t10.0000\t70.0000", "", 0, "002")
        + row("20230315", "0002", 1, "J0002 摘要J0002", "1221", "5.00\t0.00", "", zero, none, "001", 0, "")
        + row("20230315", "0002", 2, "J0002 摘要J0002", "1221", "0.00\t5.00", "", zero, none, "01/", 0, "");
    EXPECT_EQ(unicodeText(QStringLiteral("JZPZ.txt")), expected);
}

TEST_P(StdTextExportTest, BalancesGiveEachAccountThenItsItemCombinationsForMonthOne)
{
    insertVouchers();
    // The last argument "0" marks the row as an opening balance, which also has no voucher number.
    CCwBill opening = line(QString(), "202301", QString(), "1001", 1, 500, 0, QStringLiteral("0"));
    opening.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
    insert(opening);
    // An opening of quantity alone keeps its quantity although its amount sums to nothing.
    CCwBill stock = line(QString(), "202301", QString(), "1401", 1, 0, 0, QStringLiteral("0"));
    stock.GetDouble(CCwBill::ColQuantity) = 5;
    stock.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
    insert(stock);
    ASSERT_TRUE(ExportStdTextBalances(&db, path(), 1, 0, 2023, QString())) << error().toStdString();
    // Builds one record as code, currency, items, twelve figures and month 01. The figures are
    // written with spaces for legibility and get their tabs here; they run as amount, quantity and
    // foreign amount for the opening, the debits, the credits and the closing balance.
    const auto row = [](const char* code, const char* items, const char* values) {
        return QStringLiteral("\"%1\"\t\"%2\"\t\"%3\"\t%4\t\"01\"\r\n")
            .arg(QLatin1String(code), QString::fromUtf8(code) == QStringLiteral("1401") ? QStringLiteral("USD") : QString(),
                 QString::fromUtf8(items), QString::fromUtf8(values).replace(u' ', u'\t'));
    };
    const char* zeros = "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                        "0.000000 0.000000 0.000000";
    // Closing is opening plus debits minus credits: 1001 gives 500 + 100 = 600, 1122 gives 0 - 100
    // = -100, and the quantity of 1401 gives 5 + 10 = 15. The vouchers of 1221 are from March, so
    // its January figures are zero, but the account and its two item combinations still have rows.
    const QString expected =
        row("1001", "", "500.000000 0.000000 0.000000 100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 "
                        "600.000000 0.000000 0.000000")
        + row("1122", "", "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 100.000000 0.000000 0.000000 "
                          "-100.000000 0.000000 0.000000")
        + row("1122", "002", "0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 60.000000 0.000000 0.000000 "
                             "-60.000000 0.000000 0.000000")
        + row("1221", "", zeros) + row("1221", "01/", zeros) + row("1221", "001", zeros)
        + row("1401", "", "0.000000 5.000000 0.000000 700.000000 10.000000 100.000000 0.000000 0.000000 0.000000 "
                          "700.000000 15.000000 100.000000");
    EXPECT_EQ(unicodeText(QStringLiteral("KMYE.txt")).toStdString(), expected.toStdString());

    // With no ledger rows left the export must fail with its own message. KMYE.txt of the first
    // call is still in the folder, so its presence would prove nothing here.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWBOOK1")));
    EXPECT_FALSE(ExportStdTextBalances(&db, path(), 1, 0, 2023, QString()));
    EXPECT_EQ(error(), QStringLiteral("没有账簿记录"));
}

TEST_P(StdTextExportTest, ChartCodesArePaddedPerLevelAndNamesGetFullWidthQuotes)
{
    ASSERT_TRUE(ExportStdTextAccounts(&db, path(), 1, 0, QString())) << error().toStdString();
    const QStringList lines = unicodeText(QStringLiteral("KJKM.txt")).split(QStringLiteral("\r\n"));
    // The text after the final CR LF splits off as an empty last entry, which shows that the last
    // record is terminated like the others.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().isEmpty()) << "the last record ends with CR LF";
    // The keys keep the quotes of the file, so lookups below have to wrap the code in quotes as
    // well.
    QMap<QString, QStringList> byCode;
    for (const QString& text : lines) {
        const QStringList fields = text.split(u'\t');
        // A record has exactly eight fields; the one text allowed to have another count is the
        // empty one at the end. A stray tab or line break in a name would be caught here.
        if (fields.size() == 8)
            byCode.insert(fields.first(), fields);
        else
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    }
    struct Case {
        const char* code;
        const char* name;
        const char* level;
        const char* count;
        const char* groups;
        const char* unit;
        const char* side;
    };
    // 1002001 is the stored 100201 padded to the wider second level. 2001001 is a credit account
    // because SetUp created it with side -1, and 1221 counts two groups, whose names are joined
    // with a slash.
    for (const Case& c : {
             Case {"1001", "现金＇＂甲", "1", "0", "", "", "借"},
             Case {"1002001", "科目100201", "2", "0", "", "", "借"},
             Case {"2001001", "科目2001001", "2", "0", "", "", "贷"},
             Case {"1221", "科目1221", "1", "2", "部门/职员", "", "借"},
             Case {"1401", "材料", "1", "0", "", "吨", "借"},
         }) {
        SCOPED_TRACE(c.code);
        const QStringList fields = byCode.value(QStringLiteral("\"%1\"").arg(QLatin1String(c.code)));
        ASSERT_EQ(fields.size(), 8);
        EXPECT_EQ(fields.at(1), QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.name)));
        EXPECT_EQ(fields.at(2), QString::fromUtf8(c.level));
        EXPECT_EQ(fields.at(3), QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.count)));
        EXPECT_EQ(fields.at(4), QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.groups)));
        EXPECT_EQ(fields.at(6), QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.unit)));
        EXPECT_EQ(fields.at(7), QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.side)));
    }
    // The unpadded code must not appear next to the padded one, or the same account would be
    // listed twice.
    EXPECT_FALSE(byCode.contains(QStringLiteral("\"100201\"")));
}

TEST_P(StdTextExportTest, LedgerLineIsOneQuotedRecordInTheChosenEncoding)
{
    // The %1 stands for the program version, which changes between builds; the checks compare the
    // text before and after it first and the version by itself at the end. The closing "4,3" gives
    // the digits per account level, the 3 coming from 2001001.
    const QString expected = QStringLiteral(
        "\"001\"\t\"单位＇甲会计账簿\"\t\"单位＇甲\"\t\"002\"\t\"未定义\"\t\"未定义\"\t\"澜启星软件公司\"\t\"%1版\"\t"
        "\"2023\"\t\"人民币\"\t\"4,3\"\r\n");
    // The third argument picks the encoding: 1 writes GB18030 without a byte-order mark, 0 writes
    // UTF-16 with one.
    ASSERT_TRUE(ExportStdTextLedgerInfo(&db, path(), 1, 2023, QString())) << error().toStdString();
    const QByteArray data = bytes(QStringLiteral("DZZB.txt"));
    QStringEncoder gb18030("GB18030");
    const QByteArray prefix = gb18030(expected.left(expected.indexOf(QStringLiteral("\"%1"))));
    // Any data starts with an empty prefix, so an encoder that yields nothing would let the next
    // check pass without testing anything.
    ASSERT_FALSE(prefix.isEmpty());
    EXPECT_TRUE(data.startsWith(prefix)) << "no byte-order mark, GB18030 text";
    EXPECT_TRUE(data.endsWith(QByteArray(gb18030(QStringLiteral("\t\"2023\"\t\"人民币\"\t\"4,3\"\r\n")))));

    ASSERT_TRUE(ExportStdTextLedgerInfo(&db, path(), 0, 2023, QString())) << error().toStdString();
    const QString text = unicodeText(QStringLiteral("DZZB.txt"));
    EXPECT_TRUE(text.startsWith(expected.left(expected.indexOf(QStringLiteral("\"%1")))));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\t\"2023\"\t\"人民币\"\t\"4,3\"\r\n")));
    // One line feed in the whole text means that the file holds a single record.
    EXPECT_EQ(text.count(u'\n'), 1);
    // The version is the program's, as its data files carry it ("A8.0.15").
    QString version;
    GetFullVersionCode(version);
    ASSERT_FALSE(version.isEmpty());
    // The start position is looked up in the template but used on the filled text. That works
    // because %1 is the first placeholder, so nothing before it changes length.
    EXPECT_TRUE(text.contains(expected.arg(version).mid(expected.indexOf(QStringLiteral("\"%1"))))) << text.toStdString();
}

TEST_P(StdTextExportTest, ItemFilesNameTheirGroupByNumber)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG_FZ1 Set NA='张\"三' Where KNO='001'")));
    ASSERT_TRUE(ExportStdTextAuxItemFiles(&db, path(), 0, QString())) << error().toStdString();
    EXPECT_EQ(unicodeText(QStringLiteral("XM1.txt")),
              QStringLiteral("\"001\"\t\"张＂三\"\r\n\"002\"\t\"职员002\"\r\n"));
    // The name reads 职员01 although group 0 holds departments, because the fixture's subject()
    // names its items that way in any group.
    EXPECT_EQ(unicodeText(QStringLiteral("XM0.txt")), QStringLiteral("\"01\"\t\"职员01\"\r\n"));
    // Group 3 has a file although the test gives it no items. File names use the plain group
    // number, so group 1 is XM1.txt and never XM01.txt.
    EXPECT_TRUE(QFile::exists(QDir(path()).filePath(QStringLiteral("XM3.txt"))));
    EXPECT_FALSE(QFile::exists(QDir(path()).filePath(QStringLiteral("XM01.txt"))));
}

TEST_P(StdTextExportTest, DescriptionListsTheGroupsInUseAndEndsWithTheVoucherColumns)
{
    // The result is the description of the files, returned as text and not written to disk. Its
    // section order and column lists tell a reader which file holds a table and at which position
    // a field stands, so a column added to a writer has to be added here too.
    const QString text = ExportStandardInterface(&db, 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[电子账簿]\r\nDZZB.txt\r\n电子账簿编号,C..5\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("余额方向,C..4\r\n\r\n[辅助核算项档案]\r\n部门\r\n职员\r\n\r\n"
                                             "[部门]\r\nXM0.txt\r\n部门编号,C..30\r\n部门名称,C..60\r\n\r\n"
                                             "[职员]\r\nXM1.txt\r\n职员编号,C..30\r\n职员名称,C..60\r\n\r\n"
                                             "[科目余额及发生额]\r\nKMYE.txt\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("辅助核算组,C..255\r\n期初余额,D20.2\r\n期初数量,D20.2\r\n"
                                             "期初外币余额,D20.2\r\n借方发生额,D18.2\r\n借方发生数量,D18.2\r\n"
                                             "借方外币发生额,D18.2\r\n贷方发生额,D18.2\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("期末外币余额,D20.2\r\n会计月度,C2\r\n\r\n[记账凭证]\r\nJZPZ.txt\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("记账标志,C1\r\n作废标志,C1\r\n")));
    // The description names a group when an account carries it, whereas ExportStdTextAuxItemFiles
    // also writes XM2.txt and XM3.txt. A group file can therefore exist without a section here.
    EXPECT_FALSE(text.contains(QStringLiteral("[应付单位]")));
    // Another module has no description; it gets an empty text and not an error.
    EXPECT_EQ(ExportStandardInterface(&db, 2), QString());
}

TEST_P(StdTextExportTest, FailuresLeaveTheirMessageAndNoFile)
{
    // Nothing in the year: the vouchers are refused before a file is made.
    EXPECT_FALSE(ExportStdTextVouchers(&db, path(), 1, 0, 2023, QString()));
    EXPECT_EQ(error(), QStringLiteral("没有记账凭证"));
    EXPECT_FALSE(QFile::exists(QDir(path()).filePath(QStringLiteral("JZPZ.txt"))));
    // Needed for more than the 2021 case: the voucher and balance exports refuse an empty ledger
    // before they open a file, so without rows the folder cases below would meet the wrong
    // message.
    insertVouchers();
    EXPECT_FALSE(ExportStdTextVouchers(&db, path(), 1, 0, 2021, QString()));
    EXPECT_EQ(error(), QStringLiteral("没有记账凭证"));

    // Another module writes nothing and succeeds.
    EXPECT_TRUE(ExportStdTextVouchers(&db, path(), 2, 0, 2023, QString()));
    EXPECT_TRUE(ExportStdTextAccounts(&db, path(), 2, 0, QString()));
    EXPECT_TRUE(QDir(path()).entryList(QDir::Files).isEmpty());

    // A folder that cannot take files.
    const QString missing = QDir(path()).filePath(QStringLiteral("无/此"));
    struct Case {
        std::function<bool()> write;
        QString message;
    };
    // Each writer reports the file it could not create in its own words. The item export stops at
    // group 0 and names XM0.txt.
    for (const Case& c : {
             Case {[&] { return ExportStdTextLedgerInfo(&db, missing, 0, 2023, QString()); }, "创建电子账簿文件失败"},
             Case {[&] { return ExportStdTextAccounts(&db, missing, 1, 0, QString()); }, "创建会计科目文件失败"},
             Case {[&] { return ExportStdTextAuxItemFiles(&db, missing, 0, QString()); }, "创建XM0.txt文件失败"},
             Case {[&] { return ExportStdTextVouchers(&db, missing, 1, 0, 2023, QString()); }, "创建记账凭证文件失败"},
             Case {[&] { return ExportStdTextBalances(&db, missing, 1, 0, 2023, QString()); }, "创建科目余额表文件失败"},
         }) {
        EXPECT_FALSE(c.write());
        EXPECT_EQ(error(), c.message);
    }

    // A unit that keeps no account of its own.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From CWPRG10")));
    EXPECT_FALSE(ExportStdTextAccounts(&db, path(), 1, 0, QString()));
    EXPECT_EQ(error(), QStringLiteral("没有设置会计科目"));
}

// The audit set: the same vouchers in GB18030 without quotes, names as stored.
TEST_P(StdTextExportTest, AuditFilesAreGb18030WithoutQuotes)
{
    insertVouchers();
    for (const char* number : {"J0001", "J0002"}) {
        // The audit voucher export also needs the voucher directory, so both vouchers get a header
        // row there; without headers it reports that there are no vouchers. The comparison with a
        // QByteArray compares the characters, where == on two char pointers would compare
        // addresses.
        CCwBill header = line(QString(), number == QByteArray("J0001") ? "202301" : "202303", number, QString(), 1, 0);
        ASSERT_EQ(CQordsSql::Insert(header, &db, QoLedgerDir1), 1) << error().toStdString();
    }
    CWbt usd;
    usd.GetStr(CWbt::ColCode) = QStringLiteral("USD");
    usd.GetStr(CWbt::ColName) = QStringLiteral("美元");
    usd.GetStr(CWbt::ColUnit) = QStringLiteral("1");
    ASSERT_EQ(CQordsSql::Insert(usd, &db, 0), 1) << error().toStdString();
    QStringEncoder gb18030("GB18030");

    ASSERT_TRUE(ExportAuditVouchers(&db, path(), 1, 1, 2023, QString())) << error().toStdString();
    // Maker, reviewer twice, attachment count and posted flag, the end of a record of J0001. The
    // unsigned J0002 has its own literal ends with empty reviewers and a 0 flag.
    const QString tail = QStringLiteral("\t001\t002\t002\t%1\t1\r\n");
    // Same lines kept and dropped as in the national file, but here the month leads, the summary
    // has no voucher number in front and keeps its apostrophe, and no item codes are written. The
    // line break is still removed, since it would end the record early. Rate 7 and price 70 come
    // from 700 / 100 and 700 / 10, with six decimals.
    const QString expected =
        QStringLiteral("01\t20230115\tJ\t0001\t付'款说明\t1001\t\t0.000000\t0.000000\t100.00\t0.00\t0.000000\t0.000000")
        + tail.arg(2)
        + QStringLiteral("01\t20230115\tJ\t0001\t摘要J0001\t1122\t\t0.000000\t0.000000\t0.00\t60.00\t0.000000\t0.000000")
        + tail.arg(0)
        + QStringLiteral("01\t20230115\tJ\t0001\t摘要J0001\t1401\tUSD\t7.000000\t100.000000\t700.00\t0.00\t10.000000\t70.000000")
        + tail.arg(0)
        + QStringLiteral("03\t20230315\tJ\t0002\t摘要J0002\t1221\t\t0.000000\t0.000000\t5.00\t0.00\t0.000000\t0.000000\t001\t\t\t0\t0\r\n")
        + QStringLiteral("03\t20230315\tJ\t0002\t摘要J0002\t1221\t\t0.000000\t0.000000\t0.00\t5.00\t0.000000\t0.000000\t001\t\t\t0\t0\r\n");
    EXPECT_EQ(bytes(QStringLiteral("凭证.txt")), QByteArray(gb18030(expected)));

    ASSERT_TRUE(ExportAuditCurrencies(&db, path(), 1)) << error().toStdString();
    EXPECT_EQ(bytes(QStringLiteral("货币.txt")), QByteArray(gb18030(QStringLiteral("USD\t美元\t0\r\n"))));

    ASSERT_TRUE(ExportAuditAccounts(&db, path(), 1, 1, QString())) << error().toStdString();
    QStringDecoder decode("GB18030");
    const QString chart = decode(bytes(QStringLiteral("会计科目.txt")));
    EXPECT_TRUE(chart.startsWith(QStringLiteral("1001\t1\t现金'\"甲\t"))) << chart.toStdString();
    EXPECT_TRUE(chart.contains(QStringLiteral("\r\n1002001\t2\t科目100201\t")));
    EXPECT_TRUE(chart.contains(QStringLiteral("\r\n1401\t1\t材料\t")));
    // The last three columns of the material account: side, quantity unit and currency.
    EXPECT_TRUE(chart.contains(QStringLiteral("\t借\t吨\tUSD\r\n")));
}

// Each balance stands on its side as a positive amount; sub-accounts count for their parent.
TEST_P(StdTextExportTest, AuditBalancesPutEachBalanceOnItsSide)
{
    insertVouchers();
    // The opening stands on the sub-account 100201 alone, so the 500 that parent 1002 shows must
    // have been added up from below.
    CCwBill opening = line(QString(), "202301", QString(), "100201", 1, 500, 0, QStringLiteral("0"));
    opening.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
    insert(opening);
    ASSERT_TRUE(ExportAuditBalances(&db, path(), 1, 1, 2023, QString())) << error().toStdString();
    QStringDecoder decode("GB18030");
    const QStringList lines = QString(decode(bytes(QStringLiteral("余额.txt")))).split(QStringLiteral("\r\n"));
    struct Case {
        const char* code;
        const char* figures; // debit, credit, closing debit, closing credit, opening debit, opening credit
    };
    // Each group of three is foreign amount, amount and quantity, as 1401 shows with 100, 700 and
    // 10. A balance is never negative here: the -100 that 1122 closes with in the national file
    // stands as 100 in the closing credit group. Accounts without movement, such as 2001, still
    // get a row of zeros.
    for (const Case& c : {
             Case {"1001", "0 100 0  0 0 0  0 100 0  0 0 0  0 0 0  0 0 0"},
             Case {"1002", "0 0 0  0 0 0  0 500 0  0 0 0  0 500 0  0 0 0"},
             Case {"1002001", "0 0 0  0 0 0  0 500 0  0 0 0  0 500 0  0 0 0"},
             Case {"1122", "0 0 0  0 100 0  0 0 0  0 100 0  0 0 0  0 0 0"},
             Case {"1401", "100 700 10  0 0 0  100 700 10  0 0 0  0 0 0  0 0 0"},
             Case {"2001", "0 0 0  0 0 0  0 0 0  0 0 0  0 0 0  0 0 0"},
         }) {
        SCOPED_TRACE(c.code);
        QStringList expected {QStringLiteral("2023"), QStringLiteral("1"), QString::fromLatin1(c.code),
                              QString::fromLatin1(c.code) == QStringLiteral("1401") ? QStringLiteral("USD") : QString()};
        // Double spaces separate the groups of three in the table above, so empty parts are
        // skipped; %lf then gives the six decimals of the file.
        for (const QString& v : QString::fromLatin1(c.figures).split(u' ', Qt::SkipEmptyParts))
            expected << QString::asprintf("%lf", v.toDouble());
        const QString want = expected.join(u'\t');
        EXPECT_TRUE(lines.contains(want)) << want.toStdString() << "\n" << lines.join(u'\n').toStdString();
    }
    EXPECT_EQ(lines.size(), 12) << "eleven accounts and the empty text after the last CR LF";
}

TEST_P(StdTextExportTest, AuditDescriptorListsTwelvePeriodsWithTheirClosedFlags)
{
    // The closed month is set in memory and is the last one closed: 202302 gives periods 1 and 2
    // the flag 1 and periods 3 to 12 the flag 0.
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202302");
    const QString text = ExportAuditDescriptor(&db, 1, 2023, QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("[帐套]\r\n帐套名称=单位'甲\r\n单位名称=单位'甲\r\n启用会计期=20230101\r\n"
                                               "会计年度=2023\r\n软件名称=澜启星财务软件\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("帐套号=0001\r\n[会计月历]\r\n期间数=12\r\n期间=1,20230101,20230131,1\r\n"
                                             "期间=2,20230201,20230228,1\r\n期间=3,20230301,20230331,0\r\n")))
        << text.toStdString();
    // The level count and the structure 4,3 come from the chart. Field positions count from zero,
    // so the last of seven account fields, the currency, stands at 6.
    EXPECT_TRUE(text.contains(QStringLiteral("期间=12,20231201,20231231,0\r\n[科目]\r\n文件名=会计科目.txt\r\n"
                                             "科目级数=2\r\n科目结构=4,3\r\n字段数=7\r\n字段=科目代码,0,2\r\n"
                                             "字段=科目级次,1,1\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("字段=币别,6,2\r\n[货币]\r\n文件名=货币.txt\r\n字段数=3\r\n"
                                             "字段=货币代码,0,2\r\n字段=货币名称,1,2\r\n字段=是否本位币,2,2\r\n[凭证]\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("字段=附单据数,16,2\r\n字段=是否已过账,17,2\r\n[余额]\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("字段=本位币期初贷方余额,20,2\r\n字段=期初贷方数量,21,2\r\n")));
    // The line 期间数=12 does not match, because another character comes before its equals sign; the
    // count covers the period lines alone.
    EXPECT_EQ(text.count(QStringLiteral("期间=")), 12);

    // A month closed in the year before closes no period of 2023, so the flags follow the whole
    // year and month and not the month number alone.
    app->SysTab().GetStr(CSysTab::ColClosed) = QStringLiteral("202212");
    EXPECT_FALSE(ExportAuditDescriptor(&db, 1, 2023, QString()).contains(QStringLiteral("20230131,1")));
    EXPECT_EQ(ExportAuditDescriptor(&db, 2, 2023, QString()), QString());
}

QOLT_ENGINE_SUITE(StdTextExportTest);

// A unit's export holds its own and its sub-units' voucher lines, each voucher once although
// they share a number; an empty unit code holds every unit's.
TEST_P(StdTextExportTest, AUnitsExportHoldsItsOwnVouchers)
{
    // The unit code read as a number becomes the amount, 01 giving 1, 0101 giving 101 and 02
    // giving 2, so an exported amount tells which unit it came from although the three vouchers
    // share month and number.
    for (const char* unitCode : {"01", "0101", "02"}) {
        CCwBill row = voucherLine("202301", "J0001", 1, "1001", 1, QString::fromLatin1(unitCode).toDouble());
        row.SetUnit(QString::fromLatin1(unitCode));
        insert(row);
    }
    struct Case {
        QString unit;
        QStringList amounts;
    };
    // Unit 01 takes in 0101 because the longer code begins with it, while 02 stays out. Each pass
    // writes the same file again, so exact lists also show that nothing of the pass before is left
    // in it.
    for (const Case& c : {Case {QStringLiteral("01"), {QStringLiteral("1.00"), QStringLiteral("101.00")}},
                          Case {QStringLiteral("02"), {QStringLiteral("2.00")}},
                          Case {QString(), {QStringLiteral("1.00"), QStringLiteral("101.00"), QStringLiteral("2.00")}}}) {
        SCOPED_TRACE(c.unit.toStdString());
        ASSERT_TRUE(ExportStdTextVouchers(&db, path(), 1, 0, 2023, c.unit)) << error().toStdString();
        QStringList amounts;
        // Position 6 counts from zero and is the debit amount. value() gives an empty text for a
        // record that is too short, where at() would stop the program.
        for (const QString& text : unicodeText(QStringLiteral("JZPZ.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            amounts << text.split(u'\t').value(6);
        EXPECT_EQ(amounts, c.amounts);
    }
}

// A voucher without a unit is exported once with all its lines, whether a line stores the
// missing unit as an empty text or as NULL.
TEST_P(StdTextExportTest, AVoucherWithoutAUnitHoldsItsLinesStoredEitherWay)
{
    insert(voucherLine("202301", "J0001", 1, "1001", 1, 3));
    insert(voucherLine("202301", "J0001", 2, "1001", -1, 1));
    insert(voucherLine("202301", "J0001", 3, "1001", -1, 2));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set HDO=NULL Where RN=2"))) << error().toStdString();
    ASSERT_TRUE(ExportStdTextVouchers(&db, path(), 1, 0, 2023, QString())) << error().toStdString();
    QStringList amounts;
    // Debit and credit amount of each record, so that a line written on the wrong side is noticed
    // too.
    for (const QString& text : unicodeText(QStringLiteral("JZPZ.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        amounts << text.split(u'\t').value(6) + u'/' + text.split(u'\t').value(7);
    EXPECT_EQ(amounts, (QStringList{"3.00/0.00", "0.00/1.00", "0.00/2.00"}));
    // The national files' exports read the voucher lines the same way.
    QStringList lines;
    // The callback gets the running line number and the raw row. The amount there has no sign: the
    // credits of 1 and 2 arrive as positive numbers.
    ASSERT_TRUE(ForEachVoucherLine(&db, QString(), 2023, [&](int, const QString& number, const CQords& line, int n) {
        lines << QStringLiteral("%1/%2/%3").arg(number).arg(n).arg(line.GetDouble(CCwBill::ColAmount));
    })) << error().toStdString();
    EXPECT_EQ(lines, (QStringList{"J0001/1/3", "J0001/2/1", "J0001/3/2"}));
}

// What the writers put down, the readers find again through the description the export gives.
TEST_P(StdTextExportTest, TheDescriptionLeadsTheReaderToEveryVoucherField)
{
    insertVouchers();
    ASSERT_TRUE(ExportStdTextVouchers(&db, path(), 1, 0, 2023, QString())) << error().toStdString();
    int count = 0;
    QList<int> positions;
    CQoStdioFile file;
    // The description is built with CR LF, but the reader is given it with bare line feeds. It
    // finds the file name and the position of the three wanted columns in the voucher section, so
    // the test fails if the description and the writer disagree about the column order.
    ASSERT_TRUE(OpenGssmTable(count, ExportStandardInterface(&db, 1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                              QStringLiteral("记账凭证"),
                              {QStringLiteral("凭证编号"), QStringLiteral("辅助核算组"), QStringLiteral("作废标志")},
                              {true, true, true}, positions, path(), file));
    EXPECT_EQ(count, 26);
    QStringList read;
    QString text;
    while (file.ReadString(text)) {
        // The description's column count must match every record; a column missing in one of the
        // two would shift all later fields.
        EXPECT_EQ(text.split(u'\t').size(), count);
        read << GetStdField(text, positions.at(0)) + u'|' + GetStdField(text, positions.at(1)) + u'|'
                    + GetStdField(text, positions.at(2));
    }
    // Number, items and void flag without their quotes, for the five records that the voucher
    // export keeps.
    EXPECT_EQ(read, QStringList({"0001||0", "0001|002|0", "0001||0", "0002|001|0", "0002|01/|0"}));
}

// The steps write their files in order and stop at the first that fails: without a voucher
// line the balances are never written.
TEST_P(StdTextExportTest, StepsWriteTheirFilesInOrderAndStopAtTheFirstFailure)
{
    // The names are sorted, so the lists compared do not depend on the order the file system
    // returns.
    const auto files = [this] {
        QStringList names = QDir(path()).entryList(QDir::Files);
        names.sort();
        return names;
    };
    // This text hides the temporary folder of the same name in the fixture. path() is a member
    // function and still returns the folder.
    QString out;
    EXPECT_EQ(RunStdTextExportStep(&db, 1, 4, QString(), 0, 2023, path(), out), 0);
    EXPECT_EQ(error(), QStringLiteral("没有记账凭证"));
    // Step 4 had written the ledger, chart and item files before the voucher export refused the
    // empty year. They stay in the folder: a failed step does not take back what it has written.
    EXPECT_EQ(files(), QStringList({"DZZB.txt", "KJKM.txt", "XM0.txt", "XM1.txt", "XM2.txt", "XM3.txt"}));

    insertVouchers();
    EXPECT_EQ(RunStdTextExportStep(&db, 1, 4, QString(), 0, 2023, path(), out), 1) << error().toStdString();
    EXPECT_TRUE(files().contains(QStringLiteral("KMYE.txt")));
    // Step 6 writes the audit files and reads the voucher directory, which insertVouchers does not
    // fill. It stops at the vouchers, after the currencies and before the balances.
    EXPECT_EQ(RunStdTextExportStep(&db, 1, 6, QString(), 1, 2023, path(), out), 0) << "no voucher directory";
    EXPECT_EQ(error(), QStringLiteral("没有记账凭证"));
    EXPECT_TRUE(files().contains(QStringLiteral("货币.txt")));
    EXPECT_FALSE(files().contains(QStringLiteral("余额.txt")));
    // The steps that write files return no text; steps 3 and 5 return their description through
    // this argument.
    EXPECT_TRUE(out.isEmpty());

    EXPECT_EQ(RunStdTextExportStep(&db, 1, 3, QString(), 0, 2023, path(), out), 1);
    EXPECT_EQ(out, ExportStandardInterface(&db, 1));
    // The argument still holds the text of step 3 on entry, and only the end of the result is
    // compared here.
    EXPECT_EQ(RunStdTextExportStep(&db, 1, 5, QString(), 1, 2023, path(), out), 1);
    EXPECT_TRUE(out.endsWith(ExportAuditDescriptor(&db, 1, 2023, QString())));

    // For another module these steps succeed, return no text and add no file.
    const QStringList before = files();
    for (const int step : {3, 4, 5, 6}) {
        QString other;
        EXPECT_EQ(RunStdTextExportStep(&db, 2, step, QString(), 0, 2023, path(), other), 1) << step;
        EXPECT_TRUE(other.isEmpty()) << step;
    }
    EXPECT_EQ(files(), before);
    // A number this function does not handle gives -1, distinct from 0 for a failed step. Step 34
    // is the XML export, which RunInterfaceStep carries out.
    EXPECT_EQ(RunStdTextExportStep(&db, 1, 34, QString(), 0, 2023, path(), out), -1);
}
