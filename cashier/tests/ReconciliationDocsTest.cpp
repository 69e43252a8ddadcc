#include "CashierFixture.h"
#include "ReconciliationRows.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "cashier/CwXmDeshDoc.h"
#include "cashier/CwYeTjDoc.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocTemplate.h"
#include "documents/FormTopWord.h"
#include "ledger/PeriodChecks.h"
#include "shell/AppAccessors.h"
#include "tests/support/FunctionTree.h"
#include "views/ViewDialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

// The reconciliation rows (ReconciliationRows.h) on the product's data file, and the loaders of
// the two reconciliation documents.
class ReconciliationDocsTest : public ReconciliationRowsOf<CashierTest> {
protected:
    template <class Doc>
    void load(Doc& doc, int key, const QStringList& conditions)
    {
        doc.SetDb(&db);
        doc.SetModuleNumber(QoModuleCashier);
        doc.SetDocKey(key);
        CQoOpenRequest request;
        request.key = key;
        request.flag = key;
        request.module = QoModuleCashier;
        doc.SetRequest(request);
        doc.Conditions() = conditions;
        doc.InitDefaults();
        ASSERT_TRUE(doc.LoadData());
        doc.FillBody(1);
    }
    // Each row's shown cells of the identifiers, joined by "|".
    static QStringList rows(const CQoDoc& doc, const QList<int>& ids)
    {
        QStringList out;
        for (int r = 0; r < doc.RowCount(); ++r) {
            QStringList cells;
            for (int id : ids) {
                const int p = doc.ShownColumnIndex(id);
                cells << (p < 0 ? QStringLiteral("-") : doc.Rows().at(r).value(p));
            }
            out << cells.join(u'|');
        }
        return out;
    }
    static QStringList comparison(const CCwXmDeshDoc& doc)
    {
        using D = CCwXmDeshDoc;
        return rows(doc, {D::IdNumber, D::IdLedgerText, D::IdLedgerDirection, D::IdLedgerAmount, D::IdDate,
                          D::IdCashierText, D::IdCashierDirection, D::IdCashierAmount});
    }
};

TEST_P(ReconciliationDocsTest, BalanceAdjustmentStatementRows)
{
    bookRow(2, QStringLiteral("20230101"), QString(), QStringLiteral("10101"), 1, 1000, QStringLiteral("期初"),
            QStringLiteral("3"), QStringLiteral("0"));
    bookRow(2, QStringLiteral("20230403"), QString(), QStringLiteral("10101"), 1, 10.5, QStringLiteral("利息"),
            QStringLiteral("2"));
    bookRow(2, QStringLiteral("20230410"), QString(), QStringLiteral("10101"), -1, 60, QStringLiteral("支票"),
            QStringLiteral("1"));
    bookRow(2, QStringLiteral("20230415"), QString(), QStringLiteral("10101"), -1, 5, QStringLiteral("手续费"));
    CCwYeTjDoc doc;
    load(doc, CCwYeTjDoc::kTemplateKey,
         {QStringLiteral("20230401"), QStringLiteral("20230430"), QStringLiteral("10101"), QStringLiteral("900.5")});
    using D = CCwYeTjDoc;
    EXPECT_EQ(rows(doc, {D::IdOwnDate, D::IdOwnText, D::IdOwnAmount, D::IdPeerDate, D::IdPeerText, D::IdPeerAmount}),
              (QStringList{
                  "|调节前本账户余额|935||调节前对方账户余额|900.5",
                  "|加：未达收入|10.5||加：未达收入|",
                  "2023.04.03|利息|10.5||减：未达支出|60",
                  "|减：未达支出||2023.04.10|支票|60",
                  "|调节后本账户余额|945.5||调节后对方账户余额|840.5",
              }));
    // Two head rows: each side's three columns stand under one block.
    QStringList blocks;
    for (const CQoFormTopWord& b : doc.Template().topWords)
        blocks << QStringLiteral("%1-%2:%3-%4 %5").arg(b.Col1()).arg(b.Col2()).arg(b.Row1()).arg(b.Row2()).arg(b.Words());
    EXPECT_TRUE(blocks.contains(QStringLiteral("1-3:1-1 本 账 账 户"))) << blocks.join(u',').toStdString();
    EXPECT_TRUE(blocks.contains(QStringLiteral("4-6:1-1 对 方 账 户"))) << blocks.join(u',').toStdString();
    EXPECT_TRUE(blocks.contains(QStringLiteral("5-5:2-2 摘     要"))) << blocks.join(u',').toStdString();
    // The conditions go back as they came, the balance as a number.
    doc.SaveConditions();
    EXPECT_EQ(doc.Conditions().mid(0, 3), (QStringList{"20230401", "20230430", "10101"}));
    EXPECT_DOUBLE_EQ(doc.Conditions().value(3).toDouble(), 900.5);

    // Without kept conditions: the whole year of the closed period, account 1001, no balance.
    CCwYeTjDoc fresh;
    fresh.SetDb(&db);
    fresh.SetModuleNumber(QoModuleCashier);
    fresh.InitDefaults();
    const QString year = QString::number(GetClosedYear());
    EXPECT_EQ(fresh.Conditions(), (QStringList{year + "0101", year + "1231", "1001", QString()}));
}

TEST_P(ReconciliationDocsTest, BalanceAdjustmentDialogWantsALeafAccount)
{
    struct Case {
        const char* account;
        const char* from;
        const char* to;
        int accepted;
        const char* told;
    };
    const Case cases[] = {
        {"10101", "20230401", "20230430", 1, ""},
        {"101", "20230401", "20230430", 0, "应录入一个末级科目，请重输!"},
        {"999", "20230401", "20230430", 0, "应录入一个末级科目，请重输!"},
        {"10101", "20230430", "20230401", 0, "起止时间倒置！"},
        {"10101", "20221231", "20230430", 0, "时间早于账套年初日，请重输!"},
        {"10101", "20230401", "20250101", 0, "时间晚于账套年末日，请重输!"},
    };
    for (const Case& c : cases) {
        told.clear();
        QString unit;
        CCwYeTjDlg dlg(&unit, &db, QString::fromLatin1(c.from), QString::fromLatin1(c.to), QString::fromLatin1(c.account),
                       12.5);
        dlg.show();
        EXPECT_EQ(dlg.CheckAndAccept(), c.accepted) << c.account << c.from << c.to;
        if (c.accepted)
            EXPECT_TRUE(told.isEmpty()) << told.join(u';').toStdString();
        else
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << c.account << c.from << c.to << told.join(u';').toStdString();
        if (c.accepted) {
            EXPECT_EQ(dlg.Account(), QStringLiteral("10101"));
            EXPECT_EQ(dlg.From(), QStringLiteral("20230401"));
            EXPECT_DOUBLE_EQ(dlg.Balance(), 12.5);
        }
    }
}

// Voucher by voucher: J0001 agrees (one line each side), J0002 has two cashier lines against
// one accounting line of another amount, J0003 is booked in the cashier book only.
TEST_P(ReconciliationDocsTest, ComparisonGroupsByVoucher)
{
    aprilVouchers();

    CCwXmDeshDoc doc;
    load(doc, CCwXmDeshDoc::kFormNumber, {QStringLiteral("202304"), QStringLiteral("0"), QStringLiteral("1002")});
    EXPECT_EQ(comparison(doc), aprilComparison())
        << comparison(doc).join(u'\n').toStdString();
    // 查凭证 and 查单式账 of each row: a header row of one cashier line keeps its date and
    // account for the register; a header of several lines and the detail rows have no voucher.
    struct Drill {
        int row;
        QStringList voucher;
        QStringList reg;
    };
    const Drill drills[] = {
        {0, {}, {}},
        {1, {"202304_J0001_"}, {"20230405", "20230405", "10101", ""}},
        {2, {"202304_J0002_"}, {}},
        {3, {}, {"20230406", "20230406", "10101", ""}},
        {5, {"202304_J0003_"}, {"20230408", "20230408", "10101", ""}},
    };
    CCwXmDeshView view(&doc);
    view.resize(800, 400);
    view.OnInitialUpdate();
    for (const Drill& d : drills) {
        EXPECT_EQ(doc.VoucherConditions(d.row), d.voucher) << d.row;
        EXPECT_EQ(doc.RegisterConditions(d.row), d.reg) << d.row;
        // The commands are there only where they lead somewhere.
        view.SetCurrentCell(d.row, 0, 0, QStringLiteral("TEXT"));
        EXPECT_EQ(view.IsCmdAvailable(CCwXmDeshDoc::CmdOpenVoucher), !d.voucher.isEmpty()) << d.row;
        EXPECT_EQ(view.IsCmdAvailable(CCwXmDeshDoc::CmdOpenRegister), !d.reg.isEmpty()) << d.row;
    }

    // Differences only: the agreeing voucher goes, the others stay whole.
    CCwXmDeshDoc differences;
    load(differences, CCwXmDeshDoc::kFormNumber, {QStringLiteral("202304"), QStringLiteral("1"), QStringLiteral("1002")});
    QStringList expected = comparison(doc);
    expected.removeAt(1);
    EXPECT_EQ(comparison(differences), expected);
}

// The comparison's closing balances are the month-end check's: both read the cashier accounts
// linked through TEL.
TEST_P(ReconciliationDocsTest, ComparisonBalancesAgreeWithTheMonthEndCheck)
{
    bookRow(1, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("100201"), 1, 100, QStringLiteral("收款"));
    bookRow(2, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("10101"), 1, 120.25, QStringLiteral("收款"));
    CCwXmDeshDoc doc;
    load(doc, CCwXmDeshDoc::kFormNumber, {QStringLiteral("202304"), QStringLiteral("0"), QStringLiteral("1002")});
    ASSERT_GE(doc.RowCount(), 2);
    const int last = doc.RowCount() - 1;
    QString status;
    QString message;
    EXPECT_EQ(CompareLinkedBalances(&db, QString(), QStringLiteral("202304"), false, &status, &message), 0);
    EXPECT_TRUE(message.endsWith(QStringLiteral("1002->%1～%2\n")
                                     .arg(doc.Cell(last, CCwXmDeshDoc::IdCashierAmount).toDouble(), 0, 'f', 2)
                                     .arg(doc.Cell(last, CCwXmDeshDoc::IdLedgerAmount).toDouble(), 0, 'f', 2)))
        << message.toStdString();
    EXPECT_EQ(doc.Cell(last, CCwXmDeshDoc::IdCashierAmount), QStringLiteral("120.25"));
}

// The dialog's list: each accounting account with its linked cashier accounts below it, its
// balances marked "√" when theirs add up to them and "×" when they do not.
TEST_P(ReconciliationDocsTest, ComparisonListMarksAgreement)
{
    struct Case {
        double ledger;
        const char* closing;
    };
    const Case cases[] = {{100, "100.00√"}, {100.01, "100.01×"}, {-20, "-20.00×"}};
    for (const Case& c : cases) {
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        db.Execute(QStringLiteral("Delete From CWBOOK2"));
        bookRow(1, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("100201"), 1, c.ledger,
                QStringLiteral("收款"));
        bookRow(2, QStringLiteral("20230405"), QStringLiteral("J0001"), QStringLiteral("10101"), 1, 100, QStringLiteral("收款"));
        // April's rows are after the opening: both books start at nothing and agree there.
        CCwXmDeshList list;
        list.SetDb(&db);
        list.period = QStringLiteral("202304");
        list.FillItems();
        ASSERT_EQ(list.topLevelItemCount(), 2) << c.ledger;
        EXPECT_EQ(list.topLevelItem(0)->text(0), QStringLiteral("1002 科目1002"));
        EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("√"));
        EXPECT_EQ(list.topLevelItem(0)->text(2), QString::fromUtf8(c.closing)) << c.ledger;
        EXPECT_EQ(list.topLevelItem(1)->text(0), QStringLiteral("  101 银行101"));
        EXPECT_EQ(list.topLevelItem(1)->text(2), QStringLiteral("100.00"));
    }
    // Amounts are stored to the cent; the tolerance itself: a thousandth is a difference.
    EXPECT_EQ(CCwXmDeshList::AgreementMark(100.0009, 100), QStringLiteral("√"));
    EXPECT_EQ(CCwXmDeshList::AgreementMark(100.001, 100), QStringLiteral("×"));
}

// The dialog takes the accounting account at or above the chosen row; an empty month is refused.
TEST_P(ReconciliationDocsTest, ComparisonDialogChoosesTheAccountingAccount)
{
    QString unit;
    CCwXmDeshDlg dlg(QStringLiteral("1002"), 0, QStringLiteral("202304"), &unit, &db);
    dlg.show();
    ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
    auto* month = qobject_cast<QComboBox*>(FindCtrl(&dlg, CCwXmDeshDlg::IdMonth));
    ASSERT_TRUE(month);
    month->setCurrentIndex(month->findText(QString()));
    told.clear();
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_EQ(told, QStringList{QStringLiteral("月份不能为空")});

    month->setCurrentIndex(month->findText(QStringLiteral("04"), Qt::MatchStartsWith));
    dlg.List()->clearSelection();
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    dlg.List()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dlg.CheckAndAccept(), 1);
    EXPECT_EQ(dlg.Account(), QStringLiteral("1002"));
    EXPECT_EQ(dlg.Period(), QStringLiteral("202304"));
}

// The cashier module's tree offers the three documents; 余额调节表 asks its dialog and opens
// the statement of the account chosen there.
TEST_P(ReconciliationDocsTest, TreeItemsOpenTheDocuments)
{
    bookRow(2, QStringLiteral("20230410"), QString(), QStringLiteral("10101"), 1, 40, QStringLiteral("存款"),
            QStringLiteral("1"));
    CXmDataType cashier;
    cashier.RegisterTemplates();
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("财务")));
    auto* top = new QTreeWidgetItem(root, QStringList(cashier.Caption()));
    cashier.FillTree(&tree, top);
    for (const char* path : {"对账/余额调节表", "对账/会计与出纳对账单", "票据/票据明细表"}) {
        QTreeWidgetItem* node = FindTreeItem(top, QString::fromUtf8(path));
        ASSERT_NE(node, nullptr) << path;
        const CQoOpenRequest* request = cashier.FindItem(node);
        ASSERT_NE(request, nullptr) << path;
        EXPECT_TRUE(cashier.IsItemAvailable(*request)) << path;
    }
    const QoDialogRunner previous = SetQoDialogRunner([](QDialog* d) {
        auto* dlg = dynamic_cast<CCwYeTjDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        const std::pair<int, const char*> texts[] = {
            {CCwYeTjDlg::IdStartYear, "2023"}, {CCwYeTjDlg::IdStartMonth, "04"}, {CCwYeTjDlg::IdStartDay, "01"},
            {CCwYeTjDlg::IdEndYear, "2023"},   {CCwYeTjDlg::IdEndMonth, "04"},   {CCwYeTjDlg::IdEndDay, "30"},
            {CCwYeTjDlg::IdAccount, "10101"},  {CCwYeTjDlg::IdBalance, "40"}};
        for (const auto& [id, text] : texts)
            qobject_cast<QLineEdit*>(dlg->Ctrl(id))->setText(QString::fromLatin1(text));
        dlg->OnOK();
        return dlg->result();
    });
    const CQoOpenRequest* request = cashier.FindItem(FindTreeItem(top, QStringLiteral("对账/余额调节表")));
    ASSERT_NE(request, nullptr);
    CQoDocTemplate* docTemplate = FindTemplate(request->key);
    ASSERT_NE(docTemplate, nullptr);
    auto* doc = dynamic_cast<CCwYeTjDoc*>(docTemplate->OpenForRequest(*request, 1, true, nullptr));
    SetQoDialogRunner(previous);
    ASSERT_NE(doc, nullptr) << told.join(u'|').toStdString();
    EXPECT_EQ(doc->account, QStringLiteral("10101"));
    // Before, 加, the deposit beside our "减" line, the bank's "减" line, after.
    EXPECT_EQ(doc->RowCount(), 5);
    doc->OnCloseDocument();
    ClearDocTemplates();
}

QOLT_ENGINE_SUITE(ReconciliationDocsTest);
