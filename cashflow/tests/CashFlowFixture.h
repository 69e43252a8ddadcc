#pragma once

#include "cashflow/AccountRuleHooks.h"
#include "cashflow/CZwPrjRuler.h"
#include "ledger/tests/LedgerFixture.h"

// The ledger's data file with the cash-flow subsystem's tables as well.
class CashFlowTest : public LedgerTest {
protected:
    void SetUp() override
    {
        InstallAccountRules();
        LedgerTest::SetUp();
    }
    QString serverDatabase() override
    {
        return ServerDatabaseWithTables(*app, QStringLiteral("qolt_template_cashflow"));
    }

public:
    // A rule from its text form: "5001", "A01", "非A01" parts joined by "×"; "(禁用)" in front
    // makes it forbidden.
    static CZwPrjRuler rule(QString text)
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
    static CCwBill entry(const QString& key)
    {
        CCwBill line;
        line.SetAccountCodes(key);
        return line;
    }

protected:
    QStringList storedRules()
    {
        QList<CQords> rows;
        EXPECT_GE(CZwPrjRuler::SelectRules(&db, rows), 0) << db.GetLastError().toStdString();
        QStringList texts;
        for (const CQords& row : rows)
            texts << CZwPrjRuler(row).GetRuleText();
        return texts;
    }
};
