#include "BillDetailBills.h"
#include "CashierFixture.h"

#include "cashier/BkMxDoc.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

namespace {

// The table with the bill number and the voucher column shown as well.
class TestBkMxDoc : public CBkMxDoc {
public:
    int IsColumnShownByDefault(const CQoFormList& form, int column) override
    {
        const int id = form.columns.value(column).Identifier();
        return id == IdNumber || id == IdVoucher ? 1 : CBkMxDoc::IsColumnShownByDefault(form, column);
    }
};

} // namespace

// The cheques of BillDetailBills.h; the accounting book holds 1122's opening, last year's and
// this year's rows.
class BillDetailTest : public BillDetailBillsOf<CashierTest> {
protected:
    void SetUp() override
    {
        BillDetailBillsOf<CashierTest>::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ledger(QStringLiteral("20230101"), QStringLiteral("1122"), QStringLiteral("001"), 500, QStringLiteral("0"));
        ledger(QStringLiteral("20221210"), QStringLiteral("1122"), QStringLiteral("001"), 50);
        ledger(QStringLiteral("20230410"), QStringLiteral("1122"), QStringLiteral("001"), 100);
        ledger(QStringLiteral("20230411"), QStringLiteral("1122"), QStringLiteral("002"), 7);
        // After the end date: not counted.
        ledger(QStringLiteral("20230510"), QStringLiteral("1122"), QStringLiteral("001"), 1000);
        ledger(QStringLiteral("20230101"), QStringLiteral("1001"), QString(), 80, QStringLiteral("0"));
    }
    void ledger(const QString& date, const QString& account, const QString& staff, double amount,
                const QString& ye = QStringLiteral("1"))
    {
        CCwBill r = line(QString(), date.left(6), QStringLiteral("J0001"), account, 1, amount, 0, ye);
        r.GetStr(CCwBill::ColDate) = date;
        r.GetStr(CCwBill::ColAux0 + 1) = staff;
        r.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        insert(r);
    }
    void load(CBkMxDoc& doc, const QString& from, const QString& to, const QString& account)
    {
        doc.SetDb(&db);
        doc.SetModuleNumber(QoModuleCashier);
        doc.SetDocKey(CBkMxDoc::kTemplateKey);
        CQoOpenRequest request;
        request.key = CBkMxDoc::kTemplateKey;
        request.flag = CBkMxDoc::kTemplateKey;
        request.module = QoModuleCashier;
        doc.SetRequest(request);
        doc.Conditions() = {QStringLiteral("1"), from, to, QStringLiteral("1"), account, QStringLiteral("1"),
                            QStringLiteral("-1")};
        doc.InitDefaults();
        ASSERT_TRUE(doc.LoadData());
        doc.FillBody(1);
    }
    // "number opening additions amount cumulative remaining voucher" of each row.
    static QStringList rows(const CBkMxDoc& doc)
    {
        QStringList out;
        for (int r = 0; r < doc.RowCount(); ++r) {
            QStringList cells;
            for (int id : {CBkMxDoc::IdNumber, CBkMxDoc::IdOpening, CBkMxDoc::IdAdditions, CBkMxDoc::IdAmount,
                           CBkMxDoc::IdCumulative, CBkMxDoc::IdRemaining, CBkMxDoc::IdVoucher})
                cells << doc.Cell(r, id);
            out << cells.join(u' ');
        }
        return out;
    }
};

// The cumulative amount grows bill by bill on the same account and subject; the linked
// account's line of the bill's subject gives its opening value (last year's rows included) and
// its additions up to the end date.
TEST_P(BillDetailTest, LinkedBalancesAndCumulativeAmounts)
{
    const QStringList expected{
        "0001 550 100 30 30 620 空凭证",
        "0002 550 100 20 50 600 空凭证",
        "0003  7 5 5 2 空凭证",
    };
    TestBkMxDoc doc;
    load(doc, QStringLiteral("20230401"), QStringLiteral("20230430"), QStringLiteral("1122"));
    EXPECT_EQ(rows(doc), expected);
    // Swapped dates give the same table.
    TestBkMxDoc swapped;
    load(swapped, QStringLiteral("20230430"), QStringLiteral("20230401"), QStringLiteral("1122"));
    EXPECT_EQ(rows(swapped), expected);
}

// A linked account without auxiliary codes has one line, which every bill matches.
TEST_P(BillDetailTest, LinkedLineWithoutSubjectsMatchesEveryBill)
{
    TestBkMxDoc doc;
    load(doc, QStringLiteral("20230401"), QStringLiteral("20230430"), QStringLiteral("1001"));
    EXPECT_EQ(rows(doc), (QStringList{"0001 80  30 30 50 空凭证", "0002 80  20 50 30 空凭证", "0003 80  5 5 75 空凭证"}));
}

// Without a linked account the values are 0 and the balance is the negative cumulative amount.
TEST_P(BillDetailTest, NoLinkedAccount)
{
    TestBkMxDoc doc;
    load(doc, QStringLiteral("20230401"), QStringLiteral("20230430"), QString());
    EXPECT_EQ(rows(doc).value(1), QStringLiteral("0002   20 50 -50 空凭证"));
}

// A new template shows the comparison columns, 备注 and the name column of each group the
// linked account carries.
TEST_P(BillDetailTest, DefaultColumnsFollowTheLinkedAccount)
{
    CBkMxDoc doc;
    load(doc, QStringLiteral("20230401"), QStringLiteral("20230430"), QStringLiteral("1122"));
    EXPECT_GE(doc.ShownColumnIndex(CBkMxDoc::IdAuxName + 1), 0);
    EXPECT_LT(doc.ShownColumnIndex(CBkMxDoc::IdAuxName), 0);
    EXPECT_LT(doc.ShownColumnIndex(CBkMxDoc::IdNumber), 0);
    for (int id : {20, 21, 22, 23, 24, 10})
        EXPECT_GE(doc.ShownColumnIndex(id), 0) << id;
}

// The stored query reads back as it was saved; a list of another layout or empty entries read
// as a fresh table, and only the two account kinds survive.
TEST_P(BillDetailTest, StoredConditionsReadBackAsSaved)
{
    const struct {
        const char* name;
        QStringList stored;
        QString expected; // range|from|to|accountType|account|kind|subKind
    } cases[] = {
        {"saved", {"1", " 20230401 ", "20230430", "2", " 1122 ", "3", "4"}, "1|20230401|20230430|2|1122|3|4"},
        {"empty entries", QStringList(7, QString()), "0|||1||0|-1"},
        {"another layout", {"1", "20230401"}, "0|||1||0|-1"},
        {"unknown account kind", {"0", "", "", "5", "", "1", "0"}, "0|||1||1|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBkMxDoc doc;
        doc.Conditions() = c.stored;
        doc.InitDefaults();
        const auto read = [](const CBkMxDoc& d) {
            return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                .arg(d.range)
                .arg(d.from, d.to)
                .arg(d.accountType)
                .arg(d.account)
                .arg(d.kind)
                .arg(d.subKind);
        };
        EXPECT_EQ(read(doc), c.expected);
        doc.SaveConditions();
        ASSERT_EQ(doc.Conditions().size(), 7);
        CBkMxDoc again;
        again.Conditions() = doc.Conditions();
        again.InitDefaults();
        EXPECT_EQ(read(again), c.expected);
    }
}

TEST_P(BillDetailTest, DialogRefusesAnUnknownLinkedAccount)
{
    struct Case {
        const char* account;
        int accepted;
    };
    const Case cases[] = {{"1122", 1}, {"", 1}, {"9999", 0}, {"11", 0}};
    CBkMxDoc doc;
    doc.from = QStringLiteral("20230401");
    doc.to = QStringLiteral("20230430");
    for (const Case& c : cases) {
        QString unit;
        CBkMxDlg dlg(&unit, &db, doc);
        dlg.show();
        auto* book = qobject_cast<QComboBox*>(dlg.Ctrl(CBkMxDlg::IdBook));
        ASSERT_TRUE(book);
        ASSERT_EQ(book->count(), 2);
        qobject_cast<QLineEdit*>(dlg.Ctrl(CBkMxDlg::IdAccount))->setText(QString::fromUtf8(c.account));
        told.clear();
        EXPECT_EQ(dlg.CheckAndAccept(), c.accepted) << c.account;
        EXPECT_EQ(told.contains(QStringLiteral("关联科目不存在！")), !c.accepted) << c.account;
        if (c.accepted) {
            EXPECT_EQ(dlg.accountType, 1);
            EXPECT_EQ(dlg.account, QString::fromUtf8(c.account));
            EXPECT_EQ(dlg.kind, 1);
            EXPECT_EQ(dlg.subKind, -1);
        }
    }
}

QOLT_ENGINE_SUITE(BillDetailTest);
