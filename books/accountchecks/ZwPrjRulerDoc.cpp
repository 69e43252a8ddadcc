/*
 * Lists, edits, pastes and deletes the rules that permit or forbid combinations of a main account
 * and auxiliary group codes. The document picks one combination as its pattern; the view loads the
 * rules matching that pattern while it defines its columns and then prints them from memory. The
 * add and modify commands open a grid dialog that writes one rule in a transaction, while paste
 * and delete hand their rows to shared helpers. After a save the pattern moves to the saved rule,
 * and the list is then reloaded and the affected rules are selected again. Fields are numbered 0
 * for the main account and 1 + n for group n throughout.
 */
#include "books/accountchecks/ZwPrjRulerDoc.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/CQoPrj.h"
#include "books/accountchecks/AccountTableSaves.h"
#include "books/accountchecks/AccountTables.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CheckListDlg.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/grid/GridEditors.h"
#include "documents/DocTemplate.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "shell/ModuleIds.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The mark of a complement cell. FillRows writes it and ReadRule takes a cell as complement on an
// exact match, so both must use this one constant.
const QString kTick = QString(QChar(0x221A));

// The rules' write right: 02 (科目设置) of the accounting books, its refusal shown.
bool hasRuleRight(bool show)
{
    // Passing show as true lets the check report its own refusal, so callers simply return.
    return GetQoListServices().CheckModuleRight(QoModuleAccounting, 2, show) != 0;
}

// "code name" of a rule code in its table (1 for the main account, 1000 + n for group n).
QString codeText(CQodbs* db, int nTab, const QString& code)
{
    if (code.isEmpty())
        return QString();
    // A code without a record in its table is shown bare instead of being dropped. The code stands
    // before the blank, which lets ReadRule get it back as the first word.
    CQoPrj found;
    return found.LoadBranch(db, nTab, QString(), code) > 0 ? code + u' ' + found.GetName() : code;
}

// Field 0 is the ledger's table; field f belongs to group f - 1, so field 3 gives
// QoAccountSubjects + 2.
int tableOfField(int field)
{
    return field == 0 ? int(QoAccountLedger) : QoAccountSubjects + field - 1;
}

} // namespace

// ----------------------------------------------------------------------------- the document

void CZwPrjRulerDoc::InitDefaults()
{
    // Just the first saved condition counts: the index of the combination shown last. The pattern
    // stays empty here, because the index means nothing until AskConditions has loaded the
    // combinations.
    m_conditions = m_conditions.mid(0, 1);
    if (m_conditions.isEmpty())
        m_conditions << QString();
    chosen = StrToInt(m_conditions.first());
    pattern = CZwPrjRuler();
}

// Returns 1 to go on with the pattern set, and 0 when a load fails, fewer than two group records
// exist or the user leaves the choice without picking.
int CZwPrjRulerDoc::AskConditions(int)
{
    CQoPrj group;
    QList<CQords> groups;
    if (group.FindByTypeCode(m_db, QoAccountGroups, QString(), 1, &groups) <= 1)
        return 0;
    QList<CQords> patterns;
    if (CZwPrjRuler().LoadAccountRules(m_db, patterns) < 0)
        return 0;
    // Emptied before the count is tested: with no combination or a single one there is nothing to
    // choose, and the empty pattern makes the list show every rule.
    pattern = CZwPrjRuler();
    if (patterns.size() < 2)
        return 1;
    QStringList captions;
    for (const CQords& p : std::as_const(patterns))
        captions << CZwPrjRuler(p).GetCombinationCaption(groups);
    // The saved index may lie past the end when the rules have changed since. An index of 4 with
    // three captions, for example, falls back to the first one.
    const int index = ShowCheckListDlg(QString(), QString(), captions, chosen >= 0 && chosen < captions.size() ? chosen : 0);
    if (index < 0 || index >= patterns.size())
        return 0;
    chosen = index;
    pattern = CZwPrjRuler(patterns.at(index));
    return 1;
}

void CZwPrjRulerDoc::SaveConditions()
{
    // Stores the position and not the combination itself; it is looked up again in the freshly
    // loaded list the next time.
    m_conditions = QStringList{QString::number(chosen)};
    CVrlDoc::SaveConditions();
}

void CZwPrjRulerDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    // For a command the shared helper does not know, text and hide stay as the base class left
    // them.
    if (!AccountTableCommandTip(commandId, QStringLiteral("分录科目组合规则"), text))
        return;
    if (hide)
        *hide = 0;
}

// ----------------------------------------------------------------------------- the view

CZwPrjRulerView::CZwPrjRulerView(CZwPrjRulerDoc* doc, QWidget* parent)
    : CQoListView(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CZwPrjRulerView"));
    SetDb(doc ? doc->Db() : nullptr);
}

void CZwPrjRulerView::OnInitialUpdate()
{
    Rebuild();
    setAllColumnsShowFocus(true);
}

// Loads the rules as well as naming the columns, since the columns depend on which fields the
// rules use. FillItems reads m_rules and m_kinds, so it must run after this. Without a document or
// after a failed select the list keeps its number column and has no rows.
void CZwPrjRulerView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    m_rules.clear();
    m_kinds.clear();
    widths = {50};
    captions = {QStringLiteral("序号")};
    if (!m_doc)
        return;
    QList<CQords> rows;
    CZwPrjRuler scratch;
    if (CQordsSql::Select(scratch, Db(), 0, BuildAccountRuleFilter(m_doc->pattern), &rows) < 0)
        return;
    for (const CQords& r : std::as_const(rows))
        m_rules << CZwPrjRuler(r);
    // A field gets a column when at least one loaded rule uses it. Rules that use fields 0 and 3
    // give two columns after the number and m_kinds {-1, 2}.
    for (int f = 0; f < CZwPrjRuler::kFields; ++f) {
        const bool used = std::any_of(m_rules.cbegin(), m_rules.cend(), [f](const CZwPrjRuler& r) { return r.IsUsed(f); });
        if (!used)
            continue;
        m_kinds << f - 1;
        widths << 400;
        captions << (f == 0 ? QStringLiteral("总账科目")
                            : FormatGroupQualifiedName(f - 1, CQoPrj().GetCaptionFor(Db(), tableOfField(f))));
    }
}

void CZwPrjRulerView::FillItems()
{
    clear();
    for (int i = 0; i < m_rules.size(); ++i) {
        const CZwPrjRuler& rule = m_rules.at(i);
        // This number is the link from an item back to its rule: ruleIndexOf subtracts 1 from it
        // to index m_rules, wherever the row stands in the list.
        QStringList texts{QString::number(i + 1)};
        for (int kind : std::as_const(m_kinds)) {
            // Undoes the f - 1 stored by DefineColumns; -1 becomes field 0 again.
            const int f = kind + 1;
            QString text = codeText(Db(), tableOfField(f), rule.Pattern(f));
            if (!text.isEmpty() && rule.IsComplement(f))
                text.prepend(QStringLiteral("(非)"));
            texts << text;
        }
        AddRow(texts, rule.IsPermitted() ? 1 : 0);
    }
}

void CZwPrjRulerView::BuildContextMenu(QMenu* menu)
{
    RemoveMenuCommands(menu, {QoCmd::Open, QoCmd::Cut});
}

// Judges by the selection alone. The write right is tested later, in OnDelete, InsertPastedItems
// and the dialog's CheckAndAccept.
int CZwPrjRulerView::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::Open:
    case QoCmd::Modify:
        return selectedItems().size() == 1;
    case QoCmd::Cut:
        return 0;
    default:
        return 1;
    }
}

int CZwPrjRulerView::GetRegName(int& id, QString& title)
{
    id = 1011;
    title = QStringLiteral("凭证分录科目组合规则表");
    return 1;
}

int CZwPrjRulerView::ruleIndexOf(const QTreeWidgetItem* item) const
{
    // Text that is no number converts to 0 and so ends as -1, like a missing item; "3" gives index
    // 2. The range test keeps callers from indexing past m_rules.
    const int index = item ? item->text(0).toInt() - 1 : -1;
    return index >= 0 && index < m_rules.size() ? index : -1;
}

int CZwPrjRulerView::SelectRule(const CZwPrjRuler& rule)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const int index = ruleIndexOf(topLevelItem(i));
        if (index >= 0 && m_rules.at(index).IsEqual(rule)) {
            topLevelItem(i)->setSelected(true);
            // NoUpdate moves the focus without touching the selection, so that rebuildSelecting
            // can select several rules one after the other.
            setCurrentItem(topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
            return i;
        }
    }
    return -1;
}

void CZwPrjRulerView::rebuildSelecting(const QList<CZwPrjRuler>& rules)
{
    // Rebuilds the columns too, because a changed pattern can change which fields are in use. A
    // rule that is not in the reloaded list is passed over by SelectRule.
    Rebuild();
    clearSelection();
    for (const CZwPrjRuler& r : rules)
        SelectRule(r);
}

int CZwPrjRulerView::GetCopyTexts(QStringList& texts)
{
    for (QTreeWidgetItem* item : selectedItems()) {
        const int index = ruleIndexOf(item);
        if (index >= 0)
            texts << m_rules.at(index).ToText(u'\t');
    }
    return int(texts.size());
}

void CZwPrjRulerView::InsertPastedItems(const QStringList& lines, bool cut, int sameDb, CQodbs*)
{
    // A cut is refused like a closed year or a missing right; rows are taken over as copies.
    if (!m_doc || !CheckYearOpen() || !hasRuleRight(true) || cut)
        return;
    if (sameDb) {
        Db()->SetErrorText(QStringLiteral("不能在本地粘贴"));
        Db()->ShowLastError();
        return;
    }
    PasteRows(lines);
}

// Saves the lines one by one, then shows the combination of the last saved rule. Saved rules that
// fall outside that combination are not in the reloaded list and so are not selected.
void CZwPrjRulerView::PasteRows(const QStringList& lines)
{
    CQodbs* db = Db();
    QList<CZwPrjRuler> saved;
    int failed = 0;
    if (!SaveAccountRulesFromLines(db, lines, &saved, &failed))
        return;
    // The last error can speak for one line, so it is shown when a single line was pasted. With
    // several lines, the selection afterwards shows which ones were saved.
    if (failed && lines.size() == 1)
        db->ShowLastError();
    if (!saved.isEmpty() && m_doc)
        m_doc->pattern = saved.last();
    rebuildSelecting(saved);
}

bool CZwPrjRulerView::runDialog(bool addMode, const CZwPrjRuler& start, CZwPrjRuler& saved)
{
    CZwPrjRulerDlg dlg(m_doc->GetUnitCode(), Db(), addMode, start, this);
    // Prepare has to come first: it gives the grid its groups, and shows its own message when the
    // chart has none.
    if (!dlg.Prepare() || RunAccountTableDialog(dlg) != QDialog::Accepted)
        return false;
    // CheckAndAccept put the written rule here after its commit.
    saved = dlg.Grid()->rule;
    // The list moves to the combination of the rule just written.
    m_doc->pattern = saved;
    rebuildSelecting({saved});
    return true;
}

void CZwPrjRulerView::AddItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::New) || !CheckYearOpen())
        return;
    CZwPrjRuler saved;
    // Offers an empty dialog again after each saved rule, until one is cancelled or cannot be
    // prepared.
    while (runDialog(true, CZwPrjRuler(), saved)) {
    }
}

void CZwPrjRulerView::ModifyItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Modify) || !CheckYearOpen())
        return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    const int index = chosen.size() == 1 ? ruleIndexOf(chosen.first()) : -1;
    if (index < 0)
        return;
    CZwPrjRuler saved;
    runDialog(false, m_rules.at(index), saved);
}

void CZwPrjRulerView::OnDelete()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen() || !hasRuleRight(true))
        return;
    if (!AskAccountTableQuestion(QStringLiteral("真的要删除所选择科目组合吗？")))
        return;
    // Copies of the rules are taken before the deletion, since the rebuild at the end clears and
    // reloads m_rules.
    QList<CZwPrjRuler> chosen;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const int index = topLevelItem(i)->isSelected() ? ruleIndexOf(topLevelItem(i)) : -1;
        if (index >= 0)
            chosen << m_rules.at(index);
    }
    int failed = 0;
    DeleteAccountRulesEach(Db(), chosen, &failed);
    if (failed && chosen.size() == 1)
        Db()->ShowLastError();
    // The rules that could not be deleted stay selected.
    rebuildSelecting(chosen);
}

// ----------------------------------------------------------------------------- the grid

CZwPrjRulerGrid::CZwPrjRulerGrid(CQodbs* db, QWidget* parent)
    : CMSFlexGrid(parent), m_db(db)
{
    SetCtrlId(this, CZwPrjRulerDlg::IdGrid);
    CreateGrid();
}

int CZwPrjRulerGrid::FieldOfRow(int row) const
{
    // Row 1 is the main account and row r from 2 on shows groups[r - 2]. The field comes from the
    // group's own number and not from the row: if row 3 shows group 5, its field is 6. The caption
    // row and rows past the groups give -1.
    if (row == 1)
        return 0;
    const int index = row - 2;
    return index >= 0 && index < groups.size() ? 1 + AuxiliaryGroupNumber(groups.at(index).GetCode()) : -1;
}

int CZwPrjRulerGrid::tableOfRow(int row) const
{
    const int f = FieldOfRow(row);
    return f < 0 ? -1 : tableOfField(f);
}

CQoGridCol CZwPrjRulerGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.alignment = 1;
    switch (col) {
    case 0:
        d.width = 3000;
        d.alignment = 7;
        break;
    case 1:
        d.caption = QStringLiteral("科目");
        d.width = 6300;
        d.locked = 0;
        d.editorKind = 4;
        break;
    default:
        d.caption = QStringLiteral("补集");
        d.width = 700;
        d.alignment = 4;
        d.locked = 0;
        d.editorKind = 3;
        break;
    }
    return d;
}

void CZwPrjRulerGrid::FillRows()
{
    for (int c = 0; c < 3; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    // Appends one row for the main account and one per group; three groups add four rows.
    for (int i = 0; i < 1 + groups.size(); ++i)
        InsertRow(Rows());
    for (int r = 1; r < Rows(); ++r) {
        const int f = FieldOfRow(r);
        if (f < 0)
            continue;
        SetTextMatrix(r, 0, f == 0 ? QStringLiteral("总账科目：")
                                   : FormatGroupQualifiedName(f - 1, groups.at(r - 2).GetName()) + u'：');
        SetTextMatrix(r, 1, codeText(m_db, tableOfField(f), rule.Pattern(f)));
        // An unused field gets no tick even if its complement flag is set.
        SetTextMatrix(r, 2, rule.IsUsed(f) && rule.IsComplement(f) ? kTick : QString());
    }
}

QString CZwPrjRulerGrid::GetCellValue(int row, int col)
{
    // The rows share one code picker but draw on different tables, so it is attached to this row's
    // table before the base class reads the cell. The caption row has table -1 and attaches
    // nothing.
    const int nTab = tableOfRow(row);
    if (col == 1 && nTab > 0 && CodePicker())
        CodePicker()->Attach(m_db, nTab, CQoPrj(), new CCwPrjDlg(m_db, 1, nTab, this));
    return CMSFlexGrid::GetCellValue(row, col);
}

// Overwrites just the fields that have a row; the others keep what out held, which is why
// CheckAndAccept starts from a copy of the old rule. "1002 name" is cut back to "1002", and an
// emptied cell gives an empty pattern.
void CZwPrjRulerGrid::ReadRule(CZwPrjRuler& out) const
{
    for (int r = 1; r < Rows(); ++r) {
        const int f = FieldOfRow(r);
        if (f < 0)
            continue;
        out.GetStr(CZwPrjRuler::PatternColumn(f)) = GetFirstWord(TextMatrix(r, 1).trimmed()).trimmed();
        out.GetLong(CZwPrjRuler::ComplementColumn(f)) = TextMatrix(r, 2) == kTick ? 1 : 0;
    }
}

// ----------------------------------------------------------------------------- the dialog

CZwPrjRulerDlg::CZwPrjRulerDlg(const QString&, CQodbs* db, bool addMode, const CZwPrjRuler& rule, QWidget* parent)
    : CQoVrlDlg(kDialogId, nullptr, db, parent)
{
    setWindowTitle((addMode ? QStringLiteral("新增") : QStringLiteral("修改")) + QStringLiteral("：分录科目组合规则"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new CZwPrjRulerGrid(db, this);
    m_grid->addMode = addMode ? 1 : 0;
    // Both start as the given rule: rule is what the rows show and, after a save, what was
    // written, while old stays the record to be replaced.
    m_grid->rule = rule;
    m_grid->old = rule;
    layout->addWidget(m_grid);
    auto* row = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other, so reading the permitted one is
    // enough in CheckAndAccept.
    m_forbidden = new QRadioButton(QStringLiteral("&N.禁用"), this);
    m_permitted = new QRadioButton(QStringLiteral("&Y.可用"), this);
    SetCtrlId(m_forbidden, IdForbidden);
    SetCtrlId(m_permitted, IdPermitted);
    (rule.IsPermitted() ? m_permitted : m_forbidden)->setChecked(true);
    row->addWidget(m_forbidden);
    row->addWidget(m_permitted);
    AddOkCancelButtons(row, this, QStringLiteral("确认(&S)")).ok->setDefault(true);
    layout->addLayout(row);
}

bool CZwPrjRulerDlg::Prepare()
{
    QList<CQords> groups;
    const int n = LoadAuxiliaryGroupList(Db(), QoAccountLedger, groups, 0);
    if (n < 0)
        return false;
    m_grid->groups.clear();
    // Records without a code are left out, because FieldOfRow derives the field from the group's
    // code.
    for (const CQords& g : std::as_const(groups)) {
        if (!g.GetCode().isEmpty())
            m_grid->groups << g;
    }
    if (m_grid->groups.isEmpty()) {
        Db()->SetErrorText(QStringLiteral("没有科目设置了辅助核算"));
        Db()->ShowLastError();
        return false;
    }
    // The layout comes last, as the rows are built from the groups gathered above.
    m_grid->SetupColumns();
    return true;
}

// Returns 1 once the rule is committed and 0 to keep the dialog open with the user's input.
int CZwPrjRulerDlg::CheckAndAccept()
{
    if (!hasRuleRight(true))
        return 0;
    CQodbs* db = Db();
    CZwPrjRuler rule(m_grid->old);
    rule.GetLong(CZwPrjRuler::ColUsed) = m_permitted->isChecked() ? 1 : 0;
    m_grid->ReadRule(rule);
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // The commit is tried after a successful save, and the grid's rule changes only when both
    // succeed.
    if (rule.SaveAccountRule(db, m_grid->addMode != 0, m_grid->old) && trans.Commit()) {
        m_grid->rule = rule;
        return 1;
    }
    // Rolled back before the message appears, so no transaction stays open while the user reads
    // it.
    trans.Rollback(false);
    db->ShowLastError();
    return 0;
}

CQoDocTemplate* MakeAccountRulesTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CZwPrjRulerDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another type gives no view.
                                  auto* rules = qobject_cast<CZwPrjRulerDoc*>(doc);
                                  return rules ? new CZwPrjRulerView(rules) : nullptr;
                              },
                              CZwPrjRulerDoc::kTemplateKey, 1);
}
