/*
 * Shows the accounting parameters of one module as rows of mark, name and chosen option, and lets
 * an operator with the right change them one at a time. Opening or modifying a row ends in
 * CheckAndAccept, which takes the selected row, offers its options, has the choice written and
 * fills the list again. The mark in the first column is the link from a row back to its parameter,
 * so FillParameterList and CheckAndAccept must agree on its form.
 */
#include "accounts/CwHsDlg.h"

#include "accounts/AccountingParameters.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CheckListDlg.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/QoDataType.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

CCwHsList::CCwHsList(CCwHsDlg* owner, QWidget* parent)
    : CQoListCtrl(parent)
    , m_owner(owner)
{
}

// The rows stand for parameters the module defines, so commands that add, remove or move rows are
// refused whatever the rights; open and modify depend on the operator's right.
int CCwHsList::IsCmdAllowed(int commandId)
{
    switch (commandId) {
    case QoCmd::New:
    case QoCmd::Delete:
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste: return 0;
    case QoCmd::Open:
    case QoCmd::Modify: return m_owner->MayChange() ? 1 : 0;
    default: return CQoListCtrl::IsCmdAllowed(commandId);
    }
}

void CCwHsList::BuildContextMenu(QMenu* menu)
{
    // actions() returns its list by value, so removing entries from the menu does not disturb the
    // loop. Open goes too, because OpenItem does the same as the entry renamed here.
    for (QAction* action : menu->actions()) {
        const int id = action->data().toInt();
        if (id == QoCmd::Cut || id == QoCmd::Copy || id == QoCmd::Paste || id == QoCmd::New || id == QoCmd::Open
            || id == QoCmd::Delete)
            menu->removeAction(action);
        else if (id == QoCmd::Modify)
            action->setText(QStringLiteral("配置(&M)\tCtrl+M"));
    }
}

void CCwHsList::OpenItem()
{
    ModifyItem();
}

void CCwHsList::ModifyItem()
{
    // OpenItem also comes through here, so this one test of the right covers both ways in.
    if (m_owner->MayChange())
        m_owner->CheckAndAccept();
}

CCwHsDlg::CCwHsDlg(int moduleId, CQodbs* db, QWidget* parent)
    : CQoVrlDlg(822, nullptr, db, parent)
    , m_moduleId(moduleId)
{
    setWindowTitle(QStringLiteral("核算参数表"));
    auto* lay = new QVBoxLayout(this);
    m_list = new CCwHsList(this, this);
    SetCtrlId(m_list, 1016);
    m_list->SetDb(db);
    lay->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&S.设置"), QDialogButtonBox::AcceptRole);
    SetCtrlId(ok, QoCmd::Ok);
    ok->setDefault(true);
    SetCtrlId(buttons->addButton(QStringLiteral("&X.退出"), QDialogButtonBox::RejectRole), QoCmd::Cancel);
    lay->addWidget(buttons);
    resize(600, 420);
}

bool CCwHsDlg::MayChange() const
{
    CKelApp* app = GetKelApp();
    return app && app->CheckModuleRight(m_moduleId, 5, 0) != 0;
}

void CCwHsDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // Without the right the button is hidden, while the list can still be read.
    if (QWidget* ok = FindCtrl(this, QoCmd::Ok))
        ok->setVisible(MayChange());
    const CQoDataType* module = FindDataType(m_moduleId, false);
    setWindowTitle(QStringLiteral("核算参数(%1)").arg(module ? module->Caption() : QString()));
    m_list->SetSingleSelection(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->SetColumns({60, 300, 190}, {QStringLiteral("标识"), QStringLiteral("参数名称"), QStringLiteral("参数值")});
    FillParameterList();
}

void CCwHsDlg::FillParameterList()
{
    m_list->clear();
    QStringList names;
    QStringList defaults;
    DefineAccountingParameters(m_moduleId, names, defaults);
    // names holds two entries per parameter, the name at 2 * index and the option text after it.
    // Index 4 is shown as "A5" and reads its name at 8; at() needs that entry to exist for each
    // offered index.
    for (const int index : OfferedAccountingParameters(m_moduleId)) {
        const int option = GetAccountingParameterInt(m_moduleId, index);
        m_list->AddRow({QStringLiteral("A%1").arg(index + 1), names.at(2 * index),
                        GetParameterOptionText(m_moduleId, index, option)});
    }
}

int CCwHsDlg::CheckAndAccept()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1)
        return 0;
    const QString id = selected.first()->text(0);
    if (!id.startsWith(u'A'))
        return 0;
    // Undoes the + 1 of FillParameterList: "A5" gives index 4.
    const int index = id.mid(1).toInt() - 1;
    QStringList names;
    QStringList defaults;
    DefineAccountingParameters(m_moduleId, names, defaults);
    const int current = GetAccountingParameterInt(m_moduleId, index);
    const int choice = ShowCheckListDlgText(names.value(2 * index + 1), names.value(2 * index),
                                            QStringLiteral("选择核算参数"), current);
    // A negative choice means nothing was chosen. The value is read again after the choice, so an
    // option that has meanwhile become the current one is not written a second time.
    if (choice < 0 || choice == GetAccountingParameterInt(m_moduleId, index))
        return 0;
    if (!CheckYearOpen())
        return 0;
    CQoQuestion question;
    // The question object is handed to the change as well, so its text and answer can be examined
    // below when the result is 0.
    const int done = AskAndRetry(question, [&] {
        return ChangeAccountingParameter(Db(), m_moduleId, index, choice, &question);
    });
    if (done == 0) {
        // A refusal before the question, or a failure after the Yes; a No needs no word.
        if ((question.GetText().isEmpty() || question.GetGranted() != 0) && !Db()->GetLastError().isEmpty())
            QoShowMessage(Db()->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    FillParameterList();
    // Filling the list deleted the old items and with them the selection, so the row is found
    // again by its mark, not by the pointers in selected.
    SelectListItemText(m_list, id, false);
    return 0;
}

void CCwHsDlg::reject()
{
    CQoVrlDlg::reject();
    if (CQoDataType* module = FindDataType(m_moduleId, false))
        module->RefreshTree();
}
