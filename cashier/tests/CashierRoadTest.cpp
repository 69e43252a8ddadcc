#include "CashierFixture.h"
#include "RegisterDocFixture.h"

#include "accounts/CwDataType.h"
#include "cashier/BillBookSource.h"
#include "cashier/BillVoucherMaker.h"
#include "cashier/CwJzDlg.h"
#include "cashier/CwYeTjDoc.h"
#include "cashier/XmZpDoc.h"
#include "cashier/YsBank.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "documents/DocTemplate.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/LedgerQueries.h"
#include "ledger/PeriodChecks.h"
#include "views/FormAreas.h"
#include "views/ViewDialogs.h"
#include "vouchers/YsBkCerDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

// The cashier's April: a deposit typed into the bank register and booked, a cash cheque, a
// transfer cheque to a supplier and a cash deposit slip, each made into its voucher; the bank's
// fee entered from the statement and the cheque not yet at the bank marked; then every place
// that shows a balance shows the same one, and the adjustment statement balances.
class CashierRoadTest : public CashierTest {
protected:
    void SetUp() override
    {
        CashierTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_EQ(CreateDefaultBanks(&db), 5) << error().toStdString();
        // The cashier chart, each account linked to the ledger account it mirrors.
        cashierAccount(QStringLiteral("1001"), QStringLiteral("1001"));
        cashierAccount(QStringLiteral("1002"), QStringLiteral("1002"));
        fund(QStringLiteral("0001"), 2, QStringLiteral("100201"), QStringLiteral("1002"));
        fund(QStringLiteral("0005"), 5, QStringLiteral("1001"), QStringLiteral("1001"));
        fund(QStringLiteral("0009"), 0, QStringLiteral("2001"), QString());
        SetBillMakerRunner([this](CYsBkCerDlg& dlg) {
            prepare(dlg, QStringLiteral("20230420"), QString::number(++vouchers));
            dlg.OnOK();
            return dlg.result();
        });
        // The cashier module's windows, as its tree opens them.
        CXmDataType module;
        module.RegisterTemplates();
    }
    void TearDown() override
    {
        SetBillMakerRunner(nullptr);
        ClearDocTemplates();
        CashierTest::TearDown();
    }
    // The window of the template as the cashier module's tree opens it, its condition dialog
    // answered by `answer`.
    static CVrlDoc* openWindow(int key, const QString& caption, const QoDialogRunner& answer)
    {
        const QoDialogRunner previous = SetQoDialogRunner(answer);
        CQoDocTemplate* t = FindTemplate(key);
        CQoOpenRequest request;
        request.module = QoModuleCashier;
        request.key = request.flag = key;
        request.caption = caption;
        CVrlDoc* doc = t ? t->OpenForRequest(request, 1, true, nullptr) : nullptr;
        SetQoDialogRunner(previous);
        return doc;
    }
    // 出纳账务 › 记账 as the cashier opens it: the dialog answered with April 2023, the account and
    // the mode, then the register in its grid.
    CCwJzDoc* openRegister(const QString& account, bool external)
    {
        const QoDialogRunner answer = [&](QDialog* d) {
            auto* dlg = dynamic_cast<CCwJzDlg*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->show();
            qobject_cast<QCheckBox*>(FindCtrl(dlg, 2013))->setChecked(true);
            const std::pair<int, const char*> picks[] = {{2007, "2023年"}, {2008, "04月"}, {2009, "01日"},
                                                         {2010, "2023年"}, {2011, "04月"}, {2012, "30日"}};
            for (const auto& [id, text] : picks) {
                auto* combo = qobject_cast<QComboBox*>(FindCtrl(dlg, id));
                combo->setCurrentIndex(combo->findText(QString::fromUtf8(text)));
            }
            dlg->AccountEdit()->setText(account);
            qobject_cast<QCheckBox*>(FindCtrl(dlg, 1041))->setChecked(external);
            dlg->OnOK();
            return dlg->result();
        };
        auto* book = qobject_cast<CCwJzDoc*>(openWindow(CCwJzDoc::kTemplateKey, QStringLiteral("记账"), answer));
        if (book) {
            EXPECT_EQ(book->FromDate(), QStringLiteral("20230401"));
            EXPECT_EQ(book->ToDate(), QStringLiteral("20230430"));
            EXPECT_EQ(book->IsExternalMode(), external);
        }
        return book;
    }
    static CCwJzView* grid(CCwJzDoc* book) { return qobject_cast<CCwJzView*>(book->FindView("CCwJzView")); }
    // Types the cells of a row into the grid, each replacing what the cell held.
    static void typeRow(CCwJzDoc* book, int row, const QList<std::pair<int, QString>>& cells)
    {
        CCwJzView* view = grid(book);
        ASSERT_NE(view, nullptr);
        if (row >= book->Rows().size()) {
            // A new row: Tab from the last row's last cell, as the cashier goes on typing.
            ASSERT_EQ(row, book->Rows().size());
            view->SetCurrentCell(row - 1, book->ColumnOf(CCwDoc::KindSummary, 0), 0, kText);
            view->TabToNextRow();
            ASSERT_EQ(book->Rows().size(), row + 1);
        }
        for (const auto& [kind, text] : cells) {
            const int column = book->ColumnOf(kind, 0);
            ASSERT_GE(column, 0) << kind;
            view->SetCurrentCell(row, column, 0, kText);
            view->SetCurrentCell(row, column, 1000, kText);
            while (!book->Rows().value(row).value(column).isEmpty()) {
                const QString before = book->Rows().value(row).value(column);
                view->DeleteCharAtCaret(Qt::Key_Backspace);
                ASSERT_NE(book->Rows().value(row).value(column), before) << kind;
            }
            view->TypeText(text);
            EXPECT_EQ(book->Rows().value(row).value(column), text) << kind;
        }
    }
    // The head's closing balance as the register draws it.
    static QString closingShown(CCwJzDoc* book)
    {
        book->ComputeClosingBalance();
        for (const CQoFormHeadNote& n : book->Template().headNotes)
            if (n.Note() == QStringLiteral("期末余额"))
                return n.Words();
        return QString();
    }
    static QString closingText(double balance)
    {
        return QStringLiteral("期末：") + FormatNumberPrefixed(0, 2, 2, true, QString(), balance);
    }
    static int rowOfSummary(CCwJzDoc* book, const QString& summary)
    {
        const int c = book->ColumnOf(CCwDoc::KindSummary, 0);
        for (int r = 0; r < book->RowCount(); ++r)
            if (book->Rows().at(r).value(c).trimmed() == summary)
                return r;
        return -1;
    }
    // 对账 › 余额调节表 of the bank account with the bank's own balance typed into its dialog:
    // the first and last lines, "本账户余额|对方账户余额" each.
    QStringList adjustmentStatement(const QString& account, const QString& bankBalance)
    {
        const QoDialogRunner answer = [&](QDialog* d) {
            auto* dlg = dynamic_cast<CCwYeTjDlg*>(d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->show();
            const std::pair<int, QString> texts[] = {
                {CCwYeTjDlg::IdStartYear, "2023"}, {CCwYeTjDlg::IdStartMonth, "04"}, {CCwYeTjDlg::IdStartDay, "01"},
                {CCwYeTjDlg::IdEndYear, "2023"},   {CCwYeTjDlg::IdEndMonth, "04"},   {CCwYeTjDlg::IdEndDay, "30"},
                {CCwYeTjDlg::IdAccount, account},  {CCwYeTjDlg::IdBalance, bankBalance}};
            for (const auto& [id, text] : texts)
                qobject_cast<QLineEdit*>(dlg->Ctrl(id))->setText(text);
            dlg->OnOK();
            return dlg->result();
        };
        auto* doc = dynamic_cast<CCwYeTjDoc*>(openWindow(CCwYeTjDoc::kTemplateKey, QStringLiteral("余额调节表"), answer));
        QStringList out;
        if (!doc)
            return out;
        const int own = doc->ShownColumnIndex(CCwYeTjDoc::IdOwnAmount);
        const int peer = doc->ShownColumnIndex(CCwYeTjDoc::IdPeerAmount);
        for (const int r : {0, doc->RowCount() - 1})
            out << doc->Rows().value(r).value(own) + u'|' + doc->Rows().value(r).value(peer);
        doc->OnCloseDocument();
        return out;
    }
    void cashierAccount(const QString& code, const QString& linked)
    {
        CQoPrj a(code, QString(), QStringLiteral("出纳") + code, 1, 0, QString(), QString());
        a.GetStr(CQoPrj::ColTel) = linked;
        ASSERT_EQ(CQordsSql::Insert(a, &db, QoAccountCashier), 1) << error().toStdString();
    }
    void fund(const QString& code, int type, const QString& ledger, const QString& cashier)
    {
        CYsBank a;
        a.SetCode(code);
        a.SetName(QStringLiteral("账户") + code);
        a.GetStr(CYsBank::ColBank) = QStringLiteral("01");
        a.GetStr(CYsBank::ColOpened) = QStringLiteral("20230101");
        a.SetInt(CYsBank::ColType, type);
        a.SetInt(CYsBank::ColMethod, 3);
        a.GetStr(CYsBank::ColLedgerAccount) = ledger;
        a.GetStr(CYsBank::ColCashierAccount) = cashier;
        ASSERT_EQ(CQordsSql::Insert(a, &db, 0), 1) << error().toStdString();
    }
    // A bill written as the bill form writes it, reviewed, then made into its voucher.
    void billAndVoucher(int kind, int subKind, const QString& number, double amount, const QString& own,
                        const QString& party, const QString& date)
    {
        CYsMoney bill = billRow(QString(), kind, subKind, number, QStringLiteral("202304"), amount);
        bill.GetStr(CYsMoney::ColDate) = date;
        bill.GetStr(CYsMoney::ColOwnAccount) = own;
        bill.GetStr(CYsMoney::ColPartyAccount) = party;
        bill.GetStr(CYsMoney::ColPartyName) = QStringLiteral("收款人");
        ASSERT_TRUE(saveChequeOrSlip(bill)) << error().toStdString();
        // Reviewed and booked through the bill list's commands, as its menu and toolbar run them.
        QoBillListFilters filters;
        filters.kind = kind;
        filters.year = QStringLiteral("2023");
        CXmZpList list(&filters);
        list.SetDb(&db);
        const auto selectBill = [&] {
            list.FillItems();
            list.clearSelection();
            for (int i = 0; i < list.topLevelItemCount(); ++i) {
                // A cheque's row reads its sub-kind before the number ("现金00001").
                if (list.topLevelItem(i)->text(0).endsWith(number))
                    list.topLevelItem(i)->setSelected(true);
            }
            ASSERT_EQ(list.selectedItems().size(), 1) << number.toStdString();
        };
        selectBill();
        // The review asks first; the cashier answers yes.
        const QoQuestionHandler previous = SetQoQuestionHandler([](const QString&, int) { return int(QoAnswerYes); });
        const bool ran = list.RunCommand(CXmZpList::CmdReview);
        SetQoQuestionHandler(previous);
        ASSERT_TRUE(ran);
        ASSERT_FALSE(column(QStringLiteral("Select OPNO1 From YsMoney Where LB='%1' And DH='%2'").arg(kind).arg(number))
                         .value(0)
                         .trimmed()
                         .isEmpty())
            << told.join(u'|').toStdString();
        selectBill();
        ASSERT_TRUE(list.RunCommand(CXmZpList::CmdVoucher));
        const QoBillKey key{kind, subKind, number};
        ASSERT_FALSE(GetBillVoucherKey(&db, QString(), key).isEmpty()) << told.join(u'|').toStdString();
    }
    // Sum(F*MY) of the account to the end of April as a balance table reads it.
    double tableBalance(int book, const QString& account)
    {
        CQoSummaryFilter filter;
        filter.book = book;
        filter.patterns.include.GetStr(CCwBill::ColAccount) = account;
        QList<int> byAccount(17, 0);
        byAccount[15] = 1;
        CQoPeriodAmounts amounts;
        CCwBill().QueryPeriodAmounts(&db, 'A', {}, filter, QStringLiteral("202304"), QStringLiteral("202304"), 0, byAccount,
                                     amounts);
        double sum = 0;
        for (int i = 0; i < amounts.Count(); ++i)
            sum += amounts.numbers[0].at(i);
        return sum;
    }
    int vouchers = 0;
};

TEST_P(CashierRoadTest, EveryPlaceShowsTheSameBalances)
{
    // 1. A deposit typed into the bank register, and its voucher.
    {
        CCwJzDoc* bank = openRegister(QStringLiteral("1002"), false);
        ASSERT_NE(bank, nullptr) << told.join(u'|').toStdString();
        typeRow(bank, 0, {{CCwJzDoc::KindDay, "03"}, {CCwDoc::KindSummary, "收到拨款"}, {CCwDoc::KindDebit, "50000"}});
        EXPECT_EQ(closingShown(bank), closingText(50000));
        bank->OnCommand(QoCmd::FileSave);
        bank->OnCloseDocument();
        ASSERT_EQ(column(QStringLiteral("Select MRY From CWBOOK2")), QStringList{"收到拨款"}) << told.join(u'|').toStdString();
    }
    {
        CCwBill debit = line(QString(), QStringLiteral("202304"), QString(), QStringLiteral("100201"), 1, 50000);
        CCwBill credit = line(QString(), QStringLiteral("202304"), QString(), QStringLiteral("2001"), -1, 50000);
        ListMaker deposit(QoLedgerBook1, &db, {debit, credit});
        prepare(deposit, QStringLiteral("20230403"), QString::number(++vouchers));
        deposit.OnOK();
        ASSERT_EQ(deposit.SavedLineCount(), 2) << told.join(u'|').toStdString();
    }
    // 2. The cheques and the slip, each booked from the bill.
    billAndVoucher(1, 0, QStringLiteral("00001"), 3000, QStringLiteral("0001"), QStringLiteral("0005"), "20230410");
    billAndVoucher(1, 1, QStringLiteral("00002"), 10780.5, QStringLiteral("0001"), QStringLiteral("0009"), "20230412");
    billAndVoucher(3, 0, QStringLiteral("00003"), 650, QStringLiteral("0001"), QStringLiteral("0005"), "20230415");
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWBOOK1 Set OPR1='002'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update CWDIR1 Set OPR1='002'")));

    // 3. Against the bank statement, in the register's external mode: the transfer the bank has
    // not paid yet marked, and the fee the bank took entered as the bank's line.
    {
        CCwJzDoc* bank = openRegister(QStringLiteral("1002"), true);
        ASSERT_NE(bank, nullptr) << told.join(u'|').toStdString();
        ASSERT_EQ(bank->RowCount(), 4);
        const int cheque = rowOfSummary(bank, QStringLiteral("用途00002"));
        ASSERT_GE(cheque, 0);
        typeRow(bank, cheque, {{CCwJzDoc::KindMark, "1"}});
        const int r = bank->RowCount();
        typeRow(bank, r,
                {{CCwJzDoc::KindDay, "30"}, {CCwDoc::KindSummary, "银行扣收手续费"}, {CCwDoc::KindCredit, "15"},
                 {CCwJzDoc::KindMark, "2"}});
        // The bank's line stays out of the book's balance while it is typed, as after saving.
        EXPECT_EQ(closingShown(bank), closingText(36869.5));
        bank->OnCommand(QoCmd::FileSave);
        bank->OnCloseDocument();
        EXPECT_EQ(column(QStringLiteral("Select DZ From CWBOOK2 Where MRY='银行扣收手续费'")), QStringList{"2"})
            << told.join(u'|').toStdString();
        EXPECT_EQ(column(QStringLiteral("Select DZ From CWBOOK2 Where MRY='用途00002'")), QStringList{"1"});
    }

    // 4. The balances, bank and cash, wherever they are shown.
    const struct {
        const char* cashier;
        const char* ledger;
        double balance;
    } accounts[] = {{"1002", "1002", 36869.5}, {"1001", "1001", 2350}};
    for (const auto& a : accounts) {
        SCOPED_TRACE(a.cashier);
        const QString cashier = QString::fromLatin1(a.cashier);
        const QString ledger = QString::fromLatin1(a.ledger);
        for (const bool external : {false, true}) {
            CCwJzDoc* shown = openRegister(cashier, external);
            ASSERT_NE(shown, nullptr) << told.join(u'|').toStdString();
            EXPECT_EQ(closingShown(shown), closingText(a.balance))
                << "register, external " << external;
            QStringList totals;
            shown->BuildTotalsRow(0, -1, totals);
            EXPECT_DOUBLE_EQ(shown->OpeningAmount() + StrToDouble(totals.value(shown->ColumnOf(CCwDoc::KindDebit, 0)))
                                 - StrToDouble(totals.value(shown->ColumnOf(CCwDoc::KindCredit, 0))),
                             a.balance)
                << "register totals, external " << external;
            shown->OnCloseDocument();
        }
        EXPECT_DOUBLE_EQ(tableBalance(2, cashier), a.balance) << "the cashier's balance table";
        EXPECT_DOUBLE_EQ(tableBalance(1, ledger), a.balance) << "the ledger's balance table";
        bool ok = false;
        EXPECT_DOUBLE_EQ(QueryAccountBalance(&db, 2, true, QStringLiteral("202304"), 1, QString(), ledger, &ok), a.balance)
            << "会计与出纳对账单, cashier side";
        EXPECT_DOUBLE_EQ(QueryAccountBalance(&db, 1, true, QStringLiteral("202304"), 1, QString(), ledger, &ok), a.balance)
            << "会计与出纳对账单, ledger side";
    }
    QString status;
    QString message;
    CompareLinkedBalances(&db, QString(), QStringLiteral("202304"), false, &status, &message);
    EXPECT_EQ(status, QStringLiteral("一致")) << message.toStdString();

    // 5. The adjustment statement: the bank shows the fee taken and the transfer not yet paid;
    // before adjusting, our side is the register's balance, after it both sides agree.
    EXPECT_EQ(adjustmentStatement(QStringLiteral("1002"), QStringLiteral("47635")),
              (QStringList{"36869.5|47635", "36854.5|36854.5"}))
        << told.join(u'|').toStdString();
}

QOLT_ENGINE_SUITE(CashierRoadTest);
