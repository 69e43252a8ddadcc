#pragma once

#include "cashier/YsMoney.h"

#include <gtest/gtest.h>

// Cheques of April 2023 on the staff account 1122 (group B): 0001 and 0002 for staff 001, 0003
// for staff 002, over a cashier fixture of either kind.
template <class Base>
class BillDetailBillsOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        bill(QStringLiteral("0001"), QStringLiteral("001"), 30);
        bill(QStringLiteral("0002"), QStringLiteral("001"), 20);
        bill(QStringLiteral("0003"), QStringLiteral("002"), 5);
    }
    void bill(const QString& number, const QString& staff, double amount)
    {
        CYsMoney row = this->billRow(QString(), 1, 0, number, QStringLiteral("202304"), amount);
        row.GetStr(CYsMoney::ColDate) = QStringLiteral("202304") + number.right(2);
        row.SetInt(CYsMoney::ColAccountBook, 1);
        row.GetStr(CYsMoney::ColAccount) = QStringLiteral("1122");
        row.GetStr(CYsMoney::ColAux0 + 1) = staff;
        ASSERT_TRUE(this->saveBill({row})) << this->db.GetLastError().toStdString();
    }
};
