#pragma once

#include "cashier/YsMoney.h"
#include "controls/lists/QoVrlDlg.h"

#include <QList>
#include <QString>

class CDshvList;
class CJkGrid;
class CQoEdit;
class QCheckBox;
class QComboBox;
class QLabel;

// Writing out or changing one cheque, receipt or payment document, deposit slip, remittance
// slip or payment-in slip (kinds 1 to 6). One form serves every kind: at opening it hides the
// rows the kind does not use and the layout closes them up, so that a cash cheque shows its
// payment password and payee, a cash deposit slip its note counts, a transfer deposit slip its
// deposited bill and a payment-in slip its payment items. OK checks, saves the bill in one
// transaction and prints it only once the save has been committed.
class CYsBankDlg;

class CXmZpModifyDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum SaveMode { SaveOnly = 0, SaveAndOverlayPrint = 1, SaveAndFullPrint = 2 };

    // mode 1 new, 0 modify; year the list's year filter (empty: any); number empty for a new bill.
    CXmZpModifyDlg(QString* unitCode, CQodbs* db, QWidget* parent, int mode, int kind, int subKind,
                   const QString& year, const QString& number);

    // The bill as the form holds it; after a save, as it was written.
    CYsMoney& Bill() { return m_bill; }
    const CYsMoney& StoredBill() const { return m_stored; }
    // Whether opening failed (the bill is gone) and the form closed as cancelled.
    bool OpenFailed() const { return m_openFailed; }
    QWidget* Ctrl(int id) const;
    CDshvList* NoteList() const { return m_notes; }
    CJkGrid* ItemGrid() const { return m_grid; }

    int CheckAndAccept() override;
    void OnOK() override;
    void OnEnterKey() override;
    bool OnCommand(int commandId) override;

    // The three buttons that save: save only, save and overlay print, save and print in full.
    void OnSave();
    void OnSaveAndPrintAll();
    // A text combo drops down: its list becomes the earlier bills' values beginning with
    // what is typed (1007, 1008, 1012–1014, 1018, 1023).
    void OnDropDown(int ctrlId);
    // 1322 "…": the party account chosen among the unit's fund accounts of the kind's types.
    void OnPickPartyAccount();
    // 1323 "增": a new fund account of those types becomes the party account.
    void OnAddPartyAccount();
    // 1328 "…": the payment-in account picked from the chart.
    void OnPickPaymentAccount();
    // The fund account dialog of the party side: its types, the bill's unit, MNO1 selected.
    void PreparePartyAccountDialog(CYsBankDlg& dlg);

protected:
    void OnInitDialog() override;

private:
    void buildControls();
    void runSave(int saveMode);
    int numberLength() const;
    int partyFields() const;
    void fillOwnAccountCombo();
    void fillPartyAccountCombo();
    void updateCaptions();
    void onSubKindCloseUp();
    void onPartySelChange();
    void onCashCountCheck();
    void onPaymentAccountChanged();
    void afterPartyAccountChosen(const QString& before);
    void takePartyName();
    void fillControls();
    void readControls();
    int refuse(int focusId, const QString& message);
    // The operator's right to operate bills of the kind.
    bool mayOperate() const;

    int m_mode;
    int m_saveMode = SaveAndOverlayPrint;
    bool m_openFailed = false;
    QString m_year;
    CYsMoney m_stored;
    CYsMoney m_bill;

    QComboBox* m_subKind = nullptr;
    CQoEdit* m_number = nullptr;
    CQoEdit* m_password = nullptr;
    QComboBox* m_own = nullptr;
    QComboBox* m_party = nullptr;
    QComboBox* m_payee = nullptr;
    QComboBox* m_summary = nullptr;
    CQoEdit* m_amount = nullptr;
    QCheckBox* m_countCheck = nullptr;
    CDshvList* m_notes = nullptr;
    QComboBox* m_paymentAccount = nullptr;
    CQoEdit* m_paymentName = nullptr;
    CJkGrid* m_grid = nullptr;
    QComboBox* m_depositKind = nullptr;
    CQoEdit* m_depositCount = nullptr;
    CQoEdit* m_depositNumber = nullptr;
    QComboBox* m_info[3] = {};
    QLabel* m_ownLabel = nullptr;
    QLabel* m_partyLabel = nullptr;
    QLabel* m_summaryLabel = nullptr;
};
