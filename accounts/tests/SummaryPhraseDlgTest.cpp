#include "AccountsFixture.h"

#include "accounts/CMryLib.h"
#include "accounts/CMryLibDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/ClipboardText.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "foundation/util/QoStdioFile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class SummaryPhraseDlgTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        const CMryLib lib;
        ASSERT_TRUE(db.CreateTable(lib.TableClass().BuildTableDef(0))) << db.GetLastError().toStdString();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        CMryLibList::SetFileChooser({});
        SetAppRegPath(QString());
        AccountsTest::TearDown();
    }
    void add(const QString& phrase, int uses = 0)
    {
        CMryLib row;
        row.GetStr(CMryLib::ColPhrase) = phrase;
        row.GetLong(CMryLib::ColUses) = uses;
        ASSERT_EQ(SaveSummaryPhrase(row, &db, true, QString()), 1) << db.GetLastError().toStdString();
    }
    // "phrase/uses" in the library's order.
    QStringList stored()
    {
        QStringList cols[2];
        db.QueryColumns(QStringLiteral("Select MRY,USN From MryLib Order By USN Desc,MRY"), cols, 2);
        QStringList out;
        for (int i = 0; i < cols[0].size(); ++i)
            out << cols[0].at(i) + u'/' + cols[1].at(i);
        return out;
    }
    static QStringList items(QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0) + u'/' + list->topLevelItem(i)->text(1);
        return out;
    }
    static void select(QTreeWidget* list, const QStringList& phrases)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (phrases.contains(list->topLevelItem(i)->text(0))) {
                list->setCurrentItem(list->topLevelItem(i), 0, QItemSelectionModel::NoUpdate);
                list->topLevelItem(i)->setSelected(true);
            }
        }
    }
    // The operator ends the label edit with the text typed: Enter keeps it, Esc cancels.
    static void type(CMryLibList* list, const QString& text, Qt::Key key)
    {
        const auto hint = key == Qt::Key_Escape ? QAbstractItemDelegate::RevertModelCache
                                                : QAbstractItemDelegate::SubmitModelCache;
        // The open editor of the item (closed ones linger until deleted).
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>()) {
            if (e->isVisible())
                editor = e;
        }
        if (editor) {
            editor->setText(text);
            emit list->itemDelegate()->closeEditor(editor, hint);
        } else {
            list->EndLabelEdit(text, key == Qt::Key_Escape);
        }
        QCoreApplication::processEvents();
    }
    QString file(const QString& name, const QString& text, bool unicode)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(CQoStdioFile::WriteTextFile(path, text, unicode));
        return path;
    }
    void picture(QWidget* w, const char* name)
    {
        if (!isPg()) {
            EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
        }
    }

    QTemporaryDir dir;
};

} // namespace

QOLT_ENGINE_SUITE(SummaryPhraseDlgTest);

// An empty library offers the default phrase file once per opening: No leaves it empty and asks
// again next time, Yes stores the phrases. In maintenance there is no OK button.
TEST_P(SummaryPhraseDlgTest, EmptyLibraryOffersTheDefaultPhrases)
{
    const QString defaults = file(QStringLiteral("MryLib.txt"), QStringLiteral("办公费\tBGF\r\n差旅费\r\n会议费\t5\r\n"), false);
    {
        CMryLibDlg dlg(&db, false, QString());
        dlg.SetDefaultPhraseFile(defaults);
        rec.answers.push_back(QoAnswerNo);
        dlg.show();
        ASSERT_EQ(rec.questions.size(), 1);
        EXPECT_EQ(rec.questions.first(), QStringLiteral("从默认摘要词库中采集到以下3条摘要词条，要把它们写入摘要词库吗？\r\n"
                                                         "办公费\r\n差旅费\r\n会议费\r\n"));
        EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);
        EXPECT_FALSE(FindCtrl(&dlg, QoCmd::Ok)->isVisible()) << "no OK in maintenance";
    }
    EXPECT_TRUE(stored().isEmpty());
    rec.questions.clear();
    {
        CMryLibDlg dlg(&db, false, QString());
        dlg.SetDefaultPhraseFile(defaults);
        rec.answers.push_back(QoAnswerYes);
        dlg.show();
        EXPECT_EQ(rec.questions.size(), 1);
        EXPECT_EQ(items(dlg.List()), (QStringList{"会议费/5", "办公费/0", "差旅费/0"}));
        picture(&dlg, "phrase_library.png");
    }
    EXPECT_EQ(stored(), (QStringList{"会议费/5", "办公费/0", "差旅费/0"}));
    rec.questions.clear();
    {
        // A library with phrases asks nothing; a missing file offers nothing.
        CMryLibDlg dlg(&db, false, QString());
        dlg.SetDefaultPhraseFile(defaults);
        dlg.show();
        CMryLibDlg none(&db, false, QString());
        none.SetDefaultPhraseFile(dir.filePath(QStringLiteral("没有.txt")));
        db.Execute(QStringLiteral("Delete From MryLib"));
        none.show();
        EXPECT_TRUE(rec.questions.isEmpty());
    }
}

// Phrases are added and renamed in place: a quote in the text is stored, a rename keeps the
// count, an edit ended with Esc or left empty removes the new row, and a duplicate is refused
// with its reason.
TEST_P(SummaryPhraseDlgTest, LabelEditsAddRenameAndRefuse)
{
    add(QStringLiteral("差旅费"), 3);
    CMryLibDlg dlg(&db, false, QString());
    dlg.show();
    CMryLibList* list = dlg.List();

    list->AddItem();
    EXPECT_EQ(list->topLevelItemCount(), 2);
    type(list, QStringLiteral("  张三's\t"), Qt::Key_Return);
    EXPECT_EQ(stored(), (QStringList{"差旅费/3", "张三's/0"}));
    EXPECT_EQ(items(list), (QStringList{"差旅费/3", "张三's/0"}));

    for (const auto& [text, key] : {std::pair{QStringLiteral("会议费"), Qt::Key_Escape},
                                    std::pair{QStringLiteral("  "), Qt::Key_Return}}) {
        list->AddItem();
        type(list, text, key);
        EXPECT_EQ(list->topLevelItemCount(), 2) << text.toStdString();
    }

    select(list, {QStringLiteral("差旅费")});
    list->ModifyItem();
    type(list, QStringLiteral("差旅费（市内）"), Qt::Key_Return);
    EXPECT_EQ(stored(), (QStringList{"差旅费（市内）/3", "张三's/0"}));

    select(list, {QStringLiteral("张三's")});
    list->ModifyItem();
    type(list, QStringLiteral("差旅费（市内）"), Qt::Key_Return);
    EXPECT_EQ(rec.messages.join(u'|'), QStringLiteral("“差旅费（市内）”已存在"));
    EXPECT_EQ(stored(), (QStringList{"差旅费（市内）/3", "张三's/0"}));
}

// 取消 cancels the dialog with a phrase still being typed (Ctrl+N pressed by mistake in the
// picker, say): the new row is stored neither by the click nor by the dialog closing.
TEST_P(SummaryPhraseDlgTest, CancellingTheDialogStoresNoPhraseBeingTyped)
{
    add(QStringLiteral("差旅费"), 3);
    CMryLibDlg dlg(&db, true, QString());
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    CMryLibList* list = dlg.List();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    bool editing = false;
    for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
        editing = editing || e->isVisible();
    ASSERT_TRUE(editing);
    auto* cancel = qobject_cast<QPushButton*>(FindCtrl(&dlg, QoCmd::Cancel));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
    EXPECT_EQ(stored(), QStringList{"差旅费/3"});
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

// Deleting asks first and deletes the selected phrases; copy puts them on the clipboard as lines
// and paste stores every line and tab-separated field as a phrase of its own.
TEST_P(SummaryPhraseDlgTest, DeleteCopyAndPaste)
{
    add(QStringLiteral("办公费"));
    add(QStringLiteral("差旅费"));
    add(QStringLiteral("张三's"));
    CMryLibDlg dlg(&db, false, QString());
    dlg.show();
    CMryLibList* list = dlg.List();

    select(list, {QStringLiteral("办公费"), QStringLiteral("张三's")});
    list->OnEditCopy();
    QString text;
    ASSERT_TRUE(GetClipboardText(text));
    EXPECT_EQ(text, QStringLiteral("办公费\n张三's\n"));

    rec.answers.push_back(QoAnswerNo);
    list->OnDelete();
    EXPECT_EQ(stored().size(), 3);
    rec.answers.push_back(QoAnswerYes);
    list->OnDelete();
    EXPECT_EQ(rec.questions.last(), QStringLiteral("真的要删除所选择词条吗？"));
    EXPECT_EQ(stored(), QStringList{"差旅费/0"});
    EXPECT_EQ(items(list), QStringList{"差旅费/0"});

    CopyTextToClipboard(QString::fromLatin1(kQoTextFormat), QStringLiteral("会议费\t培训费\r\n 差旅费 \r\n\r\n印刷费"));
    ASSERT_TRUE(list->IsCmdEnabled(QoCmd::Paste));
    list->OnEditPaste();
    QStringList phrases = stored();
    phrases.sort();
    QStringList expected{"会议费/0", "培训费/0", "差旅费/0", "印刷费/0"};
    expected.sort();
    EXPECT_EQ(phrases, expected) << "the duplicate among several is skipped quietly";
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    EXPECT_EQ(list->selectedItems().size(), 3);
}

// In picker mode OK takes the one selected phrase and counts its use; with two selected OK is
// disabled. The context menu offers "选择", collection and import, and no cut.
TEST_P(SummaryPhraseDlgTest, PickerReturnsThePhraseAndCountsItsUse)
{
    add(QStringLiteral("办公费"), 2);
    add(QStringLiteral("差旅费"));
    CMryLibDlg dlg(&db, true, QStringLiteral("差旅费"));
    dlg.show();
    CMryLibList* list = dlg.List();
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), QStringLiteral("差旅费")) << "the phrase given is selected";
    QWidget* ok = FindCtrl(&dlg, QoCmd::Ok);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(ok->isEnabled());

    const std::unique_ptr<QMenu> menu = list->PrepareContextMenu();
    QStringList texts;
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("选择")));
    EXPECT_LT(texts.indexOf(QStringLiteral("从账簿摘要中提取")), texts.indexOf(QStringLiteral("导入")));
    EXPECT_EQ(FindMenuCommand(menu.get(), QoCmd::Cut), nullptr);

    select(list, {QStringLiteral("办公费"), QStringLiteral("差旅费")});
    EXPECT_FALSE(ok->isEnabled());
    select(list, {QStringLiteral("差旅费")});
    EXPECT_TRUE(ok->isEnabled());
    list->OpenItem();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Phrase(), QStringLiteral("差旅费"));
    EXPECT_EQ(stored(), (QStringList{"办公费/2", "差旅费/1"}));
}

// A text file and a worksheet chosen for import are offered and stored; the path is remembered
// under "MryLib". A file without phrases says so.
TEST_P(SummaryPhraseDlgTest, ImportOffersThePhrasesOfTheChosenFile)
{
    add(QStringLiteral("办公费"));
    CMryLibDlg dlg(&db, false, QString());
    dlg.show();
    CMryLibList* list = dlg.List();
    const QString path = file(QStringLiteral("摘要.txt"), QStringLiteral("办公费\r\n印刷费\tYSF\t4\r\n"), true);
    QString started;
    CMryLibList::SetFileChooser([&](QWidget*, const QString& start, const QString& filter, const QString&) {
        started = start;
        EXPECT_TRUE(filter.startsWith(QStringLiteral("所有(*.txt *.xls *.xlsx)"))) << filter.toStdString();
        return path;
    });
    rec.answers.push_back(QoAnswerYes);
    list->OnImport();
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(rec.questions.size(), 1);
    EXPECT_EQ(rec.questions.first(),
              QStringLiteral("采集到以下2条摘要词条，要把它们写入摘要词库吗？\r\n办公费\r\n印刷费\r\n"));
    EXPECT_EQ(stored(), (QStringList{"印刷费/4", "办公费/0"})) << "the phrase already there is skipped";
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'|').toStdString();
    QString remembered;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("MryLib"), remembered);
    EXPECT_EQ(remembered, path);

    const QString empty = file(QStringLiteral("空.txt"), QStringLiteral("\r\n"), false);
    CMryLibList::SetFileChooser([&](QWidget*, const QString& start, const QString&, const QString&) {
        started = start;
        return empty;
    });
    list->OnImport();
    EXPECT_EQ(started, path) << "the dialog starts at the last file";
    EXPECT_EQ(rec.messages.join(u'|'), QStringLiteral("没有采集到摘要词条"));
}
