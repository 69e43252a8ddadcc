#pragma once

#include "views/QoPrint.h"

class CQBkBill;

// The bank form of fund request bills (template 9600 拨款申请单): its paper and default fields.
// Overlay prints fill its variables; the layout editor offers the unplaced fields for placing.
class CQBkPrint : public CQoPrint {
public:
    static constexpr int kTemplateKey = 9600;

    // list -1 serves the layout editor, which chooses the template itself.
    explicit CQBkPrint(CQodbs* db, int list = -1) : CQoPrint(db, list) {}

    int GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers) override;
    // The same fields whatever the list.
    int GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers) override;
    // The cashier module's right 50 opens the layout editor; its changes log with task 25.
    int GetLogType() override { return 2; }
    QString GetKindCode(QString& code) override;
    int GetLogTask() override { return 25; }
};

// Prints the fund request bill on its bank form without the printer dialog; only a print the
// printer accepted counts in PR and the log (CQBkBill::CountOverlayPrint). True when printed.
bool OverlayPrintFundRequest(CQodbs* db, const QString& unit, const QString& period, const QString& number);

// The variables of the bill's bank form (template 9600); accumulated is the approved amount with
// the earlier bills' of the same codes.
void SetRequestPrintVariables(CQoPrint& print, const CQBkBill& bill, double accumulated, CQodbs* db);
