#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The vocabulary of the cashier's bills: kinds (column LB of YsMoney) and their sub-kinds (Fs),
// the captions a bill shows for its party, its own account and its summary, and the short
// lists of fund-account types and allocation methods.
//
// Kinds: 0 拨款凭证, 1 支票, 2 收付款单据, 3 现金进账单, 4 转账进账单, 5 汇款单, 6 缴款单.
inline constexpr int kQoBillKindCount = 7;

// The main list (kind negative or above 6) or the sub-kind list of kind 0, 1 or 2 (kinds 3 to
// 6 have none); the count. Both outputs are cleared first.
int BuildBillKindList(int kind, QList<int>& codes, QStringList& captions);
// The main list as "0拨款凭证、1支票、…".
QString GetBillKindUseText();
// The caption of the sub-kind when it is above 0, else the kind's main caption; "" when there
// is none. Sub-kind 0 of cheques gives "支票", sub-kind 1 "转账支票".
QString GetBillKindCaption(int kind, int subKind);

// The short lists: type negative the fund-account types, 0 the allocation methods, 1 现金 and
// 转账, 2 收款 and 付款; any other type is empty. The count; both outputs cleared first.
int BuildShortList(int type, QList<int>& codes, QStringList& captions);
int GetShortListCount(int type);
QString GetShortListUseText(int type);
// "" when the code is not in the list.
QString GetShortListCaption(int type, int code);
// Exact match; -1 when absent.
int FindShortListCode(int type, const QString& caption);

// The captions of a bill's party, of the unit's own account and of the summary.
QString GetBillPartyCaption(int kind, int subKind);
QString GetBillAccountCaption(int kind, int subKind);
QString GetBillSummaryCaption(int kind);
// What names the party: 1 a fund account (MNO1), 2 a name (MNA1), 3 either.
int GetBillPartyFields(int kind);
// +1 when money comes in (kinds 3, 4, 6 and receipts, kind 2 sub-kind 0), else -1.
int GetBillDirection(int kind, int subKind);

// The nine bill templates: kind, sub-kind (-1 for none) and the short caption the cashier book
// shows before a bill's number ("拨", "现支", "转支", "收", "付", "现进", "转进", "汇", "缴").
struct QoBillTemplate {
    int kind = 0;
    int subKind = -1;
    QString caption;
};
QList<QoBillTemplate> GetBillTemplates();
