#pragma once

#include "ledger/tests/VoucherCoreFixture.h"

#include "cashflow/CZwPrjRuler.h"
#include "cashflow/CashFlowGeneration.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/CashFlowLinks.h"
#include "cashflow/CashFlowServices.h"
#include "cashflow/GovDifferPrg.h"
#include "cashflow/RegenerationCommands.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/tests/MessageCapture.h"

#include <functional>

// A link of the class (0 cash, 1 item) on the account text.
inline CCashFlowPrg Link(int linkClass, const QString& item, int f, const QString& account, int hide = 0)
{
    CCashFlowPrg link;
    SetCashFlowLinkAccount(link, account);
    link.GetStr(CCashFlowPrg::ColClass) = QString::number(linkClass);
    link.GetStr(CCashFlowPrg::ColItem) = item;
    link.GetLong(CCashFlowPrg::ColDirection) = f;
    link.GetLong(CCashFlowPrg::ColHide) = hide;
    return link;
}

// A rule from its text form: "5001", "A01", "非A01" parts joined by "×"; "(禁用)" in front
// makes it forbidden.
inline CZwPrjRuler RuleOf(QString text)
{
    CZwPrjRuler r;
    if (text.startsWith(QStringLiteral("(禁用)"))) {
        r.GetLong(CZwPrjRuler::ColUsed) = 0;
        text.remove(0, 4);
    }
    for (QString part : text.split(QStringLiteral("×"))) {
        int complement = 0;
        if (part.startsWith(u'非')) {
            complement = 1;
            part.remove(0, 1);
        }
        int field = 0;
        if (!part.isEmpty() && part.at(0) >= u'A' && part.at(0) <= u'O') {
            field = part.at(0).unicode() - u'A' + 1;
            part.remove(0, 1);
        }
        r.GetStr(CZwPrjRuler::PatternColumn(field)) = part;
        r.GetLong(CZwPrjRuler::ComplementColumn(field)) = complement;
    }
    return r;
}

// A voucher line from its composite account text ("5001\A01").
inline CCwBill LineOf(const QString& key)
{
    CCwBill line;
    line.SetAccountCodes(key);
    return line;
}

// Cash on 1001 and 1002; receipts from 4001 into item 111 with direct payment set, from 2302
// and 1122 into 114; payments of 5001 from item 121.
inline QList<CCashFlowPrg> StandardLinks()
{
    return {Link(0, QString(), 1, QStringLiteral("1001")),
            Link(0, QString(), 1, QStringLiteral("1002")),
            Link(1, QStringLiteral("111"), -1, QStringLiteral("4001"), 1),
            Link(1, QStringLiteral("114"), -1, QStringLiteral("2302")),
            Link(1, QStringLiteral("114"), -1, QStringLiteral("1122")),
            Link(1, QStringLiteral("121"), 1, QStringLiteral("5001"))};
}

// The voucher data file of the ledger's tests with the cash-flow tables, the administrative
// item list and a few more accounts: 4001 财政拨款收入 (class 5), 5001 业务活动费用 with 500101
// (class 6), 2302 应付账款 (class 1), 8201 预算结余 (class 9). Questions are answered with
// `answer` and recorded in `asked`; messages go to `told`. The data file is made by the core
// modules (LedgerCoreFixture.h); CashFlowTest (CashFlowFixture.h) makes it with the product.
class CashFlowCoreTest : public VoucherCoreTest, public MessageCapture {
protected:
    void SetUp() override
    {
        InstallCashFlowTables();
        VoucherCoreTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        account(QStringLiteral("4001"), QString(), -1, 5);
        account(QStringLiteral("5001"), QString(), 1, 6);
        account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 6);
        account(QStringLiteral("2302"), QString(), -1, 1);
        account(QStringLiteral("8201"), QString(), -1, 9);
        ASSERT_TRUE(CCashFlow::InstallDefaultItems(QoCashFlowItems, 1, &db)) << error().toStdString();
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        SetVoucherServices(nullptr);
        VoucherCoreTest::TearDown();
    }
    void storeLink(const CCashFlowPrg& link)
    {
        CCashFlowPrg row(link);
        ASSERT_EQ(CQordsSql::Insert(row, &db, 0), 1) << error().toStdString();
    }
    void storeStandardLinks()
    {
        for (const CCashFlowPrg& link : StandardLinks())
            storeLink(link);
    }
    QStringList storedLinks()
    {
        return rows("Select Prg,KNO,F,PNO,P1 From CashFlowPrg Order By Prg,KNO,PNO,P1,F", 5);
    }

    QStringList storedRules()
    {
        QList<CQords> rows;
        EXPECT_GE(CZwPrjRuler::SelectRules(&db, rows), 0) << error().toStdString();
        QStringList texts;
        for (const CQords& row : rows)
            texts << CZwPrjRuler(row).GetRuleText();
        return texts;
    }

    // Runs an operation that leaves its questions to the caller, answering each with Yes as an
    // operator would, without the message hooks: its last result.
    static int agreeing(const std::function<int(CQoQuestion&)>& operation)
    {
        CQoQuestion question;
        int result = operation(question);
        while (result == 0 && question.IsPending() && question.Answer(QoAnswerYes))
            result = operation(question);
        return result;
    }

    QString templateName() const override { return QStringLiteral("qolt_template_cashflow_core"); }

    // The rows of a query, each row's columns joined by "/".
    QStringList rows(const QString& sql, int columns)
    {
        QList<QStringList> cols(columns);
        if (db.QueryColumns(sql, cols.data(), columns) < 0)
            return {QStringLiteral("<error>")};
        QStringList out;
        for (qsizetype r = 0; r < cols.first().size(); ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << cols[c].at(r);
            out << row.join(u'/');
        }
        return out;
    }
};
