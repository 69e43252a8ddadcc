#include "ledger/tests/VoucherCoreFixture.h"

#include "foundation/database/QoTransaction.h"
#include "ledger/CwPzFj.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

CQoBlobItem picture(const char* bytes, const char* format)
{
    return {CBlob(QByteArray(bytes)), QString::fromLatin1(format)};
}

} // namespace

// The attachment pictures travel with their voucher: written by its save, carried to its new
// number by a save under another number and by the directory's renumbering, gone with it.
class VoucherPictureTest : public VoucherCoreTest {
protected:
    // The voucher saved with the pictures handed over (null: the pictures left alone).
    int saveWith(CCwBill h, const QList<CQoBlobItem>* pictures, bool isNew = true, const QString& oldMonth = QString(),
                 const QString& oldNumber = QString())
    {
        CQoShowErrors quiet(&db, false);
        QList<CQords> lines = balancedLines();
        h.ApplyHeaderToLines(&db, lines, {});
        const QList<CQords> rows = pictures ? CCwPzFj::MakeRows(*pictures) : QList<CQords>();
        return h.SaveVoucher(&db, 1, lines, nullptr, nullptr, pictures ? &rows : nullptr, isNew, oldMonth, oldNumber);
    }
    // "TT/CER/RN/EXT/bytes" of every picture row.
    QStringList pictureRows()
    {
        QStringList out;
        QStringList cols[4];
        db.QueryColumns(QStringLiteral("Select TT,CER,RN,EXT From CwPzFj Order By TT,CER,RN"), cols, 4);
        for (int i = 0; i < cols[0].size(); ++i) {
            QList<CQoBlobItem> items;
            CCwPzFj().LoadPictures(&db, QString(), cols[0].at(i), cols[1].at(i), items);
            const QString bytes = QString::fromLatin1(items.value(cols[2].at(i).toInt() - 1).bytes.Bytes());
            out << QStringLiteral("%1/%2/%3/%4/%5").arg(cols[0].at(i), cols[1].at(i), cols[2].at(i), cols[3].at(i), bytes);
        }
        return out;
    }
    const QList<CQoBlobItem> two{picture("first", "JPG"), picture("second", "PNG")};
};

TEST_P(VoucherPictureTest, SavedPicturesAreNumberedUnderTheVoucherAndReadBackInOrder)
{
    ASSERT_EQ(saveWith(header("20230410", "J0001"), &two), 2) << error().toStdString();
    EXPECT_EQ(pictureRows(), (QStringList{"202304/J0001/1/JPG/first", "202304/J0001/2/PNG/second"}));
    QList<CQoBlobItem> read;
    EXPECT_EQ(CCwPzFj().LoadPictures(&db, QString(), "202304", "J0001", read), 2);
    EXPECT_EQ(read.value(1).extension, "PNG");

    // A later save that hands no pictures over leaves them; one that hands a shorter list replaces them.
    ASSERT_EQ(saveWith(header("20230410", "J0001"), nullptr, false, "202304", "J0001"), 2);
    EXPECT_EQ(pictureRows().size(), 2);
    const QList<CQoBlobItem> one{picture("third", "BMP")};
    ASSERT_EQ(saveWith(header("20230410", "J0001"), &one, false, "202304", "J0001"), 2);
    EXPECT_EQ(pictureRows(), QStringList{"202304/J0001/1/BMP/third"});
}

// However the voucher gets its new key, its pictures go with it and no other voucher sees them.
TEST_P(VoucherPictureTest, PicturesFollowTheVoucherToItsNewNumber)
{
    struct Case {
        const char* name;
        std::function<bool()> move;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"saved under another number, pictures untouched",
         [&] { return saveWith(header("20230510", "J0007"), nullptr, false, "202304", "J0003") == 2; },
         {"202305/J0007/1/JPG/first", "202305/J0007/2/PNG/second"}},
        {"saved under another number with its pictures",
         [&] { return saveWith(header("20230410", "J0009"), &two, false, "202304", "J0003") == 2; },
         {"202304/J0009/1/JPG/first", "202304/J0009/2/PNG/second"}},
        {"renumbered with the month's vouchers",
         [&] {
             CQoShowErrors quiet(&db, false);
             CQoTransaction trans(&db);
             return CCwBill().RenumberVouchers(&db, QString(), "202304", "J") && trans.Commit();
         },
         {"202304/J0001/1/JPG/first", "202304/J0001/2/PNG/second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.Execute(QStringLiteral("Delete From CwPzFj"));
        db.Execute(QStringLiteral("Delete From CWBOOK1"));
        db.Execute(QStringLiteral("Delete From CWDIR1"));
        ASSERT_EQ(saveWith(header("20230410", "J0003"), &two), 2) << error().toStdString();
        ASSERT_TRUE(c.move()) << error().toStdString();
        EXPECT_EQ(pictureRows(), c.expected);
    }
}

// Deleting a voucher takes its pictures in the same transaction: a new voucher of that number
// starts without them.
TEST_P(VoucherPictureTest, DeletingAVoucherDeletesItsPictures)
{
    ASSERT_EQ(saveWith(header("20230410", "J0001"), &two), 2) << error().toStdString();
    CCwBill work;
    ASSERT_EQ(work.DeleteVoucher(&db, 1, QString(), "202304", "J0001"), 1) << error().toStdString();
    EXPECT_TRUE(pictureRows().isEmpty());
    ASSERT_EQ(saveWith(header("20230410", "J0001"), nullptr), 2) << error().toStdString();
    QList<CQoBlobItem> read;
    EXPECT_EQ(CCwPzFj().LoadPictures(&db, QString(), "202304", "J0001", read), 0);
}

// A picture beyond the limit fails the whole save with a message naming the limit; the voucher
// and its old pictures stay as they were.
TEST_P(VoucherPictureTest, AnOversizedPictureFailsTheSave)
{
    ASSERT_EQ(saveWith(header("20230410", "J0001"), &two), 2) << error().toStdString();
    const QStringList before = snapshot() + pictureRows();
    QList<CQoBlobItem> big = two;
    big << CQoBlobItem{CBlob(QByteArray(CCwPzFj::kMaxPictureBytes + 1, 'x')), QStringLiteral("JPG")};
    EXPECT_EQ(saveWith(header("20230420", "J0001"), &big, false, "202304", "J0001"), -1);
    EXPECT_EQ(error(), CCwPzFj::OversizeMessage());
    EXPECT_TRUE(error().contains(QStringLiteral("8MB"))) << error().toStdString();
    EXPECT_EQ(snapshot() + pictureRows(), before);
}

// The format text is bound, never pasted into the statement.
TEST_P(VoucherPictureTest, AFormatWithAQuoteIsStoredAsTyped)
{
    const QList<CQoBlobItem> quoted{picture("bytes", "J'PG")};
    ASSERT_EQ(saveWith(header("20230410", "J0001"), &quoted), 2) << error().toStdString();
    EXPECT_EQ(pictureRows(), QStringList{"202304/J0001/1/J'PG/bytes"});
}

QOLT_ENGINE_SUITE(VoucherPictureTest);
