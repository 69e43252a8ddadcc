#pragma once

#include "ledger/tests/VoucherFixture.h"

#include "foundation/util/QoQuestion.h"
#include "foundation/util/tests/MessageCapture.h"

#include <gtest/gtest.h>

// The operator's rights as a test grants them: every right unless listed in `denied`.
class AccountChecksServices : public CVoucherTestServices {
public:
    using CVoucherTestServices::CVoucherTestServices;
    int CheckModuleRight(int module, int right, bool) override
    {
        asked << QStringLiteral("%1:%2").arg(module).arg(right);
        return denied.contains(right) ? 0 : 1;
    }
    QList<int> denied;
    QStringList asked;
};

// The voucher data file with units 01, 0101 and 02; questions are answered with `answer`
// and recorded in `asked`; messages go to `told`.
class AccountChecksTest : public VoucherTest, public MessageCapture {
protected:
    void SetUp() override
    {
        VoucherTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<AccountChecksServices>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        unit(QStringLiteral("01"), QStringLiteral("一处"));
        unit(QStringLiteral("0101"), QStringLiteral("一处一科"));
        unit(QStringLiteral("02"), QStringLiteral("二处"));
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        VoucherTest::TearDown();
        rights.reset();
    }
    // An account of the chart kept by one unit.
    void unitAccount(const QString& unitCode, const QString& code, int nTab = QoAccountLedger)
    {
        CQoPrj a(code, QString(), QStringLiteral("科目") + code, 1, 0, QString(), QString());
        a.SetUnit(unitCode);
        ASSERT_EQ(CQordsSql::Insert(a, &db, nTab), 1) << error().toStdString();
    }
    // The rows of a query, each row's columns joined by "/".
    QStringList rows(const QString& sql, int columns)
    {
        QList<QStringList> cols(columns);
        if (db.QueryColumns(sql, cols.data(), columns) < 0)
            return {QStringLiteral("<error>") + error()};
        QStringList out;
        for (qsizetype r = 0; r < cols.first().size(); ++r) {
            QStringList row;
            for (int c = 0; c < columns; ++c)
                row << cols[c].at(r).trimmed();
            out << row.join(u'/');
        }
        return out;
    }

    std::unique_ptr<AccountChecksServices> rights;
};
