#pragma once

#include "controls/lists/QoVrlDlg.h"

#include <QIcon>

class CQobbDocState;
class QTreeWidget;

// Images of an audit result: 580 a relation that fails, 581 one that holds, 610 an item
// without a formula or with a formula that cannot be evaluated.
QIcon AuditResultIcon(int id);

// "报表审核": the audit formulas evaluated against the open sub-table (or the master texts
// without one), one row per item with 正确, 错误, 无公式 or 公式错误. Reads, never writes.
class CQobbCheck : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 738;
    static constexpr int kListId = 1058;

    explicit CQobbCheck(const CQobbDocState& doc, QWidget* parent = nullptr);

    // Fills the list afresh.
    void RunAudit();
    QTreeWidget* List() const { return m_list; }

private:
    const CQobbDocState& m_doc;
    QString m_key;
    QTreeWidget* m_list;
};
