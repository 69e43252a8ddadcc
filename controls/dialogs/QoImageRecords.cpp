/*
 * Describes the picture rows of a coded object and reads, deletes and inserts them through
 * CQordsSql. Loading and deleting share one condition on the owner's code, so they reach the same
 * rows. Saving only inserts, so replacing a set means deleting first, then saving.
 */
#include "controls/dialogs/QoImageRecords.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"

int CQoImageTable::GetColumns(CQoDbColArray& columns) const
{
    // The base is called first; the positions given here must match the CQoImage column enum,
    // because records are read and written by those indexes.
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("对象代码"), 30).Key().Kind(QoKindCode).ListWidth(100).Pos(
                   CQoImage::ColCode)
            << Col::Int(QStringLiteral("RN"), QStringLiteral("图片序号")).ListWidth(40).Align(2).Pos(CQoImage::ColNumber)
            << Col::Text(QStringLiteral("EXT"), QStringLiteral("图片格式"), 10).ListWidth(80).Pos(CQoImage::ColExtension)
            << Col::Bytes(QStringLiteral("ChImage"), QStringLiteral("图片")).ListWidth(80).Pos(CQoImage::ColPicture);
    return int(columns.size());
}

QString CQoImageTable::GetCaption(int) const
{
    return QStringLiteral("图片");
}

CQoImage::CQoImage()
    : CQords(QoTableClassOf<CQoImageTable>())
{
}

CQoImage::CQoImage(const CQoTableClass& tableClass)
    : CQords(tableClass)
{
}

QString CQoImage::GetPictureWhere(const QString&, const QString& code) const
{
    return QStringLiteral("Where KNO=") + QuoteText(code);
}

int CQoImage::LoadPictures(CQodbs* db, const QString& unit, const QString& code, QList<CQoBlobItem>& out)
{
    // Cleared before the query, so a failed read leaves the list empty rather than holding an
    // earlier object's pictures.
    out.clear();
    QList<CQords> rows;
    if (CQordsSql::Select(*this, db, 0, GetPictureWhere(unit, code) + QStringLiteral(" Order By RN"), &rows) < 0)
        return -1;
    ExtractBlobItems(*this, rows, out);
    return int(out.size());
}

int CQoImage::DeletePictures(CQodbs* db, const QString& unit, const QString& code)
{
    return CQordsSql::Delete(*this, db, 0, GetPictureWhere(unit, code));
}

bool CQoImage::SavePictures(CQodbs* db, const QString&, const QString& code, const QList<CQoBlobItem>& items)
{
    QList<CQords> rows;
    MakeBlobRecords(rows, items);
    // The records built from the items get their owner here; without the code GetPictureWhere
    // would not find them again.
    for (CQords& row : rows)
        row.GetStr(ColCode) = code;
    return CQordsSql::InsertRecords(*this, db, 0, rows) == 1;
}
