/*
 * Shows the data files of the login dialog as a tree and turns the selected item back into a
 * data-file name. The path from the top item down to the selection is kept as a list of item texts
 * in the dialog: GetSelectedDataFile writes it, GetPathDataFile builds the name from it, and
 * selectPathItem uses it to find the selection again after a refill. Item texts are therefore data
 * as well as display, and their format must match the code that parses them. The remaining methods
 * adapt the context menu to the storage kind, decide which commands apply to the selection and
 * pass them on to the dialog.
 */
#include "shell/BookDirTree.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirDlg.h"
#include "shell/BookDirHooks.h"
#include "shell/BookDirNames.h"
#include "shell/QoApp.h"

#include <QFileInfo>
#include <QMenu>

namespace {

// Positions in the list that FillIconIds assigns; both must keep the same order.
enum { ImageRoot = 0, ImageFolder = 1, ImageOpen = 2, ImageFile = 3 };

// GetPathDataFile takes the year back out of this text, by chopping the last two characters for a
// local file and by reading the first word for a server, so the format cannot change here alone.
QString yearItemText(const QString& year)
{
    return QStringLiteral("%1 年").arg(year);
}

// Looks at the menu's own actions, not into submenus. Null when the command is absent, which each
// caller has to allow for.
QAction* findCommand(QMenu* menu, int id)
{
    for (QAction* a : menu->actions()) {
        if (CommandIdOf(a) == id)
            return a;
    }
    return nullptr;
}

} // namespace

CBookDirTree::CBookDirTree(CBookDirDlg* dlg, QWidget* parent) : CQoTreeCtrl(parent), m_dlg(dlg)
{
    setHeaderHidden(true);
    SetupImageList();
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onItemExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onItemExpanded(item, false); });
}

void CBookDirTree::FillIconIds()
{
    m_iconIds = {506, 500, 501, 129};
}

// Rebuilds the tree from disk or server and puts back the expanded branches and the selection. In
// direct mode it returns before touching anything, so the old items stay.
void CBookDirTree::FillItems()
{
    if (m_dlg->LoginMode() == 1)
        return;
    CQoWaitWnd wait;
    // Must be read before clear() destroys the items.
    const QStringList expanded = saveExpanded();
    clear();
    if (m_dlg->Kind() == QoDbServer) {
        const CQoConnInfo info = m_dlg->ServerConnInfo(m_dlg->Record().server);
        // The resolved server name is shown rather than the record's, which may be empty and then
        // stands for the last server used.
        auto* root = new QTreeWidgetItem(this, QStringList(info.server));
        SetItemImage(root, ImageFolder);
        fillServer(info.server, root);
    } else {
        auto* root = new QTreeWidgetItem(this, QStringList(m_dlg->RootDir()));
        SetItemImage(root, ImageRoot);
        CBookDirFolder folder;
        ListBookFolder(m_dlg->RootDir(), folder);
        fillFolder(folder, root);
    }
    // This emits itemExpanded, but onItemExpanded skips top-level items, so the root keeps its own
    // image.
    if (QTreeWidgetItem* root = topLevelItem(0))
        root->setExpanded(true);
    restoreExpanded(expanded);
    selectPathItem();
}

void CBookDirTree::fillFolder(const CBookDirFolder& folder, QTreeWidgetItem* parent)
{
    for (const QString& year : folder.years) {
        auto* item = new QTreeWidgetItem(parent, QStringList(AreDataFilesYearly() ? yearItemText(year) : year));
        SetItemImage(item, ImageFile);
    }
    for (const CBookDirFolder& sub : folder.folders) {
        auto* item = new QTreeWidgetItem(parent, QStringList(sub.name));
        SetItemImage(item, ImageFolder);
        fillFolder(sub, item);
    }
}

void CBookDirTree::fillServer(const QString& server, QTreeWidgetItem* item)
{
    // A server nobody has named yet is not connected to; the dialog says where to name one.
    if (!m_dlg->IsServerSetUp(server))
        return;
    QStringList numbers;
    QStringList names;
    QStringList databases;
    QString error;
    ListServerBookSets(m_dlg->ServerConnInfo(server), numbers, names, databases, &error);
    // A failed listing returns empty lists, so after the message the loop below adds nothing and
    // the server item stays without children.
    if (!error.isEmpty())
        m_dlg->ShowServerFailure(error);
    const QString ext = BookDirExt().toLower();
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // The number comes first, followed by a space, because GetFirstWord recovers it from this
        // text when the name is built and when the selection is restored.
        auto* set = new QTreeWidgetItem(item, QStringList(numbers[i] + u' ' + names[i]));
        SetItemImage(set, AreDataFilesYearly() ? ImageFolder : ImageFile);
        if (!AreDataFilesYearly())
            continue;
        for (const QString& db : databases) {
            // Cuts the extension off the front and the year off the end: for vqd00012023 that is
            // mid(3, 4), "0001". Comparing the whole number keeps set "1" from collecting the
            // years of "0001".
            if (db.size() > 4 && db.mid(ext.size(), db.size() - ext.size() - 4) == numbers[i]) {
                auto* year = new QTreeWidgetItem(set, QStringList(yearItemText(db.right(4))));
                SetItemImage(year, ImageFile);
            }
        }
    }
}

// Remembers the direct children of the root by their text. Folders deeper down are collapsed after
// a refill unless they lead to the selected item.
QStringList CBookDirTree::saveExpanded() const
{
    QStringList texts;
    if (QTreeWidgetItem* root = topLevelItem(0)) {
        for (int i = 0; i < root->childCount(); ++i) {
            if (root->child(i)->isExpanded())
                texts << root->child(i)->text(0);
        }
    }
    return texts;
}

void CBookDirTree::restoreExpanded(const QStringList& texts)
{
    QTreeWidgetItem* root = topLevelItem(0);
    if (!root)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* child = root->child(i);
        for (const QString& t : texts) {
            if (t.compare(child->text(0), Qt::CaseInsensitive) == 0) {
                child->setExpanded(true);
                SetItemImage(child, ImageOpen);
                break;
            }
        }
    }
}

// Follows the stored path level by level from the top item and selects the deepest item that still
// exists. If a year file has gone, its account-set folder is selected instead.
void CBookDirTree::selectPathItem()
{
    const QStringList& path = m_dlg->PathTexts();
    QTreeWidgetItem* found = nullptr;
    const bool server = m_dlg->Kind() == QoDbServer;
    const auto matches = [server](const QString& item, const QString& text) {
        // Comparing the number alone still finds an account set whose unit name has changed or is
        // not part of the stored text.
        if (server)
            return GetFirstWord(item) == GetFirstWord(text);
        return TrimPathEnd(item).compare(TrimPathEnd(text), Qt::CaseInsensitive) == 0;
    };
    for (qsizetype level = 0; level < path.size(); ++level) {
        QTreeWidgetItem* next = nullptr;
        const int n = found ? found->childCount() : topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem* child = found ? found->child(i) : topLevelItem(i);
            if (matches(child->text(0), path[level]))
                next = child;
        }
        if (!next)
            break;
        found = next;
    }
    if (found) {
        // Expands the ancestors so that the item can be seen; the item itself keeps its state.
        for (QTreeWidgetItem* p = found->parent(); p; p = p->parent())
            p->setExpanded(true);
        setCurrentItem(found);
        found->setSelected(true);
    }
}

void CBookDirTree::onItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    // The top item shows a root or server image that must not turn into an open or closed folder.
    if (item->parent() == nullptr)
        return;
    SetItemImage(item, expanded ? ImageOpen : ImageFolder);
}

// Builds the name from the stored path texts without checking that it exists. For a server, "0001
// Name" and "2023 年" below the server item give vqd00012023; the account set alone gives vqd0001,
// which in yearly mode is no database. GetSelectedDataFile sorts out such partial names.
void CBookDirTree::GetPathDataFile(QString& name, QString& server)
{
    const QStringList& path = m_dlg->PathTexts();
    name.clear();
    server.clear();
    const QString ext = BookDirExt();
    if (m_dlg->Kind() == QoDbServer) {
        if (!path.isEmpty())
            server = path[0];
        if (path.size() >= 2)
            name = ext.toLower() + GetFirstWord(path[1]);
        if (path.size() >= 3 && AreDataFilesYearly())
            name += GetFirstWord(path[2]);
        return;
    }
    if (path.isEmpty())
        return;
    QStringList parts;
    for (qsizetype i = 0; i < path.size(); ++i) {
        QString text = TrimPathEnd(path[i]);
        // Applied to the last part and never to the root, so a folder higher up whose name ends in
        // " 年" keeps it. The parts "/data", "A" and "2023 年" become /data/A/2023.vqd.
        if (i == path.size() - 1 && i > 0 && AreDataFilesYearly() && text.endsWith(QStringLiteral(" 年")))
            text.chop(2);
        parts << text;
    }
    // The tree dropped the extension's letter case, which matters on a case-sensitive file system.
    name = ResolveDataFileCase(parts.join(u'/') + u'.' + ext);
}

bool CBookDirTree::GetSelectedDataFile(QString& name, QString& server)
{
    QStringList texts;
    GetSelectedTexts(texts);
    // Has to come before GetPathDataFile, which reads these texts. It also means that merely
    // asking whether a command is allowed can overwrite the dialog's stored path with the present
    // selection.
    m_dlg->PathTexts() = texts;
    GetPathDataFile(name, server);
    if (name.isEmpty())
        return false;
    // Depth decides here, without asking the server: server, account set and year make three
    // levels, or two when data files are not yearly.
    if (m_dlg->Kind() == QoDbServer)
        return !server.isEmpty() && texts.size() == (AreDataFilesYearly() ? 3 : 2);
    // A selected folder yields a name such as /data/A.vqd, which this test rejects unless such a
    // file exists.
    const QFileInfo file(name);
    return file.exists() && !file.isDir();
}

// Edits the menu it is given, using existing commands as insertion points and leaving out an
// addition whose anchor is missing. The cut command is such an anchor, so the clipboard commands
// are removed last.
void CBookDirTree::BuildContextMenu(QMenu* menu)
{
    using namespace QoCmd;
    QAction* newItem = findCommand(menu, New);
    if (AreDataFilesYearly() && newItem) {
        QAction* carry = MakeCommandAction(menu, CmdYearCarry, QStringLiteral("年度结转"));
        menu->insertAction(newItem, carry);
    }
    // Local data files copied from another computer; server databases move between servers by
    // backup and restore instead.
    if (QAction* open = findCommand(menu, Open); open && m_dlg->Kind() == QoDbLocal)
        menu->insertAction(open, MakeCommandAction(menu, CmdAttach, QStringLiteral("附加数据文件 ...")));
    if (QAction* cut = findCommand(menu, Cut)) {
        const QString other = GetDbKindName(m_dlg->Kind() == QoDbServer ? QoDbLocal : QoDbServer);
        QList<QAction*> added{MakeCommandAction(menu, CmdConvert, QStringLiteral("转换成%1数据文件 ...").arg(other)),
                              MakeCommandAction(menu, CmdFromTemplate, QStringLiteral("以此为模板新建数据文件 ..."))};
        if (AreDataFilesYearly())
            added << MakeCommandAction(menu, CmdMerge, QStringLiteral("并账 ..."));
        added << MakeCommandAction(menu, CmdBatchUpgrade, QStringLiteral("成批升级 ..."));
        menu->insertActions(cut, added);
        menu->insertSeparator(cut);
    }
    if (QAction* modify = findCommand(menu, Modify)) {
        // The modify command does different things by selection: it renumbers an account set on a
        // server, configures the connection when just the server is selected, and moves the root
        // folder for local files. The text after the tab is displayed as the shortcut and binds no
        // key.
        QStringList texts;
        GetSelectedTexts(texts);
        if (m_dlg->Kind() == QoDbServer && texts.size() >= 2)
            modify->setText(QStringLiteral("修改账套号(&M) ...\tCtrl+M"));
        else
            modify->setText(QStringLiteral("%1(&M) ...\tCtrl+M")
                                .arg(m_dlg->Kind() == QoDbServer ? QStringLiteral("配置") : QStringLiteral("重置账套根位置")));
    }
    for (int id : {Cut, Copy, Paste}) {
        if (QAction* a = findCommand(menu, id)) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
}

// Answers 1 or 0 from the current selection. The branches that call GetSelectedDataFile also
// update the dialog's path texts.
int CBookDirTree::IsCmdAllowed(int commandId)
{
    using namespace QoCmd;
    switch (commandId) {
    case Open: {
        QString name;
        QString server;
        QStringList texts;
        GetSelectedTexts(texts);
        // A server item alone opens the connection to the server.
        if (m_dlg->Kind() == QoDbServer && texts.size() == 1)
            return 1;
        return GetSelectedDataFile(name, server) ? 1 : 0;
    }
    case Delete:
    case CmdFromTemplate: {
        QString name;
        QString server;
        QStringList texts;
        GetSelectedTexts(texts);
        // With only a server selected, 删除 forgets its saved connection.
        if (commandId == Delete && m_dlg->Kind() == QoDbServer && texts.size() == 1)
            return 1;
        return GetSelectedDataFile(name, server) ? 1 : 0;
    }
    case CmdConvert:
    case CmdMerge: {
        // Both work on a whole account set.
        QStringList texts;
        GetSelectedTexts(texts);
        // With yearly files an account set is enough and no year need be chosen. On a server that
        // takes at least two levels, while any local selection qualifies. Without yearly files the
        // account set is the data file itself, so one must be selected.
        if (AreDataFilesYearly() && (texts.size() >= 2 || m_dlg->Kind() == QoDbLocal))
            return 1;
        QString name;
        QString server;
        return GetSelectedDataFile(name, server) ? 1 : 0;
    }
    case Copy:
    case Cut:
    case Paste:
        return 0;
    case CmdAttach:
        return m_dlg->Kind() == QoDbLocal ? 1 : 0;
    default:
        return 1;
    }
}

// Returns true for the tree's own commands even when the selection does not allow them, so a
// refused command counts as handled and does not reach the base class.
bool CBookDirTree::RunCommand(int commandId)
{
    if (commandId == CmdYearCarry) {
        // The year-end carry forward has no rule of its own in IsCmdAllowed and follows the state
        // of the new command.
        if (IsCmdEnabled(QoCmd::New))
            m_dlg->NewDataFile(1);
        return true;
    }
    // A lambda, so the check and its effect on the path texts happen just for the commands that
    // call it, not for batch upgrade or attach.
    const auto allowed = [&] { return IsCmdAllowed(commandId) != 0; };
    switch (commandId) {
    case CmdFromTemplate:
        if (allowed())
            m_dlg->OnNewFromTemplate();
        return true;
    case CmdConvert:
        if (allowed())
            m_dlg->OnConvert();
        return true;
    case CmdMerge:
        if (allowed())
            m_dlg->OnMerge();
        return true;
    case CmdBatchUpgrade:
        m_dlg->OnBatchUpgrade();
        return true;
    case CmdAttach:
        // False covers a cancelled dialog as well as no registered handler; in both cases the list
        // is left as it is.
        if (m_dlg->Kind() == QoDbLocal && RunAttachDlg(m_dlg->RootDir(), m_dlg)) {
            FillItems();
            m_dlg->UpdateLayout();
        }
        return true;
    default:
        break;
    }
    return CQoTreeCtrl::RunCommand(commandId);
}

void CBookDirTree::AddItem()
{
    m_dlg->NewDataFile(0);
}

void CBookDirTree::OnDelete()
{
    // The server item alone passes this check too, and DeleteSelected then forgets the connection
    // instead of deleting a file.
    if (IsCmdAllowed(QoCmd::Delete))
        m_dlg->DeleteSelected();
}

void CBookDirTree::ModifyItem()
{
    m_dlg->OnConfigure();
}

// A server item alone names no data file, so opening it connects, without forcing the settings
// dialog. Anything else goes through the dialog's OK, whose login check decides whether the
// selection can be opened.
void CBookDirTree::OpenItem()
{
    QStringList texts;
    GetSelectedTexts(texts);
    if (m_dlg->Kind() == QoDbServer && texts.size() == 1) {
        m_dlg->ConnectToServer(false);
        return;
    }
    m_dlg->OnOK();
}
