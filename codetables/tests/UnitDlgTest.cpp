#include "UnitFixture.h"
#include "tests/support/ScriptedDialog.h"

#include "codetables/CQoDwDlg.h"
#include "codetables/CQosetList.h"
#include "codetables/CQosetTree.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// The unit item dialog with a scripted operator.
class ScriptedUnitDlg : public ScriptedDialog<ScriptedUnitDlg, CQoDwModifyDlg> {
public:
    using ScriptedDialog::ScriptedDialog;

protected:
    int ShowItem() override { return Play(); }
};

// The units list with a scripted operator in the batch dialog.
class ScriptedUnitList : public CQoDwList {
public:
    std::function<int(CDwExtHZDlg&)> run;
    int runs = 0;

protected:
    int RunBatchDialog(CDwExtHZDlg& dlg) override
    {
        ++runs;
        return run ? run(dlg) : int(QDialog::Rejected);
    }
};

// The connection's own database handle, for a trigger the data layer has no statement for.
struct RawHandle : CQodbs {
    static QSqlDatabase& of(CQodbs& db) { return (db.*(&RawHandle::Database))(); }
};

class UnitDlgTest : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        SetAppRegPath(QStringLiteral("Software\\qolt-test\\") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override
    {
        SetAppRegPath(QString());
        ClearUnitDataFileTypes();
        UnitTest::TearDown();
    }
    // The unit dialog with a scripted item dialog.
    ScriptedUnitDlg* script(CQoDwDlg& dlg)
    {
        auto* item = new ScriptedUnitDlg(&db, &dlg);
        dlg.SetItemDialog(item);
        return item;
    }
    // Sets a unit's operators in the cached units, as the record grants would compute them.
    void setOperators(const QString& code, const QString& operators)
    {
        QList<CQords>* units = GetAllUnits();
        ASSERT_NE(units, nullptr);
        qoset.stale[0] = qoset.stale[1] = false;
        for (CQords& unit : *units) {
            if (unit.GetCode() == code)
                unit.GetStr(CQodw::ColOperators) = operators;
        }
    }
    QStringList cachedCodes()
    {
        QStringList codes;
        if (const QList<CQords>* units = GetAllUnits()) {
            for (const CQords& unit : *units)
                codes << unit.GetCode();
        }
        return codes;
    }
    void putModes(const QString& code, int ext, int hz)
    {
        ASSERT_TRUE(db.Execute(QStringLiteral("Update Qodw Set EXT=%1, HZ=%2 Where KNO='%3'")
                                   .arg(ext)
                                   .arg(hz)
                                   .arg(db.SqlQuote(code))))
            << db.GetLastError().toStdString();
    }
    QList<int> modes(const QString& code)
    {
        CQodw unit;
        unit.LoadByCode(&db, code);
        return {int(unit.GetLong(CQodw::ColFileType)), int(unit.GetLong(CQodw::ColSummaryMode))};
    }
    // Makes every update of unit 0102 fail inside the engine.
    void refuseUpdatesOf0102()
    {
        QSqlQuery q(RawHandle::of(db));
        if (isPg()) {
            ASSERT_TRUE(q.exec(QStringLiteral("create function qodw_refuse() returns trigger language plpgsql as "
                                              "$$ begin if new.kno = '0102' then raise exception 'refused'; end if; "
                                              "return new; end $$")))
                << q.lastError().text().toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("create trigger qodw_refuse before update on qodw for each row "
                                              "execute function qodw_refuse()")))
                << q.lastError().text().toStdString();
        } else {
            ASSERT_TRUE(q.exec(QStringLiteral("create trigger qodw_refuse before update on Qodw when new.KNO = '0102' "
                                              "begin select raise(abort, 'refused'); end")))
                << q.lastError().text().toStdString();
        }
    }
};

} // namespace

QOLT_ENGINE_SUITE(UnitDlgTest);

// The unit's own fields are saved from their edits, and a unit without a short name is refused
// before anything is written.
TEST_P(UnitDlgTest, TheItemDialogSavesTheUnitsFieldsAndRefusesAnEmptyShortName)
{
    putUnits();
    CQoDwDlg dlg(&db);
    ScriptedUnitDlg* item = script(dlg);
    item->steps.push_back([&](ScriptedUnitDlg& d) {
        d.NameEdit()->setText(QStringLiteral("新单位"));
        d.OnOK();
        EXPECT_TRUE(d.isVisible()) << "refused without a short name";
        EXPECT_EQ(shown(), QStringLiteral("简称不能为空！"));
        d.ShortNameEdit()->setText(QStringLiteral("新"));
        d.EditOf(CQodw::ColIdentCode)->setText(QStringLiteral("ID-9"));
        d.EditOf(CQodw::ColMaster)->setText(QStringLiteral("张三"));
        d.EditOf(CQodw::ColManager)->setText(QStringLiteral("李四"));
        d.EditOf(CQodw::ColTel)->setText(QStringLiteral("010-1"));
        EXPECT_EQ(d.EditOf(CQodw::ColAddress), nullptr);
        d.AddressEdit()->setPlainText(QStringLiteral("北京市\n朝阳区") + QString(300, u'街'));
        d.EditOf(CQodw::ColNote)->setText(QStringLiteral("备注"));
        EXPECT_FALSE(d.OffersLinkedFile());
        EXPECT_FALSE(FindCtrl(&d, 1215)->isVisible());
        EXPECT_FALSE(FindCtrl(&d, 1012)->isVisible());
        d.OnOK();
    });
    CQodw position;
    position.SetParent(QStringLiteral("01"));
    item->SetRecord(CQosetModifyDlg::ModeAdd, position);
    ASSERT_EQ(item->DoModal(), QDialog::Accepted) << db.GetLastError().toStdString();
    EXPECT_EQ(item->windowTitle(), QStringLiteral("修改核算单位"));

    const QString code = item->Record().GetCode();
    EXPECT_EQ(code, QStringLiteral("0103"));
    CQodw saved;
    ASSERT_EQ(saved.LoadByCode(&db, code), 1);
    EXPECT_EQ(saved.GetName(), QStringLiteral("新单位"));
    // The address keeps its lines, cut at the column's width.
    const QString address = (QStringLiteral("北京市\n朝阳区") + QString(300, u'街')).left(255);
    const QStringList expected{"新", "ID-9", "张三", "李四", "010-1", address, "备注"};
    const int columns[] = {CQodw::ColShortName, CQodw::ColIdentCode, CQodw::ColMaster, CQodw::ColManager,
                           CQodw::ColTel,       CQodw::ColAddress,   CQodw::ColNote};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(saved.GetStr(columns[i]), expected.at(i)) << columns[i];
    EXPECT_EQ(saved.GetLong(CQodw::ColFileType), -1);
    EXPECT_EQ(saved.GetLong(CQodw::ColSummaryMode), -1);
}

// An operator who may not reach the unit gets no item dialog, with the refusal shown; "101"
// always gets it.
TEST_P(UnitDlgTest, OnlyOperatorsWithAccessToTheUnitGetItsItemDialog)
{
    putUnits();
    setOperators(QStringLiteral("0102"), QStringLiteral("103"));
    CQoDwDlg dlg(&db);
    ScriptedUnitDlg* item = script(dlg);
    CQodw unit;
    unit.SetCode(QStringLiteral("0102"));
    unit.SetParent(QStringLiteral("01"));

    opr.SetCode(QStringLiteral("102"));
    item->SetRecord(CQosetModifyDlg::ModeModify, unit);
    EXPECT_EQ(item->DoModal(), QDialog::Rejected);
    EXPECT_EQ(item->shown, 0);
    EXPECT_EQ(shown(), QStringLiteral("当前操作员没有0102(分部)的数据访问权！"));

    rec.messages.clear();
    opr.SetCode(QStringLiteral("103"));
    item->SetRecord(CQosetModifyDlg::ModeModify, unit);
    item->DoModal();
    EXPECT_EQ(item->shown, 1);

    opr.SetCode(QStringLiteral("101"));
    item->SetRecord(CQosetModifyDlg::ModeModify, unit);
    item->DoModal();
    EXPECT_EQ(item->shown, 2) << "101 reaches every unit";
    EXPECT_TRUE(rec.messages.isEmpty()) << shown().toStdString();
}

// External related units have no data of their own: no unit data command and no batch command
// is offered for them, and their data buttons stay disabled. Opened with the data commands
// hidden, the internal units show no data buttons. External units have no operators column.
TEST_P(UnitDlgTest, ExternalUnitsHaveNoDataCommandsAndNoOperators)
{
    putUnits();
    putUnit("91", "", "外单位", 1);
    SetUnitDataCommand([](int, CQodbs*, const QString&, QWidget*) { return true; });
    for (int nTab : {0, 1}) {
        CQoDwDlg dlg(&db, nTab, nTab == 0);
        dlg.show();
        for (int id = 1005; id <= 1007; ++id) {
            QWidget* button = FindCtrl(&dlg, id);
            ASSERT_NE(button, nullptr) << id;
            if (nTab == 0)
                EXPECT_FALSE(button->isVisible()) << id;
            else
                EXPECT_FALSE(button->isEnabled()) << id;
        }
        if (nTab == 1) {
            for (QWidget* view : {static_cast<QWidget*>(dlg.List()), static_cast<QWidget*>(dlg.Tree())}) {
                QMenu menu;
                if (auto* list = qobject_cast<CQosetList*>(view))
                    list->BuildContextMenu(&menu);
                else
                    qobject_cast<CQosetTree*>(view)->BuildContextMenu(&menu);
                for (QAction* action : menu.actions()) {
                    EXPECT_FALSE(action->text().contains(QStringLiteral("单位数据"))) << action->text().toStdString();
                    EXPECT_FALSE(action->text().contains(QStringLiteral("成批修改"))) << action->text().toStdString();
                }
            }
        }
        CQoDbColArray columns;
        CQodw().GetListColumns(nTab, columns);
        bool operators = false;
        for (const CQoDbCol& c : columns)
            operators = operators || c.field == QLatin1String("OPR");
        EXPECT_EQ(operators, nTab == 0) << nTab;
        if (nTab == 0) {
            // A picture of the dialog for a person to look at.
            dlg.resize(640, 420);
            dlg.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("units_dialog_%1.png").arg(isPg() ? "pg" : "sqlite")));
        }
    }
    SetUnitDataCommand({});
}

// The unit selectors keep the units they read; a unit added in the dialog shows in the next
// one once the dialog has closed.
TEST_P(UnitDlgTest, ClosingTheDialogMakesTheNextSelectorReadTheUnitsAgain)
{
    putUnits();
    EXPECT_EQ(cachedCodes(), (QStringList{"01", "0101", "010101", "0102"}));
    qoset.stale[0] = qoset.stale[1] = false;
    {
        CQoDwDlg dlg(&db, 0, true, QStringLiteral("0102"));
        ScriptedUnitDlg* item = script(dlg);
        item->steps.push_back([](ScriptedUnitDlg& d) {
            d.NameEdit()->setText(QStringLiteral("三部"));
            d.ShortNameEdit()->setText(QStringLiteral("三部"));
            d.OnOK();
        });
        dlg.show();
        CQodw position;
        position.SetParent(QStringLiteral("01"));
        item->SetRecord(CQosetModifyDlg::ModeAdd, position);
        ASSERT_EQ(item->DoModal(), QDialog::Accepted) << shown().toStdString();
        EXPECT_EQ(cachedCodes().size(), 4) << "the selectors keep their units while the dialog is open";
    }
    EXPECT_EQ(cachedCodes(), (QStringList{"01", "0101", "010101", "0102", "0103"}));
}

// The leaves of a code list are found by plain prefixes: a wildcard character in a code
// stands for itself.
TEST_P(UnitDlgTest, LeafUnitsAreSelectedByLiteralCodePrefixes)
{
    putUnits();
    putUnit("02", "", "二");
    const struct {
        const char* codes;
        QStringList leaves;
    } cases[] = {
        {"", {"010101", "0102", "02"}},
        {"01", {"010101", "0102"}},
        {"0101", {"010101"}},
        {"0102;02", {"0102", "02"}},
        {" 0102 ;;", {"0102"}},
        {"0_", {}},
        {"%", {}},
        {"0*", {}},
        {"99", {}},
    };
    for (const auto& c : cases) {
        QList<CQodw> units;
        EXPECT_EQ(CQodw::SelectLeafUnits(&db, QString::fromUtf8(c.codes), units), c.leaves.size()) << c.codes;
        QStringList codes;
        for (const CQodw& unit : units)
            codes << unit.GetCode();
        EXPECT_EQ(codes, c.leaves) << c.codes;
    }
}

// The batch dialog shows what the leaves share and "保持原状" where they differ; choosing
// "默认" for the summary mode writes it to every leaf under the chosen codes and keeps the type.
TEST_P(UnitDlgTest, TheBatchDialogShowsTheSharedSettingsAndWritesTheChosenOnes)
{
    RegisterUnitDataFileType(QStringLiteral("行政"), QStringLiteral("xz"));
    putUnits();
    putModes(QStringLiteral("010101"), 0, -1);
    putModes(QStringLiteral("0102"), 0, 1);
    putModes(QStringLiteral("0101"), 5, 5);

    CDwExtHZDlg dlg(&db);
    dlg.SetCodeList(QStringLiteral("0101;0102"));
    ASSERT_TRUE(dlg.LoadChoices());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("成批修改末级单位的账套类型、汇总模式"));
    EXPECT_EQ(dlg.FileTypeList()->count(), 3);
    EXPECT_EQ(dlg.FileTypeList()->itemText(2), isPg() ? QStringLiteral("行政账套(xz)") : QStringLiteral("行政账套(*.xz)"));
    EXPECT_EQ(dlg.FileTypeList()->currentIndex(), 2) << "the shared type 0";
    EXPECT_EQ(dlg.SummaryModeList()->currentText(), QStringLiteral("保持原状"));

    dlg.SummaryModeList()->setCurrentIndex(1); // 默认
    EXPECT_EQ(dlg.CheckAndAccept(), 1) << shown().toStdString();
    EXPECT_EQ(modes(QStringLiteral("010101")), (QList<int>{0, -1}));
    EXPECT_EQ(modes(QStringLiteral("0102")), (QList<int>{0, -1}));
    EXPECT_EQ(modes(QStringLiteral("0101")), (QList<int>{5, 5})) << "a unit with sub-units is left alone";

    CQodw common;
    EXPECT_EQ(common.GetCommonExtHz(&db, QStringLiteral("01")), 2);
    EXPECT_EQ(common.GetLong(CQodw::ColFileType), 0);
    EXPECT_EQ(common.GetLong(CQodw::ColSummaryMode), -1);
    EXPECT_TRUE(rec.messages.isEmpty()) << shown().toStdString();
}

// A leaf whose update fails leaves every unit as it was, the reason shown, the dialog open.
TEST_P(UnitDlgTest, AFailedBatchUpdateLeavesEveryUnitUnchanged)
{
    putUnits();
    putModes(QStringLiteral("010101"), -1, 0);
    putModes(QStringLiteral("0102"), -1, 1);
    refuseUpdatesOf0102();
    CDwExtHZDlg dlg(&db);
    dlg.SetCodeList(QStringLiteral("01"));
    ASSERT_TRUE(dlg.LoadChoices());
    EXPECT_EQ(dlg.FileTypeList()->currentText(), QStringLiteral("默认"));
    dlg.SummaryModeList()->setCurrentIndex(1);
    EXPECT_EQ(dlg.CheckAndAccept(), 0);
    EXPECT_FALSE(rec.messages.isEmpty()) << "the failure is shown";
    EXPECT_EQ(modes(QStringLiteral("010101")), (QList<int>{-1, 0})) << "the first leaf's update is undone";
    EXPECT_EQ(modes(QStringLiteral("0102")), (QList<int>{-1, 1}));
}

// The list's batch command sets the selected units' leaves through the batch dialog and shows
// the units selected again; it needs the system right 9 and is never offered for external units.
// Nothing offers the unit data commands yet.
TEST_P(UnitDlgTest, TheListsBatchCommandWorksOnTheSelectedUnits)
{
    putUnits();
    putModes(QStringLiteral("010101"), 0, -1);
    putModes(QStringLiteral("0102"), 0, 1);
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), "Tab690_Index", "1");
    auto* list = new ScriptedUnitList;
    CQoDwDlg dlg(&db, 0, false, QString(), nullptr, list);
    dlg.show();
    ASSERT_EQ(dlg.List(), list);
    ASSERT_NE(qobject_cast<CQoDwTree*>(dlg.Tree()), nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    auto select = [&](const QStringList& codes) {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(codes.contains(list->topLevelItem(i)->text(0)));
    };
    QStringList seen;
    list->run = [&](CDwExtHZDlg& batch) {
        seen << batch.CodeList();
        if (!batch.LoadChoices())
            return int(QDialog::Rejected);
        batch.SummaryModeList()->setCurrentIndex(1); // 默认
        return batch.CheckAndAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };

    select({"0101", "0102"});
    EXPECT_EQ(list->IsCmdAllowed(43221), 0) << "without right 9";
    list->RunCommand(43221);
    EXPECT_EQ(list->runs, 0);

    CTestWriteServices rights;
    rights.tables = services.tables;
    rights.operatorRecord = &opr;
    SetQoListServices(&rights);
    EXPECT_EQ(list->IsCmdAllowed(43221), 1);
    list->clearSelection();
    EXPECT_EQ(list->IsCmdAllowed(43221), 0) << "no unit selected";
    select({"0101", "0102"});
    list->RunCommand(43221);
    SetQoListServices(&services);
    ASSERT_EQ(list->runs, 1);
    EXPECT_EQ(seen, QStringList{"0101;0102"});
    EXPECT_EQ(modes(QStringLiteral("010101")), (QList<int>{0, -1}));
    EXPECT_EQ(modes(QStringLiteral("0102")), (QList<int>{0, -1}));
    QStringList selected;
    for (QTreeWidgetItem* item : list->selectedItems())
        selected << item->text(0);
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"0101", "0102"})) << "the units stay selected";

    for (int id : {43165, 43166, 43167}) {
        EXPECT_EQ(list->IsCmdAllowed(id), 0) << id;
        EXPECT_EQ(dlg.Tree()->IsCmdAllowed(id), 0) << id;
    }

    putUnit("91", "", "外单位", 1);
    CQoDwDlg external(&db, 1, false);
    external.show();
    SetQoListServices(&rights);
    external.List()->selectAll();
    ASSERT_FALSE(external.List()->selectedItems().isEmpty());
    EXPECT_EQ(external.List()->IsCmdAllowed(43221), 0) << "external units";
    SetQoListServices(&services);
}
