/*
 * Computes interest on ledger balances, shows it as a table and turns it into a voucher. The
 * document holds the rates, rate kind, day-count method and period, loaded from and saved to its
 * condition list; Terms() copies them into a struct that both the table and the voucher dialog
 * compute from, so the two work on the same conditions. The view offers the voucher command,
 * checks the right to it and opens the dialog. The dialog rounds the interest to voucher lines
 * and, for the accounting book, adds counter lines per unit.
 */
#include "books/analysis/CwLxDoc.h"

#include "accounts/CCwPrj.h"
#include "accounts/CCwPrjDlg.h"
#include "books/analysis/CwFxDlg.h"
#include "codetables/CQodw.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "documents/DocTemplate.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "shell/AppAccessors.h"
#include "views/ViewDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>

#include <cmath>

namespace {

// Positions in the stored condition list. InitDefaults reads and SaveConditions writes the same
// four, so moving one would make conditions saved earlier load into the wrong field.
constexpr int kPosDebitRate = 93;
constexpr int kPosCreditRate = 94;
constexpr int kPosRateKind = 95;
constexpr int kPosDayCount = 96;

// The interest period in days, as the summary of the voucher lines names it: the year once when
// both ends share it (2023年01月01日～03月31日).
QString periodCaption(const QString& start, const QString& end)
{
    if (start == end)
        return FormatDateText(start);
    // The dates are cut by position, so both must be eight digits, year, month and day: 20230331
    // gives 03 and 31.
    if (start.left(4) == end.left(4))
        return FormatDateText(start) + QStringLiteral("～%1月%2日").arg(end.mid(4, 2), end.mid(6, 2));
    return FormatDateText(start) + QStringLiteral("～") + FormatDateText(end);
}

} // namespace

// ---- The terms ----

double CCwInterestTerms::DailyRate(int side) const
{
    // The divisions build on each other: an annual rate of 36 becomes 36 / 30 / 12 = 0.1 per day,
    // a monthly rate of 3 becomes 3 / 30 = 0.1, and a daily rate passes unchanged. The side is 0
    // for debit and 1 for credit.
    double r = rates[side];
    if (rateKind > 0)
        r /= 30;
    if (rateKind > 1)
        r /= 12;
    return r;
}

void CCwInterestTerms::PeriodDays(QString& start, QString& dayAfterEnd) const
{
    // The range is expanded in place, so the stored period stays untouched. The end is handed out
    // as the day after: a period ending on 20231231 yields 20240101, and callers that need the
    // last day itself step back with PrevDateText.
    start = periodFrom;
    QString end = periodTo;
    ExpandDateRange(start, end);
    dayAfterEnd = NextDateText(end);
}

int CCwInterestTerms::Compute(CQodbs* db, int book, const QString& unit, bool withProducts, CQoPeriodAmounts& out) const
{
    QString start, after;
    PeriodDays(start, after);
    CCwBill work;
    // The rates go in already reduced to a day, so the rate kind is not passed on. The two account
    // keys come from the two filters, and the result is handed back as it is, a negative one
    // meaning failure.
    return work.ComputeInterestRows(db, book, unit, filters[0].AccountKey(), filters[1].AccountKey(), start, after,
                                    dayCountMethod == 1, includeUnreviewed != 0, withProducts, DailyRate(0),
                                    DailyRate(1), out);
}

// ---- The document ----

void CCwLxDoc::InitDefaults()
{
    CCkRptDoc::InitDefaults();
    const QString year = QString::number(GetClosedYear());
    // Only an empty end is filled, so a period set beforehand survives; otherwise the table covers
    // the whole year that GetClosedYear returns.
    if (periodFrom.isEmpty())
        periodFrom = year + QStringLiteral("0101");
    if (periodTo.isEmpty())
        periodTo = year + QStringLiteral("1231");
    const QStringList& c = Conditions();
    // value() yields an empty string for a position the list does not have, so a list shorter than
    // these positions can be read without a check.
    rates[0] = StrToDouble(c.value(kPosDebitRate));
    rates[1] = StrToDouble(c.value(kPosCreditRate));
    rateKind = StrToInt(c.value(kPosRateKind));
    dayCountMethod = StrToInt(c.value(kPosDayCount));
    SetDefaultTitle(m_template);
}

int CCwLxDoc::AskConditions(int)
{
    CCwFxDlg dlg(m_unitCode, m_db);
    dlg.mode = 1;
    dlg.title = QStringLiteral("利息计算表");
    dlg.rangeAllowed = 1;
    PutAnalysisDialog(dlg);
    // The rates and methods travel separately from the conditions that PutAnalysisDialog and
    // TakeAnalysisDialog carry. They are copied back only after OK, so a cancelled dialog returns
    // 0 and leaves the document as it was.
    dlg.rates[0] = rates[0];
    dlg.rates[1] = rates[1];
    dlg.rateKind = rateKind;
    dlg.dayCountMethod = dayCountMethod;
    if (QoRunDialog(&dlg) != QDialog::Accepted)
        return 0;
    rates[0] = dlg.rates[0];
    rates[1] = dlg.rates[1];
    rateKind = dlg.rateKind;
    dayCountMethod = dlg.dayCountMethod;
    TakeAnalysisDialog(dlg);
    return 1;
}

void CCwLxDoc::SaveConditions()
{
    QStringList& c = Conditions();
    // The list must reach its full length before it is indexed below. The base class is called
    // last so that it runs with these four entries already in the list.
    while (c.size() < kConditionCount)
        c << QString();
    c[kPosDebitRate] = DoubleToText(rates[0]);
    c[kPosCreditRate] = DoubleToText(rates[1]);
    c[kPosRateKind] = IntToText(rateKind);
    c[kPosDayCount] = IntToText(dayCountMethod);
    CCkRptDoc::SaveConditions();
}

void CCwLxDoc::DefineVariables()
{
    CCkRptDoc::DefineVariables();
    static const char* const kinds[] = {"日", "月", "年"};
    // The rate kind can come from stored text or an option, so it is checked before it indexes the
    // array; a value outside 0 to 2 leaves just "利率" as the name.
    const QString kind = rateKind >= 0 && rateKind <= 2 ? QString::fromUtf8(kinds[rateKind]) : QString();
    SetVariable(QStringLiteral("#book_rate_name"), kind + QStringLiteral("利率"), QStringLiteral("利率名"));
    SetVariable(QStringLiteral("#book_rate_j"), DoubleToText(rates[0]), QStringLiteral("借向利率"));
    SetVariable(QStringLiteral("#book_rate_d"), DoubleToText(rates[1]), QStringLiteral("贷向利率"));
}

void CCwLxDoc::GetCommandTip(int commandId, int* hide, QString& text)
{
    CCkRptDoc::GetCommandTip(commandId, hide, text);
    if (commandId != CmdMakeVoucher)
        return;
    // The caption follows the book, as in the view's context menu: a voucher is made in book 1, an
    // entry is booked elsewhere. A caller that passes a pointer also gets the command shown.
    text = Book() == 1 ? QStringLiteral("生成凭证") : QStringLiteral("记账");
    if (hide)
        *hide = 0;
}

int CCwLxDoc::GetOptions(QList<CQoAtrib>& list)
{
    CCkRptDoc::GetOptions(list);
    // The choice numbers are the very values stored in dayCountMethod and rateKind, and
    // ApplyOptions finds the options by the same letters, so keys and numbers must change together
    // in both methods.
    list << CQoAtrib(QStringLiteral("b"), QStringLiteral("利息计算方法"), QStringLiteral("0"),
                     {CQoAtrib(1, QStringLiteral("等月法")), CQoAtrib(0, QStringLiteral("实月法"))});
    list << CQoAtrib(QStringLiteral("c"), QStringLiteral("利率类型"), QStringLiteral("0"),
                     {CQoAtrib(2, QStringLiteral("年利率")), CQoAtrib(1, QStringLiteral("月利率")),
                      CQoAtrib(0, QStringLiteral("日利率"))});
    list << CQoAtrib(QStringLiteral("j"), QStringLiteral("借向利率"), QString());
    list << CQoAtrib(QStringLiteral("d"), QStringLiteral("贷向利率"), QString());
    return int(list.size());
}

int CCwLxDoc::ApplyOptions(QList<CQoAtrib>& list)
{
    if (!CCkRptDoc::ApplyOptions(list))
        return 0;
    // Set after the base class has applied its options, so this value holds whatever they said.
    directionFlag = 0;
    const auto value = [&list](const char* key, bool& given) {
        const int at = FindAtribIndex(QString::fromLatin1(key), list);
        // An option missing from the list leaves the current setting alone, while one present with
        // an empty value is still converted and stored. The flag tells the two cases apart.
        given = at >= 0;
        return given ? list.at(at).value : QString();
    };
    bool given = false;
    QString v = value("b", given);
    if (given)
        dayCountMethod = StrToInt(v);
    v = value("c", given);
    if (given)
        rateKind = StrToInt(v);
    v = value("j", given);
    if (given)
        rates[0] = StrToDouble(v);
    v = value("d", given);
    if (given)
        rates[1] = StrToDouble(v);
    return 1;
}

void CCwLxDoc::SetDefaultTitle(CQoFormList& form)
{
    form.SetTopNum(2);
    form.GetLong(CQoFormList::ColOpen) = 0;
    form.SetName(QStringLiteral("利息计算表"));
}

void CCwLxDoc::DefineColumns(CQoFormList& form)
{
    // The key columns are rebuilt each time to follow the current conditions. The default value
    // columns below are added only if nothing else was left in the form, so a form with columns of
    // its own keeps them.
    const int left = RemoveKeyColumns(form.columns);
    AddKeyColumns(form.columns);
    if (left > 0)
        return;
    // The first four columns show the debit and credit sides separately. The last three share one
    // signed figure: a product of -5000 shows "贷" as direction and 5000 as amount, and zero leaves
    // the direction blank.
    AddDefaultValueColumns(form.columns, {{"借向积数/NUMBER/RIGHT/0211/0/%sslf()", 1515, 2, 2},
                                          {"借向利息/NUMBER/RIGHT/0211/0/%sf()", 1212, 2, 2},
                                          {"贷向积数/NUMBER/RIGHT/0211/0/%sslfd()", 1515, 2, 2},
                                          {"贷向利息/NUMBER/RIGHT/0211/0/%sfd()", 1212, 2, 2},
                                          {"方向/STRING/MID/0211/0/iif(%ssly()>0,借,iif(%ssly()<0,贷,))", 303, 2, 2},
                                          {"积数/NUMBER/RIGHT/0211/0/abs(%ssly())", 1515, 2, 2},
                                          {"利息/NUMBER/RIGHT/0211/0/abs(%sy())", 1212, 2, 2}});
}

int CCwLxDoc::SignedTotalKind(const QString& caption) const
{
    // The direction caption is tested first. After it, "借向利息" counts as a plain sum because it
    // names a side, and "利息" as a netted one because it names none.
    if (caption.contains(QStringLiteral("方向")))
        return 2;
    return caption.contains(QStringLiteral("借")) || caption.contains(QStringLiteral("贷")) ? 0 : 1;
}

void CCwLxDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    AddSignedRowToTotals(row, sums);
}

void CCwLxDoc::GetHeadFields(QStringList& names, QStringList& texts)
{
    CCkRptDoc::GetHeadFields(names, texts);
    // The # names are the variables set in DefineVariables and have to match them letter for
    // letter.
    InsertHeadField(names, texts, QStringLiteral("利率"), QStringLiteral("#book_rate_name：#book_rate_j～#book_rate_d‰"));
}

CCwInterestTerms CCwLxDoc::Terms() const
{
    CCwInterestTerms t;
    t.filters[0] = filters[0];
    t.filters[1] = filters[1];
    // Without a range the start equals the end, and the start kept in the document is ignored.
    t.periodFrom = rangeFlag ? periodFrom : periodTo;
    t.periodTo = periodTo;
    t.rates[0] = rates[0];
    t.rates[1] = rates[1];
    t.rateKind = rateKind;
    t.dayCountMethod = dayCountMethod;
    t.includeUnreviewed = includeUnreviewed;
    return t;
}

void CCwLxDoc::ComputeAmounts(CQoPeriodAmounts& amounts)
{
    // The table shows the products as well as the interest, so they are asked for here; the
    // voucher computes without them.
    Terms().Compute(m_db, ModuleBook(), m_unitCode, true, amounts);
}

// ---- The voucher ----

CCwLxCerDlg::CCwLxCerDlg(int book, QString* unitCode, CQodbs* db, QWidget* parent)
    : CCerMakerDlg(book, unitCode, db, parent)
{
    // The cashier book's single-entry rows need no counter entry.
    if (book != QoLedgerBook1)
        return;
    // Only the accounting book gets this far. For other books m_counter stays null, which is how
    // CollectSourceLines knows to add no counter lines.
    auto* label = new QLabel(QStringLiteral("&6.利息对方科目："), this);
    SetCtrlId(label, IdCounterLabel);
    auto* row = new QHBoxLayout;
    m_counter = new CQosetCob(this);
    SetCtrlId(m_counter, IdCounter);
    label->setBuddy(m_counter);
    auto* pick = new CQosetBtn(this);
    pick->setText(QStringLiteral("…"));
    SetCtrlId(pick, IdCounterPick);
    auto* name = new QLineEdit(this);
    name->setReadOnly(true);
    SetCtrlId(name, IdCounterName);
    row->addWidget(m_counter, 1);
    row->addWidget(pick);
    row->addWidget(name, 2);
    AddMakerRow(label, row);
    m_counter->Attach(db, QoAccountLedger, CQoPrj(), new CCwPrjDlg(db, 1, QoAccountLedger, this), pick, name);
}

bool CCwLxCerDlg::CollectSourceLines()
{
    CQodbs* db = Db();
    CQoPeriodAmounts rows;
    // A negative result is a failed read and ends the collection. Zero rows are no failure: the
    // loop does nothing and no counter line is needed.
    if (terms.Compute(db, Book(), UnitCode(), false, rows) < 0)
        return false;
    QString start, after;
    terms.PeriodDays(start, after);
    const QString summary = periodCaption(start, PrevDateText(after)) + QStringLiteral("计息");
    const int chart = Book() == QoLedgerBook2 ? QoAccountCashier : QoAccountLedger;
    // In each result row, texts 0 to 14 are the auxiliary codes, 15 the account and 16 the unit;
    // numbers 1 and 2 are the debit and credit interest. Only rows whose text 18 is "0" become
    // voucher lines.
    for (int i = 0; i < rows.Count(); ++i) {
        if (rows.texts[18].at(i) != QStringLiteral("0"))
            continue;
        CCwBill line;
        line.SetUnit(rows.texts[16].at(i));
        // A unit or an account refused here is passed over without a word.
        if (!CheckLeafUnit(line.GetUnit(), db))
            continue;
        line.GetStr(CCwBill::ColAccount) = rows.texts[15].at(i);
        for (int g = 0; g < 15; ++g)
            line.GetStr(CCwBill::ColAux0 + g) = rows.texts[g].at(i);
        CCwPrj account;
        // The account is checked against the chart of the book and for the unit of this row. One
        // that passes is still skipped when its attribute 0 is not zero.
        if (!account.CheckAccountEntry(db, chart, true, true, 0, line.AccountKey(), line.GetUnit())
            || account.GetAttribute(0) != 0)
            continue;
        line.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
        line.GetStr(CCwBill::ColSummary) = summary;
        // The table keeps the interest as computed; a voucher line takes it in cents, and a
        // side that rounds to nothing makes no line, so the voucher balances in money.
        for (int side = 0; side < 2; ++side) {
            // Interest of 12.346 becomes a line of 12.35, while 0.004 rounds to 0 and is dropped.
            // The small tolerance stands in for comparing a floating-point number with zero.
            const double amount = RoundDecimal(2, rows.numbers[1 + side].at(i));
            if (std::fabs(amount) < 1e-7)
                continue;
            // Each side gets its own copy of the prepared line, so a row with interest on both
            // sides yields two lines that differ only in direction, 1 or -1, and amount.
            CCwBill copy = line;
            copy.GetLong(CCwBill::ColDirection) = side == 0 ? 1 : -1;
            copy.GetDouble(CCwBill::ColAmount) = amount;
            Lines() << copy;
        }
    }
    // The checks above may have left a reason on the connection that does not concern the run.
    db->SetErrorText(QString());
    // The error text is cleared before this call and not after it, so a reason set while adding
    // the counter lines reaches the caller.
    return m_counter ? addCounterLines(db, summary) : true;
}

bool CCwLxCerDlg::addCounterLines(CQodbs* db, const QString& summary)
{
    // Each unit's interest lines net to one amount; its counter line takes the other side.
    QMap<QString, double> net;
    // Debit counts as plus and credit as minus: lines of 12.35 debit and 2.35 credit net to 10.00.
    // The sums are complete before any counter line is appended, so no counter line enters a net.
    for (const CQords& line : std::as_const(Lines()))
        net[line.GetUnit()] += line.GetLong(CCwBill::ColDirection) * line.GetDouble(CCwBill::ColAmount);
    const QString code = m_counter->GetTypedCode().trimmed();
    for (auto it = net.cbegin(); it != net.cend(); ++it) {
        // Rounding removes the residue of adding binary fractions. A unit whose lines cancel out
        // needs no counter line, so a missing counter account is an error only when some unit has
        // an amount left.
        const double amount = RoundDecimal(2, it.value());
        if (std::fabs(amount) < 0.01)
            continue;
        if (code.isEmpty()) {
            db->SetErrorText(QStringLiteral("没有指定利息的对方科目"));
            m_counter->setFocus();
            return false;
        }
        CCwBill counter;
        counter.SetUnit(it.key());
        counter.GetStr(CCwBill::ColAccount) = code;
        CCwPrj account;
        // Here a refused account fails the whole collection, unlike the interest lines, which are
        // skipped: without its counter line the unit would not balance. The focus goes back to the
        // field to correct.
        if (!account.CheckAccountEntry(db, QoAccountLedger, true, true, 0, counter.AccountKey(), it.key())) {
            m_counter->setFocus();
            return false;
        }
        counter.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
        counter.GetStr(CCwBill::ColSummary) = summary;
        // A net of 10.00 on the debit side gives a credit line of 10.00, and a net of -10.00 a
        // debit line. The sign lives in the direction, so the amount is stored as an absolute
        // value.
        counter.GetLong(CCwBill::ColDirection) = amount > 0 ? -1 : 1;
        counter.GetDouble(CCwBill::ColAmount) = std::fabs(amount);
        Lines() << counter;
    }
    return true;
}

// ---- The view ----

CCwLxView::CCwLxView(CCwLxDoc* doc, QWidget* parent) : CCkRptView(doc, parent)
{
    setObjectName(QStringLiteral("CCwLxView"));
}

void CCwLxView::BuildContextMenu(QMenu* menu)
{
    CCkRptView::BuildContextMenu(menu);
    auto* doc = dynamic_cast<CCwLxDoc*>(Doc());
    if (!doc)
        return;
    // The command and its separator go in front of Cut. If the menu has no Cut, the pointer is
    // null and Qt appends both at the end.
    QAction* before = FindMenuCommand(menu, QoCmd::Cut);
    menu->insertAction(before, MakeCommandAction(menu, CCwLxDoc::CmdMakeVoucher,
                                                 doc->Book() == 1 ? QStringLiteral("生成凭证") : QStringLiteral("记账")));
    menu->insertSeparator(before);
}

int CCwLxView::OnCellActivate(int commandId)
{
    if (commandId != CCwLxDoc::CmdMakeVoucher)
        return CCkRptView::OnCellActivate(commandId);
    // The right to make vouchers (12) of the module, asked without a message.
    CQoDoc* doc = Doc();
    // A view without a document answers 0, the same as a missing right.
    return doc && GetQoListServices().CheckModuleRight(doc->ModuleNumber(), 12, false) ? 1 : 0;
}

bool CCwLxView::IsCmdAvailable(int commandId)
{
    if (commandId == CCwLxDoc::CmdMakeVoucher)
        return CanEditCommand(commandId) != 0;
    return CCkRptView::IsCmdAvailable(commandId);
}

bool CCwLxView::RunCommand(int commandId)
{
    if (commandId != CCwLxDoc::CmdMakeVoucher)
        return CCkRptView::RunCommand(commandId);
    // The command counts as handled even when OnMakeVoucher turns back without opening the dialog.
    OnMakeVoucher();
    return true;
}

void CCwLxView::OnMakeVoucher()
{
    auto* doc = dynamic_cast<CCwLxDoc*>(Doc());
    // The right is checked again here because RunCommand calls this without asking.
    if (!doc || CanEditCommand(CCwLxDoc::CmdMakeVoucher) == 0)
        return;
    // The dialog receives the address of this local copy, so the document's own unit code is out
    // of its reach. It is declared before the dialog and therefore outlives it.
    QString unit = doc->GetUnitCode();
    CCwLxCerDlg dlg(doc->Book(), &unit, doc->Db(), this);
    // The terms have to be in place before the dialog runs, since CollectSourceLines computes from
    // them. They are a copy, detached from the document.
    dlg.terms = doc->Terms();
    // The voucher is dated on the last day of the period.
    QString start, after;
    dlg.terms.PeriodDays(start, after);
    dlg.Header().GetStr(CCwBill::ColDate) = PrevDateText(after);
    QoRunDialog(&dlg);
}

CQoDocTemplate* MakeInterestTemplate()
{
    // The first function creates the document and the other the view for it; a document of another
    // type gets no view but a null pointer.
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwLxDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  auto* interest = dynamic_cast<CCwLxDoc*>(doc);
                                  return interest ? new CCwLxView(interest) : nullptr;
                              },
                              CCwLxDoc::kTemplateKey, 1);
}
