#pragma once

#include "budget/CYsZb.h"
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

#include <QString>
#include <QStringList>

class CTreeCombo;
class QCheckBox;
class QComboBox;

// The audit-state filters of the document list, in the order of their check boxes.
enum QoZbAuditState { QoZbCanAudit, QoZbCanCancelAudit, QoZbUnaudited, QoZbAudited, QoZbAuditStateCount };

// The indicator documents of a unit and period, one row per document ("单号", "日期", "文号",
// "摘要", "金额", ["待分金额",] "制作", "审核", "签发"). A document of a unit below the chosen one
// is keyed by its number, "_" and its unit. From it the operator asks for a new document and
// deletes, audits or cancels the audit of the chosen ones, each document in a transaction of
// its own.
class CYsZbList : public CQoListCtrl {
    Q_OBJECT
public:
    enum {
        CmdNew = 43004,
        CmdOpen = 43005,
        CmdModify = 43006,
        CmdDelete = 43007,
        CmdAudit = 43562,
        CmdPrintNotices = 44400,
    };

    explicit CYsZbList(QWidget* parent = nullptr);

    // The filter: HDO unit, TT period (a year, or year and month), KNO budget item (its first
    // two digits the business kind), K0 department, K2 unit, OPR0-OPR2 maker, auditor and
    // signer, WNZ word; DH the chosen keys (";") on return.
    CYsZb filter;
    // The unit the dialog shows: the rows of it and the units below it.
    QString unit;
    bool auditStates[QoZbAuditStateCount] = {};
    bool newRequested = false;
    int unitSelectorMode = 2;
    bool lockItem = false;
    bool lockPeriod = false;
    bool singleChoice = false;
    // Choosing only: no new, delete or audit.
    bool pickMode = false;

    // "Where " and the conditions of the filter; every value escaped.
    QString BuildWhere() const;
    bool ShowsUndistributed() const { return filter.GetBusinessKind() == QStringLiteral("23"); }
    // The keys of the selected rows.
    QStringList SelectedKeys() const;
    void SelectKeys(const QStringList& keys);

    void SetupColumns() override;
    void FillItems() override;
    int GetColumnFormat(int column) override;
    void GetIconIds(QList<unsigned>& ids) override { ids << 558; }
    int IsCmdAllowed(int commandId) override;
    void BuildContextMenu(QMenu* menu) override;
    bool RunCommand(int commandId) override;
    void AddItem() override;
    void OpenItem() override;
    void OnDelete() override;
    // Audits the selected documents, or cancels their audit when all of them are audited.
    void OnAudit();
    // Prints the notices of the selected documents: one printer dialog for all of them.
    void OnPrintNotices();

signals:
    void acceptRequested();

private:
    // Refills the list, selects the keys again and takes the focus.
    void refillWith(const QStringList& keys);
};

// "指标业务目录": the filters of the document list above it and the buttons that open the chosen
// documents, ask for a new one, delete and audit. The opener hands its wishes in through the
// filter record and the list's options and reads the choice back from the same record.
class CYsZbDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CYsZbDlg(CQodbs* db, const CYsZb& filter, QWidget* parent = nullptr);

    CYsZbList* List() const { return m_list; }
    // After OK: HDO the chosen unit; unless a new document was asked for, TT the period and DH
    // the chosen keys.
    const CYsZb& Filter() const { return m_list->filter; }
    QComboBox* Combo(int id) const;
    QCheckBox* Check(int id) const;
    CTreeCombo* Tree(int id) const;

    QWidget* GetLinkedList() override { return m_list; }
    void InitLinkedList() override;
    int CheckAndAccept() override;
    void OnPeriodComboChanged(int comboId) override;
    void RefreshUnitCombo() override;

protected:
    void OnInitDialog() override;

private:
    void fillTrees();
    // The list refilled when the filter changed (always when forced), then focused.
    void refill(const CYsZb& before, bool force = false);

    // The chosen unit (the filter's, until the operator chooses another).
    QString m_unitCode;
    CYsZbList* m_list = nullptr;
    bool m_filling = false;
};
