// The table document's column formulas, number scaling, totals, sorting and cell checks.

#include "documents/DocCalculator.h"
#include "documents/QoDoc.h"
#include "documents/SortScheme.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/SystemHelpers.h"
#include "foundation/util/TextPieces.h"

#include <QtMath>

#include <algorithm>
#include <numeric>

namespace {

// Only the prefix is tested, so whatever follows NUMBER in the type makes no difference.
bool isNumberColumnType(const QString& valueType)
{
    return valueType.startsWith(QStringLiteral("NUMBER"));
}

// The value a cell gives its variable: a number column's text without separators.
QString variableValue(const QString& cell, bool number)
{
    if (!number)
        return cell;
    QString text = cell;
    text.remove(u',');
    return text;
}

// Text in a number column that does not parse as a number is handed to the formula as text.
// "1,234" has already lost its comma in variableValue and counts as a number.
int variableType(const QString& value, bool number)
{
    return number && IsNumberText(value, -1, -1) ? QoFormulaNumber : QoFormulaText;
}

} // namespace

// Rewrites column ranges as bracketed sums, one colon per pass: "#c3:5*2" becomes
// "(#c3+#c4+#c5)*2". The brackets keep the sum together beside other operators. A replaced range
// holds no colon, so each pass leaves one fewer and the loop ends.
QString ExpandColumnRanges(const QString& formula)
{
    QString text = formula;
    while (text.contains(u':')) {
        const qsizetype colon = text.indexOf(u':');
        const QString left = text.left(colon);
        const QString right = text.mid(colon + 1);
        const qsizetype hash = left.lastIndexOf(u'#');
        const qsizetype c = left.lastIndexOf(u'c');
        const QString fromDigits = hash < 0 ? QString() : left.mid(hash + 2);
        const QString toDigits = GetLeadingDigits(right);
        // Only "#c<digits>:<digits>" is a range; any other colon (one inside a quoted text)
        // ends the expansion there.
        if (hash < 0 || c != hash + 1 || left.size() <= 2 || fromDigits.isEmpty() || toDigits.isEmpty()
            || GetLeadingDigits(fromDigits) != fromDigits)
            break;
        const int from = StrToInt(fromDigits);
        const int to = StrToInt(toDigits);
        QString range = QStringLiteral("(#c");
        // The end column is left out of the loop because its digits are appended afterwards: for 3
        // to 5 this adds "3+#c" and "4+#c", and then "5)" closes the range.
        for (int i = from; i < to; ++i)
            range += QStringLiteral("%1+#c").arg(i);
        range += toDigits + u')';
        text = left.left(hash) + range + right.mid(toDigits.size());
    }
    return text;
}

// Prepares one calculator for many rows. targets gets shown positions, while formulas are looked
// up by template column through m_columnMap; entry i of one list belongs to entry i of the other.
// Returns 0 when no shown column has a formula, there are no rows, or a formula cannot be
// stripped, and callers must then not evaluate.
int CQoDoc::CompileColumnFormulas(CQoDocCalculator& calc, QList<int>& targets, QStringList& formulas)
{
    targets.clear();
    formulas.clear();
    for (int p = 0; p < m_shownCount; ++p) {
        const int m = m_columnMap[p];
        if (m_columnKind[m] == 2) {
            targets << p;
            formulas << m_formula[m];
        }
    }
    if (targets.isEmpty() || m_rows.isEmpty())
        return 0;

    QList<int> selectors;
    for (QString& formula : formulas) {
        // Stripping edits the formula in place, so the text as entered is kept for the message.
        const QString original = formula;
        if (!calc.StripLineComments(formula) || !calc.StripFormulaBlocks(formula, 0)
            || !calc.StripFormulaBlocks(formula, 1)) {
            QoShowMessage(QStringLiteral("栏公式：“") + original + QStringLiteral("”出错！"), QoMsgKind::Info);
            return 0;
        }
        // The selector is taken off the front of the work before ranges are expanded, and its
        // value decides the evaluation order below.
        selectors << CCaculate::TakeFormulaSelector(formula);
        formula = ExpandColumnRanges(formula);
    }
    // Ascending selector order decides which formula runs first in a row, and a later formula
    // reads the results of earlier ones. The three lists must be swapped together, or a result
    // would land in another column.
    for (qsizetype e = 0; e < selectors.size(); ++e) {
        for (qsizetype j = e + 1; j < selectors.size(); ++j) {
            if (selectors[j] < selectors[e]) {
                std::swap(selectors[e], selectors[j]);
                std::swap(targets[e], targets[j]);
                std::swap(formulas[e], formulas[j]);
            }
        }
    }

    // Variable p belongs to shown column p and is named from 1, so column 0 is #c1. #qoorder comes
    // right after the last column; EvaluateColumnFormulas finds it at index m_shownCount and
    // relies on this layout.
    calc.rowVariables.clear();
    for (int p = 0; p < m_shownCount; ++p)
        calc.rowVariables << QoRowVariable{QStringLiteral("#c%1").arg(p + 1), QString(),
                                        IsNumberColumn(p) ? QoFormulaNumber : QoFormulaText};
    calc.rowVariables << QoRowVariable{QStringLiteral("#qoorder"), QString(), QoFormulaEmpty};
    if (!calc.ConnectDataFile(m_db ? m_db->GetDataFileName(true) : QString()))
        calc.errorCode = -206;
    calc.PrepareDefaults();
    calc.preprocess = true;
    calc.useSelector = true;
    calc.formulaSelector = 0;
    return 1;
}

// Runs the compiled formulas over one row and writes the results into it. It needs a calculator
// for which CompileColumnFormulas returned 1. A negative rowIndex marks a row that is not in the
// document, such as the totals row.
void CQoDoc::EvaluateColumnFormulas(CQoDocCalculator& calc, const QList<int>& targets, const QStringList& formulas,
                                    QStringList& row, int rowIndex)
{
    const auto setVariable = [&](int p) {
        const bool number = IsNumberColumn(p);
        const QString value = variableValue(row.value(p), number);
        calc.rowVariables[p].value = value;
        calc.rowVariables[p].type = variableType(value, number);
    };
    for (int p = 0; p < m_shownCount && p < calc.rowVariables.size(); ++p)
        setVariable(p);
    if (calc.rowVariables.size() > m_shownCount) {
        QoRowVariable& order = calc.rowVariables[m_shownCount];
        // Row numbers start at 1 for formulas, so row index 0 gives "1". A totals row has no
        // number and gets an empty text.
        order.value = rowIndex < 0 ? QString() : QString::number(rowIndex + 1);
        order.type = rowIndex < 0 ? QoFormulaText : QoFormulaNumber;
    }
    // Both selectors are reset for each row, so that a choice made while evaluating the previous
    // row does not carry over.
    calc.wantedSelector = 0;
    calc.formulaSelector = 0;
    for (qsizetype i = 0; i < formulas.size(); ++i) {
        const int target = targets[i];
        QString value = row.value(target);
        // An empty formula keeps the cell's present text, while a formula that fails to evaluate
        // gives an empty value.
        if (!formulas[i].isEmpty()) {
            QString result;
            int type = 0;
            calc.errorCode = 0;
            value = calc.Evaluate(result, type, formulas[i]) ? result : QString();
        }
        // The result is stored only while the two selectors agree, and a row too short to hold the
        // target column is left alone.
        if (calc.formulaSelector != calc.wantedSelector || target >= row.size())
            continue;
        row[target] = value;
        // Refreshing the variable lets the formulas after this one use the new value instead of
        // the old one.
        setVariable(target);
    }
}

// Formulas are compiled once and then applied to the rows in order, each row being changed in
// place.
void CQoDoc::CalculateColumns()
{
    std::unique_ptr<CQoDocCalculator> calc = MakeCalculator();
    calc->unitCode = m_unitCode;
    QList<int> targets;
    QStringList formulas;
    if (CompileColumnFormulas(*calc, targets, formulas) != 1)
        return;
    for (qsizetype r = 0; r < m_rows.size(); ++r)
        EvaluateColumnFormulas(*calc, targets, formulas, m_rows[r], int(r));
}

// Multiplies number cells by ten to the power of the column's scale, then rounds to the column's
// decimals: with scale 2, "1,234.5" becomes 1234.5 * 100 = 123450. The cells are overwritten, so a
// second call scales them again.
void CQoDoc::ScaleNumberColumns()
{
    for (int p = 0; p < m_shownCount; ++p) {
        if (!IsNumberColumn(p))
            continue;
        const int m = m_columnMap[p];
        const double factor = qPow(10.0, m_scale[m]);
        for (QStringList& row : m_rows) {
            if (p >= row.size())
                continue;
            QString text = row[p];
            text.remove(u',');
            if (IsNumberText(text, -1, -1))
                text = DoubleToText(RoundDecimal(m_mostDecimals[m], StrToDouble(text) * factor));
            // Text that is not a number is not scaled, but it is still written back without its
            // commas.
            row[p] = text;
        }
    }
}

// ----------------------------------------------------------------------------- totals

void CQoDoc::AddRowToTotals(const QStringList& row, QList<double>& sums)
{
    // A column is summed only in total mode 1, and only if its type is a number or its kind is not
    // 0. A cell missing from a short row is read as an empty text.
    for (int p = 0; p < m_shownCount && p < sums.size(); ++p) {
        const int m = m_columnMap[p];
        if ((isNumberColumnType(m_valueType[m]) || m_columnKind[m] != 0) && m_totalMode[m] == 1)
            sums[p] += StrToDouble(row.value(p));
    }
}

// Totals the rows from first up to but not including end; a negative or too large end means up to
// the last row. The sums go in before the formulas run, so a formula column such as a ratio is
// worked out from the totals and not by adding up the ratios of the rows.
void CQoDoc::BuildTotalsRow(int first, int end, QStringList& totalsRow)
{
    if (end < 0 || end > m_rows.size())
        end = int(m_rows.size());
    QList<double> sums(m_shownCount, 0.0);
    QString flags;
    NewBlankRow(totalsRow, flags);
    for (int r = qMax(first, 0); r < end; ++r)
        AddRowToTotals(m_rows[r], sums);
    for (int p = 0; p < m_shownCount; ++p)
        totalsRow[p] = DoubleToText(sums[p]);
    std::unique_ptr<CQoDocCalculator> calc = MakeCalculator();
    calc->unitCode = m_unitCode;
    QList<int> targets;
    QStringList formulas;
    if (CompileColumnFormulas(*calc, targets, formulas) == 1)
        EvaluateColumnFormulas(*calc, targets, formulas, totalsRow, -1);
    // A formula never replaces a sum.
    for (int p = 0; p < m_shownCount; ++p) {
        if (m_totalMode[m_columnMap[p]] == 1)
            totalsRow[p] = DoubleToText(sums[p]);
    }
}

// The range excludes end and is cut to the existing rows. Unlike in BuildTotalsRow, a negative end
// counts nothing.
int CQoDoc::CountFilledRows(int first, int end)
{
    int n = 0;
    for (int r = qMax(first, 0); r < end && r < m_rows.size(); ++r) {
        if (!IsRowBlank(r))
            ++n;
    }
    return n;
}

// Finds the first run of neighbouring columns that carry no total, number or formula, where the
// label has room. Text, text, number, text gives {0, 1}; the later text column is not joined to
// the run.
QPair<int, int> CQoDoc::GetTotalsLabelSpan()
{
    const auto isLabel = [this](int p) {
        const int m = m_columnMap[p];
        return m_totalMode[m] == 0 && !isNumberColumnType(m_valueType[m]) && m_columnKind[m] == 0;
    };
    int first = -1;
    for (int p = 0; p < m_shownCount; ++p) {
        if (isLabel(p)) {
            first = p;
            break;
        }
    }
    // With no such column the first index lies past the last shown column, which callers must test
    // before using the span.
    if (first < 0)
        return {m_shownCount, m_shownCount - 1};
    int last = first;
    while (last + 1 < m_shownCount && isLabel(last + 1))
        ++last;
    return {first, last};
}

// The arguments play no part: the filled rows of the whole document are counted, whatever range
// the caller has in hand.
QString CQoDoc::GetSummaryText(int, const QStringList&, int)
{
    if (m_rowCountWord.isEmpty() || m_rows.isEmpty())
        return QString();
    const int n = CountFilledRows(0, int(m_rows.size()));
    if (n <= 0)
        return QString();
    return QStringLiteral("（%1%2）").arg(FormatIntPrefixed(n, 0, QString()), m_rowCountWord);
}

// ----------------------------------------------------------------------------- sorting

int CQoDoc::compareRows(int a, int b, const QList<int>& columns, const QList<bool>& descending) const
{
    for (qsizetype k = 0; k < columns.size(); ++k) {
        const int p = columns[k];
        QString x = m_rows[a].value(p);
        QString y = m_rows[b].value(p);
        int order = 0;
        if (IsNumberColumn(p)) {
            x.remove(u',');
            y.remove(u',');
            const double d = StrToDouble(x) - StrToDouble(y);
            // Numbers closer than this count as equal, so the next sort column decides.
            if (qAbs(d) < 0.0000001)
                continue;
            order = d < 0 ? -1 : 1;
        } else {
            if (x == y)
                continue;
            order = CompareAnsiText(x, y);
            if (order == 0)
                continue;
        }
        return descending[k] ? -order : order;
    }
    return 0;
}

void CQoDoc::SortRows(const QString& scheme)
{
    QList<int> parsed;
    QList<bool> parsedDescending;
    ParseSortScheme(scheme, parsed, parsedDescending);
    QList<int> columns;
    QList<bool> descending;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        // Positions outside the shown columns are dropped together with their direction, so that
        // the two lists stay in step.
        if (parsed[i] >= 0 && parsed[i] < m_shownCount) {
            columns << parsed[i];
            descending << parsedDescending[i];
        }
    }
    if (columns.isEmpty()) {
        QoShowMessage(QStringLiteral("没有指定按哪栏排序！"), QoMsgKind::Error);
        return;
    }
    // Numbers compare by value and rows of equal keys keep their order.
    QList<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compareRows(a, b, columns, descending) < 0; });
    // Rows and their flags are rebuilt from the same order, which keeps the error marks with their
    // cells. A row without flags gets an empty string.
    QList<QStringList> rows;
    QStringList flags;
    for (int i : std::as_const(order)) {
        rows << m_rows[i];
        flags << m_rowFlags.value(i);
    }
    m_rows = rows;
    m_rowFlags = flags;
}

// ----------------------------------------------------------------------------- checks

int CQoDoc::ValidateCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_shownCount)
        return 0;
    // The companion is emptied before the check, so a value that fails does not keep the companion
    // of the earlier value.
    const int companion = m_companion.value(column, -1);
    if (companion >= 0)
        m_rows[row][companion].clear();
    QString value = text;
    QString companionValue;
    const int ok = CheckCellValue(row, column, value, companionValue);
    if (row < m_rowFlags.size() && column < m_rowFlags[row].size())
        m_rowFlags[row][column] = ok ? u'0' : u'1';
    // The value is stored even when the check fails; the flag '1' set above marks it, and only a
    // passed check fills the companion.
    m_rows[row][column] = value;
    if (ok && companion >= 0)
        m_rows[row][companion] = companionValue;
    return ok;
}

// Checks the shown cells of the rows that are not blank and returns 1 when none fails. It is not
// read-only: ValidateCell rewrites cells, companions and flags even when show is 0, which only
// silences the messages.
int CQoDoc::CheckCells(int show)
{
    if (show && AllRowsBlank()) {
        QoShowMessage(QStringLiteral("空文档！"), QoMsgKind::Info);
        return 1;
    }
    QString lines;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (IsRowBlank(r))
            continue;
        QStringList failed;
        for (int p = 0; p < m_shownCount; ++p) {
            // Checking goes on after a failure so that the message can list the failing cells
            // together: row 1 failing in columns 0 and 2 reads "2行：1栏、3栏".
            if (!ValidateCell(r, p, m_rows[r].value(p)))
                failed << QStringLiteral("%1栏").arg(p + 1);
        }
        if (!failed.isEmpty())
            lines += QStringLiteral("%1行：%2\n").arg(r + 1).arg(failed.join(QStringLiteral("、")));
    }
    if (lines.isEmpty())
        return 1;
    if (show)
        QoShowMessage(QStringLiteral("下列单元格出错：\n%1").arg(lines), QoMsgKind::Error);
    return 0;
}
