/*
 * Turns the archive's conditions between a list of texts and a struct, and works out numbering,
 * names and column widths for the archived books. The texts are positional: reading and writing
 * must agree on the same ten places, 0 to 9. The functions share no state; each result depends on
 * its arguments alone.
 */
#include "books/archive/ArchiveLayout.h"

#include "foundation/util/NumberText.h"

QStringList DefaultArchiveConditionTexts(const QString& closedPeriod)
{
    QStringList c(kCwArchiveConditionCount, QString());
    // A period ending in 00 has no closed month in its year, so the year before is taken: 202300
    // gives 2022, 202305 gives 2023.
    c[0] = closedPeriod.mid(4, 2) == QLatin1String("00") ? QString::number(StrToInt(closedPeriod.left(4)) - 1)
                                                         : closedPeriod.left(4);
    c[7] = QStringLiteral("A");
    c[8] = QStringLiteral(".4");
    return c;
}

// The list needs at least ten entries, since at() doesn't allow for a short one. Blank operator
// columns and the general and detail kinds count as 1, the auxiliary kind and attachments as 0.
CwArchiveConditions ReadArchiveConditions(const QStringList& c)
{
    CwArchiveConditions out;
    out.year = c.at(0);
    for (int k = 0; k < 3; ++k)
        out.operatorColumns[k] = c.at(1 + k).isEmpty() ? 1 : StrToInt(c.at(1 + k));
    out.kinds[CwArchiveGeneral] = c.at(4).isEmpty() ? 1 : StrToInt(c.at(4));
    out.kinds[CwArchiveDetail] = c.at(5).isEmpty() ? 1 : StrToInt(c.at(5));
    out.kinds[CwArchiveAuxiliary] = c.at(6).isEmpty() ? 0 : StrToInt(c.at(6));
    out.currentItem = c.at(7);
    out.spacing = StrToDouble(c.at(8));
    out.attachmentsColumn = c.at(9).isEmpty() ? 0 : StrToInt(c.at(9));
    return out;
}

QStringList ArchiveConditionTexts(const CwArchiveConditions& conditions)
{
    QStringList c(kCwArchiveConditionCount, QString());
    c[0] = conditions.year;
    for (int k = 0; k < 3; ++k)
        c[1 + k] = QString::number(conditions.operatorColumns[k]);
    for (int k = 0; k < 3; ++k)
        c[4 + k] = QString::number(conditions.kinds[k]);
    c[7] = conditions.currentItem;
    c[8] = QString::asprintf("%lf", conditions.spacing);
    c[9] = QString::number(conditions.attachmentsColumn);
    return c;
}

int ArchiveIndexPageCount(int books, int rows)
{
    // Two books share a row, and both divisions round up: 5 books take 3 rows, which at 2 rows a
    // page make 2 pages.
    return books <= 0 || rows <= 0 ? 0 : ((books + 1) / 2 - 1) / rows + 1;
}

QString ArchiveItemNumber(int item, int books)
{
    // The width comes from books + 2, so 8 books already give two digits.
    return ZeroPadInt(item, int(QString::number(books + 2).size()));
}

QString ArchiveBookKindName(int kind)
{
    switch (kind) {
    case CwArchiveGeneral: return QStringLiteral("总账");
    case CwArchiveDetail: return QStringLiteral("明细账");
    case CwArchiveAuxiliary: return QStringLiteral("辅助账");
    default: return QString();
    }
}

QString ArchiveBookName(const CwArchiveKinds& kinds, bool cashier)
{
    QStringList names;
    for (int k = 0; k < 3; ++k) {
        if (kinds[k])
            names << ArchiveBookKindName(k);
    }
    const QString name = names.join(QStringLiteral("、"));
    return cashier ? QStringLiteral("出纳账备查账（%1）").arg(name) : name;
}

void ArchiveColumnWidths(int bits, bool cashier, bool attachmentsColumn, const int operatorColumns[3],
                         int w[kCwArchiveWidths])
{
    const bool quantity = bits & CwLayoutQuantity;
    const bool foreign = bits & CwLayoutForeign;
    static const int table[3][kCwArchiveWidths] = {
        {3, 6, 8, 0, 0, 0, 14, 3, 3, 4},
        {2, 3, 4, 0, 6, 7, 10, 0, 0, 0},
        {2, 3, 4, 0, 5, 5, 7, 0, 0, 0},
    };
    // Quantity alone and foreign alone use the same middle row; both together use the last.
    const int format = int(quantity) + int(foreign);
    for (int k = 0; k < kCwArchiveWidths; ++k)
        w[k] = table[format][k];
    // Must come before the sum, so that the freed width goes to the summary.
    if (!cashier)
        w[CwArchiveWidthBill] = 0;
    int used = 2 * w[CwArchiveWidthDay] + w[CwArchiveWidthVoucher] + w[CwArchiveWidthBill] + 3 * w[CwArchiveWidthAmount]
        + w[CwArchiveWidthDirection]
        + (quantity && foreign ? 6 : 3) * (w[CwArchiveWidthQuantity] + w[CwArchiveWidthPrice]);
    if (attachmentsColumn)
        used += w[CwArchiveWidthAttachments];
    for (int k = 0; k < 3; ++k)
        used += operatorColumns[k] ? w[CwArchiveWidthOperator] : 0;
    // The summary takes what is left of 100. Attachment and operator widths stay set in w even
    // when not counted here.
    w[CwArchiveWidthSummary] = 100 - used;
}
