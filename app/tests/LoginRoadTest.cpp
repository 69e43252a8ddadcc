// The first road a newcomer takes, through the real dialogs: start the program, create a data
// file in the login dialog, land in the main frame as the administrator.

#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/QoConnInfo.h"
#include "foundation/database/Qodbs.h"
#include "shell/BookDirDlg.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"
#include "shell/Qolt.h"
#include "shell/SysTab.h"
#include "sysadmin/GlDataType.h"
#include "sysadmin/YearFileNewDlg.h"
#include "sysadmin/YearFileInfoDlg.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WaitWindow.h"

#include <QApplication>
#include <QDialog>
#include "shell/OprDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Plays the person in front of the modal dialogs: each step waits for the modal window it
// expects and acts on it. A step that opens another modal window does so from a queued
// call, so that the script keeps running inside the nested event loop.
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget* modal)>;

    explicit ModalScript(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A step that never comes closes what is open, so that a broken road fails instead
            // of hanging the test program.
            if (++m_ticks > 1500) {
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    ADD_FAILURE() << "gave up waiting in " << modal->metaObject()->className();
                    dialog->reject();
                }
                return;
            }
            if (modal && !m_steps.empty() && m_steps.front()(modal))
                m_steps.pop_front();
        });
        m_timer.start(20);
    }
    bool finished() const { return m_steps.empty(); }

private:
    QTimer m_timer;
    std::deque<Step> m_steps;
    int m_ticks = 0;
};

QList<QLineEdit*> lineEdits(QWidget* dialog)
{
    return dialog->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

class LoginRoadTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        kind = GetParam();
        if (kind == QoDbServer && !PgTestServer::shared().isRunning()) {
            GTEST_SKIP() << PgTestServer::shared().skipReason().toStdString();
        }
        // The data file vqd00012023 is a name other cases of the run use and list too.
        if (kind == QoDbServer)
            names = std::make_unique<PgTestLock>(kPgDataFileNamesLock);
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("verolan")).clear();
        ASSERT_TRUE(root.isValid());
        recorder.answers = {QoAnswerYes, QoAnswerYes, QoAnswerYes};
        InstallManagementModule();
    }
    // What the last login on this computer left: direct mode on this kind of data file.
    void writeLastLogin()
    {
        CSysTab last;
        last.loginMode = 1;
        last.dbKind = kind;
        last.rootDir = root.path();
        last.operatorCode = QStringLiteral("101");
        if (kind == QoDbServer) {
            last.server = PgTestServer::shared().host() + u',' + QString::number(PgTestServer::shared().port());
            last.user = PgTestServer::shared().user();
            last.catalogue = QStringLiteral("postgres");
        }
        last.WriteLoginSettings();
    }
    void TearDown() override
    {
        if (kind == QoDbServer && PgTestServer::shared().isRunning())
            PgTestServer::shared().exec(QStringLiteral("postgres"),
                                        QStringLiteral("DROP DATABASE IF EXISTS vqd00012023 WITH (FORCE)"));
    }

    int kind = 0;
    std::unique_ptr<PgTestLock> names;
    QTemporaryDir root;
    MessageRecorder recorder;
};

TEST_P(LoginRoadTest, ANewcomerCreatesADataFileAndLandsInTheMainFrame)
{
    const QString accountSet = kind == QoDbServer ? QStringLiteral("0001") : root.filePath(QStringLiteral("某县财政局"));
    bool sawDirectory = false;
    bool sawNewFile = false;
    ModalScript script({
        // The login dialog: direct mode, the account set and the year, then 新建.
        [&](QWidget* modal) {
            auto* dlg = qobject_cast<CBookDirDlg*>(modal);
            if (!dlg)
                return false;
            sawDirectory = true;
            if (kind == QoDbLocal) // a picture of the first window a newcomer sees, to look at
                dlg->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/logindialog.png"));
            dlg->AccountSetEdit()->setText(accountSet);
            dlg->YearEdit()->setText(QStringLiteral("2023"));
            QTimer::singleShot(0, dlg, [dlg] { dlg->NewDataFile(0); });
            return true;
        },
        // The new data file: where, which year, the administrator's password twice.
        [&](QWidget* modal) {
            auto* dlg = qobject_cast<CYearFileNewDlg*>(modal);
            if (!dlg)
                return false;
            sawNewFile = true;
            const QList<QLineEdit*> edits = lineEdits(dlg); // location, number, year, password, confirm
            if (edits.size() < 5)
                return false;
            if (kind == QoDbLocal)
                dlg->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/newdatafile.png"));
            // The place and the year come over from the login dialog as typed there.
            EXPECT_EQ(kind == QoDbServer ? edits[1]->text() : QDir::cleanPath(edits[0]->text()),
                      kind == QoDbServer ? QStringLiteral("0001") : QDir::cleanPath(accountSet));
            EXPECT_EQ(edits[2]->text(), QStringLiteral("2023"));
            edits[3]->setText(QStringLiteral("abc123"));
            edits[4]->setText(QStringLiteral("abc123"));
            QTimer::singleShot(0, dlg, [dlg] { dlg->OnOK(); });
            return true;
        },
        // The new data file's information comes up for the administrator to complete.
        [](QWidget* modal) {
            auto* dlg = qobject_cast<CYearFileInfoDlg*>(modal);
            if (!dlg)
                return false;
            EXPECT_FALSE(WaitWindowShown()) << "over the data-file information";
            QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
            return true;
        },
        // The new data file's administrator is shown his operators next.
        [](QWidget* modal) {
            auto* dlg = qobject_cast<COprDlg*>(modal);
            if (!dlg)
                return false;
            EXPECT_FALSE(WaitWindowShown()) << "over the operators";
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("操作员及其权限"));
            EXPECT_EQ(dlg->OprList()->topLevelItemCount(), 2);
            QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
            return true;
        },
    });

    CQolt app;
    writeLastLogin();
    ASSERT_TRUE(app.InitInstance({})) << recorder.messages.join(u'|').toStdString();
    EXPECT_TRUE(sawDirectory);
    EXPECT_TRUE(sawNewFile) << recorder.messages.join(u'|').toStdString();
    EXPECT_TRUE(script.finished());

    // The data file exists under its final name and is open for the administrator.
    if (kind == QoDbLocal) {
        EXPECT_TRUE(QFileInfo::exists(accountSet + QStringLiteral("/2023.vqd")));
    }
    ASSERT_NE(app.GetDb(), nullptr);
    EXPECT_TRUE(app.GetDb()->IsOpen());
    EXPECT_EQ(app.SysTab().Year(), 2023);
    EXPECT_EQ(app.SysTab().Operator().GetCode(), QStringLiteral("101"));

    // The main frame shows the function tree with 管理 under 软件功能 selected.
    CQoMainFrm* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    CQoDTTree* tree = frame->FunctionTree();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* current = tree->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("管理"));
    ASSERT_NE(current->parent(), nullptr);
    EXPECT_EQ(current->parent()->text(0), QStringLiteral("软件功能"));

    app.ExitInstance();
}

TEST_P(LoginRoadTest, CancellingTheFirstLoginEndsTheProgram)
{
    ModalScript script({[](QWidget* modal) {
        auto* dlg = qobject_cast<CBookDirDlg*>(modal);
        if (!dlg)
            return false;
        QTimer::singleShot(0, dlg, [dlg] { dlg->reject(); });
        return true;
    }});
    CQolt app;
    EXPECT_FALSE(app.InitInstance({}));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(app.MainFrame(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginRoadTest, ::testing::Values(int(QoDbLocal), int(QoDbServer)),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == QoDbServer ? "PostgreSQL" : "SQLite");
                         });

} // namespace
