#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

class CQodbs;
class CQoEdit;
class QComboBox;
class QLineEdit;

// One exchange rate of a currency added or changed: the day it applies from, an amount of the
// foreign currency and the amount of the base currency it is worth.
class CCwWbrModifyDlg : public CQoAppDlg {
    Q_OBJECT
public:
    // date: the rate's day when modifying, empty when adding.
    CCwWbrModifyDlg(CQodbs* db, const QString& currency, const QString& date, bool adding, QWidget* parent = nullptr);

    // The day as saved, once OK went through.
    QString SavedDate() const { return m_saved; }
    int CheckAndAccept() override;

    CQoEdit* YearEdit() const { return m_year; }
    CQoEdit* MonthEdit() const { return m_month; }
    CQoEdit* DayEdit() const { return m_day; }
    CQoEdit* ForeignEdit() const { return m_foreign; }
    CQoEdit* BaseEdit() const { return m_base; }

protected:
    void OnInitDialog() override;

private:
    QString m_currency;
    QString m_date;
    bool m_adding;
    QString m_saved;
    CQoEdit* m_year = nullptr;
    CQoEdit* m_month = nullptr;
    CQoEdit* m_day = nullptr;
    CQoEdit* m_foreign = nullptr;
    CQoEdit* m_base = nullptr;
};

// The rates of one currency, newest first: day, foreign amount, base amount.
class CZwWbrList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CZwWbrList(QWidget* parent = nullptr);

    QString Currency() const { return m_currency; }
    void SetCurrency(const QString& code) { m_currency = code; }
    void Reload() override;
    int IsCmdAllowed(int commandId) override;
    void AddItem() override;
    void OpenItem() override { ModifyItem(); }
    void ModifyItem() override;
    void OnDelete() override;
    // Selects the row of the day (the first row when it is not listed).
    void SelectDate(const QString& date);

private:
    bool mayChange() const;
    QString m_currency;
};

// "外币汇率...": the rates of the currency chosen in the combo, added, changed and deleted.
class CCwWbrDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CCwWbrDlg(CQodbs* db, QWidget* parent = nullptr);

    QComboBox* CurrencyCombo() const { return m_combo; }
    CZwWbrList* List() const { return m_list; }
    QWidget* GetLinkedList() override;
    // The currency of the combo's item; its rates are shown.
    void OnCurrencyChosen();
    // Enter changes the selected rate; the dialog stays open.
    void OnEnterKey() override;

protected:
    void OnInitDialog() override;

private:
    QComboBox* m_combo = nullptr;
    CZwWbrList* m_list = nullptr;
};

// Opens the rates of the open data file's currencies; 1 when the dialog ran.
int RunExchangeRatesDialog(CQodbs* db);
