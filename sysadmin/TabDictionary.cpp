/*
 * Shows the declared tables and their stored columns as a form, and compares those declarations
 * with the open data file on request. The rows come from the declarations the application
 * supplies; the connection only serves for the engine kind and the descriptions. A choice in the
 * frame's combo box goes to the view, which puts the table name into the document and refreshes,
 * and QueryRows then reads that name. The check command goes through the document to
 * CheckDictionaryTables, which looks for faults, asks, and only then repairs.
 */
#include "sysadmin/TabDictionary.h"

#include "controls/app/CommandIds.h"
#include "controls/dialogs/MsgDlg.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/records/CQoDbCol.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/QoApp.h"
#include "shell/SysTab.h"
#include "sysadmin/DictionaryCheck.h"

#include <QComboBox>
#include <QToolBar>

namespace {

// Without an application object the list is empty: the form then has no rows and the combo box
// only its blank item.
QList<CQoTable> declaredTables()
{
    QList<CQoTable> tables;
    if (CQoApp* app = GetQoApp())
        app->GetTables(tables);
    return tables;
}

// The blank first item stands for all tables. In the others the table name has to come first,
// because LoadLayout and OnTableChosen take the first word of the item as the name.
QStringList tableItems(CQodbs* db)
{
    QStringList items{QString()};
    for (const CQoTable& t : declaredTables())
        items << QStringLiteral("%1 %2").arg(t.record.GetTableName(t.nTab), t.record.GetCaptionFor(db, t.nTab));
    return items;
}

// Without an application object nobody counts as administrator, so no repair is offered.
bool isAdministrator()
{
    CQoApp* app = GetQoApp();
    return app && app->SysTab().Operator().IsAdministrator();
}

} // namespace

// ----------------------------------------------------------------------------- the document

void CTabDictionaryDoc::InitDefaults()
{
    // The saved conditions must be exactly one entry, the table name. Any other count is replaced
    // by one empty entry, which means all tables; this also makes the call of first() below valid.
    if (m_conditions.size() != 1)
        m_conditions = QStringList{QString()};
    table = m_conditions.first();
    CQoDoc::InitDefaults();
}

void CTabDictionaryDoc::SaveConditions()
{
    // Writes the single entry that InitDefaults expects, before the base class saves the
    // conditions.
    m_conditions = QStringList{table};
    CQoDoc::SaveConditions();
}

void CTabDictionaryDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("澜启星软件数据字典"));
    form.SetTopNum(1);
}

void CTabDictionaryDoc::DefineColumns(CQoFormList& form)
{
    // Cleared first, since a second call would otherwise add the same columns again. The numbers
    // 110 to 115 are the ids by which QueryRows finds the cells, so both places must change
    // together.
    form.columns.clear();
    AddFormColumn(form.columns, 110, 1010, 0, 0, QStringLiteral("表/STRING/LEFT"));
    AddFormColumn(form.columns, 111, 1515, 0, 0, QStringLiteral("表名/STRING/LEFT"));
    AddFormColumn(form.columns, 112, 1010, 0, 0, QStringLiteral("字段/STRING/LEFT"));
    AddFormColumn(form.columns, 113, 1515, 0, 0, QStringLiteral("字段名/STRING/LEFT"));
    AddFormColumn(form.columns, 114, 1010, 0, 0, QStringLiteral("字段值类型/STRING/LEFT"));
    AddFormColumn(form.columns, 115, 9090, 0, 0, QStringLiteral("字段说明/STRING/LEFT"));
}

void CTabDictionaryDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    // The text for #cursoft is set in DefineVariables.
    AddFormHeadNote(form.headNotes, 0, 0, 0, 1, 0, QStringLiteral("软件"), QStringLiteral("软件：#cursoft"));
    AddFormHeadNote(form.headNotes, 0, 0, 48, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(form.headNotes, 0, 0, 49, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(form.headNotes, 1, 0, 0, 0, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(form.headNotes, 1, 0, 60, 0, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(form.headNotes, 1, 0, 80, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
}

void CTabDictionaryDoc::DefineVariables()
{
    CQoDoc::DefineVariables();
    if (CQoApp* app = GetQoApp()) {
        // The last argument is empty on purpose of the pattern: without it a literal %4 would stay
        // in the text. Title T, version name 5 and build 12 give "T(5.12版)".
        SetVariable(QStringLiteral("#cursoft"),
                    QStringLiteral("%1(%2.%3%4版)")
                        .arg(app->GetProductTitle(), app->GetVersionName())
                        .arg(app->GetBuildNumber())
                        .arg(QString()),
                    QStringLiteral("软件"));
    }
}

void CTabDictionaryDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    QList<CQoTable> tables = declaredTables();
    if (!table.isEmpty()) {
        CQoTable chosen;
        // A name that no declaration matches leaves the form empty, as the rows were cleared
        // above.
        if (!FindTableEntryByName(chosen, table, tables))
            return;
        tables = {chosen};
    }
    const int kind = m_db ? m_db->GetKind() : 0;
    // Writes a cell by column id instead of position. A column that is not shown has no valid
    // index, and its text is dropped.
    const auto put = [this](QStringList& row, int id, const QString& text) {
        const int p = ShownColumnIndex(id);
        if (p >= 0 && p < row.size())
            row[p] = text;
    };
    // The table name and caption go only into the row made here; later columns start from a new
    // blank row. A table with three stored columns gives three rows, the first of them with the
    // table's name. One without stored columns gives none, because rows are appended only inside
    // the inner loop.
    for (const CQoTable& t : tables) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        put(row, 110, t.record.GetTableName(t.nTab));
        put(row, 111, t.record.GetCaption(t.nTab));
        bool first = true;
        for (const CQoDbCol& col : t.record.GetColumns()) {
            if (!col.IsStored())
                continue;
            if (!first)
                NewBlankRow(row, flags);
            first = false;
            put(row, 112, col.field);
            // The code and name fields show the table's own words for them.
            QString caption = col.caption;
            if (col.kind == QoKindCode)
                caption = t.record.ReplaceTerms(QStringLiteral("##code@"), t.nTab);
            else if (col.kind == QoKindName)
                caption = t.record.ReplaceTerms(QStringLiteral("##name@"), t.nTab);
            put(row, 113, caption);
            // The declared type is first written in the general SQL form and then translated for
            // the engine, so the same column can read differently with another kind of data file.
            put(row, 114, TranslateSqlDialect(GetColumnSqlType(col), kind));
            put(row, 115, t.record.GetColumnUseText(m_db, t.nTab, col));
            // Rows and flags are appended as a pair, so that the same index in both lists belongs
            // to the same row.
            m_rows << row;
            m_rowFlags << flags;
        }
    }
}

void CTabDictionaryDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    // Command 1400 is the table list, which has no command of its own in OnCommand but still needs
    // a tip.
    if (commandId == 1400 || commandId == kCheckCmd) {
        text = commandId == 1400 ? QStringLiteral("数据库表") : QStringLiteral("检测");
        if (hide)
            *hide = 0;
        return;
    }
    CQoDoc::GetCommandTip(commandId, hide, text);
}

bool CTabDictionaryDoc::OnCommand(int commandId)
{
    // The command counts as handled whatever the check finds, so the base class does not get it as
    // well.
    if (commandId == kCheckCmd) {
        CheckDictionaryTables(m_db);
        return true;
    }
    return CQoDoc::OnCommand(commandId);
}

bool CTabDictionaryDoc::IsCommandEnabled(int commandId)
{
    return commandId == kCheckCmd || CQoDoc::IsCommandEnabled(commandId);
}

// ----------------------------------------------------------------------------- check and repair

int CheckDictionaryTables(CQodbs* db)
{
    if (!db)
        return 0;
    // The same list serves the search and the repair, so the repair works from the declarations
    // the report was made with.
    const QList<CQoTable> tables = declaredTables();
    QString report;
    const int found = FindDictionaryFaults(db, tables, &report);
    // A negative count means the comparison did not succeed; it must not fall through to the
    // message that all is correct.
    if (found < 0)
        return 0;
    if (found == 0) {
        QoShowMessage(QStringLiteral("当前数据文件中的数据库表的结构完全正确"), QoMsgKind::Info);
        return 0;
    }
    // Other operators see the findings but are not asked about a repair.
    if (!isAdministrator()) {
        ShowMsgDlg(1, QStringLiteral("以下是检测结果\n") + report);
        return 0;
    }
    // The answer is the index of the button: 0 is Yes, and both No and Cancel leave the data file
    // unchanged.
    if (ShowMsgDlg(3, QStringLiteral("要修复吗？\n以下是检测结果\n") + report,
                   QStringLiteral("&Y.是\n&N.否\n&X.取消"))
        != 0)
        return 0;

    QString lines;
    const int repaired = RepairDictionaryTables(db, tables, report, &lines);
    if (repaired < 0)
        return 0;
    // Zero means the repair found nothing left to do, which gets its own message; only a negative
    // result leaves above without one.
    ShowMsgDlg(1, repaired > 0 ? QStringLiteral("已完全为您修复完毕\n修复前存在问题\n") + lines
                               : QStringLiteral("表结构完全正确，不需要修复！"));
    return 1;
}

// ----------------------------------------------------------------------------- the view

CTabDictionaryView::CTabDictionaryView(CTabDictionaryDoc* doc, QWidget* parent)
    : CForthView(doc, parent)
{
}

void CTabDictionaryView::LoadLayout()
{
    auto* doc = qobject_cast<CTabDictionaryDoc*>(Doc());
    CTabDictionaryChild* frame = nullptr;
    // The frame need not be the direct parent of the view, so the search climbs until it meets
    // one.
    for (QWidget* w = parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<CTabDictionaryChild*>(w);
    if (doc && frame && frame->TableCombo()) {
        QComboBox* combo = frame->TableCombo();
        int at = -1;
        for (int i = 0; i < combo->count() && at < 0; ++i) {
            if (GetFirstWord(combo->itemText(i)) == doc->table)
                at = i;
        }
        // With no match the index stays -1 and the box shows no item. Setting it from code does
        // not emit activated, so this does not lead back into OnTableChosen.
        combo->setCurrentIndex(at);
    }
    if (doc)
        SetEditMode(doc->ReadOnlyFlag() == 0);
    CForthView::LoadLayout();
}

void CTabDictionaryView::OnTableChosen(const QString& item)
{
    auto* doc = qobject_cast<CTabDictionaryDoc*>(Doc());
    const QString name = GetFirstWord(item);
    // Choosing the table already shown does not query again.
    if (!doc || name == doc->table)
        return;
    // The name must be in the document before the refresh, because QueryRows reads it from there.
    doc->table = name;
    OnRefresh();
}

// ----------------------------------------------------------------------------- the frame

CTabDictionaryChild::CTabDictionaryChild()
    : CFormChildFrm(kResourceId)
{
    setObjectName(QStringLiteral("CTabDictionaryChild"));
}

void CTabDictionaryChild::SetupToolBar(QToolBar* toolbar)
{
    // The toolbar can be set up more than once; the check keeps a second combo box out. The
    // pointer becomes null when the box is destroyed with its toolbar, and a new one is then made.
    if (toolbar && !m_tables) {
        m_tables = new QComboBox(toolbar);
        m_tables->setObjectName(QStringLiteral("数据库表"));
        m_tables->setFixedWidth(200);
        auto* doc = Document();
        m_tables->addItems(tableItems(doc ? doc->Db() : nullptr));
        connect(m_tables, &QComboBox::activated, this, [this](int index) {
            if (auto* view = qobject_cast<CTabDictionaryView*>(View()))
                view->OnTableChosen(m_tables->itemText(index));
        });
        // For an empty toolbar value(0) gives null, and insertWidget then appends the box.
        QAction* first = toolbar->actions().value(0);
        toolbar->insertWidget(first, m_tables);
    }
    CFormChildFrm::SetupToolBar(toolbar);
}

CQoDocTemplate* MakeDictionaryTemplate()
{
    // The toolbar is registered under the frame's resource id before the template can create a
    // frame that uses it.
    RegisterFrameToolBar(CTabDictionaryChild::kResourceId, {CTabDictionaryDoc::kCheckCmd, 0, QoCmd::Refresh, 0,
                                                            QoCmd::Print, QoCmd::PrintPreview, 0, QoCmd::Help});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CTabDictionaryDoc; },
                              []() -> CQoChildFrm* { return new CTabDictionaryChild; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another class gets no view.
                                  auto* dictionary = qobject_cast<CTabDictionaryDoc*>(doc);
                                  return dictionary ? new CTabDictionaryView(dictionary) : nullptr;
                              },
                              CTabDictionaryDoc::kTemplateKey, 1);
}
