#pragma once

#include "budget/ZbPageSet.h"
#include "controls/lists/QoVrlDlg.h"

class CQodbs;
class CQoEdit;
class QCheckBox;
class QComboBox;

// "指标文书页面设置": the page settings of the printed indicator notice of the data file. OK
// stores them in one transaction with a log line, for an operator who holds the right.
class CZbPageSetupDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CZbPageSetupDlg(CQodbs* db, QWidget* parent = nullptr);

    const CZbPageSet& Settings() const { return m_set; }
    // Font k (文号, 标题, 单位, 正文, 落款, 附注) and its colour, chosen by the operator.
    void EditFont(int k);
    int CheckAndAccept() override;

    // The paper width and length a typed text gives: the leading number, then the next
    // number after it; false when the text does not begin with a number.
    static bool ParsePaper(const QString& text, int& width, int& length);

protected:
    void OnInitDialog() override;

private:
    void showValues();
    void readValues();
    void followYearBox();

    CZbPageSet m_set;
    QComboBox* m_paper = nullptr;
    CQoEdit* m_spacing = nullptr;
    CQoEdit* m_top = nullptr;
    CQoEdit* m_left = nullptr;
    CQoEdit* m_right = nullptr;
    CQoEdit* m_bottom = nullptr;
    CQoEdit* m_numberLine = nullptr;
    CQoEdit* m_titleLine = nullptr;
    CQoEdit* m_blankLines = nullptr;
    CQoEdit* m_noteLines = nullptr;
    QCheckBox* m_signer = nullptr;
    QCheckBox* m_unitAtEnd = nullptr;
    QCheckBox* m_yearInNumber = nullptr;
    QComboBox* m_align = nullptr;
    QComboBox* m_bracket = nullptr;
    QComboBox* m_lineWidth = nullptr;
};

// The function tree's item "指标文书打印页面设置": the dialog on the connection, modal.
int RunZbPageSetupDialog(CQodbs* db);
