#pragma once

#include <QString>

class CQBkBill;
class CQodbs;
class CYsMoney;

// The roles a fund request bill document is opened in: what its one action button does.
enum QoRequestRole {
    QoRequestQuery = -1,    // 查询
    QoRequestMake = 0,      // 开单
    QoRequestReview = 1,    // 业务审核
    QoRequestPayment = 2,   // 支付核准
    QoRequestLeader = 3,    // 领导审批
    QoRequestAllocate = 4,  // 开拨款单
};

// The form's controls a refusal names.
enum QoRequestFocus {
    QoRequestFocusNone = 0,
    QoRequestFocusNumber = 1012,
    QoRequestFocusPayer = 1013,
    QoRequestFocusPayeeButton = 1014,
    QoRequestFocusPurpose = 1018,
    QoRequestFocusPayee = 1040,
    QoRequestFocusRequested = 1120,
    QoRequestFocusApproved = 1121,
};

// The caption of the action button: "&S." and 保存, the step's word (with "取消\n　" before it
// once the step is signed), or 生成/查询 "\n拨款单".
QString GetRequestActionCaption(int role, const CQBkBill& bill);

// The document's date filter after a save, widened so that the saved bill stays in the list: a
// day other than the bill's becomes its month, any other day or month than the bill's its year.
QString WidenRequestDateFilter(const QString& filter, const CQBkBill& bill);

// What the action button does in the role, for the bill of the unit as the form holds it (T
// set, TT derived here; loaded is the bill as it was loaded, isNew for the row "新单"): the
// checks, then in one transaction the save, the approval step or its cancellation, or the
// generation of the allocation bill, each with its log line. False with the reason in the
// connection (or shown by the check that refused) and focus at the control it names; nothing is
// written then.
bool SaveRequestInRole(CQodbs* db, int role, const QString& unit, bool isNew, CQBkBill& bill, const CQBkBill& loaded,
                       CYsMoney& allocation, int& focus);
