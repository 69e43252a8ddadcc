#pragma once

#include "calculator/Caculate.h"
#include "ledger/LedgerQueries.h"

#include <QString>
#include <QStringList>

#include <QHash>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// The number of row-key slots of an analysis report and the hidden cells behind each body
// row: the codes of the 17 row keys and the direction of the row's account.
inline constexpr int kCkRowKeys = 17;
inline constexpr int kCkHiddenCells = 18;

// What the column functions of an analysis report read of their report: the period, the
// group of each row-key slot (-1 unused) and whether rows are led by account classes.
struct CCkReportContext {
    QString periodFrom;
    QString periodTo;
    std::array<int, kCkRowKeys> rowKeys;
    bool accountClassLeading = false;

    CCkReportContext() { rowKeys.fill(-1); }
};

// Whether a code begins with a non-empty prefix, as QString::startsWith tells it, written out
// here since the rows of a table test it for every amount row of every row.
inline bool CodeBeginsWith(const QString& code, const QString& prefix)
{
    return prefix.size() <= code.size() && std::equal(prefix.cbegin(), prefix.cend(), code.cbegin());
}

// The class letter of an account code for class-led rows: "B" for the budget accounts (first
// character "6" or later), "A" for the others.
QChar AccountClassLetter(const QString& code);

// The text DoubleToText gives for the product of a row's direction (kmfx()) and the text of a
// ledger sum (at most six decimals, no separators, empty for zero), as a column "kmfx()*…"
// shows it.
QString TurnedAmountText(const QString& direction, const QString& value);

// The text abs() gives of the text of a ledger sum, as a column "abs(…)" shows it: six decimals.
QString AbsoluteAmountText(const QString& value);

// The amount rows of a report ordered by their code at one key column, so that the rows of a
// report row, whose code there must begin with the row's, are found without reading the rest.
class CCkAmountIndex {
public:
    // The rows of one code at the key column follow each other ordered by their codes at the
    // second column (none: -1), then by their index.
    CCkAmountIndex(const CQoPeriodAmounts& amounts, int keyColumn, int secondColumn = -1);
    // Whether the rows of a report row with code at row key 0 are all under that code: the
    // report's row key 0 is this key column and the code is no class letter.
    bool Serves(const CCkReportContext& report, const QString& code) const;
    // The rows whose code begins with code (for an empty code: whose code is empty), in the
    // order of their codes; a sum that must add in the order of a full reading sorts them.
    std::span<const int> RowsUnder(const QString& code) const;
    const CQoPeriodAmounts& Amounts() const { return *m_amounts; }
    int KeyColumn() const { return m_keyColumn; }
    int SecondColumn() const { return m_secondColumn; }
    bool IsFor(const CQoPeriodAmounts& amounts, int keyColumn) const
    {
        return m_amounts == &amounts && m_count == amounts.Count() && m_keyColumn == keyColumn;
    }

private:
    const CQoPeriodAmounts* m_amounts;
    int m_keyColumn;
    int m_secondColumn;
    int m_count;
    QList<int> m_order; // row indexes by code, then code at the second column, then index
    // The code asked last and its rows: the rows of a table ask for the code of their account
    // once for each of its items, one after the other.
    mutable QString m_lastCode;
    mutable std::span<const int> m_lastRows;
    mutable bool m_asked = false;
};

// The rows of one code of an amount index ordered again by their code at a second key column,
// so that the rows of a report row under its codes at row keys 0 and 1 are found without
// reading the others: the rows of a table ask for the rows of one account for each of its
// items, one after the other, and the order made for the account's rows serves them all.
class CCkSubIndex {
public:
    // Of rows (a span of the index), those whose code at keyColumn begins with code (for an
    // empty code: whose code is empty), in the order of those codes.
    std::span<const int> RowsUnder(const std::shared_ptr<const CCkAmountIndex>& index, std::span<const int> rows,
                                   int keyColumn, const QString& code);

private:
    std::shared_ptr<const CCkAmountIndex> m_index; // held, so that no other index takes its place unseen
    const int* m_first = nullptr;
    size_t m_size = 0;
    int m_keyColumn = -1;
    std::vector<int> m_order;
};

// A ledger function name as the analysis reports read it.
struct CCkLedgerFunction {
    int ledger = 0;  // ledger digit: 0 accounting, 1 cashier, 5 and 6 the indicator books
    int measure = 0; // 0 money, 1 quantity, 2 foreign currency
    QChar core;      // 'y' balance, 'f' turnover, 'n' net movement
    int sign = 1;    // 1 debit ("j"), -1 credit ("d")
    bool opening = false; // "c" after "y": the balance at the start
    QString flags;   // carry-forward flags named by the trailing digits
    bool operator==(const CCkLedgerFunction&) const = default;
};
// False when the name is no ledger function of the analysis reports.
bool ParseAnalysisFunction(const QString& name, CCkLedgerFunction& out);
// The turnover scopes (QoScope bits) a call of the function with the scope digit of its period
// reads besides the balance: none for a balance at the end within the year to date.
int TurnoverScopesRead(const CCkLedgerFunction& function, int scope);

// The formula calculator of the analysis reports. In collection mode each ledger function
// records which ledger, year, scope and codes it needs and gives "0"; in evaluation mode it
// sums the amount rows of the report's query that belong to the row being evaluated.
class CCkCaculate : public CCaculate {
public:
    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override;
    void CopyContextTo(CCaculate& target) const override;
    std::unique_ptr<CCaculate> NewCalculator() const override;
    // CopyContextTo gives an argument's calculator all it reads but the decimals, which stay
    // at the default in every argument calculator.
    bool ReusesArgumentCalculator() const override { return true; }

    // A column formula that is one ledger function call without arguments (or with only the
    // scope digit of its period, "(,1)"), alone, after "kmfx()*", inside "abs()" (without
    // arguments) or as the side of its sum "iif(c()>0,借,iif(c()<0,贷,))" (two words of letters
    // beyond ASCII), as the balance tables and the walks write their columns.
    struct DirectFormula {
        CCkLedgerFunction function;
        bool turned = false;   // after "kmfx()*"
        bool absolute = false; // inside "abs()": the call rounds as an argument's does
        bool side = false;     // the side's word, as an argument's call rounds; none at zero
        QString period;        // the period code of a scope digit ("A1"); empty without one
        QString sideWords[2];  // above zero, below zero: the values of the words
        int sideTypes[2] = {0, 0};
        // Whether the call is inside another function's argument, which rounds at the default decimals.
        bool InArgument() const { return absolute || side; }
        bool operator==(const DirectFormula&) const = default;
    };
    // The formula as such a call; none for any other formula (those go through Evaluate).
    static std::optional<DirectFormula> ParseDirectFormula(const QString& formula);
    // A column formula that multiplies and divides such calls (alone or inside "abs()") and
    // cwrptdays(), left to right, as the ageing and turnover tables write their day counts and
    // turnovers: "f()/abs(y())", "cwrptdays()*abs(y())/fd()".
    struct DirectChain {
        // The operands in order: a call, or none for cwrptdays().
        QList<std::optional<DirectFormula>> operands;
        QString operators; // '*' or '/' before each operand after the first
    };
    // The formula as such a chain of at least two operands; none for any other formula.
    static std::optional<DirectChain> ParseDirectChain(const QString& formula);
    // The value of such a chain on the current row from its calls, in order: the numbers their
    // texts read as with the column's decimals (as EvaluateDirectColumns gives them), so that no
    // text is made and read again between the steps, and whether each succeeded. The text and
    // type Evaluate gives for the formula, or false (the value empty) where it fails, as at a
    // division by zero; a chain of fewer than two operands fails.
    bool FinishChain(const DirectChain& chain, std::span<const double> callNumbers, std::span<const bool> callsOk,
                     QString& value, int& type);
    // The value of such a formula on the current row: the text and type Evaluate gives for
    // it, without reading the formula's text again on every row.
    bool EvaluateDirect(const DirectFormula& formula, QString& value, int& type);
    // The value of such a formula from its call's sum text (at the call's decimals), in place;
    // false (the value empty) where the formula fails on it.
    bool FinishDirect(const DirectFormula& formula, QString& value, int& type) const;
    // Such a formula with the decimals of its column (which an "abs()" call does not read).
    struct DirectColumn {
        DirectFormula formula;
        int decimals = 2;
        // Whether its text is wanted: the calls of a chain are read by their numbers alone.
        bool shown = true;
        // The decimals its sum is rounded to.
        int SumDecimals() const { return formula.InArgument() ? kDefaultDecimals : decimals; }
        // Whether the two give the same value and number on every row.
        bool SameValueAs(const DirectColumn& other) const
        {
            return formula == other.formula && SumDecimals() == other.SumDecimals();
        }
    };
    // The values of the columns on the current row into values (one for each, in order): each
    // the text EvaluateDirect gives for it with its decimals, or an empty text where that
    // fails; ok, when given, tells which succeeded; numbers, when given, the number each text
    // reads as (StrToDouble), worked out from the sum rather than read from the text where the
    // two are sure to agree. A column not shown may be left without its text. The row's amount
    // rows are found once for the columns of one measure and ledger, and their sums added in
    // one pass over them.
    void EvaluateDirectColumns(std::span<const DirectColumn> columns, std::span<QString> values,
                               std::span<bool> ok = {}, std::span<double> numbers = {});

    // The index of the amounts by row key 0 made already (by the rows' builder), for the calls
    // to read instead of making their own; one made for other amounts or another key is not
    // read.
    void ShareAmountIndex(std::shared_ptr<const CCkAmountIndex> index) { kept().index = std::move(index); }

    // The collection-mode handler.
    bool CollectCall(const QString& name, const QString& args, QString& value, int& type);
    // The period code of a ledger function call ("A0" when absent): the year letter and the
    // scope digit. False when the argument cannot be evaluated.
    bool GetPeriodArgument(const QString& args, QString& code);

    const CQoPeriodAmounts* amounts = nullptr; // not owned
    std::array<QString, kCkHiddenCells> rowKeys;
    const CCkReportContext* report = nullptr;   // not owned
    // The decimals of the sums; an argument's calculator keeps the default.
    static constexpr int kDefaultDecimals = 2;
    int decimals = kDefaultDecimals;
    bool collect = false;
    QStringList* collected = nullptr;           // not owned
    int* collectedMeasures = nullptr;           // not owned; the QoMeasure bits of the calls
    int* collectedScopes = nullptr;             // not owned; the QoScope bits of the turnovers the calls read

private:
    // The index of amounts by row key 0, made at the first call that reads them; null when
    // the report has no row key 0.
    const CCkAmountIndex* AmountIndex();

    // The text of cwrptdays(): the days of the report's period, counted once for its dates.
    QString PeriodDays();
    // The number that text reads as.
    double PeriodDaysNumber();
    // The value of a direct column from its call's sum at the column's decimals: its text
    // (when shown) and the number that reads as (when asked); false where it fails.
    bool FinishDirectSum(const DirectColumn& column, int decimals, double sum, int direction, QString& value,
                         double* number) const;
    // The deepest row key the row has a code at, -1 for none.
    int DeepestRowKey() const;
    // The amount rows of the measure, ledger and year that belong to the row's codes (from
    // the deepest used row key up), in ascending order. The columns of one row ask for the
    // same rows, so they are kept for the row: SyncRow comes first. The list stays valid until
    // the next call.
    const QList<int>& BelongingRows(const QString& measure, const QString& ledger, const QString& year, int deepest);
    struct BelongingCache {
        QString measure;
        QString ledger;
        QString year;
        QList<int> rows;
    };

    bool EvaluateLedgerCall(const CCkLedgerFunction& function, const QString& args, QString& value, int& type);

    // The arguments of a ledger function call: the pattern lists per key column (0-14 the
    // auxiliary groups, 15 the account, 16 the unit), the further carry-forward flags and the
    // period code.
    struct LedgerArgs {
        QStringList patterns[kQoKeyColumns];
        QString moreFlags;
        QString period;
    };
    bool ReadLedgerArgs(const QString& args, LedgerArgs& out);
    // The sum of a call on the row with its arguments read.
    bool SumLedgerCall(const CCkLedgerFunction& function, const LedgerArgs& args, QString& value, int& type);

    // The answers of calls with constant arguments on one row, by function, arguments and
    // decimals.
    struct Answer {
        CCkLedgerFunction function;
        QString args;
        int decimals;
        QString value;
        int type;
    };

    // What the row that the kept belonging rows and answers were made for is: the amounts, the
    // report's row keys and the row's codes at them (the codes at unused slots are not kept).
    struct RowState {
        const CQoPeriodAmounts* amounts = nullptr;
        int count = -1;
        std::array<int, kCkRowKeys> rowKeys{};
        bool accountClassLeading = false;
        std::array<QString, kCkRowKeys> codes;
        // The slots of the report's row keys, whose codes alone are kept.
        std::array<int, kCkRowKeys> used{};
        int usedCount = 0;
    };
    // Makes the kept belonging rows and answers those of the current row: they go when the
    // row, its report or its amounts are not those they were made for. False without amounts
    // or report.
    bool SyncRow();

    // What a calculator keeps between calls, shared with the calculators of its arguments (a
    // ledger call inside iif() or abs() finds the row's amount rows the row's other columns
    // found): each entry says what it was made from or depends on nothing that changes.
    struct Kept {
        std::shared_ptr<const CCkAmountIndex> index;
        RowState row;
        // The belonging rows of the row: the first belongingUsed entries (the others keep
        // their lists' room for the next rows).
        QList<BelongingCache> belonging;
        int belongingUsed = 0;
        CCkSubIndex under; // the rows under the row's codes at row keys 0 and 1
        // The names of the calls read so far: the row function they name (kmfx, kmfxna,
        // cwrptdays, as 1 to 3, in any case) or their ledger function, or neither when the name
        // is no function of the analysis tables.
        struct Name {
            int rowFunction = 0;
            std::optional<CCkLedgerFunction> ledger;
        };
        QHash<QString, Name> functions;
        // The argument texts of ledger calls seen so far: whether there are too many, whether
        // they hold no calls and variables, and if so what they read, read once.
        struct ArgsText {
            bool tooMany = false;
            bool constant = false;
            std::optional<LedgerArgs> read; // constant arguments that read
        };
        QHash<QString, ArgsText> argsTexts;
        // The arguments of a call without any, read once (whether they read).
        std::optional<bool> noArgsRead;
        LedgerArgs noArgs;
        QList<Answer> answers;
        // The days of the period of these dates (a null value before the first count).
        struct Days {
            QString from;
            QString to;
            QString value;
            double number = 0;
        };
        Days days;
    };
    Kept& kept() const;
    mutable std::shared_ptr<Kept> m_kept;
};
