#include "books/accountbook/CkGrid.h"
#include "books/analysis/CkRptDlg.h"
#include "books/analysis/CwBalDoc.h"
#include "books/analysis/CwColDlg.h"
#include "books/analysis/CwColGrid.h"
#include "books/analysis/CwFxDlg.h"
#include "books/analysis/CwKmDlg.h"
#include "accounts/CwDataType.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/grid/GridEditors.h"
#include "documents/DocTemplate.h"
#include "ledger/tests/VoucherFixture.h"
#include "tests/support/FunctionTree.h"
#include "tests/support/MessageRecorder.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString picturePath(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

QStringList comboItems(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

int selectItem(QComboBox* combo, const QString& prefix)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (prefix.isEmpty() ? combo->itemText(i).isEmpty() : combo->itemText(i).startsWith(prefix)) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

// The texts the recorder holds.
QStringList texts(const MessageRecorder& rec)
{
    return rec.messages;
}

} // namespace

// The voucher chart with the fixed groups; 1122 (group B, items 001 and 002) and 1131 (groups A
// and C) carry groups; reviewed movements of March 2023 on 1001, 2001 and both items of 1122.
class AnalysisDialogsTest : public VoucherTest {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(CQoPrj().InstallFixedGroups(&db, false)) << db.GetLastError().toStdString();
        post(QStringLiteral("1001"), 1, 100, QString());
        post(QStringLiteral("2001"), -1, 170, QString());
        post(QStringLiteral("1122"), 1, 50, QStringLiteral("001"));
        post(QStringLiteral("1122"), 1, 20, QStringLiteral("002"));
        loadGroups();
        SetQoDb(&db);
    }
    void TearDown() override
    {
        SetQoDialogRunner({});
        VoucherTest::TearDown();
    }
    void post(const QString& account, int f, double amount, const QString& itemB)
    {
        CCwBill r = line(QString(), QStringLiteral("202303"), QStringLiteral("J0001"), account, f, amount);
        r.GetStr(CCwBill::ColReviewer) = QStringLiteral("001");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetStr(CCwBill::ColAux0 + 1) = itemB;
        insert(r);
    }
    void loadGroups() { ASSERT_GE(LoadAuxiliaryGroupList(&db, QoAccountLedger, groups, 2), 0); }
    int auxGroupCount() const
    {
        int n = 0;
        for (int g = 0; g < 15 && g < groups.size(); ++g)
            n += groups.at(g).GetCode().isEmpty() ? 0 : 1;
        return n;
    }

    // The query dialog of a table as the document hands it over, shown.
    std::unique_ptr<CCkRptDlg> reportDialog(int family, int subKind, std::initializer_list<int> keys)
    {
        auto dlg = std::make_unique<CCkRptDlg>(QString(), &db);
        dlg->title = QStringLiteral("余额表");
        dlg->groups = groups;
        dlg->groupCount = auxGroupCount();
        dlg->reportFamily = family;
        dlg->subKind = subKind;
        int i = 0;
        for (int g : keys)
            dlg->rowKeys[i++] = g;
        dlg->m_period.year = QStringLiteral("2023");
        dlg->m_period.monthFrom = QStringLiteral("03");
        dlg->m_period.monthTo = QStringLiteral("03");
        dlg->show();
        return dlg;
    }
    std::unique_ptr<CCwFxDlg> analysisDialog(int mode, int bookKind = 1)
    {
        auto dlg = std::make_unique<CCwFxDlg>(QString(), &db);
        dlg->title = QStringLiteral("利息计算");
        dlg->mode = mode;
        dlg->bookKind = bookKind;
        dlg->groups = groups;
        dlg->groupCount = auxGroupCount();
        dlg->rowKeys[0] = kQoKeyAccount;
        dlg->m_period.year = QStringLiteral("2023");
        dlg->m_period.monthFrom = QStringLiteral("03");
        dlg->m_period.monthTo = QStringLiteral("03");
        return dlg;
    }

    QList<CQords> groups;
};

// The chooser lists every group in use once over all rows, reads the rows back in order and
// names a group chosen twice; with no group left OK is refused.
TEST_P(AnalysisDialogsTest, ColumnChooserOffersEachGroupOnce)
{
    CCwColGrid grid;
    grid.groups = groups;
    grid.rowKeys[0] = kQoKeyAccount;
    grid.keyLevels[0] = 2;
    grid.rowKeys[1] = 1;
    grid.SetupColumns();
    const QString groupB = QStringLiteral("B ") + groups.at(1).GetName();
    ASSERT_EQ(grid.TextMatrix(1, 1), QStringLiteral("P 科目"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("2 级"));
    EXPECT_EQ(grid.TextMatrix(2, 1), groupB);
    EXPECT_EQ(grid.TextMatrix(2, 2), QString());
    EXPECT_EQ(grid.GetRowGroup(2), 1);
    // A row's list leaves out the other rows' groups; the blank row has nothing left to offer.
    grid.GetCellValue(1, 1);
    EXPECT_EQ(comboItems(grid.ComboEditor()), (QStringList{QString(), QStringLiteral("P 科目")}));
    grid.GetCellValue(3, 1);
    EXPECT_EQ(comboItems(grid.ComboEditor()), QStringList{QString()});
    grid.GetCellValue(2, 2);
    EXPECT_EQ(comboItems(grid.ComboEditor()),
              (QStringList{QString(), "1 级", "2 级", "3 级", "4 级"}));

    MessageRecorder rec;
    ASSERT_EQ(grid.ReadChoices(), 1);
    EXPECT_TRUE(rec.messages.isEmpty());
    EXPECT_EQ(grid.rowKeys[0], kQoKeyAccount);
    EXPECT_EQ(grid.keyLevels[0], 2);
    EXPECT_EQ(grid.rowKeys[1], 1);
    EXPECT_EQ(grid.keyLevels[1], -1);
    EXPECT_EQ(grid.rowKeys[2], -1);

    // The same group twice: named, the cursor on it, and taken all the same.
    grid.SetTextMatrix(3, 1, QStringLiteral("P 科目"));
    EXPECT_EQ(grid.ReadChoices(), 1);
    EXPECT_EQ(texts(rec), QStringList{QStringLiteral("出现重复的科目栏！")});
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.rowKeys[2], kQoKeyAccount);

    rec.messages.clear();
    for (int r = 1; r < grid.Rows(); ++r)
        grid.SetTextMatrix(r, 1, QString());
    EXPECT_EQ(grid.ReadChoices(), 0);
    EXPECT_EQ(texts(rec), QStringList{QStringLiteral("未选择科目栏")});
}

// Button 1053 runs the chooser on the dialog's row keys; OK brings them back and the edit
// describes them, cancel leaves them.
TEST_P(AnalysisDialogsTest, AccountColumnsComeBackFromTheChooser)
{
    auto dlg = analysisDialog(0);
    dlg->keyLevels[0] = 2;
    dlg->show();
    EXPECT_EQ(dlg->ColumnsEdit()->text(), QStringLiteral("科目(2)"));
    int answer = QDialog::Accepted;
    SetQoDialogRunner([&](QDialog* d) {
        auto* chooser = dynamic_cast<CCwColDlg*>(d);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        CCwColGrid* grid = chooser->Grid();
        grid->SetTextMatrix(2, 1, QStringLiteral("B ") + groups.at(1).GetName());
        grid->SetTextMatrix(2, 2, QStringLiteral("1 级"));
        return answer == QDialog::Accepted && chooser->CheckAndAccept() ? answer : int(QDialog::Rejected);
    });
    answer = QDialog::Rejected;
    dlg->ChooseAccountColumns();
    EXPECT_EQ(dlg->rowKeys[1], -1);
    answer = QDialog::Accepted;
    dlg->ChooseAccountColumns();
    EXPECT_EQ(dlg->rowKeys[1], 1);
    EXPECT_EQ(dlg->keyLevels[1], 1);
    EXPECT_EQ(dlg->ColumnsEdit()->text(), QStringLiteral("科目(2),%1(1)").arg(groups.at(1).GetName()));
}

// The code filter keeps the auxiliary codes of the groups the account carries; without an
// account every typed code stays. A data file without units has no unit row.
TEST_P(AnalysisDialogsTest, CodeFilterKeepsTheAccountsGroups)
{
    account(QStringLiteral("1131"), QString(), 1, 0, QStringLiteral("AC"));
    loadGroups();
    struct Case {
        QString account;
        QStringList kept; // K0, K1, K2 after OK
    };
    const Case cases[] = {
        {QStringLiteral("1131"), {"a1", "", "c1"}},
        {QStringLiteral("1122"), {"", "001", ""}},
        {QString(), {"a1", "001", "c1"}},
        // A list of accounts names no one account: the codes stay.
        {QStringLiteral("1131;1122"), {"a1", "001", "c1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        CCwBill filter;
        filter.GetStr(CCwBill::ColUnit) = QStringLiteral("01");
        filter.GetStr(CCwBill::ColAccount) = c.account;
        CCwKmDlg dlg(QString(), &db, 1, filter);
        dlg.groups = groups;
        dlg.gridFlag = auxGroupCount();
        dlg.show();
        EXPECT_FALSE(dlg.UnitRow()->isVisible());
        const QStringList typed{"a1", "001", "c1"};
        for (int g = 0; g < 3; ++g)
            dlg.Items()[g].SetCode(typed.at(g));
        ASSERT_EQ(dlg.CheckAndAccept(), 1);
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(dlg.Filter().GetStr(CCwBill::ColAux0 + g), c.kept.at(g)) << g;
        EXPECT_EQ(dlg.Filter().GetStr(CCwBill::ColAccount), c.account);
        // A leaf unit leaves nothing to choose among.
        EXPECT_EQ(dlg.Filter().GetStr(CCwBill::ColUnit), QString());
    }
    // The name of the account shows beside it.
    CCwBill filter;
    filter.GetStr(CCwBill::ColAccount) = QStringLiteral("1122");
    CCwKmDlg dlg(QString(), &db, 1, filter);
    dlg.groups = groups;
    dlg.gridFlag = auxGroupCount();
    dlg.show();
    EXPECT_EQ(dlg.AccountName()->text(), QStringLiteral("科目1122"));
    EXPECT_EQ(dlg.Grid()->RowGroups(), QList<int>{1});
}

// The filter edits show what the code filter answered; cancel changes nothing.
TEST_P(AnalysisDialogsTest, FilterButtonsTakeTheCodeFilter)
{
    auto dlg = analysisDialog(0);
    dlg->filters[1].GetStr(CCwBill::ColAccount) = QStringLiteral("8");
    dlg->show();
    EXPECT_EQ(dlg->ExcludedEdit()->text(), QStringLiteral("8"));
    bool accept = false;
    SetQoDialogRunner([&](QDialog* d) {
        auto* km = dynamic_cast<CCwKmDlg*>(d);
        if (!km)
            return int(QDialog::Rejected);
        km->show();
        km->AccountEdit()->setText(QStringLiteral("1122"));
        km->Items()[1].SetCode(QStringLiteral("002"));
        return accept && km->CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    dlg->PickAccountFilter(0);
    EXPECT_EQ(dlg->filters[0].GetStr(CCwBill::ColAccount), QString());
    EXPECT_EQ(dlg->AllowedEdit()->text(), QString());
    accept = true;
    dlg->PickAccountFilter(0);
    EXPECT_EQ(dlg->filters[0].GetStr(CCwBill::ColAccount), QStringLiteral("1122"));
    EXPECT_EQ(dlg->filters[0].GetStr(CCwBill::ColAux0 + 1), QStringLiteral("002"));
    EXPECT_TRUE(dlg->AllowedEdit()->text().startsWith(QStringLiteral("1122"))) << dlg->AllowedEdit()->text().toStdString();
    EXPECT_TRUE(dlg->AllowedEdit()->text().contains(QStringLiteral("002")));
    EXPECT_EQ(dlg->filters[1].GetStr(CCwBill::ColAccount), QStringLiteral("8"));
}

// Mode 1: the rates convert with the rate kind through the daily rate, a rate not above zero
// is refused; every mode refuses a dialog without row keys.
TEST_P(AnalysisDialogsTest, InterestRatesFollowTheRateKind)
{
    auto dlg = analysisDialog(1);
    dlg->rates[0] = 0.5;
    dlg->rates[1] = 0.25;
    dlg->show();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("打开：利息计算"));
    EXPECT_EQ(dlg->PeriodLabel()->text(), QStringLiteral("&T.计息时段："));
    EXPECT_FALSE(dlg->DayRow()->isVisible());
    EXPECT_TRUE(dlg->RateRow()->isVisible());
    EXPECT_EQ(dlg->RateEdit(0)->text(), QStringLiteral("0.5"));
    dlg->RateKindCombo()->setCurrentIndex(2);
    dlg->OnRateKindChanged();
    EXPECT_EQ(dlg->RateEdit(0)->text(), QStringLiteral("180"));
    EXPECT_EQ(dlg->RateEdit(1)->text(), QStringLiteral("90"));
    dlg->RateKindCombo()->setCurrentIndex(1);
    dlg->OnRateKindChanged();
    EXPECT_EQ(dlg->RateEdit(0)->text(), QStringLiteral("15"));
    dlg->RateKindCombo()->setCurrentIndex(0);
    dlg->OnRateKindChanged();
    EXPECT_EQ(dlg->RateEdit(0)->text(), QStringLiteral("0.5"));

    MessageRecorder rec;
    dlg->DayCountCombo()->setCurrentIndex(1);
    ASSERT_EQ(dlg->CheckAndAccept(), 1);
    EXPECT_DOUBLE_EQ(dlg->rates[1], 0.25);
    EXPECT_EQ(dlg->dayCountMethod, 1);
    for (const QString& bad : {QString(), QStringLiteral("0")}) {
        dlg->RateEdit(1)->setText(bad);
        EXPECT_EQ(dlg->CheckAndAccept(), 0);
    }
    EXPECT_EQ(texts(rec), QStringList(2, QStringLiteral("日利率是一个千分数，且不得小于或等“0”，请重输!")));

    rec.messages.clear();
    dlg->RateEdit(1)->setText(QStringLiteral("1"));
    dlg->rowKeys.fill(-1);
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    EXPECT_EQ(texts(rec), QStringList{QStringLiteral("未选择科目栏！")});
}

// Modes 2 and 3: day limits of digits, rewritten and put in order; anything else refused
// without a word. The cashier books count unreviewed vouchers always.
TEST_P(AnalysisDialogsTest, DayLimitsAreDigitsInOrder)
{
    struct Case {
        QString low, high;
        int accepted;
        QString lowAfter, highAfter;
    };
    const Case cases[] = {
        {"30", "10", 1, "10", "30"}, {"007", "", 1, "7", ""}, {"", "", 1, "", ""},
        // The edits take digits only: a fraction or a letter never reaches the check.
        {"1.5", "", 1, "", ""},      {"5", "x", 1, "5", ""},
    };
    for (int mode : {2, 3}) {
        auto dlg = analysisDialog(mode);
        dlg->show();
        EXPECT_FALSE(dlg->RateRow()->isVisible());
        EXPECT_FALSE(dlg->DayCountRow()->isVisible());
        EXPECT_TRUE(dlg->DayRow()->isVisible());
        EXPECT_EQ(dlg->DayLabel()->text(), mode == 3 ? QStringLiteral("&D.账    龄：") : QStringLiteral("&D.周转天数："));
        for (const Case& c : cases) {
            SCOPED_TRACE((c.low + u'|' + c.high).toStdString());
            MessageRecorder rec;
            dlg->DayEdit(0)->setText(c.low);
            dlg->DayEdit(1)->setText(c.high);
            EXPECT_EQ(dlg->CheckAndAccept(), c.accepted);
            EXPECT_TRUE(rec.messages.isEmpty());
            EXPECT_EQ(dlg->DayEdit(0)->text(), c.lowAfter);
            EXPECT_EQ(dlg->DayEdit(1)->text(), c.highAfter);
        }
    }
    auto cashier = analysisDialog(2, 2);
    cashier->show();
    EXPECT_FALSE(cashier->UnreviewedBox()->isVisible());
    EXPECT_EQ(cashier->includeUnreviewed, 1);
    auto books = analysisDialog(2, 1);
    books->show();
    EXPECT_TRUE(books->UnreviewedBox()->isVisible());
}

// The opening balance table and the balance table report one period; the others a range.
// The style row is the balance tables' own.
TEST_P(AnalysisDialogsTest, BalanceTablesOfOnePeriodHaveNoRange)
{
    for (int kind : {0, 1, 2, 6, 10}) {
        SCOPED_TRACE(kind);
        auto dlg = reportDialog(1, kind, {kQoKeyAccount});
        const bool single = kind <= 1;
        EXPECT_EQ(dlg->RangeBox()->isVisible(), !single);
        if (single) {
            EXPECT_EQ(dlg->m_period.rangeEndShown, 0);
        }
        EXPECT_TRUE(dlg->StyleRow()->isVisible());
        EXPECT_EQ(dlg->Check(1049)->isVisible(), kind != 10);
        EXPECT_FALSE(dlg->AmountRow()->isVisible());
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("打开：余额表"));
    }
    auto summary = reportDialog(0, 0, {kQoKeyAccount});
    EXPECT_FALSE(summary->StyleRow()->isVisible());
    EXPECT_TRUE(summary->RangeBox()->isVisible());
    // The style comes back from its combo's digit.
    auto style = reportDialog(1, 6, {kQoKeyAccount});
    selectItem(style->Combo(1305), QStringLiteral("3"));
    selectItem(style->Combo(1050), QStringLiteral("千元"));
    ASSERT_EQ(style->CheckAndAccept(), 1);
    EXPECT_EQ(style->amountKind, 3);
    EXPECT_EQ(style->amountUnit, 3);
}

// The distribution table's column group: never a row key, never the batch group; with the
// account among the row keys the direction is the accounts' own, else it must be given or
// follow from the allowed accounts.
TEST_P(AnalysisDialogsTest, DistributionTableColumnGroupAndDirection)
{
    unit(QStringLiteral("01"), QStringLiteral("一处"));
    unit(QStringLiteral("02"), QStringLiteral("二处"));
    loadGroups();
    const QString groupB = QStringLiteral("B") + groups.at(1).GetName();

    {
        // The account is a row key: no direction asked.
        auto dlg = reportDialog(2, 0, {kQoKeyAccount});
        ASSERT_TRUE(dlg->AmountRow()->isVisible());
        QComboBox* columns = dlg->Combo(1304);
        EXPECT_EQ(comboItems(columns), (QStringList{groupB, QStringLiteral("Q单位")}));
        // The account the group falls back to is a row key: nothing is chosen.
        EXPECT_EQ(columns->currentIndex(), -1);
        selectItem(columns, QStringLiteral("B"));
        dlg->OnColumnGroupChanged();
        EXPECT_FALSE(dlg->Combo(1306)->isEnabled());
        EXPECT_EQ(dlg->Combo(1306)->currentIndex(), 0);
        MessageRecorder rec;
        EXPECT_EQ(dlg->CheckAndAccept(), 1) << texts(rec).join(u'|').toStdString();
        EXPECT_EQ(dlg->amountDirection, 0);
        EXPECT_EQ(dlg->columnGroup, 1);
    }
    {
        // A stale column group that is now a row key.
        auto dlg = reportDialog(2, 0, {1});
        dlg->Combo(1304)->addItem(groupB);
        dlg->Combo(1304)->setCurrentIndex(dlg->Combo(1304)->count() - 1);
        MessageRecorder rec;
        EXPECT_EQ(dlg->CheckAndAccept(), 0);
        EXPECT_EQ(texts(rec), QStringList{QStringLiteral("用于生成金额栏的科目组与输出的科目栏重复！")});
    }
    {
        // Units spread over columns by item of B: the direction must be said.
        auto dlg = reportDialog(2, 0, {1});
        selectItem(dlg->Combo(1304), QStringLiteral("Q"));
        dlg->OnColumnGroupChanged();
        EXPECT_TRUE(dlg->Combo(1306)->isEnabled());
        dlg->Combo(1306)->setCurrentIndex(0);
        MessageRecorder rec;
        EXPECT_EQ(dlg->CheckAndAccept(), 0);
        EXPECT_EQ(texts(rec), QStringList{QStringLiteral("未指定金额的方向！")});
        dlg->Combo(1306)->setCurrentIndex(2);
        EXPECT_EQ(dlg->CheckAndAccept(), 1);
        EXPECT_EQ(dlg->amountDirection, -1);
        EXPECT_EQ(dlg->columnGroup, kQoKeyUnit);
    }
    {
        // Allowed accounts of the credit side decide the direction whatever was chosen.
        auto dlg = reportDialog(2, 0, {1});
        dlg->filters[0].GetStr(CCwBill::ColAccount) = QStringLiteral("2001");
        selectItem(dlg->Combo(1304), QStringLiteral("Q"));
        dlg->OnColumnGroupChanged();
        dlg->Combo(1306)->setCurrentIndex(1);
        MessageRecorder rec;
        EXPECT_EQ(dlg->CheckAndAccept(), 1);
        EXPECT_EQ(dlg->amountDirection, -1);
    }
    {
        // The column group and the batch group keep out of each other's lists.
        auto dlg = reportDialog(2, 0, {kQoKeyAccount});
        EXPECT_EQ(comboItems(dlg->Combo(1055)), (QStringList{QString(), groupB, QStringLiteral("Q单位")}));
        selectItem(dlg->Combo(1304), QStringLiteral("B"));
        dlg->OnColumnGroupChanged();
        EXPECT_EQ(dlg->columnGroup, 1);
        EXPECT_EQ(comboItems(dlg->Combo(1055)), (QStringList{QString(), QStringLiteral("Q单位")}));
        EXPECT_FALSE(dlg->Combo(1056)->isVisible());
        selectItem(dlg->Combo(1055), QStringLiteral("Q"));
        dlg->OnBatchGroupChanged();
        EXPECT_TRUE(dlg->Combo(1056)->isVisible());
        EXPECT_TRUE(dlg->Check(1206)->isVisible());
        EXPECT_EQ(comboItems(dlg->Combo(1304)), QStringList{groupB});
        selectItem(dlg->Combo(1055), QString());
        dlg->OnBatchGroupChanged();
        EXPECT_FALSE(dlg->Combo(1056)->isVisible());
        EXPECT_EQ(comboItems(dlg->Combo(1304)), (QStringList{groupB, QStringLiteral("Q单位")}));
    }
}

// A batch steps through the items of its group that the ledger uses; a batch group that is a
// row key is refused, and so is a batch without any table.
TEST_P(AnalysisDialogsTest, BatchOpeningCountsTheTables)
{
    const QString groupB = QStringLiteral("B") + groups.at(1).GetName();
    auto dlg = reportDialog(0, 0, {kQoKeyAccount});
    ASSERT_TRUE(dlg->BatchRow()->isVisible());
    ASSERT_GE(selectItem(dlg->Combo(1055), QStringLiteral("B")), 0);
    dlg->OnBatchGroupChanged();
    MessageRecorder rec;
    EXPECT_EQ(dlg->CheckAndAccept(), 1);
    EXPECT_EQ(texts(rec), QStringList{QStringLiteral("根据目前账簿数据，枚举到适合条件的报表2张！")});
    EXPECT_EQ(dlg->batchItems, (QStringList{"001", "002"}));
    EXPECT_EQ(dlg->batchGroup, 1);

    rec.messages.clear();
    dlg->filters[1].GetStr(CCwBill::ColAux0 + 1) = QStringLiteral("00");
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    EXPECT_EQ(texts(rec), QStringList{QStringLiteral("根据目前账簿数据，没有枚举到适合条件的报表！")});
    EXPECT_TRUE(dlg->batchItems.isEmpty());

    rec.messages.clear();
    dlg->rowKeys[1] = 1;
    EXPECT_EQ(dlg->CheckAndAccept(), 0);
    EXPECT_EQ(texts(rec), QStringList{QStringLiteral("用于枚举成批打开报表的科目组与输出的科目栏重复！")});
}

// The table documents ask through the query dialog: OK stores the answers, cancel keeps them.
TEST_P(AnalysisDialogsTest, DocumentTakesTheDialogsAnswers)
{
    class Doc : public CCwBalDoc {
    public:
        explicit Doc(CQodbs* db)
        {
            SetDb(db);
            SetModuleNumber(1);
            SetDocKey(106);
            CQoOpenRequest request;
            request.key = 106;
            request.flag = 106;
            request.number = 6;
            SetRequest(request);
            Conditions() = QStringList(kConditionCount, QString());
            Conditions()[1] = QStringLiteral("202301");
            Conditions()[2] = QStringLiteral("202302");
            Conditions()[0] = QStringLiteral("1");
            InitDefaults();
        }
    };
    Doc doc(&db);
    QStringList shown;
    bool accept = false;
    SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = dynamic_cast<CCkRptDlg*>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        shown << QStringLiteral("%1/%2%3-%4").arg(dlg->windowTitle(), dlg->m_period.year, dlg->m_period.monthFrom,
                                                  dlg->m_period.monthTo);
        selectItem(dlg->Combo(1050), QStringLiteral("万元"));
        if (auto* to = qobject_cast<QComboBox*>(FindCtrl(dlg, 2011))) {
            selectItem(to, QStringLiteral("03"));
            dlg->OnPeriodComboChanged(2011);
        }
        dlg->OnOK();
        return accept ? dlg->result() : int(QDialog::Rejected);
    });
    EXPECT_EQ(doc.AskConditions(1), 0);
    EXPECT_EQ(doc.amountUnit, 0);
    EXPECT_EQ(doc.periodTo, QStringLiteral("202302"));
    accept = true;
    EXPECT_EQ(doc.AskConditions(1), 1);
    EXPECT_EQ(shown.value(0), QStringLiteral("打开：余额及发生额表/202301-02"));
    EXPECT_EQ(doc.amountUnit, 4);
    EXPECT_EQ(doc.periodFrom.left(6), QStringLiteral("202301")) << doc.periodFrom.toStdString();
    EXPECT_EQ(doc.periodTo.left(6), QStringLiteral("202303")) << doc.periodTo.toStdString();
    EXPECT_EQ(doc.rangeFlag, 1);
    EXPECT_EQ(doc.Conditions().value(4), QStringLiteral("4"));
    EXPECT_EQ(doc.Conditions().value(2), doc.periodTo);
}

// The function tree's balance, distribution and summary tables ask their dialog; OK opens the
// table with its rows, cancel opens nothing.
TEST_P(AnalysisDialogsTest, TreeItemsOpenTheTables)
{
    app->SysTab().db = &db;
    InstallAnalysisTables();
    CZwDataType books;
    books.RegisterTemplates();
    QTreeWidget tree;
    // The module node stands below the tree's root, as in the function tree.
    auto* root = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("财务")));
    auto* top = new QTreeWidgetItem(root, QStringList(books.Caption()));
    books.FillTree(&tree, top);
    // The twelve balance tables stand directly in their folder, beside each other.
    QTreeWidgetItem* balances = FindTreeItem(top, QStringLiteral("余额发生额表"));
    ASSERT_NE(balances, nullptr);
    EXPECT_EQ(balances->childCount(), 12);
    const auto find = [&](const QString& path) { return FindTreeItem(top, path); };
    bool accept = false;
    QStringList shown;
    SetQoDialogRunner([&](QDialog* d) {
        auto* dlg = dynamic_cast<CCkRptDlg*>(d);
        d->show();
        shown << d->windowTitle();
        if (!dlg || !accept)
            return int(QDialog::Rejected);
        if (auto* year = qobject_cast<QComboBox*>(FindCtrl(dlg, 2004)))
            selectItem(year, QStringLiteral("2023"));
        if (auto* month = qobject_cast<QComboBox*>(FindCtrl(dlg, 2008)))
            selectItem(month, QStringLiteral("03"));
        if (dlg->reportFamily == 2) {
            selectItem(dlg->Combo(1304), QStringLiteral("B"));
            dlg->OnColumnGroupChanged();
        }
        dlg->OnOK();
        return dlg->result();
    });
    MessageRecorder rec;
    const QStringList items{QStringLiteral("余额发生额表/余额表"), QStringLiteral("余额发生额表/余额及发生额表"),
                            QStringLiteral("余额发生额分布表"), QStringLiteral("账务汇总表")};
    for (const QString& path : items) {
        SCOPED_TRACE(path.toStdString());
        QTreeWidgetItem* node = find(path);
        ASSERT_NE(node, nullptr);
        accept = false;
        EXPECT_EQ(books.OpenTreeItem(node, 1), 0);
        const CQoOpenRequest* request = books.FindItem(node);
        ASSERT_NE(request, nullptr);
        CQoDocTemplate* docTemplate = FindTemplate(request->key);
        ASSERT_NE(docTemplate, nullptr);
        accept = true;
        CVrlDoc* opened = docTemplate->OpenForRequest(*request, 1, true, nullptr);
        auto* doc = dynamic_cast<CCkRptDoc*>(opened);
        ASSERT_NE(doc, nullptr) << texts(rec).join(u'|').toStdString();
        EXPECT_GT(doc->RowCount(), 0);
        EXPECT_EQ(doc->periodTo, QStringLiteral("202303"));
        doc->OnCloseDocument();
    }
    EXPECT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.value(0), QStringLiteral("打开：余额表"));
    EXPECT_EQ(shown.value(2), QStringLiteral("打开：余额及发生额表"));
    for (int key : {106, 107, 110})
        SetAccountingTemplateMaker(key, {});
    ClearDocTemplates();
}

// Each dialog once as the operator sees it (pictures beside the test program).
TEST_P(AnalysisDialogsTest, DialogPictures)
{
    if (isPg()) {
        GTEST_SKIP() << "one set of pictures";
    }
    auto rpt = reportDialog(2, 0, {kQoKeyAccount});
    EXPECT_TRUE(rpt->grab().save(picturePath("analysis-report-dialog.png")));
    auto balance = reportDialog(1, 6, {kQoKeyAccount});
    EXPECT_TRUE(balance->grab().save(picturePath("analysis-balance-dialog.png")));
    for (int mode : {1, 3}) {
        auto fx = analysisDialog(mode);
        fx->show();
        EXPECT_TRUE(fx->grab().save(picturePath(mode == 1 ? "analysis-interest-dialog.png" : "analysis-ageing-dialog.png")));
    }
    CCwColDlg columns(&db);
    columns.Grid()->groups = groups;
    columns.Grid()->rowKeys[0] = kQoKeyAccount;
    columns.Grid()->keyLevels[0] = 2;
    columns.Grid()->rowKeys[1] = 1;
    columns.show();
    EXPECT_TRUE(columns.grab().save(picturePath("analysis-columns-dialog.png")));
    CCwBill filter;
    filter.GetStr(CCwBill::ColAccount) = QStringLiteral("1122");
    CCwKmDlg km(QString(), &db, 1, filter);
    km.groups = groups;
    km.gridFlag = auxGroupCount();
    km.show();
    EXPECT_TRUE(km.grab().save(picturePath("analysis-codes-dialog.png")));
}

QOLT_ENGINE_SUITE(AnalysisDialogsTest);
