// The accounting archive written as one file: its chapters are made from the same year and the
// same vouchers, and they show names and amounts as the windows do.

#include "ArchiveFixture.h"

#include "books/analysis/CwBalDoc.h"
#include "codetables/CQoArchive.h"
#include "controls/lists/CtrlThread.h"
#include "documents/DocTemplate.h"
#include "sysadmin/QoArchiveDoc.h"
#include "tests/support/PdfInspect.h"
#include "vouchers/CwpzView.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ArchiveAgreementTest : public ArchiveTest {
protected:
    static void SetUpTestSuite()
    {
        InstallVouchers();
        InstallAnalysisTables();
        InstallBookArchive();
    }
    void SetUp() override
    {
        ArchiveTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SignInToApplication();
    }
    void TearDown() override
    {
        ClearDocTemplates();
        ArchiveTest::TearDown();
    }
    // An opening row (YE '0') of the account, as the opening balances are saved: counted as reviewed.
    void opening(const QString& account, int f, double amount, const QString& department = QString())
    {
        CCwBill row = line(QString(), QStringLiteral("202301"), QString(), account, f, amount, 0, QStringLiteral("0"));
        row.GetStr(CCwBill::ColDate) = QStringLiteral("20230101");
        row.GetStr(CCwBill::ColAux0) = department;
        for (int c : {CCwBill::ColMaker, CCwBill::ColReviewer, CCwBill::ColCashier})
            row.GetStr(c) = QStringLiteral("101");
        insert(row);
    }
    // The whole archive of every entry the modules offer, read back as text.
    QString archiveText()
    {
        QList<CQoArchive> entries;
        EXPECT_GT(app->GetProvidableItems(&db, entries), 0) << error().toStdString();
        for (CQoArchive& e : entries)
            e.GetStr(CQoArchive::ColNeed) = QStringLiteral("1");
        CCtrlThread task(&db);
        const QByteArray bytes = BuildArchivePdf(&db, entries, CQoArchiveCover(), &task);
        EXPECT_FALSE(bytes.isEmpty()) << error().toStdString();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("archive.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        return pdfinspect::Text(path);
    }
};

// 100201 opens with 80,000 and is paid out 75,000 by an unreviewed voucher of June: the ledger,
// the voucher and the balance chapters all hold the payment and end on 5,000. 500101 carries
// the department group: the chart names it as the account list does. Amounts are ASCII digits
// with thousands separators.
TEST_P(ArchiveAgreementTest, ChaptersShowTheSameVouchersNamesAndAmounts)
{
    CQoPrj groups;
    ASSERT_TRUE(groups.InstallFixedGroups(&db, false)) << error().toStdString();
    account(QStringLiteral("5001"), QString(), 1, 4);
    account(QStringLiteral("500101"), QStringLiteral("5001"), 1, 4, QStringLiteral("A"));
    opening(QStringLiteral("100201"), 1, 80000);
    opening(QStringLiteral("2001"), -1, 80000);
    ASSERT_EQ(save(header(QStringLiteral("20230610"), QStringLiteral("J0001")),
                   {entry(QStringLiteral("2001"), 1, 75000), entry(QStringLiteral("100201"), -1, 75000)}),
              2)
        << error().toStdString();

    const QString text = archiveText();
    ASSERT_FALSE(text.isEmpty());
    const QString& all = text;
    // Every chapter the file was asked for is in it.
    for (const char* chapter : {"总账科目", "记账凭证", "会计账簿", "会计余额及发生额表"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(chapter))) << chapter;
    // No full-width digit anywhere.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\uFF10-\uFF19]")))) << all.toStdString();
    // The ledger's pages: the opening, the payment and the balance after it.
    const qsizetype book = text.indexOf(QStringLiteral("会计账页"));
    const qsizetype balances = text.indexOf(QStringLiteral("余额及发生额表"), book);
    ASSERT_GE(book, 0) << all.toStdString();
    const QString ledger = text.mid(book, balances - book);
    for (const char* amount : {"80,000.00", "75,000.00", "5,000.00"})
        EXPECT_TRUE(ledger.contains(QString::fromUtf8(amount))) << amount << "\n" << ledger.toStdString();
    // The chart: 500101's row names its group.
    QString chartRow;
    for (const QString& row : text.split(u'\n'))
        if (row.contains(QStringLiteral("500101")) && row.contains(QStringLiteral("科目500101")))
            chartRow = row;
    EXPECT_TRUE(chartRow.contains(QStringLiteral("部门"))) << all.toStdString();
}

QOLT_ENGINE_SUITE(ArchiveAgreementTest);
