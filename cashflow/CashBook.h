#pragma once

#include "accounts/CCwPrjDlg.h"
#include "books/accountbook/CwBookDoc.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;

// The chart tree of the cash book: only the accounts of cash and cash equivalents (the class-0
// cash-flow links), their parents and their sub-accounts, under a root " 现金" that stands for
// all of them and may be opened itself.
class CZwDeshBookTree : public CCwPrjTree {
public:
    void FillItems() override;
    int IsCmdAllowed(int commandId) override;
    // Keeps the rows whose code begins a cash account's code or begins with one; a failed
    // read of the links keeps none.
    static void FilterRows(CQodbs* db, QList<CQords>& rows);

protected:
    void OnRowsFetched(QList<CQords>& rows) override;
};

// "打开现金收支明细账": the account (one cash account, or the root for all of them), the unit,
// the period and the options of the cash book (form 0) or of its analysis table (form 1).
class CZwDeshBookDlg : public CQosetDlg {
    Q_OBJECT
public:
    enum { IdAuxBook = 1180, IdUnreviewed = 1126, IdCounterpart = 1130, IdLevelLabel = 1050, IdLevel = 1051 };

    CZwDeshBookDlg(QWidget* parent, CQodbs* db, const QString& code, int form = 0);

    // What the document hands over and takes back.
    QString m_code;              // one account, or every cash account joined by ";"
    bool m_auxBook = false;      // 辅助账
    bool m_withUnreviewed = false;
    int m_counterpartMode = 0;   // 6: a column (or row) per counterpart account
    int m_counterpartLevel = -1; // 1-4, -1 none
    int Form() const { return m_form; }

    CZwDeshBookTree* CashTree() const { return m_cashTree; }
    QCheckBox* AuxBookBox() const { return m_auxBox; }
    QCheckBox* UnreviewedBox() const { return m_unreviewedBox; }
    QCheckBox* CounterpartBox() const { return m_counterpartBox; }
    QComboBox* LevelCombo() const { return m_levelCombo; }
    QLabel* LevelLabel() const { return m_levelLabel; }

    // The level combo is enabled with the counterpart box.
    void OnCounterpartCheck();
    int CheckAndAccept() override;

protected:
    void OnInitDialog() override;

private:
    void readControls();

    int m_form;
    CZwDeshBookTree* m_cashTree;
    QCheckBox* m_auxBox = nullptr;
    QCheckBox* m_unreviewedBox = nullptr;
    QCheckBox* m_counterpartBox = nullptr;
    QLabel* m_levelLabel = nullptr;
    QComboBox* m_levelCombo = nullptr;
};

// 现金收支明细账 (form 111): the account book on the cash accounts, whose conditions come from
// the cash book dialog.
class CZwDeshBookDoc : public CCwBookDoc {
public:
    int AskConditions(int openMode) override;
};

// Registers forms 111 (the cash book) and 138 (its analysis table) with the accounting module.
void InstallCashBooks();
