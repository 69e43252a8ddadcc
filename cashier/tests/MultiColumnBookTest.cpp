#include "CashierFixture.h"
#include "MultiColumnRows.h"

#include "cashier/MultiColumnSave.h"
#include "cashier/XmMultDoc.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/DataFileHooks.h"
#include "documents/FormColumn.h"
#include "foundation/database/CQoList.h"
#include "views/FormAreas.h"
#include "views/ViewDialogs.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

const QString kMultChanged = QStringLiteral("账簿数据已被其他操作员修改，请刷新后重新记账！");

struct ColumnDef {
    int type;
    QString spec;
};

// The multi-column book on columns the test gives in place of the default template.
class TestMultDoc : public CXmMultDoc {
public:
    TestMultDoc(CQodbs* db, QList<ColumnDef> defs)
        : defs(std::move(defs))
    {
        SetDb(db);
        SetModuleNumber(QoModuleCashier);
        SetDocKey(kTemplateKey);
        InitDefaults();
    }
    void DefineColumns(CQoFormList& form) override
    {
        if (defs.isEmpty()) {
            CXmMultDoc::DefineColumns(form);
            return;
        }
        form.columns.clear();
        for (const ColumnDef& d : std::as_const(defs))
            AddFormColumn(form.columns, d.type, 1218, 2, 2, d.spec);
    }
    // The dialog is the test's: it chooses nothing, unless the real one is asked for.
    int AskBookConditions() override
    {
        if (realDialog)
            return CXmMultDoc::AskBookConditions();
        if (NeedsConditionDialog())
            ++asked;
        return 1;
    }
    // The columns alone, compiled.
    int compile()
    {
        DefineColumns(m_template);
        return CompileColumns();
    }
    int open()
    {
        BeforeLoad();
        if (!LoadData())
            return 0;
        FillBody(1);
        AfterLoad();
        SetReadOnlyFlag(IsReadOnly());
        return 1;
    }
    // The shown column of the k-th definition.
    int at(int k) const { return ShownOf(k); }
    QString get(int row, int k) const { return m_rows.value(row).value(at(k)); }
    void set(int row, int k, const QString& text)
    {
        while (m_rows.size() <= row)
            InitBlankBody();
        ASSERT_GE(at(k), 0) << k;
        m_rows[row][at(k)] = text;
        m_rowFlags[row][at(k)] = u'1';
    }
    QList<ColumnDef> defs;
    int asked = 0;
    bool realDialog = false;
};

ColumnDef amount(const QString& value, const QString& caption = QStringLiteral("栏"))
{
    return {100, caption + QStringLiteral("/NUMBER/RIGHT/1//") + value};
}
ColumnDef fixedPart(int id, const QString& caption, const QString& value)
{
    return {id, caption + QStringLiteral("/STRING DIGIT/MID///") + value};
}
ColumnDef typedPart(int id, const QString& caption)
{
    return {100 + id, caption + QStringLiteral("/STRING DIGIT/MID")};
}

} // namespace

// The cashier chart: 1001 and 1002 (with 100201 under it) of direction 1, 1401 kept with
// quantities; the multi-column book of 2023 over them.
// The cashier accounts and book rows of MultiColumnRows.h on the product's data file.
class MultiColumnBookTest : public MultiColumnRowsOf<CashierTest> {
protected:
    // April 2023 fixed; the day typed; amount columns of 1001 and 100201.
    static QList<ColumnDef> aprilColumns()
    {
        return {fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), typedPart(3, "日"), amount("1001", "现金"),
                amount("100201", "银行")};
    }
};

TEST_P(MultiColumnBookTest, ColumnDefinitionsAreChecked)
{
    const struct {
        const char* name;
        QList<ColumnDef> columns;
        int validity;
        const char* error; // a line the errors hold, or nothing for none
    } cases[] = {
        {"units and accounts", {amount("Z001"), amount("1001")}, 0, "\n金额栏的类型不统一"},
        {"no leaf", {amount("123"), amount("456")}, 0, "\n没有可编辑的金额栏，即是说金额栏中没有栏指定了末级科目"},
        {"year not a number", {fixedPart(1, "年", "abc"), amount("1001")}, 0, "\n年：指定的值“abc”不正确"},
        {"month 13", {fixedPart(2, "月", "13"), amount("1001")}, 0, "\n月：指定的值“13”不正确"},
        {"day 32", {fixedPart(3, "日", "32"), amount("1001")}, 0, "\n日：指定的值“32”不正确"},
        {"quantity and amount", {amount("S1401", "数量"), amount("1401", "金额")}, 1, nullptr},
        {"same column twice", {amount("1001", "甲"), amount("1001", "乙")}, 0, "\n乙栏重复"},
    };
    for (const auto& c : cases) {
        TestMultDoc doc(&db, c.columns);
        EXPECT_EQ(doc.compile(), c.validity) << c.name << ": " << doc.DefinitionErrors().toStdString();
        if (c.error)
            EXPECT_TRUE(doc.DefinitionErrors().contains(QString::fromUtf8(c.error)))
                << c.name << ": " << doc.DefinitionErrors().toStdString();
        else
            EXPECT_EQ(doc.DefinitionErrors(), QString()) << c.name;
    }
}

TEST_P(MultiColumnBookTest, FixedDateParts)
{
    TestMultDoc doc(&db, {fixedPart(1, "年", "1"), fixedPart(2, "月", "7"), fixedPart(3, "日", "5"), amount("1001")});
    ASSERT_EQ(doc.compile(), 1) << doc.DefinitionErrors().toStdString();
    EXPECT_EQ(doc.FixedYear(), QStringLiteral("2024"));
    EXPECT_EQ(doc.FixedMonth(), QStringLiteral("07"));
    EXPECT_EQ(doc.FixedDay(), QStringLiteral("05"));
    EXPECT_EQ(doc.FixedValues().GetStr(CCwBill::ColDate), QStringLiteral("20240705"));

    // In a data file of 2020 the year 1 is 2021.
    QoDataFileHooks hooks;
    hooks.startYear = [] { return 2020; };
    hooks.currentYear = [] { return 2020; };
    const QoDataFileHooks previous = SetQoDataFileHooks(hooks);
    TestMultDoc earlier(&db, {fixedPart(1, "年", "1"), amount("1001")});
    EXPECT_EQ(earlier.compile(), 1) << earlier.DefinitionErrors().toStdString();
    EXPECT_EQ(earlier.FixedYear(), QStringLiteral("2021"));
    SetQoDataFileHooks(previous);
}

// The conditions are asked only for the date parts the template leaves open.
TEST_P(MultiColumnBookTest, ConditionsAskedForOpenDateParts)
{
    TestMultDoc fixed(&db, {fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), fixedPart(3, "日", "05"), amount("1001")});
    ASSERT_TRUE(fixed.open());
    EXPECT_EQ(fixed.asked, 0);
    EXPECT_EQ(fixed.at(0), -1) << "a fixed year has no column";
    TestMultDoc open(&db, aprilColumns());
    ASSERT_TRUE(open.open());
    EXPECT_EQ(open.asked, 1);
    EXPECT_GE(open.at(2), 0) << "the day is typed";
}

// A year fixed by the template is not asked, yet the days offered are those of that year's
// month: the operator picks a day and the book opens on it.
TEST_P(MultiColumnBookTest, ADayCanBePickedWhenTheYearIsFixed)
{
    TestMultDoc doc(&db, {fixedPart(1, "年", "0"), typedPart(2, "月"), typedPart(3, "日"), amount("1001")});
    doc.realDialog = true;
    QStringList days;
    bool yearShown = true;
    const QoDialogRunner previous = SetQoDialogRunner([&](QDialog* d) {
        d->show();
        const auto combo = [d](int id) { return qobject_cast<QComboBox*>(FindCtrl(d, id)); };
        yearShown = combo(2004)->isVisible();
        const int february = combo(2005)->findText(QStringLiteral("02月"));
        combo(2005)->setCurrentIndex(february);
        emit combo(2005)->activated(february);
        for (int i = 0; i < combo(2006)->count(); ++i)
            days << combo(2006)->itemText(i);
        const int last = combo(2006)->findText(QStringLiteral("28日"));
        combo(2006)->setCurrentIndex(last);
        emit combo(2006)->activated(last);
        QMetaObject::invokeMethod(d, "accept");
        return d->result();
    });
    const int opened = doc.open();
    SetQoDialogRunner(previous);
    ASSERT_TRUE(opened) << told.join(u'|').toStdString();
    EXPECT_FALSE(yearShown);
    ASSERT_FALSE(days.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(days.last(), QStringLiteral("28日")) << "February 2023 has 28 days";
    EXPECT_EQ(doc.FixedYear() + doc.FixedMonth() + doc.FixedDay(), QStringLiteral("20230228"));
}

// A list of codes (or patterns with "%" and "_") is a locked sum of the editable columns it
// names.
TEST_P(MultiColumnBookTest, SumColumnsAddTheColumnsTheyName)
{
    QList<ColumnDef> columns = aprilColumns();
    columns << amount("1001;1002", "合计") << amount("100_", "模式") << amount("1002%", "银行类");
    TestMultDoc doc(&db, columns);
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.Validity(), 1) << doc.DefinitionErrors().toStdString();
    for (const int k : {5, 6, 7}) {
        EXPECT_EQ(doc.IsLocked(k), 1) << k;
        EXPECT_NE(doc.CheckOf(k), 1) << k;
    }
    EXPECT_EQ(doc.IsLocked(3), 0);
    doc.set(0, 2, QStringLiteral("08"));
    doc.set(0, 3, QStringLiteral("30"));
    doc.set(0, 4, QStringLiteral("12.5"));
    doc.RecomputeRow(0);
    EXPECT_EQ(doc.get(0, 5).toDouble(), 42.5);
    EXPECT_EQ(doc.get(0, 6).toDouble(), 42.5);
    EXPECT_EQ(doc.get(0, 7).toDouble(), 12.5);
    CXmMultView view(&doc);
    EXPECT_EQ(view.IsCellEditable(0, doc.at(5), kText), 0);
    EXPECT_EQ(view.IsCellEditable(0, doc.at(3), kText), 1);
}

// The totals count each row by its direction sign; a sum column's total follows the columns
// it names.
TEST_P(MultiColumnBookTest, TotalsFollowTheRowSign)
{
    QList<ColumnDef> columns = aprilColumns();
    columns << amount("1001;100201", "合计");
    TestMultDoc doc(&db, columns);
    ASSERT_TRUE(doc.open());
    doc.set(0, 3, QStringLiteral("10"));
    doc.set(0, 4, QStringLiteral("3"));
    doc.set(1, 3, QStringLiteral("4"));
    doc.Rows()[1][doc.ShownCount() + CXmMultDoc::HidSign] = QStringLiteral("-1");
    QStringList totals;
    doc.BuildTotalsRow(0, doc.RowCount(), totals);
    EXPECT_EQ(totals.value(doc.at(3)).toDouble(), 6);
    EXPECT_EQ(totals.value(doc.at(4)).toDouble(), 3);
    EXPECT_EQ(totals.value(doc.at(5)).toDouble(), 9);
}

TEST_P(MultiColumnBookTest, RowsBecomeLedgerRows)
{
    // The quantity and the amount of one account make one row; a row without amounts none.
    TestMultDoc doc(&db, {fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), typedPart(3, "日"),
                          amount("S1401", "数量"), amount("1401", "金额"), amount("1001", "现金")});
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.Validity(), 1) << doc.DefinitionErrors().toStdString();
    doc.set(0, 2, QStringLiteral("08"));
    doc.set(0, 3, QStringLiteral("4"));
    doc.set(0, 4, QStringLiteral("100"));
    doc.set(1, 2, QStringLiteral("09"));
    doc.set(1, 3, QStringLiteral("0"));
    QList<CQords> rows;
    QPoint cell;
    ASSERT_EQ(doc.RowsToLedgerRows(rows, cell), 1) << error().toStdString();
    ASSERT_EQ(rows.size(), 1);
    const CCwBill row(rows.first());
    EXPECT_EQ(row.GetStr(CCwBill::ColAccount), QStringLiteral("1401"));
    EXPECT_EQ(row.GetStr(CCwBill::ColDate), QStringLiteral("20230408"));
    EXPECT_EQ(row.GetDouble(CCwBill::ColAmount), 100);
    EXPECT_EQ(row.GetDouble(CCwBill::ColQuantity), 4);
    EXPECT_EQ(row.GetStr(CCwBill::ColReconcile), QStringLiteral("3"));

    // A typed date part must agree with a fixed one... and a typed day must be there.
    doc.set(1, 4, QStringLiteral("5"));
    doc.set(1, 2, QString());
    EXPECT_EQ(doc.RowsToLedgerRows(rows, cell), 0);
    EXPECT_EQ(error(), QStringLiteral("没有录入“日”"));
    EXPECT_EQ(cell, QPoint(doc.at(2), 1));
}

// A row carries the auxiliary groups of its account: without the staff code of an account
// kept by staff it is refused before anything is written, since the book could never read
// such a row again.
TEST_P(MultiColumnBookTest, ARowCarriesExactlyItsAccountsGroups)
{
    CQoPrj loans(QStringLiteral("1221"), QString(), QStringLiteral("借款"), 1, 0, QString(), QString());
    loans.SetAuxiliaryMode(1, 1);
    ASSERT_EQ(CQordsSql::Insert(loans, &db, QoAccountCashier), 1) << error().toStdString();
    const ColumnDef staff{100 + CXmMultDoc::IdAuxCode + 1, QStringLiteral("职员/STRING/LEFT")};
    const struct {
        const char* account;
        const char* code;
        const char* refusal; // empty: saved
    } cases[] = {
        {"1221", "", "缺"},
        {"1221", "001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        SCOPED_TRACE(c.code);
        TestMultDoc doc(&db, {fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), typedPart(3, "日"), staff,
                              amount(QString::fromLatin1(c.account), "金额")});
        ASSERT_TRUE(doc.open());
        ASSERT_EQ(doc.Validity(), 1) << doc.DefinitionErrors().toStdString();
        doc.set(0, 2, QStringLiteral("08"));
        doc.set(0, 3, QString::fromLatin1(c.code));
        doc.set(0, 4, QStringLiteral("50"));
        QList<CQords> rows;
        QPoint cell;
        db.SetErrorText(QString());
        const int converted = doc.RowsToLedgerRows(rows, cell);
        if (QByteArray(c.refusal).isEmpty()) {
            ASSERT_EQ(converted, 1) << error().toStdString();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.first().GetStr(CCwBill::ColAux0 + 1), QStringLiteral("001"));
        } else {
            EXPECT_EQ(converted, 0);
            EXPECT_TRUE(error().startsWith(QString::fromLatin1(c.account))) << error().toStdString();
            EXPECT_TRUE(error().contains(QString::fromUtf8(c.refusal) + QStringLiteral("“"))) << error().toStdString();
            EXPECT_EQ(cell.y(), 0);
        }
    }
}

// A code typed in a code column must lie within the code its definition fixes.
TEST_P(MultiColumnBookTest, TypedCodeMustLieWithinTheFixedCode)
{
    TestMultDoc doc(&db, {fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), typedPart(3, "日"),
                          {100 + CXmMultDoc::IdAccountCode, QStringLiteral("科目/STRING/LEFT/0200//1002")},
                          amount("A001", "甲"), amount("A002", "乙")});
    subject(0, QStringLiteral("001"));
    subject(0, QStringLiteral("002"));
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.Validity(), 1) << doc.DefinitionErrors().toStdString();
    doc.set(0, 2, QStringLiteral("08"));
    doc.set(0, 3, QStringLiteral("1001"));
    doc.set(0, 4, QStringLiteral("10"));
    QList<CQords> rows;
    QPoint cell;
    EXPECT_EQ(doc.RowsToLedgerRows(rows, cell), 0);
    EXPECT_EQ(error(), QStringLiteral("科目不在栏定义时指定的科目范围内"));
    EXPECT_EQ(cell, QPoint(doc.at(3), 0));
}

// The book owns the rows reconciled on both sides only: the register's rows marked 1 or 2
// neither show nor go with its saves.
TEST_P(MultiColumnBookTest, RowsOfOtherMarksStay)
{
    insert(cashRow("20230405", "1001", 10, "1"), QoLedgerBook2);
    insert(cashRow("20230406", "1001", 20, "2"), QoLedgerBook2);
    insert(cashRow("20230407", "1001", 30, "3"), QoLedgerBook2);
    TestMultDoc doc(&db, aprilColumns());
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(doc.get(0, 3).toDouble(), 30);
    doc.set(0, 3, QStringLiteral("35"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), (QStringList{"20230405|1001|1|10|0", "20230406|1001|2|20|0", "20230407|1001|3|35|0"}));
}

// A row stored without auxiliary codes as NULL rather than empty (as an import may leave them)
// is the account's row all the same.
TEST_P(MultiColumnBookTest, RowsWithNullAuxiliaryCodesAreRead)
{
    insert(cashRow("20230407", "1001", 30), QoLedgerBook2);
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK2 Set K3=NULL"))) << error().toStdString();
    TestMultDoc doc(&db, aprilColumns());
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(doc.get(0, 3).toDouble(), 30);
}

// One entry spread over two accounts is saved as two ledger rows and read back as one entry.
TEST_P(MultiColumnBookTest, EntryOverTwoColumnsStaysOneRow)
{
    TestMultDoc doc(&db, aprilColumns());
    ASSERT_TRUE(doc.open());
    doc.set(0, 2, QStringLiteral("08"));
    doc.set(0, 3, QStringLiteral("5"));
    doc.set(0, 4, QStringLiteral("7"));
    doc.set(1, 2, QStringLiteral("09"));
    doc.set(1, 3, QStringLiteral("6"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), (QStringList{"20230408|1001|3|5|0", "20230408|100201|3|7|0", "20230409|1001|3|6|0"}));
    TestMultDoc again(&db, aprilColumns());
    ASSERT_TRUE(again.open());
    ASSERT_EQ(again.RowCount(), 2);
    EXPECT_EQ(again.get(0, 3).toDouble(), 5);
    EXPECT_EQ(again.get(0, 4).toDouble(), 7);
    EXPECT_EQ(again.get(1, 3).toDouble(), 6);
}

// A template without a fixed unit keeps the rows of the document's unit.
TEST_P(MultiColumnBookTest, RowsAreTheDocumentsUnits)
{
    unit(QStringLiteral("01"), QStringLiteral("本级"));
    unit(QStringLiteral("02"), QStringLiteral("下级"));
    CCwBill other = cashRow("20230405", "1001", 10);
    other.SetUnit(QStringLiteral("02"));
    insert(other, QoLedgerBook2);
    TestMultDoc doc(&db, aprilColumns());
    doc.SetUnit(QStringLiteral("01"));
    ASSERT_TRUE(doc.open());
    EXPECT_EQ(doc.RowCount(), 1);
    EXPECT_TRUE(doc.IsRowBlank(0)) << "unit 02's row is not shown";
    doc.set(0, 2, QStringLiteral("08"));
    doc.set(0, 3, QStringLiteral("5"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select rtrim(HDO) From CWBOOK2 Order By HDO")), (QStringList{"01", "02"}));
}

// In a book by unit, the account typed in a row gives the row its direction: a credit
// account's amount is stored on its credit side and read back as typed.
TEST_P(MultiColumnBookTest, TypedAccountGivesTheRowItsDirection)
{
    unit(QStringLiteral("01"), QStringLiteral("本级"));
    unit(QStringLiteral("02"), QStringLiteral("下级"));
    CQoPrj credit(QStringLiteral("2001"), QString(), QStringLiteral("暂存款"), -1, 0, QString(), QString());
    ASSERT_EQ(CQordsSql::Insert(credit, &db, QoAccountCashier), 1) << error().toStdString();
    const QList<ColumnDef> columns{fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), typedPart(3, "日"),
                                   {100 + CXmMultDoc::IdAccountCode, QStringLiteral("科目/STRING/LEFT")},
                                   amount("Z01", "本级"), amount("Z02", "下级")};
    TestMultDoc doc(&db, columns);
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.Validity(), 1) << doc.DefinitionErrors().toStdString();
    doc.set(0, 2, QStringLiteral("08"));
    doc.set(0, 3, QStringLiteral("2001"));
    doc.OnCodeEdited(0, 3);
    EXPECT_EQ(doc.RowFlags().at(0).at(doc.at(3)), u'0') << "a leaf account";
    doc.set(0, 4, QStringLiteral("25"));
    ASSERT_EQ(doc.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select rtrim(HDO)||'/'||rtrim(KNO)||'/'||F From CWBOOK2")),
              QStringList{QStringLiteral("01/2001/-1")});
    TestMultDoc again(&db, columns);
    ASSERT_TRUE(again.open());
    EXPECT_EQ(again.get(0, 4).toDouble(), 25);
}

// An amount typed where the quantity is 0 and the unit price 2 gives the quantity.
TEST_P(MultiColumnBookTest, AmountEditDerivesQuantityFromPrice)
{
    TestMultDoc doc(&db, {fixedPart(1, "年", "0"), fixedPart(2, "月", "04"), typedPart(3, "日"),
                          amount("S1401", "数量"), amount("T1401", "单价"), amount("1401", "金额")});
    ASSERT_TRUE(doc.open());
    ASSERT_EQ(doc.Validity(), 1) << doc.DefinitionErrors().toStdString();
    CXmMultView view(&doc);
    doc.set(0, 3, QStringLiteral("0"));
    doc.set(0, 4, QStringLiteral("2"));
    doc.set(0, 5, QStringLiteral("9"));
    view.OnAmountEdited(0, doc.at(5));
    EXPECT_EQ(doc.get(0, 3).toDouble(), 4.5);
}

// A save that fails at any statement never passes for done.
TEST_P(MultiColumnBookTest, FailedStatementFailsTheSave)
{
    insert(cashRow("20230405", "1001", 10), QoLedgerBook2);
    failEachStatement([this] {
        TestMultDoc doc(&db, aprilColumns());
        if (!doc.open() || doc.RowCount() != 1)
            return false;
        doc.set(0, 3, QStringLiteral("15"));
        doc.set(1, 2, QStringLiteral("09"));
        doc.set(1, 4, QStringLiteral("8"));
        return doc.SaveData(0) == 1;
    });
}

// Two cashiers, each with a connection of his own: A's save keeps the row B added meanwhile,
// and is refused, with nothing changed, when B removed a row A loaded.
TEST_P(MultiColumnBookTest, TwoCashiersKeepEachOthersRows)
{
    insert(cashRow("20230405", "1001", 10), QoLedgerBook2);
    insert(cashRow("20230406", "100201", 20), QoLedgerBook2);
    CQodbs other;
    ASSERT_TRUE(openOther(other)) << other.GetLastError().toStdString();

    TestMultDoc a(&db, aprilColumns());
    ASSERT_TRUE(a.open());
    ASSERT_EQ(a.RowCount(), 2);
    {
        TestMultDoc b(&other, aprilColumns());
        ASSERT_TRUE(b.open());
        b.set(2, 2, QStringLiteral("25"));
        b.set(2, 4, QStringLiteral("70"));
        ASSERT_EQ(b.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    a.set(0, 3, QStringLiteral("11"));
    ASSERT_EQ(a.SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_EQ(book(), (QStringList{"20230405|1001|3|11|0", "20230406|100201|3|20|0", "20230425|100201|3|70|0"}));

    {
        TestMultDoc b(&other, aprilColumns());
        ASSERT_TRUE(b.open());
        ASSERT_EQ(b.RowCount(), 3);
        b.Rows().removeAt(1);
        b.RowFlags().removeAt(1);
        ASSERT_EQ(b.SaveData(0), 1) << told.join(u'|').toStdString();
    }
    const QStringList before = book();
    told.clear();
    a.set(0, 3, QStringLiteral("12"));
    EXPECT_EQ(a.SaveData(0), 0);
    EXPECT_EQ(told, QStringList{kMultChanged});
    EXPECT_EQ(book(), before);
}

QOLT_ENGINE_SUITE(MultiColumnBookTest);
