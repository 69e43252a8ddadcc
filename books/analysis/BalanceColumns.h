#pragma once

#include "documents/FormColumn.h"
#include "documents/FormTopWord.h"

#include <QList>
#include <QString>
#include <QStringList>

// The value columns of the balance and turnover tables, decided by the table's kind, the
// amount kind (0 金额, 1 数量, 2 数量金额, 3 外币, 4 复币, 5 数量复币) and whether balances show
// with a direction column.
struct CCwBalSettings {
    int kind = 1;
    int amountKind = 0;
    bool directionFlag = false;
    bool accountIsRowKey = true; // the account is one of the row keys
    QString prefix;              // the formula prefix of the module ("xm" for the cashier books)
    int reportYear = 0;
    int startYear = 0;
};

// What the column formulas of a book kind's tables are named with ("%syc()"): "xm" for the
// cashier book (2), "zb" and "yz" for the indicator books (4, 5), nothing for the others.
QString GetFormulaPrefix(int bookKind);

// The caption of a kind of balance table ("余额表" for a kind that has none of its own).
QString BalanceTableCaption(int kind);

// The columns of one figure, appended: direction, quantity, unit price, foreign amount,
// exchange rate and amount as the amount kind asks.
void AddBalanceColumns(const CCwBalSettings& s, bool withDirection, const QString& caption, const QString& formula,
                       bool signedBalance, QList<CQoFormFormula>& columns);

// One figure of a table: its caption, formula and whether it has a direction and a sign.
struct CCwBalFigure {
    QString caption;
    QString formula;
    bool withDirection = false;
    bool signedBalance = false;
};
// The figures of the kind in column order; kinds 0 and 1 without a direction flag are split
// into debit and credit balances by AddBalanceTableColumns instead and give one figure here.
QList<CCwBalFigure> BalanceFigures(const CCwBalSettings& s);
// The value columns of the kind, appended after the key columns.
void AddBalanceTableColumns(const CCwBalSettings& s, QList<CQoFormFormula>& columns);

// The header blocks of one figure's columns after column position (advanced past them);
// with a caption a block over them in the upper half of the header rows.
void AddValueHeaderBlocks(const CCwBalSettings& s, int topRows, bool withDirection, const QString& caption,
                          int& position, QList<CQoFormTopWord>& blocks);
// The header blocks of the value columns, given one block per shown column and k the position
// of the first value column.
void BuildBalanceHeaderBlocks(const CCwBalSettings& s, int topRows, int k, QList<CQoFormTopWord>& blocks);

// Adds one row to the totals of a balance table shown with direction columns: each balance
// summed with its sign and shown as a size beside a direction total of 1 or -1. captions and
// numeric tell each shown column; cells are the row's shown cells.
void AddDirectedRowToTotals(const QStringList& captions, const QList<bool>& summed, const QStringList& cells,
                            QList<double>& totals);
