#include "importers/CwChgDlg.h"
#include "importers/tests/ConversionDialogFixture.h"
#include "importers/tests/KisFixture.h"

#include "accounts/CwDataType.h"
#include "controls/app/CommandIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/tests/DbTestFixture.h"
#include "ledger/CCwBill.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/ModuleDataTypes.h"
#include "shell/Opr.h"
#include "shell/QoDataType.h"
#include "shell/Qolt.h"
#include "shell/tests/ShellTestSupport.h"
#include "sysadmin/GlDataType.h"
#include "tests/support/RowContrast.h"
#include "tests/support/ScriptedDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include <memory>

namespace {

// A KIS file of one unit: its first year, and vouchers up to the last period.
KisBook unitBook(const QString& company, int firstYear, int lastPeriod)
{
    KisBook b(company, firstYear);
    b.users.rows << QVariantList{QStringLiteral("张三")};
    b.account(QStringLiteral("1001"), QStringLiteral("库存现金"), QStringLiteral("D"));
    b.account(QStringLiteral("4001"), QStringLiteral("实收资本"), QStringLiteral("C"));
    b.groups.rows << QVariantList{QStringLiteral("记")};
    for (int period = 1; period <= lastPeriod; period += 12) {
        const int year = firstYear + (period - 1) / 12;
        b.balance(period, QStringLiteral("1001"), 100 * period);
        b.balance(period, QStringLiteral("4001"), -100 * period);
        b.line(period, 1, QStringLiteral("记"), QDate(year, 1, 9), QStringLiteral("1001"), 10, QStringLiteral("收"));
        b.line(period, 1, QStringLiteral("记"), QDate(year, 1, 9), QStringLiteral("4001"), -10, QStringLiteral("收"));
    }
    return b;
}

// The conversion dialog over an open data file of either engine, with the administrator of that
// file logged in and the product's modules behind the requests.
class CwChgDlgTest : public ConversionDialogTest {
protected:
    void MakeSources() override
    {
        sourceFolder = files.filePath(QStringLiteral("源"));
        QDir().mkpath(sourceFolder);
        CCwChgSettings settings = CCwChgSettings::Load();
        settings.dbKind = QoDbLocal;
        settings.sources[0].server = sourceFolder;
        settings.targetFolder = targetFolder + u'/';
        settings.Save();
    }

    void write(const QString& relative, const KisBook& book)
    {
        const QString path = sourceFolder + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QString error;
        ASSERT_TRUE(book.Write(path, &error)) << error.toStdString();
    }

    void open()
    {
        dialog = std::make_unique<CCwChgDlg>(&db);
        dialog->show();
    }

    // Selects the row and presses "&S.转换", typing the password when the run asks for it.
    void convertRow(int n, MessageRecorder& recorder)
    {
        dialog->List()->clearSelection();
        dialog->List()->topLevelItem(n)->setSelected(true);
        passwordAsked = ConvertSelected();
        Q_UNUSED(recorder);
    }

    QString sourceFolder;
    int passwordAsked = 0;
};

} // namespace

TEST_P(CwChgDlgTest, SetsOfOneUnitJoinWhenTheirYearsDiffer)
{
    write(QStringLiteral("a/2019.AIS"), unitBook(QStringLiteral("单位甲"), 2019, 12));
    write(QStringLiteral("b/2020.AIS"), unitBook(QStringLiteral("单位甲"), 2020, 12));
    write(QStringLiteral("c/乙一.AIS"), unitBook(QStringLiteral("单位/乙"), 2020, 12));
    write(QStringLiteral("d/乙二.AIS"), unitBook(QStringLiteral("单位乙"), 2020, 1));
    open();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 3);
    QMap<QString, QStringList> rows;
    for (int n = 0; n < 3; ++n)
        rows.insert(row(n).value(1), row(n));
    ASSERT_TRUE(rows.contains(QStringLiteral("单位甲"))) << rows.keys().join(u',').toStdString();
    const QStringList joined = rows.value(QStringLiteral("单位甲"));
    EXPECT_TRUE(joined[0].endsWith(QStringLiteral(".AIS…"))) << joined[0].toStdString();
    EXPECT_TRUE(joined[2] == QStringLiteral("2019、2020") || joined[2] == QStringLiteral("2020、2019"))
        << joined[2].toStdString();
    EXPECT_EQ(joined[3], QStringLiteral("金蝶KIS"));
    // Two sets of one unit that share 2020: the second is named after its file.
    EXPECT_TRUE(rows.contains(QStringLiteral("单位乙")));
    EXPECT_TRUE(rows.contains(QStringLiteral("单位乙_乙一")) || rows.contains(QStringLiteral("单位乙_乙二")))
        << rows.keys().join(u',').toStdString();
    EXPECT_EQ(dialog->List()->headerItem()->text(1), QStringLiteral("核算单位名称"));

    // The context menu offers the conversion alone among the list's commands.
    auto menu = dialog->List()->PrepareContextMenu();
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("转换(&M)\tCtrl+M"))) << texts.join(u'|').toStdString();
    for (const char* gone : {"新增(&N)...\tCtrl+N", "删除(&R)\tDelete", "复制(&C)\tCtrl+C"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(gone))) << gone;
}

TEST_P(CwChgDlgTest, ARunMakesAFilePerYearAndLeavesTheOpenFileAlone)
{
    write(QStringLiteral("单位甲.AIS"), unitBook(QStringLiteral("单位甲"), 2020, 36));
    open();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 1);
    EXPECT_EQ(row(0).value(2), QStringLiteral("2020、2021、2022"));
    const QString unit = targetFolder + QStringLiteral("/单位甲");
    {
        MessageRecorder rec;
        convertRow(0, rec);
        EXPECT_EQ(passwordAsked, 1);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("转换完毕！")});
    }
    QStringList made = QDir(unit).entryList(QDir::Files);
    made.sort();
    EXPECT_EQ(made, (QStringList{"2020.vqd", "2021.vqd", "2022.vqd"}));
    {
        CQodbs year(QoDbLocal);
        ASSERT_TRUE(year.Open(unit + QStringLiteral("/2021.vqd"), CQoConnInfo(QoDbLocal)));
        EXPECT_DOUBLE_EQ(year.GetDouble(QStringLiteral("MY From CWBOOK1 Where ye='0' And KNO='1001'")), 1300);
        EXPECT_EQ(year.GetText(QStringLiteral("TT From CWDIR1")).trimmed(), QStringLiteral("202101"));
    }
    // The open data file is the same, in the same year, with the same operator.
    EXPECT_EQ(app->GetDb(), &db);
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(app->SysTab().GetInt(CSysTab::ColYear), 2024);
    EXPECT_EQ(app->SysTab().operatorCode, QStringLiteral("101"));
    EXPECT_EQ(app->SysTab().Operator().GetCode(), QStringLiteral("101"));

    // Again: the folder exists; No and Cancel keep it as it is, without asking for a password.
    for (const int answer : {int(QoAnswerNo), int(QoAnswerCancel)}) {
        QFile mark(unit + QStringLiteral("/2021.vqd"));
        const qint64 size = mark.size();
        MessageRecorder rec;
        rec.answers.push_back(answer);
        convertRow(0, rec);
        EXPECT_EQ(rec.questions,
                  QStringList{QStringLiteral("文件夹“%1”已存在，要替换其中的数据文件吗？").arg(QDir::toNativeSeparators(unit))});
        EXPECT_EQ(passwordAsked, 0);
        EXPECT_EQ(QFileInfo(unit + QStringLiteral("/2021.vqd")).size(), size);
    }

    // Yes: the years come again, each in place of its old file.
    {
        MessageRecorder rec;
        rec.answers.push_back(QoAnswerYes);
        convertRow(0, rec);
        EXPECT_EQ(rec.questions.size(), 1);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("转换完毕！")});
        EXPECT_EQ(QDir(unit).entryList(QDir::Files).size(), 3);
    }
}

// Yes to replacing the folder of an earlier run, then no password: the run ends before it
// starts, and the earlier run's files are still where they were.
TEST_P(CwChgDlgTest, ARunLeftAtThePasswordKeepsTheEarlierFolder)
{
    write(QStringLiteral("单位甲.AIS"), unitBook(QStringLiteral("单位甲"), 2020, 1));
    open();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 1);
    const QString unit = targetFolder + QStringLiteral("/单位甲");
    {
        MessageRecorder rec;
        convertRow(0, rec);
        ASSERT_TRUE(QFileInfo::exists(unit + QStringLiteral("/2020.vqd")));
    }
    MessageRecorder rec;
    rec.answers.push_back(QoAnswerYes);
    dialog->List()->topLevelItem(0)->setSelected(true);
    ScriptedModals modals;
    modals.steps.push_back([](QDialog& shown) { shown.reject(); });
    EXPECT_EQ(dialog->CheckAndAccept(), 0);
    EXPECT_EQ(modals.shown.size(), 1);
    EXPECT_EQ(rec.questions.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(unit + QStringLiteral("/2020.vqd")));
}

TEST_P(CwChgDlgTest, AYearThatFailsLeavesNoFileAndTheOthersConvert)
{
    write(QStringLiteral("a/2019.AIS"), unitBook(QStringLiteral("单位甲"), 2019, 12));
    write(QStringLiteral("b/2020.AIS"), unitBook(QStringLiteral("单位甲"), 2020, 12));
    open();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 1);
    // 2019's file is gone bad since it was found.
    QFile broken(sourceFolder + QStringLiteral("/a/2019.AIS"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a database any more");
    broken.close();
    MessageRecorder rec;
    convertRow(0, rec);
    const QString unit = targetFolder + QStringLiteral("/单位甲");
    EXPECT_EQ(QDir(unit).entryList(QDir::Files), QStringList{"2020.vqd"});
    ASSERT_EQ(rec.messages.size(), 1);
    EXPECT_TRUE(rec.messages[0].contains(QStringLiteral("下列年度未能转换：2019"))) << rec.messages[0].toStdString();
}

TEST_P(CwChgDlgTest, TheTargetAndTheRightAreChecked)
{
    write(QStringLiteral("单位甲.AIS"), unitBook(QStringLiteral("单位甲"), 2020, 1));
    open();
    ASSERT_EQ(dialog->List()->topLevelItemCount(), 1);
    {
        dialog->TargetEdit()->setText(QString());
        MessageRecorder rec;
        convertRow(0, rec);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("没有指定目标账套位置！")});
        EXPECT_EQ(passwordAsked, 0);
    }
    // The folder of the open data file is never replaced.
    if (!isPg()) {
        QDir().mkpath(dir.filePath(QStringLiteral("单位甲")));
        dialog->TargetEdit()->setText(QFileInfo(catalog).path());
        QFile::copy(catalog, dir.filePath(QStringLiteral("单位甲/在用.vqd")));
        app->SysTab().db->Close();
        ASSERT_TRUE(db.Open(dir.filePath(QStringLiteral("单位甲/在用.vqd")), info));
        MessageRecorder rec;
        convertRow(0, rec);
        EXPECT_EQ(rec.messages,
                  QStringList{QStringLiteral("文件夹“%1”中有正在使用的数据文件！").arg(dir.filePath(QStringLiteral("单位甲")))});
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("单位甲/在用.vqd"))));
    }
    dialog->TargetEdit()->setText(targetFolder);
    // A file where the unit's folder would be is no folder to convert into: it is refused before
    // any question and left as it is.
    {
        QFile blocking(targetFolder + QStringLiteral("/单位甲"));
        ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
        blocking.write("not a folder");
        blocking.close();
        MessageRecorder rec;
        convertRow(0, rec);
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("指定的账套夹不正确！")});
        EXPECT_TRUE(rec.questions.isEmpty());
        EXPECT_EQ(passwordAsked, 0);
        ASSERT_TRUE(blocking.open(QIODevice::ReadOnly));
        EXPECT_EQ(blocking.readAll(), QByteArray("not a folder"));
        blocking.close();
        ASSERT_TRUE(blocking.remove());
    }
    // An operator without the right "数据转换" cannot convert.
    app->SysTab().Operator().SetCode(QStringLiteral("102"));
    app->SysTab().Operator().SetRightsText(QString());
    EXPECT_FALSE(dialog->List()->IsCmdEnabled(QoCmd::Modify));
    {
        MessageRecorder rec;
        convertRow(0, rec);
        EXPECT_TRUE(rec.messages.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(targetFolder + QStringLiteral("/单位甲")));
    }
    app->SysTab().Operator().SetRightsText(QStringLiteral("0018"));
    EXPECT_TRUE(dialog->List()->IsCmdEnabled(QoCmd::Modify));
    EXPECT_FALSE(dialog->List()->IsCmdEnabled(QoCmd::Delete));
}

// The chosen set stays readable: the selected row's texts are drawn in a colour of their own
// against the row's background, with the list focused and after the focus left it.
TEST_P(CwChgDlgTest, TheSelectedRowShowsItsTexts)
{
    write(QStringLiteral("单位甲.AIS"), unitBook(QStringLiteral("单位甲"), 2020, 1));
    open();
    CCwChgList* list = dialog->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->topLevelItem(0)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(0));
    for (const bool focused : {true, false}) {
        if (focused)
            list->setFocus(Qt::OtherFocusReason);
        else
            dialog->TargetEdit()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        const QImage shot = list->viewport()->grab().toImage();
        const QRect cell = list->visualItemRect(list->topLevelItem(0)).intersected(shot.rect()).adjusted(2, 2, -2, -2);
        ASSERT_FALSE(cell.isEmpty());
        const int contrasting = ContrastingPixels(shot, cell);
        EXPECT_GT(contrasting, 30) << (focused ? "focused" : "not focused");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, CwChgDlgTest, ::testing::Values(0, 1));

// "其他软件数据转换" of the management module opens the dialog once the conversion is installed,
// and shows disabled without it.
TEST_P(CwChgDlgTest, TheManagementItemOpensTheDialog)
{
    auto* gl = dynamic_cast<CGlDataType*>(FindDataType(0));
    ASSERT_NE(gl, nullptr);
    CQoOpenRequest item;
    item.key = CGlDataType::kBase + 22;
    EXPECT_TRUE(gl->IsItemAvailable(item));
    {
        ScriptedModals modals;
        EXPECT_EQ(gl->ExecuteTreeCommand(item.key, 0), 1);
        EXPECT_EQ(modals.shown, QStringList{QStringLiteral("将其他软件账务数据转换成澜启星软件数据|CCwChgDlg")});
    }
    SetManagementDialog(22, {});
    EXPECT_FALSE(gl->IsItemAvailable(item));
    EXPECT_EQ(gl->ExecuteTreeCommand(item.key, 0), 0);
}
