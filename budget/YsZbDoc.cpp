/*
 * Holds one indicator document for the grid and the form view: AskConditions picks a stored one
 * from the list dialog or starts a new one, BeforeLoad completes its header, and QueryRows turns
 * its records into rows of text cells. The header and the cells are what the operator edits;
 * savedHeader is the state they are compared with and the key a stored document is read again by.
 * Saving runs the other way: saveRequest packs header and non-blank cells into one request, and
 * takeBack must follow it to return the results and the faulty position. The list conditions
 * outlive a single document, since OpenAdjacent steps through the keys they hold.
 */
#include "budget/YsZbDoc.h"

#include "accounts/CCwPrjDlg.h"
#include "budget/IndicatorBalances.h"
#include "budget/IndicatorDocSave.h"
#include "budget/YsZbDlg.h"
#include "budget/YsZbFrm.h"
#include "codetables/PeriodChecks.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/NumberText.h"
#include "shell/ModuleIds.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwpzDoc.h"

#include <QApplication>
#include <QPointer>

namespace {

// The hidden name cells of group g after the template columns: the item code's name, then the
// source code's.
int nameCell(int group, bool source)
{
    // The result is an offset from m_shownCount, not a cell index. Group 3 gives 6 for its own
    // name and 7 for the source name.
    return 2 * group + (source ? 1 : 0);
}

// Groups of these two kinds share one pair of columns, 4 for the own code and 6 for the source
// code, so their cells start with a letter that tells the group. Other groups have columns of
// their own, 40 + g and 60 + g.
bool isAccountKind(int kind)
{
    return kind == 4 || kind == 5;
}

} // namespace

CYsZbDoc::CYsZbDoc() = default;

int CYsZbDoc::GroupKind(int group) const
{
    return IndicatorGroupKind(groups, group);
}

// Unpacks the remembered conditions by position: 0-6 the list filter, 7-9 maker, auditor and
// signer, 10-13 the audit-state flags, 14-17 the defaults of a new document. SaveConditions writes
// the same order, so a change to one needs the same change in the other.
void CYsZbDoc::InitDefaults()
{
    // A list of another length is replaced whole by empty strings, so the fixed positions below
    // are never read from a list with a different layout.
    if (m_conditions.size() != kConditionCount)
        m_conditions = QStringList(kConditionCount, QString());
    const QStringList& c = m_conditions;
    listConditions.SetUnit(c.at(0));
    listConditions.GetStr(CCwBill::ColMonth) = c.at(1);
    listConditions.GetStr(CCwBill::ColDocument) = c.at(2);
    listConditions.GetStr(CCwBill::ColAccount) = c.at(3);
    listConditions.GetStr(CCwBill::ColAux0) = c.at(4);
    listConditions.GetStr(CCwBill::ColAux0 + 2) = c.at(5);
    listConditions.GetStr(CYsZb::ColWord) = c.at(6);
    for (int k = 0; k < 3; ++k)
        listConditions.GetStr(CCwBill::ColMaker + k) = c.at(7 + k);
    for (int f = 0; f < 4; ++f)
        listFlags[f] = StrToInt(c.at(10 + f)) != 0;
    newDocumentDefaults.GetStr(CCwBill::ColAccount) = c.at(14);
    QString date = c.at(15);
    // A remembered date counts only with its full eight characters, because the month is cut from
    // it: "20240315" gives "202403".
    if (date.size() != 8)
        date = CompleteDateText(QString());
    newDocumentDefaults.GetStr(CCwBill::ColDate) = date;
    newDocumentDefaults.GetStr(CCwBill::ColMonth) = date.left(6);
    newDocumentDefaults.GetStr(CYsZb::ColWord) = c.at(16);
    newDocumentDefaults.GetStr(CCwBill::ColCashier) = c.at(17);
    if (m_db)
        LoadAuxiliaryGroupList(m_db, QoAccountProject, groups, 2);
    // Reserves two hidden cells per group behind the shown ones. The highest offset nameCell
    // returns is 2 * kQoAuxGroups - 1, so each name has its place.
    m_extraCells = 2 * kQoAuxGroups;
}

// The counterpart of InitDefaults. The month of the new-document defaults is not written, as it is
// derived again from the date.
void CYsZbDoc::SaveConditions()
{
    QStringList c;
    c << listConditions.GetUnit() << listConditions.GetStr(CCwBill::ColMonth)
      << listConditions.GetStr(CCwBill::ColDocument) << listConditions.GetStr(CCwBill::ColAccount)
      << listConditions.GetStr(CCwBill::ColAux0) << listConditions.GetStr(CCwBill::ColAux0 + 2)
      << listConditions.GetStr(CYsZb::ColWord);
    for (int k = 0; k < 3; ++k)
        c << listConditions.GetStr(CCwBill::ColMaker + k);
    for (const bool flag : listFlags)
        c << QString::number(flag ? 1 : 0);
    c << newDocumentDefaults.GetStr(CCwBill::ColAccount) << newDocumentDefaults.GetStr(CCwBill::ColDate)
      << newDocumentDefaults.GetStr(CYsZb::ColWord) << newDocumentDefaults.GetStr(CCwBill::ColCashier);
    m_conditions = c;
    CQoDoc::SaveConditions();
}

// A document can be edited by its maker alone, before it is audited, and with the module right
// checked last. A new document passes the first two tests because completeHeader enters the
// current operator as maker and clears the auditor.
int CYsZbDoc::IsReadOnly()
{
    if (header.GetStr(CCwBill::ColMaker).trimmed() != GetCurrentOperatorCode())
        return 1;
    if (!header.GetStr(CCwBill::ColReviewer).trimmed().isEmpty())
        return 1;
    return GetQoListServices().CheckModuleRight(QoModuleBudget, 51, false) ? 0 : 1;
}

int CYsZbDoc::RunListDialog(CYsZbDlg& dlg)
{
    return QoRunDialog(&dlg);
}

int CYsZbDoc::RunItemDialog(CCwPrjDlg& dlg)
{
    return QoRunDialog(&dlg);
}

// Starts from a copy of the current header, so fields other than unit, month and number still
// belong to the previous document until BeforeLoad reads the new one.
CYsZb CYsZbDoc::headerOfKey(const QString& month, const QString& key) const
{
    CYsZb copy(header);
    const CYsZb named(GetUnitCode(), month, key);
    copy.SetUnit(named.GetUnit().trimmed().isEmpty() ? GetUnitCode() : named.GetUnit());
    copy.GetStr(CCwBill::ColMonth) = month;
    copy.GetStr(CCwBill::ColDocument) = named.GetStr(CCwBill::ColDocument);
    return copy;
}

// Returns 1 when the header names a document to load or a new one to fill, 0 when the operator
// cancelled or the chosen item was not accepted.
int CYsZbDoc::AskConditions(int openMode)
{
    if (openMode) {
        // The dialog works on a copy of the filter, and the flags are copied back after OK, so
        // cancelling leaves the remembered conditions as they were.
        CYsZb filter(listConditions);
        CYsZbDlg dlg(m_db, filter, QApplication::activeWindow());
        for (int f = 0; f < 4; ++f)
            dlg.List()->auditStates[f] = listFlags[f];
        if (RunListDialog(dlg) != QDialog::Accepted)
            return 0;
        listConditions = dlg.Filter();
        for (int f = 0; f < 4; ++f)
            listFlags[f] = dlg.List()->auditStates[f];
        // A request for a new document drops out of this block into the same path as a call with
        // openMode 0; the filter chosen in the dialog is kept either way.
        if (!dlg.List()->newRequested) {
            SetOpenMode(1);
            const QString month = listConditions.GetStr(CCwBill::ColMonth);
            // Several documents may have been chosen. From "12;15;18" the first, "12", is opened
            // at position 0, and OpenAdjacent reaches the others through listPosition.
            const QString key = listConditions.GetStr(CCwBill::ColDocument).section(u';', 0, 0);
            header = headerOfKey(month, key);
            listPosition = 0;
            SetUnit(header.GetUnit());
            return 1;
        }
    }
    SetOpenMode(0);
    header = newDocumentDefaults;
    CCwPrjDlg dlg(m_db, 1, QoAccountProject, QApplication::activeWindow(),
                  header.GetStr(CCwBill::ColAccount).trimmed());
    if (RunItemDialog(dlg) != QDialog::Accepted)
        return 0;
    // Besides accepting or refusing the code, this call receives item, sourceItem, groups and
    // modeText, which the columns and the save depend on. The header then takes its code from the
    // item, not from the dialog's record.
    if (!CheckIndicatorItem(m_db, item, GetUnitCode(), dlg.Record().GetCode(), sourceItem, groups, modeText))
        return 0;
    header.GetStr(CCwBill::ColAccount) = item.GetCode();
    return 1;
}

// The copy is taken after completion, so a number or maker filled in automatically does not count
// as a change in HasUnsavedChanges.
void CYsZbDoc::BeforeLoad()
{
    completeHeader();
    savedHeader = header;
}

// A stored document is read with its rows, its item and the summary of its source document. A new
// one gets unit, maker and numbers here, starting from the defaults AskConditions put into the
// header.
void CYsZbDoc::completeHeader()
{
    if (IsStored()) {
        const QString unit = header.GetUnit();
        header.LoadDocument(m_db, rows, unit, header.GetStr(CCwBill::ColMonth), header.GetStr(CCwBill::ColDocument));
        // The header keeps the budget item of the rows, not only its business kind: the item
        // is a leaf under its first-level item, and the rows are saved again under it.
        if (!CheckIndicatorItem(m_db, item, header.GetUnit(), header.GetStr(CCwBill::ColAccount), sourceItem, groups,
                                modeText))
            m_db->ShowLastError();
        // Cleared first because the same object serves one document after another: without this, a
        // document that names no source would keep the source of the one before.
        sourceDocument = CYsZb();
        const QString source = header.GetStr(CYsZb::ColSourceDocument).trimmed();
        if (!source.isEmpty())
            sourceDocument.LoadDocumentSummary(m_db, header.GetUnit(), header.GetStr(CCwBill::ColMonth), source);
        return;
    }
    rows.clear();
    header.SetUnit(GetUnitCode());
    header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
    header.GetStr(CCwBill::ColReviewer).clear();
    const QString month = header.GetStr(CCwBill::ColMonth);
    header.GetStr(CCwBill::ColDocument) =
        CYsZb::NextDocumentNumber(m_db, GetUnitCode(), month, header.GetStr(CCwBill::ColDocument));
    // Items whose code begins with 1 carry no word and the word number 0. Others continue the
    // numbering of their word within unit and month: a highest number of 14 gives 15.
    if (header.GetStr(CCwBill::ColAccount).startsWith(u'1')) {
        header.GetStr(CYsZb::ColWord).clear();
        header.GetLong(CYsZb::ColWordNumber) = 0;
    } else {
        header.GetLong(CYsZb::ColWordNumber) =
            CYsZb::GetMaxWordNumber(m_db, GetUnitCode(), month, header.GetStr(CYsZb::ColWord)) + 1;
    }
}

// Rebuilds the grid cells from the records. Column positions are asked for by identifier, since
// the template decides which columns are shown and where.
void CYsZbDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    const int item = ShownColumnIndex(4);
    const int source = ShownColumnIndex(6);
    for (const CQords& record : std::as_const(rows)) {
        const CYsZb row(record);
        // Skipped records stay in rows but get no grid line, so an index into m_rows must not be
        // used as an index into rows.
        if (row.GetStr(CCwBill::ColFlag).trimmed() == QStringLiteral("9"))
            continue;
        QStringList cells;
        QString flags;
        NewBlankRow(cells, flags);
        // A position outside the row is ignored, so callers need not check whether the column is
        // shown.
        const auto put = [&cells](int column, const QString& text) {
            if (column >= 0 && column < cells.size())
                cells[column] = text;
        };
        for (int g = 0; g < kQoAuxGroups && g < groups.size(); ++g) {
            const QString own = row.GetStr(CCwBill::ColAux0 + g).trimmed();
            const QString from = row.GetStr(CYsZb::ColSourceAux0 + g).trimmed();
            // Group 0 becomes A, group 2 becomes C: the code "501" of an account group 2 is put in
            // the cell as "C501". GetCellText reads the group back from that letter.
            const QChar letter(char16_t(u'A' + g));
            if (isAccountKind(GroupKind(g))) {
                if (!own.isEmpty())
                    put(item, letter + own);
                if (!from.isEmpty())
                    put(source, letter + from);
            } else {
                put(ShownColumnIndex(40 + g), own);
                put(ShownColumnIndex(60 + g), from);
            }
            // The names are looked up once here and kept in the hidden cells, so that painting a
            // cell needs no query. The lookup uses the row's own unit; a code that is not found
            // leaves its name cell as NewBlankRow made it.
            for (const bool isSource : {false, true}) {
                const QString code = isSource ? from : own;
                if (code.isEmpty())
                    continue;
                CQoPrj subject;
                if (subject.FindByUnitCode(m_db, QoAccountSubjects + g, row.GetUnit(), code, 0) > 0)
                    put(m_shownCount + nameCell(g, isSource), subject.GetName().trimmed());
            }
        }
        put(ShownColumnIndex(20), DoubleToText(row.GetDouble(CCwBill::ColAmount)));
        m_rows << cells;
        m_rowFlags << flags;
    }
}

// The "#zb_xmna" in the title is the variable that DefineVariables sets to the name of the
// business kind.
void CYsZbDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("#zb_xmna明细表"));
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetTopNum(1);
}

// The first two digits of the item code choose the form: "3201" gives 32. A blank code gives 0.
int CYsZbDoc::GetFormNumber()
{
    return header.GetStr(CCwBill::ColAccount).left(2).toInt();
}

// Builds the template columns from the group list; groups with a blank code get none.
// IsColumnShownByDefault, QueryRows, GetCellText and saveRequest rely on the identifiers assigned
// here.
void CYsZbDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    bool accountDone = false;
    for (int g = 0; g < kQoAuxGroups && g < groups.size(); ++g) {
        const CQoPrj group(groups.at(g));
        if (group.GetCode().trimmed().isEmpty())
            continue;
        const int width = g == 0 ? 1530 : g == 2 ? 2030 : 2530;
        QString name = group.GetName().trimmed();
        int itemId = 40 + g;
        int sourceId = 60 + g;
        // The first account group adds the shared column for all of them, and later ones are
        // passed over, otherwise identifier 4 would occur twice.
        if (isAccountKind(GroupKind(g))) {
            if (accountDone)
                continue;
            accountDone = true;
            name = QStringLiteral("科目");
            itemId = 4;
            sourceId = 6;
        }
        // The source column stands before the group's own column and exists from group 4 on, which
        // is why IsColumnShownByDefault accepts source identifiers above 63 only.
        if (g >= 4)
            AddFormColumn(form.columns, sourceId, width, 0, 0, name + QStringLiteral("(原)/STRING/LEFT"));
        AddFormColumn(form.columns, itemId, width, 0, 0, name + QStringLiteral("/STRING/LEFT"));
    }
    AddFormColumn(form.columns, 20, 1418, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
}

// The item decides the columns: a group shows when its mode in the item is not 0. Source columns
// need kind 32 or 33 as well, and the mode is then that of sourceItem: column 65 depends on its
// group 5.
int CYsZbDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    const int id = form.columns.value(column).Identifier();
    const QString kind = item.GetCode().left(2);
    const bool distributes = kind == QStringLiteral("32") || kind == QStringLiteral("33");
    if (id == 4 || id == 20)
        return 1;
    if (id == 6)
        return distributes ? 1 : 0;
    if (id >= 40 && id < 40 + kQoAuxGroups)
        return item.GetAuxiliaryModeAt(id - 40) != 0 ? 1 : 0;
    if (id >= 60 && id < 60 + kQoAuxGroups)
        return distributes && sourceItem.GetAuxiliaryModeAt(id - 60) != 0 && id > 63 ? 1 : 0;
    return 2;
}

void CYsZbDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(n, 1, 0, 46, 1, 0, QStringLiteral("页码"), QStringLiteral("#normal_print- #pp/#pt -"));
    AddFormHeadNote(n, 1, 0, 47, 1, 0, QStringLiteral("套打页码"), QStringLiteral("#print_without_line#pp/#pt"));
    AddFormHeadNote(n, 1, 0, 60, 1, 0, QStringLiteral("审核"), QStringLiteral("审核：#zb_opr1"));
    AddFormHeadNote(n, 1, 0, 80, 1, 0, QStringLiteral("制单"), QStringLiteral("制单：#zb_opr0"));
}

void CYsZbDoc::InitPageSettings(CQoPageSet* pageSet)
{
    CQoDoc::InitPageSettings(pageSet);
    // The distributions list more groups: their body is set smaller.
    if (pageSet && header.GetStr(CCwBill::ColAccount).startsWith(u'3'))
        pageSet->fonts[CQoPageSet::FontBody].height = -12;
}

// The form's fields are read into the header before the comparison; an edit still sitting in the
// form would otherwise be missed. A read-only document reports no changes.
int CYsZbDoc::HasUnsavedChanges(QString& prompt)
{
    if (IsReadOnly())
        return 0;
    if (CYsZbFormView* form = formView())
        form->ReadForm();
    prompt.clear();
    return IsViewEditing() || header.Differs(savedHeader) ? 1 : 0;
}

// Supplies the values behind the title and the head notes. The kind name stays empty when no
// listed kind matches the header's.
void CYsZbDoc::DefineVariables()
{
    QString kindName;
    QList<CQoPrj> kinds;
    ListBudgetSourceCodes(kinds);
    for (const CQoPrj& kind : std::as_const(kinds)) {
        if (kind.GetCode() == header.GetBusinessKind())
            kindName = kind.GetName();
    }
    SetVariable(QStringLiteral("#zb_xmna"), kindName, QStringLiteral("指标项目"));
    SetVariable(QStringLiteral("#zb_opr0"),
                CCwpzDoc::LookupOperatorName(header.GetStr(CCwBill::ColMaker).trimmed(), m_db),
                QStringLiteral("制单"));
    SetVariable(QStringLiteral("#zb_opr1"),
                CCwpzDoc::LookupOperatorName(header.GetStr(CCwBill::ColReviewer).trimmed(), m_db),
                QStringLiteral("审核"));
}

void CYsZbDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CQoDoc::GetCommandTip(commandId, hide, text);
    // Clears hide for the commands passed with true; new and open get their text here but keep
    // whatever the base class decided. hide may be null.
    const auto tip = [&](const QString& t, bool enable) {
        text = t;
        if (enable && hide)
            *hide = 0;
    };
    switch (commandId) {
    case CmdPrevious: tip(QStringLiteral("上一宗\n打开上一宗指标业务"), true); break;
    case CmdNext: tip(QStringLiteral("下一宗\n打开下一宗指标业务"), true); break;
    case 43043: tip(QStringLiteral("科目\n查找科目"), true); break;
    case 57600: tip(QStringLiteral("新增\n新增另一宗指标业务"), false); break;
    case 57601: tip(QStringLiteral("打开\n打开另一宗指标业务"), false); break;
    case 57603: tip(QStringLiteral("保存\n保存当前指标业务"), true); break;
    default: break;
    }
}

// Shows code and name together while the cell itself holds the code alone, so the name never gets
// into what is saved. Positions from m_shownCount on, the hidden names, are left to the base
// class.
QString CYsZbDoc::GetCellText(int row, int column, const QString& area)
{
    if (area != QStringLiteral("TEXT") || row < 0 || row >= m_rows.size() || column < 0 || column >= m_shownCount)
        return CQoDoc::GetCellText(row, column, area);
    const int id = m_template.columns.value(m_columnMap.value(column)).Identifier();
    const QString text = m_rows.at(row).value(column);
    const auto withName = [&](int group, bool source) {
        const QString name = m_rows.at(row).value(m_shownCount + nameCell(group, source));
        return name.isEmpty() ? text : text + u' ' + name;
    };
    if (id == 4 || id == 6) {
        if (text.isEmpty())
            return text;
        // Turns the leading letter back into the group, so "C501" gives 2. Text without a valid
        // letter is shown as it stands.
        const int group = text.at(0).unicode() - u'A';
        return group >= 0 && group < kQoAuxGroups ? withName(group, id == 6) : text;
    }
    // 40 and 60 are both multiples of 20, so the remainder is the group for either column: 45 and
    // 65 both give 5.
    if ((id >= 40 && id < 40 + kQoAuxGroups) || (id >= 60 && id < 60 + kQoAuxGroups))
        return text.isEmpty() ? text : withName(id % 20, id >= 60);
    return CQoDoc::GetCellText(row, column, area);
}

bool CYsZbDoc::IsCommandEnabled(int commandId)
{
    if (commandId == CmdPrevious || commandId == CmdNext)
        return true;
    return CQoDoc::IsCommandEnabled(commandId);
}

bool CYsZbDoc::OnCommand(int commandId)
{
    if (commandId == CmdPrevious || commandId == CmdNext) {
        OpenAdjacent(commandId == CmdNext ? 1 : 0);
        return true;
    }
    return CQoDoc::OnCommand(commandId);
}

void CYsZbDoc::OnFileOpen()
{
    // The pointer becomes null if the base call destroys this document, and no member may be
    // touched after that. If it survives, its audit state may have been changed from the list, so
    // it is compared again.
    const QPointer<CYsZbDoc> self(this);
    CQoDoc::OnFileOpen();
    // Another document opened in its place closes this one.
    if (self && !Frames().isEmpty())
        RefreshAuditState();
}

// Reloads the document when its stored auditor differs from the one last loaded or saved. Returns
// 1 after a reload, 0 when nothing changed, the document is new or its summary cannot be read.
int CYsZbDoc::RefreshAuditState()
{
    if (!IsStored())
        return 0;
    CYsZb stored;
    if (stored.LoadDocumentSummary(m_db, savedHeader.GetUnit(), savedHeader.GetStr(CCwBill::ColMonth),
                                   savedHeader.GetStr(CCwBill::ColDocument))
        <= 0)
        return 0;
    if (stored.GetStr(CCwBill::ColReviewer).trimmed() == savedHeader.GetStr(CCwBill::ColReviewer).trimmed())
        return 0;
    // Goes back to the saved header so the reload uses the stored key, not a field edited since.
    // Unsaved edits to the header are dropped here.
    header = savedHeader;
    BeforeLoad();
    if (auto* grid = qobject_cast<CForthView*>(FindView("CYsZbView")))
        grid->OnRefresh();
    else
        FillBody(1);
    // Must follow the reload, because IsReadOnly looks at the auditor just read.
    SetReadOnlyFlag(IsReadOnly());
    return 1;
}

// Moves to the next document (direction not 0) or the previous one. With two or more chosen keys
// it walks through that choice; with one or none it asks the database for the neighbour of the
// current document.
int CYsZbDoc::OpenAdjacent(int direction)
{
    const QStringList keys = listConditions.GetStr(CCwBill::ColDocument).split(u';', Qt::SkipEmptyParts);
    CYsZb next;
    int position = listPosition;
    if (keys.size() <= 1) {
        next = header;
        next.SetUnit(GetUnitCode());
        if (!next.FindAdjacentDocument(m_db, direction))
            return 0;
    } else {
        position += direction ? 1 : -1;
        if (position < 0 || position >= keys.size()) {
            QoShowMessage(QStringLiteral("已经是最%1一张了！").arg(direction ? QStringLiteral("后") : QStringLiteral("前")),
                          QoMsgKind::Error);
            return 0;
        }
        next = headerOfKey(listConditions.GetStr(CCwBill::ColMonth), keys.at(position));
    }
    // Up to here the target exists in local variables alone, so a declined or failed save leaves
    // the current document and listPosition untouched. The target is found beforehand because
    // SaveData replaces the list conditions.
    if (!SaveModified())
        return 0;
    // Remembered before the header is replaced, to tell below whether the item changed.
    const QString kind = header.GetStr(CCwBill::ColAccount);
    header = next;
    listPosition = position;
    // Set before BeforeLoad, so that the target is read as a stored document even when the one
    // being left was new.
    SetOpenMode(1);
    SetUnit(header.GetUnit());
    BeforeLoad();
    // Another business kind has another template.
    if (header.GetStr(CCwBill::ColAccount) != kind)
        LoadData();
    // The window follows: the grid queries the rows again and lays the form out anew.
    if (auto* grid = qobject_cast<CForthView*>(FindView("CYsZbView")))
        grid->OnRefresh();
    else
        FillBody(1);
    return 1;
}

// Each call must be followed by takeBack before the next one: m_bodyRows is appended to here and
// emptied there, and leftovers would assign cells to the wrong rows.
QoIndicatorSave CYsZbDoc::saveRequest()
{
    QoIndicatorSave save;
    save.header = header;
    save.stored = IsStored();
    save.saved = savedHeader;
    save.item = item;
    save.sourceItem = sourceItem;
    save.modeText = modeText;
    save.groups = groups;
    QoIndicatorBody& body = save.body;
    body.amount = ShownColumnIndex(20);
    body.account[0] = ShownColumnIndex(4);
    body.account[1] = ShownColumnIndex(6);
    for (int g = 0; g < kQoAuxGroups; ++g) {
        body.aux[g][0] = ShownColumnIndex(40 + g);
        body.aux[g][1] = ShownColumnIndex(60 + g);
    }
    // Blank rows are left out and m_bodyRows remembers where the others came from. With grid row 1
    // blank, request rows 0, 1, 2 stand for grid rows 0, 2, 3.
    for (int r = 0; r < m_rows.size(); ++r) {
        if (!IsRowBlank(r)) {
            body.cells << m_rows.at(r);
            m_bodyRows << r;
        }
    }
    return save;
}

// Copies back what the save settled, after a failure too, and writes the cells to the grid rows
// they came from. row becomes the grid row of the fault, so request row 1 in the example above
// gives 2; without a fault it is -1.
void CYsZbDoc::takeBack(const QoIndicatorSave& save, int& row)
{
    header = save.header;
    groups = save.groups;
    item = save.item;
    sourceItem = save.sourceItem;
    sourceDocument = save.sourceDocument;
    for (int i = 0; i < save.body.cells.size() && i < m_bodyRows.size(); ++i)
        m_rows[m_bodyRows.at(i)] = save.body.cells.at(i);
    row = save.faultRow >= 0 && save.faultRow < m_bodyRows.size() ? m_bodyRows.at(save.faultRow) : -1;
    m_bodyRows.clear();
}

int CYsZbDoc::BuildRows(QList<CQords>& out, int& column, int& row)
{
    QoIndicatorSave save = saveRequest();
    int built = 0;
    {
        // The inner block limits the muting to the build, so that a failure is reported once, by
        // ShowLastError below.
        CQoShowErrors quiet(m_db, false);
        built = BuildIndicatorRows(m_db, save, out);
    }
    takeBack(save, row);
    column = save.faultColumn;
    if (!built)
        m_db->ShowLastError();
    return built;
}

// Null when the form view is not open; callers have to check.
CYsZbFormView* CYsZbDoc::formView() const
{
    return qobject_cast<CYsZbFormView*>(FindView("CYsZbFormView"));
}

int CYsZbDoc::SaveData(int)
{
    if (CYsZbFormView* form = formView(); form && !form->ReadForm())
        return 0;
    QoIndicatorSave save;
    CQoQuestion question;
    // The attempt may run again after the operator answers a question, so each run packs a fresh
    // request and takes it back itself. save lives outside so that the last attempt can be
    // examined afterwards.
    const int saved = AskAndRetry(question, [&] {
        save = saveRequest();
        const int result = SaveIndicatorDocument(m_db, save, &question);
        int row = -1;
        takeBack(save, row);
        // Replaces the request's row with the grid row for the cursor below. The column needs no
        // such step, as rows are passed with their cells in grid order.
        save.faultRow = row;
        return result;
    });
    if (!saved) {
        // An overrun the operator declined is no fault to show.
        if (!question.GetText().isEmpty() && !question.IsGranted(1))
            return 0;
        m_db->ShowLastError();
        // The cursor goes to the faulty cell.
        auto* grid = qobject_cast<CQoFormView*>(FindView("CYsZbView"));
        if (grid && save.faultRow >= 0)
            grid->SetCurrentCell(save.faultRow, save.faultColumn, 0, QStringLiteral("TEXT"));
        return 0;
    }
    const int written = save.written;
    // Asked before SetOpenMode changes the answer: a document saved for the first time gives its
    // item, date and word to the next new one.
    if (!IsStored())
        newDocumentDefaults = header;
    // A successful save may have written nothing; the document then counts as new again and the
    // list conditions stay as they are.
    SetOpenMode(written > 0 ? 1 : 0);
    if (written > 0) {
        // Narrows the conditions to the saved document, with its year as the period: "202403"
        // becomes "2024". An earlier choice of several keys ends here, so OpenAdjacent asks the
        // database from now on.
        listConditions = CYsZb();
        listConditions.SetUnit(header.GetUnit());
        const QString year = header.GetStr(CCwBill::ColMonth).left(4);
        listConditions.GetStr(CCwBill::ColDate) = year;
        listConditions.GetStr(CCwBill::ColMonth) = year;
        listConditions.GetStr(CCwBill::ColDocument) = header.GetStr(CCwBill::ColDocument);
        for (bool& flag : listFlags)
            flag = false;
    }
    // The new baseline: the header no longer counts as changed, and RefreshAuditState looks the
    // document up under the number it was saved with.
    savedHeader = header;
    // The form shows the number as saved (zero-filled).
    if (CYsZbFormView* form = formView())
        form->ShowHeader();
    return 1;
}
