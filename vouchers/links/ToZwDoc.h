#pragma once

#include "controls/lists/QoListView.h"
#include "controls/lists/QoVrlDlg.h"
#include "documents/VrlDoc.h"
#include "views/FormChildFrm.h"
#include "vouchers/links/ToZw.h"

#include <QList>
#include <QPointer>

class CQoEdit;
class CQosetCob;
class CToZwKnoView;
class QLabel;
class QLineEdit;

// "会计连接": the link kinds of one module and the links of the kind chosen. The kinds come
// from the module data type of the document's module number.
class CToZwDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 122;
    enum { CmdGenerate = 43029 };

    QList<int> kinds;
    // The kind chosen in the upper pane, holding the link being edited.
    CToZwKind current;
    int currentIndex = 0;

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;

    // The module's description of the kind; 0 when no module of the number knows it.
    int GetLinkKind(int kindId, CToZwKind& kind) const;
};

// The upper pane: one row per kind with its state. Delete, copy, paste and the generation of
// opening balances work on the links of the kinds chosen here (or the links chosen below).
class CToZwView : public CQoListView {
    Q_OBJECT
public:
    explicit CToZwView(CToZwDoc* doc, QWidget* parent = nullptr);

    CToZwDoc* Doc() const { return m_doc; }
    CToZwKnoView* Lower() const { return m_lower; }
    void SetLower(CToZwKnoView* lower) { m_lower = lower; }

    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    bool RunCommand(int commandId) override;
    void AddItem() override;
    void ModifyItem() override;
    void OnSelChanged() override;
    void OnDelete() override;
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;

    // The kind ids of the selected rows, in list order.
    QList<int> SelectedKinds() const;
    // The links delete, copy and the kind commands work on; -1 when they cannot be read.
    int CollectSelectedLinks(QList<CToZw>& out);
    // Saves each pasted line as a link of its kind (the document's unit for a private one).
    void PasteRows(const QStringList& lines);
    // 43029: the opening balances of every link of the chosen kind, in one transaction.
    void GenerateOpeningBalances();
    void RefreshDependent();
    // Reloads the rows and selects the kinds again.
    void ReloadSelecting(const QList<int>& kindIds);
    // The kind right of the current kind.
    bool HasKindRight() const;

private:
    // Saves one link in a transaction of its own; showError: a refusal is shown.
    bool saveInTransaction(const CToZwKind& kind, bool showError);

    QPointer<CToZwDoc> m_doc;
    QPointer<CToZwKnoView> m_lower;
};

// The lower pane: the links of the kind chosen above.
class CToZwKnoView : public CQoListView {
    Q_OBJECT
public:
    CToZwKnoView(CToZwDoc* doc, CToZwView* upper, QWidget* parent = nullptr);

    const QList<CToZw>& Links() const { return m_links; }
    void DefineColumns(QList<int>& widths, QStringList& captions) override;
    void FillItems() override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    bool RunCommand(int commandId) override;
    void AddItem() override;
    void ModifyItem() override;
    void OnDelete() override;
    // The links of the selected rows.
    QList<CToZw> SelectedLinks() const;
    // Selects the row of the link's key; its index, -1 when none.
    int SelectLinkRow(const CToZw& link);

private:
    bool oneKindAbove() const;
    // Shows the dialog for the current kind; true when it closed with OK.
    bool runDialog(bool isNew);

    QPointer<CToZwDoc> m_doc;
    QPointer<CToZwView> m_upper;
    QList<CToZw> m_links;
};

// The window: the kinds above, the links below, each half of the height.
class CToZwFrm : public CFormChildFrm1 {
    Q_OBJECT
public:
    static constexpr int kResourceId = 122;
    CToZwFrm();
    CQoCmdTarget* CommandTarget() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanes();
    QPointer<CToZwView> m_upper;
    QPointer<CToZwKnoView> m_lower;
};

// "设置会计连接" (833): the element values of a link and its account.
class CToZwSetDlg : public CQoAppDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 833;
    enum { IdAccount = 1002, IdAccountName = 1003, IdPick = 1008, IdValue0 = 1100, IdLabel0 = 1110 };

    CToZwSetDlg(CQodbs* db, const QString& unit, bool isNew, const CToZwKind& kind, QWidget* parent = nullptr);

    const CToZwKind& Kind() const { return m_kind; }
    CQosetCob* ValueList(int element) const { return m_values.value(element); }
    QLineEdit* AccountEdit() const;
    // Prepares the dialog; false (with the message shown) when it cannot edit the link.
    bool Prepare();
    int CheckAndAccept() override;

private:
    void onChangeAccount();
    void onPickAccount();

    CToZwKind m_kind;
    bool m_isNew;
    QString m_unit;
    QList<CQosetCob*> m_values;
    QList<QLabel*> m_labels;
    CQoEdit* m_account = nullptr;
    QLineEdit* m_name = nullptr;
};

CQoDocTemplate* MakeLinkTableTemplate();
// The link table window as the accounting module's template 122.
void InstallLinkTableWindow();
