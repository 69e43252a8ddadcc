#pragma once

#include "budget/IndicatorCheck.h"
#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

#include <QList>

class CCwDoc;
class QLineEdit;

// The rows of the indicator balance: nothing to add, change or delete; open (Enter, the
// double-click) chooses the row when the dialog is in choose mode.
class CYzYeList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CYzYeList(QWidget* parent = nullptr);

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void GetIconIds(QList<unsigned>& ids) override;
    int GetRegName(int& id, QString& title) override;
    void OpenItem() override;
};

// "预算指标余额表": how much indicator the budget account that controls a ledger line has
// left, per unit and combination of common auxiliary codes. In choose mode OK takes the one
// selected row; otherwise the dialog only shows (Cancel closes it).
class CYzYeDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    // book: the module of the calling document (1 accounting, 2 cashier, 5 indicators); it is
    // the account type of the line's account and the book the used amounts come from. A
    // stored document gives its header with the stored month and number.
    CYzYeDlg(QString* unitCode, CQodbs* db, int book, bool choose, const CCwBill& line, bool isNew,
             const CCwBill* header, QWidget* parent = nullptr);

    // The link, then the dialog; a line whose link cannot be resolved shows the reason and
    // opens nothing (Rejected).
    int DoModal();

    // The link of the line, its accounts shown and the columns made; false with the reason
    // shown.
    virtual bool LoadLink();
    // The balance rows into the list; a failed query shows its error and leaves it empty.
    virtual void FillBalances();

    int CheckAndAccept() override;
    int GetRectValueName(QString* out) override;

    bool IsChooseMode() const { return m_choose; }
    int ChosenRow() const { return m_chosen; }
    const QList<CCwBill>& Rows() const { return m_rows; }
    CYzYeList* List() const { return m_list; }

protected:
    void OnInitDialog() override;

private:
    int m_book;
    bool m_choose;
    CCwBill m_line;
    bool m_isNew;
    CCwBill m_header;
    QoIndicatorLink m_link;
    bool m_linked = false;
    QList<CQords> m_groups;
    QList<CCwBill> m_rows;
    int m_chosen = -1;
    QLineEdit* m_controlling = nullptr;
    QLineEdit* m_controlled = nullptr;
    CYzYeList* m_list = nullptr;
};

// Opens the dialog for a line of the document (the hook of the accounting views' command
// 43034); true with the chosen row's unit and codes when the operator chose one.
bool ShowIndicatorBalance(CCwDoc* doc, bool choose, const CCwBill& line, CCwBill& chosen, QWidget* parent);
