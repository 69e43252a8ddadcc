#pragma once

#include "controls/lists/QoListView.h"

#include <QPointer>
#include <QStringList>

class CBkDoc;
class CBkFrmView;

// The left pane of the allocation bill document: one row per allocation bill of the unit and
// period ("单号", "制作", "审核", "会计凭证") and, for an operator who may make bills, the row
// "新单". Selecting a row loads that bill into the document and the form; its commands review,
// print onto the bank form, hand to the voucher maker and delete the selected bills.
class CBkListView : public CQoListView {
    Q_OBJECT
public:
    enum {
        CmdReview = 43562,
        CmdCancelReview = 43563,
    };
    enum { ColNumber = 0, ColMaker, ColReviewer, ColVoucher };

    explicit CBkListView(CBkDoc* doc, QWidget* parent = nullptr);
    ~CBkListView() override;

    static QString NewRowText() { return QStringLiteral("新单"); }

    CBkDoc* Doc() const { return m_doc; }
    CBkFrmView* Form() const;
    QStringList SelectedNumbers() const;

    Q_INVOKABLE void OnInitialUpdate();
    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void GetIconIds(QList<unsigned>& ids) override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void OnSelChanged() override;
    void OnDelete() override;
    bool RunCommand(int commandId) override;

    void OnReview(bool cancel);
    void OnOverlayPrint();
    void OnMakeVouchers();

private:
    bool mayMakeBills() const;
    bool formHasChanges() const;
    void reloadSelecting(const QStringList& numbers);

    QPointer<CBkDoc> m_doc;
    bool m_filling = false;
};
