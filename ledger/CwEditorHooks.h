#pragma once

#include "foundation/records/CQords.h"

#include <QList>

#include <functional>

class CCwBill;
class CCwDoc;
class CQodbs;
class QWidget;

// The editors of the cash-flow and budget-indicator subsystems that the accounting views open.
// Those subsystems sit above the ledger and install their editors when they come; until then a
// field stays empty, and the command that needs it stays disabled (or, for the entry rules,
// every account passes).
struct QoCwEditorHooks {
    // 43036 and 43047: the per-voucher editor of cash-flow items (kind 0) or of budget-surplus
    // differences (kind 1) over the voucher's lines; it fills the document's records. True when
    // the operator accepted.
    std::function<bool(CCwDoc* doc, int kind, const QList<CQords>& lines, QWidget* parent)> voucherFlowEditor;
    // 43063: the voucher's budget lines turned into financial lines or back; true with the
    // converted lines when the operator confirmed.
    std::function<bool(CQodbs* db, const QList<CQords>& lines, QList<CQords>& converted, QWidget* parent)>
        convertBudgetLines;
    // 43034: the indicator balance dialog for the line; true with the chosen indicator line
    // (its account and auxiliary codes) when it closed with OK.
    std::function<bool(CCwDoc* doc, bool editable, const CCwBill& line, CCwBill& chosen, QWidget* parent)>
        indicatorBalance;
    // Removes from the candidates of a completion list those the document's entry rules do
    // not allow for the line as typed so far: group -1 lists main accounts, 0-14 the subjects
    // of that auxiliary group.
    std::function<void(CCwDoc* doc, const CQords& line, int group, QList<CQords>& candidates)> matchEntryRules;
};

// Installs the hooks and returns the ones they replace.
QoCwEditorHooks SetCwEditorHooks(QoCwEditorHooks hooks);
const QoCwEditorHooks& CwEditorHooks();
