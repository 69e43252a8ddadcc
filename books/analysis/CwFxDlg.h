#pragma once

#include "books/analysis/CkCaculate.h"
#include "controls/lists/QoVrlDlg.h"
#include "ledger/CCwBill.h"

#include <QList>
#include <QString>

#include <array>

class CQoEdit;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// "财务分析": the conditions of the analysis documents: unit, report period, allowed and
// excluded codes, the row keys with their levels and whether unreviewed vouchers count. Mode 0
// serves the analysis tables (the base of CCkRptDlg); mode 1 the interest calculation (rate
// kind, debit and credit rates in per mille, day-count method); modes 2 and 3 the fund
// turnover and the ageing analysis (a range of days). The document fills the fields before the
// dialog runs and reads them back after OK.
class CCwFxDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    CCwFxDlg(const QString& unit, CQodbs* db, int templateId = 808, QWidget* parent = nullptr);

    QString title;
    int mode = 0;
    int bookKind = 1;
    int rangeAllowed = 1;
    QList<CQords> groups; // 0-14 the auxiliary groups, 15 科目, 16 单位; in use when coded
    int groupCount = 0;
    CCwBill filters[2];   // [0] allowed, [1] excluded codes
    int includeUnreviewed = 0;
    std::array<int, kCkRowKeys> rowKeys;
    std::array<int, kCkRowKeys> keyLevels;
    int dayCountMethod = 0; // 0 实月法, 1 等月法
    int rateKind = 0;       // 0 日利率, 1 月利率, 2 年利率
    QString rateTexts[2];
    double rates[2] = {0, 0};
    QString dayLimits[2];

    // Button 1053: the row keys and levels through the account-column chooser.
    virtual void ChooseAccountColumns();
    // Buttons 1058 (0, allowed) and 1062 (1, excluded): a filter record through the code filter.
    void PickAccountFilter(int which);
    // Combo 1000 closed: the rates converted to the new kind (a month is 30 days, a year 12 months).
    void OnRateKindChanged();
    // The items of a group combo ("%c%s"): the groups in use that are neither row keys nor the
    // excluded group, an empty item first with withEmpty; selects the group, else falls back to
    // none (withEmpty) or the account.
    void FillGroupCombo(QComboBox* combo, int& group, int excluded, bool withEmpty) const;
    bool IsGroupInUse(int g) const;
    // The row keys as text: "科目(2),单位".
    QString DescribeRowKeys() const;
    // The composite text of a filter record.
    static QString FilterText(const CCwBill& filter);

    // Fields to controls (save false) or back.
    virtual void DoDataExchange(bool save);
    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;

    QLineEdit* AllowedEdit() const { return m_allowedEdit; }
    QLineEdit* ExcludedEdit() const { return m_excludedEdit; }
    QLineEdit* ColumnsEdit() const { return m_columnsEdit; }
    QCheckBox* UnreviewedBox() const { return m_unreviewedBox; }
    QCheckBox* RangeBox() const { return m_rangeBox; }
    QComboBox* RateKindCombo() const { return m_rateKindCombo; }
    QComboBox* DayCountCombo() const { return m_dayCountCombo; }
    CQoEdit* RateEdit(int i) const { return m_rateEdits[i]; }
    CQoEdit* DayEdit(int i) const { return m_dayEdits[i]; }
    QLabel* PeriodLabel() const { return m_periodLabel; }
    QLabel* DayLabel() const { return m_dayLabel; }
    QWidget* RateRow() const { return m_rateRow; }
    QWidget* DayCountRow() const { return m_dayCountRow; }
    QWidget* DayRow() const { return m_dayRow; }

protected:
    void OnInitDialog() override;
    // A row of the dialog, inserted before the buttons.
    QWidget* AddRow(QBoxLayout*& row);

    QVBoxLayout* m_box = nullptr;
    QString m_givenUnit;

private:
    QWidget* codeRow(const QString& caption, int labelId, int editId, int buttonId, QLineEdit*& edit);

    QWidget* m_unitRow = nullptr;
    QWidget* m_rateRow = nullptr;
    QWidget* m_dayCountRow = nullptr;
    QWidget* m_dayRow = nullptr;
    QWidget* m_checkRow = nullptr;
    QWidget* m_buttonRow = nullptr;
    QLabel* m_periodLabel = nullptr;
    QLabel* m_dayLabel = nullptr;
    QLineEdit* m_allowedEdit = nullptr;
    QLineEdit* m_excludedEdit = nullptr;
    QLineEdit* m_columnsEdit = nullptr;
    QCheckBox* m_unreviewedBox = nullptr;
    QCheckBox* m_rangeBox = nullptr;
    QComboBox* m_rateKindCombo = nullptr;
    QComboBox* m_dayCountCombo = nullptr;
    CQoEdit* m_rateEdits[2] = {nullptr, nullptr};
    CQoEdit* m_dayEdits[2] = {nullptr, nullptr};
};
