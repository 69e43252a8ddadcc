#pragma once

#include "views/QoPrint.h"

// The bank forms of allocation bills: one template per allocation method of the payee account
// (9601 拨款单, 9602 信汇单, 9603 电汇单, 9604 转账单) with its paper and default fields.
class CBkPrint : public CQoPrint {
public:
    // The first template key of the four; the allocation method of the payee account is added.
    static constexpr int kFirstList = 9601;

    // list -1 serves the layout editor, which chooses the template itself.
    explicit CBkPrint(CQodbs* db, int list = -1) : CQoPrint(db, list) {}

    int GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers) override;
    // 9601 also offers the code, name and full name of every auxiliary group for placing.
    int GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers) override;
    // The cashier module's rights and log: the fund request right 29, task 26.
    int GetLogType() override { return 2; }
    QString GetKindCode(QString& code) override;
    int GetLogTask() override { return 26; }
};
