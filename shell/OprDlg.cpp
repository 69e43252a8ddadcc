/*
 * Provides the operator administration window: a list with its own commands, a dialog for one
 * operator, and two trees for function rights and menu rights. Choosing operators in the list
 * drives both trees, while each list command checks the selection, asks the user, calls a service
 * and then reloads. To show someone's menus, the window loads them into the program's current
 * operator, so that operator has to be restored before the window goes away.
 */
#include "shell/OprDlg.h"

#include "codetables/CodeTrees.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/Opr.h"
#include "shell/OprServices.h"
#include "shell/OprTree.h"
#include "shell/QoApp.h"
#include "shell/QoDTTree.h"
#include "shell/QoMainFrm.h"

#include <QAction>
#include <QBoxLayout>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The three commands handled here rather than by the base list; IsCmdAllowed, BuildContextMenu and
// RunCommand must each know all of them.
constexpr int kResetPasswords = 43184;
constexpr int kLeftOrBack = 43185;
constexpr int kCopyRights = 43186;

} // namespace

// ---- The operator list ----

COprList::COprList(QWidget* parent) : CQosetList(parent)
{
    // Both questions to the user are held as replaceable functions, and the command handlers cope
    // with an empty one. Returning false means cancelled and leaves the caller's password
    // untouched.
    passwordPrompt = [this](QString* password) {
        CChangeUserPasswdDlg dlg(Db(), QString(), this);
        QStringList whose;
        for (QTreeWidgetItem* item : selectedItems())
            whose << QStringLiteral("%1 %2").arg(item->text(0).trimmed(), COpr::NameWithoutMark(item->text(1)));
        dlg.AskNewPasswordOnly(SelectedCodes() == QStringList{kOprAdministrator}, whose.join(QStringLiteral("、")));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        *password = dlg.NewPassword();
        return true;
    };
    // An empty code stands for a cancelled or failed choice; OnCopyRights then stops.
    sourceChooser = [this] {
        COpr source;
        if (ChooseGrantedCodeRecord(source, Db(), QString(), QString(), GetCurrentOperatorCode(),
                                    QStringLiteral("请选择源操作员"), QString(), 0)
            <= 0)
            return QString();
        return source.GetCode();
    };
}

// After the base has filled the list, the table is read again to work out the mark behind each
// name. Without a connection, or when that read fails, the base's list stays as it is.
void COprList::Reload()
{
    CQosetList::Reload();
    COpr proto;
    QList<CQords> rows;
    if (!Db() || CQordsSql::Select(proto, Db(), 0, QString(), &rows) < 0)
        return;
    QHash<QString, QString> marks;
    for (const CQords& r : rows) {
        COpr opr;
        opr.Copy(r);
        if (opr.HasLeft())
            marks.insert(opr.GetCode(), COpr::LeftMark());
        else if (opr.HasPassword())
            marks.insert(opr.GetCode(), COpr::PasswordMark());
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        // Any mark already shown is removed first, so it can't appear twice and an outdated one
        // disappears. Codes missing from the map add nothing.
        const QString name = COpr::NameWithoutMark(item->text(1));
        item->setText(1, name + marks.value(item->text(0).trimmed()));
    }
}

QStringList COprList::SelectedCodes()
{
    QStringList codes;
    for (QTreeWidgetItem* item : selectedItems())
        codes << item->text(0).trimmed();
    return codes;
}

int COprList::IsCmdAllowed(int commandId)
{
    if (commandId != kResetPasswords && commandId != kLeftOrBack && commandId != kCopyRights)
        return CQosetList::IsCmdAllowed(commandId);
    const QStringList codes = SelectedCodes();
    // The administrator alone blocks all three commands; together with others he passes this test.
    if (codes.isEmpty() || (codes.size() == 1 && codes.first() == kOprAdministrator))
        return 0;
    COpr first;
    // Only the first selected code is looked up, and a built-in operator counts as found.
    return first.SelectByCode(Db(), codes.first()) > 0 ? 1 : 0;
}

void COprList::BuildContextMenu(QMenu* menu)
{
    CQosetList::BuildContextMenu(menu);
    // One test is enough, because the three commands share the same condition.
    if (!IsCmdAllowed(kResetPasswords))
        return;
    COpr first;
    // The first selected operator decides whether the entry reads as leaving or as coming back.
    first.SelectByCode(Db(), SelectedCodes().value(0));
    QAction* before = FindMenuCommand(menu, QoCmd::Cut);
    const auto add = [&](int id, const QString& text) {
        QAction* action = MakeCommandAction(menu, id, text);
        // Inserted in front of Cut; with a null position Qt would append the entries at the end
        // instead.
        menu->insertAction(before, action);
    };
    add(kResetPasswords, QStringLiteral("清空密码"));
    add(kLeftOrBack, first.HasLeft() ? QStringLiteral("复职") : QStringLiteral("离职"));
    add(kCopyRights, QStringLiteral("拷贝他人权限 ..."));
    menu->insertSeparator(before);
}

// True means the command belongs to this list, not that it succeeded: a cancelled question also
// returns true.
bool COprList::RunCommand(int commandId)
{
    switch (commandId) {
    case kResetPasswords: OnResetPasswords(); return true;
    case kLeftOrBack: OnLeftOrBack(); return true;
    case kCopyRights: OnCopyRights(); return true;
    default: return CQosetList::RunCommand(commandId);
    }
}

// Callers pass codes they collected beforehand, because the reload may replace the items that
// SelectedCodes reads. The joined codes are put in the record before RestoreSelection is called.
void COprList::reloadKeeping(const QStringList& codes)
{
    emit commandDone();
    Reload();
    Record().SetCode(codes.join(kCodeListSeparator));
    RestoreSelection();
}

void COprList::OnResetPasswords()
{
    // Repeated here since RunCommand calls the handler without asking whether the command is
    // allowed.
    if (!IsCmdAllowed(kResetPasswords))
        return;
    const QStringList codes = SelectedCodes();
    if (QoAskQuestion(QStringLiteral("真的要清空所选择操作员的密码吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    // Nobody is left without a password: the administrator gives the new one.
    QString password;
    if (!passwordPrompt || !passwordPrompt(&password))
        return;
    // A failure is shown, and the list is reloaded all the same so that it matches what the table
    // now holds.
    if (ResetOperatorPasswords(Db(), codes, password) < 0)
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
    reloadKeeping(codes);
}

void COprList::OnLeftOrBack()
{
    if (!IsCmdAllowed(kLeftOrBack))
        return;
    // All selected codes go to the service, although the menu text was chosen from the first one
    // alone.
    const QStringList codes = SelectedCodes();
    if (QoAskQuestion(QStringLiteral("真的要设置所选择操作员的“离/复职”属性吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    if (ToggleOperatorsLeft(Db(), codes) < 0)
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
    reloadKeeping(codes);
}

// There is no separate confirmation: cancelling the choice of the source operator is the way out.
void COprList::OnCopyRights()
{
    if (!IsCmdAllowed(kCopyRights))
        return;
    const QStringList codes = SelectedCodes();
    const QString source = sourceChooser ? sourceChooser() : QString();
    if (source.isEmpty())
        return;
    if (CopyOperatorRights(Db(), source, codes) < 0)
        QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
    reloadKeeping(codes);
}

// ---- The item dialog ----

CQoOprModifyDlg::CQoOprModifyDlg(CQodbs* db, QWidget* parent) : CQosetModifyDlg(711, db, parent) { }

void CQoOprModifyDlg::OnInitDialog()
{
    CQosetModifyDlg::OnInitDialog();
    // Only an existing administrator has his code locked; CheckAndAccept then skips its lower
    // limit for the disabled field.
    CodeEdit()->setEnabled(!(Mode() == ModeModify && Unchanged().GetCode() == kOprAdministrator));
}

int CQoOprModifyDlg::SaveItem(CQoQuestion& question)
{
    COpr opr;
    // Saving works on a copy, and the dialog's record takes over the result only on success, so a
    // failed attempt keeps what the user entered.
    opr.Copy(Record());
    int done = 0;
    if (Mode() == ModeAdd) {
        // He logs in once the administrator has set his password.
        opr.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
        done = opr.InsertInTrans(Db(), TableType(), &question);
    } else {
        COpr old;
        // The unchanged record tells which row is meant, as the code may have been edited.
        old.Copy(Unchanged());
        done = opr.ModifyInTrans(Db(), TableType(), old, &question);
    }
    if (done > 0)
        Record().Copy(opr);
    return done;
}

int CQoOprModifyDlg::CheckAndAccept()
{
    // This compares text, which agrees with numeric order for codes of equal length: "099" is
    // refused, "102" passes. An empty field is refused as well.
    if (CodeEdit()->isEnabled() && CodeEdit()->text().trimmed() < kOprAdministrator) {
        QoShowMessage(QStringLiteral("操作员代码应该不小于") + kOprAdministrator, QoMsgKind::Error);
        CodeEdit()->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    if (!CQosetModifyDlg::CheckAndAccept())
        return 0;
    // The administrator's new name shows at once in the program.
    CQoApp* app = GetQoApp();
    // Needed only when the administrator is both the record just saved and the operator at work;
    // the name is held in two places, and both must follow before the title is updated.
    if (app && Record().GetCode() == kOprAdministrator && app->SysTab().Operator().GetCode() == kOprAdministrator) {
        app->SysTab().Operator().SetName(Record().GetName());
        app->SysTab().operatorName = Record().GetName();
        if (app->MainFrame())
            app->MainFrame()->UpdateFrameTitle();
    }
    return 1;
}

QString CQoOprModifyDlg::GetCtrlTip(int ctrlId)
{
    if (ctrlId == 1406)
        return QStringLiteral("“101”是管理员代码，其他人员的代码为：102、103、104、……、999。")
            + QStringLiteral("新增的操作员没有密码，须由管理员为其设置密码后才能登录。");
    return CQosetModifyDlg::GetCtrlTip(ctrlId);
}

// ---- The dialog ----

COprDlg::COprDlg(CQodbs* db, QWidget* parent) : CQosetDlg(710, COpr(), db, 0, 0, QString(), parent, new COprList)
{
    Panel().unitSetting = 0;
    SetItemDialog(new CQoOprModifyDlg(db, this));
    m_rightsTabs = new QTabBar(this);
    SetCtrlId(m_rightsTabs, 1045);
    m_rightsTabs->addTab(QStringLiteral("功能权限"));
    m_rightsTabs->addTab(QStringLiteral("菜单权限"));
    m_rights = new COprTree(this);
    SetCtrlId(m_rights, 1046);
    m_rights->SetDb(db);
    m_menus = new CQoDTTree(this);
    SetCtrlId(m_menus, 1047);
    m_menus->SetRightsMode(1);

    // The rights stand beside the list.
    auto* panel = new QVBoxLayout;
    panel->addWidget(m_rightsTabs);
    panel->addWidget(m_rights, 1);
    panel->addWidget(m_menus, 1);
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        // The list's place is read before it is removed, so the new row of list and rights lands
        // where the list stood. If it was not found, the row goes to the top.
        const int at = outer->indexOf(List());
        outer->removeWidget(List());
        auto* row = new QHBoxLayout;
        row->addWidget(List(), 1);
        row->addLayout(panel, 1);
        outer->insertLayout(at < 0 ? 0 : at, row, 1);
    }
    // Connected only now that both trees exist: QTabBar emits currentChanged when its first tab is
    // added, and the handler uses both trees.
    connect(m_rightsTabs, &QTabBar::currentChanged, this, &COprDlg::OnRightsTab);
    connect(List(), &QTreeWidget::itemSelectionChanged, this, &COprDlg::OnOperatorChosen);
}

// Covers a window destroyed without done(); after done() the call has no further effect.
COprDlg::~COprDlg()
{
    restoreOwnOperator();
}

// The cast holds because the constructor hands a COprList to the base.
COprList* COprDlg::OprList() const
{
    return static_cast<COprList*>(List());
}

void COprDlg::OnInitDialog()
{
    CQosetDlg::OnInitDialog();
    m_rightsTabs->setCurrentIndex(0);
    // Called directly, because setting the tab that is already current emits no signal.
    OnRightsTab(0);
    OnOperatorChosen();
    setWindowTitle(QStringLiteral("操作员及其权限"));
}

void COprDlg::OnRightsTab(int index)
{
    m_rights->setVisible(index == 0);
    m_menus->setVisible(index == 1);
    (index == 0 ? static_cast<QWidget*>(m_rights) : static_cast<QWidget*>(m_menus))->setFocus();
}

// The rights tree takes the whole selection, but menus are shown for a single operator only; with
// none or several chosen the code is empty.
void COprDlg::OnOperatorChosen()
{
    UpdateCmdButtons();
    const QStringList codes = OprList()->SelectedCodes();
    m_rights->SetOperators(codes);
    const QString code = codes.size() == 1 ? codes.first() : QString();
    if (CQoDTTree* tree = GetFunctionTree())
        tree->SetOperatorCode(code);
    m_menus->SetOperatorCode(code);
    // The function tree in rights mode reads the current operator's disabled menus.
    if (CQoApp* app = GetQoApp(); app && Panel().db)
        app->SysTab().Operator().LoadNoMenus(Panel().db, code);
    // Built last, after the code is set and the menus are loaded. For an empty code the loaded
    // text is empty, so no entry counts as disabled.
    m_menus->Build();
}

// Reloads the program's own operator with rights and menus, undoing what OnOperatorChosen loaded
// into him. This also brings in changes just made to his own rights.
void COprDlg::restoreOwnOperator()
{
    if (m_restored)
        return;
    // Set before the checks below, so a missing application or a closed connection isn't tried
    // again.
    m_restored = true;
    CQoApp* app = GetQoApp();
    CQodbs* db = Panel().db;
    if (!app || !db || !db->IsOpen())
        return;
    COpr& own = app->SysTab().Operator();
    const QString code = own.GetCode();
    // The guard matters: an empty code would select every operator and make the first one the
    // current operator.
    if (!code.isEmpty())
        own.LoadOperator(db, true, true, code);
}

// Qt's accept() and reject() both end here, so the own operator is back before exec() returns to
// the caller.
void COprDlg::done(int result)
{
    restoreOwnOperator();
    CQosetDlg::done(result);
}

QString COprDlg::GetCtrlTip(int ctrlId)
{
    QString tip;
    if (ctrlId == 1046 || ctrlId == 1047)
        tip = QStringLiteral("　　左框选定操作员的权限列表。\n")
            + QStringLiteral("　　如果此操作员的权限和别人的相同，可以通过左框的右键菜单，复制别人的授权表。\n");
    else if (ctrlId == 1400)
        tip = QStringLiteral("　　已登记的操作员列表。姓名后面有“*”表示已经设置了登录密码。\n");
    return tip + CQosetDlg::GetCtrlTip(ctrlId);
}
