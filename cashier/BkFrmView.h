#pragma once

#include "views/VrlCardView.h"

#include <QPointer>

class CBkDoc;
class CQoEdit;
class CQoWordCB;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The right pane of the allocation bill document (796): the bank voucher of the current bill
// with its entry controls laid over the cells that hold the bill's own values, the counter
// account below it, and the buttons that save ("确认(&S)"), save and review ("审核(&F)"),
// cancel ("取消(&X)") and print the reviewed bill onto its bank form ("套打凭证(&P)").
class CBkFrmView : public CVrlCardFrmView {
    Q_OBJECT
public:
    static constexpr int kFormId = 796;
    enum {
        IdYear = 1006,
        IdYearLabel = 1007,
        IdMonth = 1008,
        IdMonthLabel = 1009,
        IdDay = 1010,
        IdDayLabel = 1011,
        IdNumber = 1012,
        IdPayer = 1013,
        IdPurpose = 1018,
        IdCounterBook = 1025,
        IdAuxGroup = 1026,
        IdPayee = 1040,
        IdAmount = 1041,
        IdPrint = 1044,
        IdCounterAccount = 1045,
        IdPickCounter = 1046,
        IdCounterName = 1048,
        IdSave = 1,
        IdCancel = 2,
        IdReview = 4,
    };

    explicit CBkFrmView(CBkDoc* doc, QWidget* parent = nullptr);

    CBkDoc* Doc() const { return m_doc; }
    QWidget* Ctrl(int id) const;

    Q_INVOKABLE void OnInitialUpdate() override;
    void OnUpdate() override;
    // 1 takes the controls into the bill, 0 shows the bill in the controls.
    void UpdateForm(int toBill);
    // Sets the controls' states; 1 when the bill cannot be edited here.
    int UpdateControlStates();
    bool HasUnsavedChanges();
    // The bill again from the document: the maker, the accounts and the card, the states.
    void Refresh();
    // The list is enabled only while the form holds no unsaved changes.
    void UpdateListState() override;
    void OnOkCommand() override;
    void OnCancelCommand() override;

    // 确认(&S) (review false) and 审核(&F) (review true); true when the bill was saved.
    bool SaveBill(bool review);
    void OnFieldChanged();
    void OnAccountChanged(int side);
    void OnChoosePayee();
    void OnCounterAccountChanged();
    void OnPickCounterAccount();

protected:
    bool OnViewCommand(int commandId) override;
    // Enter takes the controls into the bill and moves on, saving on "确认(&S)".
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void placeControls();
    void showError(const QString& text, int focus);
    // The bill's card again, the read-only state, a repaint.
    void rebuildCard();

    QPointer<CBkDoc> m_doc;
    CQoEdit* m_year = nullptr;
    CQoEdit* m_month = nullptr;
    CQoEdit* m_day = nullptr;
    CQoEdit* m_number = nullptr;
    CQoEdit* m_amount = nullptr;
    QComboBox* m_payer = nullptr;
    QPushButton* m_payee = nullptr;
    CQoWordCB* m_purpose = nullptr;
    QComboBox* m_auxGroup = nullptr;
    QComboBox* m_counterBook = nullptr;
    CQoEdit* m_counter = nullptr;
    QPushButton* m_pickCounter = nullptr;
    QPlainTextEdit* m_counterName = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_review = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_showing = false;
};
