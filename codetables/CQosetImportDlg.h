#pragma once

#include "codetables/CQoset.h"
#include "controls/grid/QoImportDlg.h"

class QWidget;

// The sheet import of a code table: the table's sheet columns are offered for assignment, the
// captions are recognised as the table recognises them, and after OK the marked rows go in
// under the position the dialog was opened on.
class CQosetImportDlg : public CQoImportDlg {
    Q_OBJECT
public:
    // record: prepared as for adding at the position (its parent, the proposed code).
    CQosetImportDlg(QWidget* parent, CQodbs* db, const CQoset& record, int nTab, int listOption);

    int MatchesCaption(const CQoDbCol& column, const QString& text) override;
    // The rows and the assignments the operator accepted, as the table's import reads them.
    CQoImportSheet Sheet() const;

private:
    CQoset m_record;
    int m_tab;
};

// Imports the sheet on a worker thread behind the progress dialog, in one transaction of the
// worker's connection that is kept only when every row went in. The import's message or its
// refusal is shown to the operator; true when rows were imported.
bool RunCodeTableImport(CQodbs* db, QWidget* parent, const CQoset& record, int nTab, const QString& unit,
                        int listOption, CQoImportSheet& sheet);

// The "从Excel导入 ..." command of the maintenance list and tree: the record is placed under
// parent for the unit, a code is proposed there, the dialog is shown and the rows imported.
// true when rows were imported (the caller reloads).
bool ImportCodeTableFromExcel(QWidget* owner, CQodbs* db, const CQoset& record, int nTab, const QString& unit,
                              const QString& parent, int listOption);
