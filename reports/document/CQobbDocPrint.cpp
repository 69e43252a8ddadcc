/*
 * Answers page questions by building a new CQobbPages from the working table and the two
 * print-mode flags on each call, so a result always follows the current table and mode, and no
 * page layout is kept here.
 */
#include "reports/document/CQobbDoc.h"

CQobbPages CQobbDoc::Pages() const
{
    return CQobbPages(Table(), m_rowByRowPrint, m_columnByColumnPrint);
}

QoBbSize CQobbDoc::SumSizes(int fromColumn, int fromRow, int toColumn, int toRow) const
{
    return Pages().SumSizes(fromColumn, fromRow, toColumn, toRow);
}

bool CQobbDoc::GetBodyRange(QoBbRect& range) const
{
    return Pages().GetBodyRange(range);
}

bool CQobbDoc::GetPrintableArea(int scale, QoBbSize& size) const
{
    return Pages().GetPrintableArea(scale, size);
}

QoBbPageCount CQobbDoc::CountPages(int scale) const
{
    return Pages().CountPages(scale);
}

QoBbRect CQobbDoc::GetPageRange(int pageAcross, int pageDown) const
{
    return Pages().GetPageRange(pageAcross, pageDown);
}
