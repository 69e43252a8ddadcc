/*
 * Builds the indicator ledgers as a form document: general, level pending, upper and three-column.
 * The form number selects the kind, and the kind decides the query, the amount columns, the title
 * and the head notes. Conditions travel as a list of strings that ReadConditions unpacks into
 * members, AskConditions lets the operator change and SaveConditions packs again. QueryRows
 * fetches ledger lines for those members and FillRows places them in the columns currently shown.
 * Columns have identifiers from 101 on whose remainder modulo 100 is the data position, and that
 * numbering ties layout, rows and headings together.
 */
#include "budget/ZbBookDoc.h"

#include "budget/ZbBookDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "documents/FormTopWord.h"
#include "documents/PageSet.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "views/ViewDialogs.h"

#include <optional>

namespace {

// Column identifiers: the text columns 101-107 (modulo 100 their data positions 1-7), the
// amount columns from 108 on.
constexpr int kColMonth = 101, kColDay = 102, kColNumber = 103, kColCode = 104, kColName = 105, kColWord = 106,
              kColSummary = 107, kColFirstAmount = 108;

// The order of the captions is the order of the amounts in a ledger line, since DefineColumns
// numbers them from 108 and FillRows reads values from 0. Their count, seven or three, is also
// fixed in nDataColumns, so a new caption needs a change there too.
QStringList amountCaptions(int kind)
{
    switch (kind) {
    case CZbBookDoc::KindGeneral:
        return {QStringLiteral("已分本级"), QStringLiteral("已分上级"), QStringLiteral("已分合计"),
                QStringLiteral("本级待分"), QStringLiteral("上级待分"), QStringLiteral("待分合计"),
                QStringLiteral("指标合计")};
    case CZbBookDoc::KindThreeColumn:
        return {QStringLiteral("本级指标"), QStringLiteral("上级指标"), QStringLiteral("余额")};
    default:
        return {QStringLiteral("原指标"), QStringLiteral("已分指标"), QStringLiteral("待分数")};
    }
}

QString number(int n)
{
    return QString::number(n);
}

} // namespace

// Blank text gives the fallback, but text that is not a number, or is too large for an int, gives
// 0. With fallback -1, "" becomes -1, " 12 " becomes 12 and "x" becomes 0.
int CZbBookDoc::ConditionNumber(const QString& text, int fallback)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return fallback;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : 0;
}

void CZbBookDoc::ReadConditions()
{
    // A list of the wrong length is discarded whole, because its entries could not be matched to
    // their positions. The blanks then produce the defaults below: group 0, no document number
    // (-1) and only the distributed kind on.
    if (m_conditions.size() != CondCount) {
        m_conditions.clear();
        for (int i = 0; i < CondCount; ++i)
            m_conditions << QString();
    }
    const QStringList& c = m_conditions;
    sPeriod = c.at(CondPeriod);
    nGroup = ConditionNumber(c.at(CondGroup), 0);
    sCode = c.at(CondCode);
    sUnitFilter = c.at(CondUnitFilter);
    bWithDistribution = ConditionNumber(c.at(CondWithDistribution), 0);
    sWnz = c.at(CondWnz);
    nWno = ConditionNumber(c.at(CondWno), -1);
    bDistributed = ConditionNumber(c.at(CondDistributed), 1);
    bLevelPending = ConditionNumber(c.at(CondLevelPending), 0);
    bUpperPending = ConditionNumber(c.at(CondUpperPending), 0);
    // The kind is not stored with the conditions but derived from the form number; an unlisted
    // number opens the general ledger.
    switch (GetFormNumber()) {
    case 332:
        nBookKind = KindLevelPending;
        break;
    case 333:
        nBookKind = KindUpper;
        break;
    case 336:
        nBookKind = KindThreeColumn;
        break;
    default:
        nBookKind = KindGeneral;
        break;
    }
    // Seven text positions plus the amounts: 7 + 7 = 14 for the general ledger, 7 + 3 = 10 for the
    // others.
    nDataColumns = nBookKind == KindGeneral ? 14 : 10;
}

void CZbBookDoc::InitDefaults()
{
    // Must come first, since the kind it sets selects the KNO prefixes whose auxiliary modes are
    // collected. The dialog later uses prjUsed to decide which groups to offer and whether a unit
    // filter makes sense.
    ReadConditions();
    if (m_db) {
        const QString kinds = nBookKind == KindThreeColumn ? QStringLiteral("'2','3'") : QStringLiteral("'2'");
        prjUsed.CollectUsedModes(m_db, 4, QStringLiteral("Where Left(KNO,1) In (%1)").arg(kinds));
    }
    CQoDoc::InitDefaults();
}

int CZbBookDoc::AskConditions(int ask)
{
    if (!ask || !m_db)
        return 0;
    // The dialog works on a copy of the unit code, so a cancel leaves the document's unit and
    // conditions as they were. A dialog that finds no usable group rejects itself and ends in the
    // same 0.
    QString unit = m_unitCode;
    CZbBookDlg dlg(&unit, m_db);
    PutPeriod(dlg);
    dlg.prjUsed = prjUsed;
    dlg.nKind = nBookKind;
    dlg.nGroup = nGroup;
    dlg.sCode = sCode;
    dlg.sUnitFilter = sUnitFilter;
    dlg.sWnz = sWnz;
    // A negative number means no number and is shown as an empty field; the way back below turns
    // an empty field into -1 again.
    dlg.sWno = nWno < 0 ? QString() : number(nWno);
    dlg.bWithDistribution = bWithDistribution;
    dlg.bDistributed = bDistributed;
    dlg.bLevelPending = bLevelPending;
    dlg.bUpperPending = bUpperPending;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    TakePeriodAndUnit(dlg);
    nGroup = dlg.nGroup;
    sCode = dlg.sCode;
    sUnitFilter = dlg.sUnitFilter;
    sWnz = dlg.sWnz;
    nWno = ConditionNumber(dlg.sWno, -1);
    bWithDistribution = dlg.bWithDistribution;
    bDistributed = dlg.bDistributed;
    bLevelPending = dlg.bLevelPending;
    bUpperPending = dlg.bUpperPending;
    return 1;
}

void CZbBookDoc::SaveConditions()
{
    // The entries must stand in the order of the Cond indexes by which ReadConditions takes them.
    // A missing document number is written as "-1", which reads back as -1. The list is filled
    // before the base class saves.
    m_conditions = {sPeriod,
                    number(nGroup),
                    sCode,
                    sUnitFilter,
                    number(bWithDistribution),
                    sWnz,
                    number(nWno),
                    number(bDistributed),
                    number(bLevelPending),
                    number(bUpperPending)};
    CQoDoc::SaveConditions();
}

// ----------------------------------------------------------------------------- loading

QList<int> CZbBookDoc::DataColumnPositions() const
{
    // Slot 0 stays -1 and unused, so data position i can be used as the index directly. The
    // indirection is needed because the form's column order differs from the data order: code and
    // name have positions 4 and 5 but are laid out before the month.
    QList<int> positions(nDataColumns + 1, -1);
    for (int i = 1; i <= nDataColumns; ++i)
        positions[i] = ShownColumnIndex(i);
    return positions;
}

QString CZbBookDoc::CodeName(int tableType, const QString& code)
{
    if (!m_db || code.isEmpty())
        return QString();
    CQoPrj item;
    // The name is only an addition to the code, so a failed or empty lookup yields an empty string
    // and no message.
    CQoShowErrors quiet(m_db, false);
    return item.FindByUnitCode(m_db, tableType, m_unitCode, code, 0) > 0 ? item.GetName() : QString();
}

void CZbBookDoc::PutPeriod(CQoVrlDlg& dlg) const
{
    // The period is six digits, year then month: "202403" is split into "2024" and "03".
    // TakePeriodAndUnit joins them again, so the dialog's month has to keep its leading zero.
    dlg.m_period.year = sPeriod.left(4);
    dlg.m_period.month = sPeriod.mid(4, 2);
}

void CZbBookDoc::TakePeriodAndUnit(const CQoVrlDlg& dlg)
{
    SetUnit(dlg.UnitCode());
    sPeriod = dlg.m_period.year + dlg.m_period.month;
}

void CZbBookDoc::ShowQueryError()
{
    const QString error = m_db ? m_db->GetLastError() : QString();
    // The general text covers a missing connection and a failure that left no error text, so the
    // operator sees some message either way.
    QoShowMessage(error.isEmpty() ? QStringLiteral("有错误") : error, QoMsgKind::Error);
}

void CZbBookDoc::QueryRows()
{
    m_rows.clear();
    m_rowFlags.clear();
    if (!m_db)
        return;
    CQoWaitWnd busy;
    const QList<int> positions = DataColumnPositions();
    // Quiet while reading: the error is told once below, whatever the connection's setting.
    std::optional<CQoShowErrors> quiet(std::in_place, m_db, false);
    QList<CQords> items;
    CQoPrj reader;
    // The items of the chosen group are read first, because all but the three-column query build
    // their lines from them.
    if (reader.FindByUnitCode(m_db, 1000 + nGroup, m_unitCode, sCode, 1, &items) < 0) {
        quiet.reset();
        ShowQueryError();
        return;
    }
    CZbLedgerLines lines;
    // Every branch below sets the count, and a negative one means that the query failed. Zero is a
    // valid, empty ledger and goes on to FillRows.
    int n = -1;
    switch (nBookKind) {
    case KindLevelPending:
        n = QueryPendingLedger(m_db, m_unitCode, sPeriod, 2, nGroup, sCode, sUnitFilter, sWnz, nWno,
                               bWithDistribution != 0, items, lines);
        break;
    case KindUpper:
        // The upper ledger has two sources: with distribution it uses the same query as the level
        // pending ledger, with 3 in place of 2, and without distribution a query of its own.
        n = bWithDistribution ? QueryPendingLedger(m_db, m_unitCode, sPeriod, 3, nGroup, sCode, sUnitFilter, sWnz,
                                                   nWno, true, items, lines)
                              : QueryUpperLedger(m_db, m_unitCode, sPeriod, nGroup, sCode, sUnitFilter, sWnz, nWno,
                                                 items, lines);
        break;
    case KindThreeColumn:
        n = QueryThreeColumnLedger(m_db, m_unitCode, sPeriod, nGroup, sCode, sUnitFilter, bDistributed != 0,
                                   bLevelPending != 0, bUpperPending != 0, lines);
        break;
    default:
        n = QueryGeneralLedger(m_db, m_unitCode, sPeriod, nGroup, sCode, sUnitFilter, items, lines);
        break;
    }
    quiet.reset();
    if (n < 0) {
        // An empty ledger would read as "no indicators": say what went wrong instead.
        ShowQueryError();
        return;
    }
    FillRows(positions, lines);
}

void CZbBookDoc::FillRows(const QList<int>& positions, const CZbLedgerLines& lines)
{
    m_rows.clear();
    m_rowFlags.clear();
    // Gives the shown column of a data position, or -1 when there is none; put ignores -1, so
    // hidden columns need no test at the call sites.
    const auto at = [&positions](int i) { return i < positions.size() ? positions.at(i) : -1; };
    const int codeAt = at(kColCode % 100);
    const int nameAt = at(kColName % 100);
    // Lives across the rows: an item row leaves behind the depth at which the name of a budget
    // unit row after it is set.
    int indent = 0;
    for (const CZbLedgerLine& line : lines) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        const auto put = [&row](int column, const QString& text) {
            if (column >= 0 && column < row.size())
                row[column] = text;
        };
        const CYsZb& r = line.row;
        const QString date = r.GetStr(CCwBill::ColDate);
        // The date is text with the month at offset 4 and the day at offset 6: "20240315" gives
        // "03" and "15". A row without a date yields empty strings.
        put(at(kColMonth % 100), date.mid(4, 2));
        put(at(kColDay % 100), date.mid(6, 2));
        put(at(kColNumber % 100), r.GetStr(CCwBill::ColDocument));
        put(at(kColWord % 100), r.GetStr(CYsZb::ColWord));
        put(at(kColSummary % 100), r.GetStr(CCwBill::ColSummary));
        const QString item = r.GetStr(CCwBill::ColAux0 + nGroup).trimmed();
        const QString budgetUnit = r.GetStr(CCwBill::ColAux0 + 2).trimmed();
        if (codeAt >= 0 && (!item.isEmpty() || !budgetUnit.isEmpty())) {
            // A budget unit row shows only its name, looked up here one row at a time; an item row
            // brings its code and name already indented.
            if (!budgetUnit.isEmpty()) {
                const QString name = CodeName(1002, budgetUnit);
                if (!name.isEmpty())
                    put(nameAt, QString(indent, u' ') + name);
            } else {
                put(codeAt, line.indentedCode);
                put(nameAt, line.indentedName);
                indent = 0;
                // Counts the leading spaces of the item's name. A name with two spaces gives 2,
                // and the step below makes it 4, so a unit beneath that item starts two places
                // further in.
                while (indent < line.indentedName.size() && line.indentedName.at(indent) == u' ')
                    ++indent;
            }
            if (!item.isEmpty())
                indent += 2;
        }
        // Positions 8 and up take values 0 and up: in the general ledger k = 8 reads value 0 and k
        // = 14 value 6. A zero is left blank instead of printed.
        for (int k = kColFirstAmount % 100; k <= nDataColumns; ++k) {
            const double value = line.values.value(k - kColFirstAmount % 100);
            put(at(k), value == 0 ? QString() : DoubleToText(value));
        }
        m_rows << row;
        // One flag per cell replaces the flags from NewBlankRow, so the flag string always matches
        // the row's width.
        m_rowFlags << QString(row.size(), u'0');
    }
}

void CZbBookDoc::DefinePeriodVariable()
{
    // "202403" becomes "2024年03月". An empty period has to be caught first, or the two unit
    // characters would stand alone.
    SetVariable(QStringLiteral("#zb_time"),
                sPeriod.isEmpty() ? QString()
                                  : sPeriod.left(4) + QStringLiteral("年") + sPeriod.mid(4, 2) + QStringLiteral("月"),
                QStringLiteral("时间"));
}

void CZbBookDoc::DefineVariables()
{
    CQoDoc::DefineVariables();
    DefinePeriodVariable();
    // The code and its name are joined by a space; without a code or a name the space remains.
    // These variables feed the head notes, whose texts refer to them by the same # names.
    const QString code = sCode + u' ' + CodeName(1000 + nGroup, sCode);
    SetVariable(QStringLiteral("#zb_km"), code, QStringLiteral("科目"));
    const bool three = nBookKind == KindThreeColumn;
    const QString unit = sUnitFilter + u' ' + CodeName(three ? 1002 : 1000, sUnitFilter);
    SetVariable(QStringLiteral("#zb_kex"), unit, three ? QStringLiteral("预算单位") : QStringLiteral("业务部门"));
}

// ----------------------------------------------------------------------------- layout

void CZbBookDoc::SetDefaultTitle(CQoFormList& form)
{
    static const QHash<int, QString> titles = {{KindGeneral, QStringLiteral("指标总账")},
                                               {KindLevelPending, QStringLiteral("本级待分指标账")},
                                               {KindUpper, QStringLiteral("上级指标账")},
                                               {KindUnit, QStringLiteral("单位指标账")},
                                               {KindThreeColumn, QStringLiteral("三栏式指标账")}};
    form.SetName(titles.value(nBookKind));
    form.SetPackedFlags(0);
    // Two heading rows are what BuildDefaultTopWords needs to set a group caption above its
    // columns.
    form.SetTopNum(2);
}

void CZbBookDoc::AddTextColumns(QList<CQoFormFormula>& c)
{
    // The three-column ledger has no code and name columns. The remaining identifiers do not move
    // up, so data positions 4 and 5 stay reserved and FillRows works for every kind.
    if (nBookKind != KindThreeColumn) {
        AddFormColumn(c, kColCode, 1212, 0, 0, QStringLiteral("代码/STRING DIGIT/LEFT"));
        AddFormColumn(c, kColName, 2222, 0, 0, QStringLiteral("名称/STRING/LEFT"));
    }
    AddFormColumn(c, kColMonth, 303, 0, 0, QStringLiteral("月/STRING DIGIT/MID"));
    AddFormColumn(c, kColDay, 303, 0, 0, QStringLiteral("日/STRING DIGIT/MID"));
    AddFormColumn(c, kColNumber, 606, 0, 0, QStringLiteral("单号/STRING DIGIT/MID"));
    AddFormColumn(c, kColWord, 1010, 0, 0, QStringLiteral("文号/STRING/LEFT"));
    AddFormColumn(c, kColSummary, 2020, 0, 0, QStringLiteral("摘要/STRING/LEFT"));
}

void CZbBookDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    AddTextColumns(form.columns);
    // Identifiers are handed out in caption order, so the general ledger ends at 114, its grand
    // total, and the other kinds end at 110.
    int id = kColFirstAmount;
    for (const QString& caption : amountCaptions(nBookKind))
        AddFormColumn(form.columns, id++, 1616, 2, 2, caption + QStringLiteral("/NUMBER/RIGHT"));
}

int CZbBookDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    // The form returns the identifier without its hundreds, hence the comparison with 107 % 100 =
    // 7. The summary is the one column answered with 1.
    return form.columns.value(column).Identifier() == kColSummary % 100 ? 1 : 2;
}

void AddIndicatorFooterNotes(QList<CQoFormHeadNote>& n)
{
    // Appends without clearing, so the caller empties the list first and can place its own notes
    // ahead of these.
    AddFormHeadNote(n, 1, 0, 0, 1, 0, QStringLiteral("主体名"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(n, 1, 0, 46, 1, 0, QStringLiteral("页码"), QStringLiteral("#normal_print- #pp/#pt -"));
    AddFormHeadNote(n, 1, 0, 47, 1, 0, QStringLiteral("套打页码"), QStringLiteral("#print_without_line#pp/#pt"));
    AddFormHeadNote(n, 1, 0, 70, 1, 0, QStringLiteral("主管"), QStringLiteral("主管：#co_manager"));
    AddFormHeadNote(n, 1, 0, 85, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
}

void CZbBookDoc::DefineHeadNotes(CQoFormList& form)
{
    form.headNotes.clear();
    QList<CQoFormHeadNote>& n = form.headNotes;
    const QString unitWord = nBookKind == KindThreeColumn ? QStringLiteral("预算单位") : QStringLiteral("业务部门");
    AddFormHeadNote(n, 0, 0, 46, 1, 0, QStringLiteral("时间"), QStringLiteral("#zb_time"));
    AddFormHeadNote(n, 0, 0, 0, 1, 0, QStringLiteral("科目"), QStringLiteral("科目：#zb_km"));
    AddFormHeadNote(n, 0, 0, 75, 1, 0, unitWord, unitWord + QStringLiteral("：#zb_kex"));
    AddIndicatorFooterNotes(n);
}

void CZbBookDoc::InitPageSettings(CQoPageSet* pageSet)
{
    // The base class goes first, so the body font height set here is the one that remains.
    CQoDoc::InitPageSettings(pageSet);
    if (pageSet)
        pageSet->fonts[CQoPageSet::FontBody].height = -12;
}

void CZbBookDoc::BuildDefaultTopWords(CQoFormList& form)
{
    const int rows = form.TopNum();
    // Only the general ledger has grouped amounts, and the grouping needs at least one heading row
    // for the group and one for its parts. Other cases take the plain headings of the base class.
    if (nBookKind != KindGeneral || rows < 2) {
        CQoDoc::BuildDefaultTopWords(form);
        return;
    }
    form.topWords.clear();
    // These columns get headings of their own; 114, the grand total, belongs to neither triple.
    AddTopWordsForColumns(form, {101, 102, 103, 104, 105, 106, 107, 114});
    struct Triple {
        int ids[3];
        const char* word;
    };
    static const Triple triples[] = {{{108, 109, 110}, "已%1分%1指%1标"}, {{111, 112, 113}, "待%1分%1指%1标"}};
    static const QString parts[] = {QStringLiteral("本级"), QStringLiteral("上级"), QStringLiteral("合计")};
    for (const Triple& t : triples) {
        int first = -1;
        QList<int> found;
        // The template knows its columns by identifier modulo 100.
        const int together = MarkColumnsById(form, first, found, {t.ids[0] % 100, t.ids[1] % 100, t.ids[2] % 100});
        const int n = int(found.size());
        // A common caption can only span columns that stand side by side, and spanning a single
        // one would be pointless. Such columns fall back to ordinary headings.
        if (!together || n < 2) {
            AddTopWordsForColumns(form, {t.ids[0], t.ids[1], t.ids[2]});
            continue;
        }
        CQoFormTopWord group;
        // The group takes the upper half of the heading rows. With first = 7, n = 3 and two rows
        // it covers columns 8 to 10 in row 1, and the parts below go to row 2. Each %1 in the word
        // becomes 2 * n spaces, here six, which spreads the characters over the span.
        group.Set(first + 1, 1, first + n, rows / 2, QString::fromUtf8(t.word).arg(QString(2 * n, u' ')));
        form.topWords << group;
        for (int i = 0; i < n; ++i) {
            // The part is chosen by identifier, not by place. With 109 hidden, found holds 8 and
            // 10, giving 0 and 2, so the second block still reads 合计 and not 上级.
            const int which = found.at(i) - t.ids[0] % 100;
            CQoFormTopWord block;
            block.Set(first + 1 + i, rows / 2 + 1, first + 1 + i, rows, parts[qBound(0, which, 2)]);
            form.topWords << block;
        }
    }
}
