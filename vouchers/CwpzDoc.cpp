/*
 * Holds one accounting voucher as an editable form and carries it between the ledger and the
 * views. AskConditions, ApplyConditions or ApplyOptions choose the voucher and set the unit and
 * m_openMode (1 stored, 0 new); FillBlank or LoadVoucher then fills header, rows, variables and
 * derived records. Saving runs through SaveData, which gathers and checks the lines, puts the
 * questions to the operator and only then lets the ledger write. m_header is the header being
 * edited, while m_second keeps it as last loaded or saved, so that a changed month or number can
 * still be traced to the stored voucher.
 */
#include "vouchers/CwpzDoc.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "codetables/CQodw.h"
#include "codetables/UnitSelector.h"
#include "controls/dialogs/QoImage.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/ChineseCapital.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoQuestion.h"
#include "ledger/CwPzFj.h"
#include "ledger/CwView.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "views/FormView.h"
#include "views/ViewDialogs.h"
#include "vouchers/CwPzDlg.h"
#include "vouchers/CwPzFjDlg.h"
#include "vouchers/VoucherConditions.h"

#include <QDate>

namespace {

// AskConditions puts this into m_voucherList for a new voucher; chosen vouchers stand there as
// keys joined by semicolons.
const QString kPlaceholder = QStringLiteral("12345678901");

// Reads an amount as the grid shows it: "￥1,234.50" loses sign and comma and gives 1234.5. Text
// that is no number counts as 0, so it adds nothing to a sum.
double numberOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u',');
    t.remove(QStringLiteral("￥"));
    return IsNumberText(t, -1, -1) ? StrToDouble(t) : 0.0;
}

QString money(double v, bool showZero)
{
    return FormatNumberPrefixed(0, 2, 2, showZero, QString(), v);
}

} // namespace

CCwpzDoc::CCwpzDoc()
{
    m_hiddenCells = 18;
}

// The leading :: is needed because the member hides the free function of the same name, which
// takes its arguments in the other order.
QString CCwpzDoc::LookupOperatorName(const QString& code, CQodbs* db)
{
    return ::LookupOperatorName(db, code);
}

// Looks the name up again only when the code differs from the one remembered. The short name is
// preferred, then the full name, then the code itself, which also stands for a code that no
// external unit has.
QString CCwpzDoc::RelatedUnitName()
{
    const QString code = m_header.GetStr(CCwBill::ColRelatedUnit).trimmed();
    if (code.isEmpty())
        return QString();
    if (code != m_relatedCode) {
        m_relatedCode = code;
        m_relatedName = code;
        for (const CQords& unit : SelectExternalUnits(m_db)) {
            if (unit.GetCode().trimmed() != code)
                continue;
            const QString shortName = unit.GetStr(CQodw::ColShortName).trimmed();
            m_relatedName = !shortName.isEmpty() ? shortName
                            : !unit.GetName().trimmed().isEmpty() ? unit.GetName().trimmed()
                                                                    : code;
        }
    }
    return m_relatedName;
}

// A unit per line makes sense only when internal units exist and the accounting parameter does not
// bind the whole voucher to one unit.
bool CCwpzDoc::HasUnitParameter()
{
    return m_internalUnits != 0 && GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, m_db) == 0;
}

// Builds month, number and unit joined by underscores. AskConditions, ApplyConditions and
// GoToAdjacentVoucher take the parts back by position, so the order must stay and no part may hold
// an underscore or a semicolon.
QString CCwpzDoc::keyOf(const CCwBill& h) const
{
    return QStringLiteral("%1_%2_%3").arg(h.GetStr(CCwBill::ColMonth), h.GetStr(CCwBill::ColNumber), m_unitCode);
}

// ----------------------------------------------------------------------------- opening

void CCwpzDoc::InitDefaults()
{
    m_title = QStringLiteral("记账凭证");
    m_listIndex = 0;
    m_voucherList.clear();
    m_hiddenCells = 18;
    m_saveUnitCheckMode = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, m_db) ? 0 : -1;
    // A negative count is taken as no units.
    m_internalUnits = m_db ? qMax(0, m_db->QueryCount(QStringLiteral("Select Count(*) From ") + CQodw().GetTableName(0)))
                           : 0;
    m_relatedUnits = m_db && GetQoListServices().CheckModuleRight(m_module, 50, false)
                         ? qMax(0, CountRecordsOfClass(QoTableClassOf<CQodwTable>(), m_db, 1))
                         : 0;
    // A list too short to hold the fixed entries is replaced by fresh conditions with today's date
    // and the current operator as cashier. This has to come before readConditionOptions, which
    // reads its options from the same list.
    if (m_conditions.size() < QoVoucherConditions::kFixedEntries) {
        QoVoucherConditions fresh;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        fresh.period = today;
        fresh.date = today;
        fresh.cashier = GetCurrentOperatorCode();
        m_conditions = fresh.ToList();
    }
    readConditionOptions();
    const int kinds = m_db ? DetectChartAccountKinds(m_db) : 0;
    // The sign is tested first because a negative number such as -1 has bit 2 set as well and
    // would switch parallel accounting on.
    m_parallel = kinds >= 0 && (kinds & 2);
    // Difference records belong to budget accounting.
    m_flowKept[1] = m_parallel;
    // Without parallel accounting there are no two halves to filter or to show side by side, so a
    // stored filter is dropped and entry mode 2 falls back to 0.
    if (!m_parallel) {
        m_halfFilter = -1;
        if (m_entryMode == 2)
            m_entryMode = 0;
    }
    CCwDoc::InitDefaults();
    m_flags = GetModeBits();
    m_request.number = m_flags;
}

// Turns the stored texts into options and replaces what is out of range. The half filter must be
// one character from 1 to 3: "2" gives 2, while "0" and the "-1" that SaveConditions writes for no
// filter both give -1. A colour that is empty or holds anything but digits becomes kDefaultColour.
void CCwpzDoc::readConditionOptions()
{
    const QoVoucherConditions stored = QoVoucherConditions::FromList(m_conditions);
    const auto flag = [](const QString& text) { return StrToInt(text) != 0 ? 1 : 0; };
    m_showSummary = flag(stored.showSummary);
    m_printAttached = flag(stored.printAttached);
    m_fullNames = flag(stored.fullNames);
    m_entryMode = StrToInt(stored.entryMode);
    m_showMainCode = flag(stored.showMainCode);
    const QString& half = stored.halfFilter;
    const int h = half.size() == 1 ? StrToInt(half) : -1;
    m_halfFilter = h >= 1 && h <= 3 ? h : -1;
    const QString& colour = stored.colour;
    bool digits = !colour.isEmpty();
    for (const QChar c : colour)
        digits = digits && c.isDigit();
    m_colour = digits ? StrToInt(colour) : kDefaultColour;
}

void CCwpzDoc::SaveConditions()
{
    // Starts from the stored conditions so that the entries not set below, such as the next date
    // and the class letters, survive.
    QoVoucherConditions c = QoVoucherConditions::FromList(m_conditions);
    c.showSummary = QString::number(m_showSummary);
    c.printAttached = QString::number(m_printAttached);
    // The cashier of this voucher becomes the one FillBlank proposes for the next new voucher.
    c.cashier = m_header.GetStr(CCwBill::ColCashier);
    c.fullNames = QString::number(m_fullNames);
    c.entryMode = QString::number(m_entryMode);
    c.showMainCode = QString::number(m_showMainCode);
    c.halfFilter = QString::number(m_halfFilter);
    c.colour = QString::number(m_colour);
    c.unit = m_unitCode;
    m_conditions = c.ToList();
    CCwDoc::SaveConditions();
}

// Decides which voucher the window opens and answers 1 when there is one. A nonzero openMode shows
// the voucher list, where the operator picks vouchers or asks for a new one. Otherwise a new
// voucher is meant, and its unit is asked for only when the parameter demands one unit per
// voucher. The key list and index are cleared at once, so a caller that wants to keep the old ones
// after a refusal must save them first, as OnFileNew does.
int CCwpzDoc::AskConditions(int openMode)
{
    m_listIndex = 0;
    m_voucherList.clear();
    bool existing = false;
    if (openMode) {
        CCwPzDlg dlg(m_db, QoLedgerBook1, QoVoucherConditions::FromList(m_conditions), 0);
        dlg.SetParallel(m_parallel, m_halfFilter < 0 ? 0 : m_halfFilter);
        if (QoRunDialog(&dlg) != QDialog::Accepted)
            return 0;
        existing = !dlg.NewVoucherChosen();
        m_conditions = dlg.Conditions().ToList();
        m_voucherList = dlg.SelectedKeys();
        // The dialog uses 0 for no side and the document -1, so the value is translated here and,
        // the other way round, in SetParallel above.
        m_halfFilter = dlg.SideIndex() > 0 ? dlg.SideIndex() : -1;
        if (!existing)
            SetUnit(dlg.UnitCode());
    } else if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, m_db) != 0) {
        CQodw unit;
        if (!PickUnits(unit, m_db, 0, QString(), QStringLiteral("全部")))
            return 0;
        SetUnit(unit.GetCode());
    } else {
        SetUnit(QString());
    }
    // One semicolon already means two keys; this makes GoToAdjacentVoucher step through the chosen
    // vouchers instead of asking the ledger for the neighbour.
    m_several = m_voucherList.count(u';') > 0;
    if (existing) {
        const QStringList key = m_voucherList.section(u';', 0, 0).split(u'_');
        // Month and number are the least that can find a voucher; the unit part may be absent and
        // then reads as empty.
        if (m_voucherList.isEmpty() || key.size() < 2)
            return 0;
        SetUnit(key.value(2));
        m_openMode = 1;
        m_header = CCwBill();
        return m_header.SelectVoucherHeader(m_db, QoLedgerBook1, m_unitCode, key.value(0), key.value(1)) > 0 ? 1 : 0;
    }
    // Right 12 is needed for making vouchers, so it is checked for a new one only; a stored
    // voucher opens without it and IsReadOnly then keeps it from being changed.
    if (!GetQoListServices().CheckModuleRight(m_module, 12, false)) {
        QoShowMessage(QStringLiteral("您无记账凭证制作权！"), QoMsgKind::Error);
        return 0;
    }
    m_voucherList = kPlaceholder;
    m_openMode = 0;
    return 1;
}

// Opens the one voucher named by a key. With no condition or several it answers 0, though the
// first is already in m_voucherList by then. The unit is set before the header is read, because
// the query uses m_unitCode.
int CCwpzDoc::ApplyConditions(QStringList conditions)
{
    m_voucherList = conditions.value(0);
    if (conditions.size() != 1)
        return 0;
    const QStringList key = conditions.first().split(u'_');
    SetUnit(key.value(2));
    m_header = CCwBill();
    m_openMode = 1;
    const QString month = conditions.first().left(6);
    return m_header.SelectVoucherHeader(m_db, QoLedgerBook1, m_unitCode, month, key.value(1)) > 0 ? 1 : 0;
}

void CCwpzDoc::FillBlank()
{
    CCwDoc::FillBlank();
    const QoVoucherConditions c = QoVoucherConditions::FromList(m_conditions);
    const QString& stored = c.nextDate;
    // The date is that of the voucher saved last. One that is not a real day, such as 20240230, is
    // passed on as empty text.
    const QString date = QDate::fromString(stored, QStringLiteral("yyyyMMdd")).isValid() ? stored : QString();
    m_header = CCwBill();
    m_header.NewVoucherHeader(m_db, QoLedgerBook1, c.nextLetters, m_unitCode, date);
    m_header.GetStr(CCwBill::ColCashier) = c.cashier;
    // Both headers start equal, so an old month and number exist even before the first save.
    m_second = m_header;
    m_pictures.clear();
    m_picturesChanged = false;
    resetFlowRecords();
    LoadAttachedRows({}, true);
    ForEachHeadFootCell(1);
    m_makerName = LookupOperatorName(m_header.GetStr(CCwBill::ColMaker), m_db);
    m_reviewerName.clear();
    DefineVariables();
}

// Reads the voucher, then asks RecomputeFlags. If that answers true, LoadData runs and the voucher
// is read a second time, so that its rows are filled under the new flags. GoToAdjacentVoucher
// follows the same order.
void CCwpzDoc::QueryRows()
{
    m_second = m_header;
    LoadVoucher();
    if (RecomputeFlags()) {
        LoadData();
        LoadVoucher();
    }
}

// Fills everything that hangs on m_header, which must already name the voucher by month and
// number. Pictures are just cleared here; OnAttachments reads them when they are first wanted. The
// operator names come before DefineVariables, which copies them into the foot's variables.
void CCwpzDoc::LoadVoucher()
{
    m_pictures.clear();
    m_picturesChanged = false;
    resetFlowRecords();
    m_makerName = LookupOperatorName(m_header.GetStr(CCwBill::ColMaker), m_db);
    m_reviewerName = LookupOperatorName(m_header.GetStr(CCwBill::ColReviewer), m_db);
    DefineVariables();
    ForEachHeadFootCell(1);
    QList<CQords> lines;
    // A separate object runs the query, so m_header is not touched by reading the lines.
    CCwBill reader;
    reader.SelectVoucherLines(m_db, QoLedgerBook1, 0, m_unitCode, m_header.GetStr(CCwBill::ColMonth),
                              m_header.GetStr(CCwBill::ColNumber), lines);
    // In the main and attached mode the grid shows the main lines; their detail lines are the
    // attached rows.
    QList<CQords> details;
    if (m_entryMode == 1) {
        details = lines;
        OrderVoucherLines(lines, details);
    }
    LoadRows(lines);
    // A voucher without lines still gets a blank body to type into.
    if (m_rows.isEmpty())
        InitBlankBody();
    LoadAttachedRows(details, true);
    SetCurrentLine(0, QStringLiteral("TEXT"));
}

void CCwpzDoc::AfterLoad()
{
    // The unit in the stored header wins over the one chosen for opening, for example when a
    // voucher was opened with no particular unit. An empty header unit leaves the choice alone.
    if (m_header.GetUnit() != m_unitCode && !m_header.GetUnit().isEmpty())
        SetUnit(m_header.GetUnit());
    CCwDoc::AfterLoad();
}

// A voucher can be changed only by an operator with right 12, while it has no reviewer, and only
// by its own maker. The answer is worked out afresh from the header and the current operator, so
// callers ask again before saving or editing pictures.
int CCwpzDoc::IsReadOnly()
{
    if (!GetQoListServices().CheckModuleRight(m_module, 12, false))
        return 1;
    if (!m_header.GetStr(CCwBill::ColReviewer).trimmed().isEmpty())
        return 1;
    return m_header.GetStr(CCwBill::ColMaker).trimmed() != GetCurrentOperatorCode() ? 1 : 0;
}

// Tests the same three conditions in the same order as IsReadOnly and explains the first that
// applies; empty text means the voucher can be edited. A new condition has to go into both
// methods.
QString CCwpzDoc::ReadOnlyReason()
{
    if (!GetQoListServices().CheckModuleRight(m_module, 12, false))
        return QStringLiteral("您无记账凭证制作权！");
    const QString reviewer = m_header.GetStr(CCwBill::ColReviewer).trimmed();
    if (!reviewer.isEmpty())
        return QStringLiteral("此凭证已由%1审核，不能修改；要修改，须先由审核人取消审核。")
            .arg(OperatorNameAndCode(m_db, reviewer));
    const QString maker = m_header.GetStr(CCwBill::ColMaker).trimmed();
    if (maker != GetCurrentOperatorCode())
        return QStringLiteral("此凭证由%1制作，不能由你来修改。").arg(OperatorNameAndCode(m_db, maker));
    return QString();
}

void CCwpzDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("记账凭证"));
    form.SetPackedFlags(0);
    form.SetTopNum(1);
}

void CCwpzDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    // Without voucher classes the number stands one percent further left and its leader reads
    // "第" alone.
    const bool classes = m_db && CCerCls::CountByLetters(m_db, QString()) >= 1;
    // Marks the cells the operator fills in. The other cells carry fixed text or a variable
    // beginning with #, of which DefineVariables supplies those for bookkeeper, reviewer and
    // maker.
    const QString entered = QStringLiteral("用户录入");
    AddFormHeadNote(n, 0, 0, 437, 1, 1, QStringLiteral("制证年"), entered);
    AddFormHeadNote(n, 0, 0, 42, 1, 0, QStringLiteral("制证年后缀"), QStringLiteral("年"));
    AddFormHeadNote(n, 0, 0, 245, 1, 1, QStringLiteral("制证月"), entered);
    AddFormHeadNote(n, 0, 0, 48, 1, 0, QStringLiteral("制证月后缀"), QStringLiteral("月"));
    AddFormHeadNote(n, 0, 0, 252, 1, 1, QStringLiteral("制证日"), entered);
    AddFormHeadNote(n, 0, 0, 54, 1, 0, QStringLiteral("制证日后缀"), QStringLiteral("日"));
    if (classes)
        AddFormHeadNote(n, 0, 0, 658, 1, 1, QStringLiteral("凭证字"), entered);
    AddFormHeadNote(n, 0, 0, 63, 1, 0, QStringLiteral("凭证号前导"),
                    QStringLiteral("%1第").arg(classes ? QStringLiteral("字") : QString()));
    AddFormHeadNote(n, 0, 0, classes ? 467 : 466, 1, 1, QStringLiteral("凭证号"), entered);
    AddFormHeadNote(n, 0, 0, classes ? 72 : 71, 1, 0, QStringLiteral("凭证号后缀"), QStringLiteral("号"));
    AddFormHeadNote(n, 0, 0, 85, 1, 0, QStringLiteral("附件数前导"), QStringLiteral("附件："));
    AddFormHeadNote(n, 0, 0, 491, 1, 1, QStringLiteral("附件数"), entered);
    AddFormHeadNote(n, 0, 0, 97, 1, 0, QStringLiteral("附件数后缀"), QStringLiteral("张"));
    AddFormHeadNote(n, 0, 0, 0, 10, 0, QStringLiteral("主体名"), QString());
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主管名"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 20, 1, 0, QStringLiteral("记账员"), QStringLiteral("记账：#cur_opr_jz"));
    AddFormHeadNote(n, 1, 0, 40, 1, 0, QStringLiteral("出纳员前导"), QStringLiteral("出纳："));
    // GetCellText recognises the cashier cell by this note name, so a change here needs the same
    // change there.
    AddFormHeadNote(n, 1, 0, 345, 1, 1, QStringLiteral("出纳员"), entered);
    AddFormHeadNote(n, 1, 0, 60, 1, 0, QStringLiteral("审核员"), QStringLiteral("审核：#cur_opr_fh"));
    AddFormHeadNote(n, 1, 0, 80, 1, 0, QStringLiteral("制证员"), QStringLiteral("制证：#cur_opr_zz"));
}

void CCwpzDoc::DefineVariables()
{
    CCwDoc::DefineVariables();
    // Bookkeeper and reviewer both show m_reviewerName, so a blank voucher, for which FillBlank
    // clears it, shows neither.
    SetVariable(QStringLiteral("#cur_opr_jz"), m_reviewerName, QStringLiteral("记账员"));
    SetVariable(QStringLiteral("#cur_opr_fh"), m_reviewerName, QStringLiteral("审核员"));
    SetVariable(QStringLiteral("#cur_opr_zz"), m_makerName, QStringLiteral("制证员"));
}

void CCwpzDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CCwDoc::GetCommandTip(commandId, hide, text);
    // Sets the tip and also overrules what the base class said about hiding. The cases for 57600
    // and 57601 do not use it: they change the text and keep the base class's answer. The caller
    // may pass no hide pointer.
    const auto offer = [&](const QString& tip, bool disabled = false) {
        text = tip;
        if (hide)
            *hide = disabled ? 1 : 0;
    };
    switch (commandId) {
    case 43001: case 43007: case 43026: case 43027: case 43039: case 57634: case 57635: case 57637: case 57643:
    case 57644: case 57669: case 57670:
        text.clear();
        if (hide)
            *hide = 1;
        break;
    case 1100: offer(QStringLiteral("结转标志")); break;
    case 43012: offer(QStringLiteral("上张\n打开上一张记账凭证")); break;
    case 43013: offer(QStringLiteral("下张\n打开下一张记账凭证")); break;
    // The indicator command is offered only when data type 5 can be found.
    case 43034: offer(QStringLiteral("指标\n查询当前行预算指标完成或使用情况"), FindDataType(5, true) == nullptr); break;
    case 43036: offer(QStringLiteral("流量表\n查看当前凭证生成的现金流量表")); break;
    case 43037: offer(QStringLiteral("附件\n采集或浏览凭证附件图片")); break;
    case 43040:
        offer(QStringLiteral("分录模板\n调出已经预设好的人靠凭证分录模板，自动生成记账凭证，")
              + QStringLiteral("如自动生成收支结转凭证、损益结转凭证等"));
        break;
    case 43041: offer(QStringLiteral("最大号\n查询并生成最大凭证号")); break;
    case 43042: offer(QStringLiteral("连续号\n查询并生成最小可用的连续凭证号")); break;
    case 43043: offer(QStringLiteral("科目\n查询会计科目")); break;
    case 43044: offer(QStringLiteral("查账\n查询当前行科目的会计账页")); break;
    case 43047: offer(QStringLiteral("调差异\n调节预算结余、当期盈余差异"), !m_parallel); break;
    case 43063: offer(QStringLiteral("转换\n预算类分录、财务类分录互相转换"), !m_parallel); break;
    case 57600: text = QStringLiteral("新增\n新增另一张记账凭证"); break;
    case 57601: text = QStringLiteral("打开\n打开另一张记账凭证"); break;
    case 57603: offer(QStringLiteral("保存\n保存当前记账凭证")); break;
    default: break;
    }
}

int CCwpzDoc::GetOptions(QList<CQoAtrib>& list)
{
    CCwDoc::GetOptions(list);
    // ApplyOptions finds these by their key letter, so the letters must stay the same in both
    // methods.
    list << CQoAtrib(QStringLiteral("C"), QStringLiteral("凭证类别字"), QString())
         << CQoAtrib(QStringLiteral("D"), QStringLiteral("凭证所在年"), QString())
         << CQoAtrib(QStringLiteral("E"), QStringLiteral("凭证所在月"), QString())
         << CQoAtrib(QStringLiteral("F"), QStringLiteral("凭证号"), QString());
    return int(list.size());
}

int CCwpzDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    // The unit and the period come with the document: the caller chose them before.
    const QString unit = m_unitCode;
    SetUnit(unit);
    m_listIndex = 0;
    // An option left empty counts as not given.
    const auto option = [&list](const char* key) {
        const int i = FindAtribIndex(QString::fromLatin1(key), list);
        return i >= 0 ? list.at(i).value.trimmed() : QString();
    };
    const QString unitOption = option("B");
    QString year = option("D");
    QString month = option("E");
    // A year or month left out comes from the start of the period: 20240301 gives year 2024 and
    // month 03.
    if (year.isEmpty())
        year = m_periodBegin.left(4);
    if (month.isEmpty())
        month = m_periodBegin.mid(4, 2);
    // The search works on a header of its own, so m_header keeps its voucher when nothing is
    // found.
    CCwBill header;
    header.GetStr(CCwBill::ColUnit) = unitOption.isEmpty() ? unit : unitOption;
    header.SetVoucherNumber(option("C"), option("F"));
    header.GetStr(CCwBill::ColMonth) = year + month;
    if (header.SelectVoucherHeader(m_db, QoLedgerBook1, header.GetStr(CCwBill::ColUnit),
                                   header.GetStr(CCwBill::ColMonth), header.GetStr(CCwBill::ColNumber))
        <= 0)
        return 0;
    m_header = header;
    SetUnit(m_header.GetUnit());
    m_entryMode = 0;
    m_openMode = 1;
    return 1;
}

int CCwpzDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    // The unit column exists once for each half, the second one shifted by HalfOffset, and both
    // follow the same rule.
    const int k = form.columns.value(column).Identifier();
    if (k == KindUnit || k == KindUnit + HalfOffset)
        return HasUnitParameter() ? 1 : 0;
    return CCwDoc::IsColumnShownByDefault(form, column);
}

// The cashier cell holds the operator's code but shows the name. The code is fetched from CQoDoc
// directly and translated for display alone, so CheckHeader still gets a code to look up when it
// reads the cells back.
QString CCwpzDoc::GetCellText(int row, int column, const QString& area)
{
    if (area != QStringLiteral("TEXT")) {
        const QList<QList<int>>& map = area == QStringLiteral("HEAD") ? m_headMap : m_footMap;
        const int field = map.value(row).value(column, -1);
        if (field >= 0 && m_template.headNotes.value(field).Note() == QStringLiteral("出纳员")) {
            const QString code = CQoDoc::GetCellText(row, column, area);
            return LookupOperatorName(code, m_db);
        }
    }
    return CCwDoc::GetCellText(row, column, area);
}

int CCwpzDoc::IsRowFilled(int row, int column)
{
    // In entry mode 2 one grid row carries an entry in each half, so the answer depends on the
    // column's half. A row with text in half 0 alone is filled for the columns of half 0 and empty
    // for those of half 1. Columns that are not shown do not count.
    if (m_entryMode == 2) {
        const int half = IsSecondHalfColumn(column);
        for (int c = 0; c < m_shownCount; ++c) {
            if (IsSecondHalfColumn(c) == half && !m_rows.value(row).value(c).trimmed().isEmpty())
                return 1;
        }
        return 0;
    }
    return IsRowBlank(row) ? 0 : 1;
}

// ----------------------------------------------------------------------------- balance

void CCwpzDoc::SumDebitCredit(int half, int& debitCount, int& creditCount, double& debit, double& credit, int first,
                              int end)
{
    debitCount = creditCount = 0;
    debit = credit = 0;
    // In entry mode 2 each row is read twice, once per half, because both entries stand side by
    // side. Otherwise a row is one entry and its hidden budget mark tells its half: 0 financial, 1
    // budget. A half of -1 adds up both; the range runs from first up to but not including end,
    // and a negative end means all rows.
    const int halves = m_module == QoModuleAccounting && m_entryMode == 2 ? 2 : 1;
    const int last = end < 0 ? int(m_rows.size()) : qMin(end, int(m_rows.size()));
    for (int g = 0; g < halves; ++g) {
        for (int r = first; r < last; ++r) {
            const int rowHalf = m_entryMode == 2 ? g : StrToInt(Hidden(r, 0, HidBudget));
            if (half >= 0 && rowHalf != half)
                continue;
            const double d = numberOf(Cell(r, KindDebit, g));
            const double c = numberOf(Cell(r, KindCredit, g));
            debit += d;
            credit += c;
            // The counts leave out amounts of practically zero, so CheckVoucherBalance can tell
            // from them whether a half has any entries.
            debitCount += qAbs(d) > 0.001 ? 1 : 0;
            creditCount += qAbs(c) > 0.001 ? 1 : 0;
        }
    }
}

// Answers 1 when something is out of balance, and appends the question to save in either case, so
// the text is never just a list of faults. The 0.001 tolerance absorbs rounding of doubles but
// still catches a difference of one cent.
int CCwpzDoc::CheckVoucherBalance(QString& text)
{
    text.clear();
    int dn = 0, cn = 0;
    double d = 0, c = 0;
    SumDebitCredit(-1, dn, cn, d, c);
    if (qAbs(d - c) > 0.001) {
        text = QStringLiteral("借贷不平，");
    } else if (m_parallel) {
        int hd[2], hc[2];
        double sd[2], sc[2];
        // The whole can balance while its halves do not: debit 100 in half 0 and credit 100 in
        // half 1 sum to 100 on both sides, yet each half is off by 100 and is named here.
        for (int h = 0; h < 2; ++h)
            SumDebitCredit(h, hd[h], hc[h], sd[h], sc[h]);
        for (int h = 0; h < 2; ++h) {
            if (qAbs(sd[h] - sc[h]) > 0.001)
                text += GetHalfCaption(h) + QStringLiteral("会计分录借贷不平，");
        }
        for (int h = 0; h < 2; ++h) {
            if (hd[h] + hc[h] == 0 && hd[1 - h] + hc[1 - h] > 0)
                text += QStringLiteral("没有") + GetHalfCaption(h) + QStringLiteral("会计分录，");
        }
        // The halves are compared only where both have amounts on that side. Financial entries of
        // 100/100 beside budget entries of 80/80 balance each on their own, but are reported for
        // debit and for credit.
        if (hd[0] && hd[1] && qAbs(sd[0] - sd[1]) > 0.001)
            text += QStringLiteral("会计分录借方发生额（%1≠%2），").arg(GetHalfCaption(0), GetHalfCaption(1));
        if (hc[0] && hc[1] && qAbs(sc[0] - sc[1]) > 0.001)
            text += QStringLiteral("会计分录贷方发生额（%1≠%2），").arg(GetHalfCaption(0), GetHalfCaption(1));
    }
    const int reported = text.isEmpty() ? 0 : 1;
    text += QStringLiteral("保存吗？");
    return reported;
}

int CCwpzDoc::TotalsHalves() const
{
    return m_entryMode == 2 && m_module == QoModuleAccounting ? 2 : 1;
}

// Tells which half stands further left, judged by the summary columns. With half 0 at column 5 and
// half 1 at column 1 the answer is 1; if half 1 has no summary column it is 0.
int CCwpzDoc::FirstStandingHalf() const
{
    if (TotalsHalves() < 2)
        return 0;
    const int s0 = ColumnOf(KindSummary, 0);
    const int s1 = ColumnOf(KindSummary, 1);
    return s1 >= 0 && (s0 < 0 || s1 < s0) ? 1 : 0;
}

int CCwpzDoc::RewriteTotalsRow(QStringList& totals) const
{
    const int halves = TotalsHalves();
    // Every needed column is checked before anything is written, so a totals row is either
    // rewritten completely or left as it was.
    for (int h = 0; h < halves; ++h) {
        if (ColumnOf(KindSummary, h) < 0 || ColumnOf(KindDebit, h) < 0 || ColumnOf(KindCredit, h) < 0)
            return 0;
    }
    // The cells are written by index below, so the row must first be as long as the shown columns.
    while (totals.size() < m_shownCount)
        totals << QString();
    for (int h = 0; h < halves; ++h) {
        const int cs = ColumnOf(KindSummary, h);
        const int cd = ColumnOf(KindDebit, h);
        const int cc = ColumnOf(KindCredit, h);
        const double d = numberOf(totals.value(cd));
        const double c = numberOf(totals.value(cc));
        totals[cd] = QStringLiteral("￥") + money(d, true);
        totals[cc] = QStringLiteral("￥") + money(c, true);
        // Each half of a double-entry row tells its own balance in its summary cell.
        if (halves == 2) {
            if (qAbs(d - c) > 0.001)
                totals[cs] = QStringLiteral("：借－贷＝") + QStringLiteral("￥") + money(d - c, false);
            else
                totals[cs] = QStringLiteral("：") + AmountToChineseCapital(d) + totals.value(cs);
        }
    }
    return 1;
}

// Gives the text beside the totals: the difference when debit and credit differ, otherwise the
// amount in Chinese capitals. It works on a copy of the row and returns empty text when a summary
// or amount column is missing.
QString CCwpzDoc::GetSummaryText(int filledRows, const QStringList& totalsRow, int)
{
    QStringList totals = totalsRow;
    const int cd = ColumnOf(KindDebit, 0);
    const int cc = ColumnOf(KindCredit, 0);
    const double d = numberOf(totalsRow.value(cd));
    const double c = numberOf(totalsRow.value(cc));
    if (!RewriteTotalsRow(totals))
        return QString();
    // The half standing first answers; the other half's text stays in its summary cell.
    if (TotalsHalves() == 2)
        return totals.value(ColumnOf(KindSummary, FirstStandingHalf()));
    if (qAbs(d - c) > 0.001)
        return QStringLiteral("：借－贷＝") + QStringLiteral("￥") + money(d - c, false);
    QString text = QStringLiteral("：") + AmountToChineseCapital(d);
    // The two halves are compared only when the totals cover every filled row; a sum over part of
    // the voucher would be set against figures for all of it.
    if (m_parallel && filledRows >= CountFilledRows(0, int(m_rows.size()))) {
        int fd = 0, fc = 0, bd = 0, bc = 0;
        double fsd = 0, fsc = 0, bsd = 0, bsc = 0;
        SumDebitCredit(0, fd, fc, fsd, fsc);
        SumDebitCredit(1, bd, bc, bsd, bsc);
        // Looking at half 0 is enough. This point is reached only when the whole balances, so if
        // half 0 is off, half 1 is off by the opposite amount.
        if (qAbs(fsd - fsc) > 0.001)
            text += QStringLiteral("（预算、财务两类分录不平）");
        else if (fd + fc != 0 && bd + bc != 0)
            text += QStringLiteral("（预算") + QStringLiteral("￥") + money(bsd, true)
                + QStringLiteral("、财务%1）").arg(QStringLiteral("￥") + money(fsd, true));
    }
    return text;
}

// ----------------------------------------------------------------------------- saving

int CCwpzDoc::CheckHeader()
{
    // The argument 0 carries the cells into m_header, and 1 carries the header into the cells.
    // Without this step the checks would judge the header as it was before typing.
    ForEachHeadFootCell(0);
    const QString cashier = m_header.GetStr(CCwBill::ColCashier).trimmed();
    if (!cashier.isEmpty()) {
        COpr opr;
        const int found = opr.LoadOperator(m_db, false, false, cashier);
        // A negative result is a failed lookup and leaves the error text alone, while 0 means that
        // no such operator exists. An empty cashier is allowed.
        if (found < 0)
            return 0;
        if (found == 0) {
            m_db->SetErrorText(QStringLiteral("代码为“%1”的出纳员不存在").arg(cashier));
            return 0;
        }
    }
    QString period;
    QString error;
    const QString date = m_header.GetStr(CCwBill::ColDate);
    const CVrlMonth months(m_db, QoModuleAccounting, date.left(4));
    if (!months.CheckDate(date, &period, &error)) {
        m_db->SetErrorText(error);
        return 0;
    }
    // The month is not typed but follows from the voucher's date, and it is set only once the date
    // has been accepted.
    m_header.GetStr(CCwBill::ColMonth) = period;
    return 1;
}

// Turns the grid into ledger lines in a fixed order: header, rows, inherited summaries, class
// rules, attached lines, and last the header's values copied onto the lines. Each failure is shown
// here, so a caller that gets 0 has nothing more to say.
int CCwpzDoc::CollectVoucherLines(QList<CQords>& lines, bool)
{
    const auto showError = [this] {
        const QString text = m_db->GetLastError();
        if (!text.isEmpty())
            QoShowMessage(text, QoMsgKind::Error);
    };
    if (!CheckHeader()) {
        const QString text = m_db->GetLastError();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
        return 0;
    }
    // The question object lives outside the retried step, so what it holds is still there when
    // RowToRecords runs again.
    CQoQuestion question;
    m_db->SetErrorText(QString());
    const int ok = AskAndRetry(question, [&] {
        // Each attempt starts empty; otherwise a retry would add the rows of the failed attempt a
        // second time.
        lines.clear();
        m_db->SetErrorText(QString());
        return RowToRecords(lines, m_errorCell, question);
    });
    if (!ok) {
        showError();
        if (auto* view = qobject_cast<CQoFormView*>(FindView("CQoFormView"))) {
            view->SetCurrentCell(m_errorCell.y(), m_errorCell.x(), 0, QStringLiteral("TEXT"));
            // An auxiliary code left out is chosen right away, as the account cell offers it.
            if (auto* voucherView = qobject_cast<CCwView*>(view))
                voucherView->PickMissingAuxiliary(m_errorCell.y(), m_errorCell.x());
        }
        return 0;
    }
    // A line without a summary takes that of the line above: A, blank, B becomes A, A, B. Blank
    // lines at the very top stay blank.
    QString last;
    for (CQords& line : lines) {
        QString& summary = line.GetStr(CCwBill::ColSummary);
        if (summary.trimmed().isEmpty())
            summary = last;
        last = summary;
    }
    const QString letters = m_header.GetVoucherClassLetters();
    CCerCls voucherClass;
    // The class rules apply only when a class with these letters is found; without one the voucher
    // goes on unchecked by them.
    if (voucherClass.LoadByLetters(letters, m_db, false) >= 1 && !CheckVoucherClassRules(m_db, voucherClass, lines)) {
        const QString text = m_db->GetLastError();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
        return 0;
    }
    QList<CQords> details;
    if (m_entryMode == 1 && !ValidateVoucherLines(lines, details)) {
        showAttachFault();
        return 0;
    }
    m_header.ApplyHeaderToLines(m_db, lines, details);
    return 1;
}

// A balanced voucher is saved without a question, and one out of balance only on a clear yes. The
// read-only state is worked out again first, because the one noted at loading may no longer hold.
int CCwpzDoc::OnFileSave()
{
    emit aboutToSave();
    m_readOnly = IsReadOnly();
    if (m_readOnly)
        return 0;
    QString text;
    if (CheckVoucherBalance(text) && QoAskQuestion(QStringLiteral("当前凭证") + text, QoMsgYesNoCancel) != QoAnswerYes)
        return 0;
    return DoFileSave();
}

bool CCwpzDoc::OnCommand(int commandId)
{
    if (commandId == 57603) {
        OnFileSave();
        return true;
    }
    if (commandId == 43037) {
        OnAttachments();
        return true;
    }
    return CCwDoc::OnCommand(commandId);
}

int CCwpzDoc::AskToSave(const QString&)
{
    emit aboutToSave();
    QString text;
    // The result is ignored because the question is put either way; the text holds any imbalance
    // and ends by asking whether to save.
    CheckVoucherBalance(text);
    return QoAskQuestion(QStringLiteral("当前凭证已发生了变化，") + text, QoMsgYesNoCancel);
}

int CCwpzDoc::HasUnsavedChanges(QString& prompt)
{
    // Only what was typed, picked or attached since the voucher was loaded or saved: a voucher
    // looked at and left untouched is not asked about.
    if (CCwDoc::HasUnsavedChanges(prompt))
        return 1;
    return !m_readOnly && m_picturesChanged ? 1 : 0;
}

// Answers 1 when the voucher is saved and 0 when it was refused, cancelled or failed.
int CCwpzDoc::SaveData(int mode)
{
    if (mode)
        return 0;
    QList<CQords> lines;
    if (!CollectVoucherLines(lines, false))
        return 0;
    // The cash-flow and difference records come from the installed editor, else the ledger
    // builds them from the lines.
    const bool isNew = m_openMode == 0;
    // The old key comes from m_second, because the operator may have changed month or number in
    // m_header since loading.
    const QString oldMonth = m_second.GetStr(CCwBill::ColMonth);
    const QString oldNumber = m_second.GetStr(CCwBill::ColNumber);
    // The indicators are asked before the save's transaction, so that no question waits with
    // it open; the save asks again inside and then refuses only what is refused outright.
    const int indicators = GetVoucherServices().CheckIndicatorControl(m_db, m_header, lines, isNew, oldMonth, oldNumber);
    // The error text is copied right away, since later calls on the same connection overwrite it.
    const QString indicatorText = m_db->GetLastError().isEmpty() ? QStringLiteral("有错误") : m_db->GetLastError();
    if (indicators == 0) {
        QoShowMessage(indicatorText, QoMsgKind::Error);
        return 0;
    }
    if (indicators == 2 && QoAskQuestion(indicatorText, QoMsgYesNo) != QoAnswerYes)
        return 0;

    // The ledger saves and logs in a transaction of its own and keeps quiet; the window says
    // why it failed.
    CCwBill saved(m_header);
    // The pictures are rewritten only when the operator changed them.
    const QList<CQords> pictures = CCwPzFj::MakeRows(m_pictures);
    bool handOver = false;
    if (!runFlowEditors(lines, handOver))
        return 0;
    const int n = saved.SaveVoucher(m_db, 1, lines, handOver ? &m_flowRecords[0] : nullptr,
                                    handOver ? &m_flowRecords[1] : nullptr, m_picturesChanged ? &pictures : nullptr,
                                    isNew, oldMonth, oldNumber);
    if (n < 0) {
        // The duplicate is recognised by the message text itself, so the wording must match what
        // the save sets.
        if (m_db->GetLastError() == QStringLiteral("凭证号重复！")) {
            // Another operator took the number meanwhile. The save's transaction has ended:
            // the next free number may be asked about now.
            const int taken = TakeNextFreeNumber();
            // With another number the whole save runs again, including line checks and indicator
            // questions. An answer of -1 from TakeNextFreeNumber falls through to the ordinary
            // error message.
            if (taken > 0)
                return SaveData(mode);
            if (taken == 0)
                return 0;
        }
        m_db->ShowLastError();
        return 0;
    }
    const QString month = m_header.GetStr(CCwBill::ColMonth);

    QoVoucherConditions c = QoVoucherConditions::FromList(m_conditions);
    // FillBlank proposes this date for the next new voucher.
    c.nextDate = m_header.GetStr(CCwBill::ColDate);
    if (n > 0) {
        // The conditions now name the saved voucher, and the filters for letters, maker and
        // reviewer are emptied so that they cannot exclude it.
        c.keys = QStringList{keyOf(m_header)};
        c.period = month;
        c.spare4 = QStringLiteral("0");
        c.letters.clear();
        c.maker.clear();
        c.reviewer.clear();
        c.nextLetters = m_header.GetVoucherClassLetters();
    }
    m_conditions = c.ToList();
    m_picturesChanged = false;
    if (n > 0) {
        // The saved header becomes the old key for the next save; without this a second save would
        // look for the month and number from before.
        m_second = m_header;
        m_openMode = 1;
    } else {
        m_openMode = 0;
        // The window goes on with a new voucher.
        m_rows.clear();
        m_rowFlags.clear();
        FillBlank();
    }
    ForgetViewEdits();
    emit voucherChanged();
    return 1;
}

// Answers 1 when the operator accepts the next number, 0 when he declines, and -1 when there is
// none or it equals the present one. The search runs on a copy, so the header changes only after a
// yes.
int CCwpzDoc::TakeNextFreeNumber()
{
    CCwBill probe(m_header);
    const QString month = m_header.GetStr(CCwBill::ColMonth);
    probe.NextVoucherNumber(m_db, QoLedgerBook1, false, m_header.GetVoucherClassLetters(), month, m_unitCode);
    const QString next = probe.GetStr(CCwBill::ColNumber);
    if (next.isEmpty() || next == m_header.GetStr(CCwBill::ColNumber))
        return -1;
    const QString question = QStringLiteral("凭证号重复！\n下一个可用的凭证号是%1，用这个凭证号保存吗？").arg(next);
    if (QoAskQuestion(question, QoMsgYesNo) != QoAnswerYes)
        return 0;
    m_header.GetStr(CCwBill::ColNumber) = next;
    // The cells must show the new number too, because the repeated save reads them back in
    // CheckHeader and would otherwise restore the duplicate.
    ForEachHeadFootCell(1);
    return 1;
}

// ----------------------------------------------------------------------------- derived records

namespace {

// A static inside the function is created on first use, so an editor can be installed even while
// other static objects are still being set up.
CCwpzDoc::FlowSaveEditor& flowSaveEditor()
{
    static CCwpzDoc::FlowSaveEditor editor;
    return editor;
}

} // namespace

CCwpzDoc::FlowSaveEditor CCwpzDoc::SetFlowSaveEditor(FlowSaveEditor editor)
{
    // The editor replaced is handed back, so that a caller can put it in place again later.
    FlowSaveEditor previous = std::move(flowSaveEditor());
    flowSaveEditor() = std::move(editor);
    return previous;
}

void CCwpzDoc::resetFlowRecords()
{
    for (int kind = 0; kind < 2; ++kind) {
        m_flowState[kind] = 0;
        m_flowRecords[kind].clear();
    }
}

// Lets the installed editor prepare both kinds of derived records, with kind 1 being the
// difference records. A false result stops the save. handOver stays false when no editor is
// installed, and the ledger then builds the records itself; when it is true, even empty lists are
// passed on.
bool CCwpzDoc::runFlowEditors(const QList<CQords>& lines, bool& handOver)
{
    handOver = false;
    const FlowSaveEditor& editor = flowSaveEditor();
    if (!editor)
        return true;
    // The editor may show itself, so it runs before the ledger opens its transaction.
    QList<CQords> classed(lines);
    // The account classes are filled into a copy, so the lines to be saved stay as they were
    // collected.
    m_db->SetErrorText(QString());
    if (FillLineAccountClasses(m_db, QoLedgerBook1, classed) < 0) {
        m_db->ShowLastError();
        return false;
    }
    if (!classed.isEmpty() && CCwBill(m_header).CheckBalancePerUnit(m_db, classed)) {
        for (int kind = 0; kind < 2; ++kind) {
            if (!editor(*this, kind, classed))
                return false;
        }
    } else {
        // A voucher out of balance keeps no derived records.
        for (QList<CQords>& records : m_flowRecords)
            records.clear();
    }
    m_db->SetErrorText(QString());
    handOver = true;
    return true;
}

// ----------------------------------------------------------------------------- stepping

bool CCwpzDoc::GoToAdjacentVoucher(int next)
{
    CCwBill copy(m_header);
    if (m_several) {
        const QStringList keys = m_voucherList.split(u';', Qt::SkipEmptyParts);
        if (keys.size() < 2)
            return false;
        // The voucher shown is saved, if at all, under its own unit.
        const QString shownUnit = m_unitCode;
        int index = m_listIndex;
        bool found = false;
        for (int tries = 0; tries < keys.size() - 1 && !found; ++tries) {
            // Steps in a circle: with three keys, next from index 2 gives (2+1+3)%3 = 0 and back
            // from index 0 gives (0-1+3)%3 = 2. Adding the size keeps the value from going
            // negative. Keys whose voucher can no longer be read are passed over.
            index = (index + (next ? 1 : -1) + int(keys.size())) % int(keys.size());
            if (index == m_listIndex)
                break;
            const QStringList key = keys.at(index).split(u'_');
            SetUnit(key.value(2));
            found = copy.SelectVoucherHeader(m_db, QoLedgerBook1, m_unitCode, keys.at(index).left(6), key.value(1)) > 0;
        }
        const QString foundUnit = m_unitCode;
        SetUnit(shownUnit);
        if (!found || !SaveModified())
            return false;
        SetUnit(foundUnit);
        m_listIndex = index;
    } else {
        if (!SaveModified())
            return false;
        // A new voucher saved just now steps from where the save put it.
        copy = m_header;
        if (!CCwBill().FindAdjacentVoucher(m_db, copy, next)) {
            m_db->ShowLastError();
            return false;
        }
        SetUnit(copy.GetUnit());
        CCwBill loaded;
        if (loaded.SelectVoucherHeader(m_db, QoLedgerBook1, m_unitCode, copy.GetStr(CCwBill::ColMonth),
                                       copy.GetStr(CCwBill::ColNumber))
            < 1)
            return false;
        copy = loaded;
    }
    // From here on the window belongs to the new voucher; both headers change together so that a
    // save refers to the right stored one.
    m_header = copy;
    m_second = m_header;
    m_rows.clear();
    m_rowFlags.clear();
    m_openMode = 1;
    LoadVoucher();
    if (RecomputeFlags()) {
        LoadData();
        LoadVoucher();
    }
    m_readOnly = IsReadOnly();
    ForgetViewEdits();
    emit voucherChanged();
    return true;
}

void CCwpzDoc::OnFileNew()
{
    if (!SaveModified())
        return;
    // AskConditions clears these before it asks anything, so they are kept to be put back.
    const QString list = m_voucherList;
    const int index = m_listIndex;
    const bool several = m_several;
    const int openMode = m_openMode;
    if (!AskConditions(0)) {
        // Refused or cancelled: the voucher shown stays, with the vouchers it steps through.
        m_voucherList = list;
        m_listIndex = index;
        m_several = several;
        m_openMode = openMode;
        return;
    }
    // A blank voucher takes the columns of its entry mode, whatever the last one needed.
    m_flags = GetModeBits();
    m_request.number = m_flags;
    m_rows.clear();
    m_rowFlags.clear();
    if (!Reload())
        return;
    ForgetViewEdits();
    emit voucherChanged();
}

// ----------------------------------------------------------------------------- pictures

void CCwpzDoc::OnAttachments()
{
    // Pictures are read from the ledger once, for a stored voucher. The changed flag matters here:
    // after the operator has deleted every picture the list is empty too, and reading again would
    // bring them back. The key is taken from m_second, under which the voucher is stored.
    if (m_openMode == 1 && !m_picturesChanged && m_pictures.isEmpty()) {
        // A failed query leaves the list empty: the dialog then starts without pictures.
        CCwPzFj().LoadPictures(m_db, m_second.GetUnit(), m_second.GetStr(CCwBill::ColMonth),
                               m_second.GetStr(CCwBill::ColNumber), m_pictures);
    }
    m_readOnly = IsReadOnly();
    if (m_readOnly) {
        // Only looked at: the viewer gets a copy, so nothing it does reaches the voucher.
        QList<CQoBlobItem> shown = m_pictures;
        CQoImageShowDlg viewer(&shown, 0, 0, false);
        QoRunDialog(&viewer);
        return;
    }
    CCwPzFjDlg dlg;
    dlg.SetPictures(m_pictures);
    dlg.SetReadOnly(false);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return;
    // OK replaces the whole list and marks it changed even if no picture differs; the pictures
    // reach the ledger only when the voucher is saved.
    m_pictures = dlg.Pictures();
    m_picturesChanged = true;
    for (QWidget* view : Views()) {
        if (auto* form = qobject_cast<CQoFormView*>(view))
            form->MarkModified();
    }
}
