#pragma once

#include "calculator/CaculateChild.h"

#include <QDate>
#include <QString>

// The calculator of the formula lines of transfer templates: the accounting calculator that
// also knows the voucher being generated. jp/pj/p and dp/pd give the debit and credit totals
// of the lines kept so far, pk the parts of the current line's account text and pzt the
// voucher's month and date; every other name is the base's.
class CPzCaculate : public CCaculateChild {
public:
    CPzCaculate();

    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override;
    void CopyContextTo(CCaculate& target) const override;
    std::unique_ptr<CCaculate> NewCalculator() const override;

    // The voucher date; the month text follows it.
    void SetVoucherDate(const QDate& date);
    // Adds a kept line's amount to the total of its side (direction 1 debit, else credit).
    void AddLineAmount(int direction, double amount);

    int year = 0;
    int month = 0;
    int day = 0;
    // "yyyymm" of the voucher.
    QString monthText;
    // The composite account text of the line being computed.
    QString accountText;
    double debitTotal = 0;
    double creditTotal = 0;

private:
    bool callAccountPart(const QString& args, QString& value, int& type);
    bool callVoucherDate(const QString& args, QString& value, int& type);
};
