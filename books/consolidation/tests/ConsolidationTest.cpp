#include "books/consolidation/HbDocs.h"
#include "books/consolidation/tests/ConsolidationFixture.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "cashflow/tests/CashFlowFixture.h"
#include "controls/dialogs/CTreeCombo.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "shell/ModuleIds.h"
#include "tests/support/MessageRecorder.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The shown cell under the caption; "<no column>" without one.
QString cellByCaption(const CQoDoc& doc, int row, const QString& caption)
{
    for (int p = 0; p < doc.ShownCount(); ++p)
        if (doc.Template().columns.at(doc.ColumnMap().at(p)).GetName() == caption)
            return doc.Rows().value(row).value(p);
    return QStringLiteral("<no column>");
}

double number(const QString& text)
{
    return StrToDouble(QString(text).remove(u','));
}

// A consolidated ledger or cash-flow statement of the accounting module on the conditions
// (year, month, counterpart, unreviewed flag, option).
template <typename Doc>
class Opened : public Doc {
public:
    Opened(CQodbs* db, int key, const QStringList& conditions)
    {
        this->SetDb(db);
        this->SetModuleNumber(1);
        this->SetDocKey(key == 503 ? 502 : key);
        CQoOpenRequest request;
        request.module = 1;
        request.key = key == 503 ? 502 : key;
        request.flag = key;
        this->SetRequest(request);
        this->Conditions() = conditions;
        this->InitDefaults();
    }
    void load()
    {
        this->BeforeLoad();
        this->LoadData();
        this->FillBody(1);
    }
    QString cell(int row, int id) const
    {
        const int p = this->ShownColumnIndex(id);
        return p < 0 ? QStringLiteral("<hidden>") : this->Rows().value(row).value(p);
    }
    QStringList column(int id) const
    {
        QStringList out;
        for (int r = 0; r < this->RowCount(); ++r)
            out << cell(r, id);
        return out;
    }
};

// The balance tables with the dialog answered by the test.
class OpenedBalance : public CHbBalDoc {
public:
    OpenedBalance(CQodbs* db, int key)
    {
        SetDb(db);
        SetModuleNumber(1);
        SetDocKey(kTemplateKey);
        CQoOpenRequest request;
        request.module = 1;
        request.key = kTemplateKey;
        request.flag = key;
        SetRequest(request);
        InitDefaults();
    }
    void load()
    {
        BeforeLoad();
        LoadData();
        FillBody(1);
    }
    // The three figures of the row of the account, as numbers.
    QList<double> figures(const QString& account) const
    {
        for (int r = 0; r < RowCount(); ++r) {
            if (Rows().at(r).value(ShownCount()).trimmed() == account)
                return {number(cellByCaption(*this, r, QStringLiteral("合并前"))),
                        number(cellByCaption(*this, r, QStringLiteral("调减数"))),
                        number(cellByCaption(*this, r, QStringLiteral("合并后")))};
        }
        return {};
    }
};

} // namespace

// The consolidation's data file (ConsolidationFixture.h) made by the product, with the
// conditions dialog answered by the test.
class ConsolidationTest : public ConsolidationBooksOf<CashFlowTest, CVoucherTestServices> {
protected:
    void TearDown() override
    {
        SetQoDialogRunner({});
        ConsolidationBooksOf<CashFlowTest, CVoucherTestServices>::TearDown();
    }
    // Answers the conditions dialog with the period, counterpart and flag, and the row keys.
    void answer(const QString& period, const QString& counterpart, int unreviewed,
                const QList<int>& keys = {kQoKeyAccount})
    {
        SetQoDialogRunner([=](QDialog* d) {
            auto* dlg = dynamic_cast<CHbDwDlg*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->bill.GetStr(CCwBill::ColMonth) = period;
            dlg->bill.GetStr(CCwBill::ColRelatedUnit) = counterpart;
            dlg->includeUnreviewed = unreviewed;
            for (int i = 0; dlg->outputColumns && i < keys.size(); ++i)
                dlg->rowKeys[i] = keys.at(i);
            return int(QDialog::Accepted);
        });
    }
};

// For April, the opening balance, the turnover and the closing balance: 合并前 over every row
// but the openings marked with a counterpart, 调减数 over the rows marked for the counterpart
// (its sub-codes too; a marked opening only as a debit, never in the turnover), 合并后 the
// difference. Unreviewed rows only when asked; May never.
TEST_P(ConsolidationTest, BalanceTablesDeductTheMarkedRows)
{
    storeYear();
    const struct {
        int key;
        const char* counterpart;
        int unreviewed;
        QList<double> account1001; // 合并前, 调减数, 合并后
    } cases[] = {
        {505, "01", 0, {1270, 370, 900}},
        {506, "01", 0, {85, -40, 125}},
        {507, "01", 0, {1355, 330, 1025}},
        {506, "01", 1, {585, 460, 125}},
        {507, "01", 1, {1855, 830, 1025}},
        // 全部: every marked row, 02 too.
        {507, "", 0, {1355, 355, 1000}},
        {505, "", 0, {1270, 370, 900}},
        // The branch alone.
        {507, "0101", 0, {1355, 70, 1285}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + "/" + c.counterpart + "/" + std::to_string(c.unreviewed));
        answer(QStringLiteral("202304"), QString::fromLatin1(c.counterpart), c.unreviewed);
        OpenedBalance doc(&db, c.key);
        ASSERT_EQ(doc.AskConditions(0), 1);
        doc.load();
        EXPECT_EQ(doc.figures(QStringLiteral("1001")), c.account1001);
        EXPECT_EQ(doc.Counterpart(), QString::fromLatin1(c.counterpart));
    }
    // A credit account reads in its own direction.
    answer(QStringLiteral("202304"), QStringLiteral("01"), 0);
    OpenedBalance doc(&db, 507);
    ASSERT_EQ(doc.AskConditions(0), 1);
    doc.load();
    EXPECT_EQ(doc.figures(QStringLiteral("2001")), (QList<double>{100, 100, 0}));
    EXPECT_EQ(doc.Template().GetName(), QStringLiteral("合并期末余额表"));
    doc.DefineVariables();
    EXPECT_EQ(doc.ExpandVariables(QStringLiteral("#hb_month/#hbdw1")), QStringLiteral("2023年04月/甲公司"));
}

// The ledger lists the marked lines of the month (sub-codes of the counterpart too), never an
// opening line, with the counterpart's columns; without a month the whole year.
TEST_P(ConsolidationTest, LedgerListsTheMarkedLines)
{
    storeYear();
    const struct {
        const char* month;
        const char* counterpart;
        int unreviewed;
        QStringList numbers;
        const char* period;
    } cases[] = {
        {"04", "01", 0, {"J0004", "J0007"}, "2023年04月"},
        {"04", "01", 1, {"J0004", "J0006", "J0007"}, "2023年04月"},
        {"04", "", 0, {"J0004", "J0005", "J0007"}, "2023年04月"},
        {"", "01", 0, {"J0002", "J0004", "J0007", "J0008"}, "2023年"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.month) + "/" + c.counterpart);
        Opened<CHbBookDoc> doc(&db, 502,
                               {"2023", c.month, c.counterpart, QString::number(c.unreviewed), "0"});
        doc.load();
        EXPECT_EQ(doc.column(17), c.numbers);
        doc.DefineVariables();
        EXPECT_EQ(doc.ExpandVariables(QStringLiteral("#hb_month")), QString::fromUtf8(c.period));
    }
    Opened<CHbBookDoc> doc(&db, 502, {"2023", "04", "0", "0", "0"});
    doc.load();
    EXPECT_EQ(doc.column(25), QStringList({"01 甲公司", "02 乙公司", "01 甲公司"}));
    EXPECT_EQ(doc.Template().GetName(), QStringLiteral("合并报表内部交易台账"));
    doc.DefineVariables();
    EXPECT_EQ(doc.ExpandVariables(QStringLiteral("#hbdw1")), QString());
}

// The cash-flow ledger reads the cash-flow records and names their items.
TEST_P(ConsolidationTest, CashFlowLedgerShowsItems)
{
    post("202304", "J0001", "111", 1, 60, "01", true, "1", QoLedgerCashFlow);
    post("202304", "J0002", "121", -1, 20, "", true, "1", QoLedgerCashFlow);
    Opened<CHbBookDoc> doc(&db, 503, {"2023", "04", "01", "0", "0"});
    doc.load();
    ASSERT_EQ(doc.RowCount(), 1);
    EXPECT_EQ(doc.cell(0, 40), QStringLiteral("111"));
    EXPECT_EQ(doc.cell(0, 41), column(QStringLiteral("Select rtrim(NA) From CashFlow Where KNO='111'")).value(0));
    EXPECT_FALSE(doc.cell(0, 41).isEmpty());
    EXPECT_EQ(doc.cell(0, 34), QStringLiteral("60"));
    EXPECT_EQ(doc.Template().GetName(), QStringLiteral("合并报表内部交易现金流量台账"));
    EXPECT_EQ(cellByCaption(doc, 0, QStringLiteral("流入金额")), QStringLiteral("60"));
}

// Every cash-flow row shows 合并后 = 合并前 − 调减数; without marked records 调减数 is empty and
// 合并后 equals 合并前, the two summary rows included.
TEST_P(ConsolidationTest, CashFlowStatementDeductsEachFigureOnce)
{
    post("202304", "J0001", "111", 1, 60, "", true, "1", QoLedgerCashFlow);
    post("202304", "J0002", "121", -1, 20, "", true, "1", QoLedgerCashFlow);
    for (const char* marked : {"", "01"}) {
        SCOPED_TRACE(marked);
        db.Execute(QStringLiteral("Update CwBookC Set HB='%1' Where CER='J0001'").arg(QLatin1String(marked)));
        Opened<CHbXLRptDoc> doc(&db, 504, {"2023", "04", "01", "0", "0"});
        doc.load();
        ASSERT_GT(doc.RowCount(), 2);
        EXPECT_EQ(doc.Template().GetName(), QStringLiteral("合并现金流量表"));
        int deducted = 0;
        for (int r = 0; r < doc.RowCount(); ++r) {
            const double before = number(doc.cell(r, 10));
            const double minus = number(doc.cell(r, 40));
            EXPECT_DOUBLE_EQ(number(doc.cell(r, 50)), before - minus) << r;
            deducted += doc.cell(r, 40).isEmpty() ? 0 : 1;
        }
        const int last = doc.RowCount() - 1;
        EXPECT_EQ(doc.cell(last - 1, 2).trimmed(), QStringLiteral("现金流量合计"));
        EXPECT_EQ(number(doc.cell(last - 1, 10)), 40);
        if (*marked) {
            EXPECT_GT(deducted, 0);
            EXPECT_EQ(number(doc.cell(last - 1, 40)), 60);
        } else {
            EXPECT_EQ(deducted, 0);
        }
    }
}

// The dialog: no external units closes it with a message; the right 50 and, for the balance
// tables, a row key are needed before OK; the counterpart 全部 gives an empty code.
TEST_P(ConsolidationTest, DialogChecksBeforeOk)
{
    QString unit;
    CCwBill bill;
    bill.GetStr(CCwBill::ColMonth) = QStringLiteral("202304");
    {
        CHbDwDlg dlg(&unit, &db, bill);
        dlg.title = QStringLiteral("合并期末余额表");
        dlg.outputColumns = true;
        MessageRecorder rec;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("打开：合并期末余额表"));
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("未选择输出科目栏！")});
        dlg.rowKeys[0] = kQoKeyAccount;
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_EQ(dlg.bill.GetStr(CCwBill::ColRelatedUnit), QString());
        EXPECT_EQ(dlg.bill.GetStr(CCwBill::ColMonth), QStringLiteral("202304"));
    }
    {
        // Without output columns no row key is asked for.
        CHbDwDlg dlg(&unit, &db, bill);
        MessageRecorder rec;
        dlg.show();
        EXPECT_FALSE(dlg.ColumnsEdit()->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.CheckAndAccept(), 1);
        EXPECT_TRUE(rec.messages.isEmpty());
    }
    {
        rights->refused = {50};
        CHbDwDlg dlg(&unit, &db, bill);
        MessageRecorder rec;
        dlg.show();
        EXPECT_EQ(dlg.CheckAndAccept(), 0);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("您没有“会计账务”模块的权限50！")});
        rights->refused.clear();
    }
    db.Execute(QStringLiteral("Delete From HBDW"));
    {
        CHbDwDlg dlg(&unit, &db, bill);
        MessageRecorder rec;
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("请先设置“外部集团内单位”！")});
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_FALSE(dlg.isVisible());
    }
}

// On a generated year with June's lines marked, 合并前 of 合并期末余额表 for the year is the
// closing balance of 余额表 on every row by account and 部门, and 调减数 is June's marked part.
TEST_P(ConsolidationTest, ClosingTableAgreesWithTheBalanceTable)
{
    CGeneratedYear year;
    year.year = 2023;
    year.firstLevel = 8;
    year.children = 2;
    year.items = 4;
    year.lines = 600;
    ASSERT_TRUE(year.Fill(db)) << db.GetLastError().toStdString();
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CwBook1 Set HB='01' Where TT='202306' And ye<>'0'")));
    // The signed year-end balance and June's marked part per account and 部门.
    const QString sql = QStringLiteral("Select rtrim(KNO),rtrim(K0),sum(F*MY),sum(case when HB<>'' then F*MY else 0 end) "
                                       "From CwBook1 Group By KNO,K0");
    QStringList cols[4];
    ASSERT_GT(db.QueryColumns(sql, cols, 4), 0);

    answer(QStringLiteral("2023"), QString(), 0, {kQoKeyAccount, 0});
    OpenedBalance doc(&db, 507);
    ASSERT_EQ(doc.AskConditions(0), 1);
    doc.load();
    QHash<QString, QList<double>> rows;
    for (int r = 0; r < doc.RowCount(); ++r) {
        const QStringList& row = doc.Rows().at(r);
        const double direction = StrToDouble(row.value(doc.ShownCount() + 17));
        rows.insert(row.value(doc.ShownCount()).trimmed() + u'/' + row.value(doc.ShownCount() + 1).trimmed(),
                    {direction * number(cellByCaption(doc, r, QStringLiteral("合并前"))),
                     direction * number(cellByCaption(doc, r, QStringLiteral("调减数")))});
    }
    int compared = 0;
    double marked = 0;
    for (qsizetype i = 0; i < cols[0].size(); ++i) {
        const QString key = cols[0].at(i) + u'/' + cols[1].at(i);
        const double balance = cols[2].at(i).toDouble();
        if (std::fabs(balance) < 0.005 && std::fabs(cols[3].at(i).toDouble()) < 0.005)
            continue;
        ASSERT_TRUE(rows.contains(key)) << key.toStdString();
        EXPECT_NEAR(rows.value(key).value(0), balance, 0.005) << key.toStdString();
        EXPECT_NEAR(rows.value(key).value(1), cols[3].at(i).toDouble(), 0.005) << key.toStdString();
        marked += std::fabs(cols[3].at(i).toDouble());
        ++compared;
    }
    EXPECT_GT(compared, year.Leaves());
    EXPECT_GT(marked, 0);
}

QOLT_ENGINE_SUITE(ConsolidationTest);
