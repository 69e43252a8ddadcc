#include "documents/FormHeadNote.h"


namespace {

CQoDbCol intColumn(const QString& field, const QString& caption, bool key, int listWidth)
{
    return CQoDbCol(field, caption, QoTypeInteger, 0, 0, 0, CQov(), key, false, QoKindNormal, listWidth);
}

} // namespace

int CQoFormHeadNoteTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    columns << CQoDbCol(QStringLiteral("sNote"), QStringLiteral("域名"), QoTypeWChar, 20, 0, 0, CQov(QString()), false,
                        false, QoKindNormal, 100)
            << CQoDbCol(QStringLiteral("sWords"), QStringLiteral("域内容"), QoTypeWChar, 200, 0, 0, CQov(QString()),
                        false, false, QoKindNormal, 100)
            << intColumn(QStringLiteral("bIsTail"), QStringLiteral("是表尾吗"), true, 80)
            << intColumn(QStringLiteral("nRow"), QStringLiteral("行次"), true, 80)
            << intColumn(QStringLiteral("nColPecent"), QStringLiteral("编辑框长度和横坐标"), false, -1)
            << intColumn(QStringLiteral("bIsUse"), QStringLiteral("压缩字宽和套打"), false, -1)
            << intColumn(QStringLiteral("bIsSystem"), QStringLiteral("可编辑吗"), false, 80);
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
    if (column.field == QStringLiteral("nColPecent"))
        return QStringLiteral("100×编辑框长度＋横坐标(％)");
    if (column.field == QStringLiteral("bIsUse"))
        return QStringLiteral("10×压缩字宽吗＋套打吗");
    return CQoFormTable::GetColumnUseText(db, nTab, column);
}

CQoFormHeadNote::CQoFormHeadNote() : CQoForm(QoTableClassOf<CQoFormHeadNoteTable>()) { }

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
    return int(list.size());
}
