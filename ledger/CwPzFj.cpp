/*
 * Keeps the pictures attached to a voucher as database rows found by unit, month and voucher
 * number. CCwPzFjTable describes the columns and their ties to the voucher, and CCwPzFj uses that
 * schema to read, delete and insert rows. SavePictures removes nothing itself, so replacing a
 * voucher's pictures takes a call of DeletePictures first.
 */
#include "ledger/CwPzFj.h"

#include "accounts/CCerCls.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

int CCwPzFjTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    // Pos ties a column to the index that SavePictures uses to fill the month and number, so the
    // two must stay in step.
    columns << Col::Text(QStringLiteral("TT"), QStringLiteral("会计月"), 6).Key().Kind(QoKindMonth).Pos(CCwPzFj::ColMonth)
            << Col::Text(QStringLiteral("CER"), QStringLiteral("凭证号"), 11).Key().ListWidth(100).Pos(CCwPzFj::ColNumber)
            << Col::Int(QStringLiteral("RN"), QStringLiteral("图片序号")).ListWidth(40).Align(2).Pos(CCwPzFj::ColSequence)
            << Col::Text(QStringLiteral("EXT"), QStringLiteral("图片格式"), 10).ListWidth(80).Pos(CCwPzFj::ColFormat)
            << Col::Bytes(QStringLiteral("ChImage"), QStringLiteral("图片")).ListWidth(80).Pos(CCwPzFj::ColPicture);
    return int(columns.size());
}

QString CCwPzFjTable::GetCaption(int) const
{
    return QStringLiteral("记账凭证附件图片");
}

int CCwPzFjTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    CQoList::GetFieldRelations(db, nTab, relations);
    const QString hdo = QStringLiteral("HDO");
    // The pictures of a numbered voucher refer to its class.
    LedgerSelection numbered;
    numbered.numbered = true;
    relations << CFieldRalate(CCerCls().GetTableName(0), QStringLiteral("CER"), BuildLedgerWhere(numbered).Inline(), false,
                              hdo, 0);
    // Renumbering or moving the voucher takes its pictures to the new month and number.
    const CQoColumnLink month{QStringLiteral("TT"), QStringLiteral("TT")};
    const CQoColumnLink number{QStringLiteral("CER"), QStringLiteral("CER")};
    CFieldRalate voucher(CCwBill::GetBookTableName(true, 1, 0), QStringLiteral("TT,CER"), QString(), false, hdo, 0);
    // The same pair serves twice: keyColumns match a picture to its voucher, and followColumns
    // name the fields that take over the voucher's new values.
    voucher.keyColumns = {month, number};
    voucher.followColumns = {month, number};
    relations << voucher;
    return int(relations.size());
}

CCwPzFj::CCwPzFj()
    : CQords(QoTableClassOf<CCwPzFjTable>())
{
    InitSchema();
}

namespace {

// Loading and deleting share this condition, so both address the same set of rows.
QString voucherWhere(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    return QStringLiteral("Where ") + BuildVoucherWhere(unit, month, number, db);
}

} // namespace

// The output is cleared first, so a failed query returns -1 with an empty list. Sorting by RN
// restores the picture order, and a voucher without pictures gives 0.
int CCwPzFj::LoadPictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                          QList<CQoBlobItem>& out)
{
    out.clear();
    QList<CQords> rows;
    if (CQordsSql::Select(*this, db, 0, voucherWhere(db, unit, month, number) + QStringLiteral(" Order By RN"), &rows) < 0)
        return -1;
    ExtractBlobItems(*this, rows, out);
    return int(out.size());
}

int CCwPzFj::DeletePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number)
{
    return CQordsSql::Delete(*this, db, 0, voucherWhere(db, unit, month, number));
}

bool CCwPzFj::SavePictures(CQodbs* db, const QString& unit, const QString& month, const QString& number,
                           const QList<CQoBlobItem>& pictures)
{
    // Sizes are checked before anything is inserted, so one oversized picture keeps the whole set
    // out. A picture of exactly the limit passes.
    for (const CQoBlobItem& item : pictures) {
        if (item.bytes.GetSize() > kMaxPictureBytes) {
            db->SetErrorText(OversizeMessage());
            return false;
        }
    }
    QList<CQords> rows;
    MakeBlobRecords(rows, pictures);
    // The blob items carry no voucher key, so unit, month and number are stamped on the rows here.
    for (CQords& row : rows) {
        row.SetUnit(unit);
        row.GetStr(ColMonth) = month;
        row.GetStr(ColNumber) = number;
    }
    return CQordsSql::InsertRecords(*this, db, 0, rows) == 1;
}

// Unlike SavePictures, this leaves unit, month and number unset. ItemsOfRows is the way back.
QList<CQords> CCwPzFj::MakeRows(const QList<CQoBlobItem>& pictures)
{
    QList<CQords> rows;
    CCwPzFj().MakeBlobRecords(rows, pictures);
    return rows;
}

QList<CQoBlobItem> CCwPzFj::ItemsOfRows(const QList<CQords>& rows)
{
    QList<CQoBlobItem> items;
    ExtractBlobItems(CCwPzFj(), rows, items);
    return items;
}

QString CCwPzFj::OversizeMessage()
{
    // Derived from the limit so the two cannot drift apart; integer division drops a fraction, so
    // 1.5 MB would read as 1.
    return QStringLiteral("图片文件超过%1MB，不能作为凭证附件。").arg(kMaxPictureBytes / (1024 * 1024));
}
