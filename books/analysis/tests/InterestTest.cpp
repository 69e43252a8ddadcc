#include "AnalysisTestDoc.h"
#include "books/analysis/CkCaculate.h"
#include "books/analysis/CwLxDoc.h"
#include "calculator/CompiledFormula.h"
#include "controls/grid/QosetCob.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "vouchers/tests/MakerFixture.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The interest table of the period at the rates, keyed by the account.
class InterestDoc : public AnalysisTestDoc<CCwLxDoc> {
public:
    InterestDoc(CQodbs* db, const QString& from, const QString& to, double debitRate, double creditRate,
                int rateKind = 0, int dayCount = 0, int module = 1)
        : AnalysisTestDoc<CCwLxDoc>(db, kTemplateKey)
    {
        SetModuleNumber(module);
        QStringList& c = Conditions();
        c[0] = QStringLiteral("1");
        c[1] = from;
        c[2] = to;
        c[93] = DoubleToText(debitRate);
        c[94] = DoubleToText(creditRate);
        c[95] = IntToText(rateKind);
        c[96] = IntToText(dayCount);
    }
};

class InterestTest : public MakerTest {
protected:
    void post(const QString& date, const QString& account, int f, double amount, const QString& ye = "1")
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0009"), account, f, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
    // 10000 debit on 1001 and credit on 2001 from the start of the year.
    void postOpening()
    {
        post(QStringLiteral("20230101"), QStringLiteral("1001"), 1, 10000, QStringLiteral("0"));
        post(QStringLiteral("20230101"), QStringLiteral("2001"), -1, 10000, QStringLiteral("0"));
    }
    // "account direction amount" of each line of the vouchers made here, not of the fixture's.
    QStringList voucherLines()
    {
        QStringList cols[3];
        db.QueryColumns(QStringLiteral("Select KNO,F,MY From CWBOOK1 Where ye='1' And CER<>'J0009' Order By TT,CER,RN"),
                        cols, 3);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i).trimmed() + u' ' + cols[1].at(i) + u' ' + QString::number(cols[2].at(i).toDouble());
        return out;
    }
    // Runs the interest voucher of the table's terms, dated on the period's last day.
    void makeVoucher(const InterestDoc& doc)
    {
        CCwLxCerDlg dlg(1, nullptr, &db);
        dlg.terms = doc.Terms();
        QString start, after;
        dlg.terms.PeriodDays(start, after);
        prepare(dlg, PrevDateText(after));
        dlg.OnOK();
    }
};

} // namespace

// 10000 debit held for the 30 days of 1 to 30 January (the last day earns its share) at 0.5‰ a
// day is 300000 of product and 150 of interest; 15‰ a month and 180‰ a year are the same rate.
// Counting every month as 30 days, 1 January to 1 March is 60 days, on the calendar 59.
TEST_P(InterestTest, ProductsAndInterestByRateKindAndDayCount)
{
    postOpening();
    // A balance that stays 0 earns nothing and shows no row.
    post(QStringLiteral("20230101"), QStringLiteral("100201"), 1, 500);
    post(QStringLiteral("20230101"), QStringLiteral("100201"), -1, 500);
    const struct {
        int rateKind;
        double rate;
        int dayCount;
        const char* to;
        double product;
        double interest;
    } cases[] = {
        {0, 0.5, 0, "20230130", 300000, 150}, {1, 15, 0, "20230130", 300000, 150},
        {2, 180, 0, "20230130", 300000, 150}, {0, 0.5, 1, "20230228", 600000, 300},
        {0, 0.5, 0, "20230228", 590000, 295},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 rate %2 method %3 to %4").arg(c.rateKind).arg(c.rate).arg(c.dayCount).arg(QString::fromLatin1(c.to)).toStdString());
        InterestDoc doc(&db, QStringLiteral("20230101"), QString::fromLatin1(c.to), c.rate, c.rate, c.rateKind, c.dayCount);
        doc.load();
        EXPECT_EQ(doc.codes(), (QStringList{"1001", "2001"}));
        EXPECT_DOUBLE_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("借向积数")).toDouble(), c.product);
        EXPECT_DOUBLE_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("借向利息")).toDouble(), c.interest);
        EXPECT_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("贷向积数")), QString());
        EXPECT_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("方向")), QStringLiteral("借"));
        EXPECT_DOUBLE_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("积数")).toDouble(), c.product);
        EXPECT_DOUBLE_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("利息")).toDouble(), c.interest);
        EXPECT_EQ(doc.cell(QStringLiteral("2001"), QStringLiteral("方向")), QStringLiteral("贷"));
        EXPECT_DOUBLE_EQ(doc.cell(QStringLiteral("2001"), QStringLiteral("贷向利息")).toDouble(), c.interest);
        // The sides add up apart; the netted columns cancel out.
        EXPECT_DOUBLE_EQ(doc.total(QStringLiteral("借向积数")).toDouble(), c.product);
        EXPECT_DOUBLE_EQ(doc.total(QStringLiteral("贷向积数")).toDouble(), c.product);
        EXPECT_EQ(doc.total(QStringLiteral("积数")), QString());
    }
}

// The head field shows the rate kind and both rates; a zero rate leaves its place empty.
TEST_P(InterestTest, HeadFieldShowsTheRates)
{
    const struct {
        double debit;
        double credit;
        int kind;
        const char* text;
    } cases[] = {{0.5, 0.3, 0, "日利率：0.5～0.3‰"}, {0, 0.3, 0, "日利率：～0.3‰"}, {15, 9, 1, "月利率：15～9‰"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230331"), c.debit, c.credit, c.kind);
        doc.InitDefaults();
        doc.DefineVariables();
        QStringList names, texts;
        doc.GetHeadFields(names, texts);
        ASSERT_GE(names.size(), 3);
        EXPECT_EQ(names.at(names.size() - 2), QStringLiteral("利率"));
        EXPECT_EQ(doc.ExpandVariables(texts.at(texts.size() - 2)), QString::fromUtf8(c.text));
    }
}

// The cashier book reads its own functions and books the interest with 记账.
TEST_P(InterestTest, ModuleDecidesFunctionsAndCommand)
{
    for (int module : {1, 2}) {
        SCOPED_TRACE(module);
        InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230331"), 0.5, 0.5, 0, 0, module);
        doc.InitDefaults();
        CQoFormList form;
        doc.DefineColumns(form);
        QStringList formulas;
        for (const CQoFormFormula& column : std::as_const(form.columns))
            if (column.Identifier() == 0)
                formulas << column.GetFormula();
        const QString p = module == 1 ? QString() : QStringLiteral("xm");
        EXPECT_EQ(formulas, (QStringList{p + "slf()", p + "f()", p + "slfd()", p + "fd()",
                                         "iif(" + p + "sly()>0,借,iif(" + p + "sly()<0,贷,))", "abs(" + p + "sly())",
                                         "abs(" + p + "y())"}));
        int hide = 1;
        QString tip;
        doc.GetCommandTip(CCwLxDoc::CmdMakeVoucher, &hide, tip);
        EXPECT_EQ(tip, module == 1 ? QStringLiteral("生成凭证") : QStringLiteral("记账"));
        EXPECT_EQ(hide, 0);
    }
}

// 生成凭证 needs the right to make vouchers of the document's module.
TEST_P(InterestTest, MakingTheVoucherNeedsTheMakingRight)
{
    for (bool denied : {false, true}) {
        SCOPED_TRACE(denied);
        rights->deniedModule = denied ? 1 : -1;
        rights->deniedRight = 12;
        InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230331"), 0.5, 0.5);
        doc.InitDefaults();
        CCwLxView view(&doc);
        EXPECT_EQ(view.OnCellActivate(CCwLxDoc::CmdMakeVoucher), denied ? 0 : 1);
        // The command stands in the context menu before the table's own commands.
        QMenu menu;
        QAction* cut = MakeCommandAction(&menu, QoCmd::Cut, QStringLiteral("剪切"));
        menu.addAction(cut);
        view.BuildContextMenu(&menu);
        QAction* make = FindMenuCommand(&menu, CCwLxDoc::CmdMakeVoucher);
        ASSERT_TRUE(make);
        EXPECT_EQ(make->text(), QStringLiteral("生成凭证"));
        EXPECT_LT(menu.actions().indexOf(make), menu.actions().indexOf(cut));
    }
}

// A combination whose balance changes side earns interest on both sides: two lines on the
// same account, F 1 and -1, with the period in the summary.
TEST_P(InterestTest, VoucherBooksBothSidesOfACombination)
{
    postOpening();
    post(QStringLiteral("20230215"), QStringLiteral("1001"), -1, 20000);
    post(QStringLiteral("20230215"), QStringLiteral("2001"), 1, 20000);
    // 45 days of 10000 debit, then 45 days of 10000 credit.
    InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230331"), 0.5, 0.5);
    doc.InitDefaults();
    doc.filters[0].GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
    makeVoucher(doc);
    EXPECT_EQ(voucherLines(), (QStringList{"1001 1 225", "1001 -1 225"})) << told.join(u'|').toStdString();
    EXPECT_EQ(column(QStringLiteral("Select Distinct MRY From CWBOOK1 Where ye='1' And CER<>'J0009'")),
              QStringList(QStringLiteral("2023年01月01日～03月31日计息")));
}

// Interest on a deposit alone is booked against the counter account the operator names: the
// voucher balances. Without a counter account nothing is made and the operator is told why.
TEST_P(InterestTest, TheInterestIsBookedAgainstTheCounterAccount)
{
    post(QStringLiteral("20230101"), QStringLiteral("1001"), 1, 10000, QStringLiteral("0"));
    post(QStringLiteral("20230101"), QStringLiteral("2001"), -1, 10000, QStringLiteral("0"));
    account(QStringLiteral("6101"), QString(), -1, 5);
    InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230110"), 0.5, 0);
    doc.InitDefaults();
    doc.filters[0].GetStr(CCwBill::ColAccount) = QStringLiteral("1001");
    const struct {
        const char* counter;
        const char* message;
        QStringList lines;
    } cases[] = {{"", "没有指定利息的对方科目", {}},
                 {"6199", "6199", {}},
                 {"6101", "", {"1001 1 50", "6101 -1 50"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        told.clear();
        CCwLxCerDlg dlg(1, nullptr, &db);
        dlg.terms = doc.Terms();
        QString start, after;
        dlg.terms.PeriodDays(start, after);
        ASSERT_NE(dlg.CounterPicker(), nullptr);
        dlg.CounterPicker()->setEditText(QString::fromLatin1(c.counter));
        prepare(dlg, PrevDateText(after));
        dlg.OnOK();
        EXPECT_EQ(voucherLines(), c.lines) << told.join(u'|').toStdString();
        if (c.lines.isEmpty()) {
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.first().contains(QString::fromUtf8(c.message))) << told.first().toStdString();
        } else {
            EXPECT_EQ(told, QStringList{});
        }
    }
    // The cashier book books single-entry rows and asks for no counter account.
    CCwLxCerDlg cashier(2, nullptr, &db);
    EXPECT_EQ(cashier.CounterPicker(), nullptr);
}

// The table keeps the interest as computed, the voucher takes it in cents: 10000 for one day
// at 0.3333‰ is 3.333 on each side, booked as 3.33. Interest that rounds to nothing, and
// interest on an account that is not an ordinary one, make no line; a voucher without lines
// is not kept.
TEST_P(InterestTest, VoucherLinesTakeTheInterestInCents)
{
    postOpening();
    CQoPrj special(QStringLiteral("1003"), QString(), QStringLiteral("特殊"), 1, 0, QString(), QString());
    special.SetAttribute(0, 1);
    ASSERT_EQ(CQordsSql::Insert(special, &db, QoAccountLedger), 1) << db.GetLastError().toStdString();
    post(QStringLiteral("20230101"), QStringLiteral("1003"), 1, 10000, QStringLiteral("0"));

    InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230101"), 0.3333, 0.3333);
    doc.InitDefaults();
    doc.filters[1].GetStr(CCwBill::ColAccount) = QStringLiteral("1003");
    doc.load();
    EXPECT_DOUBLE_EQ(doc.cell(QStringLiteral("1001"), QStringLiteral("借向利息")).toDouble(), 3.33);
    makeVoucher(doc);
    EXPECT_EQ(voucherLines(), (QStringList{"1001 1 3.33", "2001 -1 3.33"})) << told.join(u'|').toStdString();
    const int vouchers = count(QStringLiteral("CWDIR1"));

    const struct {
        const char* name;
        double rate;
        const char* account;
    } none[] = {{"rounds to nothing", 0.0004, ""}, {"not an ordinary account", 0.5, "1003"}};
    for (const auto& c : none) {
        SCOPED_TRACE(c.name);
        told.clear();
        InterestDoc quiet(&db, QStringLiteral("20230101"), QStringLiteral("20230101"), c.rate, c.rate);
        quiet.InitDefaults();
        quiet.filters[0].GetStr(CCwBill::ColAccount) = QString::fromLatin1(c.account);
        makeVoucher(quiet);
        EXPECT_EQ(told, QStringList(QStringLiteral("没有生成有效的分录行！")));
        EXPECT_EQ(count(QStringLiteral("CWDIR1")), vouchers);
    }
}

// The row formulas of a table, read once, give on every row the texts the calculator gives
// reading them on each row: the table's own columns and others of the same functions.
TEST_P(InterestTest, RowFormulasReadOnceGiveWhatTheirTextsGive)
{
    postOpening();
    post(QStringLiteral("20230110"), QStringLiteral("1001"), -1, 25000);
    post(QStringLiteral("20230110"), QStringLiteral("2001"), 1, 25000);
    post(QStringLiteral("20230120"), QStringLiteral("100201"), 1, 800);
    post(QStringLiteral("20230125"), QStringLiteral("100201"), -1, 800);
    InterestDoc doc(&db, QStringLiteral("20230101"), QStringLiteral("20230131"), 0.5, 0.3);
    doc.load();
    ASSERT_GE(doc.RowCount(), 2);
    CQoPeriodAmounts amounts;
    doc.ComputeAmounts(amounts);
    ASSERT_GT(amounts.Count(), 0);
    const char* const formulas[] = {
        "iif(sly()>0,借,iif(sly()<0,贷,))", "abs(sly())", "abs(y())", "slf()-slfd()", "iif(kmfx()>0,y(),-y())",
        "abs(sly(1001))", "round(y()*2,1)", "sly()/0", "kmfxna()+str(abs(y()))", "iif(y(),y()/cwrptdays(),0)",
        "sqrt(sly())", "abs(sly(,,,,))",
    };
    CCkCaculate byText;
    CCkCaculate byCompiled;
    for (CCkCaculate* calc : {&byText, &byCompiled}) {
        calc->amounts = &amounts;
        calc->report = &doc.Report();
    }
    int values = 0;
    for (const char* text : formulas) {
        const QString formula = QString::fromUtf8(text);
        const CCompiledFormula compiled(formula);
        EXPECT_TRUE(compiled.IsRead()) << text;
        for (int decimals : {2, 0}) {
            for (int r = 0; r < doc.RowCount(); ++r) {
                const QStringList& row = doc.Rows().at(r);
                for (CCkCaculate* calc : {&byText, &byCompiled}) {
                    calc->decimals = decimals;
                    for (int i = 0; i < kCkHiddenCells; ++i)
                        calc->rowKeys[i] = row.value(doc.ShownCount() + i);
                }
                QString a, b;
                int typeA = 0, typeB = 0;
                const bool okA = byText.Evaluate(a, typeA, formula);
                const bool okB = byCompiled.Evaluate(b, typeB, compiled);
                SCOPED_TRACE(std::string(text) + " on " + row.value(doc.ShownCount()).toStdString());
                EXPECT_EQ(okB, okA);
                EXPECT_EQ(b, a);
                EXPECT_EQ(typeB, typeA);
                EXPECT_EQ(byCompiled.errorCode, byText.errorCode);
                values += okA && !a.isEmpty() ? 1 : 0;
            }
        }
    }
    // The rows hold amounts, so the formulas are compared on values and not only on blanks.
    EXPECT_GT(values, 20);
}

QOLT_ENGINE_SUITE(InterestTest);
