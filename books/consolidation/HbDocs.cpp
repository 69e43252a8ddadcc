/*
 * Builds the consolidation documents of the accounting module: the ledger of internal
 * transactions, the consolidated cash-flow statement and the consolidated balance tables, with the
 * conditions dialog they share. A document's InitDefaults sets up its conditions, AskConditions
 * runs CHbDwDlg on a copy of them, and values come back only when the dialog is accepted. The
 * figures then come from BuildConsolidatedCashFlowRows or ComputeConsolidationAmounts, while the
 * ledger leaves its rows to the day-book base class. The request flag picks the variant that a
 * shared class shows, so it must be set before InitDefaults runs. InstallConsolidation registers
 * the template makers.
 */
#include "books/consolidation/HbDocs.h"

#include "accounts/CQoPrj.h"
#include "accounts/CwDataType.h"
#include "books/accountbook/BookPeriodRow.h"
#include "books/analysis/CkRptView.h"
#include "books/analysis/CwColDlg.h"
#include "books/analysis/CwColGrid.h"
#include "books/consolidation/ConsolidationAmounts.h"
#include "books/consolidation/PzHbDoc.h"
#include "cashflow/CashFlowItems.h"
#include "cashflow/VoucherRange.h"
#include "codetables/CQodw.h"
#include "codetables/CodeTrees.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CTreeCombo.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/lists/UnitHooks.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CwPrjDoc.h"
#include "ledger/LedgerQueries.h"
#include "shell/ModuleIds.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The right CheckAndAccept asks for; without it the conditions dialog cannot be accepted.
constexpr int kRightConsolidation = 50;

// The name of the external group unit; empty for no code or a code that is not kept.
QString externalUnitName(CQodbs* db, const QString& code)
{
    CQodw unit;
    // An empty code never reaches the query, so a document over every counterpart gets an empty
    // name. A load result of zero or less counts as "not found" and is not reported.
    if (!db || code.isEmpty() || unit.LoadBranch(db, 1, QString(), code) <= 0)
        return QString();
    return unit.GetName().trimmed();
}

QString internalUnitName(CQodbs* db, const QString& code)
{
    QString name;
    GetUnitName(name, db, code);
    return name.trimmed();
}

// Fills the placeholders that the head notes of DefineConsolidationHeadNotes refer to: #hbdw0,
// #hbdw1 and #hb_month. The names here and in those notes must stay the same. The two codes come
// from different tables, the unit from the internal list and the counterpart from the external
// group units.
void defineConsolidationVariables(CVrlDoc& doc, CQodbs* db, const QString& unit, const QString& counterpart,
                                  const QString& period)
{
    doc.SetVariable(QStringLiteral("#hbdw0"), internalUnitName(db, unit), QStringLiteral("单位"));
    doc.SetVariable(QStringLiteral("#hbdw1"), externalUnitName(db, counterpart), QStringLiteral("对方单位"));
    doc.SetVariable(QStringLiteral("#hb_month"), FormatDateText(period), QStringLiteral("月份"));
}

QLabel* addLabel(const QString& text, QWidget* parent, QHBoxLayout* row, int id = 0)
{
    auto* label = new QLabel(text, parent);
    // Id 0 means that nobody looks the label up, so no control id is set.
    if (id)
        SetCtrlId(label, id);
    row->addWidget(label);
    return label;
}

} // namespace

void DefineConsolidationHeadNotes(CQoFormList& form)
{
    // Starts from an empty list, so notes already in the form are lost and a second call does not
    // double them. The first number separates the footer fields (1) from the head fields (0).
    form.headNotes.clear();
    AddFormHeadNote(form.headNotes, 1, 0, 0, 1, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(form.headNotes, 1, 0, 40, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(form.headNotes, 1, 0, 60, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
    AddFormHeadNote(form.headNotes, 1, 0, 88, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(form.headNotes, 1, 0, 89, 1, 0, QStringLiteral("套打页码"), QString());
    AddFormHeadNote(form.headNotes, 0, 0, 0, 1, 0, QStringLiteral("单位"), QStringLiteral("单位：#hbdw0"));
    AddFormHeadNote(form.headNotes, 0, 0, 70, 1, 0, QStringLiteral("对方单位"), QStringLiteral("对方单位：#hbdw1"));
    AddFormHeadNote(form.headNotes, 0, 0, 48, 1, 0, QStringLiteral("月份"), QStringLiteral("#hb_month"));
}

// ----------------------------------------------------------------------------- the dialog

CHbDwDlg::CHbDwDlg(QString* unitCode, CQodbs* db, const CCwBill& bill, QWidget* parent)
    : CQoVrlDlg(kTemplateId, unitCode, db, parent), bill(bill)
{
    // -1 stands for "no key chosen". CheckAndAccept counts an entry from 0 upwards as a chosen
    // column, so the arrays must not start zero-filled, or an untouched dialog would pass that
    // test.
    rowKeys.fill(-1);
    keyLevels.fill(-1);
    setWindowTitle(QStringLiteral("合并报表调整分录"));
    auto* box = new QVBoxLayout(this);
    QHBoxLayout* r = nullptr;

    // Each AddBookDialogRow call also leaves the new row's layout in r, and the widgets added
    // after it go there. The order of the calls is therefore the order of the rows on screen.
    QWidget* periodRow = AddBookDialogRow(this, r, box);
    // A label shows its "&T" as a shortcut only when it has a buddy.
    QLabel* periodLabel = addLabel(QStringLiteral("&T.月份："), periodRow, r);
    // The controls carry fixed ids because they are found by number later, for instance 2001 and
    // 1137 by InitUnitCombo and 1143 by CheckAndAccept.
    for (int id : {2004, 2005}) {
        auto* combo = new QComboBox(periodRow);
        SetCtrlId(combo, id);
        r->addWidget(combo);
        if (id == 2004)
            periodLabel->setBuddy(combo);
    }
    m_unreviewed = new QCheckBox(QStringLiteral("&A.包含未审核凭证"), periodRow);
    SetCtrlId(m_unreviewed, 1136);
    r->addWidget(m_unreviewed);
    r->addStretch(1);

    m_unitRow = AddBookDialogRow(this, r, box);
    addLabel(QStringLiteral("单位："), m_unitRow, r, 1137);
    auto* unitCombo = new QComboBox(m_unitRow);
    SetCtrlId(unitCombo, 2001);
    r->addWidget(unitCombo, 1);

    QWidget* counterpartRow = AddBookDialogRow(this, r, box);
    addLabel(QStringLiteral("对方单位："), counterpartRow, r, 1135);
    auto* counterpart = new QComboBox(counterpartRow);
    SetCtrlId(counterpart, 2002);
    r->addWidget(counterpart, 1);
    m_counterpart = new CTreeCombo(counterpartRow);
    // Without the tree combo the pointer is reset to null, which OnInitDialog and CheckAndAccept
    // both test. The counterpart is then accepted as empty, meaning any counterpart.
    if (!m_counterpart->CreateFromCombo(2002, counterpartRow)) {
        delete m_counterpart;
        m_counterpart = nullptr;
    }

    m_columnsRow = AddBookDialogRow(this, r, box);
    QLabel* columnsLabel = addLabel(QStringLiteral("&C.输出栏："), m_columnsRow, r, 1141);
    m_columnsEdit = new QLineEdit(m_columnsRow);
    m_columnsEdit->setReadOnly(true);
    SetCtrlId(m_columnsEdit, 1142);
    r->addWidget(m_columnsEdit, 1);
    QPushButton* choose = MakePickButton(m_columnsRow, 1143);
    r->addWidget(choose);
    columnsLabel->setBuddy(choose);
    connect(choose, &QPushButton::clicked, this, [this] { OnChooseColumns(); });

    QWidget* buttons = AddBookDialogRow(this, r, box);
    AddOkCancelButtons(r, buttons).ok->setDefault(true);
}

QString CHbDwDlg::describeRowKeys() const
{
    // Copies the fixed arrays into lists for the formatter, so the text shows the dialog's current
    // keys and must be set again after each change of them.
    return FormatKeyColumnsText(groups, QList<int>(rowKeys.begin(), rowKeys.end()),
                                QList<int>(keyLevels.begin(), keyLevels.end()));
}

void CHbDwDlg::OnInitDialog()
{
    // Splits the bill's period: "202403" gives year "2024" and month "03", while "2024" leaves the
    // month empty, which is allowed here and means the whole year. The period is set before the
    // base class initialises the dialog, and the unit is read from the bill beforehand so that it
    // can be put back afterwards.
    const QString period = bill.GetStr(CCwBill::ColMonth).trimmed();
    m_period.year = period.left(4);
    m_period.month = period.mid(4);
    m_period.emptyMonthAllowed = 1;
    m_period.rangeEndShown = 0;
    const QString unit = bill.GetStr(CCwBill::ColUnit).trimmed();
    CQoVrlDlg::OnInitDialog();
    // The unit is the document's, not the one the dialog remembered last.
    SetUnitCode(unit);
    if (CountRecordsOfClass(QoTableClassOf<CQodwTable>(), Db(), 1) <= 0) {
        QoShowMessage(QStringLiteral("请先设置“外部集团内单位”！"), QoMsgKind::Error);
        // The rejection is queued because the dialog is still being initialised; it runs once
        // control is back in the event loop. The return leaves the remaining controls unfilled.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    if (!title.isEmpty())
        setWindowTitle(QStringLiteral("打开：") + title);
    if (!InitUnitCombo(1137, 2001, -1, 0, QStringLiteral("全部"), unit))
        m_unitRow->hide();
    if (m_counterpart) {
        // The tree takes the preselected code through a pointer, so it gets a local copy and the
        // bill keeps its value until CheckAndAccept writes it.
        QString selected = bill.GetStr(CCwBill::ColRelatedUnit).trimmed();
        CQodw external;
        FillCodeTree(external, Db(), 1, QString(), QString(), m_counterpart, FindCtrl(this, 1135),
                     QStringLiteral("全部"), QString(), &selected, nullptr, 1);
    }
    // Only callers that set outputColumns get the row of key columns. For the others it is hidden,
    // and CheckAndAccept does not ask for a column.
    if (outputColumns)
        m_columnsEdit->setText(describeRowKeys());
    else
        m_columnsRow->hide();
    m_unreviewed->setChecked(includeUnreviewed != 0);
    adjustSize();
}

void CHbDwDlg::OnChooseColumns()
{
    // The chooser works on copies of the groups, keys and levels. Cancelling leaves the dialog's
    // own arrays and the displayed text as they were; accepting takes keys and levels together,
    // since a level belongs to the key at the same index.
    CCwColDlg dlg(Db(), this);
    CCwColGrid* grid = dlg.Grid();
    grid->groups = groups;
    grid->groupCount = groupCount;
    grid->rowKeys = rowKeys;
    grid->keyLevels = keyLevels;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    rowKeys = grid->rowKeys;
    keyLevels = grid->keyLevels;
    m_columnsEdit->setText(describeRowKeys());
}

int CHbDwDlg::CheckAndAccept()
{
    if (!GetQoListServices().CheckModuleRight(QoModuleAccounting, kRightConsolidation, true))
        return 0;
    // Writes the controls back into the public members that the calling document reads. This
    // happens before the column test, so a refused acceptance has already changed the bill;
    // callers must read it only after Accepted.
    includeUnreviewed = m_unreviewed->isChecked() ? 1 : 0;
    bill.GetStr(CCwBill::ColRelatedUnit) = m_counterpart ? CodeOfTreeCombo(m_counterpart) : QString();
    bill.SetUnit(UnitCode());
    // Year and month are joined again as OnInitDialog split them: "2024" and "03" give "202403",
    // and an empty month gives "2024".
    bill.GetStr(CCwBill::ColMonth) = m_period.year + m_period.month;
    if (outputColumns && std::none_of(rowKeys.begin(), rowKeys.end(), [](int g) { return g >= 0; })) {
        QoShowMessage(QStringLiteral("未选择输出科目栏！"), QoMsgKind::Error);
        if (QWidget* button = FindCtrl(this, 1143))
            button->setFocus();
        return 0;
    }
    return 1;
}

// ----------------------------------------------------------------------------- the ledgers

void CHbBookDoc::InitDefaults()
{
    // Fixed settings first, then the stored conditions by position: year, month, counterpart,
    // unreviewed flag. SaveConditions must write the same order.
    m_totalsRows = 1;
    m_compactFormat = 1;
    LoadAuxiliaryGroupList(m_db, m_module, m_groups, 0);
    m_lookupOption = 0;
    m_filter = CCwBill();
    m_flag = QStringLiteral("-1");
    m_auxDetail = true;
    m_byPeriod = true;
    m_amounts[0].clear();
    m_amounts[1].clear();
    m_periodRange = false;
    m_includeOpening = false;
    m_counterpartMode = 1;
    // A reference into the document, so replacing a list of the wrong length also replaces the
    // stored one. It guarantees that the at() calls below find their entries; a fresh list has an
    // empty year and month.
    QStringList& c = Conditions();
    if (c.size() != kConditionCount)
        c = QStringList(kConditionCount, QString());
    m_year = c.at(0);
    // Both ends of the month range are kept equal, here and in AskConditions, because these
    // documents cover one month or, with an empty month, the year.
    m_months[0] = m_months[1] = c.at(1);
    m_days[0].clear();
    m_days[1].clear();
    m_counterpart = c.at(2);
    m_withUnreviewed = StrToInt(c.at(3)) != 0;
    // kTemplateKey is 502 here even when the call comes from CHbXLRptDoc, since an enumerator is
    // not virtual. The statement's request 504 therefore gets 1, as does the cash-flow ledger.
    m_ledgerGroup = m_request.flag == kTemplateKey ? 0 : 1;
}

int CHbBookDoc::AskConditions(int)
{
    if (!CheckGroupAccountingRight())
        return 0;
    // The current conditions go into a separate bill and the unit into a local variable, so
    // cancelling the dialog leaves the document untouched.
    CCwBill bill;
    bill.SetUnit(GetUnitCode());
    bill.GetStr(CCwBill::ColRelatedUnit) = m_counterpart;
    bill.GetStr(CCwBill::ColMonth) = m_year + m_months[0];
    QString unit = GetUnitCode();
    CHbDwDlg dlg(&unit, m_db, bill);
    // SetDefaultTitle is virtual and fills a throwaway form, so the dialog shows the name of the
    // derived document without touching the real template.
    CQoFormList fresh;
    SetDefaultTitle(fresh);
    dlg.title = fresh.GetName();
    dlg.includeUnreviewed = m_withUnreviewed ? 1 : 0;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    // Takes over what the dialog returned. The period is cut after four characters, so a year
    // alone leaves both months empty.
    SetUnit(dlg.UnitCode());
    const QString period = dlg.bill.GetStr(CCwBill::ColMonth);
    m_counterpart = dlg.bill.GetStr(CCwBill::ColRelatedUnit);
    m_year = period.left(4);
    m_months[0] = m_months[1] = period.mid(4);
    m_withUnreviewed = dlg.includeUnreviewed != 0;
    return 1;
}

void CHbBookDoc::SaveConditions()
{
    // The list must have kConditionCount entries, or the next InitDefaults discards it. The last
    // one is written as "0" and is not read back there.
    Conditions() = QStringList{m_year, m_months[0], m_counterpart, QString::number(m_withUnreviewed ? 1 : 0),
                               QStringLiteral("0")};
    CQoDoc::SaveConditions();
}

void CHbBookDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(QStringLiteral("合并报表内部交易") + (m_request.flag == kTemplateKey ? QString() : QStringLiteral("现金流量"))
                 + QStringLiteral("台账"));
}

void CHbBookDoc::DefineHeadNotes(CQoFormList& form)
{
    DefineConsolidationHeadNotes(form);
}

void CHbBookDoc::DefineVariables()
{
    // An empty month passes the year alone, so the head shows the year.
    defineConsolidationVariables(*this, m_db, GetUnitCode(), m_counterpart, m_year + m_months[0]);
}

QString CHbBookDoc::ItemName(const QString& code)
{
    QList<CQords> rows;
    CCashFlow reader;
    // Select reports the number of rows, and a result of zero or less ends here with an empty
    // name. That check must come before rows.first(), which needs a non-empty list.
    if (!m_db || code.isEmpty()
        || CQordsSql::Select(reader, m_db, QoCashFlowItems, QStringLiteral(" Where KNO=") + QuoteText(code), &rows) <= 0)
        return QString();
    return CCashFlow(rows.first()).GetName().trimmed();
}

// ----------------------------------------------------------------------------- the cash flow statement

void CHbXLRptDoc::InitDefaults()
{
    // The base defaults must come first because they set m_totalsRows to 1. The statement sets it
    // to 0, as its summary rows already arrive with the data.
    CHbBookDoc::InitDefaults();
    m_totalsRows = 0;
}

void CHbXLRptDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(3);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(QStringLiteral("合并现金流量表"));
}

void CHbXLRptDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddFormColumn(form.columns, 101, 1010, 0, 0, QStringLiteral("序号/STRING/LEFT/0000"));
    AddFormColumn(form.columns, 102, 4050, 0, 0, QStringLiteral("项    目/STRING/LEFT/0000"));
    AddFormColumn(form.columns, 110, 1414, 2, 2, QStringLiteral("合并前/NUMBER/RIGHT"));
    AddFormColumn(form.columns, 140, 1414, 2, 2, QStringLiteral("调减数/NUMBER/RIGHT"));
    AddFormColumn(form.columns, 150, 1414, 2, 2, QStringLiteral("合并后/NUMBER/RIGHT"));
}

int CHbXLRptDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    // An index outside the form's columns becomes -1 and falls under the general answer 2. Only
    // the columns 1 and 10, 序号 and 合并前, answer 1.
    const int id = column >= 0 && column < form.columns.size() ? form.columns.at(column).Identifier() : -1;
    return id == 1 || id == 10 ? 1 : 2;
}

void CHbXLRptDoc::QueryRows()
{
    // The old rows are cleared before the query, so a failed query leaves an empty table and not
    // figures of earlier conditions.
    m_rows.clear();
    m_rowFlags.clear();
    CQoVoucherRange range;
    range.unit = GetUnitCode();
    range.year = m_year;
    range.months[0] = m_months[0];
    range.months[1] = m_months[1];
    range.includeUnreviewed = m_withUnreviewed;
    QList<CwConsolidatedFlowRow> flows;
    if (!m_db || !BuildConsolidatedCashFlowRows(m_db, range, m_counterpart, flows)) {
        if (m_db)
            m_db->ShowLastError();
        return;
    }
    // The columns defined as 101, 102, 110, 140 and 150 are looked up by 1, 2, 10, 40 and 50. The
    // positions are taken once, since they do not change from row to row.
    const int code = ShownColumnIndex(1);
    const int name = ShownColumnIndex(2);
    const int before = ShownColumnIndex(10);
    const int deducted = ShownColumnIndex(40);
    const int after = ShownColumnIndex(50);
    for (const CwConsolidatedFlowRow& flow : std::as_const(flows)) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        // A position outside the row is ignored, so a value whose column has no place in the row
        // is dropped and the other cells stay in their columns.
        const auto put = [&row](int p, const QString& text) {
            if (p >= 0 && p < row.size())
                row[p] = text;
        };
        put(code, flow.code);
        put(name, flow.name);
        put(before, DoubleToText(flow.before));
        put(deducted, DoubleToText(flow.deducted));
        put(after, DoubleToText(flow.after));
        // Rows and flags are appended in pairs, which keeps both lists at the same length and the
        // same index.
        m_rows << row;
        m_rowFlags << flags;
    }
}

// ----------------------------------------------------------------------------- the balance tables

int CHbBalDoc::requestKind() const
{
    // 0 is the opening balance, 1 the turnover and 2 the closing balance. The result indexes the
    // title and function tables below, so it must stay within 0 to 2; an unknown flag falls back
    // to 0.
    switch (m_request.flag) {
    case 506:
        return 1;
    case 507:
        return 2;
    default:
        return 0;
    }
}

void CHbBalDoc::InitDefaults()
{
    // The defaults are taken from CCkRptDoc by name, not from the direct base CCwBalDoc. The kind
    // is set after them, and the title of the template last.
    CCkRptDoc::InitDefaults();
    reportFamily = 4;
    m_kind = subKind = requestKind();
    SetDefaultTitle(m_template);
}

void CHbBalDoc::SetDefaultTitle(CQoFormList& form)
{
    static const char16_t* const titles[] = {u"合并期初余额表", u"合并发生额表", u"合并期末余额表"};
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(QString::fromUtf16(titles[requestKind()]));
}

void CHbBalDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddKeyColumns(form.columns);
    static const char* const functions[] = {"yc()", "n()", "y()"};
    // The kind selects the amount function of the three columns. For the turnover table x is
    // "n()", which makes the formulas kmfx()*n(), kmfx()*(sln()) and kmfx()*(n()-sln()): total,
    // marked part and difference. arg() replaces both %1 in the last one.
    const QString x = m_kind >= 0 && m_kind <= 2 ? QString::fromLatin1(functions[m_kind]) : QString();
    AddFormColumn(form.columns, 100, 1515, 2, 2, QStringLiteral("合并前/NUMBER/RIGHT/1/0/kmfx()*") + x);
    AddFormColumn(form.columns, 100, 1515, 2, 2, QStringLiteral("调减数/NUMBER/RIGHT/1/0/kmfx()*(sl%1)").arg(x));
    AddFormColumn(form.columns, 100, 1515, 2, 2, QStringLiteral("合并后/NUMBER/RIGHT/1/0/kmfx()*(%1-sl%1)").arg(x));
}

void CHbBalDoc::DefineHeadNotes(CQoFormList& form)
{
    DefineConsolidationHeadNotes(form);
}

void CHbBalDoc::DefineVariables()
{
    // In this class unitText holds the counterpart's code; the document's own unit comes from
    // GetUnitCode().
    defineConsolidationVariables(*this, m_db, GetUnitCode(), unitText, periodFrom);
}

int CHbBalDoc::AskConditions(int)
{
    if (!CheckGroupAccountingRight())
        return 0;
    CCwBill bill;
    bill.SetUnit(GetUnitCode());
    bill.GetStr(CCwBill::ColRelatedUnit) = unitText;
    // At most year and month go to the dialog; a year alone is shorter than six characters and
    // passes unchanged.
    bill.GetStr(CCwBill::ColMonth) = periodFrom.left(6);
    QString unit = GetUnitCode();
    CHbDwDlg dlg(&unit, m_db, bill);
    CQoFormList fresh;
    SetDefaultTitle(fresh);
    dlg.title = fresh.GetName();
    dlg.includeUnreviewed = includeUnreviewed;
    dlg.outputColumns = true;
    dlg.groups = groups;
    // Counts the groups with a code among the first 15, and the chooser gets this number as
    // groupCount.
    int auxGroups = 0;
    for (int g = 0; g < 15 && g < groups.size(); ++g)
        auxGroups += groups.at(g).GetCode().isEmpty() ? 0 : 1;
    dlg.groupCount = auxGroups;
    dlg.rowKeys = rowKeys;
    dlg.keyLevels = keyLevels;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(dlg.UnitCode());
    unitText = dlg.bill.GetStr(CCwBill::ColRelatedUnit);
    // Both ends get the same period, so the table covers a single month or a whole year.
    periodFrom = periodTo = dlg.bill.GetStr(CCwBill::ColMonth).left(6);
    rangeFlag = 0;
    includeUnreviewed = dlg.includeUnreviewed;
    rowKeys = dlg.rowKeys;
    keyLevels = dlg.keyLevels;
    // The rest is fixed: every row with amounts, led by account classes, no batch, no filters.
    filters[0] = CCwBill();
    filters[1] = CCwBill();
    ApplyFixedAnalysisSettings();
    return 1;
}

void CHbBalDoc::ComputeAmounts(CQoPeriodAmounts& amounts)
{
    // Zero is a valid result for conditions without matching rows; only a negative one is an
    // error, and the amounts are then as they were.
    if (ComputeConsolidationAmounts(m_db, m_module, GetUnitCode(), periodFrom, includeUnreviewed != 0, unitText, amounts) < 0
        && m_db)
        m_db->ShowLastError();
}

int CHbBalDoc::GetOptions(QList<CQoAtrib>& list)
{
    const int n = CCwBalDoc::GetOptions(list);
    // Set again after the base call, so that its handling of the options cannot leave another kind
    // than the requested one. ApplyOptions does the same.
    m_kind = subKind = requestKind();
    return n;
}

int CHbBalDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    const int result = CCwBalDoc::ApplyOptions(list);
    m_kind = subKind = requestKind();
    // The three figures carry no direction column to show.
    directionFlag = 0;
    return result;
}

// ----------------------------------------------------------------------------- the templates

CQoDocTemplate* MakeConsolidatedBookTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CHbBookDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another class gives a null view here instead of
                                  // being treated as a ledger.
                                  auto* book = dynamic_cast<CHbBookDoc*>(doc);
                                  return book ? new CForthView(book) : nullptr;
                              },
                              CHbBookDoc::kTemplateKey, 0);
}

CQoDocTemplate* MakeConsolidatedCashFlowTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CHbXLRptDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* table = dynamic_cast<CHbXLRptDoc*>(doc);
                                  return table ? new CForthView(table) : nullptr;
                              },
                              CHbXLRptDoc::kTemplateKey, 1);
}

CQoDocTemplate* MakeConsolidatedBalanceTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CHbBalDoc; }, nullptr, MakeAnalysisView,
                              CHbBalDoc::kTemplateKey, 0);
}

void InstallConsolidation()
{
    // Only the accounting module keeps the consolidation group.
    const auto accounting = [](CQoDocTemplate* (*make)()) {
        return [make](int moduleId) -> CQoDocTemplate* { return moduleId == QoModuleAccounting ? make() : nullptr; };
    };
    // One entry per document class. The requests 503, 506 and 507 get none here; the classes tell
    // them apart by m_request.flag.
    SetAccountingTemplateMaker(CPzHbDoc::kTemplateKey, accounting(MakeConfirmationTemplate));
    SetAccountingTemplateMaker(CHbBookDoc::kTemplateKey, accounting(MakeConsolidatedBookTemplate));
    SetAccountingTemplateMaker(CHbXLRptDoc::kTemplateKey, accounting(MakeConsolidatedCashFlowTemplate));
    SetAccountingTemplateMaker(CHbBalDoc::kTemplateKey, accounting(MakeConsolidatedBalanceTemplate));
}
