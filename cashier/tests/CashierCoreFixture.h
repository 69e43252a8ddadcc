#pragma once

#include "ledger/tests/VoucherCoreFixture.h"

#include "cashier/BillSave.h"
#include "cashier/CashierServices.h"
#include "cashier/YsMoney.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/MessageSink.h"

#include <memory>

// The bills of the cashier's cases, on the voucher data file of either kind: Base is the core
// fixture (CashierCoreTest below) or the product's (CashierTest, CashierFixture.h).
template <class Base>
class CashierBillsOf : public Base {
protected:
    using Base::db;

    // One line of a bill made by operator 001, dated in the month's 15th.
    static CYsMoney billRow(const QString& unit, int kind, int subKind, const QString& number, const QString& month,
                            double amount)
    {
        CYsMoney row;
        row.SetUnit(unit);
        row.SetInt(CYsMoney::ColKind, kind);
        row.SetInt(CYsMoney::ColSubKind, subKind);
        row.GetStr(CYsMoney::ColNumber) = number;
        row.GetStr(CYsMoney::ColDate) = month + QStringLiteral("15");
        row.GetStr(CYsMoney::ColMonth) = month;
        row.GetStr(CYsMoney::ColSummary) = QStringLiteral("用途") + number;
        row.GetStr(CYsMoney::ColMaker) = QStringLiteral("001");
        row.GetDouble(CYsMoney::ColAmount) = amount;
        return row;
    }
    // Saves the rows as a new bill in a transaction of its own, as the bill document does.
    bool saveBill(QList<CQords> rows, CQodbs* on = nullptr)
    {
        CQodbs* conn = on ? on : &db;
        CQoShowErrors quiet(conn, false);
        CQoTransaction trans(conn);
        CYsMoney bill;
        return trans && bill.InsertNewBillRows(conn, rows) && trans.Commit();
    }
    // Saves a new cheque or slip of the unit as the bill form does, in a transaction of its own;
    // the bill receives what was written.
    bool saveChequeOrSlip(CYsMoney& bill, QoBillSaveResult* result = nullptr)
    {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        QList<CQords> items;
        QoBillSaveResult saved;
        const bool ok = trans && SaveChequeOrSlip(&db, bill.GetUnit(), bill, nullptr, items, saved) && trans.Commit();
        if (result)
            *result = saved;
        return ok;
    }
    // "unit kind sub-kind number amount" of every bill row, in key order.
    QStringList billRows(const QString& where = QString())
    {
        QStringList cols[5];
        db.QueryColumns(QStringLiteral("Select HDO,LB,Fs,DH,MY From YsMoney %1 Order By HDO,LB,Fs,DH,RN").arg(where), cols, 5);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(cols[0].at(i).trimmed(), cols[1].at(i), cols[2].at(i), cols[3].at(i).trimmed())
                       .arg(cols[4].at(i).toDouble());
        return out;
    }
};

// The operator 001 of the core cases, with every right but the one a case takes away.
class CCashierCoreRights : public CVoucherCoreServices {
public:
    int CheckModuleRight(int module, int right, bool) override
    {
        return module == deniedModule && right == deniedRight ? 0 : 1;
    }
    int deniedModule = -1;
    int deniedRight = -1;
};

// The voucher data file of VoucherCoreTest (2023, months closed to 202212) with the cashier's
// services installed and its tables made by the core modules: the bill book, fund accounts,
// banks and fund requests exist and the cashier's hooks answer. Operator 001, signed in, has
// every right (`rights`); messages go to `told`. CashierTest (CashierFixture.h) is the same data
// file made by the product, with the cashier's windows.
class CashierCoreTest : public CashierBillsOf<VoucherCoreTest> {
protected:
    void SetUp() override
    {
        InstallCashierServices();
        CashierBillsOf<VoucherCoreTest>::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        rights = std::make_unique<CCashierCoreRights>();
        rights->opr.SetCode(QStringLiteral("001"));
        SetQoListServices(rights.get());
        SetQosetServices(rights.get());
        SignInToApplication();
        previousMessage = SetQoMessageHandler([this](QoMsgKind, const QString& text) { told << text; });
    }
    void TearDown() override
    {
        SetQoMessageHandler(previousMessage);
        CashierBillsOf<VoucherCoreTest>::TearDown();
        UninstallCashierServices();
        rights.reset();
    }
    QString templateName() const override { return QStringLiteral("qolt_template_cashier_core"); }

    std::unique_ptr<CCashierCoreRights> rights;
    QoMessageHandler previousMessage;
    QStringList told;
};
