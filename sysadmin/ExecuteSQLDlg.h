#pragma once

#include "controls/dialogs/QoDlg.h"
#include "foundation/database/SqlDialect.h"

#include <QString>

class CQodbs;
class QComboBox;
class QPlainTextEdit;
struct CQoTable;

// Whether the console may run the text: exactly one statement (a trailing ";" allowed), and
// none that would end or bypass the console's own transaction (transaction control; on SQLite
// attaching, detaching, vacuum and pragmas) or carry a password into the log (roles and users).
bool IsConsoleStatementAllowed(const QString& sql, QoSqlEngine engine);

// The reference block of a declared table for writing statements: statement templates, the
// create statement and one line per stored field, with "\r\n" line ends.
QString BuildTableReference(CQodbs* db, const CQoTable& table);

// The statement's outcome for the operator: how many rows it touched.
QString ConsoleQuestionText(int rows);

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
    // Runs the text in a transaction that is then rolled back; its row count, or -1 when it
    // failed (the error shown).
    int trialRun(const QString& sql);
    QString fileDialogName() const;

    CQodbs* m_db;
    QPlainTextEdit* m_edit = nullptr;
    QComboBox* m_tables = nullptr;
};
