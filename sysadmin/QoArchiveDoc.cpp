/*
 * Turns the entries ticked in the archive catalogue into one PDF and keeps the operator's choices
 * with the document's conditions. The choices live in three parallel lists of ids, option numbers
 * and flags, which are laid over the modules' fresh list and taken back from the grid when one is
 * open. The archive command collects them, checks the right and the selection, asks for a path and
 * starts a task whose routine builds the PDF in memory. The file is written after the task dialog
 * has closed, so a stopped or failed run leaves an existing file alone.
 */
#include "sysadmin/QoArchiveDoc.h"
#include "sysadmin/QoArchiveView.h"

#include "controls/app/SaveAs.h"
#include "controls/export/PdfWriter.h"
#include "controls/lists/CtrlThread.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoDataType.h"
#include "shell/SysTab.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>

namespace {

// Created on first use. While it holds no function, OnArchive falls back to Qt's own save dialog.
QoArchiveFilePicker& filePicker()
{
    static QoArchiveFilePicker picker;
    return picker;
}

// The task progress dialog's side of the archive run.
class CTaskArchiveProgress : public CQoArchiveProgress {
public:
    // Borrows the task pointer and does not check it, so the methods below need a non-null task.
    explicit CTaskArchiveProgress(CCtrlThread* task) : m_task(task) {}
    bool Show(const QString& text, int maximum, int position) override { return m_task->ShowProgress(text, maximum, position); }
    bool StopRequested() const override { return m_task->IsStopRequested(); }
    // The result 0 is what RunArchiveTask reads as failure. An empty reason leaves the final
    // message as it was.
    void Fail(const QString& why) override
    {
        m_task->SetResult(0);
        if (!why.isEmpty())
            m_task->SetFinalMessage(why);
    }
    CCtrlThread* Task() const override { return m_task; }

private:
    CCtrlThread* m_task;
};

} // namespace

int WriteArchiveEntries(CQodbs* db, QList<CQoArchive>& entries, CCtrlThread* task, CQoPdfDoc& pdf)
{
    CTaskArchiveProgress progress(task);
    // The adapter is built even without a task, but null is passed on then, so its unchecked
    // pointer stays unused.
    return WriteArchiveEntryPages(db, entries, task ? &progress : nullptr, pdf);
}

QByteArray BuildArchivePdf(CQodbs* db, QList<CQoArchive> entries, const CQoArchiveCover& cover, CCtrlThread* task)
{
    CTaskArchiveProgress progress(task);
    return WriteArchivePdf(db, std::move(entries), cover, task ? &progress : nullptr);
}

bool RunArchiveTask(CQodbs* db, const QList<CQoArchive>& entries, const CQoArchiveCover& cover, const QString& path,
                    QObject* source, QWidget* parent)
{
    QByteArray bytes;
    CCtrlThread task(db, parent);
    task.m_title = QStringLiteral("数据存档");
    task.m_userData = QVariant::fromValue(source);
    // The run is done only once the file is in place: that is said below, not by the task.
    task.m_tellsSuccess = false;
    // The bytes come out through a reference, so the local above must outlive the routine, while
    // the entries and the cover are copied into it. The routine works on the database the task
    // hands it, not on db.
    task.m_routine = [&bytes, entries, cover](CCtrlThread& self, CQodbs* taskDb) {
        bytes = BuildArchivePdf(taskDb, entries, cover, &self);
    };
    // An accepted dialog is not enough, because Fail reports a module's failure through the result
    // alone.
    const bool ran = task.exec() == QDialog::Accepted && task.Result() != 0;
    if (!ran || bytes.isEmpty())
        return false;
    // The new file replaces one already at the path only once it is complete.
    CQoExportFile out(path);
    if (!out.IsOpen()) {
        QoShowMessage(QStringLiteral("保存文件“%1”失败！").arg(path), QoMsgKind::Error);
        return false;
    }
    QFile file(out.WritePath());
    // A short write or a failed flush is caught here, before Commit could put an incomplete file
    // in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        QoShowMessage(QStringLiteral("保存文件“%1”失败！").arg(path), QoMsgKind::Error);
        return false;
    }
    // Closed before Commit, so that this handle no longer holds the file when it is put in place.
    file.close();
    if (!out.Commit())
        return false;
    QoShowMessage(QStringLiteral("任务执行完毕！档案已保存到“%1”。").arg(path), QoMsgKind::Info);
    return true;
}

void SetArchiveFilePicker(QoArchiveFilePicker picker)
{
    filePicker() = std::move(picker);
}

// ----------------------------------------------------------------------------- the document

void CQoArchiveDoc::InitDefaults()
{
    // Conditions may hold fewer than four texts; padding keeps the reads by position below in
    // range.
    while (m_conditions.size() < 4)
        m_conditions << QString();
    // Splitting an empty text would give one empty element, which would pass for a remembered
    // entry.
    const auto split = [](const QString& text) { return text.isEmpty() ? QStringList() : text.split(u';'); };
    // Position ties the three lists together: ids "A;B" with options "0;2" and flags "1;0" mean
    // that B had option 2 and no tick.
    m_ids = split(m_conditions.at(0));
    m_items = split(m_conditions.at(1));
    m_flags = split(m_conditions.at(2));
    m_lastPath = m_conditions.at(3);
}

void CQoArchiveDoc::SaveConditions()
{
    // Edits in an open grid sit in its cells until they are collected, so this must come before
    // the lists are joined.
    if (CQoArchiveGrid* g = grid())
        Remember(g->CollectChoices());
    while (m_conditions.size() < 4)
        m_conditions << QString();
    m_conditions[0] = m_ids.join(u';');
    m_conditions[1] = m_items.join(u';');
    m_conditions[2] = m_flags.join(u';');
    m_conditions[3] = m_lastPath;
    CVrlDoc::SaveConditions();
}

void CQoArchiveDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    switch (commandId) {
    case kArchiveCommand:
        text = QStringLiteral("存档\n将所选择的档案保存成pdf格式的文件");
        if (hide)
            *hide = 0;
        return;
    case 43030: case 57600: case 57601: case 57603: case 57605: case 57607: case 57609:
    case 57634: case 57635: case 57637: case 57643: case 57644:
        // The base class runs first so that the hide value set afterwards wins. IsCommandEnabled
        // disables the same command numbers; the two lists must stay alike.
        CVrlDoc::GetCommandTip(commandId, hide, text);
        if (hide)
            *hide = 1;
        return;
    default: CVrlDoc::GetCommandTip(commandId, hide, text);
    }
}

bool CQoArchiveDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case kArchiveCommand: return true;
    case 43030: case 57600: case 57601: case 57603: case 57605: case 57607: case 57609:
    case 57634: case 57635: case 57637: case 57643: case 57644: return false;
    default: return CVrlDoc::IsCommandEnabled(commandId);
    }
}

bool CQoArchiveDoc::OnCommand(int commandId)
{
    if (commandId == kArchiveCommand) {
        OnArchive();
        return true;
    }
    return CVrlDoc::OnCommand(commandId);
}

// Null when no archive view is open; callers then work from the remembered lists.
CQoArchiveGrid* CQoArchiveDoc::grid() const
{
    for (QWidget* view : Views()) {
        if (auto* v = qobject_cast<CQoArchiveView*>(view))
            return v->Grid();
    }
    return nullptr;
}

void CQoArchiveDoc::ApplyRemembered(QList<CQoArchive>& entries) const
{
    for (CQoArchive& entry : entries) {
        const qsizetype at = m_ids.indexOf(entry.Id());
        if (at >= 0) {
            // An empty remembered text leaves what the module set.
            const QString item = m_items.value(at), flag = m_flags.value(at);
            // Text that is not a number becomes option 0 here.
            if (!item.isEmpty())
                entry.GetLong(CQoArchive::ColChoice) = item.toInt();
            if (!flag.isEmpty())
                entry.GetStr(CQoArchive::ColNeed) = flag;
        }
        const QString choices = entry.GetStr(CQoArchive::ColChoices);
        if (!choices.isEmpty()) {
            const int count = int(choices.split(u';').size());
            // The modules may offer fewer options than when the choice was saved. With "a;b;c" a
            // remembered 5 becomes 2, and a negative number becomes 0.
            entry.GetLong(CQoArchive::ColChoice) = std::clamp(int(entry.GetLong(CQoArchive::ColChoice)), 0, count - 1);
        }
    }
}

// Rebuilds the three lists in one pass so that they stay equally long. Flags are reduced to "1" or
// "0", anything but "1" counting as not ticked.
void CQoArchiveDoc::Remember(const QList<CQoArchive>& entries)
{
    m_ids.clear();
    m_items.clear();
    m_flags.clear();
    for (const CQoArchive& entry : entries) {
        m_ids << entry.Id();
        m_items << QString::number(entry.GetLong(CQoArchive::ColChoice));
        m_flags << (entry.GetStr(CQoArchive::ColNeed) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

QList<CQoArchive> CQoArchiveDoc::CurrentEntries()
{
    // The grid's cells win over the remembered lists, and collecting them updates those lists too.
    if (CQoArchiveGrid* g = grid())
        return g->CollectChoices();
    QList<CQoArchive> entries;
    if (CQoApp* app = GetQoApp())
        app->GetProvidableItems(m_db, entries);
    ApplyRemembered(entries);
    return entries;
}

QString CQoArchiveDoc::ProposedPath() const
{
    QString folder = m_lastPath.isEmpty() ? GetDefaultDataFolder() + QStringLiteral("/备份")
                                          : QFileInfo(m_lastPath).absolutePath();
    // The separator is added again below. Stopping at one character keeps a root "/" from becoming
    // empty.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    // For folder D:/data, unit ABC and year 2024 this gives D:/data/ABC2024会计档案.pdf.
    return QStringLiteral("%1/%2%3%4.pdf").arg(folder, GetCurrentUnitName()).arg(GetCurrentYear()).arg(QStringLiteral("会计档案"));
}

CQoArchiveCover CQoArchiveDoc::Cover() const
{
    CQoArchiveCover cover;
    cover.date = QDate::currentDate();
    if (CQoApp* app = GetQoApp()) {
        const CSysTab& identity = app->SysTab();
        cover.year = identity.Year();
        cover.master = identity.GetStr(CSysTab::ColMaster);
        cover.manager = identity.GetStr(CSysTab::ColManager);
        cover.unitLine = identity.GetStr(CSysTab::ColName);
    }
    // The document's own unit replaces the data file's name when both its code and its name are
    // set.
    if (!m_unitCode.isEmpty() && !m_unitName.isEmpty())
        cover.unitLine = m_unitName;
    return cover;
}

bool CQoArchiveDoc::OnArchive()
{
    const QList<CQoArchive> entries = CurrentEntries();
    // Done before the right is checked, so the choices are kept even if the command is refused or
    // cancelled.
    Remember(entries);
    CQoApp* app = GetQoApp();
    if (!app || !app->CheckModuleRight(0, 6, 1))
        return false;
    const bool any = std::any_of(entries.cbegin(), entries.cend(), [](const CQoArchive& e) {
        return e.GetStr(CQoArchive::ColNeed) == QLatin1String("1");
    });
    if (!any) {
        const QString text = QStringLiteral("没有选择需要存档数据目录");
        if (m_db)
            m_db->SetErrorText(text);
        QoShowMessage(text, QoMsgKind::Error);
        return false;
    }
    const QString proposed = ProposedPath();
    // The proposed folder may not exist yet, and the dialog is to open in it.
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    QWidget* parent = FindView();
    const QString path = filePicker()
        ? filePicker()(parent, proposed)
        : QFileDialog::getSaveFileName(parent, QStringLiteral("档案文件"), proposed, QStringLiteral("pdf文档(*.pdf)"));
    if (path.isEmpty())
        return false;
    // Remembered before the run, so the next proposal uses this folder even if the run fails.
    m_lastPath = path;
    return RunArchiveTask(m_db, entries, Cover(), path, this, parent);
}
