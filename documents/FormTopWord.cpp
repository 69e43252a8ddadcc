/*
 * Maintains the rectangles of a column header: it wraps long texts, inserts header rows and checks
 * that the blocks fill the header grid. WrapTopWords may add rows through InsertHeaderRow and
 * returns the resulting row count, so a later CheckTopWords has to be given that count and not the
 * earlier one. Both corners of a block are inclusive, which is why widths are computed as Col2 -
 * Col1 + 1.
 */
#include "documents/FormTopWord.h"

#include <QList>

namespace {

// A backslash counts as a break because WrapTopWords inserts one, so a text it has split is not
// split again on the next call.
bool hasLineBreak(const QString& text)
{
    return text.contains(u'\\') || text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

int CQoFormTopWordTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    // The positions are the enum values the accessors index by, so enum and column list have to
    // change together.
    columns << Col::Int(QStringLiteral("nCol1"), QStringLiteral("块起始栏")).ListWidth(80).Pos(CQoFormTopWord::ColCol1)
            << Col::Int(QStringLiteral("nRow1"), QStringLiteral("块起始行")).ListWidth(80).Pos(CQoFormTopWord::ColRow1)
            << Col::Int(QStringLiteral("nCol2"), QStringLiteral("块终止栏")).ListWidth(80).Pos(CQoFormTopWord::ColCol2)
            << Col::Int(QStringLiteral("nRow2"), QStringLiteral("块终止行")).ListWidth(80).Pos(CQoFormTopWord::ColRow2)
            << Col::Text(QStringLiteral("sWords"), QStringLiteral("块文字"), 100)
                   .Default(QString())
                   .ListWidth(150)
                   .Pos(CQoFormTopWord::ColWords);
    return int(columns.size());
}

QString CQoFormTopWordTable::GetCaption(int) const
{
    return QStringLiteral("栏头属性");
}

CQoFormTopWord::CQoFormTopWord() : CQoForm(QoTableClassOf<CQoFormTopWordTable>()) { }

void CQoFormTopWord::Set(int nCol1, int nRow1, int nCol2, int nRow2, const QString& sWords)
{
    SetRect(nCol1, nRow1, nCol2, nRow2);
    SetWords(sWords);
}

void CQoFormTopWord::SetRect(int nCol1, int nRow1, int nCol2, int nRow2)
{
    GetLong(ColCol1) = nCol1;
    GetLong(ColRow1) = nRow1;
    GetLong(ColCol2) = nCol2;
    GetLong(ColRow2) = nRow2;
}

QRect CQoFormTopWord::GetRect() const
{
    // The constructor from two points treats both corners as inside: columns 2 to 4 give a width
    // of 3.
    return QRect(QPoint(Col1(), Row1()), QPoint(Col2(), Row2()));
}

int MaxHeaderRow(const QList<CQoFormTopWord>& list)
{
    int rows = 0;
    for (const CQoFormTopWord& block : list)
        rows = qMax(rows, block.Row2());
    return rows;
}

void InsertHeaderRow(QList<CQoFormTopWord>& list, int r)
{
    for (CQoFormTopWord& block : list) {
        // The two tests differ on purpose: a block starting at r keeps its top and only grows.
        // With r = 1, rows 1-1 become 1-2, 1-2 become 1-3 and 2-2 become 3-3.
        if (block.Row1() > r)
            block.GetLong(CQoFormTopWord::ColRow1) += 1;
        if (block.Row2() >= r)
            block.GetLong(CQoFormTopWord::ColRow2) += 1;
    }
}

int WrapTopWords(QList<CQoFormTopWord>& list)
{
    int rows = MaxHeaderRow(list);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString text = list[i].Words();
        if (hasLineBreak(text))
            continue;
        // Two columns hold 14 characters. A text of 15 is cut after 7, leaving 7 and 8 on its
        // lines; only one break is made, however long the text.
        if (text.size() <= 7 * (list[i].Col2() - list[i].Col1() + 1))
            continue;
        const qsizetype half = text.size() / 2;
        list[i].SetWords(text.left(half) + u'\\' + text.mid(half));
        // The inserted row also stretches the other one-row blocks of this row, so a neighbour
        // wrapped later already spans two rows and adds none.
        if (list[i].Row1() == list[i].Row2()) {
            InsertHeaderRow(list, list[i].Row1());
            ++rows;
        }
    }
    return rows;
}

// Bounds are checked for all blocks before coverage, so the cell scan deals only with blocks
// inside the grid.
int CheckTopWords(int columns, int rows, const QList<CQoFormTopWord>& list, QString* message)
{
    if (message)
        message->clear();
    for (const CQoFormTopWord& b : list) {
        const bool inside = b.Col1() >= 1 && b.Col2() >= b.Col1() && b.Col2() <= columns && b.Row1() >= 1
            && b.Row2() >= b.Row1() && b.Row2() <= rows;
        if (!inside) {
            if (message) {
                *message = QStringLiteral("栏头“%1”所在矩形：%2栏%3行～%4栏%5行超界！")
                               .arg(b.Words())
                               .arg(b.Col1())
                               .arg(b.Row1())
                               .arg(b.Col2())
                               .arg(b.Row2());
            }
            return 0;
        }
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            int covering = 0;
            for (const CQoFormTopWord& b : list) {
                if (c >= b.Col1() && c <= b.Col2() && r >= b.Row1() && r <= b.Row2())
                    ++covering;
            }
            // Zero means a gap and more than one an overlap. In a header of two columns and one
            // row, blocks over columns 1-1 and 1-2 cover cell 1 twice and fail.
            if (covering == 1)
                continue;
            if (message) {
                *message = QStringLiteral("栏头：%1栏%2行处，").arg(c).arg(r)
                    + (covering > 1 ? QStringLiteral("重复设置！") : QStringLiteral("未被设置！"));
            }
            return 0;
        }
    }
    return 1;
}

QPair<int, int> TopWordsExtent(const QList<CQoFormTopWord>& list)
{
    int right = -1;
    int bottom = -1;
    for (const CQoFormTopWord& b : list) {
        right = qMax(right, b.Col2());
        bottom = qMax(bottom, b.Row2());
    }
    return {right, bottom};
}
