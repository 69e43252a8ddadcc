#pragma once

#include "controls/dialogs/QoDlg.h"
#include "controls/lists/QoListCtrl.h"
#include "documents/FormList.h"

class CQoDoc;
class CQoEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

// The list of a page of the properties sheet: one row per item of the sheet's copy of the
// template, with new, change, delete and "取默认值" through the template editors.
class CQoPubList : public CQoListCtrl {
    Q_OBJECT
public:
    // page 1 columns, 2 column-head blocks, 3 head and foot fields.
    CQoPubList(int page, CQoFormList* form, CQoDoc* doc, QWidget* parent = nullptr);
    void FillItems() override;
    void AddItem() override;
    void ModifyItem() override;
    void OpenItem() override;
    void OnDelete() override;
    void BuildContextMenu(QMenu* menu) override;
    int IsCmdAllowed(int commandId) override;
    bool RunCommand(int commandId) override;
    // Blocks copy as their words and "col1,row1,col2,row2"; fields as note, words, tail, row,
    // position, use and system flag. A paste appends what the texts describe.
    int GetCopyTexts(QStringList& texts) override;
    void InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs* sourceDb) override;
    // "取默认值": the document's defaults for the page.
    void TakeDefaults();
    int SelectedRow() const;
    void SelectRow(int row);

private:
    void openEditor(bool newMode);
    int m_page;
    CQoFormList* m_form;
    CQoDoc* m_doc;
};

// "文档属性": the title and general flags, the columns, the column-head blocks and the head and
// foot fields of a table document, edited on a copy of its template. Only OK and "默认值" write
// to the data file, each as one change; closing gives the document its template back as it was.
class CQoPublicSheet : public CQoDlg {
    Q_OBJECT
public:
    explicit CQoPublicSheet(CQoDoc* doc, QWidget* parent = nullptr);
    ~CQoPublicSheet() override;

    CQoFormList& Edited() { return m_edited; }
    const CQoFormList& Reference() const { return m_reference; }
    QTabWidget* Tabs() const { return m_tabs; }
    QComboBox* TitleBox() const { return m_title; }
    QLineEdit* NumberEdit() const { return m_number; }
    QLineEdit* HeadRowsEdit() const { return m_headRows; }
    QComboBox* FreezeBox() const { return m_freeze; }
    QLineEdit* FrozenEdit() const { return m_frozen; }
    QCheckBox* PageSumBox() const { return m_pageSums; }
    QCheckBox* OverlayTitleBox() const { return m_overlayTitle; }
    CQoPubList* List(int page) const;
    // The lowest header-row count the blocks allow.
    int HeadRowsMinimum() const;

    int CheckAndAccept() override;
    // "默认值": the stored template goes; 1 when the sheet closed.
    int OnDefaults();

private:
    void storePackedFlags();
    bool save(int oldNumber, int newNumber);

    CQoDoc* m_doc;
    CQoFormList m_edited;
    CQoFormList m_reference;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_title = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_flag = nullptr;
    QLineEdit* m_headRows = nullptr;
    QComboBox* m_freeze = nullptr;
    QLineEdit* m_frozen = nullptr;
    QCheckBox* m_pageSums = nullptr;
    QCheckBox* m_overlayTitle = nullptr;
    CQoPubList* m_lists[3] = {nullptr, nullptr, nullptr};
};

// Runs the sheet for the document (command 43030); 1 when it closed with OK.
int ShowDocumentProperties(CQoDoc& doc);
