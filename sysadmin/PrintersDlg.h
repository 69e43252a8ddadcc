#pragma once

#include "controls/lists/QoListCtrl.h"
#include "controls/lists/QoVrlDlg.h"

// The printers registered in the data file, one column of names. New, rename and delete need
// right 11 of the management module; making a printer the current one is refused while a
// document window is open, since its settings were read for the printer before.
class CQoPrintersList : public CQoListCtrl {
    Q_OBJECT
public:
    explicit CQoPrintersList(CQodbs* db, QWidget* parent = nullptr);

    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    void GetIconIds(QList<unsigned>& ids) override;
    void SetupColumns() override;
    void FillItems() override;
    void AddItem() override;
    void OpenItem() override;
    void ModifyItem() override;
    void OnDelete() override;

    int GetRightsModule() const { return 546; }
    // The end of a label edit: the typed text, or cancelled with Esc.
    void EndLabelEdit(const QString& text, bool cancelled);
    bool IsAdding() const { return m_adding; }

protected:
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void startEditing(QTreeWidgetItem* item);

    bool m_adding = false;
    bool m_ending = false;
    QString m_oldText;
};

// "打印机列表": the printers list with its four buttons; Enter makes the selected printer the
// current one and leaves the dialog open.
class CQoPrintersDlg : public CQoVrlDlg {
    Q_OBJECT
public:
    explicit CQoPrintersDlg(CQodbs* db, QWidget* parent = nullptr);

    CQoPrintersList* List() const { return m_list; }
    QWidget* GetLinkedList() override { return m_list; }
    void InitLinkedList() override;
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

private:
    CQoPrintersList* m_list = nullptr;
};

// Whether a document window is open in the main window.
bool IsDocumentWindowOpen();
