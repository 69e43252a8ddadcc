/*
 * Writes the data file into a .bak file behind a progress dialog, and restores the data from such
 * a file. Both ways start in the same remembered folder. Failure reasons travel as the error text
 * of the CQodbs object, which the dialogs read back for their messages. A restore first makes an
 * automatic backup of the current data and only then reads the chosen file in restore mode.
 */
#include "sysadmin/BackupDlg.h"

#include "codetables/PeriodChecks.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/CtrlThread.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/AutoBackup.h"
#include "shell/QoApp.h"
#include "shell/QoLog.h"
#include "sysadmin/QoMDBBak.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const QString kFolderValue = QStringLiteral("BakFilePos");

// Holds the replaceable file picker. While it is empty, RunBackupDialog uses the standard save
// dialog.
QoBackupFilePicker& picker()
{
    static QoBackupFilePicker p;
    return p;
}

// "D:/bak//" becomes "D:/bak"; a lone "/" stays. Callers append names that begin with a slash, so
// the folder must not end in one.
QString withoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

QString dataFileExt()
{
    CQoApp* app = GetQoApp();
    // The fixed extension serves only when there is no application object.
    return app ? app->GetDataFileExt() : QStringLiteral("vqd");
}

} // namespace

QString GetBackupFolderSetting()
{
    QString folder;
    CQoRegKey reg;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), kFolderValue, folder);
    // A missing or blank setting falls back to a subfolder of the default data folder.
    if (folder.trimmed().isEmpty())
        folder = GetDefaultDataFolder() + QStringLiteral("/备份");
    return withoutTrailingSlash(folder);
}

void SetBackupFolderSetting(const QString& folder)
{
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), kFolderValue, folder);
}

// The result begins with a slash, to be appended to a folder. Unit "甲/乙" on 15 March 2024 with
// year 2024 and extension vqd gives "/甲／乙20240315_2024_vqd.bak"; without a unit name it starts
// with the date.
QString DefaultBackupFileName(CQodbs* db, int year)
{
    QStringList unit;
    db->QueryColumns(QStringLiteral("Select Max(NA) From SysTab"), &unit, 1);
    // A unit name enters the file name only with the path's own characters made full-width.
    const QString name = ToFullWidthChars(unit.isEmpty() ? QString() : unit.first().trimmed(),
                                          QStringLiteral("/\\:?*\"<>|"));
    return QStringLiteral("/%1%2_%3_%4.bak")
        .arg(name, db->GetServerTime(QStringLiteral("%Y%m%d")))
        .arg(year)
        .arg(dataFileExt());
}

void SetBackupFilePicker(QoBackupFilePicker p)
{
    picker() = std::move(p);
}

// Runs the writing as the task of a modal progress dialog and returns true only when that dialog
// is accepted. The reason for a failure is left in the error text of the backup's own database
// object, where RunBackupDialog reads it.
bool BackupWithProgress(const CQoMDBBak& backup, const QString& path, QWidget* parent)
{
    CQodbs* db = backup.Db();
    if (db == nullptr)
        return false;
    CCtrlThread dialog(db, parent);
    dialog.m_title = QStringLiteral("数据备份 ");
    QString error;
    // The routine writes through the connection handed to it, not through db. It refers to backup
    // and error in this frame, so both must live until exec() returns.
    dialog.m_routine = [&backup, path, &error](CCtrlThread& task, CQodbs* own) {
        if (own == nullptr) {
            task.SetResult(0);
            return;
        }
        const bool ok = backup.WriteArchiveFileOn(
            own, path,
            [&task](const QString& text, int maximum, int position) {
                // The answer goes back to the writer, which is how a stop in the dialog reaches
                // it.
                return task.ShowProgress(text, maximum, position);
            },
            error);
        task.SetResult(ok ? 1 : 0);
    };
    const bool ok = dialog.exec() == QDialog::Accepted;
    // No reason is set when the routine got no connection, and the general text about an aborted
    // backup then stands in.
    if (!ok)
        db->SetErrorText(error.isEmpty() ? QStringLiteral("备份已中止。") : error);
    return ok;
}

// Repeats until a backup is written or the user cancels the picker. After a failure the last
// chosen path is offered again, and the folder is remembered only after success.
bool RunBackupDialog(CQodbs* db, QWidget* parent)
{
    if (db == nullptr || !db->IsOpen())
        return false;
    QString path = GetBackupFolderSetting() + DefaultBackupFileName(db, GetCurrentYear());
    // Creates the proposed folder first, so that the save dialog can open in it on a first backup.
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (;;) {
        path = picker() ? picker()(parent, path)
                        : QFileDialog::getSaveFileName(parent, QStringLiteral("数据备份"), path,
                                                       QStringLiteral("澜启星数据备份文件(*.bak)"));
        if (path.isEmpty())
            return false;
        // "账套" becomes "账套.bak"; a name with some other suffix is kept as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".bak");
        CQoMDBBak doc(db);
        if (BackupWithProgress(doc, path, parent)) {
            SetBackupFolderSetting(QFileInfo(path).absolutePath());
            return true;
        }
        const QString why = db->GetLastError();
        QoShowMessage(why.isEmpty() ? QStringLiteral("数据备份失败！") : why, QoMsgKind::Error);
    }
}

// ----------------------------------------------------------------------------- restore dialog

CQoRestoreDlg::CQoRestoreDlg(CQodbs* db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("数据恢复"));
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_folders->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    m_tree->setModel(m_folders);
    for (int c = 1; c < m_folders->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->setHeaderHidden(true);
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_info = new QPlainTextEdit(this);
    m_info->setReadOnly(true);
    auto* restore = new QPushButton(QStringLiteral("&S.恢复"), this);
    restore->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    auto* top = new QHBoxLayout;
    top->addWidget(m_tree, 1);
    top->addWidget(m_list, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restore);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addWidget(m_info, 1);
    layout->addLayout(buttons);
    // The button and a double click both go through accept(), so neither can skip the checks.
    connect(restore, &QPushButton::clicked, this, &CQoRestoreDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { GetSelectedBackup(); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) { ShowFolder(m_folders->filePath(index)); });
    // Has to come last: it uses the model, the tree, the list and the info box created above.
    ShowFolder(GetBackupFolderSetting());
}

// Also works for a folder the model does not know: the tree then keeps its place and the list is
// filled from the disk, empty if there is nothing to show.
void CQoRestoreDlg::ShowFolder(const QString& folder)
{
    m_folder = withoutTrailingSlash(folder);
    m_list->clear();
    const QModelIndex index = m_folders->index(m_folder);
    if (index.isValid()) {
        // Moving the current index does not emit clicked, so this does not call ShowFolder again.
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    const int year = GetCurrentYear();
    const QString ext = dataFileExt();
    for (const QFileInfo& f : QDir(m_folder).entryInfoList(QDir::Files, QDir::Name)) {
        if (!IsListedBackup(f.fileName(), year, ext))
            continue;
        auto* item = new QListWidgetItem(f.fileName(), m_list);
        // The row shows only the file name, so the full path is kept with the item for
        // GetSelectedBackup.
        item->setData(Qt::UserRole, f.absoluteFilePath());
    }
    // Resets the info text, which may still describe a file of the previous folder.
    GetSelectedBackup();
}

QString CQoRestoreDlg::InfoText() const
{
    return m_infoText;
}

void CQoRestoreDlg::setInfo(const QString& text)
{
    m_infoText = text;
    m_info->setPlainText(text);
}

// Returns the path only when the file passes the signature and header reads, else an empty string.
// The info text for a failure is set before the check it belongs to, so every early return leaves
// the fitting reason for CheckAndAccept to show.
QString CQoRestoreDlg::GetSelectedBackup()
{
    const QString pad(4, u' ');
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() != 1) {
        setInfo(pad + QStringLiteral("上面列表框中没有选择备份件！"));
        return QString();
    }
    const QString path = selected.first()->data(Qt::UserRole).toString();
    setInfo(pad + QStringLiteral("无法获得对象路径！"));
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    if (info.isDir()) {
        setInfo(pad + QStringLiteral("这是一个文件夹！"));
        return QString();
    }
    setInfo(pad + QStringLiteral("所选择源文件，不是一个可用的备份件！"));
    CQoMDBBak doc(m_db);
    // The header is read only after the signature matched, and Header() is used only when both
    // reads succeeded.
    if (!doc.ReadArchiveFile(path, CQoMDBBak::ModeSignature) || !doc.ReadArchiveFile(path, CQoMDBBak::ModeHeader))
        return QString();
    const CQoBakHeader& h = doc.Header();
    // The length is in whole kilobytes, rounded down: 5000 bytes shows 4. Each arg() fills only
    // its own piece, so a "%1" inside a stored name is not taken for a placeholder.
    setInfo(pad + QStringLiteral("这是一个可用备份件：\r\n") + pad
                         + QStringLiteral("备份件长度为：%1千字节。\r\n").arg(QLocale::c().toString(info.size() / 1024))
                         + pad + QStringLiteral("原始数据文件名：%1\r\n").arg(h.dataFileName) + pad
                         + QStringLiteral("数据文件的主体：%1\r\n").arg(h.unitName) + pad
                         + QStringLiteral("原备份人：%1\r\n").arg(h.madeBy) + pad
                         + QStringLiteral("备份时间：%1\r\n").arg(h.backupTime) + pad
                         + QStringLiteral("请按“恢复”按钮即可将所选备份件中的数据替换您当前年度文件中的数据！"));
    return path;
}

void CQoRestoreDlg::accept()
{
    if (CheckAndAccept())
        QDialog::accept();
}

// True means the dialog may close, not that the data was restored; m_restored holds that. False
// keeps it open: no year open, no usable backup selected, no application object, or a failed
// automatic backup.
bool CQoRestoreDlg::CheckAndAccept()
{
    if (!CheckYearOpen())
        return false;
    // Reads the file again, since it may have changed after it was selected. On failure the
    // message repeats the info text without its leading spaces.
    const QString path = GetSelectedBackup();
    if (path.isEmpty()) {
        QoShowMessage(InfoText().trimmed(), QoMsgKind::Error);
        m_list->setFocus();
        return false;
    }
    CQoApp* app = GetQoApp();
    if (app == nullptr)
        return false;
    QString autoBackup;
    {
        CQoWaitWnd wait;
        // A copy, so that pointing it at this dialog's database leaves the application's own
        // record alone.
        CSysTab record = app->SysTab();
        record.db = m_db;
        // Must succeed before the restore starts, because this file is the way back if the data
        // file cannot be opened again. Its path is kept for that message.
        if (record.AutoBackup(QString(), false, &autoBackup) != 1) {
            QoShowMessage(QStringLiteral("执行操作前备份数据失败！"), QoMsgKind::Error);
            return false;
        }
    }
    CQoMDBBak doc(m_db);
    // A row stored without values its table lacks is shown; No silences the rest of its table.
    doc.SetRowReport([](const QString& text) { return QoAskQuestion(text, QoMsgYesNoCancel) != QoAnswerNo; });
    CQoQuestion question;
    // The same question object goes to the read and to AskAndRetry, so a question raised while
    // reading can be answered and the read run again. Only a result of 1 counts as restored.
    const bool restored =
        AskAndRetry(question, [&] { return doc.ReadArchiveFile(path, CQoMDBBak::ModeRestore, &question) ? 1 : 0; }) == 1;
    m_restored = restored;
    if (restored) {
        const QString text = QStringLiteral("从“%1”中恢复数据").arg(path);
        // Logged after the restore, so that the entry is not written into the data being replaced.
        WriteQoLog(m_db, 0, 23, text);
        QoShowMessage(text + QStringLiteral("成功！\n  请重新登录。"), QoMsgKind::Info);
    } else {
        // Nothing was swapped in: the data file in use is the one it was.
        const QString why = m_db->GetLastError();
        QoShowMessage(QStringLiteral("数据恢复失败，当前数据文件没有改变。") + (why.isEmpty() ? QString() : u'\n' + why),
                      QoMsgKind::Info);
        if (!m_db->IsOpen()) {
            // The swap could not open the data file again: the automatic backup holds the data.
            QoShowMessage(QStringLiteral("数据恢复失败后还原原数据失败。") + u'\n'
                              + QStringLiteral("自动备份件：%1").arg(autoBackup),
                          QoMsgKind::Info);
            // Ends the process at once, without running destructors or exit handlers, since no
            // data file is open to go on with. The message naming the automatic backup must
            // therefore come first.
            std::_Exit(1);
        }
    }
    // Reached after a failed restore too, so the next dialog opens in the folder used last.
    SetBackupFolderSetting(QFileInfo(path).absolutePath());
    return true;
}
