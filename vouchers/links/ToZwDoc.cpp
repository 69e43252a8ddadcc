/*
 * Shows and edits the links between a module's business codes and accounts in a window of two
 * panes and a dialog. The upper pane lists the module's link kinds, the lower one the links of the
 * kind selected above, and the dialog sets the codes and account of one link. The panes share the
 * document's current kind: the lower pane loads it while defining its columns, and the rights
 * check, the row filling and the dialog then read it. Saving, deleting and pasting go through
 * SaveLinkInTransaction, after which the upper pane is refilled and rebuilds the lower one.
 */
#include "vouchers/links/ToZwDoc.h"

#include "accounts/AccountLookup.h"
#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "codetables/UnitSelector.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/grid/QosetCob.h"
#include "documents/DocTemplate.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CCwBill.h"
#include "shell/ModuleIds.h"
#include "shell/QoDataType.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// No, Cancel and a closed box count alike: anything but Yes is false.
bool askYes(const QString& text)
{
    return QoAskQuestion(text, QoMsgYesNoCancel) == QoAnswerYes;
}

// Saves the link in a transaction of its own, asking the removal question the save leaves:
// 1 saved; 0 refused, with the reason in the connection; -1 the operator said no.
int saveLinkAsking(CQodbs* db, const CToZwKind& kind)
{
    // AskAndRetry may run the save twice, and each attempt overwrites declined, so it describes
    // the last one. A 0 with the question still pending means the operator did not agree and
    // becomes -1; a 0 without it is a real refusal whose reason is in the connection.
    CQoQuestion question;
    bool declined = false;
    const int saved = AskAndRetry(question, [&] {
        const int attempt = SaveLinkInTransaction(db, kind, question);
        declined = attempt == 0 && question.IsPending();
        return attempt;
    });
    return saved == 0 && declined ? -1 : saved;
}

void removeMenuItems(QMenu* menu, const QList<int>& ids)
{
    // Destroying a QAction also takes it out of the menu, so no removeAction is needed first.
    for (int id : ids)
        delete FindMenuCommand(menu, id);
}

} // namespace

// ----------------------------------------------------------------------------- the document

void CToZwDoc::InitDefaults()
{
    // The kinds are read again from the module's data type; a module without one leaves the list
    // empty.
    kinds.clear();
    if (CQoDataType* type = FindDataType(m_module))
        type->GetLinkKinds(1, kinds);
    if (m_conditions.isEmpty())
        m_conditions = QStringList{QString()};
    // One condition is kept, the row of the kind to select. An empty or non-numeric text converts
    // to 0, and a row past the end falls back to 0 as well: a stored "7" with three kinds selects
    // the first.
    m_conditions = m_conditions.mid(0, 1);
    currentIndex = m_conditions.first().toInt();
    if (currentIndex < 0 || currentIndex >= kinds.size())
        currentIndex = 0;
}

// A cancelled unit choice returns 0 before SetUnit, so the document keeps the unit it had.
int CToZwDoc::AskConditions(int)
{
    CQodw unit;
    if (!PickUnits(unit, m_db, 2, QString(), QStringLiteral("全部")))
        return 0;
    SetUnit(unit.GetCode());
    return 1;
}

// Stores the row selected in the upper pane for InitDefaults to read back. Without an upper pane
// or a selection the index the document started with is kept. The condition must be set before the
// base class saves.
void CToZwDoc::SaveConditions()
{
    int index = currentIndex;
    for (QWidget* w : Views()) {
        // The lower pane is a view of the document too; the cast passes over it, as its rows are
        // links and not kinds.
        if (auto* upper = qobject_cast<CToZwView*>(w)) {
            const QList<QTreeWidgetItem*> selected = upper->selectedItems();
            if (!selected.isEmpty())
                index = upper->indexOfTopLevelItem(selected.first());
        }
    }
    m_conditions = QStringList{QString::number(index)};
    CVrlDoc::SaveConditions();
}

// The base class answers first and this overrides it. Copy and paste keep the base text and are
// merely unhidden, while a command not named here returns early with the base's hide value
// untouched.
void CToZwDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CVrlDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case QoCmd::FileNew: text = QStringLiteral("新增连接"); break;
    case QoCmd::FileOpen: text = QStringLiteral("修改连接"); break;
    case QoCmd::Delete: text = QStringLiteral("删除连接"); break;
    case CmdGenerate: text = QStringLiteral("生成复式账年初余额"); break;
    case QoCmd::Copy:
    case QoCmd::Paste: break;
    default: return;
    }
    if (hide)
        *hide = 0;
}

// Fills kind with the module's declaration; 0 also when the module has no data type.
int CToZwDoc::GetLinkKind(int kindId, CToZwKind& kind) const
{
    CQoDataType* type = FindDataType(m_module);
    return type ? type->GetLinkKind(kindId, kind) : 0;
}

// ----------------------------------------------------------------------------- the upper pane

CToZwView::CToZwView(CToZwDoc* doc, QWidget* parent)
    : CQoListView(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CToZwView"));
    SetDb(doc ? doc->Db() : nullptr);
    if (doc)
        doc->AddView(this);
}

void CToZwView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    widths = {250, 700};
    captions = {QStringLiteral("连接名"), QStringLiteral("连接状态")};
}

// One row per kind of the module, with the state its links have in the document's unit. A kind the
// module cannot describe gets no row.
void CToZwView::FillItems()
{
    clear();
    if (!m_doc)
        return;
    for (int id : std::as_const(m_doc->kinds)) {
        CToZwKind kind;
        if (!m_doc->GetLinkKind(id, kind))
            continue;
        kind.LoadState(Db(), m_doc->GetUnitCode());
        AddRow({kind.name, kind.GetStateText(Db(), m_doc->GetUnitCode())}, 0);
    }
}

// Rows are turned into kind ids by their position in the document's kinds, not by name; the size
// check keeps a row beyond that list from being read.
QList<int> CToZwView::SelectedKinds() const
{
    QList<int> ids;
    if (!m_doc)
        return ids;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        if (topLevelItem(row)->isSelected() && row < m_doc->kinds.size())
            ids << m_doc->kinds.at(row);
    }
    return ids;
}

// The right is that of the document's current kind, which the lower pane's DefineColumns loads, so
// it follows the kind shown below. The lower pane asks here too.
bool CToZwView::HasKindRight() const
{
    CKelApp* app = GetKelApp();
    return m_doc && app && app->CheckModuleRight(m_doc->current.rightsModule, m_doc->current.rightCode, 0) != 0;
}

void CToZwView::BuildContextMenu(QMenu* menu)
{
    if (m_doc && SelectedKinds().size() == 1 && m_doc->current.GeneratesOpenings()) {
        // AddMenuCommand creates the action, which is then moved in front of Delete. removeAction
        // merely detaches it, so the same action can be inserted again.
        QAction* generate = AddMenuCommand(menu, CToZwDoc::CmdGenerate, QStringLiteral("生成复式账年初余额"));
        menu->removeAction(generate);
        menu->insertAction(FindMenuCommand(menu, QoCmd::Delete), generate);
    }
    removeMenuItems(menu, {QoCmd::New, QoCmd::Open, QoCmd::Modify, QoCmd::Cut});
}

// Modify needs one kind above and one link below, because the dialog edits a single link. Delete
// and paste do not ask for a single kind: they work through a list of links, and OnDelete tests
// for an empty selection itself.
int CToZwView::IsCmdAllowed(int commandId)
{
    if (!m_doc)
        return 0;
    const int kindsSelected = int(SelectedKinds().size());
    const int linksSelected = m_lower ? int(m_lower->selectedItems().size()) : 0;
    switch (commandId) {
    case QoCmd::New:
        return kindsSelected == 1 && HasKindRight();
    case QoCmd::Open:
    case QoCmd::Modify:
        return kindsSelected == 1 && linksSelected == 1 && HasKindRight();
    case QoCmd::Delete:
    case QoCmd::Paste:
        return HasKindRight();
    case QoCmd::Cut:
        return 0;
    case CToZwDoc::CmdGenerate:
        return kindsSelected == 1 && m_doc->current.GeneratesOpenings() && HasKindRight();
    default:
        return 1;
    }
}

bool CToZwView::RunCommand(int commandId)
{
    if (commandId == CToZwDoc::CmdGenerate) {
        GenerateOpeningBalances();
        return true;
    }
    return CQoListView::RunCommand(commandId);
}

// The upper pane holds kinds, which are declared in code, so adding and modifying here act on the
// links below.
void CToZwView::AddItem()
{
    if (m_lower)
        m_lower->RunCommand(QoCmd::New);
}

void CToZwView::ModifyItem()
{
    if (m_lower)
        m_lower->RunCommand(QoCmd::Modify);
}

void CToZwView::OnSelChanged()
{
    RefreshDependent();
}

// The wait window lives until the end of the block and so covers the whole rebuild.
void CToZwView::RefreshDependent()
{
    if (m_lower) {
        CQoWaitWnd wait;
        m_lower->Rebuild();
    }
}

// The links that delete and copy work on. With one kind selected they are the links selected below
// or, when none is, the whole list shown there: two of nine selected gives two, none selected
// gives nine. Otherwise the links of the selected kinds are read from the database. Returns their
// number, or -1 when that read fails.
int CToZwView::CollectSelectedLinks(QList<CToZw>& out)
{
    out.clear();
    const QList<int> kinds = SelectedKinds();
    if (kinds.size() == 1 && m_lower) {
        out = m_lower->SelectedLinks();
        if (out.isEmpty())
            out = m_lower->Links();
        return int(out.size());
    }
    QList<CQords> rows;
    if (CToZw().SelectLinksOfKinds(Db(), kinds, m_doc->GetUnitCode(), rows) < 0)
        return -1;
    for (const CQords& r : std::as_const(rows))
        out << CToZw(r);
    return int(out.size());
}

// True when saved. A removal the operator declined (-1) shows no error, since that was a choice.
// Callers handling several links pass showError as false, so a refused link does not interrupt the
// rest with a message.
bool CToZwView::saveInTransaction(const CToZwKind& kind, bool showError)
{
    const int saved = saveLinkAsking(Db(), kind);
    if (saved == 0 && showError)
        Db()->ShowLastError();
    return saved > 0;
}

// Deletes by saving each link with an empty account, which SaveLink takes as a removal. Every link
// has a transaction of its own, so those already removed stay removed when a later one is refused.
void CToZwView::OnDelete()
{
    if (!IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen() || SelectedKinds().isEmpty())
        return;
    // The question names the lower pane when links are selected there and the upper pane
    // otherwise, matching what CollectSelectedLinks will gather.
    const bool below = m_lower && !m_lower->selectedItems().isEmpty();
    if (!askYes(QStringLiteral("真的要删除%1框所选择会计连接吗？").arg(below ? QStringLiteral("下") : QStringLiteral("上"))))
        return;
    // Taken before anything is saved, because the reload at the end destroys the rows that hold
    // the selection.
    const QList<int> kindsBefore = SelectedKinds();
    QList<CToZw> links;
    if (CollectSelectedLinks(links) < 0) {
        Db()->ShowLastError();
        return;
    }
    QList<CToZw> done;
    for (const CToZw& link : std::as_const(links)) {
        CToZwKind kind;
        if (!m_doc->GetLinkKind(link.GetLong(CToZw::ColKind), kind))
            continue;
        // LoadState has to come before the assignment of the link: it puts the first stored link
        // of the kind into kind.link and would overwrite the one to delete.
        kind.LoadState(Db(), m_doc->GetUnitCode());
        kind.link = link;
        // Clears the account and the auxiliary accounts behind it, and leaves the unit, kind and
        // element values that identify the link.
        kind.link.ClearValues(CToZw::ColAccount, 1 + kQoAuxGroups);
        // Replaces the active marks set by LoadState with those of this link: an element counts
        // when the kind declares a table for it and the link holds a code.
        for (int j = 0; j < kLinkElements; ++j)
            kind.elements[j].active = kind.elements.at(j).recordClass && !link.GetStr(CToZw::ColValue0 + j).isEmpty();
        if (saveInTransaction(kind, links.size() == 1))
            done << link;
    }
    ReloadSelecting(kindsBefore);
    if (kindsBefore.size() == 1 && m_lower) {
        for (const CToZw& link : std::as_const(done))
            m_lower->SelectLinkRow(link);
    }
}

// One line per link, its columns separated by tabs, which is the form PasteRows reads back.
// Returns -1 when the links could not be read.
int CToZwView::GetCopyTexts(QStringList& texts)
{
    QList<CToZw> links;
    if (CollectSelectedLinks(links) < 0)
        return -1;
    for (const CToZw& link : std::as_const(links))
        texts << link.ToText(u'\t');
    return int(texts.size());
}

void CToZwView::InsertPastedItems(const QStringList& lines, bool, int, CQodbs*)
{
    PasteRows(lines);
}

// Saves each line as a link in its own transaction; refused lines are skipped and the others stay.
// A private link pasted while the document has no unit keeps the unit it was copied with.
void CToZwView::PasteRows(const QStringList& lines)
{
    if (!m_doc || !CheckYearOpen())
        return;
    QList<int> touched;
    QList<CToZw> pasted;
    for (const QString& line : lines) {
        CToZw link;
        link.FromText(line, u'\t');
        // A blank line yields a record without values and is passed over.
        if (link.AreValuesEmpty(0, link.GetValueCount()))
            continue;
        // A private link takes the document's unit; a public one stays public.
        if (!link.GetUnit().isEmpty() && !m_doc->GetUnitCode().isEmpty())
            link.SetUnit(m_doc->GetUnitCode());
        CToZwKind kind;
        // The kind comes from the line itself and not from the selection, so one paste can touch
        // several kinds. Lines of a kind this module does not know are skipped.
        if (!m_doc->GetLinkKind(link.GetLong(CToZw::ColKind), kind))
            continue;
        kind.link = link;
        for (int j = 0; j < kLinkElements; ++j)
            kind.elements[j].active = !link.GetStr(CToZw::ColValue0 + j).isEmpty();
        if (!saveInTransaction(kind, lines.size() == 1))
            continue;
        if (!touched.contains(kind.id))
            touched << kind.id;
        pasted << kind.link;
    }
    ReloadSelecting(touched);
    // The lower pane lists links for a single kind, so the pasted rows can be selected there just
    // when one kind was touched.
    if (touched.size() == 1 && m_lower) {
        for (const CToZw& link : std::as_const(pasted))
            m_lower->SelectLinkRow(link);
    }
}

void CToZwView::GenerateOpeningBalances()
{
    if (!m_doc || !IsCmdEnabled(CToZwDoc::CmdGenerate) || !CheckYearOpen())
        return;
    const CToZwKind& kind = m_doc->current;
    if (!askYes(QStringLiteral("真的要由本模块生成会计连接“%1”所指定的复式账会计科目的年初余额吗？").arg(kind.name)))
        return;
    CQodbs* db = Db();
    bool done = false;
    {
        // The inner block closes the wait window before either message appears; done is declared
        // outside it to carry the result over.
        CQoWaitWnd wait;
        done = kind.GenerateOpeningBalances(db, QString()) != 0;
    }
    if (!done) {
        db->ShowLastError();
        return;
    }
    QoShowMessage(QStringLiteral("生成完毕！"), QoMsgKind::Info);
}

// Refills the kinds, selects those given and rebuilds the lower pane. An empty list leaves nothing
// selected and so an empty lower pane.
void CToZwView::ReloadSelecting(const QList<int>& kindIds)
{
    // With this view's signals blocked, clearing and selecting rows does not announce a change for
    // each step; the lower pane is rebuilt once, by the explicit call at the end.
    const QSignalBlocker block(this);
    FillItems();
    clearSelection();
    for (int row = 0; row < topLevelItemCount() && m_doc && row < m_doc->kinds.size(); ++row) {
        if (kindIds.contains(m_doc->kinds.at(row))) {
            topLevelItem(row)->setSelected(true);
            // NoUpdate moves the current row without touching the selection; the default would
            // replace it and lose the kinds selected in earlier rounds.
            setCurrentItem(topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
        }
    }
    RefreshDependent();
}

// ----------------------------------------------------------------------------- the lower pane

CToZwKnoView::CToZwKnoView(CToZwDoc* doc, CToZwView* upper, QWidget* parent)
    : CQoListView(parent), m_doc(doc), m_upper(upper)
{
    setObjectName(QStringLiteral("CToZwKnoView"));
    SetDb(doc ? doc->Db() : nullptr);
    if (doc)
        doc->AddView(this);
    // Gives the upper pane its way back to this one, which it needs for refreshing and for reading
    // the selected links.
    if (upper)
        upper->SetLower(this);
}

// The condition for showing anything here: with no kind or several selected the pane has no single
// set of element columns.
bool CToZwKnoView::oneKindAbove() const
{
    return m_upper && m_upper->SelectedKinds().size() == 1;
}

// Besides the columns this loads the selected kind into the document's current one, which
// FillItems, the rights check and the dialog rely on. It must therefore run before them after a
// change of selection.
void CToZwKnoView::DefineColumns(QList<int>& widths, QStringList& captions)
{
    if (!oneKindAbove() || !m_doc)
        return;
    CToZwKind& kind = m_doc->current;
    // GetLinkKind and LoadState replace the link, so its element codes are put aside and restored.
    // The next dialog thus starts from the codes used before, while the unit and account are those
    // LoadState found.
    const CLinkValues kept = kind.link.Values();
    m_doc->GetLinkKind(m_upper->SelectedKinds().first(), kind);
    kind.LoadState(Db(), m_doc->GetUnitCode());
    kind.link.SetValues(kept);
    QStringList names;
    for (const CToZwElement& e : kind.elements) {
        if (e.active)
            names << e.name;
    }
    const int n = int(names.size());
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width left after the number column and scroll bar is split into n + 2 shares, one per
    // element and two for the account. A viewport of 666 with a scroll bar of 16 and two elements
    // gives shares of 150 and an account column of 300. In a narrow pane the minimums of 40 and 80
    // apply and the columns may be wider than the pane.
    const int each = (viewport()->width() - scroll - 50) / (n + 2);
    widths = {50};
    captions = {QStringLiteral("序号")};
    for (const QString& name : std::as_const(names)) {
        widths << qMax(each, 40);
        captions << name;
    }
    widths << qMax(viewport()->width() - n * each - scroll - 50, 80);
    captions << QStringLiteral("会计科目");
}

// Fills the rows and m_links in step: the number in the first column is the link's position in
// m_links plus one, and SelectedLinks depends on it.
void CToZwKnoView::FillItems()
{
    clear();
    m_links.clear();
    if (!oneKindAbove() || !m_doc)
        return;
    const CToZwKind& kind = m_doc->current;
    QList<CQords> rows;
    if (kind.link.SelectLinksOfKind(Db(), kind.id, m_doc->GetUnitCode(), rows) < 0)
        return;
    for (const CQords& r : std::as_const(rows)) {
        const CToZw link(r);
        m_links << link;
        QStringList texts{QString::number(m_links.size())};
        for (int j = 0; j < kLinkElements; ++j) {
            const CToZwElement& e = kind.elements.at(j);
            if (!e.active)
                continue;
            const QString code = link.GetStr(CToZw::ColValue0 + j);
            // The code is looked up in the link's own unit, which is empty for a public link. A
            // code that is not found is shown without a name.
            CQoset record = e.MakeRecord();
            QList<CQords> found;
            const bool known = record.FindByUnitCode(Db(), e.tableType, link.GetUnit(), code, 0, &found) > 0;
            texts << (known ? code + u' ' + found.first().GetName() : code);
        }
        const QString key = link.AccountKey();
        CQoPrj account;
        // An empty key is not looked up. When the account is not found the name stays empty and
        // trimmed removes the separating blank, leaving the bare key.
        const QString name = !key.isEmpty()
                && account.CheckAccountEntry(Db(), QoAccountLedger, true, false, 0, key, link.GetUnit())
            ? account.GetName()
            : QString();
        texts << (key + u' ' + name).trimmed();
        AddRow(texts, link.GetStr(CToZw::ColAccount).isEmpty() ? 0 : 1);
    }
}

void CToZwKnoView::BuildContextMenu(QMenu* menu)
{
    removeMenuItems(menu, {QoCmd::Open, QoCmd::Cut});
}

// Delete is allowed without a selected link, because the upper pane then takes every link listed
// here; modify needs exactly one.
int CToZwKnoView::IsCmdAllowed(int commandId)
{
    const bool right = m_upper && m_upper->HasKindRight();
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Delete:
        return oneKindAbove() && right;
    case QoCmd::Open:
    case QoCmd::Modify:
        return oneKindAbove() && selectedItems().size() == 1 && right;
    case QoCmd::Cut:
        return 0;
    case QoCmd::Paste:
        return right;
    default:
        return 1;
    }
}

bool CToZwKnoView::RunCommand(int commandId)
{
    // Delete, copy, paste and the generation work on the kinds above.
    if (m_upper && (commandId == QoCmd::Copy || commandId == QoCmd::Paste || commandId == CToZwDoc::CmdGenerate))
        return m_upper->RunCommand(commandId);
    return CQoListView::RunCommand(commandId);
}

// Reads the row number back from the first column, so "3" means m_links position 2. A text that is
// no number converts to 0, becomes -1 and is rejected by the range check.
QList<CToZw> CToZwKnoView::SelectedLinks() const
{
    QList<CToZw> out;
    for (QTreeWidgetItem* item : selectedItems()) {
        const int index = item->text(0).toInt() - 1;
        if (index >= 0 && index < m_links.size())
            out << m_links.at(index);
    }
    return out;
}

// Selects the first row with the same element codes and returns its position, or -1. Unit and
// account are not compared, so a link is found again after its account changed. Rows already
// selected stay so, which lets callers select several links in turn.
int CToZwKnoView::SelectLinkRow(const CToZw& link)
{
    for (int i = 0; i < m_links.size() && i < topLevelItemCount(); ++i) {
        if (m_links.at(i).GetKeyText() == link.GetKeyText()) {
            topLevelItem(i)->setSelected(true);
            setCurrentItem(topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
            return i;
        }
    }
    return -1;
}

bool CToZwKnoView::runDialog(bool isNew)
{
    // The dialog works on its own copy of the current kind, so cancelling leaves the document's as
    // it was.
    CToZwSetDlg dlg(Db(), m_doc->GetUnitCode(), isNew, m_doc->current, this);
    if (!dlg.Prepare() || dlg.exec() != QDialog::Accepted)
        return false;
    // The link is copied out first, because the reload below loads the current kind anew; the row
    // can be selected only after the list has been refilled.
    const CToZw saved = dlg.Kind().link;
    if (m_upper)
        m_upper->ReloadSelecting({m_doc->current.id});
    SelectLinkRow(saved);
    return true;
}

void CToZwKnoView::AddItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::New) || !CheckYearOpen() || !oneKindAbove())
        return;
    // A new dialog opens after each saved link, so several can be entered in a row; cancelling or
    // a failed Prepare ends the loop.
    while (runDialog(true)) {
    }
}

void CToZwKnoView::ModifyItem()
{
    if (!m_doc || !IsCmdEnabled(QoCmd::Modify) || !CheckYearOpen() || !oneKindAbove())
        return;
    const QList<CToZw> chosen = SelectedLinks();
    if (chosen.size() != 1)
        return;
    // The dialog takes its link from the current kind, so the chosen one has to be placed there
    // first.
    m_doc->current.link = chosen.first();
    runDialog(false);
}

// The upper pane asks, deletes and reloads; it reads this pane's selection through SelectedLinks.
void CToZwKnoView::OnDelete()
{
    if (m_upper && IsCmdEnabled(QoCmd::Delete))
        m_upper->OnDelete();
}

// ----------------------------------------------------------------------------- the frame

CToZwFrm::CToZwFrm()
    : CFormChildFrm1(kResourceId)
{
    setObjectName(QStringLiteral("CToZwFrm"));
}

void CToZwFrm::showEvent(QShowEvent* event)
{
    // The panes are built on the first show, when the frame has its view; later shows find m_upper
    // set and change nothing.
    placePanes();
    CFormChildFrm1::showEvent(event);
}

void CToZwFrm::resizeEvent(QResizeEvent* event)
{
    CFormChildFrm1::resizeEvent(event);
    // Each resize divides the height evenly again, also after the divider was moved by hand. The
    // odd pixel goes to the lower pane: 401 becomes 200 and 201.
    if (Splitter() && Splitter()->count() > 1) {
        const int h = Splitter()->height();
        Splitter()->setSizes({h / 2, h - h / 2});
    }
}

void CToZwFrm::placePanes()
{
    if (m_upper)
        return;
    auto* upper = qobject_cast<CToZwView*>(View());
    if (!upper || !upper->Doc())
        return;
    m_upper = upper;
    // The constructor attaches the lower pane to the upper one, so it must exist before a row is
    // selected below, which is what fills it.
    m_lower = new CToZwKnoView(upper->Doc(), upper);
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(upper);
    splitter->addWidget(m_lower);
    SetSplitter(splitter);
    SetView(splitter);
    upper->Rebuild();
    // Rows exist only after the rebuild, hence the selection comes last. The check also covers an
    // index of 0 when the module has no kinds.
    const int index = upper->Doc()->currentIndex;
    if (index >= 0 && index < upper->topLevelItemCount()) {
        upper->topLevelItem(index)->setSelected(true);
        upper->setCurrentItem(upper->topLevelItem(index));
    }
}

// Commands go to the lower pane while it has the focus and otherwise to the upper one; until the
// panes are placed the base class decides.
CQoCmdTarget* CToZwFrm::CommandTarget() const
{
    if (m_lower && m_lower->hasFocus())
        return m_lower.data();
    return m_upper ? static_cast<CQoCmdTarget*>(m_upper.data()) : CFormChildFrm1::CommandTarget();
}

// ----------------------------------------------------------------------------- the dialog

CToZwSetDlg::CToZwSetDlg(CQodbs* db, const QString& unit, bool isNew, const CToZwKind& kind, QWidget* parent)
    : CQoAppDlg(kDialogId, nullptr, db, parent), m_kind(kind), m_isNew(isNew), m_unit(unit)
{
    setWindowTitle(QStringLiteral("设置会计连接"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // A row is built for each of the five possible elements; Prepare hides those the kind does not
    // use. The account and its name take the grid rows after them.
    for (int i = 0; i < kLinkElements; ++i) {
        auto* label = new QLabel(QStringLiteral("要素%1：").arg(i), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* list = new CQosetCob(this);
        SetCtrlId(label, IdLabel0 + i);
        SetCtrlId(list, IdValue0 + i);
        grid->addWidget(label, i, 0);
        grid->addWidget(list, i, 1, 1, 2);
        m_labels << label;
        m_values << list;
    }
    auto* accountLabel = new QLabel(QStringLiteral("&K.会计科目："), this);
    m_account = new CQoEdit(this);
    SetCtrlId(m_account, IdAccount);
    accountLabel->setBuddy(m_account);
    auto* pick = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(pick, IdPick);
    auto* nameLabel = new QLabel(QStringLiteral("  科目名称："), this);
    m_name = new QLineEdit(this);
    m_name->setReadOnly(true);
    SetCtrlId(m_name, IdAccountName);
    grid->addWidget(accountLabel, kLinkElements, 0);
    grid->addWidget(m_account, kLinkElements, 1);
    grid->addWidget(pick, kLinkElements, 2);
    grid->addWidget(nameLabel, kLinkElements + 1, 0);
    grid->addWidget(m_name, kLinkElements + 1, 1, 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);
    // textEdited fires when the operator types but not on setText, so code that sets the account
    // must look up the name itself.
    connect(m_account, &QLineEdit::textEdited, this, [this] { onChangeAccount(); });
    connect(pick, &QPushButton::clicked, this, [this] { onPickAccount(); });
}

QLineEdit* CToZwSetDlg::AccountEdit() const
{
    return m_account;
}

// Fills the controls before the dialog is shown; false, after a message, when the link must not be
// edited in this unit.
bool CToZwSetDlg::Prepare()
{
    // LoadState is needed for the active elements and the unit of the stored links, but it also
    // replaces the link. The link to edit is put aside and restored with the unit found.
    const CToZw kept = m_kind.link;
    m_kind.LoadState(Db(), m_unit);
    // Private links belong to a leaf unit, so they cannot be set while a higher unit is shown.
    if (!CheckLeafUnit(m_unit, Db()) && !m_kind.link.GetUnit().isEmpty()) {
        QoShowMessage(QStringLiteral("当前连接已被定义成私有连接，请选择一个末级核算单位！"), QoMsgKind::Error);
        return false;
    }
    // A private link belongs to the leaf unit the window shows; a public one stays public.
    const QString linkUnit = m_kind.link.GetUnit();
    m_kind.link = kept;
    m_kind.link.SetUnit(linkUnit);
    QString format;
    GetAccountInputFormat(format, true, -1, false);
    m_account->SetInputFormat(format, 255);
    m_account->setMaxLength(255);
    int hidden = 0;
    for (int i = 0; i < kLinkElements; ++i) {
        const CToZwElement& e = m_kind.elements.at(i);
        if (!e.active) {
            m_labels.at(i)->hide();
            m_values.at(i)->hide();
            ++hidden;
            continue;
        }
        m_labels.at(i)->setText(e.name + QStringLiteral("："));
        m_values.at(i)->Attach(Db(), e.tableType, e.MakeRecord());
        m_values.at(i)->setEditText(m_kind.link.GetStr(CToZw::ColValue0 + i));
        // The codes are the key of the link: they can be chosen for a new link, while a
        // modification may change just the account.
        m_values.at(i)->setEnabled(m_isNew);
    }
    adjustSize();
    // The stored link of the first codes shows its account.
    CToZw copy = m_kind.link;
    // An element may hold several codes separated by ";", but a stored link has one, so the
    // look-up uses the first: "101;102" becomes "101", and a text without ";" stays whole.
    for (int i = 0; i < kLinkElements; ++i)
        copy.GetStr(CToZw::ColValue0 + i) = copy.GetStr(CToZw::ColValue0 + i).section(u';', 0, 0);
    QList<CQords> stored;
    if (copy.SelectLinksByKeyText(Db(), m_kind.id, CToZw::Exact, m_unit, copy.GetKeyText(), stored) > 0) {
        copy = CToZw(stored.first());
        // A stored link of another unit than the kind's links would mix private and public ones,
        // so the dialog does not open.
        if (copy.GetUnit() != m_kind.link.GetUnit()) {
            QoShowMessage(QStringLiteral("当前连接的核算单位异常！"), QoMsgKind::Error);
            return false;
        }
    }
    // When no link is stored for these codes, copy still carries the account of the link passed
    // in, and that is shown.
    m_account->setText(copy.AccountKey());
    onChangeAccount();
    return true;
}

void CToZwSetDlg::onChangeAccount()
{
    LookupAccountFromEdit(m_unit, Db(), QoAccountLedger, m_account, m_name, nullptr, false);
}

void CToZwSetDlg::onPickAccount()
{
    PickAccountIntoEdit(m_unit, Db(), QoAccountLedger, 1, true, m_account, m_name);
}

int CToZwSetDlg::CheckAndAccept()
{
    // The save runs on a copy, and m_kind takes it over on success, so a refused save leaves the
    // dialog's kind unchanged for another try.
    CToZwKind kind(m_kind);
    for (int i = 0; i < kLinkElements; ++i) {
        QString& value = kind.link.GetStr(CToZw::ColValue0 + i);
        // The old active mark is read before the next line resets it: a hidden element gives an
        // empty value, and an element left blank becomes inactive for this save.
        value = kind.elements.at(i).active ? m_values.at(i)->GetTypedCode() : QString();
        kind.elements[i].active = value.isEmpty() ? 0 : 1;
    }
    CCwBill row;
    // A ledger row splits the composite account text into account and auxiliary accounts. Copying
    // by column number works because positions 7 to 22 mean the same in both records. An empty
    // account makes the save remove the link.
    row.SetAccountCodes(m_account->text().trimmed());
    for (int c = CToZw::ColAccount; c < CToZw::ColAux0 + kQoAuxGroups; ++c)
        kind.link.GetStr(c) = row.GetStr(c);
    const int saved = saveLinkAsking(Db(), kind);
    // A declined removal (-1) gets no message; like a refusal it returns 0, and the link is not
    // accepted.
    if (saved == 0)
        Db()->ShowLastError();
    if (saved <= 0)
        return 0;
    m_kind = kind;
    return 1;
}

// ----------------------------------------------------------------------------- the template

CQoDocTemplate* MakeLinkTableTemplate()
{
    RegisterFrameToolBar(CToZwFrm::kResourceId, {QoCmd::FileNew, QoCmd::FileOpen, QoCmd::Delete, 0, QoCmd::Copy,
                                                 QoCmd::Paste, 0, CToZwDoc::CmdGenerate, 0, QoCmd::Refresh});
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CToZwDoc; },
                              []() -> CQoChildFrm* { return new CToZwFrm; },
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another class gets no view.
                                  auto* links = qobject_cast<CToZwDoc*>(doc);
                                  return links ? new CToZwView(links) : nullptr;
                              },
                              CToZwDoc::kTemplateKey, 1);
}

void InstallLinkTableWindow()
{
    // The link table is registered along with the window's template, which is made for the
    // accounting module alone; other modules receive null.
    InstallAccountingLinks();
    SetAccountingTemplateMaker(CToZwDoc::kTemplateKey, [](int moduleId) -> CQoDocTemplate* {
        return moduleId == QoModuleAccounting ? MakeLinkTableTemplate() : nullptr;
    });
}
