#pragma once

#include "controls/lists/QoTreeCtrl.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;
class CZwppChangeDlg;

// The line (top-level item) and its target accounts (children) of the conversion. Only a
// line with several targets lets the operator choose, and exactly one target stays checked.
class CZwppChangeTree : public CQoTreeCtrl {
    Q_OBJECT
public:
    explicit CZwppChangeTree(CZwppChangeDlg* dlg);
    int CanChangeCheck(QTreeWidgetItem* item, int check) override;

private:
    CZwppChangeDlg* m_dlg;
};

// "预算、财务分录互相转换": a voucher holding only budget lines or only financial lines gets
// every line turned into the other kind through the budget/financial account pairing. A line
// with a single target converts at once; lines with several (or none) are shown in the tree.
class CZwppChangeDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum { IdTree = 1166 };

    CZwppChangeDlg(const QString& unit, CQodbs* db, QWidget* parent = nullptr);

    // The voucher's lines, set by the caller before Run.
    QList<CQords> m_source;
    // One line per source line after Prepare; after OK the converted lines, merged where
    // account and direction are the same.
    QList<CQords> m_converted;
    // Per converted line its target composite texts in pairing order.
    QList<QStringList> m_alternatives;

    // Classifies the lines, loads the pairings, converts every line and, when none needs a
    // choice, asks for consent. 1 to go on; 0 cancelled, with Refused() telling whether it
    // was for a reason left in the connection.
    int PrepareConversion();
    bool Refused() const { return m_refused; }
    bool NeedsChoice() const { return m_needsChoice; }
    bool IsBudgetSource() const { return m_budgetSource; }
    bool IsInitialising() const { return m_initialising; }
    // Prepares, then accepts at once or lets the operator choose in the tree; true with the
    // converted lines after OK. A refusal's reason is shown.
    bool Run();

    int CheckAndAccept() override;
    // The checked alternative of each line with several into its converted line.
    void ApplyChoices();
    // The line of a tree item and, for a target item, its position among the line's targets
    // (-1 for the line item). false for an item of no line.
    bool FindLineItem(QTreeWidgetItem* item, int& line, int& alternative) const;
    CZwppChangeTree* Tree() const { return m_tree; }

protected:
    void OnInitDialog() override;

private:
    void fillTree();
    bool refuse(const QString& message);

    QString m_unit;
    CZwppChangeTree* m_tree = nullptr;
    bool m_budgetSource = false;
    bool m_needsChoice = false;
    bool m_initialising = false;
    bool m_refused = false;
};

// The source line converted through the pairings (ordered by the source side): the last
// pairing whose source side begins the line's codes is the most specific; every earlier one
// with the same source is another target. converted takes the first target in pairing order
// (auxiliary groups the target account carries and the pairing leaves open take the source
// line's codes); alternatives lists every target in pairing order. The number of targets.
int ConvertLineByPairing(CQodbs* db, bool budgetSource, const QList<CQords>& pairings, const CQords& source,
                         CQords& converted, QStringList& alternatives);

// Command 43063 of the voucher window runs this conversion.
void InstallPairingConversion();
