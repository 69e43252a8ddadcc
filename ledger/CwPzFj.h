#pragma once

#include "foundation/database/CQoList.h"
#include "foundation/records/CBlob.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QString>

class CQodbs;

// The attachment pictures of vouchers (table "CwPzFj", "记账凭证附件图片"): scanned or
// photographed receipts, one row per picture, keyed by the voucher's unit, month and number and
// numbered from 1. The rows follow their voucher when it is renumbered or moved, since the table
// declares its reference to the voucher directory.
class CCwPzFjTable : public CQoList {
public:
    CCwPzFjTable()
        : CQoList(QStringLiteral("CCwPzFj"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    bool HasUnitColumn() const override { return true; }
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CCwPzFj : public CQords {
public:
    enum { ColUnit = 0, ColMonth = 1, ColNumber = 2, ColSequence = 3, ColFormat = 4, ColPicture = 5 };
    // The largest picture a voucher takes; a scan or photo beyond it would swell the data file.
    static constexpr int kMaxPictureBytes = 8 * 1024 * 1024;

    CCwPzFj();

    // The voucher's pictures in their order into out; their count, -1 when the query fails.
    int LoadPictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                     QList<CQoBlobItem>& out);
    // The rows deleted, -1 on failure.
    int DeletePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number);
    // Inserts the pictures that hold bytes, numbered from 1 (the old rows are the caller's to
    // delete first). false on failure, or when a picture exceeds the size limit (nothing is
    // written then); the reason stays in the connection.
    bool SavePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                      const QList<CQoBlobItem>& pictures);

    // The rows of the pictures as the voucher save hands them over, and back.
    static QList<CQords> MakeRows(const QList<CQoBlobItem>& pictures);
    static QList<CQoBlobItem> ItemsOfRows(const QList<CQords>& rows);
    // The refusal of a picture beyond the size limit, naming the limit.
    static QString OversizeMessage();
};
