#pragma once

#include "calculator/LedgerFunctionServices.h"

#include <QMap>

// The ledger's answers to formulas, installed for the scope, for formulas tested without the
// ledger: each account's sum as given, and the questions as asked.
class LedgerFunctionsFake : public CQoLedgerFunctionServices {
public:
    explicit LedgerFunctionsFake(QMap<QString, double> sums) : m_sums(std::move(sums))
    {
        InstallLedgerFunctionServices(this);
    }
    ~LedgerFunctionsFake() override { InstallLedgerFunctionServices(nullptr); }
    LedgerFunctionsFake(const LedgerFunctionsFake&) = delete;
    LedgerFunctionsFake& operator=(const LedgerFunctionsFake&) = delete;

    int SumAmounts(CQodbs*, const QoLedgerQuestion& question, bool, QList<double>& sums) override
    {
        questions << question;
        sums = {m_sums.value(question.codes.account)};
        return 1;
    }

    QList<QoLedgerQuestion> questions;

private:
    QMap<QString, double> m_sums;
};
