/*
 * Holds one open report, a master table or one of its sub-tables, from loading to saving.
 * SetReportKey says which report it is; OpenReport then checks rights, loads, checks passwords and
 * may turn the document read-only. Change counters and the list of structure changes drive
 * IsModified and the question asked before unsaved work is dropped. SaveReport takes one of two
 * paths: an ordinary save with the snapshot m_saved, or, when rows or columns of a stored report
 * changed, a save that also reshapes its stored sub-tables. Both write in a transaction and end in
 * afterSave.
 */
#include "reports/document/CQobbDoc.h"

#include "calculator/QoVar.h"
#include "controls/app/CommandIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "reports/dialogs/CQobbSaveDlg.h"
#include "reports/model/CQobbPsdCheck.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/QoLog.h"

#include <QDialog>

namespace {

constexpr int kLogType = 3;
constexpr int kTaskNew = 0;
constexpr int kTaskSave = 1;

// Does not own the documents. Closing and destroying both take a document out; removeAll does
// nothing when it is already gone.
QList<CQobbDoc*>& liveDocuments()
{
    static QList<CQobbDoc*> docs;
    return docs;
}

QoBbPasswordCheck& passwordCheck()
{
    static QoBbPasswordCheck check;
    return check;
}

std::function<void(const QStringList&)>& savedHook()
{
    static std::function<void(const QStringList&)> hook;
    return hook;
}

// Splits the sub-table number into levels: report 12 with a\b gives 12, a, b. The test for empty
// matters because split() of an empty string would add one empty level.
QStringList catalogueKey(int nNo, const QString& sSubNo)
{
    QStringList key{QString::number(nNo)};
    if (!sSubNo.isEmpty())
        key += sSubNo.split(u'\\');
    return key;
}

} // namespace

CQobbDoc::CQobbDoc()
{
    liveDocuments().append(this);
}

CQobbDoc::~CQobbDoc()
{
    liveDocuments().removeAll(this);
}

QoBbPasswordCheck CQobbDoc::SetPasswordCheck(QoBbPasswordCheck check)
{
    return std::exchange(passwordCheck(), std::move(check));
}

std::function<void(const QStringList&)> CQobbDoc::SetSavedHook(std::function<void(const QStringList&)> hook)
{
    return std::exchange(savedHook(), std::move(hook));
}

QList<CQobbDoc*> CQobbDoc::OpenDocuments()
{
    return liveDocuments();
}

void CQobbDoc::SetReportKey(int reportNo, const QString& subNo, const QString& unit, const QString& host,
                            bool readOnlyRequest)
{
    nNo = reportNo;
    // Sub-table numbers are kept with backslashes, the separator that catalogueKey splits at.
    sSubNo = QString(subNo).replace(u'/', u'\\');
    HDO = unit;
    DEP = host;
    readOnly = readOnlyRequest;
}

CQodbs* CQobbDoc::Database() const
{
    return GetAppDb();
}

// ----------------------------------------------------------------------------- opening

void CQobbDoc::InitNewReport()
{
    editMode = 0;
    hasSubTable = false;
    Table().vars.clear();
    CQoVar::AddSystemVars(Table().vars);
    if (CQoDataType* module = FindDataType(kReportModule))
        module->AddFormulaVariables(Table().vars);
    ResetChangeCounters();
}

// Tests the read password for a read-only request and the write password otherwise; an empty one
// opens the report without a question and leaves *openedReadOnly untouched. The installed check
// receives the pointer and may change the mode.
bool CQobbDoc::VerifyPassword(CQobb& table, bool readOnlyRequest, int* openedReadOnly, const QString& reportLabel)
{
    if ((readOnlyRequest ? table.sReadPsd : table.sWritePsd).isEmpty())
        return true;
    if (passwordCheck())
        return passwordCheck()(table, readOnlyRequest, openedReadOnly, reportLabel);
    // A protected report stays shut while nothing can ask for its password.
    QoShowMessage(QStringLiteral("此报表设有密码，现在无法验证！"), QoMsgKind::Error);
    return false;
}

bool CQobbDoc::CheckPasswords(int* openedReadOnly)
{
    return VerifyPassword(Table(), *openedReadOnly != 0, openedReadOnly, ReportPasswordLabel(nNo, Table().sMasterName));
}

bool CQobbDoc::LoadReport()
{
    hasSubTable = !sSubNo.isEmpty();
    editMode = hasSubTable ? 3 : 0;
    CQodbs* db = Database();
    if (!db)
        return false;
    if (::LoadReport(Table(), HDO, DEP, nNo, sSubNo, false, db) != 1) {
        if (!db->GetLastError().isEmpty())
            db->ShowLastError();
        return false;
    }
    // The load names the master table; the title and the save messages name the sub-table.
    if (hasSubTable && LoadReportDirectoryNames(Table(), nNo, sSubNo, db) < 0) {
        db->ShowLastError();
        return false;
    }
    // Goes in as the requested mode and comes back as the mode the password check settled on,
    // which replaces readOnly.
    int opened = readOnly ? 1 : 0;
    if (!CheckPasswords(&opened))
        return false;
    readOnly = opened != 0;
    ResetChangeCounters();
    return true;
}

bool CQobbDoc::OpenReport()
{
    // Someone who may not read reports is not asked for a password first.
    if (!CheckRight(2)) {
        QoShowMessage(QStringLiteral("你没有报表查询权！"), QoMsgKind::Error);
        return false;
    }
    if (!LoadReport())
        return false;
    // These tests only add read-only, never lift it. A sub-table can be written with right 3 or 4
    // and while its period is open; the master table needs right 3.
    if (hasSubTable) {
        if (!CheckRight(3) && !CheckRight(4))
            readOnly = true;
        else if (!readOnly && !CQobbDir::IsPeriodOpen(sSubNo))
            readOnly = true;
    } else if (!CheckRight(3)) {
        readOnly = true;
    }
    return true;
}

int CQobbDoc::OnNewDocument()
{
    InitNewReport();
    m_saved.CopyFrom(Table());
    m_saved.vars = Table().vars;
    return 1;
}

bool CQobbDoc::OnOpenDocument()
{
    if (!OpenReport())
        return false;
    m_saved.CopyFrom(Table());
    m_saved.vars = Table().vars;
    return true;
}

// ----------------------------------------------------------------------------- changes, title

bool CQobbDoc::IsModified() const
{
    // Comes first, so a read-only document or a new report without cells closes without a
    // question. A new report with cells counts as changed even if nobody touched it.
    if (!HasCells() || readOnly)
        return false;
    if (nNo < 0 || !structChanges.isEmpty())
        return true;
    for (int c : counters) {
        if (c != 0)
            return true;
    }
    return false;
}

QString CQobbDoc::reportLabel() const
{
    // The report by its number and name, then the sub-table as the window's title names it.
    QString label = QStringLiteral("(%1)%2").arg(nNo).arg(Table().sMasterName);
    if (hasSubTable) {
        label += u'\\' + sSubNo;
        if (!Table().sSubName.isEmpty())
            label += QStringLiteral("(%1)").arg(Table().sSubName);
    }
    return label;
}

// True only if the counter at kOtherSettingsCounter is non-zero and the others are zero: each pass
// compares "changed" with "is that counter" and stops at the first mismatch.
bool CQobbDoc::onlyOtherSettingsChanged() const
{
    for (int i = 0; i < int(counters.size()); ++i) {
        if ((counters[i] != 0) != (i == kOtherSettingsCounter))
            return false;
    }
    return true;
}

// Returns 1 when the caller may go on and 0 when the document must stay open. Answering yes
// returns the result of the save, so a failed save or a cancelled save dialog keeps the document
// open.
int CQobbDoc::SaveModified()
{
    if (!IsModified())
        return 1;
    QString question;
    if (nNo < 0)
        question = QStringLiteral("新建报表存盘吗？");
    else if (!structChanges.isEmpty())
        question = QStringLiteral("当前报表：\n\n  %1\n\n    的行栏数已被改变，存盘吗？").arg(reportLabel());
    else if (onlyOtherSettingsChanged())
        // As the password setting promised: what changed is named, so it is not left unsaved.
        question = QStringLiteral("当前报表：\n\n  %1\n\n    的“其他设置”已被改变，存盘吗？").arg(reportLabel());
    else
        question = QStringLiteral("当前报表：\n\n  %1\n\n    已被改变，存盘吗？").arg(reportLabel());
    switch (QoAskQuestion(question, QoMsgYesNoCancel)) {
    case QoAnswerYes: return DoFileSave();
    case QoAnswerNo: return 1;
    default: return 0;
    }
}

void CQobbDoc::OnCloseDocument()
{
    liveDocuments().removeAll(this);
    CVrlDoc::OnCloseDocument();
}

int CQobbDoc::DoFileSave()
{
    return SaveReport() ? 1 : 0;
}

// Ignores its argument and builds the title from the key and the names, for example
// 12(name)\sub(subname). afterSave calls it because a first save gives the report its number and
// name.
void CQobbDoc::SetTitle(const QString&)
{
    QString title;
    if (nNo < 0) {
        title = QStringLiteral("新报表");
    } else {
        title = QStringLiteral("%1(%2)").arg(nNo).arg(Table().sMasterName);
        if (hasSubTable) {
            title += u'\\' + sSubNo;
            if (!Table().sSubName.isEmpty())
                title += QStringLiteral("(%1)").arg(Table().sSubName);
        }
    }
    if (title.size() > 30)
        title = title.left(28) + QStringLiteral("...");
    m_title = title;
    for (QWidget* frame : Frames())
        frame->setWindowTitle(m_title);
}

bool CQobbDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case QoCmd::FileSave: return HasCells() && !readOnly;
    case QoCmd::SaveAs: {
        CQoApp* app = GetQoApp();
        return HasCells() && app && app->CanExportDocuments();
    }
    // A report window opens no other report through New or Open.
    case QoCmd::FileNew:
    case QoCmd::FileOpen: return false;
    default: return CVrlDoc::IsCommandEnabled(commandId);
    }
}

// Returns true for a disabled save too, so the command ends here and is not passed on to the base
// class.
bool CQobbDoc::OnCommand(int commandId)
{
    switch (commandId) {
    case QoCmd::FileSave:
        if (IsCommandEnabled(commandId))
            SaveReport();
        return true;
    case QoCmd::SaveAs:
        if (IsCommandEnabled(commandId))
            ExportToFile();
        return true;
    default: return CVrlDoc::OnCommand(commandId);
    }
}

// ----------------------------------------------------------------------------- saving

bool CQobbDoc::AskNewReport(QoBbNewReport& out)
{
    CQobbSaveDlg dlg(1, -1, QString(), FindView());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    out.nNo = dlg.MasterNo();
    out.name = dlg.MasterName();
    out.periodKinds = dlg.PeriodKinds();
    out.host = dlg.Host();
    out.sSubNo = dlg.SubNo();
    return true;
}

// Makes the saved state the new point of comparison: counters and structure changes go back to
// none, and m_saved takes a copy for the next incremental save. The hook runs last, so it sees the
// finished document and its new number.
void CQobbDoc::afterSave()
{
    ResetChangeCounters();
    structChanges.clear();
    SetTitle();
    m_saved.CopyFrom(Table());
    m_saved.vars = Table().vars;
    m_incremental = 1;
    if (savedHook())
        savedHook()(catalogueKey(nNo, hasSubTable ? sSubNo : QString()));
}

bool CQobbDoc::SaveReport()
{
    CQodbs* db = Database();
    if (!db)
        return false;
    m_incremental = 1;
    const bool isNew = nNo < 0;
    int number = nNo;
    QString subNo = sSubNo;
    if (isNew) {
        QoBbNewReport chosen;
        if (!AskNewReport(chosen))
            return false;
        // These fields change before the save has succeeded, but nNo does not, so after a failure
        // the report still counts as new and the next try asks again.
        Table().sMasterName = chosen.name;
        Table().sNa = chosen.periodKinds;
        Table().DEPTAB = chosen.host;
        number = chosen.nNo;
        if (hasSubTable)
            subNo = chosen.sSubNo;
        m_incremental = 0;
    } else if (!structChanges.isEmpty()) {
        return SaveWithStructureChanges();
    }

    CQoWaitWnd wait;
    if (isNew) {
        // A negative count is a database error, a positive one means the number is taken; only 0
        // goes on.
        const int used = db->CountRecords(QStringLiteral("bbinfo7"), QString(), QStringLiteral("Where NNo=%1").arg(number));
        if (used != 0) {
            wait.Hide();
            if (used < 0)
                db->ShowLastError();
            else
                QoShowMessage(QStringLiteral("此母表号已被使用！"), QoMsgKind::Error);
            return false;
        }
    }

    CQoTransaction trans(db);
    if (!trans) {
        db->ShowLastError();
        return false;
    }
    // From here each early return leaves without Commit, so what was written is rolled back, even
    // when only the log entry failed.
    trans.SetShowOnRollback(true);
    if (SaveReportMaster(Table(), HDO, DEP, &m_saved, m_incremental != 0, number, subNo, db) != 1)
        return false;
    QString note = QStringLiteral("%1：%2").arg(isNew ? QStringLiteral("新增") : QStringLiteral("保存")).arg(number);
    if (hasSubTable)
        note += u'\\' + subNo;
    if (WriteQoLog(db, kLogType, isNew ? kTaskNew : kTaskSave, note) <= 0)
        return false;
    // The document counts as saved only once the data file holds the report: a failed commit
    // leaves it changed, so nothing is lost on closing.
    if (!trans.Commit())
        return false;
    nNo = number;
    sSubNo = subNo;
    afterSave();
    return true;
}

// ----------------------------------------------------------------------------- restructuring

bool CQobbDoc::CheckOtherOpenReports() const
{
    QString message = QStringLiteral("    请关闭下列已打开的报表后，\n才可以将当前的报表存盘！\n");
    bool found = false;
    for (const CQobbDoc* other : liveDocuments()) {
        // Skips this document, new reports and reports of another number. What remains are other
        // windows on the same report, whose layout in memory would no longer fit the stored one.
        if (other == this || other->nNo == -1 || other->nNo != nNo)
            continue;
        found = true;
        message += QStringLiteral("\n    ");
        if (other->hasSubTable)
            message += QStringLiteral("(%1)%2/%3").arg(other->nNo).arg(other->Table().sSubName, other->sSubNo);
        else
            message += QStringLiteral("(%1)%2").arg(other->nNo).arg(other->Table().sSubName);
    }
    if (found)
        QoShowMessage(message, QoMsgKind::Error);
    return found;
}

QString CQobbDoc::StructureErrorText(const QString& label, int code)
{
    switch (code) {
    case -5: return label + QStringLiteral("\n\n该表和母表的栏、行数目不相等，修改失败！");
    case -4: return label + QStringLiteral("\n\n删除区域过大，修改失败！");
    case -3: return label + QStringLiteral("\n\n行、栏起始坐标不合理，修改失败！");
    case -2: return label + QStringLiteral("\n\n行栏增减数目不合理，修改失败！");
    case -1: return label + QStringLiteral("\n\n无法读出该表的数据！");
    default: return QString();
    }
}

// Replays the recorded row and column changes on the cell texts of one sub-table, which lie row by
// row: column c of row r is at r * nColNum + c. Returns 0 or a code for StructureErrorText. On a
// failure sub may already hold some of the changes, so the caller must not save it.
int CQobbDoc::ApplyStructureChanges(const QList<QoBbStructChange>& changes, int colNum, int rowNum, CQobb& sub)
{
    // More than a table can hold: refused before anything is allocated.
    constexpr int kCountLimit = 46341;
    QStringList& texts = sub.cellTexts;
    texts.resize(sub.CellCount());
    for (const QoBbStructChange& change : changes) {
        // Widened before qAbs, because the absolute value of the smallest int does not fit an int.
        if (qAbs(qint64(change.colCount)) >= kCountLimit || qAbs(qint64(change.rowCount)) >= kCountLimit)
            return -2;
        if (change.startCol < 0 || change.startRow < 0)
            return -3;
        // The sign of the sum decides for both counts: 0 columns and -2 rows means deleting two
        // rows.
        const bool insert = qint64(change.colCount) + change.rowCount >= 0;
        const int cols = qAbs(change.colCount);
        const int rows = qAbs(change.rowCount);
        if (change.startCol > sub.nColNum || change.startRow > sub.nRowNum)
            return -3;
        if (!insert) {
            if (change.startCol == sub.nColNum && change.startRow == sub.nRowNum)
                return -3;
            if (change.startCol + cols > sub.nColNum || change.startRow + rows > sub.nRowNum)
                return -4;
        }
        if (rows > 0) {
            // Rows go first, while the row length is still the old one. With 5 columns, 3 rows
            // from row 2 cover 15 texts from index 10.
            const int at = change.startRow * sub.nColNum;
            const int count = rows * sub.nColNum;
            if (insert) {
                texts.insert(at, count, QString());
                sub.nRowNum += rows;
            } else {
                texts.remove(at, count);
                sub.nRowNum -= rows;
            }
        }
        if (cols > 0) {
            // The new width is set first because the rows above are already changed when row j is
            // reached. Inserting one column at 1 into 2 rows of 3 makes the width 4 and the
            // positions 1 and 5; deleting column 1 instead makes the width 2 and the positions 1
            // and 3.
            sub.nColNum += insert ? cols : -cols;
            for (int j = 0; j < sub.nRowNum; ++j) {
                const int at = change.startCol + j * sub.nColNum;
                if (insert)
                    texts.insert(at, cols, QString());
                else
                    texts.remove(at, cols);
            }
        }
    }
    // The result must have the size of the report itself, or its values would not fit the layout.
    return sub.nColNum == colNum && sub.nRowNum == rowNum ? 0 : -5;
}

// Applies the structure changes to the stored sub-tables of this report, whatever unit or host
// they belong to. False means a database failure and stops the whole save; a sub-table that the
// changes do not fit only adds a message.
bool CQobbDoc::restructureSubTables(CQodbs* db, QStringList& messages)
{
    // The changes start from the layout in the database, since Table() already has the new one.
    CQobb stored;
    // No report and no error text means there is nothing to reshape, which counts as success.
    if (::LoadReport(stored, QString(), QString(), nNo, QString(), true, db) != 1)
        return db->GetLastError().isEmpty();
    QStringList columns[3];
    if (db->QueryColumns(
            QStringLiteral("Select Distinct Rtrim(sSubNo),Rtrim(HDO),Rtrim(DEP) From bbInfo6 Where nNo=%1").arg(nNo),
            columns, 3)
        < 0)
        return false;
    for (int i = 0; i < columns[0].size(); ++i) {
        const QString& subNo = columns[0].at(i);
        const QString& unit = columns[1].at(i);
        const QString& host = columns[2].at(i);
        CQobb sub;
        sub.nRowNum = stored.nRowNum;
        sub.nColNum = stored.nColNum;
        if (LoadReportSubTable(sub, unit, host, nNo, subNo, true, db) < 0)
            return false;
        const int code = ApplyStructureChanges(structChanges, Table().nColNum, Table().nRowNum, sub);
        if (code != 0) {
            // That sub-table keeps its stored layout; the others go on.
            messages << StructureErrorText(QStringLiteral("(%1)%2\\%3").arg(nNo).arg(Table().sSubName, subNo), code);
            continue;
        }
        if (SaveReportSubTable(sub, unit, host, nNo, subNo, true, db) != 1)
            return false;
    }
    return true;
}

bool CQobbDoc::SaveWithStructureChanges()
{
    CQodbs* db = Database();
    if (!db)
        return false;
    CQoWaitWnd wait;
    const bool exists = CQobbDir::ReportExists(nNo, db);
    if (exists && CheckOtherOpenReports())
        return false;
    QStringList messages;
    bool saved = false;
    {
        // The sub-tables and the report go together: a sub-table that cannot be read or
        // written leaves every table as it was, so no values sit under a layout they do not
        // fit, and the document stays changed.
        CQoTransaction trans(db);
        if (!trans) {
            db->ShowLastError();
            return false;
        }
        trans.SetShowOnRollback(true);
        // The sub-tables come first, because restructureSubTables reads the old row and column
        // counts that saving the report replaces. A report that is not stored yet skips that step.
        if ((!exists || restructureSubTables(db, messages))
            && ::SaveReport(Table(), HDO, DEP, nNo, sSubNo, db) == 1)
            saved = trans.Commit();
    }
    // The messages wait until the transaction has ended: nobody is kept waiting on it.
    wait.Hide();
    for (const QString& message : messages)
        QoShowMessage(message, QoMsgKind::Error);
    if (saved)
        afterSave();
    return saved;
}
