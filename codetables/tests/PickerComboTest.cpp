#include "CodeTableFixture.h"

#include "codetables/CodePicker.h"
#include "codetables/CQosetDlg.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/GridEditors.h"
#include "controls/grid/MSFlexGrid.h"
#include "controls/lists/QoVrlDlg.h"
#include "foundation/util/AppRegPath.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A dialog working for one unit that notes the commands its controls send.
class OwnerDlg : public CQoVrlDlg {
public:
    OwnerDlg(QString* unit, CQodbs* db)
        : CQoVrlDlg(0, unit, db)
    {
    }
    bool OnCommand(int id) override
    {
        commands << id;
        return CQoVrlDlg::OnCommand(id);
    }
    QList<int> commands;
};

// The operator types the text key by key, as the keyboard or the input method delivers it.
void type(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The operator moves on to the next control.
void leave(QWidget* widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(widget, &out);
}

QStringList items(const QComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

} // namespace

class PickerComboTest : public CodeTableTest {
protected:
    void SetUp() override
    {
        CodeTableTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        InstallCodePickerHooks();
        putChart();
        put("", "1001", "", "现金");
        put("", "1002", "", "银行存款");
        put("", "100201", "1002", "工商银行");
        put("", "1003", "", "A1-B户");
        put("", "1004", "", "O'Neil 50%_折");
        put("", "1005", "", "O'Neil 50x1折");
        put("0101", "1101", "", "本部专用");
        put("0102", "1102", "", "分部专用");
        putFlat("1002", "甲");
        putFlat("100201", "乙");
        dlg = std::make_unique<OwnerDlg>(&unit, &db);
        combo = new CQosetCob(dlg.get());
        SetCtrlId(combo, 1500);
        dlg->show();
    }
    void TearDown() override
    {
        dlg.reset();
        UninstallCodePickerHooks();
        SetAppRegPath(QString());
        CodeTableTest::TearDown();
    }
    // A fresh text typed into the combo.
    void retype(CQosetCob* c, const QString& text)
    {
        c->setEditText(QString());
        type(c, text);
    }
    QString unit = QStringLiteral("0101");
    std::unique_ptr<OwnerDlg> dlg;
    CQosetCob* combo = nullptr;
};

QOLT_ENGINE_SUITE(PickerComboTest);

// While the operator types, the list shows what matches a code, a code prefix, pinyin initials
// or a part of the name, in the dialog's unit; the text stays as typed.
TEST_P(PickerComboTest, TypingListsTheMatchingRecordsOfTheOwnersUnit)
{
    combo->Attach(&db, 0, TestCode());
    const struct {
        const char* typed;
        QStringList items;
    } cases[] = {
        {"1002", {"1002 银行存款", "100201 工商银行"}},
        {"XJ", {"0101 现金", "010101 库存现金", "1001 现金"}},
        {"银行", {"0102 银行", "1002 银行存款", "100201 工商银行"}},
        {"A1-B", {"1003 A1-B户"}},
        {"50%_", {"1004 O'Neil 50%_折"}},
        {"11", {"1101 本部专用"}},
        {"专用", {"1101 本部专用"}},
        {"1102", {}},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        retype(combo, typed);
        EXPECT_EQ(items(*combo), c.items) << c.typed;
        EXPECT_EQ(combo->currentText(), typed) << c.typed;
        EXPECT_EQ(combo->TypingList()->popup()->isVisible(), !c.items.isEmpty()) << c.typed;
    }
    int keys = 0;
    for (const auto& c : cases)
        keys += int(QString::fromUtf8(c.typed).size());
    EXPECT_EQ(dlg->commands, QList<int>(keys, 1500)) << "every key tells the owner";

    // On a flat table a typed code lists that code only.
    combo->Attach(&db, 0, TestFlat());
    retype(combo, QStringLiteral("1002"));
    EXPECT_EQ(items(*combo), QStringList{"1002 甲"});
}

// Leaving the field resolves the codes typed: each code's name, joined by ";" as the codes are;
// an unknown code, or one of another unit, shows "xxx" and leaves the record empty with the
// code typed.
TEST_P(PickerComboTest, LeavingTheFieldShowsTheNames)
{
    combo->Attach(&db, 0, TestCode());
    const struct {
        const char* typed;
        const char* shown;
        bool found;
        const char* recordName;
    } cases[] = {
        {"1002", "1002 银行存款", true, "银行存款"},
        {" 1101 ", "1101 本部专用", true, "本部专用"},
        {"1001;1002", "1001;1002 现金;银行存款", true, "现金"},
        {"1001;;1002", "1001;;1002 现金;;银行存款", true, "现金"},
        {"1009", "1009 xxx", false, ""},
        {"1102", "1102 xxx", false, ""},
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        combo->setEditText(QString::fromUtf8(c.typed));
        dlg->commands.clear();
        leave(combo);
        EXPECT_EQ(combo->currentText(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(combo->IsFound(), c.found) << c.typed;
        EXPECT_EQ(combo->Table().GetName(), QString::fromUtf8(c.recordName)) << c.typed;
        if (!c.found) {
            EXPECT_EQ(combo->Table().GetCode(), QString::fromUtf8(c.typed).trimmed()) << c.typed;
        }
        EXPECT_EQ(dlg->commands, QList<int>{1500}) << c.typed;
    }
    // Leaving again keeps the record: the code is read from "code name".
    combo->setEditText(QStringLiteral("1002"));
    leave(combo);
    leave(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("1002 银行存款"));

    // With a window for the names the combo keeps the codes alone.
    QLabel names(dlg.get());
    combo->Attach(&db, 0, TestCode(), nullptr, nullptr, &names);
    combo->setEditText(QStringLiteral("1001;1002"));
    leave(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("1001;1002"));
    EXPECT_EQ(names.text(), QStringLiteral("现金;银行存款"));

    // The branch of a code: the code itself must exist.
    combo->Attach(&db, 0, TestCode(), nullptr, nullptr, nullptr, 0, 0, 0, true);
    EXPECT_TRUE(combo->LooksUpBranch());
    combo->setEditText(QStringLiteral("1002"));
    leave(combo);
    EXPECT_EQ(combo->currentText(), QStringLiteral("1002 银行存款"));
    combo->Attach(&db, 0, TestFlat(), nullptr, nullptr, nullptr, 0, 0, 0, true);
    EXPECT_FALSE(combo->LooksUpBranch()) << "a flat table has no branches";
}

// A choice from either list takes the chosen code with its name; a list cancelled puts back the
// text typed before it opened.
TEST_P(PickerComboTest, AChoiceFromTheListIsTakenAndACancelPutsBackTheTypedText)
{
    combo->Attach(&db, 0, TestCode());
    retype(combo, QStringLiteral("XJ"));
    QAbstractItemView* typing = combo->TypingList()->popup();
    ASSERT_TRUE(typing->isVisible());
    QTest::keyClick(typing, Qt::Key_Down);
    QTest::keyClick(typing, Qt::Key_Return);
    EXPECT_FALSE(typing->isVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("0101 现金"));
    EXPECT_EQ(combo->Table().GetCode(), QStringLiteral("0101"));

    retype(combo, QStringLiteral("1002"));
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_TRUE(combo->IsConfirmed());
    EXPECT_EQ(combo->currentText(), QStringLiteral("100201 工商银行"));
    EXPECT_EQ(combo->Table().GetName(), QStringLiteral("工商银行"));

    retype(combo, QStringLiteral("10"));
    combo->showPopup();
    ASSERT_TRUE(combo->view()->isVisible());
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_FALSE(combo->IsConfirmed());
    EXPECT_EQ(combo->currentText(), QStringLiteral("10"));

    // The arrow keys open the list, filled for the text typed.
    combo->clear();
    combo->setEditText(QStringLiteral("10"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->count(), 6);
    EXPECT_EQ(combo->currentText(), QStringLiteral("10"));
    combo->hidePopup();
}

// The grid's code editor is a picker too: in a grid of a dialog of unit 0101 it finds 0101's
// rows and the public ones, never those of unit 0102.
TEST_P(PickerComboTest, AGridsPickerLooksUpInTheUnitOfItsDialog)
{
    CMSFlexGrid grid(dlg.get());
    CQoGridSet* set = grid.CodePicker();
    ASSERT_NE(set, nullptr);
    set->Attach(&db, 0, TestCode());
    EXPECT_EQ(set->OwnerUnit(), QStringLiteral("0101"));
    set->setEditText(QStringLiteral("1"));
    set->FillList();
    QStringList listed = items(*set);
    EXPECT_TRUE(listed.contains(QStringLiteral("1101 本部专用")));
    EXPECT_TRUE(listed.contains(QStringLiteral("1001 现金")));
    EXPECT_FALSE(listed.contains(QStringLiteral("1102 分部专用")));
    const QString other = QStringLiteral("1102");
    EXPECT_FALSE(set->SelectCode(&other));
    EXPECT_EQ(set->currentText(), QStringLiteral("1102 xxx"));

    unit = QStringLiteral("0102");
    EXPECT_TRUE(set->SelectCode(&other));
    EXPECT_EQ(set->currentText(), QStringLiteral("1102 分部专用"));
}

// The button opens the table's dialog at the typed code: the record chosen there is taken, a
// cancel leaves the field as it was. A disabled combo disables its button and opens nothing.
TEST_P(PickerComboTest, TheButtonOpensTheTablesDialogAtTheTypedCode)
{
    auto* picker = new CQosetDlg(697, TestCode(), &db, 0, 2);
    CQosetBtn button(dlg.get());
    combo->Attach(&db, 0, TestCode(), picker, &button);
    EXPECT_EQ(button.LinkedPicker(), combo);
    EXPECT_EQ(picker->parent(), combo) << "the combo owns its dialog";

    QString openedAt;
    int runs = 0;
    // The operator in the dialog: notes where it opened, then picks 010101 or cancels.
    auto operate = [&](bool pick) {
        QTimer::singleShot(0, [&, pick] {
            auto* open = qobject_cast<CQosetDlg*>(QApplication::activeModalWidget());
            if (!open)
                return;
            ++runs;
            ASSERT_EQ(open, picker);
            ASSERT_EQ(open->Panel().mode, 2);
            if (QTreeWidgetItem* item = open->Tree()->currentItem())
                openedAt = CQosetTree::NodeCode(item);
            if (!pick) {
                open->reject();
                return;
            }
            open->Tree()->Record().SetCode(QStringLiteral("010101"));
            open->Tree()->SelectRecordCode();
            open->OnEnterKey();
        });
    };

    combo->setEditText(QStringLiteral("0101"));
    operate(true);
    button.click();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(openedAt, QStringLiteral("0101"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("010101 库存现金"));
    EXPECT_EQ(combo->Table().GetName(), QStringLiteral("库存现金"));

    combo->setEditText(QStringLiteral("0102"));
    leave(combo);
    operate(false);
    button.click();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(openedAt, QStringLiteral("0102"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("0102 银行")) << "a cancel leaves the value";
    EXPECT_EQ(combo->Table().GetCode(), QStringLiteral("0102"));

    combo->setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    operate(false);
    combo->OpenPicker();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2) << "nothing opened";
    combo->setEnabled(true);
    EXPECT_TRUE(button.isEnabled());
}

// A picture of the list open under the typed text, for a person to look at.
TEST_P(PickerComboTest, PictureOfTheOpenList)
{
    if (isPg()) {
        GTEST_SKIP() << "one picture is enough";
    }
    auto* label = new QLabel(QStringLiteral("科目："), dlg.get());
    auto* box = new QVBoxLayout(dlg.get());
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(combo, 1);
    box->addLayout(row);
    box->addStretch(1);
    dlg->resize(320, 240);
    combo->Attach(&db, 0, TestCode());
    combo->setFocus();
    retype(combo, QStringLiteral("10"));
    QAbstractItemView* list = combo->TypingList()->popup();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->rowCount(), 6);

    const QPoint origin = dlg->mapToGlobal(QPoint(0, 0));
    const QRect listRect(list->mapToGlobal(QPoint(0, 0)) - origin, list->size());
    QImage picture(QRect(QPoint(0, 0), dlg->size()).united(listRect).size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, dlg->grab());
    painter.drawPixmap(listRect.topLeft(), list->grab());
    painter.end();
    EXPECT_TRUE(picture.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("code_picker_list_%1.png").arg(isPg() ? "pg" : "sqlite"))));
}
