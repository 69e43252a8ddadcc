#pragma once

#include "controls/dialogs/QoDlg.h"
#include "foundation/database/SqlDialect.h"
#include "sysadmin/ConsoleStatements.h"

#include <QString>

class CQodbs;
class QComboBox;
class QPlainTextEdit;

// "SQL语言数据维护": one statement run on the open data file. The year must be open and an
// automatic backup is made first. The statement runs in a transaction that is rolled back once
// its row count is known; only after the operator agrees does it run again, and it is kept only
// when it touches the same number of rows.
class CExecuteSQLDlg : public CQoDlg {
    Q_OBJECT
public:
    explicit CExecuteSQLDlg(CQodbs* db, QWidget* parent = nullptr);

    QPlainTextEdit* SqlEdit() const { return m_edit; }
    QComboBox* TableCombo() const { return m_tables; }

    // Runs the text; 1 when it was committed (the console closes).
    int CheckAndAccept() override;
    QString GetCtrlTip(int ctrlId) override;

    void OnLoadSql();
    void OnSaveSql();
    void OnTableChosen();

protected:
    void OnInitDialog() override;

private:
    QString fileDialogName() const;

    CQodbs* m_db;
    QPlainTextEdit* m_edit = nullptr;
    QComboBox* m_tables = nullptr;
};
