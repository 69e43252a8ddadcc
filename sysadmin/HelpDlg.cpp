/*
 * Shows the documents of a help folder in two dialogs: a tree of all topics, and a list of the
 * files whose titles contain a given text. Both walk the folder through entriesOf and isInside,
 * comparing against the canonical root, so the root must be resolved before the walk starts.
 * Opening an item in the tree or the list is passed to the surrounding dialog, which decides what
 * happens. Each dialog keeps the last choice in the current user's registry settings and selects
 * it again next time. InstallHelpDialogs connects both to the program's help hooks.
 */
#include "sysadmin/HelpDlg.h"

#include "controls/app/Help.h"
#include "controls/app/ListControlHelpers.h"
#include "controls/app/NewCtrl.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// Only file items store data under this role, which is how FilePathOf comes to return an empty
// path for a folder.
constexpr int kPathRole = Qt::UserRole + 40;
constexpr int kOpenCmd = 43005;

QString contextKey()
{
    return GetAppRegPath() + QStringLiteral("\\ContextHelp");
}

// Whether the entry is to be listed: it really lies inside the help folder (a link that leads
// out is skipped, so only the folder's own documents are handed to the desktop), and it is no
// linked folder, which could lead back to a folder above it and round for ever.
bool isInside(const QFileInfo& entry, const QString& canonicalRoot)
{
    if (entry.isDir() && entry.isSymLink())
        return false;
    const QString real = entry.canonicalFilePath();
    // The slash keeps a sibling out: with root "/app/help", the file "/app/help2/a.pdf" does not
    // match "/app/help/". A link whose target is missing has an empty canonical path and is
    // skipped.
    return !real.isEmpty() && real.startsWith(canonicalRoot + u'/');
}

QFileInfoList entriesOf(const QString& folder)
{
    // NoDotAndDotDot is needed by the recursive callers: a subfolder would otherwise list itself
    // as "." and be entered again without end.
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The caller passes upperTopic already in upper case, since only the title is converted here.
// Folder names are not matched, and an empty topic matches every file.
void findFiles(const QString& folder, const QString& upperTopic, const QString& root, QStringList& out)
{
    for (const QFileInfo& entry : entriesOf(folder)) {
        if (!isInside(entry, root))
            continue;
        if (entry.isDir())
            findFiles(entry.absoluteFilePath(), upperTopic, root, out);
        else if (HelpTitleOf(entry.fileName()).toUpper().contains(upperTopic))
            out << entry.absoluteFilePath();
    }
}

QPushButton* addButtons(CQoDlg* dialog, QVBoxLayout* layout)
{
    auto* ok = NewCtrl<QPushButton>(dialog, 1);
    ok->setText(QStringLiteral("&S.确定"));
    auto* cancel = NewCtrl<QPushButton>(dialog, 2);
    cancel->setText(QStringLiteral("&X.取消"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return ok;
}

} // namespace

QString GetHelpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("帮助"));
}

QString HelpTitleOf(const QString& path)
{
    // Only the last dot counts: "Guide.v2.pdf" gives "Guide.v2", and HelpExtOf gives "PDF" for the
    // same name.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString HelpExtOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A name ending in a dot gives an empty extension, just like a name without a dot.
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

// ----------------------------------------------------------------------------- the topic tree

CQoHelpTree::CQoHelpTree(QWidget* parent)
    : CQoTreeCtrl(parent)
{
    setHeaderHidden(true);
    // The signals also fire for setExpanded calls from code, so folder icons stay right when
    // FillTree or selectTopic opens a branch.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { onExpanded(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { onExpanded(item, false); });
}

void CQoHelpTree::FillTree(const QString& folder)
{
    clear();
    m_exts.clear();
    // Must be set before addFolder runs, because isInside measures each entry against it. A
    // missing folder resolves to an empty path and leaves the tree empty.
    m_root = QFileInfo(folder).canonicalFilePath();
    if (m_root.isEmpty())
        return;
    addFolder(m_root, nullptr);
    if (QTreeWidgetItem* top = topLevelItem(0))
        top->setExpanded(true);
}

bool CQoHelpTree::addFolder(const QString& path, QTreeWidgetItem* parent)
{
    // The item stays unattached until its content is known, so an empty folder can be deleted
    // without having appeared in the tree.
    auto* item = new QTreeWidgetItem;
    item->setText(0, QFileInfo(path).fileName());
    item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    static const QFileIconProvider icons;
    for (const QFileInfo& entry : entriesOf(path)) {
        if (!isInside(entry, m_root))
            continue;
        if (entry.isDir()) {
            // The result can be ignored: a subfolder without files has deleted itself and adds no
            // child here.
            addFolder(entry.absoluteFilePath(), item);
            continue;
        }
        const QString ext = HelpExtOf(entry.fileName());
        if (!m_exts.contains(ext))
            m_exts << ext;
        auto* file = new QTreeWidgetItem(item);
        file->setText(0, HelpTitleOf(entry.fileName()));
        file->setIcon(0, icons.icon(entry));
        file->setData(0, kPathRole, entry.absoluteFilePath());
    }
    // Empty subfolders are already gone at this point, so no children means no file at any depth.
    if (item->childCount() == 0) {
        delete item;
        return false;
    }
    if (parent)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return true;
}

QString CQoHelpTree::FilePathOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

void CQoHelpTree::onExpanded(QTreeWidgetItem* item, bool expanded)
{
    if (item->childCount() > 0)
        item->setIcon(0, style()->standardIcon(expanded ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
}

void CQoHelpTree::OpenItem()
{
    if (!IsCmdEnabled(kOpenCmd))
        return;
    // CheckAndAccept is called directly and its result dropped, so opening a topic does not by
    // itself close the dialog. The context list goes through OnOK instead, because there a choice
    // ends the dialog.
    if (auto* dialog = qobject_cast<CQoDlg*>(window()))
        dialog->CheckAndAccept();
}

// ----------------------------------------------------------------------------- the topic dialog

CQoHelpDlg::CQoHelpDlg(QWidget* parent, const QString& folder)
    : CQoDlg(923, parent)
    , m_folder(folder)
{
    setWindowTitle(QStringLiteral("帮助主题"));
    m_tree = NewCtrl<CQoHelpTree>(this, 1056);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    addButtons(this, layout);
    resize(420, 520);
}

CQoHelpDlg::~CQoHelpDlg()
{
    // The tree can still be read here: Qt deletes child widgets in the base class destructor,
    // which runs after this body.
    saveSelection();
}

void CQoHelpDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    // The tree has to be filled before any selection is restored. The remembered path comes first
    // and a topic may then replace it; if no title matches the topic, the remembered selection
    // stays.
    m_tree->FillTree(m_folder);
    CQoRegKey reg;
    QString stored;
    if (reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("QoHelpTopic"), stored)) {
        // saveSelection joined the item texts with backslashes, so "Help\Reports\Print" splits
        // back into the three levels that SelectPath follows.
        const QStringList path = stored.split(u'\\', Qt::SkipEmptyParts);
        if (!path.isEmpty())
            m_tree->SelectPath(path);
    }
    // Asked from a window, the dialog opens on that window's topic.
    if (!m_topic.isEmpty())
        selectTopic(m_topic);
    m_tree->setToolTip(m_tree->toolTip()
                       + QStringLiteral("\n　　任何位置，任何时候，按下F1键，可以调出这个主题框，阅读帮助文档或观看教学视频。"));
}

bool CQoHelpDlg::selectTopic(const QString& topic)
{
    const QString wanted = topic.toUpper();
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        // An item with children is a folder; empty folders are not added to the tree, so every
        // other item is a file. The first match in tree order wins.
        if (item->childCount() > 0 || !item->text(0).toUpper().contains(wanted))
            continue;
        // The old selection is cleared only once a match is found, so a failed search changes
        // nothing.
        m_tree->clearSelection();
        // All folders above the item are opened first, so that it is visible when the tree scrolls
        // to it.
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        m_tree->setCurrentItem(item);
        item->setSelected(true);
        m_tree->scrollToItem(item);
        return true;
    }
    return false;
}

void CQoHelpDlg::saveSelection()
{
    QStringList texts;
    // With nothing selected the stored value is left alone, and the next F1 still finds the
    // earlier topic.
    if (m_tree->GetSelectedTexts(texts) > 0) {
        CQoRegKey reg;
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("QoHelpTopic"), texts.join(u'\\'));
    }
}

int CQoHelpDlg::CheckAndAccept()
{
    // Qt can keep a current item while nothing is selected, so the selection is tested before the
    // current item is used.
    QTreeWidgetItem* item = m_tree->selectedItems().isEmpty() ? nullptr : m_tree->currentItem();
    if (!item)
        return 0;
    if (item->childCount() > 0) {
        item->setExpanded(true);
        return 0;
    }
    const QString path = m_tree->FilePathOf(item);
    if (!path.isEmpty())
        OpenHelpDocument(path);
    return 0;
}

// ----------------------------------------------------------------------------- context help

CQoContextHelpList::CQoContextHelpList(QWidget* parent)
    : CQoListCtrl(parent)
{
}

void CQoContextHelpList::SetupImageList()
{
    // m_exts and m_samples run in parallel: files a.doc, b.pdf and c.doc give "DOC", "PDF" and the
    // samples a.doc, b.pdf. FillItems uses an index from the first to read the second.
    m_exts.clear();
    m_samples.clear();
    // The icon of a type is that of the first file found with it.
    for (const QString& path : files) {
        const QString ext = HelpExtOf(path);
        if (!m_exts.contains(ext)) {
            m_exts << ext;
            m_samples << path;
        }
    }
}

void CQoContextHelpList::FillItems()
{
    // Rows follow the order of files, and CheckAndAccept turns a row number back into a path by
    // that order. Sorting the rows alone would open the wrong document.
    clear();
    static const QFileIconProvider icons;
    for (const QString& path : files) {
        const int image = int(m_exts.indexOf(HelpExtOf(path)));
        AppendListRow(this, {HelpTitleOf(path), path}, image);
        // An extension that SetupImageList has not collected gives image -1, and the row then gets
        // no file icon. The row just appended is the last one.
        if (image >= 0)
            topLevelItem(topLevelItemCount() - 1)->setIcon(0, icons.icon(QFileInfo(m_samples.at(image))));
    }
}

void CQoContextHelpList::OpenItem()
{
    if (!IsCmdEnabled(kOpenCmd))
        return;
    if (auto* dialog = qobject_cast<CQoDlg*>(window()))
        dialog->OnOK();
}

CQoContextHelpDlg::CQoContextHelpDlg(const QString& topic, QWidget* parent, const QString& folder)
    : CQoDlg(923, parent)
    , m_topic(topic)
    , m_text(topic)
    , m_folder(folder)
{
    setWindowTitle(QStringLiteral("帮助"));
    m_list = NewCtrl<CQoContextHelpList>(this, 1055);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    addButtons(this, layout);
    resize(840, 420);
}

QStringList CQoContextHelpDlg::FindTopicFiles(const QString& folder, const QString& topic)
{
    QStringList out;
    const QString root = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist has no canonical path and yields an empty list.
    if (!root.isEmpty())
        findFiles(root, topic.toUpper(), root, out);
    return out;
}

int CQoContextHelpDlg::Search()
{
    m_list->files = FindTopicFiles(m_folder, m_topic);
    return int(m_list->files.size());
}

QString CQoContextHelpDlg::Choose()
{
    if (Search() == 0) {
        QoShowMessage(QStringLiteral("没有“%1”这个帮助主题！").arg(m_topic), QoMsgKind::Error);
        return QString();
    }
    if (m_list->files.size() == 1)
        return m_list->files.first();
    // m_text starts out as the topic and becomes a path only in CheckAndAccept, so it is returned
    // for an accepted dialog alone.
    return exec() == QDialog::Accepted ? m_text : QString();
}

void CQoContextHelpDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    m_list->Reload();
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->SetColumns({300, 500}, {QStringLiteral("主题"), QStringLiteral("文件")});
    m_list->FillItems();
    CQoRegKey reg;
    QString chosen;
    // The choice is remembered per topic: the topic is the value's name and the chosen file's
    // title its content. A topic without a stored choice starts on the first row.
    if (reg.ReadString(QoRegRoot::CurrentUser, contextKey(), m_topic, chosen)) {
        SelectListItemText(m_list, chosen, false);
    } else if (QTreeWidgetItem* first = m_list->topLevelItem(0)) {
        m_list->setCurrentItem(first);
        m_list->scrollToItem(first);
    }
    m_list->setToolTip(m_list->toolTip()
                       + QStringLiteral("\n　　任何位置，任何时候，按下Shift+F1键，可以调出这个主题框，阅读帮助文档或观看教学视频。"));
}

int CQoContextHelpDlg::CheckAndAccept()
{
    // Nothing is left to choose with one file or none, so m_text is not touched. Choose runs the
    // dialog only for two files or more.
    if (m_list->files.size() <= 1)
        return 1;
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // The list allows several rows to be selected, but only a single one can be accepted;
    // otherwise the dialog stays open.
    if (selected.size() != 1)
        return 0;
    const int row = m_list->indexOfTopLevelItem(selected.first());
    if (row < 0 || row >= m_list->files.size())
        return 0;
    const QString path = m_list->files.at(row);
    CQoRegKey reg;
    reg.WriteString(QoRegRoot::CurrentUser, contextKey(), m_topic, HelpTitleOf(path));
    m_text = path;
    return 1;
}

void InstallHelpDialogs()
{
    // The hooks handed back here are changed in two members and set again, so whatever else they
    // carry is kept.
    QoHelpHooks hooks = SetQoHelpHooks({});
    hooks.helpTopics = [](QWidget* parent, const QString& topic) {
        CQoHelpDlg dialog(parent);
        // The topic is set before exec because OnInitDialog reads it when it makes the first
        // selection.
        dialog.SetTopic(topic);
        dialog.exec();
    };
    hooks.contextHelp = [](QWidget* parent, const QString& topic) {
        CQoContextHelpDlg dialog(topic, parent);
        return dialog.Choose();
    };
    SetQoHelpHooks(std::move(hooks));
}
