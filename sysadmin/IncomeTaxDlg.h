#pragma once

#include "codetables/CQosetDlg.h"
#include "codetables/CQosetModifyDlg.h"

class CQodbs;
class CQoEdit;
class QLabel;
class QPushButton;

// Adds or changes one row of the income-tax table: number, description, start and rate; the
// basic deduction (number 0) has an amount and no rate.
class CQoIncomTaxModifyDlg : public CQosetModifyDlg {
    Q_OBJECT
public:
    explicit CQoIncomTaxModifyDlg(CQodbs* db, QWidget* parent = nullptr);

    int LoadItem() override;
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

    CQoEdit* StartEdit() const { return m_start; }
    CQoEdit* RateEdit() const { return m_rate; }

private:
    QLabel* m_startLabel = nullptr;
    CQoEdit* m_start = nullptr;
    QLabel* m_rateLabel = nullptr;
    CQoEdit* m_rate = nullptr;
    QLabel* m_percent = nullptr;
};

// "薪酬所得税税率": the table, kept with right 15 of the management module, and the tax of a
// salary computed while it is typed. Asked for, "&S.送数" closes the dialog with the tax.
class CQoIncomTaxDlg : public CQosetDlg {
    Q_OBJECT
public:
    CQoIncomTaxDlg(CQodbs* db, bool offerSend, QWidget* parent = nullptr);

    void OnAmountChanged();
    // Replaces the table by the default rows after the question.
    void SetDefaults();
    void OnSend();
    void OnViewCommand() override;

    CQoEdit* SalaryEdit() const { return m_salary; }
    CQoEdit* OtherEdit() const { return m_other; }
    CQoEdit* DeductionEdit() const { return m_deduction; }
    CQoEdit* TaxEdit() const { return m_tax; }
    QPushButton* SendButton() const { return m_send; }
    // The tax sent, without separators.
    QString SentText() const { return m_sent; }

protected:
    void OnInitDialog() override;

private:
    bool m_offerSend;
    QString m_sent;
    CQoEdit* m_salary = nullptr;
    CQoEdit* m_deduction = nullptr;
    CQoEdit* m_other = nullptr;
    CQoEdit* m_tax = nullptr;
    QPushButton* m_send = nullptr;
};

// Puts the calculator behind the application's Shift+F12.
void InstallIncomeTaxDialog();
