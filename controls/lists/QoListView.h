#pragma once

#include "controls/lists/QoListCtrl.h"

// The base of the document views that show a list (bank bill lists, book lists, transfer views
// and others). It behaves as the list control base, with these differences: a view has an
// identity only when its class supplies a title and while its connection is open; typed
// characters are shown but do not filter the rows; there are no paging or calculator keys;
// its context menu never holds print setup and always holds select all and invert; opening a
// row modifies it; and Rebuild lays out the columns and fills the rows in one step.
class CQoListView : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CQoListView(QWidget* parent = nullptr);

    void Reload() override;
    // Reload, then the columns from DefineColumns (with the saved widths), then FillItems.
    virtual void Rebuild();
    virtual void DefineColumns(QList<int>& widths, QStringList& captions) {}
    virtual void ExtraStep() {}
    virtual void OnSelChanged() {}
    // The refresh of the menu command (with the busy window, once it exists); F5 refreshes
    // through OnRefresh.
    virtual void OnRefreshCommand();

    int GetTitle(int& id, QString& title) override;
    void OpenItem() override { ModifyItem(); }
    bool RunCommand(int commandId) override;

protected:
    bool IsListView() const override { return true; }
    int GetIdentity(int& id, QString& title) override;
};
