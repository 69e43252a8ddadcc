/*
 * Splits and rebuilds the combined text of a report cell, and sets up, copies and bulk-edits the
 * table that holds these texts. The free functions work on one string, cut at the part separator,
 * with format codes found or stripped through TakeVisibleText. The two array methods run them over
 * the cells in row-major order, so a list read from one part fits a write to a table with the same
 * cell count.
 */
#include "reports/model/CQobb.h"

#include "foundation/util/NumberText.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/VisibleText.h"

namespace {

// The grey of the grid lines a new report shows.
constexpr quint32 kGridGrey = 0xC0C0C0;

} // namespace

QString GetVisibleText(const QString& text)
{
    QString visible = text;
    // The raw length is an upper bound for the number of visible characters, so asking for that
    // many takes the whole text.
    int count = int(text.size());
    TakeVisibleText(visible, count);
    return visible;
}

QString GetLeadingCodes(const QString& text)
{
    QString rest = text;
    // Asking for zero visible characters stops the call behind the leading codes, and its result
    // serves as their length.
    int none = 0;
    return text.left(TakeVisibleText(rest, none));
}

QString GetCellPart(const QString& text, int part, bool keepCodes)
{
    const QStringList parts = text.split(kBbPartSeparator);
    const QString master = parts.first();
    const QString wanted = part < parts.size() ? parts.at(part) : QString();
    if (part <= 0)
        return keepCodes ? master : GetVisibleText(master);
    if (wanted.isEmpty())
        return keepCodes ? master : GetVisibleText(master);
    return keepCodes ? GetLeadingCodes(master) + wanted : wanted;
}

QString GetCellPartVisible(const QString& text, int part)
{
    // Unlike GetCellPart, a missing part does not fall back to the master text.
    if (CountDelimitedFields(text, kBbPartSeparator) <= part)
        return QString();
    return GetVisibleText(GetDelimitedField(text, part, kBbPartSeparator));
}

void SetCellPart(QString& text, const QString& value, int part)
{
    QString newValue = value;
    QStringList parts = text.split(kBbPartSeparator);
    if (part == 0 || part == 3) {
        // A master text of commas only is a placeholder: the cell still takes a value.
        const bool hasMaster = !GetVisibleText(parts.first()).remove(u',').isEmpty();
        if (hasMaster && part == 3)
            newValue.clear();
        else if (hasMaster && part == 0 && parts.size() > 3)
            parts.removeLast();
    }
    if (part != 0)
        newValue = GetVisibleText(newValue);
    // Rebuilds the text around the new part and pads any gap: a master of "," given "5" as part 3
    // becomes ",", three separators and "5", while a master of "A" ends after the three
    // separators.
    QString out;
    for (int i = 0; i < part; ++i)
        out += (i < parts.size() ? parts.at(i) : QString()) + kBbPartSeparator;
    out += newValue;
    for (int i = part + 1; i < parts.size(); ++i)
        out += kBbPartSeparator + parts.at(i);
    text = out;
}

QString ReplaceVisibleText(const QString& text, const QString& newText)
{
    return GetLeadingCodes(text) + newText;
}

QString ReportNumberText(const CQobb& table, int cell, double value)
{
    const QoBbPair format = table.numFormats.value(cell, QoBbPair{0, 6});
    return FormatNumberPrefixed(0, format.first, format.second, false, QString(), value).remove(u',');
}

CQobb::CQobb()
{
    sNa = QStringLiteral("11");
    sCopyRight = QStringLiteral("Qobb-> 1.0");
    rectBound = {200, 250, 200, 200};
    nScrFact = 100;
    nLpFact = 100;
    rectStatic = {1, 2, 1, 1};
    sizePaper = {2100, 2970};
    // Point grids are one larger than the cell grid each way, so 0 × 0 cells still have one point
    // to fill.
    lineStyles.insert(0, QoBbPair{1, 1});
    lineColors.insert(0, QoBbColorPair{kGridGrey, kGridGrey});
}

CQobb::CQobb(const CQobb& other)
{
    CopyFrom(other);
}

// Copies member by member: a new member stays out of copies, including those of the copy
// constructor, until it is listed here.
void CQobb::CopyFrom(const CQobb& other)
{
    sMasterName = other.sMasterName;
    sSubName = other.sSubName;
    srptNo = other.srptNo;
    sScript = other.sScript;
    sNa = other.sNa;
    sCopyRight = other.sCopyRight;
    sWritePsd = other.sWritePsd;
    sReadPsd = other.sReadPsd;
    nColNum = other.nColNum;
    nRowNum = other.nRowNum;
    cellTexts = other.cellTexts;
    aligns = other.aligns;
    blockStarts = other.blockStarts;
    blockEnds = other.blockEnds;
    bkColors = other.bkColors;
    lineStyles = other.lineStyles;
    lineColors = other.lineColors;
    colWidths = other.colWidths;
    rowHeights = other.rowHeights;
    nLpFact = other.nLpFact;
    nScrFact = other.nScrFact;
    edit = other.edit;
    rectBound = other.rectBound;
    rectStatic = other.rectStatic;
    sizePaper = other.sizePaper;
    colBreaks = other.colBreaks;
    rowBreaks = other.rowBreaks;
    bIsRowFirst = other.bIsRowFirst;
    numFormats = other.numFormats;
}

void CQobb::GetCellPartArray(QStringList& out, int part) const
{
    const int count = CellCount();
    if (count < 0)
        return;
    out.clear();
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out << GetCellPartVisible(cellTexts.value(i), part);
}

void CQobb::SetCellPartArray(const QStringList& values, int part)
{
    const int count = CellCount();
    // A cellTexts list shorter than the grid is refused too, because the loop below indexes it
    // directly; reading tolerates one.
    if (values.size() != count || cellTexts.size() < count)
        return;
    for (int i = 0; i < count; ++i) {
        QString& cell = cellTexts[i];
        SetCellPart(cell, part == 0 ? ReplaceVisibleText(cell, values.at(i)) : values.at(i), part);
    }
}
