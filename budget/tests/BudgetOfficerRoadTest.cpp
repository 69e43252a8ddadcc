// The budget officer's month, through the documents and dialogs the windows use: budget items
// made under their first-level items, an upper-level grant received and distributed to two
// budget units, both audited, the indicator ledgers and the detail table, then the vouchers
// of the month with their cash-flow records, the cash flow statement and the cash-flow book.

#include "BudgetRecordFixture.h"
#include "cashflow/tests/CashFlowBookSupport.h"

#include "accounts/CQoPrj.h"
#include "budget/DocumentWords.h"
#include "budget/IndicatorBalances.h"
#include "budget/YsZbDoc.h"
#include "budget/ZbBookDoc.h"
#include "budget/ZbMxbDoc.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/CashFlowStatement.h"
#include "cashflow/CshfDlg.h"
#include "cashflow/VoucherRange.h"
#include "controls/app/CtrlIds.h"
#include "foundation/util/NumberText.h"
#include "vouchers/CwpzDoc.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// A link of the cash-flow items to an account: class '0' cash, '1' an item.
CCashFlowPrg cashLink(const char* cls, const QString& item, int f, const QString& account)
{
    CCashFlowPrg link;
    link.GetStr(CCashFlowPrg::ColClass) = QString::fromLatin1(cls);
    link.GetStr(CCashFlowPrg::ColItem) = item;
    link.GetLong(CCashFlowPrg::ColDirection) = f;
    link.GetStr(CCashFlowPrg::ColAccount) = account;
    return link;
}

} // namespace

class BudgetOfficerRoadTest : public BudgetRecordTest {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        BudgetRecordTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
        // The chart: bank 100201 (in the fixture), 4001 财政拨款收入, 5001 业务活动费用.
        account(QStringLiteral("4001"), QString(), -1, 5);
        account(QStringLiteral("5001"), QString(), 1, 6);
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
        for (CCashFlowPrg link : {cashLink("0", QString(), 1, QStringLiteral("1001")),
                                  cashLink("0", QString(), 1, QStringLiteral("1002")),
                                  cashLink("1", QStringLiteral("111"), -1, QStringLiteral("4001")),
                                  cashLink("1", QStringLiteral("121"), 1, QStringLiteral("5001"))})
            ASSERT_EQ(CQordsSql::Insert(link, &db, 0), 1) << error().toStdString();
        SetVoucherServices(&CashFlowVoucherServices());

        // The budget module's set-up as a new data file has it, then what the officer adds:
        // the budget units (C) and the functional classes (E, of the kind 财政支出功能类).
        QList<CQoPrj> firstLevel;
        ListBudgetSourceCodes(firstLevel);
        QList<CQords> rows(firstLevel.cbegin(), firstLevel.cend());
        ASSERT_EQ(CQordsSql::InsertRecords(CQoPrj(), &db, QoAccountProject, rows), 1) << error().toStdString();
        group(2, QStringLiteral("预算单位"), 2);
        group(4, QStringLiteral("功能分类"), 5);
        groupSubject(2, QStringLiteral("001"), QString(), QStringLiteral("一中"));
        groupSubject(2, QStringLiteral("002"), QString(), QStringLiteral("二中"));
        groupSubject(4, QStringLiteral("205"), QString(), QStringLiteral("教育支出"));
        ASSERT_TRUE(SaveDocumentWord(&db, QStringLiteral("财预"), QString())) << error().toStdString();
        previousBookDialog = SetCashFlowBookDialog(RunCashFlowBookDialog);
    }
    void TearDown() override
    {
        SetCashFlowBookDialog(previousBookDialog);
        SetQoDialogRunner(previousRunner);
        SetVoucherServices(nullptr);
        BudgetRecordTest::TearDown();
    }
    // A budget item made as the items dialog makes it: under its parent, through the checks.
    void makeItem(const QString& code, const QString& parent, const QString& name)
    {
        CQoPrj item(code, parent, name, 1, 8, QStringLiteral("E"), QString());
        ASSERT_NE(item.InsertInTrans(&db, QoAccountProject), 0) << error().toStdString();
    }
    // A new document of the item, dated in April, its grid filled with the rows: each row the
    // cells by column identifier.
    std::unique_ptr<CYsZbDoc> document(const QString& item, const QString& number,
                                       const QList<QMap<int, QString>>& cells, const QString& source = QString())
    {
        auto doc = std::make_unique<CYsZbDoc>();
        doc->SetDb(&db);
        doc->SetModuleNumber(QoModuleBudget);
        doc->SetDocKey(330);
        doc->InitDefaults();
        doc->header = zb(QString(), QStringLiteral("202304"), number, item, 0);
        doc->header.GetStr(CCwBill::ColSummary) = QStringLiteral("教育经费");
        doc->header.GetStr(CYsZb::ColWord) = QStringLiteral("财预");
        doc->header.GetLong(CYsZb::ColWordNumber) = item.startsWith(u'2') ? 1 : 2;
        doc->header.GetStr(CYsZb::ColSourceDocument) = source;
        EXPECT_EQ(CheckIndicatorItem(&db, doc->item, QString(), item, doc->sourceItem, doc->groups, doc->modeText), 1)
            << error().toStdString();
        EXPECT_EQ(doc->LoadData(), 1);
        doc->Rows().clear();
        doc->RowFlags().clear();
        for (const QMap<int, QString>& row : cells) {
            QStringList texts;
            QString flags;
            doc->NewBlankRow(texts, flags);
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                const int column = doc->ShownColumnIndex(it.key());
                EXPECT_GE(column, 0) << it.key();
                if (column >= 0)
                    texts[column] = it.value();
            }
            doc->Rows() << texts;
            doc->RowFlags() << flags;
        }
        return doc;
    }
    // The body of a ledger document opened on the root unit with the conditions.
    template <class Doc>
    void openLedger(Doc& doc, int form, const QStringList& conditions)
    {
        doc.Request().number = form;
        doc.Conditions() = conditions;
        doc.SetDb(&db);
        doc.SetUnit(QString());
        doc.InitDefaults();
        doc.BeforeLoad();
        ASSERT_TRUE(doc.LoadData());
        doc.FillBody(1);
    }
    // The cells of the body rows by column identifier, "|"-joined, rows without any dropped.
    static QStringList cellsOf(const CQoDoc& doc, std::initializer_list<int> ids)
    {
        QStringList out;
        for (const QStringList& row : doc.Rows()) {
            QStringList cells;
            bool any = false;
            for (int id : ids) {
                const QString cell = row.value(doc.ShownColumnIndex(id)).trimmed();
                any = any || !cell.isEmpty();
                cells << cell;
            }
            if (any)
                out << cells.join(u'|');
        }
        return out;
    }
    double bookSum(const QString& where)
    {
        return scalar(QStringLiteral("Select Sum(F*MY) From CWBOOK1 ") + where).toDouble();
    }

    QoCashFlowBookDialog previousBookDialog;
    QoDialogRunner previousRunner = SetQoDialogRunner(nullptr);
};

TEST_P(BudgetOfficerRoadTest, AMonthFromTheGrantToTheCashFlowBook)
{
    // 1. The items the documents need, under the fixed first-level items; a first-level item of
    //    one's own stays refused.
    makeItem(QStringLiteral("2301"), QStringLiteral("23"), QStringLiteral("教育专款"));
    makeItem(QStringLiteral("3301"), QStringLiteral("33"), QStringLiteral("教育专款下达"));
    CQoPrj stray(QStringLiteral("4101"), QString(), QStringLiteral("自设"), 1, 8, QString(), QString());
    EXPECT_EQ(stray.InsertInTrans(&db, QoAccountProject), 0);
    EXPECT_EQ(column("Select FNO From CWPRG40 Where KNO='3301'"), QStringList{"33"});

    // 2. The grant of 1000 for education received from the upper level.
    auto grant = document(QStringLiteral("2301"), QStringLiteral("A1"), {{{4, QStringLiteral("E205")}, {20, QStringLiteral("1000")}}});
    ASSERT_EQ(grant->SaveData(0), 1) << told.join(u'|').toStdString();

    // 3. Distributed to the two schools, 600 and 400.
    auto distribution = document(QStringLiteral("3301"), QStringLiteral("B1"),
                                 {{{42, QStringLiteral("001")}, {4, QStringLiteral("E205")}, {6, QStringLiteral("E205")},
                                   {20, QStringLiteral("600")}},
                                  {{42, QStringLiteral("002")}, {4, QStringLiteral("E205")}, {6, QStringLiteral("E205")},
                                   {20, QStringLiteral("400")}}},
                                 QStringLiteral("A0001"));
    ASSERT_EQ(distribution->SaveData(0), 1) << told.join(u'|').toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    EXPECT_EQ(book(), (QStringList{" A0001 2301 1000 ", " B0001 3301 600 ", " B0001 3301 400 "}));

    // 4. Both audited; the distribution's window, still open, cannot change it any more.
    for (const char* number : {"A0001", "B0001"}) {
        CQoTransaction trans(&db);
        ASSERT_EQ(CYsZb::SetDocumentAudit(&db, true, QString(), QStringLiteral("202304"), QString::fromLatin1(number)),
                  1)
            << error().toStdString();
        ASSERT_TRUE(trans.Commit());
    }
    const QStringList audited = book();
    distribution->Rows()[0][distribution->ShownColumnIndex(20)] = QStringLiteral("650");
    told.clear();
    EXPECT_EQ(distribution->SaveData(0), 0);
    EXPECT_EQ(told, QStringList{"№(2023)B0001：已经被审核"});
    EXPECT_EQ(book(), audited);

    // 5. The ledgers show each school's amount once. The general ledger: all of the grant
    //    distributed, nothing pending.
    CZbBookDoc general;
    openLedger(general, 331, {"202304", "4", "", "", "0", "", "", "1", "1", "1"});
    const QStringList generalRows = cellsOf(general, {103, 109, 112, 114});
    EXPECT_EQ(generalRows.count(QStringLiteral("B0001|600|-600|")), 1) << generalRows.join(u'\n').toStdString();
    EXPECT_EQ(generalRows.count(QStringLiteral("B0001|400|-400|")), 1) << generalRows.join(u'\n').toStdString();
    // A detail line shows no totals; its headings and the year's total do.
    EXPECT_EQ(generalRows.count(QStringLiteral("A0001||1000|")), 1) << generalRows.join(u'\n').toStdString();
    EXPECT_EQ(cellsOf(general, {107, 109, 112, 114}).last(), QStringLiteral("本年合计|1000||1000"));
    //    The three-column ledger of school 001 holds its 600 alone.
    CZbBookDoc school;
    openLedger(school, 336, {"202304", "4", "", "001", "0", "", "", "1", "0", "0"});
    const QStringList schoolRows = cellsOf(school, {103, 108, 109, 110});
    const QString schoolText = schoolRows.join(u'\n');
    EXPECT_EQ(schoolRows.filter(QStringLiteral("B0001|")).size(), 1) << schoolText.toStdString();
    EXPECT_TRUE(schoolRows.filter(QStringLiteral("B0001|")).value(0).contains(QStringLiteral("600")))
        << schoolText.toStdString();
    EXPECT_FALSE(schoolText.contains(QStringLiteral("400"))) << schoolText.toStdString();
    //    The detail table lists each row once with its business kind; the total nets the grant
    //    against what was distributed from it.
    CZbMxbDoc details;
    openLedger(details, 335, {"2023", "", "", "", "", "", "-1", "-1", ""});
    EXPECT_EQ(cellsOf(details, {102, 85}), (QStringList{"A0001|上级专款", "B0001|专款下达", "B0001|专款下达"}));
    const int amount = details.ShownColumnIndex(105);
    QStringList listed;
    for (const QStringList& row : details.Rows())
        listed << QString::number(StrToDouble(row.value(amount)));
    EXPECT_EQ(listed, (QStringList{"1000", "600", "400"}));
    const auto total = [&details, amount](int first, int end) {
        QStringList totals;
        details.BuildTotalsRow(first, end, totals);
        return StrToDouble(totals.value(amount));
    };
    EXPECT_DOUBLE_EQ(total(0, 1), 1000);
    EXPECT_DOUBLE_EQ(total(1, 3), -1000);
    EXPECT_DOUBLE_EQ(total(0, -1), 0);

    // 6. The month's vouchers: the grant arrives in the bank, 300 of it is spent.
    for (const QList<CQords>& lines : {QList<CQords>{entry("100201", 1, 1000), entry("4001", -1, 1000)},
                                       QList<CQords>{entry("5001", 1, 300), entry("100201", -1, 300)}}) {
        auto voucher = newVoucher();
        voucher->LoadRows(lines);
        ASSERT_EQ(voucher->OnFileSave(), 1) << error().toStdString() << told.join(u'|').toStdString();
    }
    EXPECT_EQ(column("Select KNO From CWBOOKC Order By KNO"), (QStringList{"111", "121"}));

    // 7. The statement and the change of cash and bank agree: 700.
    const double cashChange = bookSum(QStringLiteral("Where (KNO Like '1001%' Or KNO Like '1002%') And ye<>'0'"));
    EXPECT_DOUBLE_EQ(cashChange, 700);
    CQoVoucherRange april;
    april.year = QStringLiteral("2023");
    april.months[0] = QStringLiteral("04");
    april.months[1] = QStringLiteral("04");
    april.includeUnreviewed = true;
    QList<CQords> items;
    QList<double> amounts;
    ASSERT_EQ(GetCashFlowAmounts(&db, april, items, amounts), 1) << error().toStdString();
    for (int i = 0; i < items.size(); ++i) {
        const QString code = items.at(i).GetCode().trimmed();
        if (code == QLatin1String("111")) {
            EXPECT_DOUBLE_EQ(amounts.at(i), 1000);
        }
        if (code == QLatin1String("121")) {
            EXPECT_DOUBLE_EQ(amounts.at(i), 300);
        }
    }
    ASSERT_GE(items.size(), 2);
    EXPECT_DOUBLE_EQ(amounts.at(items.size() - 2), cashChange) << "现金流量合计";
    EXPECT_DOUBLE_EQ(amounts.last(), cashChange) << "现金和现金等价物会计账户净增加额";

    // 8. The cash-flow book of item 1 opens from its dialog and nets to the same 700.
    SetQoDialogRunner([](QDialog* d) {
        auto* dlg = qobject_cast<CCshfDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Panel().mode = 1;
        dlg->show();
        WaitForItemList(*dlg->List());
        SelectItemsInList(*dlg->List(), {QStringLiteral("1")});
        if (auto* unreviewed = qobject_cast<QCheckBox*>(FindCtrl(dlg, CCshfDlg::IdUnreviewed)))
            unreviewed->setChecked(true);
        dlg->OnCommand(1411);
        return dlg->result();
    });
    auto cashBook = NewCashFlowBook(&db);
    ASSERT_EQ(cashBook->AskConditions(1), 1) << told.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(CashFlowBookLines(*cashBook).second, cashChange);
}

QOLT_ENGINE_SUITE(BudgetOfficerRoadTest);
