/*
 * Runs the income tax calculator and its default-values command against a test database. Showing
 * the dialog fills an empty QoIncomTax table, typed amounts update the tax at once, and sending
 * closes the dialog with the tax as plain text. SetDefaults asks first and rewrites the table on
 * Yes.
 */
#include "sysadmin/tests/SysAdminFixture.h"

#include "controls/dialogs/CQoEdit.h"
#include "sysadmin/IncomeTax.h"
#include "sysadmin/IncomeTaxDlg.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace {

class IncomeTaxTest : public SysAdminTest { };

TEST_P(IncomeTaxTest, TheCalculatorInstallsTheDefaultsAndSendsTheTax)
{
    ASSERT_EQ(count(QStringLiteral("QoIncomTax")), 0);
    CQoIncomTaxDlg dialog(&db, true);
    dialog.show();
    EXPECT_EQ(count(QStringLiteral("QoIncomTax")), 8);
    EXPECT_EQ(dialog.DeductionEdit()->text(), QStringLiteral("60,000.00"));
    EXPECT_TRUE(dialog.SendButton()->isEnabled());
    // 110,000 less the 60,000 deduction leaves 50,000: 36,000 at 3% gives 1,080 and 14,000 at 10%
    // gives 1,400.
    dialog.SalaryEdit()->setText(QStringLiteral("110000"));
    EXPECT_EQ(dialog.TaxEdit()->text(), QStringLiteral("2,480.00"));
    dialog.OtherEdit()->setText(QStringLiteral("60000"));
    // Another 60,000 off takes the taxable amount below zero, and the field then goes empty
    // instead of showing 0.00.
    EXPECT_EQ(dialog.TaxEdit()->text(), QString());
    dialog.OtherEdit()->setText(QString());
    if (!isPg()) {
        EXPECT_TRUE(savePicture(dialog, QStringLiteral("income_tax_dialog.png")));
    }
    dialog.OnSend();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SentText(), QStringLiteral("2480.00"));

    // Without the send request the button is off.
    CQoIncomTaxDlg plain(&db, false);
    plain.show();
    EXPECT_FALSE(plain.SendButton()->isEnabled());
}

TEST_P(IncomeTaxTest, TheDefaultsReplaceTheTableAfterTheQuestion)
{
    ASSERT_TRUE(InstallDefaultIncomeTaxTable(&db));
    exec(QStringLiteral("Update QoIncomTax Set RATE=4 Where KNO='1'"));
    exec(QStringLiteral("Insert Into QoIncomTax (KNO,NA,MY,RATE) Values ('8','超高',5000000,50)"));
    CQoIncomTaxDlg dialog(&db, false);
    dialog.show();
    rec.answers = {QoAnswerNo};
    dialog.SetDefaults();
    // Eight default rows plus the inserted one: answering No left the table as it was.
    EXPECT_EQ(count(QStringLiteral("QoIncomTax")), 9);
    rec.answers = {QoAnswerYes};
    dialog.SetDefaults();
    EXPECT_EQ(rec.questions.last(), QStringLiteral("真的要取默认值吗？"));
    EXPECT_EQ(count(QStringLiteral("QoIncomTax")), 8);
    EXPECT_EQ(scalar(QStringLiteral("Select RATE From QoIncomTax Where KNO='1'")).toDouble(), 3);
}

QOLT_ENGINE_SUITE(IncomeTaxTest);

} // namespace
