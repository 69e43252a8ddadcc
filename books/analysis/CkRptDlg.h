#pragma once

#include "books/analysis/CwFxDlg.h"

#include <QStringList>

// "打开账务汇总表": the conditions of the summary, balance and distribution tables: those of
// the analysis dialog in mode 0 with the style, the balance direction, the account-class
// leading, the amount columns of the distribution table, the carry-forward flag, the amount
// unit, the table switches and the batch opening. The column group and the batch group never
// offer each other's group, and neither offers a row key.
class CCkRptDlg : public CCwFxDlg {
    Q_OBJECT
public:
    CCkRptDlg(const QString& unit, CQodbs* db, QWidget* parent = nullptr);

    int reportFamily = 0; // 0 summary, 1 balance table, 2 distribution table
    int subKind = 0;
    int carryFlag = -1;
    int amountUnit = 0;
    int deleteEmptyRows = 0;
    int dynamicHead = 0;
    int classLed = 0;
    int batchGroup = -1;
    int batchLevel = -1;
    int includeIntermediate = 0;
    QStringList batchItems;
    int amountKind = 0;
    int directionFlag = 0;
    int accountClassLeading = 0;
    int amountColumnKind = 0;
    int amountDirection = 0;
    int columnGroup = -1;
    int columnLevel = -1;
    int removeEmptyColumns = 0;
    int totalColumn = 0;
    int internalOptions[2] = {-1, 0};
    QString unitText;

    void ChooseAccountColumns() override;
    void DoDataExchange(bool save) override;
    int CheckAndAccept() override;

    void RefreshColumnGroupCombos();
    void OnColumnGroupChanged();
    void RefreshBatchCombos();
    void OnBatchGroupChanged();
    void OnAmountColumnChanged();

    QComboBox* Combo(int id) const;
    QCheckBox* Check(int id) const;
    QWidget* StyleRow() const { return m_styleRow; }
    QWidget* AmountRow() const { return m_amountRow; }
    QWidget* BatchRow() const { return m_batchRow; }

protected:
    void OnInitDialog() override;

private:
    bool unitsExist() const;
    bool accountIsRowKey() const;
    // The group a "%c%s" combo text names, -1 for an empty text.
    static int groupOfText(const QString& text);

    QWidget* m_styleRow = nullptr;
    QWidget* m_amountRow = nullptr;
    QWidget* m_batchRow = nullptr;
    QLabel* m_carryLabel = nullptr;
};
