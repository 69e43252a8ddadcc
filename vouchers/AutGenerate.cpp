/*
 * Turns entry templates into voucher lines and, on request, into stored vouchers. The two public
 * generating functions load a template, choose the units and send each unit through one switch on
 * the template's kind: carry-over, fixed or formula. The formula path splits the account text,
 * finds the leaf accounts, expands their auxiliary combinations and evaluates each one with a
 * calculator shared by the unit, whose totals then decide the balancing line. Inner steps leave
 * the reason for a failure in the connection's error text, and the public functions show it.
 */
#include "vouchers/AutGenerate.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CQoPrj.h"
#include "calculator/FormulaTexts.h"
#include "calculator/PzCaculate.h"
#include "calculator/QoVar.h"
#include "codetables/CQodw.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "vouchers/AutCarryOver.h"
#include "vouchers/AutTemplates.h"

#include <QDate>
#include <QSqlQuery>

#include <cmath>
#include <utility>

namespace {

// The number of auxiliary groups, counted from 0. The same group number indexes an account's
// modes, the ColAux0 columns of a line and the K columns of the book, so the three must stay
// aligned.
constexpr int kGroups = 15;

// The voucher of the lines under the header, numbered in the class; false with the reason in
// the connection.
bool writeTemplateVoucher(CQodbs* db, CCwBill header, const QString& unit, QList<CQords> lines,
                          const QString& letters)
{
    // The header is this call's own copy, so what is set on it here does not carry over to the
    // next unit's voucher.
    header.SetUnit(unit);
    // The numbering is locked before the next number is asked for; in the reverse order another
    // session could be given the same number.
    if (!header.LockVoucherNumbering(db, QoLedgerBook1, letters))
        return false;
    // Without the directory read there is no free number to give.
    if (header.NextVoucherNumber(db, QoLedgerBook1, false, letters, header.GetStr(CCwBill::ColMonth), unit).isEmpty())
        return false;
    header.ApplyHeaderToLines(db, lines, {});
    return header.SaveVoucher(db, QoLedgerBook1, lines, nullptr, nullptr, nullptr, true) > 0;
}

// The class letters the vouchers get; false (message shown) when the template's are unusable.
bool templateLetters(CQodbs* db, const CAutDir& tmpl, QString& letters)
{
    letters = tmpl.GetStr(CAutDir::ColClass).trimmed();
    const int classes = db->CountRecords(CCerCls().GetTableName(0), QString(), QString());
    if (classes < 0)
        return false;
    // With no voucher classes defined, the template's class is ignored and vouchers are numbered
    // without letters.
    if (classes == 0) {
        letters.clear();
        return true;
    }
    if (letters.isEmpty()) {
        QoShowMessage(QStringLiteral("此模板未设置凭证分类字！"), QoMsgKind::Error);
        return false;
    }
    // The template holds its class as plain text, so the class has to be looked up again before
    // vouchers are numbered in it.
    const int named = db->CountRecords(CCerCls().GetTableName(0), QString(), QStringLiteral("Where CNO=") + QuoteText(letters));
    if (named <= 0) {
        QoShowMessage(QStringLiteral("此模板的凭证分类字不存在！"), QoMsgKind::Error);
        return false;
    }
    return true;
}

// The units lines are made for: every leaf internal unit, or one empty unit without units.
bool leafUnits(CQodbs* db, QStringList& out)
{
    QList<CQodw> units;
    if (CQodw::SelectLeafUnits(db, QString(), units) < 0)
        return false;
    for (const CQodw& u : std::as_const(units))
        out << u.GetCode();
    // The single empty unit lets callers loop once in a data file without units, so a true result
    // comes with at least one entry.
    if (out.isEmpty())
        out << QString();
    return true;
}

// The template's lines for one unit by its kind; 0 with the reason in the connection.
int linesOfUnit(CQodbs* db, const CAutDir& tmpl, const QList<CQords>& lines, const QString& unit,
                const QString& date, const QString& month, QList<CQords>& out)
{
    switch (tmpl.Kind()) {
    case QoTemplateCarryOver: return GenerateCarryOverLines(db, unit, month, tmpl, &lines, &out);
    case QoTemplateFixed: GenerateFixedLines(unit, lines, out); return 1;
    // Kinds other than carry-over and fixed are all evaluated as formulas. Each branch appends to
    // out, so lines of earlier units stay.
    default: return GenerateFormulaLines(db, unit, date, month, tmpl, lines, out);
    }
}

// The calculator's failure as the connection's error; false.
bool calculatorFailed(CQodbs* db, const CPzCaculate& calc)
{
    // The calculator keeps its own error, while the public functions report the connection's.
    // Copying the text across is what makes a formula error visible; the position is dropped.
    int code = 0;
    int position = 0;
    QString message;
    calc.GetError(code, message, position);
    db->SetErrorText(message);
    return false;
}

// The template and its lines; false with the message shown.
bool loadTemplate(CQodbs* db, const QString& templateCode, CAutDir& tmpl, QList<CQords>& lines)
{
    if (tmpl.LoadByCode(db, templateCode) <= 0) {
        QoShowMessage(QStringLiteral("此模板不存在！"));
        return false;
    }
    if (CAutCer().LoadLines(db, lines, templateCode) <= 0) {
        QoShowMessage(QStringLiteral("此模板未定义凭证分录行！"), QoMsgKind::Error);
        return false;
    }
    return true;
}

QoVoucherMonthQuestion& voucherMonthQuestion()
{
    // A function-local static exists from its first use, so the question can be installed during
    // start-up without depending on initialisation order.
    static QoVoucherMonthQuestion question;
    return question;
}

// The codes of the key column the rows use, in code order, the condition's values bound;
// false when the book cannot be read.
bool usedCodes(CQodbs* db, int key, const LedgerWhere& rows, QStringList& codes)
{
    const QString sql = QStringLiteral("Select distinct rtrim(K%1) From %2 Where %3 Order By 1")
                            .arg(key)
                            .arg(CCwBill::GetBookTableName(false, QoLedgerBook1, 0), rows.sql);
    QSqlQuery q;
    if (!db->PrepareCommand(q, sql))
        return false;
    // Values are bound by position, so their order must match the placeholders in the condition's
    // text.
    for (const QString& value : rows.values)
        q.addBindValue(value);
    if (!db->RunCommand(q))
        return false;
    while (q.next())
        codes << q.value(0).toString();
    return true;
}

} // namespace

QoVoucherMonthQuestion SetVoucherMonthQuestion(QoVoucherMonthQuestion question)
{
    // The previous question is handed back, so a caller can replace it for a while and then
    // restore it.
    return std::exchange(voucherMonthQuestion(), std::move(question));
}


void GenerateFixedLines(const QString& unit, const QList<CQords>& lines, QList<CQords>& out)
{
    // One template line gives exactly one voucher line: the account text is taken as it stands,
    // without the expansion to leaf accounts and auxiliary codes that formula lines get.
    for (const CQords& row : lines) {
        const CAutCer t(row);
        CCwBill line;
        line.SetUnit(unit);
        line.SetAccountCodes(t.GetStr(CAutCer::ColAccount).trimmed());
        line.GetLong(CCwBill::ColDirection) = t.GetLong(CAutCer::ColDirection);
        line.GetStr(CCwBill::ColSummary) = t.GetStr(CAutCer::ColSummary);
        line.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
        out << line;
    }
}

int ExpandAuxiliaryCombinations(const QString& accountText, CQodbs* db, const QString& unit, const CQoPrj& account,
                                QList<CQords>& out)
{
    CCwBill base;
    base.GetStr(CCwBill::ColAccount) = account.GetCode().trimmed();
    // The direction column carries a bit mask for the moment, not a direction: 1 from attribute 6
    // and 2 from attribute 7, so 3 with both. EvaluateTemplateLine reads it to decide on quantity
    // and foreign amount, then overwrites it with the real direction.
    base.GetLong(CCwBill::ColDirection) = account.GetAttribute(6) + 2 * account.GetAttribute(7);
    if (account.CountAuxiliaryGroups() == 0) {
        out << base;
        return 1;
    }
    QString mainCodes = accountText;
    QStringList given;
    SplitTaggedText(mainCodes, given);
    // The candidates come from this unit's book only, in code order, so every engine gives
    // the same lines in the same order.
    QList<QStringList> candidates;
    for (int g = 0; g < kGroups; ++g) {
        if (account.GetAuxiliaryModeAt(g) == 0) {
            // An unused group still needs one empty candidate, so that the counting below finds an
            // element for every group.
            candidates << QStringList(QString());
            continue;
        }
        // A group the template text does not name yields an empty string here and so no prefixes.
        const QStringList prefixes = given.value(g).split(u';', Qt::SkipEmptyParts);
        LedgerSelection used = UnitBookRows(unit);
        used.keysPresent << g;
        used.include[g] = prefixes.join(u';');
        QStringList codes;
        if (!usedCodes(db, g, BuildLedgerWhere(used), codes))
            return -1;
        // When the book has no matching rows, the template's own codes stand in, or one empty
        // code. The list must not stay empty, as the first combination reads element 0 of every
        // group.
        if (codes.isEmpty())
            codes = prefixes.isEmpty() ? QStringList(QString()) : prefixes;
        candidates << codes;
    }
    // Every combination, the last group varying fastest.
    int count = 0;
    QList<int> at(kGroups, 0);
    for (;;) {
        CCwBill line(base);
        for (int g = 0; g < kGroups; ++g)
            line.GetStr(CCwBill::ColAux0 + g) = candidates.at(g).at(at.at(g));
        out << line;
        ++count;
        // Counts like an odometer. If only groups 13 and 14 have choices, 2 and 3 codes, group 14
        // runs through 0, 1, 2, then resets and moves group 13 on, giving 6 lines. Groups with one
        // candidate pass the carry along at once; when it runs past group 0, all combinations are
        // done.
        int g = kGroups - 1;
        while (g >= 0 && ++at[g] == candidates.at(g).size())
            at[g--] = 0;
        if (g < 0)
            return count;
    }
}

bool EvaluateTemplateLine(CQodbs* db, CPzCaculate& calc, const CQords& templateLine, CCwBill work,
                          QList<CQords>& out)
{
    const CAutCer t(templateLine);
    // Must be read before the next statement, which replaces the mask with the template line's
    // direction.
    const int kinds = work.GetLong(CCwBill::ColDirection);
    work.GetLong(CCwBill::ColDirection) = t.GetLong(CAutCer::ColDirection);
    // These are references into the line, so whatever the formulas yield is stored in it directly.
    double& my = work.GetDouble(CCwBill::ColAmount);
    double& nu = work.GetDouble(CCwBill::ColQuantity);
    double& wb = work.GetDouble(CCwBill::ColForeign);
    my = nu = wb = 0;
    work.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
    work.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
    // The calculator is shared by all lines of the unit; without this, formulas would be evaluated
    // for the account of the line before.
    calc.accountText = work.AccountKey();

    QString summary;
    int type = 0;
    if (!calc.Evaluate(summary, type, t.GetStr(CAutCer::ColSummary)))
        return calculatorFailed(db, calc);
    work.GetStr(CCwBill::ColSummary) = summary;
    const auto number = [&](int column, double& value) {
        const QString formula = t.GetStr(column).trimmed();
        // An empty formula succeeds and leaves the value at 0.
        return formula.isEmpty() || calc.EvaluateNumber(formula, value);
    };
    if (!number(CAutCer::ColAmount, my) || ((kinds & 1) && !number(CAutCer::ColQuantity, nu))
        || ((kinds & 2) && !number(CAutCer::ColForeign, wb)))
        return calculatorFailed(db, calc);
    // A line with nothing in all three values is dropped and still counts as success. A zero
    // amount with a quantity is kept.
    if (std::fabs(my) <= 1e-7 && std::fabs(nu) <= 1e-7 && std::fabs(wb) <= 1e-7)
        return true;
    // Rounded before it is added to the totals, so the balance is worked out from the amounts the
    // lines really carry.
    my = RoundDecimal(2, my);
    calc.AddLineAmount(work.GetLong(CCwBill::ColDirection) < 1 ? -1 : 1, my);
    out << work;
    return true;
}

int GenerateFormulaLines(CQodbs* db, const QString& unit, const QString& date, const QString& month,
                         const CAutDir& tmpl, const QList<CQords>& lines, QList<CQords>& out)
{
    // A new calculator per unit starts new debit and credit totals, so the forced balance is
    // settled within each unit.
    CPzCaculate calc;
    // The ledger functions read the open data file, which is the one generated into.
    calc.ConnectDataFile(QString());
    calc.unitCode = unit;
    calc.SetVoucherDate(QDate::fromString(date, QStringLiteral("yyyyMMdd")));
    calc.monthText = month;
    if (CQoVar::LoadVars(db, QoModuleAccounting, 0, calc.variables) < 0)
        return 0;
    if (!calc.PrepareDefaults()) {
        calculatorFailed(db, calc);
        return 0;
    }

    QList<CQords> work;
    for (const CQords& row : lines) {
        for (const QString& part : CAutCer(row).GetStr(CAutCer::ColAccount).split(u';')) {
            // Without a backslash indexOf gives -1, and left(-1) returns the whole part, so a
            // plain account code passes unchanged.
            const QString code = part.left(part.indexOf(u'\\')).trimmed();
            if (code.isEmpty())
                continue;
            CQoPrj finder;
            QList<CQords> leaves;
            if (finder.FindByUnitCode(db, QoAccountLedger, unit, code, 4, &leaves) < 0)
                return 0;
            // An account without leaves in this unit adds no lines and is not an error; only a
            // negative result above stops the run.
            for (const CQords& leaf : std::as_const(leaves)) {
                QList<CQords> combinations;
                if (ExpandAuxiliaryCombinations(part, db, unit, CQoPrj(leaf), combinations) < 0)
                    return 0;
                for (const CQords& combination : std::as_const(combinations)) {
                    if (!EvaluateTemplateLine(db, calc, row, CCwBill(combination), work))
                        return 0;
                }
            }
        }
    }

    // The forced balance settles a debit excess only; a credit excess is left to the
    // voucher's balance check.
    const int ph = tmpl.GetStr(CAutDir::ColBalanceMode).toInt();
    const double excess = RoundDecimal(2, calc.debitTotal - calc.creditTotal);
    if (tmpl.Kind() == QoTemplateFormula && (ph == 1 || ph == 2) && excess > 0.001) {
        // With debits of 100.00 and credits of 99.98 the excess is 0.02. Mode 1 copies the first
        // credit line with 0.02, raising credits to 100.00; mode 2 copies the first debit line
        // with -0.02, lowering debits to 99.98. If no line lies on the chosen side, the difference
        // remains.
        const int side = ph == 1 ? -1 : 1;
        for (const CQords& row : std::as_const(work)) {
            if (row.GetLong(CCwBill::ColDirection) != side)
                continue;
            CCwBill rest(row);
            rest.GetStr(CCwBill::ColSummary) = QStringLiteral("计算误差");
            rest.GetDouble(CCwBill::ColQuantity) = 0;
            rest.GetDouble(CCwBill::ColForeign) = 0;
            rest.GetDouble(CCwBill::ColAmount) = ph == 1 ? excess : -excess;
            work << rest;
            // The append may have moved the list's storage, so the loop must not go on after it.
            break;
        }
    }
    // Ordering comes after balancing, so the added line is placed and classified like the others.
    DebitLinesFirst(work);
    if (FillLineAccountClasses(db, QoLedgerBook1, work) < 0)
        return 0;
    OrderLinesByAccountPart(db, work);
    // The expansion leaves the unit unset, so it is stamped on every line here.
    for (CQords& row : work)
        row.SetUnit(unit);
    out += work;
    return 1;
}

bool GenerateTemplateLines(CQodbs* db, const QString& templateCode, const QString& unit, const QString& date,
                           QList<CQords>& out)
{
    out.clear();
    CAutDir tmpl;
    QList<CQords> lines;
    if (!loadTemplate(db, templateCode, tmpl, lines))
        return false;
    const QString month = CVrlMonth(db, QoModuleAccounting, date.left(4)).GetPeriodOfDate(date);
    QStringList units;
    // A fixed template, or parameter 24 being non-zero, limits the lines to the caller's unit;
    // otherwise all leaf units contribute.
    if (tmpl.Kind() == QoTemplateFixed || GetAccountingParameterInt(QoModuleAccounting, 24, db) != 0)
        units << unit;
    QList<CQords> result;
    bool ok = !units.isEmpty() || leafUnits(db, units);
    for (int i = 0; ok && i < units.size(); ++i)
        ok = linesOfUnit(db, tmpl, lines, units.at(i), date, month, result) != 0;
    if (!ok) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    // Lines are gathered aside and handed over only when every unit succeeded; after a failure out
    // is empty.
    out = result;
    return true;
}

bool GenerateTemplateVouchers(CQodbs* db, const QString& templateCode, const QString& month, int* written)
{
    if (written)
        *written = 0;
    CAutDir tmpl;
    QList<CQords> lines;
    if (!loadTemplate(db, templateCode, tmpl, lines))
        return false;
    // Fixed lines carry no computed amounts, so they are only of use where an operator completes
    // them.
    if (tmpl.Kind() == QoTemplateFixed) {
        QoShowMessage(QStringLiteral("不能在外部用此模板生成凭证！"), QoMsgKind::Error);
        return false;
    }
    QString letters;
    if (!templateLetters(db, tmpl, letters))
        return false;
    QString period = month;
    QString date;
    if (period.isEmpty()) {
        const QoVoucherMonthQuestion& ask = voucherMonthQuestion();
        // With no question installed or a cancelled one, the run ends without a message.
        if (!ask || !ask(db, date, period))
            return false;
    } else {
        date = CVrlMonth(db, QoModuleAccounting, period.left(4)).GetPeriodDate(period, true);
    }
    // Dates are yyyymmdd; one of another length stops the run before anything is written.
    if (date.size() != 8)
        return false;
    if (!CheckUnitAccess(QString(), true))
        return false;

    QStringList units;
    if (!leafUnits(db, units)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return false;
    }
    // Decides between a voucher for each unit and one common voucher without a unit. If two of
    // three leaf units have lines, the first way gives 2 vouchers, the second 1.
    const bool perUnit = GetAccountingParameterInt(QoModuleAccounting, 24, db) != 0;

    int count = 0;
    bool failed = false;
    QString failure;
    {
        // Every voucher of the run or none: a failure (or the program ending) midway leaves none.
        CQoShowErrors quiet(db, false);
        CQoTransaction trans(db);
        // A transaction that did not start skips the loop and ends in the failure branch below.
        bool ok = bool(trans);
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = period;
        header.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
        header.GetStr(CCwBill::ColFlag) = tmpl.GetStr(CAutDir::ColFlag);
        QList<CQords> common;
        for (int i = 0; ok && i < units.size(); ++i) {
            const QString& unit = units.at(i);
            QList<CQords> unitLines;
            ok = linesOfUnit(db, tmpl, lines, unit, date, period, unitLines) != 0;
            for (CQords& l : unitLines)
                l.GetStr(CCwBill::ColMaker) = GetCurrentOperatorCode();
            // A unit without lines gets no voucher and does not fail the run.
            if (!ok || unitLines.isEmpty())
                continue;
            if (perUnit) {
                ok = writeTemplateVoucher(db, header, unit, unitLines, letters);
                count += ok ? 1 : 0;
            } else {
                common += unitLines;
            }
        }
        if (ok && !perUnit && !common.isEmpty()) {
            ok = writeTemplateVoucher(db, header, QString(), common, letters);
            count += ok ? 1 : 0;
        }
        if (ok)
            ok = trans.Commit();
        if (!ok) {
            failed = true;
            // The text is taken before the rollback, which works on the same connection and could
            // replace it.
            failure = db->GetLastError();
            trans.Rollback(false);
            count = 0;
        }
    }
    // Shown only after the block has closed, so the transaction is not held open while the message
    // waits for the operator.
    if (failed) {
        QoShowMessage(failure.isEmpty() ? QStringLiteral("有错误") : failure, QoMsgKind::Error);
        return false;
    }
    if (written)
        *written = count;
    // A run that finds nothing to write still returns true, with a count of 0.
    QoShowMessage(count > 0 ? QStringLiteral("%1张凭证生成完毕！").arg(count) : QStringLiteral("没有生成凭证！"),
                  QoMsgKind::Info);
    return true;
}

void InstallTransferTemplateServices()
{
    InstallTransferTemplateTables();
    InstallTemplateSettlementCheck();
}
