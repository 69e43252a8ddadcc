/*
 * Builds a day book: one table row per ledger or cashier movement line, chosen by unit, account,
 * period, amount, summary and flag. The criteria live in members that InitDefaults loads from the
 * condition strings and SaveConditions writes back; AskConditions changes them through a dialog,
 * ApplyOptions from batch options. QueryRows turns them into a ledger selection and passes each
 * line found to fillRow, which places values by column id. DefineColumns declares those same ids,
 * so the two must be changed together. The module decides throughout whether the ledger or the
 * cashier variant is built, and item mode swaps accounts for items.
 */
#include "books/accountbook/CwDayBookDoc.h"

#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "books/accountbook/CwBookActiveDlg.h"
#include "books/accountbook/CwBookDoc.h"
#include "codetables/CQodw.h"
#include "documents/DocTemplate.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/database/Qodbs.h"
#include "foundation/records/CQoAtrib.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/LedgerQueries.h"
#include "shell/ModuleIds.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"

#include <cmath>

namespace {

// Positions of the condition strings.
enum {
    // InitDefaults reads and SaveConditions writes by these positions, so moving one changes the
    // meaning of lists that were stored before. The list length kConditionCount has to stay above
    // the highest position.
    CondAccount = 0, // 1-15: K0-K14
    CondAuxDetail = 16,
    CondPeriod = 17,
    CondUnreviewed = 18,
    CondYear = 19,
    CondMonthFrom = 20,
    CondMonthTo = 21,
    CondDayFrom = 22,
    CondDayTo = 23,
    CondSummary = 24,
    CondAmountFrom = 25,
    CondAmountTo = 26,
    CondRangeEnd = 27,
    CondFlag = 28,
    CondOpening = 29,
};

// Writes the "1" or "0" that InitDefaults turns back into a bool by testing the number against
// zero.
QString flagText(bool on)
{
    return QString::number(on ? 1 : 0);
}

} // namespace

CCwDayBookDoc::CCwDayBookDoc() = default;

// Groups 0 to 9 and 10 to 14 use separate id blocks. Kind 1 gives 50 + 10 + 3 = 63 for group 3,
// and 85 + 5 + 2 = 92 for group 12. With kinds 0 to 2 the ids run 50-79 and 85-99, staying below
// 100, the amount DefineColumns adds to mark a shown column.
int CCwDayBookDoc::AuxColumnId(int kind, int group)
{
    if (group < 10)
        return 50 + 10 * kind + group;
    return 85 + 5 * kind + (group - 10);
}

bool CCwDayBookDoc::isCashier() const
{
    return m_module == QoModuleCashier;
}

// The table in which account codes are looked up, so the same code may carry a different name in
// the cashier and the ledger book.
int CCwDayBookDoc::accountTable() const
{
    return isCashier() ? QoAccountCashier : QoAccountLedger;
}

void CCwDayBookDoc::InitDefaults()
{
    m_totalsRows = 1;
    LoadAuxiliaryGroupList(m_db, m_module, m_groups, 0);
    m_lookupOption = 0;
    QStringList& c = Conditions();
    // A list of any other length cannot be read by position, so it is replaced as a whole by
    // blanks. Only then is the compact format switched on; with a usable list the present format
    // setting is left alone.
    if (c.size() != kConditionCount) {
        c = QStringList(kConditionCount, QString());
        // Without this the blank list would turn the period range off for a book opened the first
        // time.
        c[CondRangeEnd] = QStringLiteral("1");
        m_compactFormat = 1;
    }
    // Starting from an empty bill drops whatever an earlier filter held, so only the account, the
    // fifteen auxiliary codes and the summary restrict the book after loading.
    m_filter = CCwBill();
    m_filter.GetStr(CCwBill::ColAccount) = c.at(CondAccount);
    for (int g = 0; g < 15; ++g)
        m_filter.GetStr(CCwBill::ColAux0 + g) = c.at(CondAccount + 1 + g);
    m_filter.GetStr(CCwBill::ColSummary) = c.at(CondSummary);
    m_auxDetail = StrToInt(c.at(CondAuxDetail)) != 0;
    m_byPeriod = StrToInt(c.at(CondPeriod)) != 0;
    m_withUnreviewed = StrToInt(c.at(CondUnreviewed)) != 0;
    m_year = c.at(CondYear);
    m_months[0] = c.at(CondMonthFrom);
    m_months[1] = c.at(CondMonthTo);
    m_days[0] = c.at(CondDayFrom);
    m_days[1] = c.at(CondDayTo);
    m_amounts[0] = c.at(CondAmountFrom);
    m_amounts[1] = c.at(CondAmountTo);
    m_periodRange = StrToInt(c.at(CondRangeEnd)) != 0;
    // Kept as text, since an empty flag and a typed 0 are told apart when the dialog is filled.
    m_flag = c.at(CondFlag);
    m_includeOpening = StrToInt(c.at(CondOpening)) != 0;
}

void CCwDayBookDoc::SaveConditions()
{
    // A fresh list of full length is filled rather than the old one patched, so no stale string
    // survives and the length test in InitDefaults passes next time.
    QStringList c(kConditionCount, QString());
    c[CondAccount] = m_filter.GetStr(CCwBill::ColAccount);
    for (int g = 0; g < 15; ++g)
        c[CondAccount + 1 + g] = m_filter.GetStr(CCwBill::ColAux0 + g);
    c[CondAuxDetail] = flagText(m_auxDetail);
    c[CondPeriod] = flagText(m_byPeriod);
    c[CondUnreviewed] = flagText(m_withUnreviewed);
    c[CondYear] = m_year;
    c[CondMonthFrom] = m_months[0];
    c[CondMonthTo] = m_months[1];
    c[CondDayFrom] = m_days[0];
    c[CondDayTo] = m_days[1];
    c[CondSummary] = m_filter.GetStr(CCwBill::ColSummary);
    c[CondAmountFrom] = m_amounts[0];
    c[CondAmountTo] = m_amounts[1];
    c[CondRangeEnd] = flagText(m_periodRange);
    c[CondFlag] = QString::number(StrToInt(m_flag));
    c[CondOpening] = flagText(m_includeOpening);
    // The new list has to be in place before the base class does its part of the saving.
    Conditions() = c;
    CQoDoc::SaveConditions();
}

// Fills the dialog from the members and copies its answers back only after acceptance. A cancelled
// dialog returns 0 and leaves unit, filter and period as they were; 1 means the new criteria are
// set.
int CCwDayBookDoc::AskConditions(int)
{
    // The dialog gets a copy carrying the current unit, so m_filter stays untouched until the
    // answers are accepted.
    CCwBill condition = m_filter;
    condition.SetUnit(GetUnitCode());
    CwBookActiveDlg dlg(GetUnitCode(), m_db, m_module, condition);
    dlg.m_period.year = m_year;
    // The book keeps a single year, so both ends of the dialog's year range start from it.
    dlg.m_period.yearFrom = dlg.m_period.yearTo = m_year;
    dlg.m_period.monthFrom = m_months[0];
    dlg.m_period.monthTo = m_months[1];
    dlg.m_period.dayFrom = m_days[0];
    dlg.m_period.dayTo = m_days[1];
    dlg.m_period.rangeEndShown = m_periodRange ? 1 : 0;
    dlg.m_textFilter = m_filter.GetStr(CCwBill::ColSummary);
    dlg.m_amountRange[0] = m_amounts[0];
    dlg.m_amountRange[1] = m_amounts[1];
    dlg.m_withUnreviewed = m_withUnreviewed;
    dlg.m_auxDetail = m_auxDetail;
    dlg.m_byPeriod = m_byPeriod;
    dlg.m_includeOpening = m_includeOpening;
    dlg.m_groups = m_groups;
    dlg.m_flagFilter = m_flag.isEmpty() ? -1 : StrToInt(m_flag);
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    SetUnit(dlg.UnitCode());
    // The dialog's condition replaces the whole filter, so the summary text, which the dialog
    // holds apart, must be put in after this assignment or it would be overwritten.
    m_filter = dlg.m_condition;
    m_filter.GetStr(CCwBill::ColSummary) = dlg.m_textFilter;
    m_flag = QString::number(dlg.m_flagFilter);
    m_auxDetail = dlg.m_auxDetail;
    m_byPeriod = dlg.m_byPeriod;
    m_withUnreviewed = dlg.m_withUnreviewed;
    m_includeOpening = dlg.m_includeOpening;
    // When the dialog leaves the single year empty, the first year of its range is taken.
    m_year = dlg.m_period.year.isEmpty() ? dlg.m_period.yearFrom : dlg.m_period.year;
    m_months[0] = dlg.m_period.monthFrom;
    m_months[1] = dlg.m_period.monthTo;
    m_days[0] = dlg.m_period.dayFrom;
    m_days[1] = dlg.m_period.dayTo;
    m_amounts[0] = dlg.m_amountRange[0];
    m_amounts[1] = dlg.m_amountRange[1];
    m_periodRange = dlg.m_period.rangeEndShown != 0;
    // The account is rebuilt from code and name alone, for the head fields and the #prg_main
    // variable; the selection itself works from the filter.
    m_account = CCwPrj();
    m_account.SetCode(m_filter.GetStr(CCwBill::ColAccount));
    m_account.SetName(dlg.MainAccount().GetName());
    m_items = dlg.m_items;
    return 1;
}

// Maps flag codes to their names. Without a database, or when the query yields nothing, the map is
// empty and flag texts come out blank. The codes are trimmed on the right because fillRow looks
// them up trimmed.
QMap<QString, QString> CCwDayBookDoc::loadFlags() const
{
    QMap<QString, QString> flags;
    QStringList cols[2];
    if (m_db && m_db->QueryColumns(QStringLiteral("Select rtrim(RN),NA From %1 Order By RN").arg(CCwBz().GetTableName(0)),
                                   cols, 2) > 0)
        for (qsizetype i = 0; i < cols[0].size(); ++i)
            flags.insert(cols[0].at(i), cols[1].at(i));
    return flags;
}

// Adds this book's questions to those of the base class. The keys B to E are the ones ApplyOptions
// looks up, so both methods must use the same letters. The cashier book gets neither D nor E.
int CCwDayBookDoc::GetOptions(QList<CQoAtrib>& list)
{
    CQoDoc::GetOptions(list);
    const auto yesNo = [&list](const QString& key, const QString& caption) {
        CQoAtrib item;
        MakeYesNoAtrib(item, 0, key, caption);
        list << item;
    };
    yesNo(QStringLiteral("B"), QStringLiteral("是否包含年初余额"));
    yesNo(QStringLiteral("C"), QStringLiteral("是否明细到辅助账"));
    if (!isCashier()) {
        yesNo(QStringLiteral("D"), QStringLiteral("是否包含未审核凭证"));
        std::vector<CQoAtrib> choices;
        const QMap<QString, QString> flags = loadFlags();
        // The map runs in text order of the codes, so a code "10" would be offered before "2".
        for (auto it = flags.cbegin(); it != flags.cend(); ++it)
            choices.emplace_back(StrToInt(it.key()), it.value());
        list << CQoAtrib(QStringLiteral("E"), QStringLiteral("会计凭证结转标志"), QString(), choices);
    }
    return int(list.size());
}

// Sets the criteria for a batch run without a dialog, from the batch period and the answers to the
// questions of GetOptions.
int CCwDayBookDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    CQoDoc::ApplyOptions(list);
    const auto value = [&list](const QString& key) {
        const int i = FindAtribIndex(key, list);
        // An option absent from the list yields an empty text instead of an invalid index.
        return i < 0 ? QString() : list.at(i).value;
    };
    // The batch's unit and period, not the last filter the operator chose.
    SetUnit(GetUnitCode());
    m_filter = CCwBill();
    m_account = CCwPrj();
    const QString start = BatchStart();
    // A batch with only a start date covers that single day.
    const QString end = BatchEnd().isEmpty() ? start : BatchEnd();
    // The dates are cut as eight digits: start 20240105 and end 20240331 give year 2024, months 01
    // and 03, days 05 and 31. With no start date the period members keep their present values.
    if (!start.isEmpty()) {
        m_byPeriod = true;
        m_year = start.left(4);
        m_months[0] = start.mid(4, 2);
        m_months[1] = end.mid(4, 2);
        m_days[0] = start.mid(6, 2);
        m_days[1] = end.mid(6, 2);
    }
    m_includeOpening = StrToInt(value(QStringLiteral("B"))) != 0;
    m_auxDetail = StrToInt(value(QStringLiteral("C"))) != 0;
    // Both are reset first, because the cashier book has no questions D and E and would otherwise
    // keep the values of an earlier run.
    m_withUnreviewed = false;
    m_flag.clear();
    if (!isCashier()) {
        m_withUnreviewed = StrToInt(value(QStringLiteral("D"))) != 0;
        m_flag = value(QStringLiteral("E")).trimmed();
    }
    return 1;
}

// Returns the name for a code, asking the database once per table, unit and code. Blank codes and
// a missing database give an empty name without being remembered.
QString CCwDayBookDoc::lookupName(int nTab, const QString& unit, const QString& code)
{
    // nTab -1 stands for the internal units, -2 for the external group units.
    if (!m_db || code.trimmed().isEmpty())
        return QString();
    // The two texts are inserted in one call, so a percent sign inside the unit is not mistaken
    // for the place of the code.
    const QString key = QStringLiteral("%1|%2|%3").arg(nTab).arg(unit, code);
    const auto found = m_names.constFind(key);
    if (found != m_names.constEnd())
        return *found;
    QString name;
    if (nTab < 0) {
        CQodw u;
        if (u.LoadBranch(m_db, nTab == -2 ? 1 : 0, QString(), code) > 0)
            name = u.GetStr(CQodw::ColName);
    } else {
        CCwPrj p;
        if (p.LoadBranch(m_db, nTab, unit, code) > 0)
            name = p.GetName();
    }
    // A failed lookup is remembered too, as an empty name, so a code repeated over many lines does
    // not query again. QueryRows empties the store at each run, which lets renamed accounts show
    // up.
    m_names.insert(key, name);
    return name;
}

// Gives no name, and fillRow then shows the bare item code in the combined code and name column.
QString CCwDayBookDoc::ItemName(const QString&)
{
    return QString();
}

// Works in three stages: the members become a selection, the database fills the lines, and each
// line becomes a row with a matching entry in m_rowFlags. The two lists must stay equally long,
// since they are filled in step.
void CCwDayBookDoc::QueryRows()
{
    const int book = isCashier() ? QoLedgerBook2 : QoLedgerBook1;
    CCwBill filter = m_filter;
    filter.SetUnit(GetUnitCode());
    // An empty flag is the ordinary flag 0; -1 takes every flag. The cashier book reads it as
    // its reconciliation state.
    const int flag = StrToInt(m_flag);
    LedgerSelection selection = BookSelection(book, filter.GetStr(CCwBill::ColUnit), filter, true, true, book == QoLedgerBook1 ? flag : -1,
                                              flag, m_withUnreviewed, -1);
    selection.rows = LedgerSelection::Movements;
    // Year, month and day are joined into one text, for example 2024, 03 and 05 into 20240305, so
    // months and days need their leading zeros. Without the period switch no date bounds are set
    // here.
    if (m_byPeriod) {
        selection.from = m_year + m_months[0] + m_days[0];
        selection.to = m_year + m_months[1] + m_days[1];
    }
    // The typed summary is a text to look for, never a pattern: its wildcards match themselves.
    selection.summary = m_filter.GetStr(CCwBill::ColSummary).trimmed();
    // A blank amount leaves its bound unset, whereas a typed 0 is a real bound. Each end is tested
    // separately, so a range may be open on one side.
    if (!m_amounts[0].trimmed().isEmpty())
        selection.lowest = m_amounts[0].toDouble();
    if (!m_amounts[1].trimmed().isEmpty())
        selection.highest = m_amounts[1].toDouble();
    if (m_counterpartMode) {
        // The lines marked for the counterpart (a code takes its sub-codes); of the openings
        // only debit ones, which the query leaves out anyway.
        CQoBookFilter related;
        related.relatedSelection = 1;
        related.relatedUnit = m_counterpart;
        related.openingForm = 1;
        related.openingSides = 0;
        selection.related = related;
    }

    QList<CQords> lines;
    // Opening balances are added only if wanted and if the movement query did not fail. A result
    // of zero movements still lets them in, so a quiet period can show its openings.
    if (m_db && SelectDetailRows(m_db, selection, m_ledgerGroup, m_auxDetail, lines) >= 0 && m_includeOpening)
        QueryOpeningBalances(m_db, selection, m_auxDetail, lines);

    bool auxShown = false;
    for (int g = 0; g < 15 && !auxShown; ++g)
        for (int kind = AuxCodeName; kind <= AuxName; ++kind)
            auxShown = auxShown || ShownColumnIndex(AuxColumnId(kind, g)) >= 0;
    // The operator is only told; the query goes on and those columns stay blank.
    if (auxShown && !m_auxDetail)
        QoShowMessage(QStringLiteral("由于未选择“辅助账记录”，辅助科目栏不能显示！"), QoMsgKind::Info);

    m_rows.clear();
    m_rowFlags.clear();
    m_names.clear();
    m_flags.clear();
    // The flag names are read only when their column is shown in a ledger book, saving a query
    // otherwise.
    if (!isCashier() && ShownColumnIndex(21) >= 0)
        m_flags = loadFlags();
    for (int i = 0; i < lines.size(); ++i) {
        const CCwBill line(lines.at(i));
        bool opens = i == 0;
        if (!opens) {
            const CQords& prev = lines.at(i - 1);
            const auto differs = [&](int c) { return prev.GetStr(c).trimmed() != line.GetStr(c).trimmed(); };
            opens = isCashier() ? differs(CCwBill::ColUnit) || differs(CCwBill::ColDate)
                                : differs(CCwBill::ColUnit) || differs(CCwBill::ColMonth) || differs(CCwBill::ColNumber);
        }
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        fillRow(row, line, opens);
        m_rows << row;
        m_rowFlags << flags;
    }
}

// Writes one ledger line into a blank row. Values are addressed by column id, and names are looked
// up only for shown columns, because each new code may cost a database query.
void CCwDayBookDoc::fillRow(QStringList& row, const CCwBill& line, bool opensGroup)
{
    // Ignores a column that is not shown or lies beyond the row, so callers need not test before
    // writing plain values.
    const auto put = [&](int id, const QString& text) {
        const int p = ShownColumnIndex(id);
        if (p >= 0 && p < row.size())
            row[p] = text;
    };
    const auto shown = [this](int id) { return ShownColumnIndex(id) >= 0; };
    const QString unit = line.GetStr(CCwBill::ColUnit).trimmed();
    // In compact format the date, units, month and voucher number appear on the first line of a
    // group and stay blank below it. In the full format they are repeated on each line.
    if (!m_compactFormat || opensGroup) {
        const QString t = line.GetStr(CCwBill::ColDate);
        put(10, t.left(4));
        put(11, t.mid(4, 2));
        put(12, t.mid(6));
        put(14, unit);
        if (shown(13) || shown(15)) {
            const QString name = lookupName(-1, QString(), unit);
            put(13, QStringLiteral("%1 %2").arg(unit, name));
            put(15, name);
        }
        const QString hb = line.GetStr(CCwBill::ColRelatedUnit).trimmed();
        put(26, hb);
        if (shown(25) || shown(27)) {
            const QString name = lookupName(-2, QString(), hb);
            // When the counterpart has no name, its code stands alone without a trailing space;
            // the other combined columns do the same.
            put(25, name.isEmpty() ? hb : hb + u' ' + name);
            put(27, name);
        }
        put(16, line.GetStr(CCwBill::ColMonth));
        put(17, line.GetStr(CCwBill::ColNumber));
    }
    CCwBill numbered(line);
    put(18, numbered.GetDocumentNumberText());
    put(19, line.GetStr(CCwBill::ColSummary));
    // The attachment count belongs to the voucher as a whole, so it is written once per group even
    // in the full format, and adding up the column does not count it again.
    if (opensGroup)
        put(20, IntToText(int(line.GetLong(CCwBill::ColAttachments))));
    if (isCashier()) {
        put(21, FormatReconcileMark(StrToInt(line.GetStr(CCwBill::ColReconcile))));
    } else if (shown(21)) {
        put(21, m_flags.value(line.GetStr(CCwBill::ColFlag).trimmed()));
    }
    put(22, line.GetStr(CCwBill::ColMaker));
    put(23, line.GetStr(CCwBill::ColReviewer));
    put(24, line.GetStr(CCwBill::ColCashier));

    const QString account = line.GetStr(CCwBill::ColAccount).trimmed();
    // In item mode the account field is read as an item code: columns 40 to 42 show the item, and
    // the account and auxiliary columns are left out, as in DefineColumns.
    if (itemMode()) {
        put(40, account);
        if (shown(41) || shown(42)) {
            const QString name = ItemName(account);
            put(41, name);
            put(42, name.isEmpty() ? account : account + u' ' + name);
        }
    } else {
        const QString key = line.AccountKey();
        put(40, key);
        if (shown(41)) {
            // A line whose subjects the account no longer carries still names its account.
            CCwPrj entry;
            put(41, entry.CheckAccountEntry(m_db, accountTable(), false, false, m_lookupOption, key, unit)
                        ? entry.GetName()
                        : lookupName(accountTable(), unit, account));
        }
        put(43, account);
        if (shown(42) || shown(44)) {
            const QString name = lookupName(accountTable(), unit, account);
            put(42, name.isEmpty() ? account : account + u' ' + name);
            put(44, name);
        }
        for (int g = 0; g < 15; ++g) {
            // The order here must match the values of the kind constants, since the array is
            // indexed with them below.
            const int ids[3] = {AuxColumnId(AuxCodeName, g), AuxColumnId(AuxCode, g), AuxColumnId(AuxName, g)};
            if (!shown(ids[0]) && !shown(ids[1]) && !shown(ids[2]))
                continue;
            // Without auxiliary records the lines carry no auxiliary codes to show.
            if (!m_auxDetail)
                continue;
            const QString code = line.GetStr(CCwBill::ColAux0 + g).trimmed();
            // Each auxiliary group has its own table, numbered upwards from QoAccountSubjects, so
            // group 3 is looked up in table QoAccountSubjects + 3.
            const QString name = lookupName(QoAccountSubjects + g, unit, code);
            put(ids[AuxCode], code);
            put(ids[AuxCodeName], name.isEmpty() ? code : code + u' ' + name);
            put(ids[AuxName], name);
        }
    }
    const double my = line.GetDouble(CCwBill::ColAmount);
    const double nu = line.GetDouble(CCwBill::ColQuantity);
    const double wb = line.GetDouble(CCwBill::ColForeign);
    put(30, DoubleToText(nu));
    // The unit price is derived, not stored: 1200 for a quantity of 40 gives 30. A quantity of
    // practically zero leaves the cell blank and avoids the division; the exchange rate below
    // follows the same rule.
    if (std::fabs(nu) > 1e-6)
        put(31, DoubleToText(my / nu));
    put(32, DoubleToText(wb));
    if (std::fabs(wb) > 1e-6)
        put(33, DoubleToText(my / wb));
    // A direction above zero puts the amount on the debit side, column 34; zero or less puts it in
    // column 35. In item mode the same columns are headed as inflow and outflow.
    put(line.GetLong(CCwBill::ColDirection) > 0 ? 34 : 35, DoubleToText(my));
}

void CCwDayBookDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetName(QStringLiteral("#co_name序时账"));
    form.SetTopNum(2);
}

// Declares the columns the current module and mode can offer. A column not declared here cannot be
// shown, and fillRow then passes over its value.
void CCwDayBookDoc::DefineColumns(CQoFormList& form)
{
    form.columns.clear();
    const bool cashier = isCashier();
    const auto add = [&form](int id, bool shown, int fact, const QString& spec, int less = 0, int more = 0) {
        // Adding 100 to the id marks a column as shown by default: the month goes in as 111, the
        // hidden year as 10. The rest of the code uses the plain id.
        AddFormColumn(form.columns, shown ? id + 100 : id, fact, less, more, spec);
    };
    add(10, false, 303, QStringLiteral("年/STRING DIGIT/MID"));
    add(11, true, 202, QStringLiteral("月/STRING DIGIT/MID"));
    add(12, true, 202, QStringLiteral("日/STRING DIGIT/MID"));
    // A failed count counts as units present.
    if (!m_db || m_db->CountRecords(CQodw().GetTableName(0), QString(), QString()) != 0) {
        add(13, true, 1212, QStringLiteral("单位/STRING/LEFT"));
        add(14, false, 606, QStringLiteral("单位码/STRING/LEFT"));
        add(15, false, 1010, QStringLiteral("单位名称/STRING/LEFT"));
    }
    // The counterpart columns exist only in counterpart mode, although fillRow offers their values
    // for any line.
    if (m_counterpartMode) {
        add(25, true, 1212, QStringLiteral("对方单位/STRING/LEFT"));
        add(26, false, 606, QStringLiteral("对方单位码/STRING/LEFT"));
        add(27, false, 1010, QStringLiteral("对方单位名称/STRING/LEFT"));
    }
    add(16, false, 606, QStringLiteral("会计月/STRING DIGIT/MID"));
    int letters = 0;
    QList<CQords> classes;
    if (m_db && CCerCls().Select(m_db, QString(), &classes) > 0)
        for (const CQords& c : classes)
            letters = qMax(letters, int(c.GetStr(CCerCls::ColLetters).trimmed().size()));
    // The width grows with the longest letters of any voucher class, plus four places: two letters
    // give 6 * 103 = 618. If no classes can be read, it is based on the four places alone.
    add(17, true, (letters + 4) * 103, QStringLiteral("凭证\\号码/STRING/MID"));
    if (cashier)
        add(18, true, 1020, QStringLiteral("票据号/STRING/LEFT/0200"));
    add(19, true, 2525, QStringLiteral("摘      要/STRING/LEFT/0200"));
    // Item mode names cash-flow items where the book names accounts.
    const QString prefix = itemMode() ? QStringLiteral("项目") : QStringLiteral("科目");
    const QString suffix = itemMode() ? QStringLiteral("/STRING/LEFT/") : QStringLiteral("/STRING/LEFT/0200/0/带辅助科目");
    add(40, !cashier, 1515, prefix + QStringLiteral("码") + suffix);
    add(41, true, 3030, prefix + QStringLiteral("名称") + suffix);
    add(42, false, 3030, prefix + suffix);
    if (!itemMode()) {
        add(43, false, 1010, QStringLiteral("科目码") + suffix);
        add(44, false, 2525, QStringLiteral("科目名称") + suffix);
    }
    // Stops at fifteen groups or at the end of the group list, whichever comes first. A group with
    // a blank code is skipped but keeps its index, so later groups retain their column ids.
    for (int g = 0; g < 15 && g < m_groups.size() && !itemMode(); ++g) {
        const CQoPrj group(m_groups.at(g));
        if (group.GetCode().trimmed().isEmpty())
            continue;
        const QString name = group.GetName();
        add(AuxColumnId(AuxCodeName, g), false, 3030, QStringLiteral("%1/STRING DIGIT/LEFT/0200").arg(name));
        add(AuxColumnId(AuxCode, g), false, 1010, QStringLiteral("%1码/STRING DIGIT/LEFT/0200").arg(name));
        add(AuxColumnId(AuxName, g), false, 2525, QStringLiteral("%1名称/STRING DIGIT/LEFT/0200").arg(name));
    }
    add(30, false, 1018, QStringLiteral("数量/NUMBER/RIGHT/0000"), 0, 4);
    add(31, false, 1018, QStringLiteral("单价/NUMBER/RIGHT/0000"), 2, 4);
    add(32, false, 1018, QStringLiteral("外币/NUMBER/RIGHT/0000"), 0, 4);
    add(33, false, 1018, QStringLiteral("汇率/NUMBER/RIGHT/0000"), 2, 4);
    // Only the captions depend on the mode; ids 34 and 35 stay the same, so fillRow needs no
    // distinction.
    add(34, true, 1218, (itemMode() ? QStringLiteral("流入") : QStringLiteral("借方")) + QStringLiteral("金额/NUMBER/RIGHT"), 2, 2);
    add(35, true, 1218, (itemMode() ? QStringLiteral("流出") : QStringLiteral("贷方")) + QStringLiteral("金额/NUMBER/RIGHT"), 2, 2);
    if (!cashier)
        add(20, true, 202, QStringLiteral("附\\件/NUMBER/MID/0210"), 0, 4);
    add(21, false, 303, QStringLiteral("%1/STRING/MID/0200").arg(cashier ? QStringLiteral("对账") : QStringLiteral("结转\\标志")));
    add(22, true, 202, QStringLiteral("操\\作/STRING/MID/0200"));
    if (!cashier) {
        add(24, true, 202, QStringLiteral("出\\纳/STRING/MID/0200"));
        add(23, true, 202, QStringLiteral("审\\核/STRING/MID/0200"));
    }
}

void CCwDayBookDoc::DefineHeadNotes(CQoFormList& form)
{
    // Emptied first, so that defining the notes again does not double them; DefineColumns clears
    // its list for the same reason.
    form.headNotes.clear();
    AddFormHeadNote(form.headNotes, 1, 0, 0, 1, 0, QStringLiteral("单位"), QStringLiteral("单位：#co_name"));
    AddFormHeadNote(form.headNotes, 1, 0, 40, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(form.headNotes, 1, 0, 60, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
    AddFormHeadNote(form.headNotes, 1, 0, 88, 1, 0, QStringLiteral("页码"), QString());
    AddFormHeadNote(form.headNotes, 1, 0, 89, 1, 0, QStringLiteral("套打页码"), QString());
}

void CCwDayBookDoc::AdjustTemplate(CQoFormList& form)
{
    // Without an account in the filter an empty account goes to the head fields, so a book over
    // all accounts does not carry the name of one chosen earlier.
    CCwPrj main;
    if (!m_filter.GetStr(CCwBill::ColAccount).isEmpty())
        main = m_account;
    BuildBookHeadFields(form, m_items, main, m_byPeriod, QoBookStandard);
}

void CCwDayBookDoc::DefineVariables()
{
    SetVariable(QStringLiteral("#book_name"), QString(), QStringLiteral("动态账簿标题"));
    // The bounds are joined just as in QueryRows, so the printed period agrees with the selected
    // one.
    SetVariable(QStringLiteral("#book_time"),
                FormatDateRange(true, m_year + m_months[0] + m_days[0], m_year + m_months[1] + m_days[1], QString()),
                QStringLiteral("账簿时段"));
    SetVariable(QStringLiteral("#prg_main"), m_account.ExpandKeyTemplate(QStringLiteral("KNO(NA)")),
                QStringLiteral("主账户"));
    DefineBookItemVariables(*this, m_items, m_groups);
}

// Supplies the two factories behind the template key: one creates the document, the other its
// table view. The caller receives a newly allocated template.
CQoDocTemplate* MakeDayBookTemplate()
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwDayBookDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // A document of another type gets a null view instead of being
                                  // treated as a day book.
                                  auto* book = dynamic_cast<CCwDayBookDoc*>(doc);
                                  return book ? new CForthView(book) : nullptr;
                              },
                              CCwDayBookDoc::kTemplateKey, 1);
}
