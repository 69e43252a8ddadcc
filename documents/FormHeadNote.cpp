/*
 * Describes the stored columns of a template's header and footer fields and fills records with
 * their values. The record's constructor binds it to the table class, whose column descriptions
 * fix the position of each value, and the setter and getters then reach the values by those same
 * positions. AddFormHeadNote only appends to a list in memory.
 */
#include "documents/FormHeadNote.h"

int CQoFormHeadNoteTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    // Each Pos must stay in step with the enum of CQoFormHeadNote, because Set and the getters
    // index by it.
    columns << Col::Text(QStringLiteral("sNote"), QStringLiteral("域名"), 20)
                   .Default(QString())
                   .ListWidth(100)
                   .Pos(CQoFormHeadNote::ColNote)
            << Col::Text(QStringLiteral("sWords"), QStringLiteral("域内容"), 200)
                   .Default(QString())
                   .ListWidth(100)
                   .Pos(CQoFormHeadNote::ColWords)
            << Col::Int(QStringLiteral("bIsTail"), QStringLiteral("是表尾吗")).Key().ListWidth(80).Pos(CQoFormHeadNote::ColTail)
            << Col::Int(QStringLiteral("nRow"), QStringLiteral("行次")).Key().ListWidth(80).Pos(CQoFormHeadNote::ColRow)
            << Col::Int(QStringLiteral("nColPecent"), QStringLiteral("编辑框长度和横坐标")).Pos(CQoFormHeadNote::ColPercent)
            << Col::Int(QStringLiteral("bIsUse"), QStringLiteral("压缩字宽和套打")).Pos(CQoFormHeadNote::ColUse)
            << Col::Int(QStringLiteral("bIsSystem"), QStringLiteral("可编辑吗")).ListWidth(80).Pos(CQoFormHeadNote::ColSystem);
    return int(columns.size());
}

QString CQoFormHeadNoteTable::GetCaption(int) const
{
    return QStringLiteral("表头尾属性");
}

QString CQoFormHeadNoteTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field == QStringLiteral("bIsTail"))
        return QStringLiteral("0 表头，1 表尾");
    // Example: 2035 is an edit length of 20 at 35 percent. EditLength divides by 100 and Position
    // takes the remainder, so a position stays within 0 to 99.
    if (column.field == QStringLiteral("nColPecent"))
        return QStringLiteral("100×编辑框长度＋横坐标(％)");
    // Two yes/no values in one number: 10 is narrowed characters only, 1 is overlay printing only,
    // 11 is both.
    if (column.field == QStringLiteral("bIsUse"))
        return QStringLiteral("10×压缩字宽吗＋套打吗");
    return CQoFormTable::GetColumnUseText(db, nTab, column);
}

CQoFormHeadNote::CQoFormHeadNote() : CQoForm(QoTableClassOf<CQoFormHeadNoteTable>()) { }

// Takes nColPecent and bIsUse already packed and leaves the key columns alone.
void CQoFormHeadNote::Set(int bIsTail, int nRow, int nColPecent, int bIsUse, int bIsSystem, const QString& sNote,
                          const QString& sWords)
{
    GetLong(ColTail) = bIsTail;
    GetLong(ColRow) = nRow;
    GetLong(ColPercent) = nColPecent;
    GetLong(ColUse) = bIsUse;
    GetLong(ColSystem) = bIsSystem;
    GetStr(ColNote) = sNote;
    GetStr(ColWords) = sWords;
}

int AddFormHeadNote(QList<CQoFormHeadNote>& list, int bIsTail, int nRow, int nColPecent, int bIsUse, int bIsSystem,
                    const QString& sNote, const QString& sWords)
{
    CQoFormHeadNote field;
    field.Set(bIsTail, nRow, nColPecent, bIsUse, bIsSystem, sNote, sWords);
    list << field;
    // The new size, so the added field sits at the result minus 1.
    return int(list.size());
}
