/*
 * Carries a document from its stored conditions through loading, commands and closing, and exports
 * it unit by unit into an archive. InitDocument restores the unit, tip settings and conditions
 * that SaveConditions wrote; Reload then runs the load steps, most of them empty here for derived
 * documents to fill. The commands go through SaveModified, which decides whether the document may
 * be left. The functions at the end define the system variables and create documents by key
 * without a window, setting key, request and database before InitDocument because it reads them.
 */
#include "documents/VrlDoc.h"

#include "codetables/CQoArchive.h"
#include "codetables/QosetServices.h"
#include "controls/app/Help.h"
#include "controls/lists/CtrlThread.h"
#include "controls/lists/UnitHooks.h"
#include "documents/DocTemplate.h"
#include "documents/FormDataType.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/Opr.h"
#include "shell/RegSettings.h"
#include "shell/SysTab.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

constexpr int kCloseCommand = 57602;
// An index into TipModeChoices: 2 is the choice that shows the tip a set number of times.
constexpr int kDefaultTipMode = 2;
constexpr int kDefaultOpenCount = 10;
// The entries stored in front of every document's own conditions (BuildStoredConditions).
enum { StoredHeader, StoredUnit, StoredPrintStartPage, StoredDataFile, kStoredEntries };

// The row of the internal unit of the code in the unit table the coded tables know, or false.
bool loadUnitRow(CQodbs* db, const QString& code, CQords& row)
{
    const CQoTableClass* unitClass = GetQosetServices().GetUnitTableClass();
    if (!db || !unitClass || code.isEmpty())
        return false;
    CQords unit(*unitClass);
    // A failed query and a code without a row both give less than 1. The caller's row is assigned
    // only on success, so it keeps its content otherwise.
    if (CQordsSql::Select(unit, db, 0, QStringLiteral("Where KNO=") + QuoteText(code)) < 1)
        return false;
    row = unit;
    return true;
}

QString columnText(const CQords& row, const QString& name)
{
    const int at = row.FindColumnByName(name);
    // A column the table does not have reads as empty text.
    return at < 0 ? QString() : row.GetValue(at).ToText();
}

} // namespace

CVrlDoc::CVrlDoc() = default;

CVrlDoc::~CVrlDoc() = default;

// ----------------------------------------------------------------------------- steps

void CVrlDoc::InitDocument()
{
    m_compactFormat = 0;
    m_unitChosen = 0;
    m_printStartPage = 0;
    m_firstPrintedPage = 0;
    m_lastPrintedPage = 0;
    m_helpTopic.clear();
    m_tipMode = kDefaultTipMode;
    m_openCount = kDefaultOpenCount;
    // Without a session a database set earlier, as by CreateDocumentForKey, stays in place.
    if (CQoSession* session = GetQoSession())
        m_db = session->GetDb();

    const int form = m_request.number;
    ReadDocOpenModes(m_docKey, form, m_conditions);
    const QString dataFile = m_db ? m_db->GetDataFileName(true) : QString();
    // Conditions kept in the settings for another data file, or cut short, are not this
    // document's: the data file's copy is read instead.
    if (m_conditions.size() < kStoredEntries
        || m_conditions.at(StoredDataFile).compare(dataFile, Qt::CaseInsensitive) != 0) {
        // The rejected entries are cleared first, so without a database the list stays empty and
        // the defaults above hold.
        m_conditions.clear();
        if (m_db)
            LoadConditionStrings(m_db, m_docKey, form, GetCurrentOperatorCode(), m_conditions);
    }

    if (m_conditions.size() >= kStoredEntries) {
        // The first entry packs five lines. "0\n2\n11\n1\n2D,0A" means format 0, tip mode 2, open
        // count 11, sort setting 1 and sort text "2D,0A". An entry of one line keeps the default
        // tip mode and count, and empty fourth or fifth lines keep the current sort.
        const QStringList header = m_conditions.at(StoredHeader).split(u'\n');
        m_compactFormat = StrToInt(header.value(0)) != 0 ? 1 : 0;
        if (header.size() > 1) {
            m_tipMode = StrToInt(header.value(1));
            m_openCount = StrToInt(header.value(2));
            if (!header.value(3).isEmpty())
                m_sortInForce = StrToInt(header.value(3));
            if (!header.value(4).isEmpty())
                m_sortSpec = header.value(4);
        }
        // A unit remembered in the settings or by another operator is taken only when the
        // operator holds it.
        const QString unit = m_conditions.at(StoredUnit);
        // An empty unit needs no grant. When the grant is refused, the unit code stays as it was.
        if (unit.isEmpty() || GetQosetServices().CheckUnitGrant(m_db, QString(), unit) != 0) {
            m_unitCode = unit;
            SetUnit(unit);
        }
        m_printStartPage = StrToInt(m_conditions.at(StoredPrintStartPage));
        // Only the document's own conditions may remain, because BuildStoredConditions puts the
        // leading entries in front again at each save; left in, they would pile up.
        m_conditions.remove(0, kStoredEntries);
    } else {
        m_conditions.clear();
    }
    // Runs last so that a derived document finds the restored unit and conditions and can still
    // change them.
    InitDefaults();
}

// Empty hook for derived documents.
void CVrlDoc::InitDefaults() { }

int CVrlDoc::LoadData()
{
    return 1;
}

int CVrlDoc::IsReadOnly()
{
    return 1;
}

int CVrlDoc::ApplyConditions(QStringList)
{
    // The base document takes no conditions, so it refuses every list.
    return 0;
}

int CVrlDoc::AskConditions(int)
{
    return 1;
}

void CVrlDoc::BeforeLoad() { }

void CVrlDoc::AfterLoad()
{
    // The list is rebuilt from nothing at each load. System variables come first, so a derived
    // DefineVariables can replace one by setting the same name.
    m_variables.clear();
    DefineSystemVariables(*this);
    DefineVariables();
}

// Reload passes the open mode here: 0 fills a blank document, any other value queries the rows.
void CVrlDoc::FillBody(int query)
{
    if (query)
        QueryRows();
    else
        FillBlank();
}

void CVrlDoc::FillBlank() { }

void CVrlDoc::QueryRows() { }

int CVrlDoc::SaveData(int)
{
    return 1;
}

int CVrlDoc::HasUnsavedChanges(QString& prompt)
{
    prompt.clear();
    return 0;
}

int CVrlDoc::LoadUnit()
{
    const QoUnitHooks& hooks = GetQoUnitHooks();
    // Without an installed check every unit passes; with one, only the answer 1 does.
    if (hooks.checkUnit && hooks.checkUnit(m_unitCode, m_db, nullptr, m_saveUnitCheckMode) != 1)
        return 0;
    // The current operator must also be found in the database. A missing row and a failed query
    // are treated alike, and both end the save.
    COpr opr;
    if (!m_db || opr.SelectByCode(m_db, GetCurrentOperatorCode()) < 1) {
        QoShowMessage(m_db ? m_db->GetLastError() : QString(), QoMsgKind::Error);
        return 0;
    }
    return 1;
}

int CVrlDoc::AskToSave(const QString& prompt)
{
    return QoAskQuestion(prompt, QoMsgYesNoCancel);
}

void CVrlDoc::DefineVariables() { }

// Text and hide are always set afresh, so a command not listed gives an empty text and hide 0. An
// override that wants another answer has to change it after calling this. The hide pointer may be
// null.
void CVrlDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    int h = 0;
    text.clear();
    switch (commandId) {
    case 43001: text = QStringLiteral("计息器\n使用澜启星计息器进行资金利息计算"); break;
    case 43002: text = QStringLiteral("计算器\n使用澜启星计算器进行计算"); break;
    case 43039: text = QStringLiteral("计税器\n计算薪酬所得税"); break;
    case 43051: text = QStringLiteral("套打设置\n设置和定位单据打印内容"); h = 1; break;
    case 43052:
        text = QStringLiteral("套打\n象手填单一样，将单据动态内容打印在印制好的格式化空单上，")
            + QStringLiteral("单据打印内容如何与格式化空单相匹配，需要通过“套打设置”来定位");
        h = 1;
        break;
    case 43400:
        text = QStringLiteral("套打\n仅打印表格文档内容中的动态部分，表格线和固定部分不打印，")
            + QStringLiteral("此种打印要求打印纸张是事先印刷表格线和固定文字内容的空表");
        h = 1;
        break;
    case 43408: text = QStringLiteral("套打预览\n模拟显示套打页面输出效果"); h = 1; break;
    case 43007: case 43012: case 43013: case 43026: case 43027: case 43029: case 43034: case 43035: case 43036:
    case 43037: case 43038: case 43040: case 43041: case 43042: case 43043: case 43044: case 43045: case 43046:
    case 43047: case 43050: case 43063: case 43067:
        h = 1;
        break;
    case 57600: text = QStringLiteral("新增\n新增另一张单据"); h = m_request.noNew ? 1 : 0; break;
    case 57601: text = QStringLiteral("打开\n打开另一张表"); break;
    case 57603: text = QStringLiteral("保存\n保存当前单据"); h = m_readOnly ? 1 : 0; break;
    case 57605:
        text = QStringLiteral("页面设置\n查看或修改当前表格文档的标题、正文、表头表尾的")
            + QStringLiteral("字体、表格线、行间距、打印纸张规格等页面显示或打印输出属性");
        // Shown only when the document both makes nothing new and is read-only; hidden in every
        // other case.
        h = m_request.noNew && m_readOnly ? 0 : 1;
        break;
    case 57607: text = QStringLiteral("打印\n打印当前文档"); break;
    case 57609: text = QStringLiteral("打印预览\n模拟显示打印页面输出效果"); break;
    case 57634: text = QStringLiteral("复制\n复制所选内容，将其放入剪贴板"); break;
    case 57635: text = QStringLiteral("剪切\n剪切所选内容，将其放入剪贴板"); h = m_readOnly ? 1 : 0; break;
    case 57637: text = QStringLiteral("粘贴\n插入剪贴板内容"); h = m_readOnly ? 1 : 0; break;
    case 57643:
    case 57644:
        h = m_readOnly ? 1 : 0;
        break;
    case 57669: text = QStringLiteral("现场帮助\n观看当前主题的教学视频，或阅读帮助文件"); break;
    case 57670: text = QStringLiteral("帮助\n调阅本软件使用手册"); break;
    case 43030:
        text = QStringLiteral("文档属性\n查看或修改当前表格文档的标题、栏、栏头、表头表尾等属性");
        h = m_request.noNew && m_readOnly ? 0 : 1;
        break;
    default: break;
    }
    if (hide)
        *hide = h;
}

// Mode 0 opens a new document and mode 1 another existing one. The current one must first be saved
// or given up in SaveModified. Its conditions are stored before the template runs, so the stored
// copy is current by the time InitDocument of an opened document reads it.
void CVrlDoc::OpenSibling(int mode)
{
    if (mode == 0 && m_request.noNew)
        return;
    if (!m_template || !SaveModified())
        return;
    // Copies are kept because the template is handed this document and may change it; a failed
    // opening puts request and conditions back.
    const CQoOpenRequest request = m_request;
    const QStringList conditions = m_conditions;
    SaveConditions();
    if (!m_template->OpenForRequest(request, mode, true, this)) {
        m_request = request;
        m_conditions = conditions;
    }
}

QStringList CVrlDoc::BuildStoredConditions() const
{
    QStringList entries;
    // The order of lines and entries must match what InitDocument reads and the Stored… constants.
    // The sort text is filled in last, so a percent sign in it cannot be taken for a placeholder.
    entries << QStringLiteral("%1\n%2\n%3\n%4\n%5")
                   .arg(m_compactFormat)
                   .arg(m_tipMode)
                   .arg(m_openCount)
                   .arg(m_sortInForce)
                   .arg(m_sortSpec)
            << m_unitCode << QString::number(m_printStartPage) << (m_db ? m_db->GetDataFileName(true) : QString());
    return entries + m_conditions;
}

void CVrlDoc::SaveConditions()
{
    // The count runs from 0 to 999 and then starts again: 999 becomes 0.
    m_openCount = (m_openCount + 1) % 1000;
    const QStringList entries = BuildStoredConditions();
    // The settings copy is written before the database is looked at, so conditions are remembered
    // even without one.
    WriteDocOpenModes(m_docKey, m_request.number, entries);
    if (!m_db)
        return;
    // Nothing is reported: a failed write leaves the older copy in place.
    CQoTransaction trans(m_db);
    if (trans && SaveConditionStrings(m_db, m_docKey, m_request.number, GetCurrentOperatorCode(), entries))
        trans.Commit();
}

void CVrlDoc::AfterOpen() { }

int CVrlDoc::GetOptions(QList<CQoAtrib>& list)
{
    // The option values 0, 2 and 4 pick the current unit, the next level or the lowest level.
    list << CQoAtrib(QStringLiteral("Z"), QStringLiteral("集团数据输出模式"), QStringLiteral("0"),
                     std::vector<CQoAtrib>{CQoAtrib(0, QStringLiteral("当前单位")), CQoAtrib(2, QStringLiteral("下一级单位")),
                                           CQoAtrib(4, QStringLiteral("末级单位"))});
    // Counts the whole list, including options a caller had already put in.
    return int(list.size());
}

int CVrlDoc::ApplyOptions(QList<CQoAtrib>&)
{
    return 1;
}

// The order matters: BeforeLoad prepares what the queries need, the body is filled only after
// LoadData succeeds, and the variables are defined once the rows are there. A failed LoadData
// returns 0 with body, variables and read-only state left as they were.
int CVrlDoc::Reload()
{
    BeforeLoad();
    if (!LoadData())
        return 0;
    FillBody(m_openMode);
    AfterLoad();
    m_readOnly = IsReadOnly();
    return 1;
}

int CVrlDoc::SaveAs(const QString&, int)
{
    return 1;
}

void CVrlDoc::OnFileNew()
{
    OpenSibling(0);
}

bool CVrlDoc::OnUpdateFileNew()
{
    return m_request.noNew == 0;
}

void CVrlDoc::OnFileOpen()
{
    OpenSibling(1);
}

bool CVrlDoc::OnUpdateFileOpen()
{
    return true;
}

// ----------------------------------------------------------------------------- framework

void CVrlDoc::SetTitle(const QString&)
{
    // The argument is not used; the title comes from the request, or its caption when the title is
    // empty. Longer than 30 characters, it is cut to 28 plus three dots.
    QString title = m_request.title.isEmpty() ? m_request.caption : m_request.title;
    if (title.size() > 30)
        title = title.left(28) + QStringLiteral("...");
    m_title = title;
    for (QWidget* frame : Frames())
        frame->setWindowTitle(m_title);
}

int CVrlDoc::OnNewDocument()
{
    return 1;
}

void CVrlDoc::OnCloseDocument()
{
    // Conditions are stored first, while the document is still whole, and the closing signal goes
    // out before the frames are given up. Frames and document are deleted later, from the event
    // loop, since the close command may still be running in one of them.
    SaveConditions();
    emit closing();
    for (QWidget* frame : Frames())
        frame->deleteLater();
    m_frames.clear();
    m_views.clear();
    deleteLater();
}

void CVrlDoc::CommitViewEdits()
{
    for (QWidget* view : Views()) {
        // Views are asked by method name, so they need no common base class. The lookup spares a
        // view without the method the warning Qt prints for a failed call.
        if (view->metaObject()->indexOfMethod("CommitPendingEdit()") >= 0)
            QMetaObject::invokeMethod(view, "CommitPendingEdit");
    }
}

// Returns 1 when the document may be left: it is read-only, unchanged, saved, or the user answered
// no. Cancel and a failed save return 0, which stops closing and opening a sibling.
int CVrlDoc::SaveModified()
{
    m_readOnly = IsReadOnly();
    if (m_readOnly)
        return 1;
    // Pending edits go in before the question about changes; otherwise a value still being typed
    // would not count as a change.
    CommitViewEdits();
    QString prompt;
    if (!HasUnsavedChanges(prompt))
        return 1;
    if (prompt.isEmpty())
        prompt = QStringLiteral("当前文档已发生了变化，保存吗？");
    switch (AskToSave(prompt)) {
    case QoAnswerYes: return DoFileSave();
    case QoAnswerNo: return 1;
    default: return 0;
    }
}

int CVrlDoc::DoFileSave()
{
    // The unit and operator checks come first; SaveData is not called when they fail.
    return LoadUnit() && SaveData(0) ? 1 : 0;
}

// True means the command was dealt with here, not that it succeeded: a refused close or a failed
// save still returns true. False leaves the command to others.
bool CVrlDoc::OnCommand(int commandId)
{
    switch (commandId) {
    case 57600:
        // A document that makes nothing new leaves the command to its view (a list's 新增).
        if (!OnUpdateFileNew())
            return false;
        OnFileNew();
        return true;
    case 57601:
        OnFileOpen();
        return true;
    case 57603:
        // The state is worked out again because it may have changed since loading; a read-only
        // document takes the command and does nothing.
        m_readOnly = IsReadOnly();
        if (!m_readOnly) {
            CommitViewEdits();
            DoFileSave();
        }
        return true;
    case kCloseCommand:
        if (SaveModified())
            OnCloseDocument();
        return true;
    case 57669: {
        // The document's title stands in when it has no topic of its own. With both empty, this
        // command does nothing, while 57670 still opens the help.
        const QString topic = m_helpTopic.isEmpty() ? m_request.title : m_helpTopic;
        if (!topic.isEmpty())
            ShowContextHelp(topic, FindView());
        return true;
    }
    case 57670:
        // F1 in a document opens the topics on the document's own.
        ShowHelpDlg(FindView(), m_helpTopic.isEmpty() ? m_request.title : m_helpTopic);
        return true;
    default:
        return false;
    }
}

bool CVrlDoc::IsCommandEnabled(int commandId)
{
    switch (commandId) {
    case 57600: return OnUpdateFileNew();
    case 57601: return OnUpdateFileOpen();
    // Uses the state last worked out by Reload, SaveModified or the save command instead of
    // calling IsReadOnly again.
    case 57603: return m_readOnly == 0;
    case kCloseCommand:
    case 57669:
    case TipModeCommand:
        return true;
    case 57670:
        return HasHelpTopics();
    default: return false;
    }
}

QStringList CVrlDoc::TipModeChoices()
{
    // The position in this list is the tip mode that ChooseTipDisplayMode stores, so the order
    // must not change.
    return {QStringLiteral("此后不再显示"), QStringLiteral("此后一直显示"),
            QStringLiteral("显示%1次后不再显示").arg(kDefaultOpenCount)};
}

int CVrlDoc::ChooseTipDisplayMode(int chosen)
{
    // A choice out of range or equal to the current mode returns 0 and leaves the count alone; a
    // real change starts counting from 0.
    if (chosen < 0 || chosen > 2 || chosen == m_tipMode)
        return 0;
    m_tipMode = chosen;
    m_openCount = 0;
    return 1;
}

// ----------------------------------------------------------------------------- variables

void CVrlDoc::SetVariable(const QString& name, const QString& value, const QString& description)
{
    // A known name is updated where it stands, so it keeps its place in the order ExpandVariables
    // follows.
    for (QoDocVariable& v : m_variables) {
        if (v.name == name) {
            v.value = value;
            v.description = description;
            return;
        }
    }
    m_variables << QoDocVariable{name, value, description};
}

// Replaces names one after another in the order they were defined. A value that contains a later
// name is therefore expanded too. A name that is the beginning of another must be defined after
// the longer one, or it would replace the front of it.
QString CVrlDoc::ExpandVariables(const QString& text) const
{
    QString out = text;
    for (const QoDocVariable& v : m_variables) {
        if (!v.name.isEmpty())
            out.replace(v.name, v.value);
    }
    return out;
}

// ----------------------------------------------------------------------------- unit

void CVrlDoc::SetUnit(const QString& code)
{
    m_unitCode = code;
    // Cleared first so that a unit without a row does not keep the previous unit's name.
    m_unitName.clear();
    const QoUnitHooks& hooks = GetQoUnitHooks();
    if (hooks.loadUnit && !code.isEmpty())
        m_unitCode = hooks.loadUnit(m_db, code);
    CQords row;
    if (loadUnitRow(m_db, m_unitCode, row))
        m_unitName = columnText(row, QStringLiteral("NA"));
    // Set for an empty code as well: choosing no unit is also a choice.
    m_unitChosen = 1;
}

// ----------------------------------------------------------------------------- the archive

int CVrlDoc::ExportAll(CQoArchive&, QList<CQoArchive>&, CCtrlThread*, int)
{
    // The base document has nothing to export; ExportToArchive takes 0 as no output for the unit.
    return 0;
}

// Runs ExportAll once per unit and returns the sum of its results, or -1 as soon as the unit
// search or an export fails or the progress display asks to stop. The document's unit code and
// name are overwritten on the way and stay at the last unit visited.
int CVrlDoc::ExportToArchive(int unitMode, CQoArchive& parent, QList<CQoArchive>& entries, CCtrlThread* task,
                             int flags)
{
    // The starting unit comes from the document the task carries, if it carries one; otherwise
    // from this document.
    const CVrlDoc* source = task ? qobject_cast<CVrlDoc*>(task->m_userData.value<QObject*>()) : nullptr;
    const QString start = (source ? source : this)->GetUnitCode();

    QList<CQords> units;
    if (const CQosetClass* unitClass = GetQosetServices().GetUnitTableClass()) {
        CQoset finder(*unitClass);
        if (finder.FindByCode(m_db, start, unitMode, &units) < 0)
            return -1;
    }
    // The empty unit stands for the data file itself: the document once without a unit.
    CQords none;
    if (units.isEmpty())
        units << none;
    else if (start.isEmpty() && unitMode == 1)
        units.prepend(none);

    // The width comes from the number of units so that codes sort as text: with 12 units the first
    // is 01 and the last can be 12.
    const int digits = int(QString::number(units.size()).size());
    int running = 1, total = 0;
    for (const CQords& unit : std::as_const(units)) {
        const QString code = unit.GetCode().trimmed();
        m_unitCode = code;
        m_unitName = code.isEmpty() ? QString() : unit.GetName();
        m_unitChosen = 1;
        // A unit without any data has nothing to archive.
        if (!code.isEmpty() && CheckCodeInTables(unit, m_db, 0) < 1)
            continue;
        CQoArchive entry(parent);
        if (!code.isEmpty()) {
            entry.ChainPages(entries);
            entries << entry;
            entry.GetStr(CQoArchive::ColParent) = parent.Code();
            entry.GetStr(CQoArchive::ColCode) = parent.Code() + QStringLiteral("%1").arg(running, digits, 10, QLatin1Char('0'));
            entry.GetStr(CQoArchive::ColName) = m_unitName;
            if (task && !task->ShowProgress(QStringLiteral("正在导出") + parent.GetStr(CQoArchive::ColName) +
                                            QStringLiteral("：") + m_unitName))
                return -1;
        }
        const int n = ExportAll(entry, entries, task, flags);
        if (n < 0)
            return -1;
        if (code.isEmpty()) {
            // The data file itself gets no child entry; what the export did to the copy goes back
            // into the parent.
            parent = entry;
        } else if (n > 0) {
            entries << entry;
        } else {
            continue;
        }
        total += n;
        ++running;
    }
    return total;
}

// ----------------------------------------------------------------------------- views

void CVrlDoc::AddView(QWidget* view)
{
    // Null and views already listed are ignored. The list holds guarded pointers, which turn null
    // when a widget is destroyed elsewhere, so readers have to skip null entries.
    if (view && !m_views.contains(view))
        m_views << QPointer<QWidget>(view);
}

void CVrlDoc::RemoveView(QWidget* view)
{
    m_views.removeAll(QPointer<QWidget>(view));
}

QWidget* CVrlDoc::FindView(const char* className) const
{
    for (const QPointer<QWidget>& view : m_views) {
        // Without a class name the first living view is returned; with one, views of derived
        // classes match too.
        if (view && (!className || view->inherits(className)))
            return view;
    }
    return nullptr;
}

void CVrlDoc::AddFrame(QWidget* frame)
{
    if (frame && !m_frames.contains(frame))
        m_frames << QPointer<QWidget>(frame);
}

QList<QWidget*> CVrlDoc::Frames() const
{
    // A separate list of living frames, so a caller can walk it while m_frames changes.
    QList<QWidget*> out;
    for (const QPointer<QWidget>& frame : m_frames) {
        if (frame)
            out << frame;
    }
    return out;
}

QList<QWidget*> CVrlDoc::Views() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& view : m_views) {
        if (view)
            out << view;
    }
    return out;
}

// ----------------------------------------------------------------------------- free functions

namespace {

struct SystemValues {
    QString bookName;
    QString allName;
    QString name;
    QString master;
    QString manager;
};

SystemValues systemValues(CQodbs* db, const QString& unitCode)
{
    SystemValues v;
    if (CQoSession* session = GetQoSession()) {
        const CSysTab& file = session->SysTab();
        v.bookName = file.GetStr(CSysTab::ColName);
        v.master = file.GetStr(CSysTab::ColMaster);
        v.manager = file.GetStr(CSysTab::ColManager);
    }
    // The data file's name, representative and manager are the starting values. A unit that is
    // found replaces all of them, even with empty text, while bookName stays that of the data
    // file.
    v.allName = v.name = v.bookName;
    CQords unit;
    if (!unitCode.isEmpty() && loadUnitRow(db, unitCode, unit)) {
        v.allName = v.name = columnText(unit, QStringLiteral("NA"));
        v.master = columnText(unit, QStringLiteral("MAR"));
        v.manager = columnText(unit, QStringLiteral("MGR"));
    }
    return v;
}

template <class Define>
void defineSystemVariables(CQodbs* db, const QString& unitCode, int printStartPage, Define define)
{
    const SystemValues v = systemValues(db, unitCode);
    define(QStringLiteral("#co_bookname"), v.bookName, QStringLiteral("账套名"));
    define(QStringLiteral("#co_allname"), v.allName, QStringLiteral("主体全名"));
    define(QStringLiteral("#co_name"), v.name, QStringLiteral("主体名"));
    define(QStringLiteral("#co_master"), v.master, QStringLiteral("法人代表名"));
    define(QStringLiteral("#co_manager"), v.manager, QStringLiteral("主管名"));
    define(QStringLiteral("#cur_opr_code"), GetCurrentOperatorCode(), QStringLiteral("当前操作员代码"));
    define(QStringLiteral("#cur_opr_name"), GetCurrentOperatorName(), QStringLiteral("当前操作员姓名"));
    // Without yearly data files these two names are not defined, so ExpandVariables leaves them
    // standing in a text.
    if (AreDataFilesYearly()) {
        CQoSession* session = GetQoSession();
        define(QStringLiteral("#by"),
               session ? QString::number(session->SysTab().GetInt(CSysTab::ColFirstYear)) : QString(),
               QStringLiteral("数据文件起始年度"));
        define(QStringLiteral("#ey"), session ? QString::number(session->SysTab().GetInt(CSysTab::ColYear)) : QString(),
               QStringLiteral("数据文件年度"));
    }
    const QString now = db ? db->GetServerTime(QStringLiteral("%Y%m%d%H%M%S")) : QString();
    // The server time is cut by position: four characters of year, then two each for month and
    // day. Without a database all three are empty.
    define(QStringLiteral("#yy"), now.mid(0, 4), QStringLiteral("当前年"));
    define(QStringLiteral("#mm"), now.mid(4, 2), QStringLiteral("当前月"));
    define(QStringLiteral("#dd"), now.mid(6, 2), QStringLiteral("当前日"));
    // Names with an empty value are still defined, so ExpandVariables removes them from a text.
    define(QStringLiteral("#pt"), QString(), QStringLiteral("打印总页数"));
    define(QStringLiteral("#pp"), QString(), QStringLiteral("打印页码"));
    define(QStringLiteral("#printstartpage"), QString::number(printStartPage), QStringLiteral("人工重置的打印页码"));
    define(QStringLiteral("#normal_print"), QString(), QStringLiteral("打印专用"));
    define(QStringLiteral("#print_without_line"), QString(), QStringLiteral("套打专用"));
}

} // namespace

void DefineSystemVariables(CVrlDoc& doc)
{
    defineSystemVariables(doc.Db(), doc.GetUnitCode(), doc.PrintStartPage(),
                          [&doc](const QString& name, const QString& value, const QString& description) {
                              doc.SetVariable(name, value, description);
                          });
}

int AddAtrib(QList<CQoAtrib>& list, const CQoAtrib& item)
{
    list << item;
    // Returns the position of the new item, not the length of the list.
    return int(list.size()) - 1;
}

namespace {

// The first document item of the template modules' trees that matches, with its module's id;
// null when none does.
const CQoOpenRequest* findDocItem(const std::function<bool(const CQoOpenRequest&)>& matches, int* module)
{
    CQoSession* session = GetQoSession();
    if (!session)
        return nullptr;
    for (CQoDataType* type : session->DataTypes()) {
        auto* forms = dynamic_cast<CFormDataType*>(type);
        if (!forms)
            continue;
        // A module's items may not have been built yet; they are built here on first need,
        // otherwise the search would miss them.
        if (forms->Items().isEmpty())
            forms->RebuildTree();
        for (const CQoOpenRequest& item : forms->Items()) {
            if (item.documentItem && matches(item)) {
                if (module)
                    *module = type->ModuleId();
                // Points into the module's own list, so it must be used before that list is
                // rebuilt.
                return &item;
            }
        }
    }
    return nullptr;
}

} // namespace

// Either output pointer may be null, and neither target is written when no item has the key.
bool FindDocKindByKey(int key, int* module, int* form)
{
    const CQoOpenRequest* item = findDocItem([key](const CQoOpenRequest& r) { return r.key == key; }, module);
    if (item && form)
        *form = item->number;
    return item != nullptr;
}

CVrlDoc* CreateDocumentForKey(int key, int form)
{
    // A module's documents may share a template and keep their data apart by data key (the
    // cashier's books 120 + n over the templates 100 + n): the item of that data key names both.
    int module = -1;
    const CQoOpenRequest* item = findDocItem([key](const CQoOpenRequest& r) { return r.flag == key; }, &module);
    const bool byDataKey = item != nullptr;
    // The key given may be a data key or a template key. A match on an item's flag means a data
    // key, and the item supplies the template; without a match the key itself is the template's.
    const int templateKey = byDataKey ? item->key : key;
    CQoDocTemplate* docTemplate = FindTemplate(templateKey);
    if (!docTemplate)
        return nullptr;
    CVrlDoc* doc = docTemplate->CreateDocument();
    if (!doc)
        return nullptr;
    if (!byDataKey) {
        // The template's module is the fallback; the line below replaces it when an item with this
        // key exists.
        module = docTemplate->ModuleId();
        FindDocKindByKey(key, &module, nullptr);
    }
    CQoOpenRequest request;
    request.module = module;
    request.key = templateKey;
    request.flag = key;
    request.number = form;
    doc->SetModuleNumber(module);
    // Conditions are stored under the data key and not the template key, so documents sharing a
    // template keep separate ones.
    doc->SetDocKey(key);
    doc->SetRequest(request);
    doc->SetOpenMode(1);
    doc->SetConditionsGiven(1);
    if (CQoSession* session = GetQoSession())
        doc->SetDb(session->GetDb());
    // Comes after the key, the request and the database are set, because it uses all three to find
    // the stored conditions.
    doc->InitDocument();
    return doc;
}

int ExportDocumentByKey(int key, int form, int unitMode, CQoArchive& parent, QList<CQoArchive>& entries,
                        CCtrlThread* task, int flags)
{
    // The caller owns what CreateDocumentForKey returns, so the pointer deletes it on every way
    // out. OnCloseDocument is not called here, so the unit changes made during the export are not
    // stored through it.
    std::unique_ptr<CVrlDoc> doc(CreateDocumentForKey(key, form));
    if (!doc)
        return -1;
    return doc->ExportToArchive(unitMode, parent, entries, task, flags);
}
