/*
 * Fills an empty cashier chart from the ledger's cash and bank accounts, after asking the
 * operator. OfferCashierChart first checks that the cashier chart is empty and the ledger has
 * something to offer, then either raises the question or acts on the answer stored in it. It is
 * therefore called again with the same question object once that is answered.
 * CopyCashAndBankAccounts does the writing and selects the accounts afresh.
 */
#include "cashier/CashierChart.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/QoQuestion.h"

namespace {

QString cashAndBankCondition()
{
    return QStringLiteral("Where (") + MakeLikeCondition(QStringLiteral("KNO"), QStringLiteral("1001")) + QStringLiteral(" Or ")
        + MakeLikeCondition(QStringLiteral("KNO"), QStringLiteral("1002")) + QStringLiteral(") Order By KNO");
}

} // namespace

int CopyCashAndBankAccounts(CQodbs* db)
{
    CQoPrj shape;
    QList<CQords> accounts;
    if (CQordsSql::Select(shape, db, QoAccountLedger, cashAndBankCondition(), &accounts) < 0)
        return -1;
    if (accounts.isEmpty())
        return 0;
    // The link is the account's own ledger code, stored trimmed in ColTel before the rows go into
    // the cashier chart.
    for (CQords& account : accounts)
        account.GetStr(CQoPrj::ColTel) = account.GetStr(CQoPrj::ColCode).trimmed();
    CQoTransaction trans(db);
    if (!trans || CQordsSql::InsertRecords(shape, db, QoAccountCashier, accounts) != 1 || !trans.Commit())
        return -1;
    return int(accounts.size());
}

int OfferCashierChart(CQodbs* db, CQoQuestion& question, QString* report)
{
    // The operator's consent to the copy.
    constexpr int kConsentCopy = 1;
    // Sets the text if the caller wants one and passes the result through, so each exit can report
    // and return in one statement.
    const auto tell = [report](const QString& text, int result) {
        if (report)
            *report = text;
        return result;
    };
    if (report)
        report->clear();
    const int cashier = db->CountRecords(CQoPrj().GetTableName(QoAccountCashier), QString(), QString());
    if (cashier != 0)
        return 1;
    const QString setUp = QStringLiteral("请先在“出纳账务 › 设置 › 科目”中设置现金、银行存款等出纳科目，"
                                         "并在“出纳会计科目对应关系表”中与会计科目对应。");
    CQoPrj shape;
    QList<CQords> offered;
    // A failed selection and a ledger without such accounts end alike: the book opens with the
    // advice to set up the chart.
    if (CQordsSql::Select(shape, db, QoAccountLedger, cashAndBankCondition(), &offered) <= 0)
        return tell(QStringLiteral("出纳科目还没有设置。") + setUp, 1);
    if (question.IsDeclined(kConsentCopy))
        return tell(setUp, 1);
    if (!question.IsGranted(kConsentCopy)) {
        QStringList names;
        // At most six accounts are named. With eight, the text lists six, adds 等 and gives the
        // total as 8.
        for (const CQords& a : std::as_const(offered))
            if (names.size() < 6)
                names << a.GetStr(CQoPrj::ColCode).trimmed() + u' ' + a.GetStr(CQoPrj::ColName).trimmed();
        question.Raise(QStringLiteral("出纳科目还没有设置。要把会计科目中的现金、银行存款科目（%1%2，共%3个）复制为出纳科目，并与之对应吗？")
                           .arg(names.join(QStringLiteral("、")), offered.size() > names.size() ? QStringLiteral("等") : QString())
                           .arg(offered.size()),
                       kConsentCopy, QoMsgYesNo, CQoQuestion::DeclineGoesOn);
        return 0;
    }
    if (CopyCashAndBankAccounts(db) < 0)
        return tell(db->GetLastError().isEmpty() ? QStringLiteral("无法复制出纳科目") : db->GetLastError(), 0);
    return 1;
}
