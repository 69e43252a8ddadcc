/*
 * Gives the operator an editor for one SQL statement, with loading and saving of script files and
 * reference text for the declared tables. Running the statement passes through a fixed chain in
 * CheckAndAccept: permission check, no open transaction, year check, backup, trial run, question,
 * final run. Each step can stop the chain, and up to the final run the statement has left no
 * lasting change. The SQL work itself is done by the functions of ConsoleStatements.
 */
#include "sysadmin/ExecuteSQLDlg.h"

#include "codetables/PeriodChecks.h"
#include "controls/app/NewCtrl.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SchemaTypes.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/records/CQords.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoStdioFile.h"
#include "foundation/util/TextPieces.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/SysTab.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CExecuteSQLDlg::CExecuteSQLDlg(CQodbs* db, QWidget* parent)
    : CQoDlg(695, parent)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("SQL语言数据维护"));
    m_edit = NewCtrl<QPlainTextEdit>(this, 1000);
    auto* label = new QLabel(QStringLiteral("可操作数据库表："), this);
    m_tables = NewCtrl<QComboBox>(this, 1222);
    m_tables->setMinimumWidth(280);
    auto* load = NewCtrl<QPushButton>(this, 1063);
    load->setText(QStringLiteral("&R.读取SQL"));
    auto* save = NewCtrl<QPushButton>(this, 1064);
    save->setText(QStringLiteral("&W.保存SQL"));
    auto* run = NewCtrl<QPushButton>(this, 1);
    run->setText(QStringLiteral("&E.执行SQL"));
    run->setDefault(true);
    auto* close = NewCtrl<QPushButton>(this, 2);
    close->setText(QStringLiteral("&X.关闭"));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_tables, 1);
    row->addWidget(load);
    row->addWidget(save);
    row->addWidget(run);
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addLayout(row);
    resize(860, 520);

    connect(load, &QPushButton::clicked, this, &CExecuteSQLDlg::OnLoadSql);
    connect(save, &QPushButton::clicked, this, &CExecuteSQLDlg::OnSaveSql);
    connect(m_tables, &QComboBox::activated, this, &CExecuteSQLDlg::OnTableChosen);
}

void CExecuteSQLDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    m_tables->clear();
    // A blank entry to start on, so that no table counts as chosen; OnTableChosen ignores it.
    m_tables->addItem(QString());
    if (CQoApp* app = GetQoApp()) {
        QList<CQoTable> tables;
        app->GetTables(tables);
        // The table name comes first in each entry, because OnTableChosen gets it back as the
        // first word of the text.
        for (const CQoTable& t : tables)
            m_tables->addItem(QStringLiteral("%1 %2").arg(t.record.GetTableName(t.nTab), t.record.GetCaptionFor(m_db, t.nTab)));
    }
    m_tables->setCurrentIndex(0);
}

QString CExecuteSQLDlg::GetCtrlTip(int ctrlId)
{
    if (ctrlId != 1000)
        return CQoDlg::GetCtrlTip(ctrlId);
    return QStringLiteral("　　在此处录入一句SQL数据操作语句。\n"
                          "　　执行这里录入的SQL语句，将会直接操作数据文件中的数据。这是十分危险的操作。\n"
                          "　　这个功能是用于数据维护用，一般情况下请用户不要使用它。\n"
                          "　　真的需要使用此功能时，也应该是在澜启星软件公司的售后服务人员指导下进行。");
}

QString CExecuteSQLDlg::fileDialogName() const
{
    return GetCurrentUnitName();
}

void CExecuteSQLDlg::OnLoadSql()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), fileDialogName(), QStringLiteral("SQL语句(*.sql)"));
    if (path.isEmpty())
        return;
    m_edit->setPlainText(CQoStdioFile::ReadTextFile(path));
    m_edit->setFocus();
}

void CExecuteSQLDlg::OnSaveSql()
{
    const QString text = m_edit->toPlainText();
    if (text.isEmpty())
        return;
    QString path = QFileDialog::getSaveFileName(this, QString(), fileDialogName(), QStringLiteral("SQL语句(*.sql)"));
    if (path.isEmpty())
        return;
    // A name typed as "a" becomes "a.sql", while "a.SQL" already counts as having the ending.
    if (!path.endsWith(QStringLiteral(".sql"), Qt::CaseInsensitive))
        path += QStringLiteral(".sql");
    QString crlf = text;
    // Line ends are first reduced to "\n" and then widened, so a "\r\n" already present does not
    // turn into "\r\r\n".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    if (!CQoStdioFile::WriteTextFile(path, crlf, true))
        QoShowMessage(QStringLiteral("不能写入文件“%1”！").arg(path), QoMsgKind::Error);
    m_edit->setFocus();
}

void CExecuteSQLDlg::OnTableChosen()
{
    const QString name = GetFirstWord(m_tables->currentText());
    if (name.isEmpty())
        return;
    CQoApp* app = GetQoApp();
    if (!app)
        return;
    QList<CQoTable> tables;
    app->GetTables(tables);
    CQoTable table;
    if (!FindTableEntryByName(table, name, tables))
        return;
    // Appended behind the text already there, so several tables can be picked one after another.
    m_edit->setPlainText(m_edit->toPlainText() + BuildTableReference(m_db, table));
}

int CExecuteSQLDlg::CheckAndAccept()
{
    const QString sql = m_edit->toPlainText();
    if (sql.trimmed().isEmpty() || !m_db)
        return 0;
    // Must precede the trial: a COMMIT in the text would make lasting what the trial means to roll
    // back.
    if (!IsConsoleStatementAllowed(sql, m_db->GetEngine())) {
        QoShowMessage(QStringLiteral("此语句不能在SQL语言数据维护中执行！"), QoMsgKind::Error);
        m_edit->setFocus();
        return 0;
    }
    // The question below must not wait inside somebody's open transaction: the console's own
    // would then be a savepoint whose rows stay locked while the operator reads.
    if (m_db->IsInTransaction()) {
        QoShowMessage(QStringLiteral("数据文件上有未完成的事务，现在不能执行SQL语句！"), QoMsgKind::Error);
        return 0;
    }
    if (!CheckYearOpen())
        return 0;
    CQoApp* app = GetQoApp();
    if (!app)
        return 0;
    {
        CQoWaitWnd wait;
        // A copy of the record, so pointing it at this dialog's data file leaves the application's
        // own record as it is.
        CSysTab record = app->SysTab();
        record.db = m_db;
        // Any result but 1 ends the run before the statement has been tried.
        if (record.AutoBackup(QStringLiteral("执行SQL"), false, nullptr) != 1)
            return 0;
    }

    // A trial run gives the count; nothing stays changed and no lock is held while asking.
    QoConsoleOutcome trial;
    {
        // The block closes the wait window before a message or the question appears.
        CQoWaitWnd wait;
        trial = TryConsoleStatement(m_db, sql);
    }
    if (trial.Refused()) {
        QoShowMessage(trial.message, QoMsgKind::Error);
        return 0;
    }
    // The trial is already rolled back, so an answer other than yes leaves nothing to undo.
    if (QoAskQuestion(ConsoleQuestionText(trial.rows), QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    // The count the operator agreed to goes along. With 5 rows confirmed, a run that now touches 6
    // comes back refused.
    const QoConsoleOutcome run = RunConsoleStatement(m_db, sql, trial.rows);
    if (run.Refused()) {
        QoShowMessage(run.message, QoMsgKind::Error);
        return 0;
    }
    // Reached only when the statement has been committed; every earlier way out returns 0.
    return 1;
}
