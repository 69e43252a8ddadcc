#pragma once

#include "cashier/BillDetailSums.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/QoDoc.h"

#include <QList>
#include <QString>

class CQoDocTemplate;
class CQoEdit;
class CQords;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "票据明细表": the bills of a kind (and sub-kind) over a period, one line per bill, beside the
// opening value and additions of a linked account for the bill's auxiliary codes, the bill's
// amount, the cumulative amount of the bills so far and what remains.
class CBkMxDoc : public CQoDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 204;
    enum {
        IdYear = 1, IdMonth = 2, IdDay = 3, IdNumber = 4, IdSummary = 5, IdPayee = 6, IdMaker = 7, IdReviewer = 8,
        IdVoucher = 9, IdNote = 10,
        IdOpening = 20, IdAdditions = 21, IdAmount = 22, IdCumulative = 23, IdRemaining = 24,
        IdBlock = 30,    // 30 + 3b: code, name, code and name of block b (付款账户, 收款账户, 科目)
        IdAuxCode = 40,  // 40 + g, 60 + g, 80 + g: code, name, code and name of auxiliary group g
        IdAuxName = 60,
        IdAuxBoth = 80,
    };

    int range = 0;
    QString from;
    QString to;
    int accountType = 1;
    QString account;
    int kind = 1;
    int subKind = -1;

    QString Cell(int row, int identifier) const;
    // The year of the linked account's balances: of the end date's business period.
    QString LinkedYear() const;

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    int IsReadOnly() override { return 1; }
    void QueryRows() override;
    void DefineVariables() override;
    void SetDefaultTitle(CQoFormList& form) override;
    void DefineColumns(CQoFormList& form) override;
    void DefineHeadNotes(CQoFormList& form) override;

private:
    QList<CQords> m_groups;
};

// Dialog 935 "打开票据明细表".
class CBkMxDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum {
        IdUnitLabel = 1052, IdYear = 2004, IdFromMonth = 2008, IdFromDay = 2009, IdRange = 2013, IdToMonth = 2011,
        IdToDay = 2012, IdKind = 1128, IdSubKind = 1129, IdBook = 1124, IdAccount = 1125, IdPick = 1126,
        IdAccountName = 1127,
    };

    CBkMxDlg(QString* unit, CQodbs* db, const CBkMxDoc& doc, QWidget* parent = nullptr);

    int kind = 1;
    int subKind = -1;
    int accountType = 1;
    int range = 0;
    QString from;
    QString to;
    QString account;
    QWidget* Ctrl(int id) const;

    int CheckAndAccept() override;
    void OnKindCloseUp();
    void OnBookCloseUp();

protected:
    void OnInitDialog() override;

private:
    void refreshName();

    QComboBox* m_kind = nullptr;
    QComboBox* m_subKind = nullptr;
    QComboBox* m_book = nullptr;
    CQoEdit* m_account = nullptr;
    QLineEdit* m_name = nullptr;
};

CQoDocTemplate* MakeBillDetailTemplate();
