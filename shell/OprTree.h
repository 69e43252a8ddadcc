#pragma once

#include "controls/lists/QoTreeCtrl.h"

#include <QString>
#include <QStringList>

// The function rights of the operator chosen in the operator list, as a check tree: the root
// "功能权限", one item per enabled module, one per right of the module. It shows the rights as
// they are stored: "*" checks everything, an operator without rows holds nothing. Checking or
// unchecking an item grants or revokes that right at once, in a transaction of its own; a
// failed change shows the stored rights again. Copy and paste carry an operator's rights to
// another operator, also of another data file of the same product.
class COprTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit COprTree(QWidget* parent = nullptr);

    // The operators chosen in the list; the tree shows the rights of exactly one, else nothing.
    void SetOperators(const QStringList& codes);
    // The operator whose rights are shown; "" when none is.
    QString OperatorCode() const { return m_codes.size() == 1 ? m_codes.first() : QString(); }
    // Rebuilds the items from the data file.
    void FillRights();
    // The two-digit code of each module item, and for each the two-digit codes of its rights.
    QStringList ModuleCodes() const { return m_moduleCodes; }
    QStringList RightCodes() const { return m_rightCodes; }
    // The right code an item stands for: "" the root, two digits a module, four a right.
    QString ItemRightCode(QTreeWidgetItem* item, QString* name = nullptr) const;

    int GetClipboardFormat() override { return 550; }
    void FillIconIds() override;
    int IsCmdAllowed(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
    void CopyItems(bool cut) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    void OnCheckChanged(QTreeWidgetItem* item, int check) override;
    void FillItems() override { FillRights(); }

private:
    void onExpandChanged(QTreeWidgetItem* item, bool expanded);

    QStringList m_codes;
    QStringList m_moduleCodes;
    QStringList m_rightCodes;
};
