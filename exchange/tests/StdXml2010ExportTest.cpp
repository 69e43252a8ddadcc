/*
 * Exports a small accounting data file as two GB18030 XML documents, 公共档案.xml and 总账.xml, and
 * checks what they contain by parsing them again. The parsing helpers flatten a document into
 * entries one level below the root, so a test can compare element order, counts and field values.
 * The fixture seeds the database and owns a temporary folder; a test adds its own rows, exports in
 * variant 0 or 1, then reads the folder back. Rows must be inserted before the export that should
 * show them, and each new export in the same test replaces the files of the one before. Two tests
 * drive the XML writer directly, without a database.
 */
#include "ExchangeFixture.h"

#include "exchange/StdXml2010Export.h"
#include "exchange/StdXmlWriter.h"

#include "accounts/CWbt.h"
#include "cashflow/CashFlowItems.h"
#include "cashier/YsBank.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// One element under the root: its name and its fields in document order.
struct XmlEntry {
    QString name;
    QList<QPair<QString, QString>> fields;
    QString value(const QString& field) const
    {
        for (const auto& [n, v] : fields) {
            if (n == field)
                return v;
        }
        return QStringLiteral("<none>");
    }
    bool has(const QString& field) const { return value(field) != QStringLiteral("<none>"); }
};

// A file that can't be opened gives empty bytes instead of a failure here; readEntries then
// reports it, because empty text makes the XML reader end with an error.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The root's children of a GB18030 document, each with its fields.
QList<XmlEntry> readEntries(const QString& path)
{
    // The bytes are decoded before parsing and the reader receives a QString, so it does not
    // depend on the encoding named in the XML declaration. Tests that care about the declaration
    // look at the raw bytes.
    QStringDecoder decode("GB18030");
    const QString text = decode(fileBytes(path));
    QXmlStreamReader xml(text);
    QList<XmlEntry> out;
    // Counts the open elements: the root is 1, an entry 2 and a field 3.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2) {
                out << XmlEntry {xml.name().toString(), {}};
            } else if (depth == 3) {
                const QString name = xml.name().toString();
                out.last().fields << qMakePair(name, xml.readElementText());
                // readElementText has already moved to the field's end tag, and the next readNext
                // steps past it, so the branch for end elements never sees it. Without this
                // decrement the second field of an entry would be counted at depth 4 and dropped.
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // A non-fatal check: the test is marked failed, but the entries read up to the error are still
    // returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

QList<XmlEntry> entriesNamed(const QList<XmlEntry>& all, const QString& name)
{
    QList<XmlEntry> out;
    for (const XmlEntry& e : all) {
        if (e.name == name)
            out << e;
    }
    return out;
}

// Collapses only neighbouring repeats. A, A, B gives A, B, while A, B, A stays A, B, A, so
// comparing with an expected order also shows that entries of one kind stand together.
QStringList entryNames(const QList<XmlEntry>& all)
{
    QStringList out;
    for (const XmlEntry& e : all) {
        if (out.isEmpty() || out.last() != e.name)
            out << e.name;
    }
    return out;
}

} // namespace

TEST(StdXmlWriterTest, DocumentStartsWithTheGb18030DeclarationAndCrLfAndKeepsChineseText)
{
    CStdXmlWriter xml;
    xml.StartRoot(QStringLiteral("总账"), {{QStringLiteral("xmlns:企业"), QStringLiteral("urn:x")}});
    xml.Open(QStringLiteral("会计科目"));
    // The value mixes characters that XML must escape with a euro sign, so it returns unchanged
    // only if both escaping and encoding work.
    xml.Field(QStringLiteral("科目名称"), QStringLiteral("现金<&>€"));
    // A null string must still produce an element, which reads back as "空=" below.
    xml.Field(QStringLiteral("空"), QString());
    xml.Close();
    const QByteArray bytes = xml.Finish();
    // The literal ends in "<" to fix that the root follows the line break directly, with no blank
    // line or indentation.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB18030\"?>\r\n<"));
    // "总" is D7 DC in GB18030.
    EXPECT_TRUE(bytes.contains("\xD7\xDC")) << bytes.toHex().toStdString();
    QStringDecoder decode("GB18030");
    QXmlStreamReader reader(QString(decode(bytes)));
    QStringList texts;
    // readNextStartElement returns false at the first end tag it meets. The two continue branches
    // therefore step down into the root and then 会计科目, the field branch consumes each field whole,
    // and the loop stops where 会计科目 closes.
    while (reader.readNextStartElement()) {
        if (reader.name() == QStringLiteral("会计科目"))
            continue;
        if (reader.name() == QStringLiteral("总账"))
            continue;
        texts << reader.name().toString() + u'=' + reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(texts, QStringList({QStringLiteral("科目名称=现金<&>€"), QStringLiteral("空=")}));
}

TEST(StdXmlWriterTest, FailedSaveReportsItAndLeavesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CStdXmlWriter xml;
    xml.StartRoot(QStringLiteral("公共档案"));
    QString why;
    // The subfolder 缺少 does not exist, which is what makes the save fail. The listing at the end
    // includes folders, so it also shows that Save did not create the missing one.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("缺少/公共档案.xml"));
    EXPECT_FALSE(xml.Save(path, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("保存“"))) << why.toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The voucher fixture's data file with the fixed groups, department 01 with 0101 under it,
// staff 001 and 002, custom group 04 "项目" with 01 and 0102 (levels 2-2), 1122 carrying the
// department and group 04 as well, 100201 with 10020101 below it, currencies 美元 and 港币.
class StdXml2010ExportTest : public XmlExchangeTest {
protected:
    void SetUp() override
    {
        XmlExchangeTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so its outcome has to be
        // tested here before the database is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << error().toStdString();
        app->SysTab().SetName(QStringLiteral("单位甲"));
        CQoPrj group(QStringLiteral("04"), QString(), QStringLiteral("项目"), 1, 0, QString(), QString());
        ASSERT_EQ(CQordsSql::Insert(group, &db, QoAccountGroups), 1) << error().toStdString();
        item(4, QStringLiteral("01"), QString());
        item(4, QStringLiteral("0102"), QStringLiteral("01"));
        // The position in CK is the group number: characters 0, 1 and 4 are set, for department,
        // staff and group 04. The export numbers them one higher, so the ledger test expects 1, 2
        // and 5 for account 1122.
        ASSERT_TRUE(db.Execute(QStringLiteral("Update CWPRG10 Set CK='%1' Where KNO='1122'")
                                   .arg(QStringLiteral("11001") + QString(10, u'0'))));
        // Adds a third level of codes, 4, then 6, then 8 digits long, from which the ledger's
        // expected numbering rule 4-2-2 follows.
        account(QStringLiteral("10020101"), QStringLiteral("100201"), 1, 0);
        ASSERT_TRUE(out.isValid());
    }
    // Takes the full code, such as 0102, not just its last part. The group number is added to the
    // base table index, so group 4 has its own table. As in the other helpers, a failed ASSERT
    // leaves only the helper, not the test that called it.
    void item(int group, const QString& code, const QString& parent)
    {
        CQoPrj s(code, parent, QStringLiteral("项目") + code, 1, 0, QString(), QString());
        // Levels are stored from 0 and exported from 1. Any item with a parent gets 1, so this
        // helper builds trees of two levels at most.
        s.GetLong(CQoPrj::ColLevel) = parent.isEmpty() ? 0 : 1;
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects + group), 1) << error().toStdString();
    }
    // Departments are group 0, hence the base table index without an offset.
    void department(const QString& code, const QString& parent)
    {
        CQoPrj s(code, parent, QStringLiteral("部门") + code, 1, 0, QString(), QString());
        s.GetLong(CQoPrj::ColLevel) = parent.isEmpty() ? 0 : 1;
        ASSERT_EQ(CQordsSql::Insert(s, &db, QoAccountSubjects), 1) << error().toStdString();
    }
    void currency(const QString& code, const QString& name)
    {
        CWbt w;
        w.GetStr(CWbt::ColCode) = code;
        w.GetStr(CWbt::ColName) = name;
        w.GetStr(CWbt::ColUnit) = QStringLiteral("元");
        ASSERT_EQ(CQordsSql::Insert(w, &db, 0), 1) << error().toStdString();
    }
    void bankAccount(const QString& code, int type, const QString& branch, const QString& number)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColBranch) = branch;
        a.GetStr(CYsBank::ColAccountNo) = number;
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, 3);
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
    }
    // Builds a voucher row without inserting it, so that a caller can still set further columns.
    // The sign f picks the side: 1 with 100 is exported as a debit of 100, -1 with 60 as a credit
    // of 60. Maker and reviewer are the fixture's two staff members.
    CCwBill reviewed(const QString& month, const QString& number, int rn, const QString& account, int f, double amount)
    {
        CCwBill row = line(QString(), month, number, account, f, amount);
        row.GetLong(CCwBill::ColLine) = rn;
        row.GetStr(CCwBill::ColMaker) = QStringLiteral("001");
        row.GetStr(CCwBill::ColReviewer) = QStringLiteral("002");
        return row;
    }
    // Both variants write the same file names into the same folder, so archive() and ledger() show
    // the latest export only.
    bool exportTo(int variant)
    {
        return ExportStdXml2010(&db, variant, 2023, QString(), out.path(), 2023);
    }
    QList<XmlEntry> archive() const
    {
        return readEntries(QDir(out.path()).filePath(QStringLiteral("公共档案.xml")));
    }
    QList<XmlEntry> ledger() const { return readEntries(QDir(out.path()).filePath(QStringLiteral("总账.xml"))); }

    // Created anew for each test and deleted with its contents when the fixture is destroyed.
    QTemporaryDir out;
};

TEST_P(StdXml2010ExportTest, ArchiveFileTakesItsVariantsLayout)
{
    currency(QStringLiteral("01"), QStringLiteral("美元"));
    currency(QStringLiteral("02"), QStringLiteral("港币"));
    struct Case {
        int variant;
        // Expected result of entryNames, so each name stands for a whole run of entries: the
        // twelve periods appear once.
        QStringList order;
        QString departmentElement;
        QString staffElement;
    };
    const QList<Case> cases {
        {0,
         {"电子账簿", "会计期间", "记账凭证类型", "汇率类型", "币种", "结算方式", "部门档案", "员工档案", "自定义档案项",
          "自定义档案值"},
         "部门档案", "员工档案"},
        {1,
         {"电子账簿", "会计期间", "银行账户信息", "结算方式", "内设机构", "职工类别", "职工档案", "自定义档案项",
          "自定义档案值", "币种", "汇率类型"},
         "内设机构", "职工档案"},
    };
    for (const Case& c : cases) {
        // Adds the variant to any failure message. A failed ASSERT inside the loop ends the whole
        // test, so the second variant is then not tried.
        SCOPED_TRACE(c.variant);
        ASSERT_TRUE(exportTo(c.variant)) << error().toStdString();
        const QByteArray bytes = fileBytes(QDir(out.path()).filePath(QStringLiteral("公共档案.xml")));
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB18030\"?>\r\n"));
        EXPECT_TRUE(bytes.contains(GetAuditXmlNamespace(c.variant).toLatin1()));
        const QList<XmlEntry> all = archive();
        EXPECT_EQ(entryNames(all), c.order);
        EXPECT_EQ(entriesNamed(all, QStringLiteral("会计期间")).size(), 12);
        EXPECT_EQ(all.first().value(QStringLiteral("电子账簿名称")), QStringLiteral("单位甲"));
        EXPECT_EQ(all.first().value(QStringLiteral("会计年度")), QStringLiteral("2023"));
        // Entry 0 is the book itself, so entries 1 to 12 are the periods, from the first day of
        // January to the last day of December.
        EXPECT_EQ(all.at(1).value(QStringLiteral("会计期间起始日期")), QStringLiteral("20230101"));
        EXPECT_EQ(all.at(12).value(QStringLiteral("会计期间结束日期")), QStringLiteral("20231231"));
        // Currencies 01 and 02, then the base currency after them.
        QStringList currencies;
        for (const XmlEntry& e : entriesNamed(all, QStringLiteral("币种")))
            currencies << e.value(QStringLiteral("币种编码")) + e.value(QStringLiteral("币种名称"));
        // The base currency takes the next free number: 03 here because 01 and 02 are used, but 01
        // when the table is empty, as the next test expects.
        EXPECT_EQ(currencies, QStringList({"01美元", "02港币", "03人民币"}));
        // No department: one in memory, and every staff member is in it.
        const QList<XmlEntry> departments = entriesNamed(all, c.departmentElement);
        ASSERT_EQ(departments.size(), 1);
        // The department element and its fields change their wording with the variant, and the
        // staff entries refer to it with the same prefix.
        const QString w = c.variant ? QStringLiteral("内设机构") : QStringLiteral("部门");
        EXPECT_EQ(departments.first().value(w + QStringLiteral("编码")), QStringLiteral("01"));
        EXPECT_EQ(departments.first().value(w + QStringLiteral("名称")), QStringLiteral("本单位"));
        const QList<XmlEntry> staff = entriesNamed(all, c.staffElement);
        ASSERT_EQ(staff.size(), 2);
        for (const XmlEntry& s : staff) {
            EXPECT_EQ(s.value(w + QStringLiteral("编码")), QStringLiteral("01"));
            EXPECT_EQ(s.value(QStringLiteral("出生日期")), QStringLiteral("19930101"));
            EXPECT_EQ(s.value(QStringLiteral("入职日期")), QStringLiteral("19930101"));
            EXPECT_EQ(s.has(QStringLiteral("民族")), c.variant == 1);
        }
        // Group 04 is archive 5 with its items' standard codes, parents and levels.
        const QList<XmlEntry> groups = entriesNamed(all, QStringLiteral("自定义档案项"));
        QStringList archives;
        for (const XmlEntry& g : groups)
            archives << g.value(QStringLiteral("档案编码")) + g.value(QStringLiteral("档案名称"));
        // Payable and receivable units are archives of their own only for administrative units.
        EXPECT_EQ(archives, c.variant ? QStringList({"3应付单位", "4应收单位", "5项目"}) : QStringList {"5项目"});
        // Searched by number because its place varies: first in variant 0, third in variant 1.
        const auto project = std::find_if(groups.cbegin(), groups.cend(), [](const XmlEntry& e) {
            return e.value(QStringLiteral("档案编码")) == QLatin1String("5");
        });
        ASSERT_NE(project, groups.cend());
        EXPECT_EQ(project->value(QStringLiteral("档案名称")), QStringLiteral("项目"));
        // Two digits for the first level and two more for the second, as in the codes 01 and 0102.
        EXPECT_EQ(project->value(QStringLiteral("档案编码规则")), QStringLiteral("2-2"));
        QStringList values;
        for (const XmlEntry& e : entriesNamed(all, QStringLiteral("自定义档案值"))) {
            if (e.value(QStringLiteral("档案编码")) == QLatin1String("5"))
                values << e.value(QStringLiteral("档案值编码")) + u'|' + e.value(QStringLiteral("档案值父节点")) + u'|'
                              + e.value(QStringLiteral("档案值级次"));
        }
        // Each string is code, parent and level. "01||1" is a top item with an empty parent,
        // stored with level 0; "0102|01|2" is its child, stored with level 1.
        EXPECT_EQ(values, QStringList({"01||1", "0102|01|2"}));
    }
}

TEST_P(StdXml2010ExportTest, VoucherTypesBaseCurrencyAndDepartmentsFromTheirTables)
{
    // Classes J and JZ number "01" and "02" in the enterprise archive; no currency gives the
    // base currency "01" alone; the first department without sub-departments takes the staff.
    department(QStringLiteral("01"), QString());
    // Gives 01 a child, so 01 can't take the staff and 0101 is the first department that can. 02
    // has no child either but comes later.
    department(QStringLiteral("0101"), QStringLiteral("01"));
    department(QStringLiteral("02"), QString());
    ASSERT_TRUE(exportTo(0)) << error().toStdString();
    const QList<XmlEntry> all = archive();
    QStringList types;
    for (const XmlEntry& e : entriesNamed(all, QStringLiteral("记账凭证类型")))
        types << e.value(QStringLiteral("记账凭证类型编号")) + e.value(QStringLiteral("记账凭证类型简称"));
    EXPECT_EQ(types, QStringList({"01J", "02JZ"}));
    const QList<XmlEntry> currencies = entriesNamed(all, QStringLiteral("币种"));
    ASSERT_EQ(currencies.size(), 1);
    EXPECT_EQ(currencies.first().value(QStringLiteral("币种编码")), QStringLiteral("01"));
    QStringList departments;
    for (const XmlEntry& e : entriesNamed(all, QStringLiteral("部门档案")))
        departments << e.value(QStringLiteral("部门编码")) + u'^' + e.value(QStringLiteral("上级部门编码"));
    // The mark before the parent code makes an empty parent visible: "01^" is a top department.
    EXPECT_EQ(departments, QStringList({"01^", "0101^01", "02^"}));
    for (const XmlEntry& e : entriesNamed(all, QStringLiteral("员工档案")))
        EXPECT_EQ(e.value(QStringLiteral("部门编码")), QStringLiteral("0101"));
}

TEST_P(StdXml2010ExportTest, BankAccountsOfAdministrativeUnitsAreTheirOwnOrLeftEmpty)
{
    ASSERT_TRUE(exportTo(1)) << error().toStdString();
    QList<XmlEntry> banks = entriesNamed(archive(), QStringLiteral("银行账户信息"));
    ASSERT_EQ(banks.size(), 1);
    // With no bank account in the database the export still writes one entry, and every field in
    // it must be empty.
    for (const auto& [field, value] : banks.first().fields)
        EXPECT_TRUE(value.isEmpty()) << field.toStdString() << "=" << value.toStdString();

    ASSERT_TRUE(CreateDefaultBanks(&db) > 0) << error().toStdString();
    // Of these two accounts only 0001, type 2, is expected in the file, where that type reads
    // 基本账户; 0005, type 5, is left out. The name written for the bank is the branch text, not the
    // account's own name.
    bankAccount(QStringLiteral("0001"), 2, QStringLiteral("工行海淀支行"), QStringLiteral("6222000011112222"));
    bankAccount(QStringLiteral("0005"), 5, QStringLiteral("现金"), QStringLiteral("X"));
    ASSERT_TRUE(exportTo(1)) << error().toStdString();
    banks = entriesNamed(archive(), QStringLiteral("银行账户信息"));
    ASSERT_EQ(banks.size(), 1);
    EXPECT_EQ(banks.first().value(QStringLiteral("开户银行名称")), QStringLiteral("工行海淀支行"));
    EXPECT_EQ(banks.first().value(QStringLiteral("银行账号")), QStringLiteral("6222000011112222"));
    EXPECT_EQ(banks.first().value(QStringLiteral("账户类型")), QStringLiteral("基本账户"));
}

TEST_P(StdXml2010ExportTest, LedgerFileWritesChartBalancesAndVoucherLines)
{
    // An opening credit of 500 on 2001, a voucher J0012 whose second line (1122 with no item)
    // is left out, and a line on 1122 with department 01 and project 0102.
    department(QStringLiteral("01"), QString());
    CCwBill opening = reviewed("202301", QString(), 0, "2001", -1, 500);
    opening.GetStr(CCwBill::ColBalance) = QStringLiteral("0");
    insert(opening);
    insert(reviewed("202301", "J0012", 1, "1001", 1, 100));
    insert(reviewed("202301", "J0012", 2, "1122", -1, 40));
    CCwBill items = reviewed("202301", "J0012", 3, "1122", -1, 60);
    items.GetStr(CCwBill::ColAux0) = QStringLiteral("01");
    // The auxiliary columns follow the group numbers too: offset 0 holds the department, offset 4
    // the item of group 04. Offset 1, staff, stays unset and is expected as an empty field.
    items.GetStr(CCwBill::ColAux0 + 4) = QStringLiteral("0102");
    insert(items);
    CCwBill other = reviewed("202302", "X0003", 1, "1001", 1, 5);
    insert(other);

    struct Case {
        int variant;
        QStringList order;
    };
    // The voucher types move between the files: variant 0 puts them in the archive file, variant 1
    // here. Cash flow items belong to variant 0 alone.
    const QList<Case> cases {
        {0, {"总账基础信息", "会计科目", "科目辅助核算", "现金流量项目", "科目余额及发生额", "记账凭证"}},
        {1, {"总账基础信息", "记账凭证类型", "会计科目", "科目辅助核算", "科目余额及发生额", "记账凭证"}},
    };
    // Installed before both exports, so their absence in variant 1 comes from its layout and not
    // from an empty table.
    ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 0, &db)) << error().toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        ASSERT_TRUE(exportTo(c.variant)) << error().toStdString();
        const QList<XmlEntry> all = ledger();
        QStringList order = entryNames(all);
        if (c.variant == 0) {
            EXPECT_TRUE(entriesNamed(all, QStringLiteral("现金流量项目")).size() > 0);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(all.first().value(QStringLiteral("会计科目编号规则")), QStringLiteral("4-2-2"));
        EXPECT_EQ(all.first().has(QStringLiteral("现金流量项目编码规则")), c.variant == 0);
        EXPECT_EQ(entriesNamed(all, QStringLiteral("记账凭证类型")).size(), c.variant == 1 ? 2 : 0);

        QStringList aux;
        for (const XmlEntry& e : entriesNamed(all, QStringLiteral("科目辅助核算"))) {
            if (e.value(QStringLiteral("科目编号")) == QLatin1String("1122"))
                aux << e.value(QStringLiteral("辅助项编号")) + e.value(QStringLiteral("辅助项名称"));
        }
        EXPECT_EQ(aux, QStringList({c.variant ? QStringLiteral("1内设机构") : QStringLiteral("1部门"),
                                    QStringLiteral("2职员"), QStringLiteral("5项目")}));

        const QList<XmlEntry> balances = entriesNamed(all, QStringLiteral("科目余额及发生额"));
        // Only the opening row leads to a balance entry. The voucher lines inserted above give
        // none, not even for 1001.
        ASSERT_EQ(balances.size(), 1);
        const XmlEntry& b = balances.first();
        EXPECT_EQ(b.value(QStringLiteral("科目编号")), QStringLiteral("2001"));
        EXPECT_EQ(b.value(QStringLiteral("期初余额方向")), QStringLiteral("贷"));
        EXPECT_EQ(b.value(QStringLiteral("期初本币余额")), QStringLiteral("500.000000"));
        // No foreign currency is involved, so original and base amounts agree. The closing balance
        // equals the opening one because no voucher line touches 2001.
        EXPECT_EQ(b.value(QStringLiteral("期初原币余额")), QStringLiteral("500.000000"));
        EXPECT_EQ(b.value(QStringLiteral("期末本币余额")), QStringLiteral("500.000000"));
        EXPECT_EQ(b.value(QStringLiteral("币种编码")), QStringLiteral("01"));
        EXPECT_EQ(b.value(QStringLiteral("会计期间号")), QStringLiteral("1"));
        // Columns are written up to the sixteenth auxiliary item, even though this account uses
        // none.
        EXPECT_TRUE(b.has(QStringLiteral("辅助项16编号")));

        const QList<XmlEntry> lines = entriesNamed(all, QStringLiteral("记账凭证"));
        ASSERT_EQ(lines.size(), 3);
        const XmlEntry& cash = lines.at(0);
        EXPECT_EQ(cash.value(QStringLiteral("记账凭证类型编号")), QStringLiteral("01"));
        // J0012 is split into its letters, exported as the class number 01, and its digits,
        // exported as 12 without the leading zeros.
        EXPECT_EQ(cash.value(QStringLiteral("记账凭证编号")), QStringLiteral("12"));
        EXPECT_EQ(cash.value(QStringLiteral("记账凭证行号")), QStringLiteral("1"));
        EXPECT_EQ(cash.value(QStringLiteral("借方本币金额")), QStringLiteral("100.000000"));
        EXPECT_EQ(cash.value(QStringLiteral("借方原币金额")), QStringLiteral("100.000000"));
        // The unused side is written as a zero amount, not left empty.
        EXPECT_EQ(cash.value(QStringLiteral("贷方本币金额")), QStringLiteral("0.000000"));
        EXPECT_EQ(cash.value(QStringLiteral("汇率")), QStringLiteral("1.000000"));
        EXPECT_EQ(cash.has(QStringLiteral("单价")), c.variant == 0);
        EXPECT_EQ(cash.has(QStringLiteral("票据日期")), c.variant == 0);
        EXPECT_EQ(cash.value(QStringLiteral("记账标志")), QStringLiteral("1"));
        const XmlEntry& itemLine = lines.at(1);
        // The line without its item is left out, yet counts for the positions after it.
        EXPECT_EQ(itemLine.value(QStringLiteral("记账凭证行号")), QStringLiteral("3"));
        const QString dept = c.variant ? QStringLiteral("内设机构编号") : QStringLiteral("部门编号");
        EXPECT_EQ(itemLine.value(dept), QStringLiteral("01"));
        EXPECT_EQ(itemLine.value(QStringLiteral("项目编号")), QStringLiteral("0102"));
        EXPECT_EQ(itemLine.value(QStringLiteral("职员编号")), QString());
        EXPECT_EQ(itemLine.value(QStringLiteral("贷方本币金额")), QStringLiteral("60.000000"));
        // Letters of no class are written as they are.
        EXPECT_EQ(lines.at(2).value(QStringLiteral("记账凭证类型编号")), QStringLiteral("X"));
        EXPECT_EQ(lines.at(2).value(QStringLiteral("会计期间号")), QStringLiteral("2"));
    }
}

TEST_P(StdXml2010ExportTest, CashFlowItemsUnderTheInflowsAndTheirVoucherRecords)
{
    // Starts from an empty table, since the test compares the complete list of exported items.
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From ") + CCashFlow::GetTableName(QoCashFlowItems)));
    QList<CQords> rows;
    CCashFlow::AddDefaultItem(rows, 1, QStringLiteral("1"), QStringLiteral("经营活动"));
    CCashFlow::AddDefaultItem(rows, 1, QStringLiteral("11"), QStringLiteral("流入"));
    CCashFlow::AddDefaultItem(rows, 1, QStringLiteral("111"), QStringLiteral("销售收到"));
    CCashFlow::AddDefaultItem(rows, 1, QStringLiteral("12"), QStringLiteral("流出"));
    CCashFlow::AddDefaultItem(rows, 1, QStringLiteral("2"), QStringLiteral("投资活动"));
    CCashFlow::AddDefaultItem(rows, 1, QStringLiteral("21"), QStringLiteral("收回投资"));
    CCashFlow work;
    ASSERT_EQ(CQordsSql::InsertRecords(work, &db, QoCashFlowItems, rows), 1) << error().toStdString();
    CCwBill header = reviewed("202301", "J0001", 0, QString(), 1, 0);
    insert(header, QoLedgerDir1);
    insert(reviewed("202301", "J0001", 1, "1001", 1, 100));
    // Cash flow records use the same row type as voucher lines: the account argument carries the
    // item code, and the line number is the record's position.
    insert(reviewed("202301", "J0001", 1, "111", 1, 70), QoLedgerCashFlow);
    insert(reviewed("202301", "J0001", 2, "21", 1, 30), QoLedgerCashFlow);
    insert(reviewed("202301", "J0001", 3, "12", -1, 5), QoLedgerCashFlow);

    ASSERT_TRUE(exportTo(0)) << error().toStdString();
    const QList<XmlEntry> all = ledger();
    // One character per level, as in the exported codes 1 and 11.
    EXPECT_EQ(all.first().value(QStringLiteral("现金流量项目编码规则")), QStringLiteral("1-1"));
    QStringList items;
    for (const XmlEntry& e : entriesNamed(all, QStringLiteral("现金流量项目"))) {
        items << QStringList {e.value(QStringLiteral("现金流量项目编码")), e.value(QStringLiteral("是否末级")),
                              e.value(QStringLiteral("现金流量项目级次")), e.value(QStringLiteral("现金流量项目父节点")),
                              e.value(QStringLiteral("现金流量项目属性"))}
                     .join(u'|');
    }
    // Only what lies below item 1 is written, with that first character dropped: 11 becomes 1, 111
    // becomes 11 with parent 1, and 12 becomes 2. Items 1, 2 and 21 themselves do not appear. The
    // second value tells whether an item is a leaf: 0 for the exported 1, which has a child, and 1
    // for the other two.
    EXPECT_EQ(items, QStringList({"1|0|1||2", "11|1|2|1|1", "2|1|1||2"}));
    QStringList records;
    for (const XmlEntry& e : entriesNamed(all, QStringLiteral("现金流量凭证项目数据"))) {
        records << QStringList {e.value(QStringLiteral("记账凭证编号")), e.value(QStringLiteral("现金流量行号")),
                                e.value(QStringLiteral("现金流量项目编码")), e.value(QStringLiteral("现金流量本币金额"))}
                       .join(u'|');
    }
    // The record on 21 lies outside the inflows and is not written, its position still counted.
    EXPECT_EQ(records, QStringList({"1|1|11|70.000000", "1|3|2|5.000000"}));
}

TEST_P(StdXml2010ExportTest, ExportStepsWriteBothFilesIntoTheFolderGiven)
{
    for (const int step : {20, 22}) {
        SCOPED_TRACE(step);
        QString answer;
        // The argument is split by tabs, with the year second and the target folder third.
        ASSERT_EQ(RunInterfaceStep(&db, 1, step, QString(), QStringLiteral("1\t2023\t%1").arg(out.path()), answer), 1)
            << error().toStdString();
        const QList<XmlEntry> all = ledger();
        ASSERT_FALSE(all.isEmpty());
        // Voucher types in the ledger mark variant 1, so step 20 must produce the layout of
        // variant 0 and step 22 that of variant 1.
        EXPECT_EQ(entriesNamed(all, QStringLiteral("记账凭证类型")).isEmpty(), step == 20);
        EXPECT_FALSE(archive().isEmpty());
    }
    // A folder that does not exist fails with the reason and nothing is reported as written.
    QString answer;
    // The subfolder 无 is never created, so writing fails; the step answers 0 instead of 1, and the
    // error text must name the archive file.
    EXPECT_EQ(RunInterfaceStep(&db, 1, 20, QString(), QStringLiteral("1\t2023\t%1/无").arg(out.path()), answer), 0);
    EXPECT_TRUE(error().contains(QStringLiteral("公共档案.xml"))) << error().toStdString();
}

// Bodies written with TEST_P run only once their suite is instantiated with parameters, so this
// line has to stay with the suite.
QOLT_ENGINE_SUITE(StdXml2010ExportTest);
