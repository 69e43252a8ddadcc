/*
 * Opens the export and import dialogs on the fixture's database and reads back what their widgets,
 * return values and recorded messages tell. State reaches a dialog from outside before it is
 * built: the stored kind through the registry key, the years through SysTab, the closed period
 * through a replaceable services object. A test therefore sets that state first and constructs a
 * new dialog for every reading, since an open one is not expected to follow later changes.
 */
#include "exchange/tests/ExchangeFixture.h"

#include "codetables/QosetServices.h"
#include "exchange/InterfaceDlgs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/MessageRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The two dialogs of the management module on a data file of 2021 to 2023.
class InterfaceDlgsTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so this one has to
        // stop by itself before it touches app.
        if (HasFatalFailure() || IsSkipped())
            return;
        app->SysTab().SetYear(2023);
        app->SysTab().SetInt(CSysTab::ColFirstYear, 2021);
    }
    static void setting(const QString& name, const QString& value)
    {
        CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, value);
    }
};

TEST_P(InterfaceDlgsTest, TheExportDialogOffersTheStandardsAndTheYearsOfTheDataFile)
{
    // Five kinds have the indexes 0 to 4. A stored "3" is taken as it stands, while "7" is out of
    // range and an empty value names none, so both end at index 0.
    const QList<std::pair<QString, int>> stored {{QStringLiteral("7"), 0}, {QStringLiteral("3"), 3}, {QString(), 0}};
    for (const auto& [value, kind] : stored) {
        setting(QStringLiteral("Cw_Biaoz_Data_LB"), value);
        CCwExportDlg dialog(&db);
        dialog.show();
        EXPECT_EQ(dialog.KindCombo()->count(), 5);
        EXPECT_EQ(dialog.KindCombo()->currentIndex(), kind) << value.toStdString();
        QStringList years;
        for (int i = 0; i < dialog.YearCombo()->count(); ++i)
            years << dialog.YearCombo()->itemText(i);
        EXPECT_EQ(years, (QStringList {"2021 年", "2022 年", "2023 年", "2024 年"}));
        EXPECT_EQ(dialog.YearCombo()->currentText(), QStringLiteral("2023 年"));
        // The choice is left at 1, an index no round expects, so a match in the next round has to
        // come from the newly stored value.
        dialog.KindCombo()->setCurrentIndex(1);
        dialog.close();
    }
}

// The year after the data file's is offered only while the data file's own year may still be
// worked in: once the books are closed into the next year, the data file stops at its year.
TEST_P(InterfaceDlgsTest, TheNextYearIsOfferedOnlyWhileTheFilesYearIsOpen)
{
    const auto years = [&] {
        CCwExportDlg dialog(&db);
        dialog.show();
        QStringList out;
        for (int i = 0; i < dialog.YearCombo()->count(); ++i)
            out << dialog.YearCombo()->itemText(i);
        dialog.close();
        return out;
    };
    // The closed period as the data file's identity row would give it.
    struct ClosedAt : CQosetServices {
        QString closed;
        // The flag is ignored: whichever form of the period is asked for, the test's text is the
        // answer.
        QString GetClosedPeriodText(bool) override { return closed; }
    } services;
    SetQosetServices(&services);
    // December 2022 lies before the file's year 2023, which is thus still open, and 2024 is
    // offered. With 202401 below, the closed period has passed 2023 and the list ends there.
    services.closed = QStringLiteral("202212");
    EXPECT_EQ(years().last(), QStringLiteral("2024 年"));
    services.closed = QStringLiteral("202401");
    EXPECT_EQ(years(), (QStringList {"2021 年", "2022 年", "2023 年"}));
    // The services object is a local, so it must be unhooked before the test returns. The checks
    // above are EXPECTs, which let control reach this line even when they fail.
    SetQosetServices(nullptr);
}

TEST_P(InterfaceDlgsTest, TheExportDialogTellsWhyNothingWasWritten)
{
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    MessageRecorder rec;
    CCwExportDlg dialog(&db);
    dialog.show();
    dialog.PathEdit()->setText(target.path());
    dialog.KindCombo()->setCurrentIndex(4);
    ASSERT_EQ(dialog.CheckAndAccept(), 1) << rec.messages.join(u'\n').toStdString();
    EXPECT_EQ(rec.messages.value(0), QStringLiteral("数据导出完毕！"));

    // A file where the unit's folder goes: nothing can be written, and the operator is told.
    const QStringList made = QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The folder's name is taken from what the first export made, so the blocking file is sure to
    // stand at the very path the second export wants.
    ASSERT_EQ(made.size(), 1);
    const QString blocked = QDir(target.path()).filePath(made.first());
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    ASSERT_TRUE(CQoStdioFile::WriteTextFile(blocked, QStringLiteral("x"), false));
    rec.messages.clear();
    EXPECT_EQ(dialog.CheckAndAccept(), 0);
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages.first().contains(QStringLiteral("创建文件夹“%1”失败").arg(QDir::toNativeSeparators(blocked))))
        << rec.messages.first().toStdString();
    dialog.close();
}

TEST_P(InterfaceDlgsTest, TheImportDialogConvertsOnlyAFolderThatHoldsALedger)
{
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    CCwImportDlg dialog;
    dialog.show();
    QPushButton* convert = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == QStringLiteral("&S.转换"))
            convert = b;
    }
    ASSERT_NE(convert, nullptr);
    dialog.PathEdit()->setText(source.path());
    // Called directly, so that the check of the folder has run before the button is read.
    dialog.OnSourceChanged();
    EXPECT_FALSE(convert->isEnabled());
    EXPECT_TRUE(dialog.InfoEdit()->toPlainText().isEmpty());

    ASSERT_TRUE(CQoStdioFile::WriteTextFile(QDir(source.path()).filePath(QStringLiteral("Format.ini")),
                                            QStringLiteral("[帐套]\r\n单位名称=甲\r\n会计年度=2004\r\n"), false));
    dialog.OnSourceChanged();
    EXPECT_TRUE(convert->isEnabled());
    EXPECT_TRUE(dialog.InfoEdit()->toPlainText().contains(QStringLiteral("接口标准：协标CSTA/ABM 98001\n")))
        << dialog.InfoEdit()->toPlainText().toStdString();
    EXPECT_TRUE(dialog.InfoEdit()->toPlainText().contains(QStringLiteral("单位名称：甲\n")));
    dialog.close();
}

TEST_P(InterfaceDlgsTest, TheManagementItemsOpenTheDialogsOnceInstalled)
{
    auto* gl = dynamic_cast<CGlDataType*>(FindDataType(0));
    ASSERT_NE(gl, nullptr);
    CQoOpenRequest item;
    for (const int offset : {20, 21}) {
        item.key = CGlDataType::kBase + offset;
        EXPECT_TRUE(gl->IsItemAvailable(item)) << offset;
        // An empty dialog takes the installed one away, and the item stops being available at
        // once.
        SetManagementDialog(offset, {});
        EXPECT_FALSE(gl->IsItemAvailable(item)) << offset;
    }
}

QOLT_ENGINE_SUITE(InterfaceDlgsTest);
