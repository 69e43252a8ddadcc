#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CBlob.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The picture table "QoImage" ("图片"): the attachments of a coded object, one row each,
// numbered from 1 in list order. Values in column order: 0 KNO the owner's code, 1 RN, 2 EXT
// (the upper-case extension without dot), 3 ChImage (the whole file). A table of another
// object's pictures derives and names its own class (and so its own table).
class CQoImageTable : public CQoList {
public:
    explicit CQoImageTable(const QString& className = QStringLiteral("CQoImage"))
        : CQoList(className)
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
};

class CQoImage : public CQords {
public:
    enum { ColCode = 0, ColNumber = 1, ColExtension = 2, ColPicture = 3 };

    CQoImage();
    // A record of a derived picture table.
    explicit CQoImage(const CQoTableClass& tableClass);

    // "Where KNO='code'" (the table keeps no unit).
    QString GetPictureWhere(const QString& unit, const QString& code) const;
    // The object's pictures in their order; the count, -1 on failure.
    int LoadPictures(CQodbs* db, const QString& unit, const QString& code, QList<CQoBlobItem>& out);
    // Every picture of the object; the rows deleted, -1 on failure.
    int DeletePictures(CQodbs* db, const QString& unit, const QString& code);
    // Stores the items that hold bytes under the code, numbered from 1; old rows stay (the
    // caller deletes them first). false on failure.
    bool SavePictures(CQodbs* db, const QString& unit, const QString& code, const QList<CQoBlobItem>& items);
};
