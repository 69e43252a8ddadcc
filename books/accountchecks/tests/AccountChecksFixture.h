#pragma once

#include "books/accountchecks/tests/AccountChecksCoreFixture.h"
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

// The voucher data file made by the product with units 01, 0101 and 02; questions are answered
// with `answer` and recorded in `asked`; messages go to `told`.
class AccountChecksTest : public AccountChecksUnitsOf<VoucherTest>, public MessageCapture {
protected:
    void SetUp() override
    {
        AccountChecksUnitsOf<VoucherTest>::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<AccountChecksServices>(app.get());
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        captureMessages();
    }
    void TearDown() override
    {
        releaseMessages();
        AccountChecksUnitsOf<VoucherTest>::TearDown();
        rights.reset();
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
