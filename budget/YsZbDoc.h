#pragma once

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "budget/IndicatorDocSave.h"
#include "documents/QoDoc.h"

#include <QList>
#include <QString>

class CCwPrjDlg;
class CYsZbDlg;
class CYsZbFormView;

// One indicator document at a time (template 330): its header, edited in the header form,
// above its rows of auxiliary codes and amounts, edited in the grid. It opens a document
// chosen in the document list or a new one for a budget item, keeps the list's filters and
// the defaults of the next new document in its condition strings, and steps to the previous
// or next document. A stored document is the one its open mode (1) says is queried.
class CYsZbDoc : public CQoDoc {
    Q_OBJECT
public:
    // The number of condition strings the document keeps.
    static constexpr int kConditionCount = 18;
    // Commands: the previous and the next document.
    enum { CmdPrevious = 43012, CmdNext = 43013 };

    CYsZbDoc();

    // The rows as loaded, adjustment rows (bz "9") included.
    QList<CQords> rows;
    CYsZb header;
    // The header as last loaded or saved.
    CYsZb savedHeader;
    // For kind 33: the summary of the kind-23 document named in DM.
    CYsZb sourceDocument;
    CYsZb newDocumentDefaults;
    // The last generated title, body and note.
    CYsZb generatedTexts;
    // The filter of the document list; its DH the keys of the last choice.
    CYsZb listConditions;
    // The audit-state boxes of the document list.
    bool listFlags[4] = {};
    CQoPrj item;
    CQoPrj sourceItem;
    QString modeText;
    // The position of the shown document among the keys of the last choice.
    int listPosition = 0;
    // The auxiliary groups A to O.
    QList<CQords> groups;

    bool IsStored() const { return OpenMode() != 0; }
    // The hidden name cell of group g after the template columns: the item code's name, then the
    // source code's.
    int NameCell(int group, bool source) const { return m_shownCount + 2 * group + (source ? 1 : 0); }
    // The kind digit of group g: the second character of its LB, 0 when that is no digit.
    int GroupKind(int group) const;

    void InitDefaults() override;
    void SaveConditions() override;
    // 1 unless the current operator made the document, nobody audited it and he holds the right
    // of operation (51).
    int IsReadOnly() override;
    int AskConditions(int openMode) override;
    void BeforeLoad() override;
    void QueryRows() override;
    // Closing asks to save while the grid edits or the header differs from the saved one.
    int HasUnsavedChanges(QString& prompt) override;
    void DefineVariables() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;

    void SetDefaultTitle(CQoFormList& form) override;
    // The business kind (11, 22, 23, 31, 32, 33): each kind has a template of its own.
    int GetFormNumber() override;
    void DefineColumns(CQoFormList& form) override;
    int IsColumnShownByDefault(const CQoFormList& form, int column) override;
    void DefineHeadNotes(CQoFormList& form) override;
    void InitPageSettings(CQoPageSet* pageSet) override;
    QString GetCellText(int row, int column, const QString& area) override;

    // The indicator rows of the non-blank body rows, each a copy of the header with its codes
    // and amount, every cell checked (BuildIndicatorRows). 1 when all were built; 0 at the
    // first faulty cell (the message shown, column and row its position).
    int BuildRows(QList<CQords>& out, int& column, int& row);
    // The save of SaveIndicatorDocument, its question asked and its refusal shown with the
    // cursor on a faulty cell. 1 when saved, 0 when a check refused or the write failed
    // (nothing written then).
    int SaveData(int mode) override;

    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;
    // The list of documents opened from this window may audit or cancel the audit of the shown
    // document: when the list closes without opening another, the window shows the stored state.
    void OnFileOpen() override;
    // Loads the stored document again when its audit changed since it was loaded; 1 when it did.
    int RefreshAuditState();
    // The document before (0) or after (1) the shown one: among the keys of the last list choice
    // when there were several, else among the documents of the unit and year. 1 when it moved.
    int OpenAdjacent(int direction);

protected:
    // The dialogs run modally; tests answer them.
    virtual int RunListDialog(CYsZbDlg& dlg);
    virtual int RunItemDialog(CCwPrjDlg& dlg);

private:
    // The header form of the document's window; none without a window.
    CYsZbFormView* formView() const;
    // The document as the save (IndicatorDocSave) takes it, the grid's rows that are not blank
    // as its body; takeBack brings back what the save changed: the header's number, the groups,
    // the source document and the body's cells, row the grid row of the body's faulty row.
    QoIndicatorSave saveRequest();
    void takeBack(const QoIndicatorSave& save, int& row);
    // Header, notice texts and the source document of a stored document; the numbers of a new one.
    void completeHeader();
    // The header of the key "number[_unit]" of the period.
    CYsZb headerOfKey(const QString& month, const QString& key) const;

    // The grid rows of the body handed to the save, in order.
    QList<int> m_bodyRows;
};
