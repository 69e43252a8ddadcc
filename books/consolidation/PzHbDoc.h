#pragma once

#include "books/consolidation/VoucherCounterpart.h"
#include "controls/lists/QoListCtrl.h"
#include "documents/VrlDoc.h"
#include "ledger/CCwBill.h"
#include "views/AppFormView.h"

#include <QPointer>
#include <QStringList>

class CQoDocTemplate;
class CTreeCombo;
class QComboBox;
class QLabel;

// 内部交易凭证确认: the vouchers of the accounting book for a unit and a period, from which the
// operator marks the selected ones as internal transactions with an external group unit,
// changes that counterpart or cancels the mark.
class CPzHbList : public CQoListCtrl {
    Q_OBJECT
public:
    enum { CmdConfirm = 43029, CmdView = 43044 };
    enum { kRegId = 932 };

    // The filter is the view's: unit, year, month (empty: the whole year), class letters and
    // counterpart code.
    explicit CPzHbList(CPzHbFilter* filter, QWidget* parent = nullptr);

    CPzHbFilter& Filter() const { return *m_filter; }
    // The captions of the columns of the last fill, in order.
    const QStringList& Captions() const { return m_captions; }

    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    int GetColumnFormat(int column) override;
    void GetIconIds(QList<unsigned>& ids) override;
    int GetRegName(int& id, QString& title) override;
    void SetupColumns() override;
    // Reads the vouchers anew, keeping the selected row positions.
    void FillItems() override;
    // Opens the voucher of the first selected row.
    void OpenItem() override;
    bool RunCommand(int commandId) override;

    // The voucher key of a row (HDO, TT, CER and the HB shown); empty for a row outside the list.
    CCwBill GetItemVoucher(int row) const;
    // Marks, changes or cancels the counterpart of the selected vouchers.
    void OnConfirmInternal();

    // The indexes of the selected rows, in list order.
    QList<int> SelectedRows() const;

private:
    // The text of the row's cell under the caption; empty without that column.
    QString cell(int row, const QString& caption) const;
    bool showsUnit() const;

    CPzHbFilter* m_filter;
    QStringList m_captions;
};

class CPzHbDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 119;
    enum { kConditionCount = 5 };

    // Refuses to open while no external group unit is kept.
    int AskConditions(int openMode) override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    // Year, month, class letters, counterpart and the selected rows from the view.
    void SaveConditions() override;
};

// Form 932: period, class, unit and counterpart above the voucher list.
class CPzHbView : public CAppFormView {
    Q_OBJECT
public:
    static constexpr int kFormId = 932;
    enum { IdList = 1000, IdClassLabel = 1100, IdClass = 1002, IdUnitLabel = 2000, IdCounterpartLabel = 2002,
           IdCounterpart = 2003 };

    explicit CPzHbView(CPzHbDoc* doc, QWidget* parent = nullptr);
    ~CPzHbView() override;

    CPzHbList* List() const { return m_list; }
    CPzHbFilter& Filter() { return m_filter; }

    Q_INVOKABLE void OnInitialUpdate() override;
    void OnPeriodComboChanged(int comboId) override;
    void OnUnitChanged() override;
    void OnCounterpartCloseUp();
    void OnClassCloseUp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool OnViewCommand(int commandId) override;
    bool OnViewCommandEnabled(int commandId, bool* enabled) override;

private:
    void layoutControls();

    QPointer<CPzHbDoc> m_doc;
    CPzHbFilter m_filter;
    CPzHbList* m_list = nullptr;
    QComboBox* m_class = nullptr;
    CTreeCombo* m_counterpart = nullptr;
    QWidget* m_top = nullptr;
};

CQoDocTemplate* MakeConfirmationTemplate();
