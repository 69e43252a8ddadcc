/*
 * Lets the user pick a folder, tries the data files found below it against the root folder, and
 * copies the ticked ones there. The dialog writes the chosen folder into the list, and the list's
 * FillItems runs the trials and keeps their results. A row's position in the tree is also its
 * index in m_rows, so ticks, messages and copying depend on the rows staying in the order they
 * were filled. The picker opens as soon as the dialog starts, and nothing is copied before
 * CheckAndAccept.
 */
#include "sysadmin/AttachDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/QoDirDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/QoTreeCtrl.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirHooks.h"
#include "shell/BookDirNames.h"
#include "shell/QoApp.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QVBoxLayout>

// ----------------------------------------------------------------------------- the list

CQoAttachList::CQoAttachList(QWidget* parent) : CQoListCtrl(parent)
{
    SetContextMenuOn(0);
    connect(this, &QTreeWidget::itemChanged, this, &CQoAttachList::onItemChanged);
}

void CQoAttachList::GetIconIds(QList<unsigned>& ids)
{
    // The position in this list is the icon index FillItems passes: 0 shows 580 for a failed file,
    // 1 shows 581 for a good one.
    ids = {580, 581};
}

void CQoAttachList::SetupColumns()
{
    setColumnCount(1);
    setHeaderLabels({QStringLiteral("文件")});
    setColumnWidth(0, 450);
}

void CQoAttachList::FillItems()
{
    CQoWaitWnd wait;
    // Adding rows and changing their flags emits itemChanged; the flag keeps onItemChanged from
    // acting until the filling is done.
    m_filling = true;
    clear();
    m_rows = TryAttachFiles(m_folder, m_root);
    for (const CAttachRow& row : m_rows) {
        const bool good = row.message.isEmpty();
        QTreeWidgetItem* item = AddRow({row.path}, good ? 1 : 0, good ? 1 : 0);
        if (!good)
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
    m_filling = false;
}

bool CQoAttachList::IsTicked(int row) const
{
    return GetTreeItemCheck(topLevelItem(row)) == 1;
}

void CQoAttachList::onItemChanged(QTreeWidgetItem* item, int column)
{
    const int row = indexOfTopLevelItem(item);
    // A file that failed its trial is never ticked.
    if (m_filling || column != 0 || CanAttach(row) || GetTreeItemCheck(item) != 1)
        return;
    // Setting the image changes the item again, so the flag stops this handler from entering
    // itself. The two numberings differ: state image 1 is the empty box, while a check value of 1
    // means ticked.
    m_filling = true;
    SetTreeItemStateImage(item, 1);
    m_filling = false;
}

// ----------------------------------------------------------------------------- the dialog

CQoAttachDlg::CQoAttachDlg(const QString& root, QWidget* parent) : CQoDlg(kDialogId, parent)
{
    setWindowTitle(QStringLiteral("附加数据文件（激活账套数据文件）"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&F.数据文件位置："), this);
    m_folderEdit = new CQoEdit(this);
    SetCtrlId(m_folderEdit, 1207);
    m_folderEdit->setReadOnly(true);
    label->setBuddy(m_folderEdit);
    auto* browse = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(browse, 1208);
    connect(browse, &QPushButton::clicked, this, [this] { ChooseFolder(); });
    top->addWidget(label);
    top->addWidget(m_folderEdit, 1);
    top->addWidget(browse);
    layout->addLayout(top);
    m_list = new CQoAttachList(this);
    SetCtrlId(m_list, 1209);
    m_list->m_root = root;
    m_list->SetupImageList();
    m_list->SetupColumns();
    layout->addWidget(m_list, 1);
    m_message = new QTextEdit(this);
    SetCtrlId(m_message, 1210);
    m_message->setReadOnly(true);
    m_message->setMaximumHeight(80);
    layout->addWidget(m_message);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CQoAttachDlg::onSelectionChanged);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("附加(&S)"));
    layout->addLayout(buttons);
}

void CQoAttachDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    CQoRegKey reg;
    QString last;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Attach_Dir"), last);
    // Only the picker's starting place so far; the list is filled when ChooseFolder succeeds.
    // Cancelling this first picker closes the dialog, queued so that the reject runs after this
    // function has returned.
    m_list->m_folder = last;
    if (!ChooseFolder())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

QString CQoAttachDlg::PickFolder(const QString& start)
{
    CQoDirDlg dlg(start, QStringLiteral("选择数据文件位置"), 704, this);
    return dlg.exec() == QDialog::Accepted ? dlg.GetPath() : QString();
}

// Cancelling leaves the folder, the rows and the remembered setting as they were.
bool CQoAttachDlg::ChooseFolder()
{
    QString chosen = PickFolder(m_list->m_folder);
    if (chosen.isEmpty())
        return false;
    // "D:/data/" becomes "D:/data", while a lone "/" is kept by the size test.
    while (chosen.size() > 1 && (chosen.endsWith(u'/') || chosen.endsWith(u'\\')))
        chosen.chop(1);
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("Attach_Dir"), chosen);
    SetFolder(chosen);
    return true;
}

void CQoAttachDlg::SetFolder(const QString& folder)
{
    m_list->m_folder = folder;
    m_folderEdit->setText(folder);
    m_list->FillItems();
    // Brings the message box in line with the new rows without relying on a selection signal from
    // the refill.
    onSelectionChanged();
}

void CQoAttachDlg::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    m_message->setPlainText(selected.size() == 1 ? m_list->RowMessage(m_list->indexOfTopLevelItem(selected.first()))
                                                 : QString());
}

// Each ticked file is taken on its own: a failure shows its reason and the loop goes on, and files
// already copied stay. With three ticked and one failing, the user sees one error and then a count
// of 2. The result is 1 even when nothing was attached.
int CQoAttachDlg::CheckAndAccept()
{
    CQoWaitWnd wait;
    const QList<CAttachRow>& rows = m_list->Rows();
    int attached = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (!m_list->CanAttach(i) || !m_list->IsTicked(i))
            continue;
        QString error;
        // The target is tested again here, because two rows can pass the trial and share one. With
        // folder "A" chosen, its own "2024.vqd" and the "A/2024.vqd" below it both go to
        // "A/2024.vqd" under the root; the second one is refused.
        if (AttachDataFile(m_list->m_folder, rows[i].path, m_list->m_root, &error)) {
            ++attached;
        } else {
            // Hidden before the error appears, so that the wait window does not stand over the
            // message.
            wait.Hide();
            QoShowMessage(error, QoMsgKind::Error);
        }
    }
    wait.Hide();
    if (attached > 0)
        QoShowMessage(QStringLiteral("附加完毕，共附加了%1个数据文件。").arg(attached), QoMsgKind::Info);
    return 1;
}

void InstallAttachDialog()
{
    SetAttachHandler([](const QString& root, QWidget* parent) {
        CQoAttachDlg dialog(root, parent);
        // Tells an accepted dialog from a cancelled one, not whether a file was copied.
        return dialog.exec() == QDialog::Accepted;
    });
}
