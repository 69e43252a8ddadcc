#pragma once

#include "controls/app/CommandTarget.h"
#include "controls/lists/QoListView.h"
#include "views/FormChildFrm.h"
#include "views/VrlCardView.h"

#include <QPointer>

#include <functional>

class CZwBookDoc;

// The pages of the item chosen in the list; its print command prints a range of them, one
// print job a page. Page setup is the conditions dialog's.
class CZwBookView : public CVrlCardView, public CQoCmdTarget {
    Q_OBJECT
public:
    explicit CZwBookView(CZwBookDoc* doc, QWidget* parent = nullptr);

    CZwBookDoc* Doc() const;
    bool IsCmdAvailable(int commandId) override;
    bool RunCommand(int commandId) override;
    // 打印账页: the range asked, then every page of it printed as it is shown. The number of
    // pages printed; printing stops at the first page refused.
    int OnPrintRange();

    // Prints the page shown; below 0 when refused. The printer by default; tests replace it.
    std::function<int()> printPage;
};

// The archive's items in their printed order: the enable sheet, the index, one row per book
// with its first page and page count. Choosing a row shows it; opening it prints.
class CZwBookListView : public CQoListView {
    Q_OBJECT
public:
    explicit CZwBookListView(CZwBookDoc* doc, QWidget* parent = nullptr);

    void OnInitialUpdate();
    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    void GetIconIds(QList<unsigned>& ids) override;
    int GetColumnFormat(int column) override;
    int GetRegName(int& id, QString& title) override;
    void OnSelChanged() override;
    void OpenItem() override;
    void ModifyItem() override { OpenItem(); }

private:
    QPointer<CZwBookDoc> m_doc;
};

// The archive's window: the item list on the left, the pages on the right.
class CZwBookChildFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 889;
    CZwBookChildFrm();
    CQoCmdTarget* CommandTarget() const override;
    CZwBookListView* ListView() const { return m_list; }
    CZwBookView* PageView() const { return m_pages; }
    // Splits the frame once its list view is in place; false when it cannot.
    bool OnCreateClient();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<CZwBookListView> m_list;
    QPointer<CZwBookView> m_pages;
};
