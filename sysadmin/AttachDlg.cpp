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

namespace {

bool countsAsDataFile(const QFileInfo& file)
{
    if (AreDataFilesYearly())
        return IsYearFileName(file.fileName());
    return file.suffix().compare(BookDirExt(), Qt::CaseInsensitive) == 0;
}

void scan(const QDir& top, const QString& folder, QStringList& out)
{
    const QDir here(folder);
    const QFileInfoList entries =
        here.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            scan(top, entry.filePath(), out);
        else if (countsAsDataFile(entry))
            out << top.relativeFilePath(entry.filePath());
    }
}

// Where a found data file goes below the root: its path below the chosen folder, and a data
// file that lies in the chosen folder itself goes into an account-set folder named after it, so
// that it never stands at the root without a set.
QString attachTarget(const QString& folder, const QString& path, const QString& root)
{
    QString relative = path;
    if (!relative.contains(u'/')) {
        const QString set = QFileInfo(QDir::cleanPath(folder)).fileName();
        relative = (set.isEmpty() ? QStringLiteral("账套") : set) + u'/' + relative;
    }
    return QDir(root).filePath(relative);
}

} // namespace

QStringList ScanAttachFolder(const QString& folder)
{
    QStringList found;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        scan(QDir(folder), folder, found);
    return found;
}

QList<CAttachRow> TryAttachFiles(const QString& folder, const QString& root)
{
    QList<CAttachRow> rows;
    CQoApp* app = GetQoApp();
    for (const QString& path : ScanAttachFolder(folder)) {
        CAttachRow row;
        row.path = path;
        const QString target = attachTarget(folder, path, root);
        if (QFileInfo::exists(target)) {
            row.message = QStringLiteral("目标数据文件“%1”已存在！").arg(target);
        } else {
            CQodbs db(QoDbLocal);
            CQoShowErrors quiet(&db, false);
            db.SetReadOnly(true);
            bool ok = db.Open(QDir(folder).filePath(path), CQoConnInfo(QoDbLocal));
            if (ok && app != nullptr) {
                // One that needs an upgrade is taken; the login offers the upgrade later.
                int version = 0;
                int build = 0;
                const int state = app->CheckDataFileVersion(&db, &version, &build);
                ok = state == 0 || state == 1;
            }
            if (!ok)
                row.message = db.GetLastError().isEmpty() ? QStringLiteral("不是本软件的数据文件！") : db.GetLastError();
        }
        rows << row;
    }
    return rows;
}

bool AttachDataFile(const QString& folder, const QString& path, const QString& root, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QString target = attachTarget(folder, path, root);
    // Attaching never replaces a data file.
    if (QFileInfo::exists(target))
        return fail(QStringLiteral("目标数据文件“%1”已存在！").arg(target));
    const QString targetFolder = QFileInfo(target).path();
    if (!QDir().mkpath(targetFolder))
        return fail(QStringLiteral("无法创建文件夹“%1”！").arg(targetFolder));
    CQodbs db(QoDbLocal);
    CQoShowErrors quiet(&db, false);
    db.SetReadOnly(true);
    if (!db.Open(QDir(folder).filePath(path), CQoConnInfo(QoDbLocal)))
        return fail(db.GetLastError());
    // Copied through the engine under a name of its own, so that a failure or a kill never
    // leaves a half copy under the data file's name.
    QTemporaryFile temp(targetFolder + QStringLiteral("/.attach-XXXXXX"));
    if (!temp.open())
        return fail(QStringLiteral("无法创建文件“%1”！").arg(temp.fileTemplate()));
    temp.close();
    QString copy = temp.fileName();
    const bool copied = db.CopyDatabase(QString(), &copy);
    db.Close();
    if (!copied)
        return fail(db.GetLastError());
    if (!QFile::rename(copy, target))
        return fail(QStringLiteral("%1 --> %2，改名失败").arg(copy, target));
    temp.setAutoRemove(false);
    return true;
}

// ----------------------------------------------------------------------------- the list

CQoAttachList::CQoAttachList(QWidget* parent) : CQoListCtrl(parent)
{
    SetContextMenuOn(0);
    connect(this, &QTreeWidget::itemChanged, this, &CQoAttachList::onItemChanged);
}

void CQoAttachList::GetIconIds(QList<unsigned>& ids)
{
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
    m_list->m_folder = last;
    if (!ChooseFolder())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

QString CQoAttachDlg::PickFolder(const QString& start)
{
    CQoDirDlg dlg(start, QStringLiteral("选择数据文件位置"), 704, this);
    return dlg.exec() == QDialog::Accepted ? dlg.GetPath() : QString();
}

bool CQoAttachDlg::ChooseFolder()
{
    QString chosen = PickFolder(m_list->m_folder);
    if (chosen.isEmpty())
        return false;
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
    onSelectionChanged();
}

void CQoAttachDlg::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    m_message->setPlainText(selected.size() == 1 ? m_list->RowMessage(m_list->indexOfTopLevelItem(selected.first()))
                                                 : QString());
}

int CQoAttachDlg::CheckAndAccept()
{
    CQoWaitWnd wait;
    const QList<CAttachRow>& rows = m_list->Rows();
    int attached = 0;
    for (int i = 0; i < rows.size(); ++i) {
        if (!m_list->CanAttach(i) || !m_list->IsTicked(i))
            continue;
        QString error;
        if (AttachDataFile(m_list->m_folder, rows[i].path, m_list->m_root, &error)) {
            ++attached;
        } else {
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
        return dialog.exec() == QDialog::Accepted;
    });
}
