#include "budget/YsZbDoc.h"

#include "accounts/CCwPrjDlg.h"
#include "budget/IndicatorBalances.h"
#include "budget/IndicatorHeaderChecks.h"
#include "budget/YsZbDlg.h"
#include "budget/YsZbFrm.h"
#include "codetables/PeriodChecks.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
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
    return 2 * group + (source ? 1 : 0);
}

bool isAccountKind(int kind)
{
    return kind == 4 || kind == 5;
}

} // namespace

CYsZbDoc::CYsZbDoc() = default;

int CYsZbDoc::GroupKind(int group) const
{
    if (group < 0 || group >= groups.size())
        return 0;
    const QString lb = groups.at(group).GetStr(CQoPrj::ColAttributes);
    return lb.size() > 1 && lb.at(1).isDigit() ? lb.at(1).digitValue() : 0;
}

void CYsZbDoc::InitDefaults()
{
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
    if (date.size() != 8)
        date = CompleteDateText(QString());
    newDocumentDefaults.GetStr(CCwBill::ColDate) = date;
    newDocumentDefaults.GetStr(CCwBill::ColMonth) = date.left(6);
    newDocumentDefaults.GetStr(CYsZb::ColWord) = c.at(16);
    newDocumentDefaults.GetStr(CCwBill::ColCashier) = c.at(17);
    if (m_db)
        LoadAuxiliaryGroupList(m_db, QoAccountProject, groups, 2);
    m_extraCells = 2 * kQoAuxGroups;
}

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

CYsZb CYsZbDoc::headerOfKey(const QString& month, const QString& key) const
{
    CYsZb copy(header);
    const CYsZb named(GetUnitCode(), month, key);
    copy.SetUnit(named.GetUnit().trimmed().isEmpty() ? GetUnitCode() : named.GetUnit());
    copy.GetStr(CCwBill::ColMonth) = month;
    copy.GetStr(CCwBill::ColDocument) = named.GetStr(CCwBill::ColDocument);
    return copy;
}

int CYsZbDoc::AskConditions(int openMode)
{
    if (openMode) {
        CYsZb filter(listConditions);
        CYsZbDlg dlg(m_db, filter, QApplication::activeWindow());
        for (int f = 0; f < 4; ++f)
            dlg.List()->auditStates[f] = listFlags[f];
        if (RunListDialog(dlg) != QDialog::Accepted)
            return 0;
        listConditions = dlg.Filter();
        for (int f = 0; f < 4; ++f)
            listFlags[f] = dlg.List()->auditStates[f];
        if (!dlg.List()->newRequested) {
            SetOpenMode(1);
            const QString month = listConditions.GetStr(CCwBill::ColMonth);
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
    if (!CheckIndicatorItem(m_db, item, GetUnitCode(), dlg.Record().GetCode(), sourceItem, groups, modeText))
        return 0;
    header.GetStr(CCwBill::ColAccount) = item.GetCode();
    return 1;
}

void CYsZbDoc::BeforeLoad()
{
    completeHeader();
    savedHeader = header;
}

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
    if (header.GetStr(CCwBill::ColAccount).startsWith(u'1')) {
        header.GetStr(CYsZb::ColWord).clear();
        header.GetLong(CYsZb::ColWordNumber) = 0;
    } else {
        header.GetLong(CYsZb::ColWordNumber) =
            CYsZb::GetMaxWordNumber(m_db, GetUnitCode(), month, header.GetStr(CYsZb::ColWord)) + 1;
    }
}

void CYsZbDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    const int item = ShownColumnIndex(4);
    const int source = ShownColumnIndex(6);
    for (const CQords& record : std::as_const(rows)) {
        const CYsZb row(record);
        if (row.GetStr(CCwBill::ColFlag).trimmed() == QStringLiteral("9"))
            continue;
        QStringList cells;
        QString flags;
        NewBlankRow(cells, flags);
        const auto put = [&cells](int column, const QString& text) {
            if (column >= 0 && column < cells.size())
                cells[column] = text;
        };
        for (int g = 0; g < kQoAuxGroups && g < groups.size(); ++g) {
            const QString own = row.GetStr(CCwBill::ColAux0 + g).trimmed();
            const QString from = row.GetStr(CYsZb::ColSourceAux0 + g).trimmed();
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

void CYsZbDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("#zb_xmna明细表"));
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetTopNum(1);
}

int CYsZbDoc::GetFormNumber()
{
    return header.GetStr(CCwBill::ColAccount).left(2).toInt();
}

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
        if (isAccountKind(GroupKind(g))) {
            if (accountDone)
                continue;
            accountDone = true;
            name = QStringLiteral("科目");
            itemId = 4;
            sourceId = 6;
        }
        if (g >= 4)
            AddFormColumn(form.columns, sourceId, width, 0, 0, name + QStringLiteral("(原)/STRING/LEFT"));
        AddFormColumn(form.columns, itemId, width, 0, 0, name + QStringLiteral("/STRING/LEFT"));
    }
    AddFormColumn(form.columns, 20, 1418, 2, 2, QStringLiteral("金额/NUMBER/RIGHT"));
}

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

int CYsZbDoc::HasUnsavedChanges(QString& prompt)
{
    if (IsReadOnly())
        return 0;
    if (CYsZbFormView* form = formView())
        form->ReadForm();
    prompt.clear();
    return IsViewEditing() || header.Differs(savedHeader) ? 1 : 0;
}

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
        const int group = text.at(0).unicode() - u'A';
        return group >= 0 && group < kQoAuxGroups ? withName(group, id == 6) : text;
    }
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
    const QPointer<CYsZbDoc> self(this);
    CQoDoc::OnFileOpen();
    // Another document opened in its place closes this one.
    if (self && !Frames().isEmpty())
        RefreshAuditState();
}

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
    header = savedHeader;
    BeforeLoad();
    if (auto* grid = qobject_cast<CForthView*>(FindView("CYsZbView")))
        grid->OnRefresh();
    else
        FillBody(1);
    SetReadOnlyFlag(IsReadOnly());
    return 1;
}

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
    if (!SaveModified())
        return 0;
    const QString kind = header.GetStr(CCwBill::ColAccount);
    header = next;
    listPosition = position;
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

int CYsZbDoc::refuse(const QString& message)
{
    m_db->SetErrorText(message);
    m_db->ShowLastError();
    return 0;
}

int CYsZbDoc::takeCode(CYsZb& row, int group, const QString& code, bool source)
{
    CQoPrj subject;
    const int checked = subject.CheckCode(m_db, QoAccountSubjects + group, header.GetUnit(), code);
    if (checked < 0)
        return 0;
    if (checked != 1) {
        m_db->ShowLastError();
        return 0;
    }
    row.GetStr((source ? int(CYsZb::ColSourceAux0) : int(CCwBill::ColAux0)) + group) = code;
    return 1;
}

int CYsZbDoc::BuildRows(QList<CQords>& out, int& column, int& row)
{
    out.clear();
    const int amount = ShownColumnIndex(20);
    const int account[2] = {ShownColumnIndex(4), ShownColumnIndex(6)};
    const bool revenue = item.GetCode().startsWith(u'1');
    for (int r = 0; r < m_rows.size(); ++r) {
        if (IsRowBlank(r))
            continue;
        row = r;
        QStringList& cells = m_rows[r];
        CYsZb built(header);
        const auto fillPair = [&cells](int a, int b) {
            if (a < 0 || b < 0)
                return;
            if (cells[a].trimmed().isEmpty())
                cells[a] = cells[b];
            if (cells[b].trimmed().isEmpty())
                cells[b] = cells[a];
        };
        fillPair(account[0], account[1]);
        int accountGroup[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            if (account[side] < 0)
                continue;
            column = account[side];
            const QString text = cells[column].trimmed();
            if (text.isEmpty() || text.at(0) < u'A' || text.at(0) > u'Z')
                return refuse(QStringLiteral("没有指定科目所属的科目组"));
            const int g = text.at(0).unicode() - u'A';
            if (g >= kQoAuxGroups || GroupKind(g) != (revenue ? 4 : 5))
                return refuse(QStringLiteral("科目所属的科目组不正确"));
            if (!takeCode(built, g, text.mid(1), side == 1))
                return 0;
            accountGroup[side] = g;
        }
        if (account[0] >= 0 && account[1] >= 0 && accountGroup[0] != accountGroup[1])
            return refuse(QStringLiteral("科目、源科目不是同一组科目"));
        for (int g = 0; g < kQoAuxGroups; ++g) {
            const int pair[2] = {ShownColumnIndex(40 + g), ShownColumnIndex(60 + g)};
            fillPair(pair[0], pair[1]);
            for (int side = 0; side < 2; ++side) {
                if (pair[side] < 0)
                    continue;
                column = pair[side];
                if (!takeCode(built, g, cells[column].trimmed(), side == 1))
                    return 0;
            }
        }
        for (int g = 0; g < kQoAuxGroups; ++g) {
            QString& from = built.GetStr(CYsZb::ColSourceAux0 + g);
            if (from.isEmpty())
                from = built.GetStr(CCwBill::ColAux0 + g);
        }
        if (amount >= 0) {
            const QString text = cells[amount].trimmed();
            built.GetDouble(CCwBill::ColAmount) = RoundDecimal(2, IsNumberText(text, -1, -1) ? text.toDouble() : 0);
        }
        if (qAbs(built.GetDouble(CCwBill::ColAmount)) < 0.001) {
            column = amount;
            return refuse(QStringLiteral("金额为零"));
        }
        out << built;
    }
    return 1;
}

CYsZbFormView* CYsZbDoc::formView() const
{
    return qobject_cast<CYsZbFormView*>(FindView("CYsZbFormView"));
}

int CYsZbDoc::SaveData(int)
{
    if (CYsZbFormView* form = formView(); form && !form->ReadForm())
        return 0;
    if (header.GetStr(CCwBill::ColSummary).trimmed().isEmpty())
        return refuse(QStringLiteral("摘要不能为空"));
    {
        QString date = header.GetStr(CCwBill::ColDate);
        QString message;
        if (ValidateDateText(date, &message) != 0)
            return refuse(message);
    }
    for (const QString& month : {IsStored() ? savedHeader.GetStr(CCwBill::ColMonth) : QString(),
                                 header.GetStr(CCwBill::ColMonth)}) {
        QString error;
        if (!month.isEmpty() && !CheckPeriodOpen(month, &error))
            return refuse(error);
    }
    QString message;
    if (!NormalizeIndicatorNumber(header.GetStr(CCwBill::ColDocument), message))
        return refuse(message);
    int field = 0;
    const int formal = CheckIndicatorFormalNumber(m_db, header, IsStored() ? &savedHeader : nullptr, field);
    if (formal == 0)
        m_db->ShowLastError();
    if (formal != 1)
        return 0;
    if (LoadAuxiliaryGroupList(m_db, QoAccountProject, groups, 2) < 0)
        return 0;
    QString modes;
    if (!CheckIndicatorItem(m_db, item, header.GetUnit(), header.GetStr(CCwBill::ColAccount), sourceItem, groups,
                            modes)) {
        m_db->ShowLastError();
        return 0;
    }
    if (!modes.isEmpty()) {
        CQoPrj before;
        CQoPrj now;
        before.GetStr(CQoPrj::ColAuxModes) = modeText;
        now.GetStr(CQoPrj::ColAuxModes) = modes;
        if (!before.SameAuxiliaryModes(now))
            return refuse(QStringLiteral("当前指标项目和其源指标项目的辅助核算模式发生了变化"));
    }
    sourceDocument = CYsZb();
    const QString kind = item.GetCode().left(2);
    const QString source = header.GetStr(CYsZb::ColSourceDocument).trimmed();
    if (kind == QStringLiteral("33")) {
        if (source.isEmpty())
            return refuse(QStringLiteral("没有指定上级指标来源"));
        const int found =
            sourceDocument.LoadDocumentSummary(m_db, header.GetUnit(), header.GetStr(CCwBill::ColMonth), source);
        if (found == 0)
            return refuse(QStringLiteral("指定的上级指标来源不存在"));
        if (found < 0)
            return 0;
    }
    QList<CQords> built;
    int column = 0;
    int row = 0;
    if (!BuildRows(built, column, row)) {
        // The cursor goes to the faulty cell.
        if (auto* grid = qobject_cast<CQoFormView*>(FindView("CYsZbView")))
            grid->SetCurrentCell(row, column, 0, QStringLiteral("TEXT"));
        return 0;
    }
    const QString stored = IsStored() ? savedHeader.GetStr(CCwBill::ColDocument) : QString();
    int balance = 1;
    if (kind == QStringLiteral("32"))
        balance = CheckReserveBalance(m_db, header.GetUnit(), modeText, stored, built);
    else if (kind == QStringLiteral("33"))
        balance = CheckDistributionAgainstSource(m_db, header.GetUnit(), header.GetStr(CCwBill::ColMonth), source,
                                                 modeText, stored, built);
    if (balance <= 0)
        return 0;
    // The operator decides on an overrun before anything is written, told what it draws on.
    if (balance == 2) {
        const QString draws = kind == QStringLiteral("32")
            ? QStringLiteral("本级预留指标")
            : QStringLiteral("上级专款") + CYsZb(header.GetUnit(), header.GetStr(CCwBill::ColMonth), source).GetIdentityText();
        const QString question = QStringLiteral("%1分配%2，以下指标余额不足：\n")
                                     .arg(header.GetIdentityText(), draws)
            + m_db->GetLastError() + QStringLiteral("继续吗？");
        if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes)
            return 0;
    }
    if (kind == QStringLiteral("32") || kind == QStringLiteral("33")) {
        QList<CQords> adjustments;
        BuildAdjustmentRows(modeText, built, adjustments);
        built += adjustments;
    }
    for (int i = 0; i < built.size(); ++i) {
        CQords& r = built[i];
        r.GetStr(CCwBill::ColSource) = QStringLiteral("0");
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        r.GetValue(CCwBill::ColBalance).SetFromText(QStringLiteral("1"));
        r.GetValue(CCwBill::ColReconcile).SetFromText(QStringLiteral("3"));
        r.GetValue(CCwBill::ColLine).SetFromText(QString::number(i));
    }
    // The save keeps its rows, its checks against the stored document and its log line in a
    // transaction of its own; the window shows why it refused.
    const int written = header.SaveDocument(m_db, built, !IsStored(), savedHeader);
    if (written < 0) {
        m_db->ShowLastError();
        return 0;
    }
    if (!IsStored())
        newDocumentDefaults = header;
    SetOpenMode(written > 0 ? 1 : 0);
    if (written > 0) {
        listConditions = CYsZb();
        listConditions.SetUnit(header.GetUnit());
        const QString year = header.GetStr(CCwBill::ColMonth).left(4);
        listConditions.GetStr(CCwBill::ColDate) = year;
        listConditions.GetStr(CCwBill::ColMonth) = year;
        listConditions.GetStr(CCwBill::ColDocument) = header.GetStr(CCwBill::ColDocument);
        for (bool& flag : listFlags)
            flag = false;
    }
    savedHeader = header;
    // The form shows the number as saved (zero-filled).
    if (CYsZbFormView* form = formView())
        form->ShowHeader();
    return 1;
}
