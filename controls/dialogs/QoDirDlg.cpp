/*
 * Lets the operator pick a folder from a tree or type its path. Choosing in the tree writes the
 * path into both m_path and the edit; on OK the edit's text is what counts, and CheckAndAccept
 * takes it back into m_path and validates it. The starting folder is selected when the dialog
 * initialises, and a temporary helper object keeps it in view while the file system model is still
 * loading.
 */
#include "controls/dialogs/QoDirDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoFilename.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

CQoDirDlg::CQoDirDlg(const QString& path, const QString& caption, int templateId, QWidget* parent)
    : CQoDlg(templateId, parent)
    , m_path(path)
    , m_caption(caption)
{
    SetNextCtrlMode(0);
    setWindowTitle(QStringLiteral("文件夹浏览"));
    auto* lay = new QVBoxLayout(this);
    m_edit = new QLineEdit(this);
    SetCtrlId(m_edit, 1013);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    SetCtrlId(m_tree, 1014);
    m_tree->setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->setHeaderHidden(true);
    auto* label = new QLabel(QStringLiteral("单位："), this);
    SetCtrlId(label, QoCtrl::UnitLabel);
    auto* combo = new QComboBox(this);
    SetCtrlId(combo, QoCtrl::UnitCombo);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认"));
    lay->addWidget(m_edit);
    lay->addWidget(m_tree);
    lay->addWidget(label);
    lay->addWidget(combo);
    lay->addLayout(buttons);
    // setModel creates the selection model, so this must come after it. The handler also runs when
    // OnInitDialog selects the starting folder, which rewrites m_path in the model's spelling.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        m_path = index.isValid() ? m_model->filePath(index) : QString();
        m_edit->setText(m_path);
    });
}

void CQoDirDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    // Virtual, so it is called here rather than in the constructor, where a derived dialog's
    // version would not run.
    SetupUnitSelector();
    if (!m_caption.isEmpty())
        setWindowTitle(m_caption);
    if (!m_path.isEmpty()) {
        const QModelIndex index = m_model->index(m_path);
        if (index.isValid()) {
            m_tree->setCurrentIndex(index);
            m_tree->scrollTo(index);
            // The folders above it are listed and sorted in the background, their other
            // entries pushing it down: it is brought back into view each time, until the
            // operator chooses another folder or opens one off its path.
            const QPersistentModelIndex start(index);
            const QString startPath = m_model->filePath(index);
            // Context of the three connections below: deleting it ends them together. deleteLater
            // is used because the deletion is asked for from inside those handlers.
            auto* follow = new QObject(this);
            const auto onPath = [startPath](const QString& path) {
                // The added slash keeps siblings apart: for /data/ab, /data is above it but
                // /data/a is not.
                const QString above = path.endsWith(u'/') ? path : path + u'/';
                return path == startPath || startPath.startsWith(above);
            };
            const auto bringBack = [this, start, follow] {
                if (!start.isValid() || m_tree->currentIndex() != start)
                    follow->deleteLater();
                else
                    m_tree->scrollTo(start);
            };
            connect(m_model, &QFileSystemModel::directoryLoaded, follow, [follow, onPath, bringBack](const QString& loaded) {
                if (onPath(loaded))
                    bringBack();
                else
                    follow->deleteLater();
            });
            connect(m_model, &QAbstractItemModel::layoutChanged, follow, bringBack);
            connect(m_model, &QAbstractItemModel::rowsInserted, follow, bringBack);
        }
    }
    // Fills the edit when no tree entry matched, so the given path is still offered.
    m_edit->setText(m_path);
}

void CQoDirDlg::SetupUnitSelector()
{
    if (QWidget* w = FindCtrl(this, QoCtrl::UnitLabel))
        w->hide();
    if (QWidget* w = FindCtrl(this, QoCtrl::UnitCombo))
        w->hide();
    // In a resizable dialog the size reached here becomes the smallest allowed, since CQoDlg
    // records it after initialisation.
    adjustSize();
}

// Zero keeps the dialog open; m_path has by then taken the trimmed text even if it is refused.
int CQoDirDlg::CheckAndAccept()
{
    m_path = m_edit->text().trimmed();
    if (m_path.isEmpty()) {
        QoShowMessage(QStringLiteral("没有指定文件夹名！"), QoMsgKind::Error);
        return 0;
    }
    CQoFilename name(m_path);
    name.CheckFileExists();
    if (name.GetStatus() != CQoFilename::StatusOk) {
        QString message;
        name.GetStatusText(message);
        QoShowMessage(message, QoMsgKind::Error);
        return 0;
    }
    if (!QDir(m_path).exists()) {
        const int answer = QoAskQuestion(QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(m_path), QoMsgYesNoCancel);
        if (answer == QoAnswerYes)
            name.CreateFolderPath(m_path);
    }
    return 1;
}
