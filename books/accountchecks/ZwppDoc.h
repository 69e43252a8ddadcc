#pragma once

#include "cashflow/CZwpp.h"
#include "controls/lists/QoListView.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/VrlDoc.h"

#include <QList>
#include <QPointer>

class CQoEdit;
class QLineEdit;

// "预算、财务科目关联表": which budget account goes with which financial account. The list
// shows one half of each pairing on the left as the operator chooses (kept between openings).
class CZwppDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 114;
    enum { CmdExtract = 43044, CmdSwap = 43063 };

    // 1: the budget half on the left; 0: the financial half.
    int budgetFirst = 1;

    void InitDefaults() override;
    // Opens only on a chart that holds budget accounts.
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
};

class CZwppView : public CQoListView {
    Q_OBJECT
public:
    explicit CZwppView(CZwppDoc* doc, QWidget* parent = nullptr);

    Q_INVOKABLE void OnInitialUpdate();
    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    void GetIconIds(QList<unsigned>& ids) override { ids << 597; }
    int GetClipboardFormat() override { return 599; }
    int IsCmdAllowed(int commandId) override;
    int GetRegName(int& id, QString& title) override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    bool RunCommand(int commandId) override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;

    // Each line "budget<TAB>financial" saved as a new pairing in a transaction of its own.
    void PasteRows(const QStringList& lines);
    void OnExtract();
    void OnSwapColumns();
    CZwpp GetPairingOfItem(int item) const;
    // Selects (adding to the selection) the item of the pairing; its index, -1 when none.
    int SelectPairing(const CZwpp& pairing);

private:
    int budgetColumn() const;
    int financialColumn() const { return 2 - budgetColumn(); }
    // Saves each pairing as new, each in its own transaction; the saved ones in saved. false
    // when a transaction could not begin (the run stopped there).
    bool saveEach(const QList<CZwpp>& pairings, QList<CZwpp>& saved);
    void refillSelecting(const QList<CZwpp>& pairings);

    QPointer<CZwppDoc> m_doc;
};

// The dialog 929: a pairing's budget and financial composite account texts.
class CZwppDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 929;
    enum { IdBudget = 1124, IdBudgetName = 1125, IdFinancial = 1126, IdFinancialName = 1127, IdPickBudget = 1128,
           IdPickFinancial = 1304 };

    CZwppDlg(const QString& unit, CQodbs* db, bool addMode, const CZwpp& pairing, QWidget* parent = nullptr);

    CQoEdit* BudgetEdit() const { return m_budget; }
    CQoEdit* FinancialEdit() const { return m_financial; }
    QLineEdit* BudgetName() const { return m_budgetName; }
    const CZwpp& Saved() const { return m_new; }
    int CheckAndAccept() override;

private:
    void refreshName(CQoEdit* edit, QLineEdit* name);

    QString m_unit;
    int m_addMode = 1;
    CZwpp m_old;
    CZwpp m_new;
    CQoEdit* m_budget = nullptr;
    CQoEdit* m_financial = nullptr;
    QLineEdit* m_budgetName = nullptr;
    QLineEdit* m_financialName = nullptr;
};

CQoDocTemplate* MakePairingTableTemplate();
