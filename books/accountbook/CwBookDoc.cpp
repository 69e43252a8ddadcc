/*
 * Drives an account book document from stored or asked conditions to a grid of text rows.
 * InitDefaults restores the conditions, AskConditions or ApplyConditions replaces them, and
 * BeforeLoad resolves one account, picks the amount columns and builds m_pages. QueryRows then
 * turns those pages into rows and empties both m_pages and m_columns, so whatever needs the column
 * list must run before it. The template methods choose columns, header blocks and variables from
 * m_kind and the effective m_format. The m_chosen members keep what the operator asked for, while
 * their plain counterparts hold what the account on hand allows.
 */
#include "books/accountbook/CwBookDoc.h"

#include "books/accountbook/BookConditions.h"
#include "books/accountbook/TopWordBlocks.h"
#include "documents/FormTopWord.h"

#include "accounts/CCerCls.h"
#include "books/accountbook/CwBookActiveDlg.h"
#include "books/accountbook/CwBookDlg.h"
#include "books/pages/BookAccounts.h"
#include "foundation/database/RecordSql.h"
#include "books/pages/BookPages.h"
#include "codetables/CQodw.h"
#include "controls/dialogs/CheckListDlg.h"
#include "codetables/CVrlMonth.h"
#include "documents/FormColumn.h"
#include "documents/FormHeadNote.h"
#include "foundation/util/DateRangeCaption.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/SmallTextHelpers.h"
#include "foundation/util/TextPieces.h"
#include "ledger/LedgerQueries.h"
#include "views/ViewDialogs.h"

#include <QDialog>

#include <cmath>

#include <utility>

namespace {

// Shown columns of the fixed, amount and code lists.
const int kFixedIds[] = {2, 3, 4, 5, 6, 8, 9, 7, 30, 31, 32};

// The chart of accounts of a module's books: the cashier's for the cashier module, the
// accounting chart for every other.
int chartOf(int module)
{
    return module == QoModuleCashier ? QoAccountCashier : QoAccountLedger;
}

// Handing out a reference to the function's static object lets SetCashFlowBookDialog exchange it
// in place and creates it on first use. Until a dialog is installed it is empty and tests false in
// AskConditions.
QoCashFlowBookDialog& cashFlowBookDialog()
{
    static QoCashFlowBookDialog dialog;
    return dialog;
}

QoCashFlowItemNamer& cashFlowItemNamer()
{
    static QoCashFlowItemNamer namer;
    return namer;
}

} // namespace

// The previous dialog is returned, so a caller that installs one temporarily can put the old one
// back.
QoCashFlowBookDialog SetCashFlowBookDialog(QoCashFlowBookDialog dialog)
{
    return std::exchange(cashFlowBookDialog(), std::move(dialog));
}

// Works like SetCashFlowBookDialog. With no namer installed, BeforeLoad leaves the name of a
// cash-flow item unset.
QoCashFlowItemNamer SetCashFlowItemNamer(QoCashFlowItemNamer namer)
{
    return std::exchange(cashFlowItemNamer(), std::move(namer));
}

CCwBookDoc::CCwBookDoc() = default;

// Settles the book kind first, because the default depth depends on it, then unpacks the stored
// condition list into the members. The flag filter and the answer to the move question are not
// stored and start afresh here.
void CCwBookDoc::InitDefaults()
{
    // A flag in the request wins over the document key; a zero flag means none was given.
    const int flag = m_request.flag ? m_request.flag : m_docKey;
    if (flag == 105 || flag == 125)
        m_kind = QoBookActive;
    else if (flag == 111)
        m_kind = QoBookCashReceipts;
    else if (flag == 118)
        m_kind = QoBookCashFlow;
    else
        m_kind = QoBookStandard;
    m_extraCells = kHiddenCells;
    QoBookConditions defaults;
    if (m_kind == QoBookCashReceipts)
        defaults.depth = 0;
    QStringList& list = Conditions();
    // A list of any other length cannot be mapped to the entries, so it is overwritten with fresh
    // defaults. The list is a reference to the stored conditions, so the replacement stays with
    // the document.
    if (list.size() != QoBookConditions::kEntries) {
        QoBookConditions fresh = defaults;
        fresh.periodRange = true;
        list = fresh.ToList();
    }
    const QoBookConditions c = QoBookConditions::FromList(list, defaults);
    m_condition = CCwBill();
    m_condition.GetStr(CCwBill::ColAccount) = c.account;
    for (int g = 0; g < 15; ++g)
        m_condition.GetStr(CCwBill::ColAux0 + g) = c.auxCodes.at(g);
    m_chosenAuxDetail = c.auxDetail;
    // The effective value starts out equal to the choice; BeforeLoad may change it for an account
    // without touching m_chosenAuxDetail.
    m_auxDetail = m_chosenAuxDetail;
    m_byPeriod = c.byPeriod;
    m_enumerate = c.enumerate;
    m_withUnreviewed = c.withUnreviewed;
    m_chosenFormat = c.format;
    m_chosenColumnOption = c.columnOption;
    m_moveGroup = c.moveGroup;
    m_year = c.year;
    m_months[0] = c.monthFrom;
    m_months[1] = c.monthTo;
    m_detailChoice = c.detailChoice;
    m_textFilter = c.textFilter;
    m_amountRange[0] = c.amountFrom;
    m_amountRange[1] = c.amountTo;
    m_depth = c.depth;
    m_periodRange = c.periodRange;
    m_days[0] = c.dayFrom;
    m_days[1] = c.dayTo;
    m_format = 0;
    m_flagFilter = -1;
    m_current = 0;
    m_columnCount = 0;
    // The remembered group is restored above, but the first move still asks when several groups
    // qualify; the remembered one is then preselected.
    m_moveChosen = false;
    if (m_module == QoModuleAccounting || m_module == QoModuleCashier)
        m_auxGroupCount = LoadAuxiliaryGroupList(m_db, m_module, m_groups, 0);
}

// Mirrors InitDefaults field by field, so an entry added to one has to be added to the other. It
// stores the chosen detail, format and column option, not the effective ones, which BeforeLoad may
// have adapted to a single account.
void CCwBookDoc::SaveConditions()
{
    QoBookConditions c;
    c.account = m_condition.GetStr(CCwBill::ColAccount);
    for (int g = 0; g < 15; ++g)
        c.auxCodes[g] = m_condition.GetStr(CCwBill::ColAux0 + g);
    c.auxDetail = m_chosenAuxDetail;
    c.byPeriod = m_byPeriod;
    c.enumerate = m_enumerate;
    c.withUnreviewed = m_withUnreviewed;
    c.format = m_chosenFormat;
    c.columnOption = m_chosenColumnOption;
    c.moveGroup = m_moveGroup;
    c.year = m_year;
    c.monthFrom = m_months[0];
    c.monthTo = m_months[1];
    c.detailChoice = m_detailChoice;
    c.textFilter = m_textFilter;
    c.amountFrom = m_amountRange[0];
    c.amountTo = m_amountRange[1];
    c.depth = m_depth;
    c.periodRange = m_periodRange;
    c.dayFrom = m_days[0];
    c.dayTo = m_days[1];
    Conditions() = c.ToList();
    // A book other than the active one is reopened with the template its format computes.
    if (m_kind != QoBookActive)
        m_request.number = 0;
    // The base class comes last, after the condition list and the request number hold their final
    // values.
    CQoDoc::SaveConditions();
}

// Opens the book from a caller's list without a dialog. Entry 0 is the unit, 1 the account codes,
// 2 an optional column group, 3 and 4 the first and last date as yyyyMMdd. With fewer than two
// entries it returns 0, by which time the filters and format have already been reset.
int CCwBookDoc::ApplyConditions(QStringList conditions)
{
    m_byPeriod = false;
    m_chosenColumnOption = -3;
    m_enumerate = false;
    m_withUnreviewed = true;
    // A standard book starts with -1, the account's own format; the other kinds start with format
    // 0.
    m_chosenFormat = m_kind == QoBookStandard ? -1 : 0;
    m_format = m_chosenFormat;
    m_detailChoice = 1;
    m_textFilter.clear();
    m_amountRange[0].clear();
    m_amountRange[1].clear();
    m_flagFilter = -1;
    if (conditions.size() < 2)
        return 0;
    SetUnit(conditions.at(0));
    CCwBill key;
    key.SetUnit(conditions.at(0));
    key.SetAccountCodes(conditions.at(1));
    // Auxiliary detail is switched on exactly when the given codes include auxiliary ones.
    m_chosenAuxDetail = key.HasAuxiliaryCodes() != 0;
    m_auxDetail = m_chosenAuxDetail;
    if (conditions.size() > 2 && !conditions.at(2).trimmed().isEmpty()) {
        // Groups 0 to 14 are kept, 15 becomes -1 for sub-accounts, and anything higher becomes -2;
        // all of these force the multi-column format 6. A negative group is stored as it is and
        // leaves the format alone. So "3" gives format 6 with option 3, and "15" gives format 6
        // with option -1.
        int group = StrToInt(conditions.at(2));
        if (group >= 0) {
            m_chosenFormat = 6;
            m_format = 6;
            if (group == 15)
                group = -1;
            else if (group > 15)
                group = -2;
        }
        m_chosenColumnOption = group;
    }
    // Both dates must be present. "20240115" and "20240320" give year 2024, months 01 and 03, days
    // 15 and 20; the year is read from the first date, as the book holds a single year.
    if (conditions.size() > 4) {
        m_byPeriod = true;
        m_year = conditions.at(3).left(4);
        m_months[0] = conditions.at(3).mid(4, 2);
        m_months[1] = conditions.at(4).mid(4, 2);
        m_days[0] = conditions.at(3).mid(6, 2);
        m_days[1] = conditions.at(4).mid(6, 2);
    }
    m_condition = key;
    m_accounts = {key};
    return 1;
}

// Loads the dialog of the book's family with the current members and copies its answers back after
// OK. Returns 1 when there is at least one account to open, 0 on cancel or when the list is empty.
// Cancelling the standard or active dialog changes no member, because the copying starts after the
// check.
int CCwBookDoc::AskConditions(int)
{
    const int kind = BookKindFamily(m_kind);
    if (kind == QoBookStandard) {
        CCwBookDlg dlg(GetUnitCode(), m_db, m_module, m_condition.GetStr(CCwBill::ColAccount));
        for (int g = 0; g < kQoAuxGroups; ++g)
            dlg.m_items[g].SetCode(m_condition.GetStr(CCwBill::ColAux0 + g));
        dlg.m_format = m_chosenFormat;
        dlg.m_group = m_chosenColumnOption;
        dlg.m_auxGroupCount = m_auxGroupCount;
        dlg.m_auxDetail = m_chosenAuxDetail;
        dlg.m_byPeriod = m_byPeriod;
        dlg.m_enumerate = m_enumerate;
        dlg.m_withUnreviewed = m_withUnreviewed;
        setDialogPeriod(dlg.m_period);
        dlg.m_groups = m_groups;
        dlg.m_flagFilter = m_flagFilter;
        if (QoRunDialog(&dlg) != QDialog::Accepted)
            return 0;
        SetUnit(dlg.UnitCode());
        m_condition = CCwBill();
        m_condition.SetUnit(dlg.UnitCode());
        // m_condition keeps the whole selection as one string for saving and for the next run of
        // the dialog, while m_accounts below receives the separate accounts to page through.
        m_condition.GetStr(CCwBill::ColAccount) = dlg.SelectedCodes();
        for (int g = 0; g < kQoAuxGroups; ++g)
            m_condition.GetStr(CCwBill::ColAux0 + g) = dlg.m_items.at(g).GetCode();
        m_auxDetail = m_chosenAuxDetail = dlg.m_auxDetail;
        m_byPeriod = dlg.m_byPeriod;
        m_enumerate = dlg.m_enumerate;
        m_withUnreviewed = dlg.m_withUnreviewed;
        m_format = m_chosenFormat = dlg.m_format;
        m_chosenColumnOption = dlg.m_group;
        // The standard dialog has no depth field, so a depth left from restored conditions is
        // replaced by -1 before BeforeLoad passes it to the column search.
        m_depth = -1;
        takeDialogPeriod(dlg.m_period);
        m_flagFilter = dlg.m_flagFilter;
        m_accounts = dlg.Result();
    } else if (kind == QoBookActive) {
        CwBookActiveDlg dlg(GetUnitCode(), m_db, m_module, m_condition);
        setDialogPeriod(dlg.m_period);
        dlg.m_textFilter = m_textFilter;
        dlg.m_amountRange[0] = m_amountRange[0];
        dlg.m_amountRange[1] = m_amountRange[1];
        dlg.m_withUnreviewed = m_withUnreviewed;
        dlg.m_auxDetail = m_chosenAuxDetail;
        dlg.m_byPeriod = m_byPeriod;
        dlg.m_groups = m_groups;
        dlg.m_flagFilter = m_flagFilter;
        // The active book knows two layouts, multi-column and plain, so any stored format other
        // than 6 is shown as 0.
        dlg.m_format = m_chosenFormat == 6 ? 6 : 0;
        dlg.m_group = m_chosenColumnOption;
        dlg.m_depth = m_depth;
        if (QoRunDialog(&dlg) != QDialog::Accepted)
            return 0;
        SetUnit(dlg.UnitCode());
        m_condition = dlg.m_condition;
        m_auxDetail = m_chosenAuxDetail = dlg.m_auxDetail;
        m_byPeriod = dlg.m_byPeriod;
        m_withUnreviewed = dlg.m_withUnreviewed;
        m_enumerate = false;
        takeDialogPeriod(dlg.m_period);
        m_amountRange[0] = dlg.m_amountRange[0];
        m_amountRange[1] = dlg.m_amountRange[1];
        m_textFilter = dlg.m_textFilter;
        m_flagFilter = dlg.m_flagFilter;
        m_format = m_chosenFormat = dlg.m_format;
        m_columnOption = m_chosenColumnOption = dlg.m_group;
        m_depth = dlg.m_depth;
        m_detailChoice = 1;
        // The active book opens its whole condition as a single account entry.
        m_accounts = {m_condition};
    } else {
        // The cash-flow book asks its items in the cash-flow subsystem's dialog.
        m_accounts.clear();
        // Without an installed dialog the account list stays empty, and the operator gets the
        // message at the end of this method.
        if (const QoCashFlowBookDialog& dialog = cashFlowBookDialog()) {
            QoCashFlowBookQuery query;
            query.db = m_db;
            query.unit = GetUnitCode();
            query.codes = m_condition.GetStr(CCwBill::ColAccount);
            setDialogPeriod(query.period);
            query.byPeriod = m_byPeriod;
            query.withUnreviewed = m_withUnreviewed;
            if (!dialog(query))
                return 0;
            SetUnit(query.unit);
            takeDialogPeriod(query.period);
            m_byPeriod = query.byPeriod;
            m_withUnreviewed = query.withUnreviewed;
            // The cash-flow query has no auxiliary, format or filter choices, so values left from
            // earlier conditions are cleared here.
            m_auxDetail = m_chosenAuxDetail = false;
            m_enumerate = false;
            m_format = m_chosenFormat = 0;
            m_textFilter.clear();
            m_amountRange[0].clear();
            m_amountRange[1].clear();
            m_detailChoice = 1;
            m_condition = CCwBill();
            m_condition.SetUnit(query.unit);
            m_condition.GetStr(CCwBill::ColAccount) = query.codes;
            // Each code becomes an account of its own: "101;102" yields two entries, while
            // m_condition keeps the joined text. Empty pieces are dropped.
            for (const QString& code : query.codes.split(u';', Qt::SkipEmptyParts)) {
                CCwBill item;
                item.SetUnit(query.unit);
                item.GetStr(CCwBill::ColAccount) = code.trimmed();
                m_accounts << item;
            }
        }
    }
    m_current = 0;
    if (m_accounts.isEmpty()) {
        QoShowMessage(QStringLiteral("无账簿记录！"), QoMsgKind::Error);
        return 0;
    }
    return 1;
}

// The book covers one year, so the same value fills the single year and both ends of the year
// range.
void CCwBookDoc::setDialogPeriod(QoPeriodMembers& period) const
{
    period.year = m_year;
    period.yearFrom = period.yearTo = m_year;
    period.monthFrom = m_months[0];
    period.monthTo = m_months[1];
    period.dayFrom = m_days[0];
    period.dayTo = m_days[1];
    period.rangeEndShown = m_periodRange ? 1 : 0;
}

// The inverse of setDialogPeriod. The single year is preferred and the range's first year is used
// when it is empty; yearTo is not read.
void CCwBookDoc::takeDialogPeriod(const QoPeriodMembers& period)
{
    m_year = period.year.isEmpty() ? period.yearFrom : period.year;
    m_months[0] = period.monthFrom;
    m_months[1] = period.monthTo;
    m_days[0] = period.dayFrom;
    m_days[1] = period.dayTo;
    m_periodRange = period.rangeEndShown != 0;
}

// Prepares everything the rows and the template depend on for the account at m_current. The order
// matters: the account settles the effective format, the format decides whether columns are
// collected, and the columns go into the page layout. Requery runs it again after a change of
// account.
void CCwBookDoc::BeforeLoad()
{
    // Conditions restored without a dialog leave no account list, so the stored condition itself
    // becomes the single account.
    if (m_accounts.isEmpty())
        m_accounts << m_condition;
    // An index left over from a longer list falls back to the first account.
    if (m_current < 0 || m_current >= m_accounts.size())
        m_current = 0;
    m_key = m_accounts.at(m_current);
    // The document's unit replaces the one in the key, so a change of unit must reach SetUnit and
    // not just the account entry.
    m_key.SetUnit(GetUnitCode());
    m_main = CCwPrj();
    m_main.SetCode(m_key.GetStr(CCwBill::ColAccount));
    // A module's books read its own ledger: the cashier's book, else the accounting book.
    const bool cashier = m_module == QoModuleCashier;
    const int ledgerBook = cashier ? QoLedgerBook2 : QoLedgerBook1;
    // A cash-flow item is not an account of the chart, so PrepareBookAccount is bypassed and
    // direction, structure and format get fixed values. Its name comes from the installed namer.
    if (BookKindFamily(m_kind) == QoBookCashFlow) {
        m_structure = 0;
        if (const QoCashFlowItemNamer& namer = cashFlowItemNamer())
            m_main.SetName(namer(m_db, m_main.GetCode()));
        m_main.SetInt(CQoPrj::ColDirection, 1);
        m_key.GetLong(CCwBill::ColDirection) = 1;
        m_chosenFormat = 0;
        m_auxDetail = m_chosenAuxDetail = false;
        m_format = 0;
    } else {
        // The structure carries values both ways: the chosen ones go in, the ones that fit this
        // account come out. Because the chosen values go in every time, an account that forces
        // another format does not affect the next account.
        CwBookAccount book;
        book.key = m_key;
        book.keepAuxLines = m_chosenAuxDetail;
        book.format = m_chosenFormat;
        book.columnOption = m_chosenColumnOption;
        PrepareBookAccount(m_db, ledgerBook, m_accounts.size() > 1, book);
        m_key = book.key;
        m_main = book.main;
        m_items = book.items;
        m_structure = book.structure;
        m_level = book.level;
        m_auxDetail = book.keepAuxLines;
        m_format = book.format;
        m_columnOption = book.columnOption;
        // An active book takes the operator's detail and column option over what the account
        // suggests, and also the format unless that is negative.
        if (m_kind == QoBookActive) {
            m_auxDetail = m_chosenAuxDetail;
            m_format = m_chosenFormat < 0 ? m_format : m_chosenFormat;
            m_columnOption = m_chosenColumnOption;
        }
    }
    // Choice 0 decides by account: detail for a multi-column book or a structure below 2,
    // otherwise summary. Choice 1 means detail and every other value summary; active books are
    // then forced to detail.
    if (m_detailChoice == 0)
        m_detail = m_format == 6 || m_structure < 2;
    else
        m_detail = m_detailChoice == 1;
    if (BookKindFamily(m_kind) == QoBookActive)
        m_detail = true;

    // Multi-column books take their columns from the account's sub-accounts, units or items.
    m_columns.clear();
    // Both lists are emptied even when the book is not multi-column, so the previous account's
    // columns cannot reach the layout or the header.
    m_candidates.clear();
    if (BookKindFamily(m_kind) <= QoBookActive && m_format == 6) {
        CQoKeyPatterns patterns;
        // A cash-receipts book leaves the include pattern empty, so its candidates are not
        // narrowed by the account key.
        if (m_kind != QoBookCashReceipts)
            patterns.include = m_key;
        SelectAccountsByPattern(m_db, chartOf(m_module), -1, false, GetUnitCode(), patterns, m_columnOption, m_depth,
                                m_candidates);
        // Sub-account columns (option -1) keep their own F value. Candidates from any other option
        // take the main account's direction, and in a cash-receipts book all of them take 1. This
        // happens before m_columns is filled from the candidates, so the columns receive the
        // changed value.
        if (m_columnOption != -1 || m_kind == QoBookCashReceipts) {
            const int direction = m_kind == QoBookCashReceipts ? 1 : m_main.GetLong(CQoPrj::ColDirection);
            for (CQords& candidate : m_candidates) {
                const int f = candidate.FindColumnByName(QStringLiteral("F"));
                if (f >= 0)
                    candidate.GetLong(f) = direction;
            }
        }
        CQoset leafFinder;
        // m_columns receives the entries that become amount columns, while m_candidates keeps the
        // wider set from which the header tiers are built.
        leafFinder.SelectByCode(QString(), m_candidates, 4, &m_columns);
    }

    // The layout stores plain pointers to this calendar and to m_columns, so both must stay alive
    // until BuildBookPages returns.
    CVrlMonth calendar(m_db, cashier ? QoModuleCashier : QoModuleAccounting, m_year);
    CwBookLayout layout;
    layout.db = m_db;
    layout.nKind = m_kind;
    layout.bSummary = !m_detail;
    layout.nFormat = m_format;
    layout.bByPeriod = m_byPeriod;
    layout.bKeepAuxLines = m_auxDetail;
    layout.sYear = m_year;
    layout.sMonths[0] = m_months[0];
    layout.sMonths[1] = m_months[1];
    layout.sDays[0] = m_days[0];
    layout.sDays[1] = m_days[1];
    layout.columns = &m_columns;
    layout.nColumnOption = m_columnOption;
    layout.calendar = &calendar;
    layout.sTextFilter = m_textFilter;
    layout.sAmountRange[0] = m_amountRange[0];
    layout.sAmountRange[1] = m_amountRange[1];
    BuildBookPages(CwBookSelection(ledgerBook, m_kind, m_flagFilter, m_key, m_withUnreviewed), layout, m_pages);
    // The count is kept separately because QueryRows empties m_columns, while InsertCarryRows
    // still needs to know how many columns follow the balance.
    m_columnCount = int(m_columns.size());
    // Header blocks are laid only over candidates that kept a column at or under their code.
    if (m_format == 6) {
        // Runs from the end so that a removal does not shift the entries still to be checked. A
        // candidate 5501 stays when a column 550101 exists, since the column's code starts with
        // it; without such a column it goes.
        for (qsizetype i = m_candidates.size() - 1; i >= 0; --i) {
            const QString code = m_candidates.at(i).GetCode();
            const bool used = std::any_of(m_columns.cbegin(), m_columns.cend(),
                                          [&code](const CQords& c) { return c.GetCode().startsWith(code); });
            if (!used)
                m_candidates.removeAt(i);
        }
    }

    m_bookName.clear();
    if (BookKindFamily(m_kind) == QoBookStandard)
        m_bookName = MakeBookName(m_module, m_level, m_auxDetail, m_detail, m_structure, m_main.GetName(),
                                  m_main.GetAttribute(1));
}

// Composes the title from fixed parts. In the accounting module level 0 without further options
// gives 总分类账; with detail it gives 总分类（明细）账 for structure 0 or 1 and 总分类明细账 for structure 2.
// Deeper levels are numbered from the level plus one, so level 1 is titled as the second.
QString CCwBookDoc::MakeBookName(int module, int level, bool auxDetail, bool detail, int structure,
                                 const QString& accountName, int accountClass)
{
    QString name;
    if (module == QoModuleAccounting) {
        name = level == 0 ? QStringLiteral("总分类") : QStringLiteral("%1级").arg(DigitsToChinese(level + 1));
        if (auxDetail)
            name += QStringLiteral("辅助");
        if (detail)
            name += level == 0 && structure <= 1 ? QStringLiteral("（明细）") : QStringLiteral("明细");
        return name + QStringLiteral("账");
    }
    // Other modules use the first part of the account name: 现金/人民币 contributes 现金. With detail,
    // structure 1 and a class of at most 1 the title is 现金日记账, and the early return leaves out the
    // auxiliary word. With auxiliary detail in other cases it becomes, for example, 现金辅助明细账.
    name = GetDelimitedField(accountName, 0, u'/');
    if (accountClass <= 1 && detail && structure == 1)
        return name + QStringLiteral("日记账");
    if (auxDetail)
        name += QStringLiteral("辅助");
    name += detail ? QStringLiteral("明细") : QStringLiteral("汇总");
    return name + QStringLiteral("账");
}

// Freezes the columns up to and including the summary in a multi-column book, because its amount
// columns can run far to the right; other formats freeze nothing.
void CCwBookDoc::QueryRows()
{
    if (m_format == 6)
        SetFreeze(2, ShownColumnIndex(6) + 1);
    else
        SetFreeze(0, 0);
    RebuildColumnLists(m_pages);
    // The rows now hold all the text, so the pages and columns are released. BeforeLoad has to
    // build them again before the next call, or the grid comes out empty.
    m_columns.clear();
    m_pages.clear();
}

// Rebuilds m_rows and m_rowFlags from the pages. Each row has its m_shownCount visible cells first
// and the hidden Hid cells behind them, which the carry-row methods read later. Column positions
// are looked up once before the loop, and a column that is not shown has a negative position.
void CCwBookDoc::RebuildColumnLists(CCwPageArray& pages)
{
    m_rows.clear();
    m_rowFlags.clear();
    // The positions keep the order of kFixedIds, and the loop below uses them by index: fixed[5]
    // is id 8, the direction, and fixed[10] is id 32, the attachment count. Reordering that array
    // would put texts into the wrong columns.
    QList<int> fixed;
    for (int id : kFixedIds)
        fixed << ShownColumnIndex(id);
    QList<int> amounts;
    // Ids 10 to 24 line up with the amounts At(0) to At(14): five for debit, five for credit, five
    // for the balance.
    for (int id = 10; id <= 24; ++id)
        amounts << ShownColumnIndex(id);
    const int codePos = ShownColumnIndex(40);
    // A cash-receipts book defines the name column as 141 instead of 41, so both are tried.
    const int namePos = ShownColumnIndex(41) >= 0 ? ShownColumnIndex(41) : ShownColumnIndex(141);
    QList<int> auxCodes, auxNames;
    for (int g = 0; g < 15; ++g) {
        auxCodes << ShownColumnIndex(50 + g);
        auxNames << ShownColumnIndex(70 + g);
    }
    const bool leafUnit = CheckLeafUnit(GetUnitCode(), m_db);
    const int chart = chartOf(m_module);
    for (CCwPage& line : pages) {
        QStringList row;
        QString flags;
        NewBlankRow(row, flags);
        const int h = m_shownCount;
        row[h + HidDate] = line.sT;
        row[h + HidNumber] = line.sCER;
        row[h + HidSummary] = line.sMRY;
        row[h + HidMonth] = line.sTT;
        row[h + HidLineType] = QString::number(line.nLineType);
        row[h + HidFlag] = QString::number(line.nBz);
        row[h + HidEntry] = QString::number(line.nEntry);
        row[h + HidNote] = line.sNote;
        // Drops texts for hidden columns and for positions that would run into the hidden cells.
        auto put = [&](int pos, const QString& text) {
            if (pos >= 0 && pos < h)
                row[pos] = text;
        };
        put(fixed[0], line.sT.left(4));
        put(fixed[1], line.sT.mid(4, 2));
        put(fixed[2], line.sT.mid(6));
        put(fixed[3], line.sCER);
        // A summary with a line break shows just the text after the first break; the hidden
        // summary cell above keeps the whole of it.
        const int lf = line.sMRY.indexOf(u'\n');
        put(fixed[4], lf >= 0 ? line.sMRY.mid(lf + 1) : line.sMRY);
        // With a direction column the side is written as text. Without one the sign has to tell
        // the side, so ApplySign gets -1 for a key with negative direction and 1 otherwise, before
        // the amounts are read below.
        if (fixed[5] >= 0)
            put(fixed[5], line.GetDirection(m_format));
        else
            line.ApplySign(m_format, m_key.GetLong(CCwBill::ColDirection) < 0 ? -1 : 1);
        put(fixed[6], line.sDH);
        put(fixed[7], line.sOPR[0]);
        put(fixed[8], line.sOPR[1]);
        put(fixed[9], line.sOPR[2]);
        put(fixed[10], IntToText(line.nPN));
        put(codePos, line.sKNO);
        // The name needs a database lookup for the line, so it is skipped when the column is
        // hidden or the code empty. Under a unit that is not a leaf, the owning unit is taken from
        // the summary's text before the first space.
        if (namePos >= 0 && !line.sKNO.isEmpty()) {
            const QString unit = leafUnit ? GetUnitCode() : GetDelimitedField(line.sMRY, 0, u' ');
            CQoPrj a;
            if (a.LoadBranch(m_db, chart, unit, line.sKNO) > 0)
                put(namePos, a.GetName());
        }
        for (int g = 0; g < 15; ++g) {
            put(auxCodes[g], line.sK[g]);
            if (auxNames[g] >= 0 && !line.sK[g].isEmpty()) {
                CQoPrj a;
                if (a.LoadBranch(m_db, QoAccountSubjects + g, GetUnitCode(), line.sK[g]) > 0)
                    put(auxNames[g], a.GetName());
            }
        }
        if (m_format == 6) {
            // The last amount of a line is its balance and goes to id 24; the others fill the
            // cells directly to its right. With Count() 4 and the balance at position 8, At(0) to
            // At(2) go to positions 9, 10 and 11.
            const int balance = ShownColumnIndex(24);
            put(balance, DoubleToText(line.arAmount.isEmpty() ? 0.0 : line.arAmount.last()));
            for (int k = 0; balance >= 0 && k + 1 < line.Count(); ++k)
                put(balance + 1 + k, DoubleToText(line.At(k)));
        } else {
            for (int k = 0; k < 15; ++k)
                put(amounts[k], DoubleToText(line.At(k)));
        }
        m_rows << row;
        m_rowFlags << flags;
    }
}

// Breaks the rows into printed pages of n lines, ending a page with a 过次页 row and starting the
// next with a 承前页 row that repeats its sums. It changes m_rows and m_rowFlags in place, and
// RemoveCarryRows undoes it. Pages of four lines or fewer are left alone.
void CCwBookDoc::InsertCarryRows(int n)
{
    if (n <= 4)
        return;
    const int h = m_shownCount;
    const bool multi = m_format == 6;
    // A multi-column book carries the columns to the right of the balance, the other formats the
    // debit and credit figures 10 to 19. Balances are not summed, as adding them line by line
    // would mean nothing.
    QList<int> sumPositions;
    if (multi) {
        const int balance = ShownColumnIndex(24);
        for (int k = 0; balance >= 0 && k < m_columnCount; ++k)
            sumPositions << balance + 1 + k;
    } else {
        for (int id = 10; id <= 19; ++id)
            sumPositions << ShownColumnIndex(id);
    }
    QList<double> sums(sumPositions.size(), 0.0);
    auto kindOf = [&](int i) { return StrToInt(m_rows.at(i).value(h + HidLineType)); };
    const int summary = ShownColumnIndex(6);
    for (int i = 0; i < m_rows.size(); ++i) {
        // A row of line type above 1 restarts the running sums. Carry rows have type 9, but the
        // index jumps past them after insertion, so they do not clear the sums.
        if (kindOf(i) > 1)
            sums.fill(0.0);
        // With n = 5 the first break is at index 4: the carry row lands at 4, the forward row at 5
        // and the examined row at 6. The next break is at index 9, the last line of the second
        // page. Inserted rows count as page lines, which is why the test uses the growing index.
        if (i > 0 && i % n == n - 1 && kindOf(i) <= 1) {
            QStringList carry = m_rows.at(i - 1);
            QString flags = m_rowFlags.at(i - 1);
            // When the row before the break has a type above 1 the sums are zero, so one blank
            // filler closes the page instead of a pair of carry rows. It still has type 9, so
            // RemoveCarryRows finds it.
            if (kindOf(i - 1) > 1) {
                NewBlankRow(carry, flags);
                carry[h + HidLineType] = QStringLiteral("9");
                m_rows.insert(i, carry);
                m_rowFlags.insert(i, flags);
                ++i;
            } else {
                // Clears the visible cells of the copied row; its hidden cells, apart from the
                // line type, keep the values of the row before the break.
                for (int c = 0; c < h; ++c)
                    carry[c].clear();
                carry[h + HidLineType] = QStringLiteral("9");
                if (!multi) {
                    // Totals go through a temporary page because unit prices and rates cannot be
                    // added: UpdatePrices derives them from the summed quantities, currencies and
                    // amounts.
                    CCwPage p;
                    for (int k = 0; k < sumPositions.size(); ++k)
                        p.Set(k, sums.at(k));
                    p.UpdatePrices();
                    for (int k = 0; k < sumPositions.size(); ++k) {
                        if (sumPositions.at(k) >= 0)
                            carry[sumPositions.at(k)] = DoubleToText(p.At(k));
                    }
                } else {
                    for (int k = 0; k < sumPositions.size(); ++k)
                        carry[sumPositions.at(k)] = DoubleToText(sums.at(k));
                }
                // The copy is taken after the sums are in place, so both rows show the same
                // figures and differ just in the summary text.
                QStringList forward = carry;
                if (summary >= 0) {
                    carry[summary] = QStringLiteral("  过次页");
                    forward[summary] = QStringLiteral("  承前页");
                }
                m_rows.insert(i, carry);
                m_rowFlags.insert(i, flags);
                m_rows.insert(i + 1, forward);
                m_rowFlags.insert(i + 1, flags);
                // The row examined now stands after the two carry rows.
                i += 2;
            }
        }
        if (kindOf(i) <= 1) {
            for (int k = 0; k < sumPositions.size(); ++k) {
                const int pos = sumPositions.at(k);
                // Hidden columns keep their slot in the sums, so that k modulo 5 still identifies
                // the kind of figure.
                if (pos < 0)
                    continue;
                // Prices and rates are recomputed, not added.
                if (!multi && (k % 5 == 1 || k % 5 == 3))
                    continue;
                // The figures are read back from the cell text, so the carried sum agrees with
                // what the rows show. Multi-column cells are rounded to two decimals first.
                sums[k] += multi ? RoundDecimal(2, StrToDouble(m_rows.at(i).at(pos))) : StrToDouble(m_rows.at(i).at(pos));
            }
        }
    }
}

// Deletes the rows of type 9 from the end, so that indexes still to be visited stay valid, and
// keeps the flags in step with the rows. Run it before InsertCarryRows is called with another page
// length, or the old carry rows would be paged as well.
void CCwBookDoc::RemoveCarryRows()
{
    const int h = m_shownCount;
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (m_rows.at(i).value(h + HidLineType) == QLatin1String("9")) {
            m_rows.removeAt(i);
            m_rowFlags.removeAt(i);
        }
    }
}

// Gives the form two header tiers and a title that may hold variables; #book_name is filled by
// DefineVariables from the name BeforeLoad composed.
void CCwBookDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    switch (m_kind) {
    case QoBookStandard:
        form.SetName(QStringLiteral("#co_name#book_name"));
        break;
    case QoBookActive:
        form.SetName(QStringLiteral("#co_name活动账"));
        break;
    case QoBookCashFlow:
        form.SetName(QStringLiteral("现金流量账"));
        break;
    case QoBookCashReceipts:
        form.SetName(QStringLiteral("现金收支明细账"));
        break;
    default:
        form.SetName(QStringLiteral("#co_name明细账"));
    }
}

// Gives each format its own template, and another when the book runs over a period: format 3
// yields 1003 normally and 3 by period. An active book uses the number in its request, which is
// why SaveConditions leaves that number alone for this kind.
int CCwBookDoc::GetFormNumber()
{
    if (m_kind == QoBookActive)
        return m_request.number;
    return 1000 + m_format - 1000 * (m_byPeriod ? 1 : 0);
}

// Lists every column a book of this format can have; IsColumnShownByDefault then decides on each.
// The number after the list is the column type, and its last two digits are the id the other
// methods use, so 111 is treated there as id 11.
void CCwBookDoc::DefineColumns(CQoFormList& form)
{
    QList<CQoFormFormula>& c = form.columns;
    c.clear();
    const bool multi = m_format == 6;
    AddFormColumn(c, 2, 404, 0, 0, QStringLiteral("年/STRING/MID"));
    AddFormColumn(c, 3, 202, 0, 0, QStringLiteral("月/STRING/MID"));
    AddFormColumn(c, 4, 202, 0, 0, QStringLiteral("日/STRING/MID"));
    // The voucher column is made wide enough for the longest class letters plus four characters:
    // two letters give 101 * 6 = 606. Without a database the length stays 0 and the width is 404.
    int longest = 0;
    if (m_db) {
        CCerCls reader;
        QList<CQords> classes;
        CQordsSql::Select(reader, m_db, 0, QString(), &classes);
        for (const CQords& cls : std::as_const(classes))
            longest = qMax(longest, int(cls.GetStr(CCerCls::ColLetters).trimmed().size()));
    }
    if (m_module == 7)
        AddFormColumn(c, 5, 909, 0, 0, QStringLiteral("凭证\\号码/STRING/LEFT"));
    else
        AddFormColumn(c, 5, 101 * (longest + 4), 0, 0, QStringLiteral("凭证\\号码/STRING/MID"));
    if (m_module == QoModuleCashier)
        AddFormColumn(c, 109, 1515, 0, 0, QStringLiteral("票据号/STRING/LEFT"));
    if ((m_module == QoModuleAccounting || m_module == QoModuleCashier) && !multi) {
        AddFormColumn(c, 40, 1010, 0, 0,
                      m_kind == QoBookCashReceipts ? QStringLiteral("对方科目代码/STRING/LEFT")
                                                   : QStringLiteral("科目代码/STRING/LEFT"));
        if (m_kind == QoBookCashReceipts)
            AddFormColumn(c, 141, 4040, 0, 0, QStringLiteral("对方科目名称/STRING/LEFT"));
        else
            AddFormColumn(c, 41, 2020, 0, 0, QStringLiteral("科目名称/STRING/LEFT"));
        for (int g = 0; g < 15; ++g) {
            // The group's own name is used when the data file has one; a group beyond the list or
            // with an empty name gets the built-in caption.
            QString name = g < m_groups.size() ? m_groups.at(g).GetStr(4) : QString();
            if (name.isEmpty())
                name = CQoPrj().GetCaption(QoAccountSubjects + g);
            AddFormColumn(c, 50 + g, 1010, 0, 0, QStringLiteral("%1代码/STRING/LEFT").arg(name));
            AddFormColumn(c, 70 + g, 2020, 0, 0, QStringLiteral("%1名称/STRING/LEFT").arg(name));
        }
    }
    AddFormColumn(c, 6, 4040, 0, 0, QStringLiteral("摘        要/STRING/LEFT"));
    const char* sides[] = {"借方", "贷方"};
    for (int s = 0; s < 2; ++s) {
        const QString side = QString::fromUtf8(sides[s]);
        // Debit takes ids 10 to 14 and credit 15 to 19, in the order quantity, price, currency,
        // rate, amount. The balances from 20 on follow the same order, and other methods rely on
        // it by taking the id modulo 5.
        const int base = 10 + 5 * s;
        AddFormColumn(c, base, 1010, 0, 6, side + QStringLiteral("数量/NUMBER/RIGHT"));
        AddFormColumn(c, 100 + base + 1, 1010, 2, 6, side + QStringLiteral("单价/NUMBER/RIGHT/0200"));
        AddFormColumn(c, base + 2, 1010, 2, 6, side + QStringLiteral("外币/NUMBER/RIGHT"));
        AddFormColumn(c, 100 + base + 3, 1010, 0, 6, side + QStringLiteral("汇率/NUMBER/RIGHT/0200"));
        AddFormColumn(c, base + 4, 1212, 2, 2, side + QStringLiteral("金额/NUMBER/RIGHT"));
    }
    const bool direction =
        BookKindFamily(m_kind) != QoBookCashFlow && (m_format == 0 || m_format == 1 || m_format == 3);
    AddFormColumn(c, direction ? 108 : 8, 303, 0, 0, QStringLiteral("余额方向/STRING/MID/0000"));
    AddFormColumn(c, 20, 1010, 0, 6, QStringLiteral("数量余额/NUMBER/RIGHT"));
    AddFormColumn(c, 121, 1010, 2, 6, QStringLiteral("余额单价/NUMBER/RIGHT/0200"));
    AddFormColumn(c, 22, 1010, 2, 6, QStringLiteral("外币余额/NUMBER/RIGHT"));
    AddFormColumn(c, 123, 1010, 0, 6, QStringLiteral("余额汇率/NUMBER/RIGHT/0200"));
    AddFormColumn(c, 24, 1212, 2, 2, QStringLiteral("金额余额/NUMBER/RIGHT"));
    if (multi) {
        // These columns must directly follow id 24, because RebuildColumnLists and InsertCarryRows
        // address them as the balance position plus 1 + k. They all share type 100, which is id 0
        // in the header search, and they need m_columns before QueryRows empties it.
        for (const CQords& column : std::as_const(m_columns))
            AddFormColumn(c, 100, 1010, 2, 2, column.GetName() + QStringLiteral("/NUMBER/RIGHT"));
    } else {
        AddFormColumn(c, m_module == QoModuleCashier ? 132 : 32, 202, 0, 0, QStringLiteral("附\\件\\数/NUMBER/MID"));
    }
    AddFormColumn(c, 7, 303, 0, 0, QStringLiteral("操\\作/STRING/MID"));
    AddFormColumn(c, 31, 303, 0, 0, QStringLiteral("出\\纳/STRING/MID"));
    AddFormColumn(c, 30, 303, 0, 0, QStringLiteral("审\\核/STRING/MID"));
}

// Answers by column id and effective format. 2 is the answer for a position outside the list and
// for any id without a rule, which includes the multi-column amounts with id 0.
int CCwBookDoc::IsColumnShownByDefault(const CQoFormList& form, int column)
{
    if (column < 0 || column >= form.columns.size())
        return 2;
    const int id = form.columns.at(column).GetLong(CQoFormFormula::ColType) % 100;
    const int f = m_format;
    switch (id) {
    case 2:
        // A by-period book gets 0 for the year column, because the default header then prints the
        // year above month and day.
        return m_byPeriod ? 0 : 1;
    case 3:
    case 4:
    case 5:
    case 6:
        return 1;
    case 7:
    case 30:
    case 31:
        return f == 6 ? 0 : 2;
    case 8:
        if (BookKindFamily(m_kind) == QoBookActive && f == 6)
            return 1;
        return BookKindFamily(m_kind) == QoBookCashFlow ? 0 : 2;
    case 10:
    case 15:
    case 20:
        // Together the figure rules give format 1 quantities alone, 3 currency alone, 0 amounts
        // alone, 2 quantity with amount, 4 currency with amount, and 5 all three. Format 6 keeps
        // just the balance amount beside its own columns.
        return f == 1 || f == 2 || f == 5 ? 1 : 0;
    case 11:
    case 16:
    case 21:
        return f == 2 || f == 5 ? 2 : 0;
    case 12:
    case 17:
    case 22:
        return f == 3 || f == 4 || f == 5 ? 1 : 0;
    case 13:
    case 18:
    case 23:
        return f == 4 || f == 5 ? 2 : 0;
    case 14:
    case 19:
        return f == 0 || f == 2 || f == 4 || f == 5 ? 1 : 0;
    case 24:
        return f == 0 || f == 2 || f == 4 || f == 5 || f == 6 ? 1 : 0;
    default:
        return 2;
    }
}

// Replaces the notes at the foot of the form. The old tail notes are removed first, so a repeated
// call does not double them, and the head notes stay for BuildBookHeadFields.
void CCwBookDoc::DefineHeadNotes(CQoFormList& form)
{
    QList<CQoFormHeadNote>& notes = form.headNotes;
    for (int i = int(notes.size()) - 1; i >= 0; --i) {
        if (notes.at(i).GetLong(CQoFormHeadNote::ColTail))
            notes.removeAt(i);
    }
    const bool active = BookKindFamily(m_kind) == QoBookActive;
    AddFormHeadNote(notes, 1, 0, 0, 1, 0, QStringLiteral("主管"), QStringLiteral("会计主管：#co_manager"));
    AddFormHeadNote(notes, 1, 0, 50, 1, 0, QStringLiteral("打印员"), QStringLiteral("打印：#cur_opr_name"));
    // An active book still gets the two page-number notes, but with empty text.
    AddFormHeadNote(notes, 1, 0, 88, 1, 0, QStringLiteral("页码"),
                    active ? QString() : QStringLiteral("#normal_print第 #printstartpage 页"));
    AddFormHeadNote(notes, 1, 0, 89, 1, 0, QStringLiteral("套打页码"),
                    active ? QString() : QStringLiteral("#print_without_line#printstartpage"));
}

// Format 6 answers 0 for parts 1 and 2, since its amount columns and header tiers change with the
// account; all other cases answer 1.
int CCwBookDoc::UsesSavedTemplatePart(int part)
{
    if (m_format == 6 && (part == 1 || part == 2))
        return 0;
    return 1;
}

// The base class fills in the tip first, so commands not listed here keep its text. The hide
// pointer may be null and is tested before each use.
void CCwBookDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CQoDoc::GetCommandTip(commandId, hide, text);
    switch (commandId) {
    case 43012:
        text = QStringLiteral("上一账户\n打开上一账户账页");
        if (hide)
            *hide = BookKindFamily(m_kind) == QoBookActive;
        break;
    case 43013:
        text = QStringLiteral("下一账户\n打开下一账户账页");
        if (hide)
            *hide = BookKindFamily(m_kind) == QoBookActive;
        break;
    case 43044:
        text = m_module == QoModuleAccounting ? QStringLiteral("查凭证") : QStringLiteral("查单据");
        break;
    case 57601:
        text = QStringLiteral("打开\n打开另一账户账页");
        break;
    default:
        break;
    }
}

// Steps to the neighbouring unit, account or auxiliary item in code order. Returns 1 when the key
// changed, 2 when there is no neighbour, and 0 when no move is possible or the operator cancels.
// It works with exactly one open account and loads nothing itself; the caller has to requery.
int CCwBookDoc::MoveAccount(bool forward)
{
    if (m_accounts.size() != 1)
        return 0;
    CCwBill& key = m_accounts.first();
    // The two lists run in parallel: parts is what the operator sees, and groups holds the value
    // at the same index, -2 for the unit, -1 for the account and 0 to 14 for an auxiliary group.
    // Every entry must be added to both.
    QStringList parts;
    QList<int> groups;
    if (!GetUnitCode().isEmpty()) {
        parts << QStringLiteral("  单位");
        groups << -2;
    }
    if (!key.GetStr(CCwBill::ColAccount).isEmpty()) {
        parts << QStringLiteral("  科目");
        groups << -1;
    }
    for (int g = 0; g < 15; ++g) {
        if (key.GetStr(CCwBill::ColAux0 + g).isEmpty())
            continue;
        QString name = g < m_groups.size() ? m_groups.at(g).GetStr(4) : QString();
        if (name.isEmpty())
            name = CQoPrj().GetCaption(QoAccountSubjects + g);
        parts << QStringLiteral("%1 %2").arg(QChar(u'A' + g)).arg(name);
        groups << g;
    }
    if (groups.isEmpty())
        return 0;
    // With a single candidate there is nothing to ask. Otherwise the question comes on the first
    // move, and again when the remembered group no longer has a code in the key.
    if (groups.size() == 1) {
        m_moveGroup = groups.first();
    } else if (!m_moveChosen || !groups.contains(m_moveGroup)) {
        // A remembered group that is missing gives index -1, which is raised to 0 so that the
        // first entry is preselected.
        const int at = qMax(0, int(groups.indexOf(m_moveGroup)));
        const int answer = ShowCheckListDlg(QStringLiteral("请选择按哪一个科目组来移动账户"), QString(), parts, at);
        if (answer < 0 || answer >= groups.size())
            return 0;
        m_moveGroup = groups.at(answer);
    }
    QString found;
    if (m_moveGroup == -2) {
        CQodw unit;
        if (unit.FindAdjacentCode(m_db, 0, QString(), GetUnitCode(), forward) > 0)
            found = unit.GetCode();
    } else {
        const int type = m_moveGroup == -1 ? chartOf(m_module) : QoAccountSubjects + m_moveGroup;
        const int column = m_moveGroup == -1 ? CCwBill::ColAccount : CCwBill::ColAux0 + m_moveGroup;
        CQoPrj account;
        if (account.FindAdjacentCode(m_db, type, GetUnitCode(), key.GetStr(column), forward) > 0)
            found = account.GetCode();
    }
    // Set even when no neighbour is found, so that a following move the other way does not ask
    // again.
    m_moveChosen = true;
    if (found.isEmpty())
        return 2;
    // The unit goes into the document as well, because BeforeLoad overwrites the key's unit with
    // the document's. The key is a reference into m_accounts, so BeforeLoad sees the changes made
    // here.
    if (m_moveGroup == -2) {
        SetUnit(found);
        key.SetUnit(found);
    } else if (m_moveGroup == -1) {
        key.GetStr(CCwBill::ColAccount) = found;
    } else {
        key.GetStr(CCwBill::ColAux0 + m_moveGroup) = found;
    }
    m_current = 0;
    return 1;
}

// Rebuilds the head notes in two columns, the main account first and then each auxiliary group
// that has an item; tail notes are kept. The texts are variables that DefineVariables fills in, so
// the layout depends on which items exist and not on their values.
void BuildBookHeadFields(CQoFormList& form, const QList<CCwPrj>& items, const CCwPrj& main, bool showPeriod, int kind)
{
    QList<CQoFormHeadNote>& notes = form.headNotes;
    for (int i = int(notes.size()) - 1; i >= 0; --i) {
        if (!notes.at(i).IsTail())
            notes.removeAt(i);
    }
    QList<QPair<QString, QString>> pairs;
    if (!main.GetCode().isEmpty()) {
        // A cash-flow book's main account is an item.
        const QString word = kind == QoBookCashFlow ? QStringLiteral("项") : QStringLiteral("科");
        pairs << qMakePair(QStringLiteral("主账户"), QStringLiteral("%1目：#prg_main").arg(word));
    }
    for (int g = 0; g < items.size() && g < 15; ++g) {
        if (items.at(g).GetCode().isEmpty())
            continue;
        // The letter must match the one in DefineBookItemVariables: group 0 uses #prg_grpA and
        // #prg_fzA.
        const QChar letter(u'A' + g);
        pairs << qMakePair(CQoPrj().GetCaption(QoAccountSubjects + g),
                           QStringLiteral("#prg_grp%1：#prg_fz%1").arg(letter));
    }
    const int n = int(pairs.size());
    // The period stands between the two columns, on the last row of pairs: three pairs put it on
    // row 1, and no pairs on row 0.
    if (showPeriod)
        AddFormHeadNote(notes, 0, qMax(0, (n - 1) / 2), 45, 10, 0, QStringLiteral("时段"), QStringLiteral("#book_time"));
    const int rows = (n + 1) / 2;
    for (int i = 0; i < n; ++i) {
        // An odd count leaves the top right place free. With three pairs there are two rows: pairs
        // 0 and 1 fill the left column, and pair 2 moves to slot 3, which is row 1 at offset 70.
        // Without pairs the loop does not run, so rows being 0 causes no division.
        const int m = (n % 2 == 1 && i >= rows) ? i + 1 : i;
        AddFormHeadNote(notes, 0, m % rows, 70 * (m / rows), 10, 0, pairs.at(i).first, pairs.at(i).second);
    }
}

void CCwBookDoc::AdjustTemplate(CQoFormList& form)
{
    // Month and day are joined before the comparison, so a whole year means months 01 to 12 with
    // both days empty. With days given, the text is longer, for example "0101", and the period is
    // shown.
    const bool wholeYear = m_months[0] + m_days[0] == QLatin1String("01") && m_months[1] + m_days[1] == QLatin1String("12");
    BuildBookHeadFields(form, m_items, m_main, m_byPeriod && !wholeYear, BookKindFamily(m_kind));
}

// Supplies the values behind the variables in the title and head notes. It uses the account and
// items that BeforeLoad resolved, so it must run after it.
void CCwBookDoc::DefineVariables()
{
    // Several cash accounts joined by ";" have no common code or name, so a single substitute
    // record stands for them. It replaces m_main until BeforeLoad sets it again.
    if (m_kind == QoBookCashReceipts && m_main.GetCode().contains(u';')) {
        m_main = CCwPrj();
        m_main.SetName(QStringLiteral("所有现金"));
    }
    if (BookKindFamily(m_kind) <= QoBookCashFlow) {
        SetVariable(QStringLiteral("#book_name"), m_bookName, QStringLiteral("动态账簿标题"));
        SetVariable(QStringLiteral("#fy"), QStringLiteral("%1年").arg(m_year), QStringLiteral("账簿年度"));
    }
    SetVariable(QStringLiteral("#book_time"),
                FormatDateRange(true, m_year + m_months[0] + m_days[0], m_year + m_months[1] + m_days[1], QString()),
                QStringLiteral("账簿时段"));
    QString main = m_main.ExpandKeyTemplate(QStringLiteral("KNO(NA)"));
    // The quantity unit and currency are added when the account has the matching attribute and the
    // text is not empty, for example (单位：吨、外币：美元).
    QStringList extra;
    if (m_main.GetAttribute(6) && !m_main.GetStr(CQoPrj::ColQuantityUnit).isEmpty())
        extra << QStringLiteral("单位：%1").arg(m_main.GetStr(CQoPrj::ColQuantityUnit));
    if (m_main.GetAttribute(7) && !m_main.GetStr(CQoPrj::ColCurrency).isEmpty())
        extra << QStringLiteral("外币：%1").arg(m_main.GetStr(CQoPrj::ColCurrency));
    if (!extra.isEmpty())
        main += QStringLiteral("(%1)").arg(extra.join(QStringLiteral("、")));
    SetVariable(QStringLiteral("#prg_main"), main, QStringLiteral("主账户"));
    DefineBookItemVariables(*this, m_items, m_groups);
}

// Sets the variables of all 15 groups, empty ones included, so a template naming an unused group
// prints nothing rather than the previous account's item. A list shorter than 15 yields default
// items through value().
void DefineBookItemVariables(CVrlDoc& doc, const QList<CCwPrj>& items, const QList<CQords>& groups)
{
    for (int g = 0; g < 15; ++g) {
        const QChar letter(u'A' + g);
        const CCwPrj& item = items.value(g);
        QString name = item.GetName();
        // Long names are cut to fit the head: the part after the last slash is used if it has
        // fewer than 20 characters, otherwise the last 20 characters after an ellipsis. A
        // 25-character name ending in a 6-character part shows those 6.
        if (name.size() > 20) {
            const QString last = name.section(u'/', -1);
            name = last.size() < 20 && name.contains(u'/') ? last : QStringLiteral("...") + name.right(20);
        }
        doc.SetVariable(QStringLiteral("#prg_fz%1").arg(letter),
                        item.GetCode().isEmpty() ? QString() : item.GetCode() + u' ' + name,
                        CQoPrj().GetCaption(QoAccountSubjects + g));
        QString group = g < groups.size() ? groups.at(g).GetStr(4) : QString();
        if (group.isEmpty())
            group = CQoPrj().GetCaption(QoAccountSubjects + g);
        doc.SetVariable(QStringLiteral("#prg_grp%1").arg(letter), group,
                        QStringLiteral("%1组组名").arg(CQoPrj().GetCaption(QoAccountSubjects + g)));
    }
}

// Lays out the header blocks over the columns, with columns and rows counted from 1 while
// ShownColumnIndex counts from 0. A plain book with a single header row is left to the base class.
// The blocks depend on which columns the form shows, so they have to be rebuilt when that changes.
void CCwBookDoc::BuildDefaultTopWords(CQoFormList& form)
{
    const bool multi = m_format == 6;
    int h = form.TopNum();
    if (h < 2 && !multi) {
        CQoDoc::BuildDefaultTopWords(form);
        return;
    }
    QList<CQoFormTopWord>& blocks = form.topWords;
    blocks.clear();
    const auto block = [&blocks](int c1, int r1, int c2, int r2, const QString& words) {
        CQoFormTopWord b;
        b.Set(c1, r1, c2, r2, words);
        blocks << b;
    };
    if (multi) {
        const int levelColumn = m_candidates.isEmpty() ? -1 : m_candidates.first().FindColumnByName(QStringLiteral("CLS"));
        QList<CwTopWordItem> items;
        int deepest = 0;
        for (const CQords& c : std::as_const(m_candidates)) {
            CwTopWordItem item;
            item.level = levelColumn >= 0 ? int(c.GetLong(levelColumn)) : 0;
            item.code = c.GetCode();
            item.parent = c.GetParent();
            item.name = c.GetName();
            deepest = qMax(deepest, item.level);
            items << item;
        }
        // There is a tier for each candidate level and at least two: a deepest level of 2 gives
        // three tiers.
        h = qMax(2, deepest + 1);
        form.SetTopNum(h);
        int first = -1;
        QList<int> found;
        MarkColumnsById(form, first, found, {0});
        if (!items.isEmpty() && first >= 0) {
            int index = 0;
            int column = first;
            AddTopWordBlocks(index, first, column, items, form);
        }
        // Wrapping may need more rows, so the height is settled here, before the blocks below use
        // h to reach the bottom of the header.
        h = qMax(h, WrapTopWords(blocks));
        form.SetTopNum(h);
    }
    QList<int> plain{2, 5, 6, 9, 7, 30, 31, 32, 40, 41};
    for (int g = 0; g < 15; ++g)
        plain << 50 + g << 70 + g;
    AddTopWordsForColumns(form, plain);

    const int month = ShownColumnIndex(3, &form);
    const int day = ShownColumnIndex(4, &form);
    // The year spans month and day on the upper half. With h = 2 it takes row 1 and the captions
    // row 2; with h = 3 the captions take rows 2 and 3. Minimum and maximum allow either column to
    // come first.
    if (m_byPeriod && month >= 0 && day >= 0) {
        block(qMin(month, day) + 1, 1, qMax(month, day) + 1, h / 2, QStringLiteral("#fy"));
        block(month + 1, h / 2 + 1, month + 1, h, QStringLiteral("月"));
        block(day + 1, h / 2 + 1, day + 1, h, QStringLiteral("日"));
    } else {
        AddTopWordsForColumns(form, {3, 4});
    }

    const int f = m_format;
    const bool cashFlow = BookKindFamily(m_kind) == QoBookCashFlow;
    if (f == 0 || f == 1 || f == 3 || f == 6) {
        int first = -1;
        QList<int> found;
        // One block covers the direction and balance columns, counted from the first one found:
        // first = 7 with two found covers columns 8 and 9. That needs them side by side, which
        // holds by default because price and rate, 21 and 23, are not shown in these formats.
        MarkColumnsById(form, first, found, {8, 20, 22, 24});
        if (first >= 0)
            block(first + 1, 1, first + int(found.size()), h,
                  f == 6 ? QStringLiteral("合  计") : cashFlow ? QStringLiteral("净收款") : QStringLiteral("余  额"));
    } else {
        // The direction column, when a stored choice shows it, keeps a block of its own.
        AddTopWordsForColumns(form, {8});
    }
    if (f == 0 || f == 1 || f == 3) {
        const QList<int> sides{10, 12, 14, 15, 17, 19};
        int shown = 0;
        for (int id : sides)
            shown += ShownColumnIndex(id, &form) >= 0 ? 1 : 0;
        // With fewer than two figures shown, the column uses its own caption; from two on, each is
        // headed by its side alone.
        if (shown < 2) {
            AddTopWordsForColumns(form, sides);
        } else {
            for (int id : sides) {
                const int p = ShownColumnIndex(id, &form);
                if (p < 0)
                    continue;
                const bool debit = id < 15;
                const QString words = cashFlow ? (debit ? QStringLiteral("收款") : QStringLiteral("付款"))
                                               : (debit ? QStringLiteral("借方") : QStringLiteral("贷方"));
                block(p + 1, 1, p + 1, h, words);
            }
        }
    } else if (f == 2 || f == 4 || f == 5) {
        // Formats with several figures per side get a two-tier header: the side above, the kind of
        // figure below. The three strings are read by position, so group 0 is headed 借 and 方 with
        // spaces between, and group 2 余 and 额.
        const QString heads = QStringLiteral("借贷余");
        const QString tails = QStringLiteral("方方额");
        const QString parts = QStringLiteral("数量单价外币汇率金额");
        for (int g = 0; g < 3; ++g) {
            const int base = 10 + 5 * g;
            QList<int> ids;
            QList<int> positions;
            for (int id = base; id < base + 5; ++id) {
                const int p = ShownColumnIndex(id, &form);
                if (p >= 0) {
                    ids << id;
                    positions << p;
                }
            }
            // A side with a single visible column needs no upper tier and uses the column's own
            // caption.
            if (ids.size() < 2) {
                AddTopWordsForColumns(form, ids);
                continue;
            }
            block(positions.first() + 1, 1, positions.last() + 1, h / 2,
                  heads.at(g) + QString(10, u' ') + tails.at(g));
            // Each kind is two characters long and is found by the id modulo 5: id 16 gives 1, so
            // mid(2, 2) reads 单价.
            for (int i = 0; i < ids.size(); ++i)
                block(positions.at(i) + 1, h / 2 + 1, positions.at(i) + 1, h, parts.mid(2 * (ids.at(i) % 5), 2));
        }
    }
}

// Shows the book again after the account or the conditions changed. The old format and group state
// are read first, because BeforeLoad overwrites both.
void CCwBookDoc::Requery()
{
    const int oldFormat = m_format;
    const bool oldGroups = m_main.CountAuxiliaryGroups() > 0;
    BeforeLoad();
    const bool newGroups = m_main.CountAuxiliaryGroups() > 0;
    // LoadData is needed when the columns or head may differ: after a format change, in a
    // multi-column book, or when the old or new account has auxiliary groups. Otherwise the
    // existing form is kept and just its body is refilled.
    if (m_format != oldFormat || m_format == 6 || oldGroups || newGroups)
        LoadData();
    FillBody(1);
    AfterLoad();
}
