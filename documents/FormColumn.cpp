/*
 * Keeps the settings of a table document's column in one text of six parts and gives typed access
 * to them. SplitSpec takes the text apart, and GetPart and SetPart work through it, so the flag
 * digits, GetProperties and SetProperties rest on the same split. Nothing is cached: each read
 * splits the stored text again, and each write joins it and stores it before the next one. The row
 * itself and its database columns come from the table class, which also numbers the rows.
 */
#include "documents/FormColumn.h"

#include "foundation/util/NumberText.h"

namespace {

// Indexed by part number. The flag digits have no entry here because their defaults depend on the
// value type; defaultDigits gives those.
const QString kPartDefaults[6] = {QString(), QStringLiteral("STRING"), QStringLiteral("LEFT"), QString(), QString(),
                                  QString()};

// Where the first of the words, each behind a "/", stands; -1 when none does. The words are
// tried in their order, not by position.
qsizetype findFirstWord(const QString& text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        const qsizetype at = text.indexOf(u'/' + QString::fromLatin1(word));
        if (at >= 0)
            return at;
    }
    return -1;
}

void takeField(QString& rest, QString& part)
{
    // The slash is dropped with the field. A field without one is the last and empties the rest,
    // which ends the loop in SplitSpec.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        part = rest;
        rest.clear();
    } else {
        part = rest.left(slash);
        rest = rest.mid(slash + 1);
    }
}

QString defaultDigits(bool number)
{
    // In the order abbreviate, wrap mode, total mode, kind; a text column differs from a number
    // column in the first digit alone.
    return number ? QStringLiteral("0210") : QStringLiteral("1210");
}

} // namespace

int CQoFormFormulaTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    // Each Pos comes from the enum by which CQoFormFormula reads its values, so the enum and this
    // list must change together.
    columns << Col::Int(QStringLiteral("nCol"), QStringLiteral("栏序")).Key().Pos(CQoFormFormula::ColNumber)
            << Col::Int(QStringLiteral("nType"), QStringLiteral("栏标识值和显示否")).Pos(CQoFormFormula::ColType)
            << Col::Int(QStringLiteral("nFact"), QStringLiteral("显示宽度和字段长度")).Pos(CQoFormFormula::ColFact)
            << Col::Int(QStringLiteral("nLess"), QStringLiteral("小数精度")).ListWidth(80).Pos(CQoFormFormula::ColLess)
            << Col::Int(QStringLiteral("nMore"), QStringLiteral("小数显示位数")).ListWidth(80).Pos(CQoFormFormula::ColMore)
            << Col::Text(QStringLiteral("sFormula"), QStringLiteral("栏名公式和属性"), 200)
                   .Default(QString())
                   .Pos(CQoFormFormula::ColFormula);
    return int(columns.size());
}

QString CQoFormFormulaTable::GetCaption(int) const
{
    return QStringLiteral("栏属性");
}

QString CQoFormFormulaTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field == QStringLiteral("nType"))
        return QStringLiteral("100×显示否＋栏标识值");
    if (column.field == QStringLiteral("nFact"))
        return QStringLiteral("100×显示宽度＋字段长度(％)");
    if (column.field == QStringLiteral("sFormula"))
        return QStringLiteral("栏名/栏值类型/水平对齐方式/简省否、换行模式、栏合计模式、栏类型/放缩倍数/栏公式");
    return CQoFormTable::GetColumnUseText(db, nTab, column);
}

void CQoFormFormulaTable::NumberRows(QList<CQords>& rows) const
{
    // nCol is a key column and sorts the rows, so numbering by list position keeps it unique after
    // inserts and removals.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].GetLong(CQoFormFormula::ColNumber) = int(i);
}

CQoFormFormula::CQoFormFormula() : CQoForm(QoTableClassOf<CQoFormFormulaTable>()) { }

void CQoFormFormula::Set(int nType, int nFact, int nLess, int nMore, const QString& sFormula)
{
    GetLong(ColType) = nType;
    GetLong(ColFact) = nFact;
    GetLong(ColLess) = nLess;
    GetLong(ColMore) = nMore;
    GetStr(ColFormula) = sFormula;
}

void CQoFormFormula::SplitSpec(const QString& text, QString parts[6])
{
    for (int i = 0; i < 6; ++i)
        parts[i].clear();
    if (text.isEmpty())
        return;
    QString rest;
    int next = 0;
    // "A/B/NUMBER/RIGHT//0/x/y" has "/NUMBER" at 3: the name is "A/B", the type "NUMBER", the
    // alignment "RIGHT", the digits empty, the scale "0" and the formula "x/y".
    qsizetype at = findFirstWord(text, {"STRING", "NUMBER", "MDBSTRING"});
    if (at >= 0) {
        parts[0] = text.left(at);
        rest = text.mid(at + 1);
        takeField(rest, parts[1]);
        next = 2;
    } else if ((at = findFirstWord(text, {"LEFT", "RIGHT", "MID"})) >= 0) {
        // A value type of its own kind ("CLASSNOSTRING", "TEXT") stands before the alignment.
        const QString before = text.left(at);
        const qsizetype slash = before.lastIndexOf(u'/');
        if (slash < 0) {
            parts[0] = before;
        } else {
            parts[0] = before.left(slash);
            parts[1] = before.mid(slash + 1);
        }
        rest = text.mid(at + 1);
        next = 2;
    } else {
        rest = text;
    }
    // Stops before part 5, so whatever is left, slashes included, is the formula.
    while (!rest.isEmpty() && next < 5)
        takeField(rest, parts[next++]);
    parts[5] = rest;
}

QString CQoFormFormula::GetPart(int k) const
{
    if (k < 0 || k > 5)
        return QString();
    QString parts[6];
    SplitSpec(Spec(), parts);
    return parts[k].isEmpty() ? kPartDefaults[k] : parts[k];
}

void CQoFormFormula::SetPart(int k, const QString& value)
{
    if (k < 0 || k > 5)
        return;
    QString parts[6];
    SplitSpec(Spec(), parts);
    // The type and alignment words must stand in the stored text, since the next split finds the
    // parts by searching for them.
    for (int i = 0; i < 6; ++i) {
        if (parts[i].isEmpty())
            parts[i] = kPartDefaults[i];
    }
    parts[k] = value.isEmpty() ? kPartDefaults[k] : value;
    // Joined from the back, a slash is written once something follows it. Name "A" with scale "2"
    // gives "A/STRING/LEFT//2"; with no scale it ends at "LEFT".
    QString joined = parts[5];
    for (int i = 4; i >= 0; --i) {
        if (!joined.isEmpty())
            joined.prepend(u'/');
        joined.prepend(parts[i]);
    }
    SetSpecText(joined);
}

QString CQoFormFormula::GetFormulaNoComment() const
{
    const QString formula = GetFormula();
    const qsizetype comment = formula.indexOf(QStringLiteral("//"));
    return comment < 0 ? formula : formula.left(comment);
}

int CQoFormFormula::GetFlag(int i) const
{
    if (i < 0 || i > 3)
        return 0;
    const bool number = IsNumber();
    if (i == 0 && number)
        return 0;
    const QString defaults = defaultDigits(number);
    // Stored digits belong to the right end: "20" in a number column reads as "  20", so total
    // mode is 2 and kind 0, while the blanks take their defaults.
    const QString digits = GetPart(3).rightJustified(defaults.size(), u' ');
    const QChar c = digits.at(i);
    return c == u' ' ? defaults.at(i).unicode() - u'0' : c.unicode() - u'0';
}

void CQoFormFormula::SetFlag(int i, int digit)
{
    if (i < 0 || i > 3 || digit < 0 || digit > 9)
        return;
    const QString defaults = defaultDigits(IsNumber());
    QString digits = GetPart(3).rightJustified(defaults.size(), u' ');
    digits[i] = QChar(u'0' + digit);
    // Leading defaults are left out, so a column stores only the digits that say something.
    qsizetype start = 0;
    // In a text column without digits, setting total mode 0 gives "  0 ". The two leading blanks
    // are skipped, the last blank becomes its default, and "00" is stored. If every digit is a
    // default, nothing is stored.
    while (start < digits.size() && start < defaults.size()
           && (digits.at(start) == u' ' || digits.at(start) == defaults.at(start)))
        ++start;
    QString stored = digits.mid(start);
    for (qsizetype p = start; p < digits.size() && p < defaults.size(); ++p) {
        if (stored.at(p - start) == u' ')
            stored[p - start] = defaults.at(p);
    }
    SetPart(3, stored);
}

int CQoFormFormula::FlagDigit(int position, int value)
{
    if (position < 0 || position > 3)
        return -1;
    if (value < 0)
        return GetFlag(position);
    SetFlag(position, value);
    return -1;
}

QoColumnSpec CQoFormFormula::GetProperties() const
{
    QoColumnSpec spec;
    spec.name = GetPart(0);
    spec.valueType = GetPart(1);
    spec.alignment = NormalizeAlignment(GetPart(2));
    spec.kind = GetFlag(3);
    spec.scale = StrToInt(GetPart(4));
    spec.formula = GetPart(5);
    // Text columns have no total, and mode 2 counts for kind 2 alone: a total digit of 2 with kind
    // 0 is reported as 1.
    if (!IsNumber())
        spec.totalMode = 0;
    else if (spec.kind == 2)
        spec.totalMode = GetFlag(2);
    else
        spec.totalMode = GetFlag(2) != 0 ? 1 : 0;
    spec.wrapMode = GetFlag(1);
    spec.abbreviate = GetFlag(0);
    return spec;
}

void CQoFormFormula::SetProperties(const QoColumnSpec& spec)
{
    // Each call splits the text the one before has stored. Writing back what GetProperties gave
    // stores the effective total mode, which may differ from the digit that was there.
    SetPart(0, spec.name);
    SetPart(1, spec.valueType);
    SetPart(2, NormalizeAlignment(spec.alignment));
    SetFlag(3, spec.kind);
    SetPart(4, QString::number(spec.scale));
    SetPart(5, spec.formula);
    SetFlag(2, spec.totalMode);
    SetFlag(1, spec.wrapMode);
    SetFlag(0, spec.abbreviate ? 1 : 0);
}

QString NormalizeAlignment(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper == QStringLiteral("RIGHT") || upper == QStringLiteral("MID"))
        return upper;
    return QStringLiteral("LEFT");
}

int AddFormColumn(QList<CQoFormFormula>& list, int nType, int nFact, int nLess, int nMore, const QString& sFormula)
{
    CQoFormFormula column;
    column.Set(nType, nFact, nLess, nMore, sFormula);
    list << column;
    return int(list.size());
}

int InsertFormColumn(QList<CQoFormFormula>& list, int index, int nType, int nFact, const QString& sFormula)
{
    CQoFormFormula column;
    column.Set(nType, nFact, 0, 0, sFormula);
    // An index below 0 inserts at the front, one past the end appends.
    list.insert(qBound(qsizetype(0), qsizetype(index), list.size()), column);
    return int(list.size());
}

int ShownColumnCount(const QList<CQoFormFormula>& list)
{
    int n = 0;
    for (const CQoFormFormula& column : list) {
        if (column.IsShown())
            ++n;
    }
    return n;
}
