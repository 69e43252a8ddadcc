/*
 * Lets the operator pick a source of another package's books, lists the account sets found in it
 * and converts the selected one into new data files. The loaded settings are the shared state:
 * dbKind selects one slot in the list of sources, and the list's State is filled from that slot. A
 * new kind or source ends in showMembers, which probes again and refills the list, after
 * openServerSource has connected where a server is meant. ReadControls must run before dbKind
 * changes, because it stores the edit's text under the current kind.
 */
#include "importers/CwChgDlg.h"

#include "controls/app/ListControlHelpers.h"
#include "importers/ConversionRun.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/QoDirDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "shell/AppAccessors.h"
#include "shell/ChangeUserPasswdDlg.h"
#include "shell/DbServerDlg.h"
#include "shell/QoApp.h"
#include "sysadmin/GlDataType.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The management module and its right "18" (数据转换), the right of the item that opens the dialog.
constexpr int kManagementModule = 0;
constexpr int kConversionRight = 18;

QString withoutTrailingSeparators(QString path)
{
    path = path.trimmed();
    while (path.endsWith(u'/') || path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

QString conversionListFolderPath(const QString& folder)
{
    return QDir::toNativeSeparators(folder);
}

// Without a database named the server's list of databases is where the probes start (an Oracle
// source reads its login's own schema whatever is named).
QString probeCatalog(const CQoConnInfo& info)
{
    return info.catalog.isEmpty() ? QStringLiteral("master") : info.catalog;
}

} // namespace

// ---- The list ----

CCwChgList::CCwChgList(CCwChgDlg* owner)
    : CQoListCtrl(owner)
    , m_owner(owner)
{
    SetSingleSelection(true);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    // Grid lines between the cells.
    SetListGridLines(this, QStringLiteral("palette(mid)"), true);
    SetupImageList();
}

void CCwChgList::GetIconIds(QList<unsigned>& ids)
{
    ids << 556;
}

void CCwChgList::SetupColumns()
{
    SetColumns({150, 150, 120, 200}, {QStringLiteral("数据文件"), QStringLiteral("核算单位名称"), QStringLiteral("年度"),
                                      QStringLiteral("原软件")});
}

void CCwChgList::BuildContextMenu(QMenu* menu)
{
    using namespace QoCmd;
    // Deleting a QAction also takes it out of the menu, and delete on a null pointer does nothing,
    // so a command the menu lacks needs no check here.
    for (const int id : {int(Cut), int(Copy), int(Paste), int(New), int(Open), int(Delete)})
        delete FindMenuCommand(menu, id);
    if (QAction* convert = FindMenuCommand(menu, Modify))
        convert->setText(QStringLiteral("转换(&M)\tCtrl+M"));
}

// The rows come from probing and are not edited by hand, so the editing commands are refused
// outright. Opening and converting depend on the user's right; other commands are allowed.
int CCwChgList::IsCmdAllowed(int commandId)
{
    using namespace QoCmd;
    switch (commandId) {
    case New:
    case Delete:
    case Cut:
    case Copy:
    case Paste:
        return 0;
    case Open:
    case Modify: {
        // The right of the item that opened the dialog: "数据转换".
        CQoApp* app = GetQoApp();
        // The && is evaluated before the ?:, so the answer is 0 without an application object too.
        return app && app->CheckModuleRight(kManagementModule, kConversionRight, 0) ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Rows and FoundSets are emptied together and the rows are added in the order of the sets, because
// OnModify uses a row's number as the index of its set.
void CCwChgList::FillItems()
{
    CQoWaitWnd wait;
    clear();
    State.FoundSets.clear();
    CCwChg().ProbeSources(State);
    // The loop takes a reference on purpose: the cleaned name is stored in the set itself, so the
    // target check in OnModify gets the same name as the row shows.
    for (CCwGrp& set : State.FoundSets) {
        set.UnitName = CleanUnitName(set.UnitName);
        AddRow({set.FilesText(), set.UnitName, set.YearsText(), set.SourceName}, 0);
    }
}

// The password is written only when the dialog is accepted; on cancel the caller's string stays as
// it was.
bool CCwChgList::AskNewPassword(QString& password)
{
    CChangeUserPasswdDlg dialog(nullptr, QStringLiteral("101"), this);
    dialog.setWindowTitle(QStringLiteral("新数据文件的管理员密码"));
    dialog.AskNewPasswordOnly(true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.NewPassword();
    return true;
}

// Converts the selected set in the order of check, question, password, run. Every return before
// the run leaves the target as it is, so new checks belong ahead of ConvertChosenSet.
void CCwChgList::OnModify()
{
    if (!IsCmdEnabled(QoCmd::Modify))
        return;
    // Takes the topmost selected row, whatever order selectedItems gives: with rows 4 and 2
    // selected, chosen goes from 4 to 2. An item that is not a top-level row has index -1 and is
    // skipped.
    int chosen = -1;
    for (QTreeWidgetItem* item : selectedItems()) {
        const int row = indexOfTopLevelItem(item);
        if (row >= 0 && (chosen < 0 || row < chosen))
            chosen = row;
    }
    // With nothing selected chosen is still -1 and the command ends without a message.
    if (chosen < 0 || chosen >= State.FoundSets.size())
        return;
    State.ChosenSet = chosen;
    // A target typed into the edit reaches TargetFolder only through this call, so it has to come
    // before the check of the target below.
    m_owner->ReadControls();
    // The refusals and cancels below leave the focus in the target edit, where the folder can be
    // corrected; a finished run hands it back to the list at the end.
    if (QWidget* target = FindCtrl(m_owner, 1028))
        target->setFocus(Qt::OtherFocusReason);

    CQoApp* app = GetQoApp();
    QString openFile;
    // openFile stays empty unless the program has a local data file open, so the target check is
    // told of an open file only when there is one.
    if (app && app->GetDb() && app->GetDb()->IsOpen() && app->GetDb()->IsLocalDataFile())
        openFile = app->GetDb()->GetDataFileName(true);
    const CCwGrp& set = State.FoundSets.at(chosen);
    QString folder;
    // An empty refusal means the target is accepted; the folder to write to then comes back in the
    // last argument and is used from here on.
    const QString refusal = CheckConversionTarget(TargetFolder, set.UnitName, openFile, folder);
    if (!refusal.isEmpty()) {
        QoShowMessage(refusal, QoMsgKind::Error);
        return;
    }
    const QFileInfo existing(folder);
    const QString shown = conversionListFolderPath(folder);
    const bool replace = existing.exists();
    // A plain file of the same name cannot serve as the folder, so it is refused before the
    // question about replacing is asked.
    if (replace && !existing.isDir()) {
        QoShowMessage(QStringLiteral("指定的账套夹不正确！"), QoMsgKind::Error);
        return;
    }
    // Only a clear yes goes on: No and Cancel both end the command. A folder that does not exist
    // yet raises no question.
    if (replace
        && QoAskQuestion(QStringLiteral("文件夹“%1”已存在，要替换其中的数据文件吗？").arg(shown), QoMsgYesNoCancel)
               != QoAnswerYes)
        return;
    QString password;
    if (!AskNewPassword(password))
        return;

    // Nothing of the folder goes before the run: each year's data file goes to the trash only
    // once its successor is complete, so a year that fails keeps the file it had.
    CCwChgRunResult result;
    {
        // The inner block ends the wait window's life before the result message is shown.
        CQoWaitWnd wait;
        result = ConvertChosenSet(State, m_owner->SourceInfo(), folder, password, replace);
    }
    // The text and the icon are chosen separately: an empty message gives the plain success text,
    // while any failed or passed-over entry turns the icon into a warning.
    const QString message = result.Message();
    QoShowMessage(message.isEmpty() ? QStringLiteral("转换完毕！") : message,
                  result.failed.isEmpty() && result.passedOver.isEmpty() ? QoMsgKind::Info : QoMsgKind::Warning);
    setFocus(Qt::OtherFocusReason);
}

// ---- The dialog ----

CCwChgDlg::CCwChgDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(810, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("将其他软件账务数据转换成澜启星软件数据"));
    resize(540, 446);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_kind = new QComboBox(this);
    SetCtrlId(m_kind, 1030);
    m_sourceEdit = new QLineEdit(this);
    SetCtrlId(m_sourceEdit, 1026);
    auto* browseSource = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(browseSource, 1027);
    top->addWidget(new QLabel(QStringLiteral("数据库："), this), 0, 0);
    top->addWidget(m_kind, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("数据源："), this), 1, 0);
    top->addWidget(m_sourceEdit, 1, 1);
    top->addWidget(browseSource, 1, 2);
    layout->addLayout(top);
    m_list = new CCwChgList(this);
    SetCtrlId(m_list, 1025);
    layout->addWidget(m_list, 1);
    auto* bottom = new QHBoxLayout;
    m_target = new CQoEdit(this);
    SetCtrlId(m_target, 1028);
    auto* browseTarget = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(browseTarget, 1029);
    bottom->addWidget(new QLabel(QStringLiteral("目标位置："), this));
    bottom->addWidget(m_target, 1);
    bottom->addWidget(browseTarget);
    layout->addLayout(bottom);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.转换")).ok->setDefault(true);
    layout->addLayout(buttons);

    // The activated signal comes from the operator's choice only, not from setCurrentIndex, so
    // filling the combo in code does not start a probe. It also fires when the same entry is
    // picked again, which OnCloseupDbKind filters out.
    connect(m_kind, &QComboBox::activated, this, [this](int) { OnCloseupDbKind(); });
    connect(browseSource, &QPushButton::clicked, this, &CCwChgDlg::OnBrowseSource);
    connect(browseTarget, &QPushButton::clicked, this, &CCwChgDlg::OnBrowseTarget);
}

// The settings are stored however the dialog was closed, since its result is not looked at. The
// child controls are deleted later, by the base class destructor, so ReadControls can still read
// the edits.
CCwChgDlg::~CCwChgDlg()
{
    ReadControls();
    m_settings.Save();
    SaveWindowPlacement();
    m_source.Close();
}

void CCwChgDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    m_settings = CCwChgSettings::Load();
    // One empty password per kind keeps this list parallel to the sources, so that both can be
    // indexed by Position().
    m_passwords.clear();
    for (int i = 0; i < CCwChgSettings::Kinds().size(); ++i)
        m_passwords << QString();
    m_kind->clear();
    for (const int kind : CCwChgSettings::Kinds())
        m_kind->addItem(CCwChgSettings::KindName(kind));
    // A saved kind that is not offered has position -1: the combo then shows no entry, and
    // OnCloseupDbKind falls back to the first kind.
    m_kind->setCurrentIndex(m_settings.Position());
    // Both edits must be filled before OnCloseupDbKind is called, because its ReadControls copies
    // their texts back into the settings; empty edits would wipe out what was just loaded.
    m_target->setText(QDir::toNativeSeparators(m_settings.targetFolder));
    m_sourceEdit->setText(QDir::toNativeSeparators(m_settings.sources.value(m_settings.Position()).server));
    m_list->SetupColumns();
    // Makes the first call probe although the combo's kind equals the loaded one.
    m_kindShown = false;
    OnCloseupDbKind();
}

// Puts the source's saved settings together with its session password, which the settings
// themselves do not hold. A position of -1 gives a default CQoConnInfo with an empty password.
CQoConnInfo CCwChgDlg::SourceInfo() const
{
    const int at = m_settings.Position();
    CQoConnInfo info = m_settings.sources.value(at);
    info.password = m_passwords.value(at);
    return info;
}

// Stores the edits in the settings and passes them on to the list. The source text goes to the
// slot of the current dbKind, so the edit must be showing that kind's source when this is called.
void CCwChgDlg::ReadControls()
{
    const int at = m_settings.Position();
    if (at >= 0 && at < m_settings.sources.size())
        m_settings.sources[at].server = withoutTrailingSeparators(m_sourceEdit->text());
    m_settings.targetFolder = withoutTrailingSeparators(m_target->text());
    m_list->TargetFolder = m_settings.targetFolder;
    m_list->State.DbKind = m_settings.dbKind;
    // Only a local source is named by a folder; for a server kind the name stays empty.
    m_list->State.DataSource = m_settings.dbKind == QoDbLocal ? m_settings.sources.value(at).server : QString();
}

void CCwChgDlg::showMembers()
{
    const int at = m_settings.Position();
    // The edit gets the slot's text first. ReadControls writes the edit back into the same slot,
    // so in the reverse order the previous kind's text would overwrite the new one's.
    m_sourceEdit->setText(QDir::toNativeSeparators(m_settings.sources.value(at).server));
    ReadControls();
    m_list->State.SourceDb = &m_source;
    m_list->FillItems();
}

void CCwChgDlg::openServerSource()
{
    // The old connection goes in every case, so a change to local files or to an unnamed server
    // leaves none open.
    m_source.Close();
    const int kind = m_settings.dbKind;
    if (kind == QoDbLocal)
        return;
    CQoConnInfo info = SourceInfo();
    if (info.server.isEmpty())
        return;
    CQoShowErrors quiet(&m_source, false);
    OpenConversionSource(m_source, kind, probeCatalog(info), info);
}

void CCwChgDlg::OnCloseupDbKind()
{
    // Saves the text under the old kind before dbKind changes: going from Access to SQL Server,
    // the folder is kept in slot 0 and then slot 1 is shown.
    ReadControls();
    int at = m_kind->currentIndex();
    if (at < 0 || at >= CCwChgSettings::Kinds().size()) {
        at = 0;
        m_kind->setCurrentIndex(0);
    }
    const int kind = CCwChgSettings::Kinds().at(at);
    // Picking the kind already shown does not probe again, except on the first call after
    // OnInitDialog.
    if (m_kindShown && kind == m_settings.dbKind)
        return;
    m_kindShown = true;
    m_settings.dbKind = kind;
    openServerSource();
    showMembers();
}

// The dialog works on its own copy of the settings, so info changes only when it is accepted.
bool CCwChgDlg::EditServerSource(CQoConnInfo& info, int kind)
{
    CQoODBCUserDlg dialog(this);
    dialog.info = info;
    dialog.kind = kind;
    dialog.kindName = CCwChgSettings::KindName(kind);
    // Another package's server is read through its ODBC data source: the settings are tried that
    // way, on the database the probes start from.
    dialog.opener = [kind](CQodbs& conn, const CQoConnInfo& settings) {
        CQoShowErrors quiet(&conn, false);
        return OpenConversionSource(conn, kind, probeCatalog(settings), settings);
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    info = dialog.info;
    return true;
}

void CCwChgDlg::OnBrowseSource()
{
    ReadControls();
    m_source.Close();
    const int at = m_settings.Position();
    // Guards the writes by index into sources and m_passwords below.
    if (at < 0 || at >= m_settings.sources.size())
        return;
    if (m_settings.dbKind == QoDbLocal) {
        const QString current = m_settings.sources.at(at).server;
        CQoDirDlg dialog(current.isEmpty() ? GetDefaultDataFolder() : current,
                         QStringLiteral("选择待转换数据文件存放位置"), 704, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_settings.sources[at].server = withoutTrailingSeparators(dialog.GetPath());
    } else {
        CQoConnInfo info = SourceInfo();
        if (!EditServerSource(info, m_settings.dbKind))
            return;
        // The password stays in this session; the rest is kept under the dialog's own keys.
        m_passwords[at] = info.password;
        // Cleared before the copy goes into the settings, so the password stays in m_passwords
        // alone.
        info.password.clear();
        m_settings.sources[at] = info;
        // Has to follow both assignments, because it reads the new settings and password back
        // through SourceInfo.
        openServerSource();
    }
    showMembers();
}

void CCwChgDlg::OnBrowseTarget()
{
    ReadControls();
    CQoDirDlg dialog(m_settings.targetFolder, QString(), 704, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_settings.targetFolder = withoutTrailingSeparators(dialog.GetPath());
    m_target->setText(QDir::toNativeSeparators(m_settings.targetFolder));
    // Carries the new folder on to the list's TargetFolder.
    ReadControls();
}

int CCwChgDlg::CheckAndAccept()
{
    m_list->OnModify();
    // The dialog stays open for the next set.
    return 0;
}

// ---- Installation ----

void InstallConversion()
{
    SetManagementDialog(22, [](CQodbs* db, QWidget* parent) {
        // The dialog lives on the stack, so its destructor stores the settings before this
        // callback is left. The callback gives 1 whatever the operator did.
        CCwChgDlg dialog(db, parent);
        dialog.exec();
        return 1;
    });
}
