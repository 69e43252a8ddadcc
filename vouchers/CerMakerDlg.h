#pragma once

#include "controls/lists/QoVrlDlg.h"
#include "ledger/CCwBill.h"
#include "vouchers/VoucherGeneration.h"

#include <QList>
#include <QString>

#include <functional>

class CQoEdit;
class QComboBox;
class QGridLayout;
class QLayout;
class QLabel;

// "凭证生成器": the frame of the dialogs that turn business data into one accounting voucher
// (book 1) or into rows of the cashier book (book 2). The operator picks the unit, the date,
// the voucher number, the attachments and the cashier; OK runs the generation
// (CQoVoucherGeneration): it reads the header, lets the subclass collect its lines, normalises
// and checks them, saves them and lets the subclass link its data back, all in one
// transaction. A subclass supplies only the lines and the link.
class CCerMakerDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    enum {
        IdDateLabel = 1190,
        IdYear = 1001,
        IdMonth = 1002,
        IdDay = 1003,
        IdNumberLabel = 1191,
        IdLetters = 1196,
        IdSequence = 1004,
        IdMaxNumber = 1006,
        IdAttachLabel = 1192,
        IdAttachments = 1005,
        IdCashierLabel = 1193,
        IdCashier = 1197,
        IdEntryLabel = 1194,
        IdEntryType = 1180,
    };

    // unitCode: the caller's unit, or null for the unit the dialog remembers.
    CCerMakerDlg(int book, QString* unitCode, CQodbs* db, QWidget* parent = nullptr);

    int Book() const { return m_book; }
    CCwBill& Header() { return m_generation.Header(); }
    QList<CQords>& Lines() { return m_generation.Lines(); }
    // How many lines the last successful run saved (0 when it made none).
    int SavedLineCount() const { return m_savedLines; }
    QWidget* Ctrl(int id) const;

    // Same-account lines are combined (on by default).
    bool mergeLines = true;
    // The entry checks run (on by default).
    bool checkLines = true;
    // A subclass clears it in its constructor when its data cannot be booked.
    bool okEnabled = true;

    // The run's steps (the rest are CQoVoucherGeneration's); each false leaves its reason in
    // the connection.
    virtual bool ReadVoucherHeader();
    virtual void OpenResult();
    // The subclass's lines and its link back; the base has neither.
    virtual bool CollectSourceLines() { return true; }
    virtual bool AfterVouchersSaved(int lineCount);

    // Button 1006: the next free number of the chosen class in the month of the typed date.
    void OnMaxNumber();
    int CheckAndAccept() override;
    bool OnCommand(int commandId) override;

    // Tests stop the run at a named step ("saved": after the save, before the link back).
    using StepHook = CQoVoucherGeneration::StepHook;
    static StepHook SetStepHook(StepHook hook) { return CQoVoucherGeneration::SetStepHook(std::move(hook)); }

protected:
    void OnInitDialog() override;
    // Run at the end of the initialisation; the base does nothing.
    virtual void InitMaker() {}
    // A row of the subclass's own below the base's rows, above the buttons.
    void AddMakerRow(QWidget* label, QLayout* field);

private:
    // The next number into the number controls; tell shows why none can be had.
    void proposeNumber(bool tell);
    QString letters() const;

    int m_book;
    CQodbs* m_conn;
    QGridLayout* m_grid = nullptr;
    QLayout* m_buttons = nullptr;
    int m_buttonRow = 0;
    CQoVoucherGeneration m_generation;
    int m_savedLines = 0;
};
