/*
 * Turns the settings of a balance or turnover table into a caption, value columns and header
 * blocks, and adds rows shown with direction columns to running totals. BalanceFigures chooses the
 * figures of a kind, AddBalanceTableColumns expands them through AddBalanceColumns, and
 * BuildBalanceHeaderBlocks lays out headers for the same figures. Columns and headers are derived
 * separately from the same settings, so a change to the order or conditions of one must be made in
 * the other. No state is kept between calls: results are appended to, or edited in, the caller's
 * lists.
 */
#include "books/analysis/BalanceColumns.h"

#include "foundation/util/NumberText.h"

#include <cmath>

namespace {

// Kinds without columns of their own are balance tables (kind 1).
int effectiveKind(int kind)
{
    // Kinds 8, 9, negative ones and those above 13 become 1, in step with the default branches of
    // BalanceTableCaption and BalanceFigures, which switch on the raw kind.
    return (kind >= 0 && kind <= 7) || (kind >= 10 && kind <= 13) ? kind : 1;
}

} // namespace

QString BalanceTableCaption(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("期初余额表");
    case 2:
        return QStringLiteral("期初期末余额表");
    case 3:
        return QStringLiteral("发生额表");
    case 4:
        return QStringLiteral("累计发生额表");
    case 5:
        return QStringLiteral("本期累计发生额表");
    case 6:
        return QStringLiteral("余额及发生额表");
    case 7:
        return QStringLiteral("余额及累计发生额表");
    case 10:
        return QStringLiteral("历年期初余额对照表");
    case 11:
        return QStringLiteral("历年余额对照表");
    case 12:
        return QStringLiteral("历年当期发生额对照表");
    case 13:
        return QStringLiteral("历年累计发生额对照表");
    default:
        return QStringLiteral("余额表");
    }
}

void AddBalanceColumns(const CCwBalSettings& s, bool withDirection, const QString& caption, const QString& formula,
                       bool signedBalance, QList<CQoFormFormula>& columns)
{
    const QString f = s.prefix + formula;
    // Direction follows the sign of the amount formula, whichever measure a column shows.
    const QString sign = QStringLiteral("sign(%1)").arg(f);
    // A direction column needs both the figure's consent and the table's flag, so turnover figures
    // stay without one even when the flag is set.
    const bool d = withDirection && s.directionFlag;
    const bool k = signedBalance && s.accountIsRowKey;
    // Applied only where no direction column is shown; with one, the sign is already carried by
    // that column.
    const QString turned = k ? QStringLiteral("kmfx()*") : QString();
    const int a = s.amountKind;
    auto add = [&](const QString& name, const QString& type, const QString& flags, const QString& text, int fact,
                   int fewest, int most) {
        // The formula is the last of the slash-separated fields and may contain slashes itself, as
        // the unit price does.
        AddFormColumn(columns, 100, fact, fewest, most,
                      name + u'/' + type + u'/' + flags + QStringLiteral("/0/") + text);
    };
    // A zero balance matches neither test and leaves the direction empty.
    if (d)
        add(caption + QStringLiteral("方向"), QStringLiteral("STRING/MID"), QStringLiteral("0211"),
            QStringLiteral("iif(%1>0,借,iif(%1<0,贷,))").arg(sign), 303, 0, 0);
    // Multiplying by the amount's sign makes the quantity relative to the direction shown: amount
    // -500 with quantity -10 shows 贷 and 10, while amount -500 with quantity 10 shows -10.
    if (a == 1 || a == 2 || a == 5)
        add(a == 1 ? caption : caption + QStringLiteral("数量"), QStringLiteral("NUMBER/RIGHT"), QStringLiteral("0201"),
            d ? sign + QStringLiteral("*sl") + f : turned + QStringLiteral("sl") + f, 1010, 0, 6);
    // Neither the sign nor the kmfx() factor is applied, because it would cancel out between
    // amount and quantity: -500 / -10 gives the same 50 as 500 / 10.
    if (a == 2 || a == 5)
        add(caption + QStringLiteral("单价"), QStringLiteral("NUMBER/RIGHT"), QStringLiteral("0201"),
            f + QStringLiteral("/sl") + f, 1010, 2, 6);
    if (a == 3 || a == 4 || a == 5)
        add(d || a == 3 ? caption : caption + QStringLiteral("外币"), QStringLiteral("NUMBER/RIGHT"),
            QStringLiteral("0201"), d ? sign + QStringLiteral("*wb") + f : turned + QStringLiteral("wb") + f, 1010, 2, 2);
    if (a == 4 || a == 5)
        add(caption + QStringLiteral("汇率"), QStringLiteral("NUMBER/RIGHT"), QStringLiteral("0201"),
            f + QStringLiteral("/wb") + f, 1010, 0, 6);
    // Beside a direction column the amount is shown as a size; otherwise it keeps its sign, turned
    // by kmfx() for signed balances when the account is a row key.
    if (a == 0 || a == 2 || a == 4 || a == 5)
        add(a == 0 ? caption : caption + QStringLiteral("金额"), QStringLiteral("NUMBER/RIGHT"), QStringLiteral("0211"),
            d ? QStringLiteral("abs(%1)").arg(f) : turned + f, 1515, 2, 2);
}

QList<CCwBalFigure> BalanceFigures(const CCwBalSettings& s)
{
    const CCwBalFigure opening{QStringLiteral("期初余额"), QStringLiteral("yc()"), true, true};
    const CCwBalFigure closing{QStringLiteral("期末余额"), QStringLiteral("y()"), true, true};
    const CCwBalFigure period{QStringLiteral("本期数"), QStringLiteral("n()"), false, true};
    const CCwBalFigure cumulative{QStringLiteral("累计数"), QStringLiteral("n(,1)"), false, true};
    const CCwBalFigure debit{QStringLiteral("借方发生额"), QStringLiteral("f()"), false, false};
    const CCwBalFigure credit{QStringLiteral("贷方发生额"), QStringLiteral("fd()"), false, false};
    switch (s.kind) {
    case 2:
        return {opening, closing};
    case 3:
        return {period};
    case 4:
        return {cumulative};
    case 5:
        return {period, cumulative};
    case 6:
        return {opening, debit, credit, closing};
    case 7:
        return {opening,
                debit,
                credit,
                {QStringLiteral("借方累计发生额"), QStringLiteral("f(,1)"), false, false},
                {QStringLiteral("贷方累计发生额"), QStringLiteral("fd(,1)"), false, false},
                closing};
    case 10:
    case 11:
    case 12:
    case 13: {
        // The year letter and the trailing digit form the second argument: kind 10 with report
        // year 2024 and start year 2022 gives yc(,A0), yc(,B0) and yc(,C0), while kind 13 starts
        // with n(,A1).
        const QString fn = s.kind == 10 ? QStringLiteral("yc") : (s.kind == 11 ? QStringLiteral("y") : QStringLiteral("n"));
        const int c = s.kind == 13 ? 1 : 0;
        QList<CCwBalFigure> out;
        // One figure a year from the report year back to the first year of the data files;
        // the year variables reach back 26 years.
        for (int year = s.reportYear, i = 0; year >= s.startYear && i < 26; --year, ++i) {
            const QChar letter(u'A' + i);
            out.append({QStringLiteral("#%1dynyear年").arg(letter), QStringLiteral("%1(,%2%3)").arg(fn).arg(letter).arg(c),
                        true, true});
        }
        // A start year after the report year leaves the loop without a figure; one for the report
        // year is added so that the table still has a value column.
        if (out.isEmpty())
            out.append({QStringLiteral("#Adynyear年"), QStringLiteral("%1(,A%2)").arg(fn).arg(c), true, true});
        return out;
    }
    case 0:
        return {{QStringLiteral("余额"), QStringLiteral("yc()"), true, true}};
    default:
        return {{QStringLiteral("余额"), QStringLiteral("y()"), true, true}};
    }
}

void AddBalanceTableColumns(const CCwBalSettings& s, QList<CQoFormFormula>& columns)
{
    const int kind = effectiveKind(s.kind);
    const bool single = kind == 0 || kind == 1;
    // Only amount kinds with a single measure are split into debit and credit columns; the
    // combined ones go on to the figures below even without a direction flag.
    if (single && !s.directionFlag && (s.amountKind == 0 || s.amountKind == 1 || s.amountKind == 3)) {
        const QString measure = s.amountKind == 1 ? QStringLiteral("sl") : (s.amountKind == 3 ? QStringLiteral("wb") : QString());
        const QString fn = s.prefix + measure + QStringLiteral("y") + (s.kind == 0 ? QStringLiteral("c") : QString())
            + QStringLiteral("()");
        const int fewest = s.amountKind == 1 ? 0 : 2;
        const int most = s.amountKind == 1 ? 6 : 2;
        // Half of size plus value keeps the positive part and half of size minus value the
        // negative part, so a balance of -30 gives 0 in the debit column and 30 in the credit
        // column.
        AddFormColumn(columns, 100, 1515, fewest, most,
                      QStringLiteral("借向余额/NUMBER/RIGHT/0211/0/(abs(%1)+%1)/2").arg(fn));
        AddFormColumn(columns, 100, 1515, fewest, most,
                      QStringLiteral("贷向余额/NUMBER/RIGHT/0211/0/(abs(%1)-%1)/2").arg(fn));
        return;
    }
    for (const CCwBalFigure& figure : BalanceFigures(s))
        AddBalanceColumns(s, figure.withDirection, figure.caption, figure.formula, figure.signedBalance, columns);
}

void AddValueHeaderBlocks(const CCwBalSettings& s, int topRows, bool withDirection, const QString& caption,
                          int& position, QList<CQoFormTopWord>& blocks)
{
    const int a = s.amountKind;
    // Under a caption the words take the lower rows: with topRows 4 the caption covers rows 1 to 2
    // and the words 3 to 4, with 3 they cover 1 and 2 to 3. A captioned figure therefore needs at
    // least two header rows. Without a caption the words span the full height.
    const int top = caption.isEmpty() ? 1 : topRows / 2 + 1;
    // The words repeat the conditions and order of AddBalanceColumns; a difference would shift
    // every header after it.
    QStringList words;
    if (withDirection && s.directionFlag)
        words << QStringLiteral("方向");
    if (a == 1 || a == 2 || a == 5)
        words << QStringLiteral("数量");
    if (a == 2 || a == 5)
        words << QStringLiteral("单价");
    if (a == 3 || a == 4 || a == 5)
        words << QStringLiteral("外币");
    if (a == 4 || a == 5)
        words << QStringLiteral("汇率");
    if (a == 0 || a == 2 || a == 4 || a == 5)
        words << QStringLiteral("金额");
    for (int j = 0; j < words.size(); ++j) {
        CQoFormTopWord b;
        b.Set(position + j + 1, top, position + j + 1, topRows, words.at(j));
        blocks << b;
    }
    if (!caption.isEmpty() && !words.isEmpty()) {
        CQoFormTopWord b;
        b.Set(position + 1, 1, position + int(words.size()), topRows / 2, caption);
        blocks << b;
    }
    position += int(words.size());
}

void BuildBalanceHeaderBlocks(const CCwBalSettings& s, int topRows, int k, QList<CQoFormTopWord>& blocks)
{
    if (k < 1)
        return;
    const int a = s.amountKind;
    if (a == 0 || a == 1 || a == 3) {
        // The direction flag is offered only where the first value column is a direction.
        const int kind = effectiveKind(s.kind);
        const bool leadsWithDirection = kind == 0 || kind == 1 || kind == 2 || kind == 6;
        if (!s.directionFlag || !leadsWithDirection)
            return;
        // Drops the block at index and stretches the following one left to col1, so a direction
        // and its balance share one header. index counts from 0 in the list, col1 is a column
        // number counted from 1.
        auto merge = [&](int index, int col1) {
            if (index + 1 >= blocks.size())
                return;
            blocks.removeAt(index);
            CQoFormTopWord& next = blocks[index];
            next.SetRect(col1, next.Row1(), next.Col2(), next.Row2());
        };
        merge(k, k + 1);
        // The first merge has shortened the list by one but not the column numbers: the closing
        // direction, sixth column but one, now stands at index k + 3 and still occupies column k +
        // 5.
        if (s.kind == 6)
            merge(k + 3, k + 5);
        return;
    }
    // Combined amount kinds discard the value blocks and rebuild them, leaving the k blocks of the
    // key columns untouched.
    while (blocks.size() > k)
        blocks.removeLast();
    int position = k;
    const QList<CCwBalFigure> figures = BalanceFigures(s);
    const int kind = effectiveKind(s.kind);
    // These kinds have one figure, so its caption would add nothing above the words.
    const bool single = kind == 0 || kind == 1 || kind == 3 || kind == 4;
    for (const CCwBalFigure& figure : figures)
        AddValueHeaderBlocks(s, topRows, figure.withDirection, single ? QString() : figure.caption, position, blocks);
}

void AddDirectedRowToTotals(const QStringList& captions, const QList<bool>& summed, const QStringList& cells,
                            QList<double>& totals)
{
    int direction = -1;
    double sign = 1;
    for (int c = 0; c < captions.size() && c < cells.size() && c < totals.size(); ++c) {
        // The direction column must be flagged as summed too, or it is passed over here and the
        // balance after it is added without its sign.
        if (!summed.value(c))
            continue;
        const QString& caption = captions.at(c);
        if (caption.contains(QStringLiteral("方向"))) {
            direction = c;
            // Anything but 贷, including an empty direction, counts as positive.
            sign = cells.at(c).trimmed() == QStringLiteral("贷") ? -1 : 1;
            continue;
        }
        // Turnover columns end the reach of an earlier direction and are summed plainly.
        if (caption.contains(QStringLiteral("发生"))) {
            direction = -1;
            sign = 1;
        }
        // The running total is kept as a size with its sign in the direction's total, so the sign
        // is put back before adding. With totals 1 and 100, a 贷 row of 150 gives -150 + 100 = -50,
        // stored as -1 and 50.
        const double m = direction >= 0 ? double(int(totals.at(direction))) : 1;
        const double total = sign * cells.at(c).toDouble() + m * totals.at(c);
        if (direction >= 0) {
            // The tolerance keeps floating-point residue from giving a balanced total a direction.
            totals[direction] = total > 1e-7 ? 1 : (total < -1e-7 ? -1 : 0);
            totals[c] = std::fabs(total);
        } else {
            totals[c] = total;
        }
    }
}

QString GetFormulaPrefix(int bookKind)
{
    // The prefix goes in front of the figure's formula, so book kind 4 turns yc() into zbyc().
    switch (bookKind) {
    case 2:
        return QStringLiteral("xm");
    case 4:
        return QStringLiteral("zb");
    case 5:
        return QStringLiteral("yz");
    default:
        return QString();
    }
}
