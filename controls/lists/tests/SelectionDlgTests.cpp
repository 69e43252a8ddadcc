#include "controls/lists/SelectionDlgs.h"

#include "controls/app/CtrlIds.h"
#include "controls/lists/UnitHooks.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestEnv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace {

// A code table of two codes and units 01 and 02 of which only 01 passes the unit check.
struct FakeCodes {
    FakeCodes()
    {
        QoUnitHooks h;
        h.fillCheckTree = [this](CQodbs*, int, const QString&, QComboBox* c, const QString&, const QString& current,
                                 int) {
            c->clear();
            c->addItem(QStringLiteral("101 现金"));
            if (!oneCode)
                c->addItem(QStringLiteral("102 银行存款"));
            const int at = c->findText(current + " ", Qt::MatchStartsWith);
            c->setCurrentIndex(at < 0 ? 0 : at);
            return true;
        };
        h.checkCode = [](CQodbs*, int, const QString&, const QString& code, QString& error) {
            error = QStringLiteral("代码不存在！");
            return code == "101" ? 1 : 0;
        };
        h.tableCaption = [](int) { return QStringLiteral("科目"); };
        h.tableName = [](int) { return QStringLiteral("CwPrj"); };
        h.initUnitSelector = [this](CQodbs*, QComboBox* c, QWidget*, int, const QString&, const QString&,
                                    const QString& current) {
            if (!units)
                return false;
            c->addItems({QStringLiteral("01 本级"), QStringLiteral("02 下级")});
            c->setCurrentIndex(current == "02" ? 1 : 0);
            return true;
        };
        h.loadUnit = [](CQodbs*, const QString& code) { return code == "01" || code == "02" ? code : QString(); };
        h.checkUnit = [](const QString& code, CQodbs*, QWidget*, int) {
            if (code.isEmpty() || code == "01") // empty: all units, which this operator may see
                return 1;
            QoShowMessage(QStringLiteral("单位不可用！"), QoMsgKind::Error);
            return 0;
        };
        m_old = SetQoUnitHooks(h);
    }
    ~FakeCodes() { SetQoUnitHooks(m_old); }
    bool units = true;
    bool oneCode = false;
    QoUnitHooks m_old;
};

QComboBox* combo(QWidget* w, int id)
{
    return qobject_cast<QComboBox*>(FindCtrl(w, id));
}

} // namespace

TEST(TreeCheckDlg, ShowsPleaseChooseAndAcceptsOnlyAValidCode)
{
    FakeCodes codes;
    MessageRecorder rec;
    CQoTreeCheckDlg d(nullptr, 1, QString(), "102");
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("请选择"));
    EXPECT_EQ(combo(&d, 1035)->currentText(), QStringLiteral("102 银行存款"));
    d.OnOK();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("代码不存在！")});
    EXPECT_TRUE(d.isVisible());
    combo(&d, 1035)->setCurrentIndex(0);
    d.OnCodeChanged();
    d.OnOK();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Code(), "101");
}

TEST(TwoCheckDlg, RemembersTheCodePerTableAndClosesByItselfWithoutAChoice)
{
    FakeCodes codes;
    codes.units = false;
    const QString key = GetAppRegPath() + QStringLiteral("\\QoTwoCheckDlg");
    CQoRegKey reg;
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    {
        CQoTwoCheckDlg d(1);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.isVisible()) << "two codes to choose from";
        combo(&d, 1037)->setCurrentIndex(1);
        d.OnCodeChanged();
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted) << "validation mode 2 passes any nonzero result";
    }
    QString stored;
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, "CwPrj", stored));
    EXPECT_EQ(stored, "102");
    {
        CQoTwoCheckDlg d(1);
        d.show();
        EXPECT_EQ(d.Code(), "102");
    }
    codes.oneCode = true;
    {
        CQoTwoCheckDlg d(1);
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.result(), QDialog::Accepted) << "one code and no unit selector: nothing to ask";
        EXPECT_EQ(d.Code(), "101");
    }
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

TEST(AppDirDlg, RefusedUnitKeepsTheDialogOpenAndTheUnitIsRemembered)
{
    FakeCodes codes;
    MessageRecorder rec;
    const QString key = GetAppRegPath() + QStringLiteral("\\Dlgdw");
    CQoRegKey reg;
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    const QString folder = TestEnv::tempRoot();
    {
        CQoAppDirDlg d(QStringLiteral("导出"), folder, 704, nullptr, 0);
        d.show();
        EXPECT_TRUE(FindCtrl(&d, 2001)->isVisibleTo(&d));
        combo(&d, 2001)->setCurrentIndex(1);
        d.OnUnitChanged();
        EXPECT_EQ(d.UnitCode(), "02");
        d.OnOK();
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("单位不可用！")});
        EXPECT_TRUE(d.isVisible());
        d.reject();
    }
    {
        CQoAppDirDlg d(QStringLiteral("导出"), folder, 704, nullptr, 0);
        d.show();
        EXPECT_EQ(d.UnitCode(), "02") << "a cancelled dialog remembers the unit too";
        EXPECT_EQ(combo(&d, 2001)->currentIndex(), 1);
        combo(&d, 2001)->setCurrentIndex(0);
        d.OnUnitChanged();
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    QString stored;
    reg.ReadString(QoRegRoot::CurrentUser, key, "704", stored);
    EXPECT_EQ(stored, "01");
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}
