/*
 * Defines the table that keeps the body and note of an indicator document as bytes, apart from the
 * book's rows, and the record that carries them. A text shares its document's unit, month and
 * number, which is how CYsZb::LoadDocument finds it again.
 */
#include "budget/CYsZbText.h"

#include "budget/CYsZb.h"

int CYsZbTextTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("TT"), QStringLiteral("会计月"), 6)
                   .Key()
                   .Kind(QoKindMonth)
                   .Pos(CYsZbText::ColMonth)
            << Col::Text(QStringLiteral("DH"), QStringLiteral("单据号"), 22).Key().Pos(CYsZbText::ColDocument)
            << Col::Bytes(QStringLiteral("TXT"), QStringLiteral("正文")).Pos(CYsZbText::ColText)
            << Col::Bytes(QStringLiteral("NT"), QStringLiteral("附注")).Pos(CYsZbText::ColNote);
    return int(columns.size());
}

QString CYsZbTextTable::GetCaption(int) const
{
    return QStringLiteral("指标文件内容");
}

QString CYsZbTextTable::GetOrderBy(int nTab) const
{
    // Borrows the indicator book's order, so texts list in the same sequence as their documents.
    return QoTableClassOf<CYsZbTable>().GetOrderBy(nTab);
}

int CYsZbTextTable::GetTypeNo(int) const
{
    return QoModuleBudget;
}

int CYsZbTextTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    relations.clear();
    // Month and number together refer to the indicator book, because a number alone can recur in
    // another year.
    CFieldRalate document(CCwBill::GetBookTableName(false, QoLedgerBook4, 0), QStringLiteral("TT,DH"));
    document.keyColumns = {{QStringLiteral("TT"), QStringLiteral("TT")}, {QStringLiteral("DH"), QStringLiteral("DH")}};
    relations << document;
    QList<CFieldRalate> own;
    CQoList::GetFieldRelations(db, nTab, own);
    relations += own;
    return int(relations.size());
}

CYsZbText::CYsZbText()
    : CQords(QoTableClassOf<CYsZbTextTable>())
{
    InitSchema();
}

CYsZbText::CYsZbText(const CYsZb& header)
    : CYsZbText()
{
    SetUnit(header.GetUnit());
    GetStr(ColMonth) = header.GetStr(CCwBill::ColMonth);
    GetStr(ColDocument) = header.GetStr(CCwBill::ColDocument);
    // The header holds both texts as strings and they become bytes here; LoadDocument turns them
    // back with ToString.
    GetBinary(ColText) = header.GetStr(CYsZb::ColText);
    GetBinary(ColNote) = header.GetStr(CYsZb::ColNote);
}
