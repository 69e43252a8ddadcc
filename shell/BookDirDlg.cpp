/*
 * Runs the login dialog: a data file is picked from a tree of account sets or typed in parts, and
 * CheckAndAccept opens it, checks operator and password, compares versions and offers an upgrade.
 * The choice lives in m_rec, m_root, m_accountSet, m_year and m_paths. readFields brings the
 * controls into these, ShowDataFile derives them from a file name, and fillTree and showFields put
 * them back, so a command reads first and refills last. Creating, converting, merging, deleting
 * and upgrading start from the same choice. The record's connection is open only during a check or
 * an upgrade.
 */
#include "shell/BookDirDlg.h"
#include "shell/DataFileInUse.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoDirDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/DataFileLock.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/FileHelpers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/PathText.h"
#include "foundation/util/TextPieces.h"
#include "shell/AppAccessors.h"
#include "shell/Opr.h"
#include "shell/BookDirHooks.h"
#include "shell/BookDirNames.h"
#include "shell/BookDirTree.h"
#include "shell/DataFileNames.h"
#include "shell/DbServerDlg.h"
#include "shell/LoginThrottle.h"
#include "shell/NewDataFileHook.h"
#include "shell/OprLoginCheck.h"
#include "shell/QoApp.h"
#include "shell/RegSettings.h"

#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <optional>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// First of six consecutive command ids, 43200 to 43205, for the recent root folders in the context
// menu.
constexpr int kRecentRootCmd = 43200;

// Decides how names are taken apart in this dialog: with yearly files the last part of a name is a
// four-digit year, otherwise the account set is the file itself.
bool yearly()
{
    return AreDataFilesYearly() != 0;
}

// The record with its values, but with a connection of its own: a copy of the application's
// record would otherwise share, and close, the application's open connection.
void copyRecord(CSysTab& to, const CSysTab& from)
{
    // A member of CSysTab that Copy does not carry has to be added to the assignments below, or
    // the dialog works with its default.
    to.Copy(from);
    to.loginMode = from.loginMode;
    to.dbKind = from.dbKind;
    to.dataFile = from.dataFile;
    to.rootDir = from.rootDir;
    to.dataFolder = from.dataFolder;
    to.operatorCode = from.operatorCode;
    to.operatorName = from.operatorName;
    to.unitName = from.unitName;
    to.logSwitch = from.logSwitch;
    to.carryForwardMode = from.carryForwardMode;
    to.server = from.server;
    to.user = from.user;
    to.catalogue = from.catalogue;
    to.Operator().Copy(from.Operator());
}

// The servers connected to in this program run with the user and password given for them: the
// later logins of the run (登录数据文件, the login after a restore) need not ask again. Memory
// only; nothing of it is ever written.
QList<CQoConnInfo>& sessionServers()
{
    static QList<CQoConnInfo> servers;
    return servers;
}

// The pointer leads into the session list and is good only until the list next changes, so callers
// read it at once. The name is compared exactly, with upper and lower case distinct.
const CQoConnInfo* sessionServer(const QString& server)
{
    for (const CQoConnInfo& known : sessionServers()) {
        if (known.server == server)
            return &known;
    }
    return nullptr;
}

void rememberSessionServer(const CQoConnInfo& info)
{
    if (info.server.isEmpty())
        return;
    QList<CQoConnInfo>& servers = sessionServers();
    // The old entry goes first, so a server has one entry and the password given last wins. The
    // database name is left out because ServerConnInfo sets its own.
    servers.removeIf([&info](const CQoConnInfo& known) { return known.server == info.server; });
    CQoConnInfo kept(QoDbServer);
    kept.server = info.server;
    kept.user = info.user;
    kept.password = info.password;
    servers << kept;
}

QLabel* makeLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    // An id of 0 means that the label gets no control id.
    if (id)
        SetCtrlId(label, id);
    return label;
}

} // namespace

CBookDirDlg::CBookDirDlg(const CSysTab& record, QWidget* parent) : CQoDlg(715, parent), m_rec(record.dbKind)
{
    copyRecord(m_rec, record);
    // The connection the application logged in with knows the server password of this run.
    if (record.dbKind == QoDbServer && record.Connection() && !record.Connection()->GetConnInfo().password.isEmpty())
        rememberSessionServer(record.Connection()->GetConnInfo());
    // Every kind but the server counts as local, which keeps m_kind at 0 or 1. SetKind relies on
    // this, since the same number is the index in the kind list.
    m_kind = record.dbKind == QoDbServer ? QoDbServer : QoDbLocal;
    m_rec.dbKind = m_kind;
    // A server login's record names its database where a local one has its file: choosing
    // SQLite again comes back to the data file of the last local login, not to that name.
    if (m_kind == QoDbServer)
        m_rec.dataFile = CSysTab::StoredLocalDataFile();
    // The code in the operator's record comes first; the separately kept code serves when that
    // record is empty.
    m_oprCode = record.Operator().GetCode();
    if (m_oprCode.isEmpty())
        m_oprCode = record.operatorCode;
    m_root = TrimPathEnd(record.rootDir);
    if (m_root.isEmpty())
        m_root = GetDefaultDataFolder();
    // ShowDataFile can break down a local name only under the root. A file elsewhere therefore
    // makes its own folder the root, so that the dialog opens on it.
    if (m_kind == QoDbLocal && !record.dataFile.isEmpty() && !IsPathUnder(m_root, record.dataFile))
        m_root = GetFolderOfPath(record.dataFile);
    SetHelpTopic(QStringLiteral("开始"));
    setWindowTitle(QStringLiteral("打开澜启星数据文件"));

    m_kindCombo = new QComboBox(this);
    m_kindCombo->addItem(QStringLiteral("SQLite 数据文件"));
    m_kindCombo->addItem(QStringLiteral("PostgreSQL 数据库"));
    m_modeCombo = new QComboBox(this);
    m_modeCombo->addItem(QStringLiteral("显示账套列表"));
    m_modeCombo->addItem(QStringLiteral("直接登陆"));
    m_tree = new CBookDirTree(this, this);
    m_serverEdit = new CQoEdit(this);
    m_serverBtn = new QPushButton(QStringLiteral("…"), this);
    m_setEdit = new CQoEdit(this);
    m_setBtn = new QPushButton(QStringLiteral("…"), this);
    m_yearEdit = new CQoEdit(this);
    m_oprCombo = new QComboBox(this);
    m_oprEdit = new CQoEdit(this);
    m_pswdEdit = new CQoEdit(this);
    m_pswdEdit->setEchoMode(QLineEdit::Password);
    m_configBtn = new QPushButton(QStringLiteral("&B.配置"), this);
    m_newBtn = new QPushButton(QStringLiteral("&N.新建"), this);
    m_carryBtn = new QPushButton(QStringLiteral("&Z.年度结转"), this);
    auto* ok = new QPushButton(QStringLiteral("&O.打开"), this);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    auto* help = new QPushButton(QStringLiteral("F1.帮助"), this);
    ok->setDefault(true);

    SetCtrlId(m_kindCombo, 1090);
    SetCtrlId(m_modeCombo, 1092);
    SetCtrlId(m_tree, 1050);
    SetCtrlId(m_serverEdit, 1056);
    SetCtrlId(m_serverBtn, 1173);
    SetCtrlId(m_setEdit, 1055);
    SetCtrlId(m_setBtn, 1174);
    SetCtrlId(m_yearEdit, 1054);
    SetCtrlId(m_oprCombo, 1051);
    SetCtrlId(m_oprEdit, 1053);
    SetCtrlId(m_pswdEdit, 1049);
    SetCtrlId(m_configBtn, 1303);
    SetCtrlId(m_newBtn, 1075);
    SetCtrlId(m_carryBtn, 1076);
    SetCtrlId(ok, 1);
    SetCtrlId(cancel, 2);
    SetCtrlId(help, 57669);

    m_serverLabel = makeLabel(this, 1176, QStringLiteral("数据源"));
    m_setLabel = makeLabel(this, 1178, QStringLiteral("账套夹"));
    m_yearLabel = makeLabel(this, 1180, QStringLiteral("年  度"));
    m_oprListLabel = makeLabel(this, 0, QStringLiteral("&C.操作员:"));
    m_oprLabel = makeLabel(this, 1182, QStringLiteral("操作员"));
    m_pswdLabel = makeLabel(this, 1184, QStringLiteral("密  码"));
    m_oprListLabel->setBuddy(m_oprCombo);
    // Without a field to lead to, a label would show the "&" of its access key as a character.
    m_pswdLabel->setBuddy(m_pswdEdit);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(makeLabel(this, 0, QStringLiteral("数据库")), row, 0);
    grid->addWidget(m_kindCombo, row++, 1, 1, 2);
    grid->addWidget(makeLabel(this, 0, QStringLiteral("模  式")), row, 0);
    grid->addWidget(m_modeCombo, row++, 1, 1, 2);
    grid->addWidget(m_tree, row++, 0, 1, 3);
    grid->addWidget(m_serverLabel, row, 0);
    grid->addWidget(m_serverEdit, row, 1);
    grid->addWidget(m_serverBtn, row++, 2);
    grid->addWidget(m_setLabel, row, 0);
    grid->addWidget(m_setEdit, row, 1);
    grid->addWidget(m_setBtn, row++, 2);
    grid->addWidget(m_yearLabel, row, 0);
    grid->addWidget(m_yearEdit, row++, 1, 1, 2);
    grid->addWidget(m_oprListLabel, row, 0);
    grid->addWidget(m_oprCombo, row, 1);
    grid->addWidget(m_configBtn, row++, 2);
    grid->addWidget(m_oprLabel, row, 0);
    grid->addWidget(m_oprEdit, row++, 1, 1, 2);
    grid->addWidget(m_pswdLabel, row, 0);
    grid->addWidget(m_pswdEdit, row++, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_newBtn, m_carryBtn, ok, cancel, help})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The activated signal comes from the operator's choice and not from setCurrentIndex, so
    // SetKind and SetLoginMode can correct the lists without calling themselves again.
    connect(m_kindCombo, &QComboBox::activated, this, [this](int index) { SetKind(index); });
    connect(m_modeCombo, &QComboBox::activated, this, [this](int index) { SetLoginMode(index); });
    connect(m_oprCombo, &QComboBox::activated, this, [this](int) {
        m_pswdEdit->setFocus();
        // A list entry is the code, a blank and the name, so its first word is the code. Another
        // operator clears the typed password, which belonged to the one before.
        const QString code = GetFirstWord(m_oprCombo->currentText());
        if (code != m_oprCode) {
            m_oprCode = code;
            m_password.clear();
            showFields();
        }
    });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            OnTreeSelChanged();
    });
}

// The record's connection is closed after every check; the caller may already share it.
CBookDirDlg::~CBookDirDlg() = default;

void CBookDirDlg::OnInitDialog()
{
    if (CQoApp* app = GetQoApp())
        setWindowTitle(QStringLiteral("%1(%2.%3%4版)：打开澜启星数据文件")
                           .arg(app->GetProductTitle(), app->GetVersionName())
                           .arg(app->GetBuildNumber())
                           .arg(app->GetIdentityPrefix()));
    m_kindCombo->setCurrentIndex(m_kind);
    m_modeCombo->setCurrentIndex(m_rec.loginMode == 1 ? 1 : 0);
    // Read back from the list so that the mode is 0 or 1 whatever the record held. The rest of the
    // dialog tests for just these two.
    m_rec.loginMode = m_modeCombo->currentIndex();
    m_yearEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
    m_oprEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 3);
    m_pswdEdit->SetInputFormat(QStringLiteral("STRING"), 9);
    m_password.clear();
    closeConnection();
    // This must come before fillTree and showFields, which display what it works out. For a server
    // the database name stands in the catalogue and not in dataFile.
    ShowDataFile(m_kind == QoDbServer ? m_rec.catalogue : m_rec.dataFile, m_rec.server, true);
    fillTree();
    showFields();
    UpdateLayout();
    CQoDlg::OnInitDialog();
    if (m_rec.loginMode == 1)
        m_pswdEdit->setFocus();
}

// Builds the connection data in layers: the saved user first, then the user and password given in
// this run, which belong together and so replace the saved user. ReadAdoLinkSettings takes the
// name by reference, so the session list is searched for the name it leaves behind and not for the
// argument. The catalogue is the maintenance database; a caller that wants another passes its name
// to Open or, like ServerInfo, sets it afterwards.
CQoConnInfo CBookDirDlg::ServerConnInfo(const QString& server) const
{
    CQoConnInfo info(QoDbServer);
    QString name = server;
    QString user;
    QString catalogue;
    ReadAdoLinkSettings(QoDbServer, name, user, catalogue);
    info.server = name;
    if (!user.isEmpty())
        info.user = user;
    if (const CQoConnInfo* known = sessionServer(name)) {
        info.user = known->user;
        info.password = known->password;
    }
    info.catalog = QString::fromLatin1(kQoMaintenanceDb);
    return info;
}

// True when settings are saved or the server was given in this run. Nothing is connected to, so a
// true answer does not mean that the server can be reached.
bool CBookDirDlg::IsServerSetUp(const QString& server) const
{
    QString name = server;
    QString user;
    QString catalogue;
    return ReadAdoLinkSettings(QoDbServer, name, user, catalogue) || sessionServer(name) != nullptr;
}

QString CBookDirDlg::ServerSettingsHint() const
{
    const QString what = QStringLiteral("录入数据库服务器、数据库用户及其密码。");
    if (m_kind != QoDbServer)
        return QStringLiteral("请先把“数据库”选为“PostgreSQL 数据库”，再按“B.配置”（“直接登陆”模式下按“数据源”旁的“…”），")
            + what;
    // The button depends on the mode: UpdateLayout shows the configure button in list mode and the
    // one beside the data source in direct mode.
    return m_rec.loginMode == 1 ? QStringLiteral("请按“数据源”旁的“…”，") + what
                                : QStringLiteral("请按“B.配置”（或在“直接登陆”模式下按“数据源”旁的“…”），") + what;
}

void CBookDirDlg::ShowServerFailure(const QString& why) const
{
    QoShowMessage((why.isEmpty() ? QStringLiteral("无法连接数据库服务器。") : why) + u'\n' + ServerSettingsHint(),
                  QoMsgKind::Error);
}

// Passwords have to be given again after this, while the saved connections stay.
void CBookDirDlg::ForgetSessionServers()
{
    sessionServers().clear();
}

void CBookDirDlg::OnEnterKey()
{
    // The password is the last thing typed: Enter there logs in, as the default button says.
    if (focusWidget() == m_pswdEdit) {
        OnOK();
        return;
    }
    CQoDlg::OnEnterKey();
}

CQoConnInfo CBookDirDlg::ServerInfo() const
{
    CQoConnInfo info = ServerConnInfo(m_rec.server);
    info.catalog = m_rec.catalogue;
    return info;
}

// Called at the start of a command, because a later showFields overwrites whatever was typed and
// not yet taken over. In list mode without a chosen operator m_oprCode keeps its value, so the
// same operator can be found again in the next list.
void CBookDirDlg::readFields()
{
    m_rec.server = m_serverEdit->text().trimmed();
    m_accountSet = m_setEdit->text().trimmed();
    m_year = m_yearEdit->text().trimmed();
    if (m_rec.loginMode == 1)
        m_oprCode = m_oprEdit->text().trimmed();
    else if (m_oprCombo->currentIndex() >= 0)
        m_oprCode = GetFirstWord(m_oprCombo->currentText());
    m_password = m_pswdEdit->text();
}

// Hidden fields are filled too, so the values are already in place when the other mode shows them.
void CBookDirDlg::showFields()
{
    m_serverEdit->setText(m_rec.server);
    m_setEdit->setText(m_accountSet);
    m_yearEdit->setText(m_year);
    m_oprEdit->setText(m_oprCode);
    m_pswdEdit->setText(m_password);
}

void CBookDirDlg::fillTree()
{
    // FillItems can change the selection while it builds the tree, and each change would open a
    // data file to list its operators. The flag holds the handler back, and the call at the end
    // runs it once for the final selection.
    m_filling = true;
    m_tree->FillItems();
    m_filling = false;
    OnTreeSelChanged();
}

// How deep the choice goes. On a server 1 is the server alone, 2 an account set and 3 a year,
// which is how NewDataFile, OnConfigure and DeleteSelected tell them apart.
int CBookDirDlg::pathCount()
{
    if (m_rec.loginMode == 0) {
        QStringList texts;
        m_tree->GetSelectedTexts(texts);
        return int(texts.size());
    }
    return int(m_paths.size());
}

// The connection object stays in the record: CheckAndAccept opens the same one again for an
// upgrade. An error text still needed has to be shown or copied before this call.
void CBookDirDlg::closeConnection()
{
    if (CQodbs* db = m_rec.Connection())
        db->Close();
}

// Shows the controls of the current kind and mode and sets the format of the account-set field. It
// has to run after a change of either, and for a change of kind before showFields.
void CBookDirDlg::UpdateLayout()
{
    const bool list = m_rec.loginMode == 0;
    const bool server = m_kind == QoDbServer;
    m_tree->setVisible(list);
    for (QWidget* w : {static_cast<QWidget*>(m_serverLabel), static_cast<QWidget*>(m_serverEdit),
                       static_cast<QWidget*>(m_serverBtn)})
        w->setVisible(server && !list);
    for (QWidget* w : {static_cast<QWidget*>(m_yearLabel), static_cast<QWidget*>(m_yearEdit),
                       static_cast<QWidget*>(m_oprLabel), static_cast<QWidget*>(m_oprEdit),
                       static_cast<QWidget*>(m_setLabel), static_cast<QWidget*>(m_setEdit)})
        w->setVisible(!list);
    for (QWidget* w : {static_cast<QWidget*>(m_oprListLabel), static_cast<QWidget*>(m_oprCombo),
                       static_cast<QWidget*>(m_configBtn), static_cast<QWidget*>(m_carryBtn)})
        w->setVisible(list);
    // Only a local account set is a folder that can be browsed for. On a server it is a typed
    // number.
    m_setBtn->setVisible(!list && !server);
    m_pswdLabel->setText(list ? QStringLiteral("&K.密码:") : QStringLiteral("密  码"));
    m_setLabel->setText(server ? QStringLiteral("账套号") : QStringLiteral("账套夹"));
    if (server)
        m_setEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 20);
    else
        // Any folder the file system takes; whether it may be used is the account-folder rule's
        // business, the same one the creation of a data file asks.
        m_setEdit->SetInputFormat(QStringLiteral("STRING"), 260);
}

// In list mode false means that the selection is not a data file. The name can still hold the
// place selected, which NewDataFile uses. Direct mode answers true even for empty fields, because
// CheckDirectFields judges them later.
bool CBookDirDlg::GetDataFileChoice(QString& name, QString& server)
{
    if (m_rec.loginMode == 0)
        return m_tree->GetSelectedDataFile(name, server);
    server = m_rec.server;
    name = DirectDataFileName(m_kind, m_accountSet, m_year);
    if (m_kind == QoDbLocal)
        name = ResolveDataFileCase(name);
    return true;
}

// Takes a data file name apart into account set, year and the path shown in the tree. With yearly
// files valid says that a server name ends in a year. Values left from an earlier file are reset
// first, so a name that cannot be taken apart leaves the defaults.
void CBookDirDlg::ShowDataFile(const QString& name, const QString& server, bool valid)
{
    const QString ext = BookDirExt();
    m_paths.clear();
    m_accountSet = m_kind == QoDbServer ? QStringLiteral("0001") : QString();
    m_year = yearly() ? QDate::currentDate().toString(QStringLiteral("yyyy")) : QString();
    if (m_oprCode.isEmpty())
        m_oprCode = kOprAdministrator;
    if (m_kind == QoDbServer) {
        m_rec.server = server;
        m_paths << server;
        // Only a database of this program names an account set ("master" and the like do not).
        if (!name.isEmpty() && name.startsWith(ext, Qt::CaseInsensitive)) {
            // With an extension of "xyz" the name "xyz00012024" loses its front, leaving
            // "00012024", and then its year, leaving "0001"; the year becomes "2024". When valid
            // is false the name is "xyz0001" and nothing may be cut from its end.
            QString number = name.mid(ext.size());
            if (valid && yearly())
                number.chop(4);
            m_accountSet = number;
        }
        m_paths << m_accountSet;
        if (yearly()) {
            if (valid && name.size() >= 4)
                m_year = name.right(4);
            m_paths << QStringLiteral("%1 年").arg(m_year);
        }
        return;
    }
    m_accountSet = name;
    // Without yearly files the account set is the full path without the extension.
    if (!yearly() && !name.isEmpty())
        m_accountSet = GetFolderOfPath(name) + u'/' + GetFileNameOfPath(name, false);
    if (name.isEmpty() || !IsPathUnder(m_root, name))
        return;
    m_paths << m_root;
    const QString rest = QString(name.mid(m_root.size())).replace(u'\\', u'/');
    QString path = m_root;
    // Follows the name down from the root one part at a time. For the root D:/books and the yearly
    // file D:/books/acme/2024 plus extension, m_paths becomes D:/books, acme and "2024 年", and the
    // account set D:/books/acme.
    for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const QFileInfo info(path);
        // A part that does not exist ends the walk, so m_paths stops at the deepest folder still
        // there.
        if (!info.exists())
            break;
        if (info.isDir()) {
            m_paths << part;
            continue;
        }
        if (yearly() && IsYearFileName(part)) {
            m_year = part.left(4);
            m_paths << QStringLiteral("%1 年").arg(m_year);
            m_accountSet = GetFolderOfPath(path);
        } else if (!yearly() && info.suffix().compare(ext, Qt::CaseInsensitive) == 0) {
            m_paths << info.completeBaseName();
            m_accountSet = GetFolderOfPath(path) + u'/' + info.completeBaseName();
        }
        break;
    }
}

void CBookDirDlg::ShowDataFileUnderRoot(const QString& name, const QString& server, bool valid)
{
    // The root has to move first, since ShowDataFile leaves m_paths empty for a local file outside
    // it.
    if (m_kind == QoDbLocal && !name.isEmpty() && !IsPathUnder(m_root, name))
        m_root = GetFolderOfPath(name);
    ShowDataFile(name, server, valid);
}

void CBookDirDlg::SetKind(int kind)
{
    readFields();
    QString name;
    QString server;
    GetDataFileChoice(name, server);
    // The choice is stored under the old kind before m_kind changes, so that switching back finds
    // it again. This happens even when the new kind turns out to be the same.
    if (m_kind == QoDbLocal) {
        m_rec.dataFile = name;
    } else {
        m_rec.server = server;
        m_rec.catalogue = name;
    }
    if (kind < 0 || kind > 1)
        kind = 0;
    // Needed for calls from code, as after a conversion, and to correct an index outside 0 and 1.
    m_kindCombo->setCurrentIndex(kind);
    if (kind == m_kind)
        return;
    if (m_root.isEmpty())
        m_root = GetDefaultDataFolder();
    closeConnection();
    m_kind = kind;
    m_rec.dbKind = kind;
    // Each kind comes back to the data file last chosen of that kind.
    const QString remembered = kind == QoDbServer ? m_rec.catalogue : m_rec.dataFile;
    // An empty remembered name is passed as not valid, so nothing is cut from it as a year.
    ShowDataFile(remembered, m_rec.server, !remembered.isEmpty());
    // The fields take this kind's input formats before they are filled: a folder shown under
    // the server's digits-only format would be refused and the account-set number stay.
    UpdateLayout();
    fillTree();
    showFields();
    SetupToolTips(1);
    // Nothing is connected to before a server is named: say where to name it.
    if (kind == QoDbServer && !IsServerSetUp(m_rec.server))
        QoShowMessage(QStringLiteral("还没有设置PostgreSQL数据库服务器。\n") + ServerSettingsHint(), QoMsgKind::Info);
}

void CBookDirDlg::SetLoginMode(int mode)
{
    readFields();
    QString name;
    QString server;
    // Taken before loginMode changes, because GetDataFileChoice looks in the tree or in the fields
    // according to it. ShowDataFile below then carries the file over into the other mode.
    const bool valid = GetDataFileChoice(name, server);
    if (mode < 0 || mode > 1)
        mode = 0;
    m_modeCombo->setCurrentIndex(mode);
    if (mode == m_rec.loginMode)
        return;
    m_rec.loginMode = mode;
    ShowDataFile(name, server, valid);
    fillTree();
    showFields();
    UpdateLayout();
    SetupToolTips(1);
}

void CBookDirDlg::SetRootDir(const QString& folder)
{
    m_root = TrimPathEnd(folder);
    fillTree();
}

// Lists the operators of the selected data file over a connection of its own, so the record's
// connection is not involved. Anything that is not a readable data file leaves the list empty, and
// CheckAndAccept then refuses for want of an operator.
void CBookDirDlg::OnTreeSelChanged()
{
    m_oprCombo->clear();
    if (m_rec.loginMode != 0)
        return;
    QString name;
    QString server;
    QList<CQords> operators;
    if (GetDataFileChoice(name, server)) {
        // A password typed for one data file must not be tried on the next.
        m_password.clear();
        showFields();
        CQodbs db(m_kind);
        // Choosing in the list only lists the operators; why a file cannot be opened is said
        // when the operator logs in.
        CQoShowErrors quiet(&db, false);
        const CQoConnInfo info = m_kind == QoDbServer ? ServerConnInfo(server) : CQoConnInfo(QoDbLocal);
        // A server without settings is not contacted, so merely moving through the tree causes no
        // connection attempt to it.
        if ((m_kind != QoDbServer || IsServerSetUp(server)) && db.Open(name, info)) {
            COpr opr;
            opr.LoadOperator(&db, false, false, QString(), &operators);
            db.Close();
        }
    }
    int chosen = -1;
    for (const CQords& row : operators) {
        const QString code = row.GetCode();
        m_oprCombo->addItem(code + u' ' + row.GetName());
        if (chosen < 0 && code == m_oprCode)
            chosen = m_oprCombo->count() - 1;
    }
    // When the last operator is not in this file, the second of several is proposed, or the only
    // one: 101, 102 and 103 give 102. An empty list leaves chosen at -1 and m_oprCode as it was.
    if (chosen < 0 && m_oprCombo->count() > 0) {
        chosen = m_oprCombo->count() >= 2 ? 1 : 0;
        m_oprCode = GetFirstWord(m_oprCombo->itemText(chosen));
    }
    m_oprCombo->setCurrentIndex(chosen);
    showFields();
    m_pswdEdit->setFocus();
}

QString CBookDirDlg::operatorCode()
{
    // With no operator chosen the answer is empty and not the remembered m_oprCode, which may not
    // exist in the selected file.
    if (m_rec.loginMode == 0)
        return m_oprCombo->currentIndex() >= 0 ? GetFirstWord(m_oprCombo->currentText()) : QString();
    return m_oprCode;
}

// An empty text only moves the focus, for callers that have already shown the reason.
void CBookDirDlg::refuse(QWidget* focus, const QString& text, int kind)
{
    if (!text.isEmpty())
        QoShowMessage(text, QoMsgKind(kind));
    if (focus)
        focus->setFocus();
}

// Returns 1 when the login may go ahead and 0 when the dialog stays. The steps build on each
// other: the choice and fields, the throttle's turn, opening, finding the operator, the password,
// and last the version, so only an operator who has proved himself is offered an upgrade. The wait
// window is hidden before a message or question appears.
int CBookDirDlg::CheckAndAccept()
{
    CQoWaitWnd wait;
    readFields();
    QString name;
    QString server;
    if (!GetDataFileChoice(name, server)) {
        wait.Hide();
        refuse(m_tree, QStringLiteral("不是有效的年度数据文件！"), int(QoMsgKind::Error));
        return 0;
    }
    QString code = operatorCode();
    if (m_rec.loginMode == 1) {
        QString message;
        const int field = CheckDirectFields(m_kind, m_accountSet, m_year, &message);
        if (field != 0) {
            wait.Hide();
            // CheckDirectFields answers with the control id of the field at fault, and 1054 is the
            // year.
            refuse(field == 1054 ? m_yearEdit : m_setEdit, message, int(QoMsgKind::Error));
            return 0;
        }
    }
    if (m_adminLogin) {
        code = kOprAdministrator;
        m_password = m_adminPassword;
    }
    QWidget* oprField = m_rec.loginMode == 0 ? static_cast<QWidget*>(m_oprCombo) : m_oprEdit;
    QWidget* fileField = m_rec.loginMode == 0 ? static_cast<QWidget*>(m_tree) : m_setEdit;
    if (code.isEmpty()) {
        wait.Hide();
        refuse(oprField, COprLoginCheck::RefusalText(COprLoginCheck::NoCode), int(QoMsgKind::Warning));
        return 0;
    }

    // Kind, server, file and code together identify the login, so failed attempts are counted for
    // this operator in this data file.
    COprLoginCheck check(m_kind, server, name, code);
    // The dialog can be closed during the wait. The attempt then ends here, before anything is
    // opened.
    if (check.WaitTurn(this) && !isVisible())
        return 0;
    const auto refuseOperator = [&](COprLoginCheck::Result result) {
        closeConnection();
        wait.Hide();
        // Another password does not help an operator who has left, so the focus goes to the
        // operator field then, and to the password for other refusals.
        refuse(result == COprLoginCheck::HasLeft ? oprField : static_cast<QWidget*>(m_pswdEdit),
               COprLoginCheck::RefusalText(result), int(QoMsgKind::Warning));
        return 0;
    };

    m_rec.dbKind = m_kind;
    const bool onServer = m_kind == QoDbServer;
    const CQoConnInfo info = onServer ? ServerConnInfo(server) : CQoConnInfo(QoDbLocal);
    // A data file that cannot be opened or read says why, once, and the dialog stays; a server
    // also says where its settings are.
    const auto refuseDataFile = [&] {
        wait.Hide();
        if (CQodbs* db = m_rec.Connection()) {
            // A server that could not be reached gets the hint about its settings. Once the
            // connection is open the trouble lies in the database, and its own error is shown.
            // Both read the connection's error, so closing comes after them.
            if (onServer && !db->IsOpen())
                ShowServerFailure(db->GetLastError());
            else
                db->ShowLastError();
        }
        closeConnection();
        refuse(fileField, QString(), 0);
        return 0;
    };
    if (onServer && !IsServerSetUp(server)) {
        wait.Hide();
        ShowServerFailure(QStringLiteral("还没有设置数据库服务器“%1”。").arg(server));
        refuse(fileField, QString(), 0);
        return 0;
    }
    if (!m_rec.OpenWithConnInfo(name, info, code, !onServer))
        return refuseDataFile();
    CQodbs* db = m_rec.Connection();

    // The operator must be a row of the data file.
    const COprLoginCheck::Result found = check.Find(db);
    // A failed read is the data file's trouble and is reported as such, apart from an operator who
    // was not found or may not log in.
    if (found == COprLoginCheck::Unreadable)
        return refuseDataFile();
    if (found != COprLoginCheck::Passed)
        return refuseOperator(found);
    COpr& opr = check.Operator();
    m_rec.Operator().Copy(opr);
    m_rec.operatorCode = opr.GetCode();
    m_rec.operatorName = opr.GetName();
    m_oprCode = code;
    // The fields change to the file that was opened before the password is checked, so after a
    // wrong password they still match it.
    ShowDataFile(name, server, true);
    SetCurrentDirToDataFile(db);

    // Every login checks the password, a re-login of the same operator too.
    const COprLoginCheck::Result verified = check.Verify(db, m_password);
    if (verified != COprLoginCheck::Passed)
        return refuseOperator(verified);
    // A legacy stored form has just been replaced by a hash.
    m_rec.Operator().Copy(opr);

    CQoApp* app = GetQoApp();
    // Without an application object there is no version to compare with, so the password check
    // alone decides.
    if (!app) {
        closeConnection();
        return 1;
    }
    int version = 0;
    int build = 0;
    // 0 is the same version and 1 an older one that can be upgraded; the rest are refused. For 1
    // and for refusals the text to show lies in the connection's last error, which is why it is
    // read before the connection is closed.
    const int state = app->CheckDataFileVersion(db, &version, &build);
    wait.Hide();
    if (state == 0) {
        closeConnection();
        // Written only once the login succeeds, so a refused attempt does not change the root
        // folder that RunBookDirDlg hands back.
        m_rec.rootDir = m_root;
        return 1;
    }
    if (state != 1) {
        const QString text = db->GetLastError();
        closeConnection();
        refuse(fileField, text.isEmpty() ? QStringLiteral("有错误") : text, int(QoMsgKind::Error));
        return 0;
    }
    if (QoAskQuestion(db->GetLastError(), QoMsgYesNoCancel) != QoAnswerYes) {
        closeConnection();
        fileField->setFocus();
        return 0;
    }
    // The tables change only while no other program has the data file.
    closeConnection();
    const QString inUse = DataFileInUseReason(m_kind, name, info, QStringLiteral("升级"));
    if (!inUse.isEmpty()) {
        refuse(fileField, inUse, int(QoMsgKind::Error));
        return 0;
    }
    // The in-use test needed the connection closed, so the file is opened anew, with the same name
    // and settings that were just checked.
    if (!db->Open(name, info))
        return refuseDataFile();
    if (!upgradeDataFile(version, build)) {
        closeConnection();
        fileField->setFocus();
        return 0;
    }
    closeConnection();
    m_rec.rootDir = m_root;
    return 1;
}

// Asks for the administrator's password even when an ordinary operator is logging in, since an
// upgrade changes the whole data file. The record's connection must be open, and the caller closes
// it whatever the result.
bool CBookDirDlg::upgradeDataFile(int version, int build)
{
    CQodbs* db = m_rec.Connection();
    COpr admin;
    const int n = CQordsSql::Select(admin, db, 0, QStringLiteral("Where OPNO='101'"));
    // No row at all is not a database error, so it gets a text here. A negative count keeps the
    // database's own text, and both are shown by the same call below.
    if (n == 0)
        db->SetErrorText(QStringLiteral("数据文件“%1”无系统管理员！").arg(db->GetDataFileName(true)));
    if (n <= 0) {
        db->ShowLastError();
        return false;
    }
    // Giving up the password dialog ends the upgrade without a further message.
    if (!RunComparePasswordDlg(db, admin, QStringLiteral("请录入数据文件系统管理员的密码："), this))
        return false;
    CQoWaitWnd wait;
    // The notice of a table repair that went wrong is shown as the upgrade commits.
    const bool upgraded = GetQoApp()->UpgradeWholeDataFile(db, version, build) != 0;
    if (!upgraded) {
        wait.Hide();
        db->ShowLastError();
    }
    return upgraded;
}

void CBookDirDlg::BuildContextMenu(QMenu* menu)
{
    if (m_kind != QoDbLocal)
        return;
    QStringList roots;
    QStringList files;
    ReadRecentDataFiles(roots, files);
    if (roots.isEmpty())
        return;
    menu->addSeparator();
    // Six entries at most, matching the ids that OnCommand accepts. A change of the limit has to
    // be made in both.
    for (qsizetype i = 0; i < roots.size() && i < 6; ++i)
        AddMenuCommand(menu, kRecentRootCmd + int(i), roots[i]);
}

bool CBookDirDlg::OnCommand(int commandId)
{
    // A menu command holds only a position, so the list is read again. A position beyond its end
    // does nothing, and for a server the command counts as handled without effect.
    if (commandId >= kRecentRootCmd && commandId < kRecentRootCmd + 6) {
        if (m_kind != QoDbLocal)
            return true;
        QStringList roots;
        QStringList files;
        ReadRecentDataFiles(roots, files);
        const int i = commandId - kRecentRootCmd;
        if (i < roots.size()) {
            m_root = TrimPathEnd(roots[i]);
            // files.value gives an empty name when the root has no remembered file, and the dialog
            // then shows just the new root.
            ShowDataFile(files.value(i), QString(), true);
            showFields();
            fillTree();
        }
        return true;
    }
    switch (commandId) {
    case 1173:
        ConnectToServer(true);
        m_setEdit->setFocus();
        return true;
    case 1174:
        OnChooseAccountFolder();
        return true;
    case 1303:
        OnConfigure();
        return true;
    case 1075:
        NewDataFile(0);
        return true;
    case 1076:
        NewDataFile(1);
        return true;
    default:
        return CQoDlg::OnCommand(commandId);
    }
}

// Tries the server through its maintenance database, so no account set has to exist yet. The test
// connection goes when the function ends, and errors are kept quiet so that the operator sees one
// message with the hint.
bool CBookDirDlg::testServer(const QString& server)
{
    if (!IsServerSetUp(server)) {
        ShowServerFailure(QStringLiteral("还没有设置数据库服务器“%1”。").arg(server));
        return false;
    }
    CQodbs test(QoDbServer);
    CQoShowErrors quiet(&test, false);
    if (test.Open(QString::fromLatin1(kQoMaintenanceDb), ServerConnInfo(server)))
        return true;
    ShowServerFailure(QStringLiteral("无法打开此数据源！\n") + test.GetLastError());
    return false;
}

// Creates a data file at the current place, or with yearCarry 1 carries the chosen account set
// into a new year. The latter needs an account set, so a server alone is refused.
void CBookDirDlg::NewDataFile(int yearCarry)
{
    readFields();
    if (m_kind == QoDbServer && yearCarry && pathCount() == 1) {
        QoShowMessage(QStringLiteral("应该选择一个待结转的账套！"), QoMsgKind::Error);
        return;
    }
    QString name;
    QString server;
    const bool valid = GetDataFileChoice(name, server);
    if (m_kind == QoDbServer) {
        // Without a chosen year the name lacks its last four characters. "xyz0001" becomes
        // "xyz00010000", so the final four can be taken as the year as in a complete name.
        if (!valid && yearly())
            name += QStringLiteral("0000");
        if (!testServer(server))
            return;
    }
    closeConnection();
    CQoNewDataFileRequest request;
    request.kind = m_kind;
    request.fileText = name;
    if (m_kind == QoDbLocal && !valid) {
        // The root or an account-set folder is selected: the new file goes into that folder.
        const QString folder = name.left(name.size() - BookDirExt().size() - 1);
        request.fileText = name.endsWith(u'.' + BookDirExt(), Qt::CaseInsensitive) && QFileInfo(folder).isDir() ? folder : m_root;
    }
    request.info = m_kind == QoDbServer ? ServerConnInfo(server) : CQoConnInfo(QoDbLocal);
    request.yearCarry = yearCarry;
    request.rootFolder = m_root;
    if (!RunNewDataFileDialog(request, this))
        return;
    if (m_kind == QoDbServer && !request.resultServer.isEmpty())
        server = request.resultServer;
    // The root may have to move, because the new file can have been placed outside the old one.
    ShowDataFileUnderRoot(request.resultFile, server, true);
    fillTree();
    showFields();
    m_adminLogin = request.loginAsAdmin != 0 ? 1 : 0;
    m_adminPassword = request.adminPassword;
    // Queued so that the login starts after this command has returned. CheckAndAccept then uses
    // the administrator's code and the password just given for the new file.
    if (m_adminLogin)
        QMetaObject::invokeMethod(this, [this] { OnOK(); }, Qt::QueuedConnection);
}

// Source and target begin as the same file. OnConvert then changes only the target's fields. The
// modes used here are 1 for conversion, 2 for a new file from a template and 3 for a merge.
CQoNewDataFileRequest CBookDirDlg::sourceRequest(int mode, const QString& name, const QString& server, bool valid)
{
    CQoNewDataFileRequest request;
    request.kind = m_kind;
    request.fileText = name;
    request.info = m_kind == QoDbServer ? ServerConnInfo(server) : CQoConnInfo(QoDbLocal);
    request.mode = mode;
    request.sourceKind = m_kind;
    request.sourceServer = server;
    request.sourceFile = name;
    request.sourceInfo = request.info;
    request.sourceValid = valid ? 1 : 0;
    request.rootFolder = m_root;
    return request;
}

void CBookDirDlg::OnNewFromTemplate()
{
    readFields();
    QString name;
    QString server;
    const bool valid = GetDataFileChoice(name, server);
    if (m_kind == QoDbServer && !testServer(server))
        return;
    // The dialog's connection is given up before the other dialog works with the same data file.
    closeConnection();
    CQoNewDataFileRequest request = sourceRequest(2, name, server, valid);
    if (!RunNewDataFileDialog(request, this))
        return;
    ShowDataFileUnderRoot(request.resultFile, m_kind == QoDbServer ? request.resultServer : QString(), true);
    showFields();
    fillTree();
}

void CBookDirDlg::OnMerge()
{
    readFields();
    QString name;
    QString server;
    const bool valid = GetDataFileChoice(name, server);
    if (m_kind == QoDbServer && !testServer(server))
        return;
    closeConnection();
    CQoNewDataFileRequest request = sourceRequest(3, name, server, valid);
    // The result is not needed: the selected file stays the same and the tree is not filled again.
    RunNewDataFileDialog(request, this);
}

void CBookDirDlg::OnConvert()
{
    readFields();
    QString name;
    QString server;
    const bool valid = GetDataFileChoice(name, server);
    // Built before the kind is turned round, so the source fields keep the selected file while
    // kind, info and fileText below come to describe the target.
    CQoNewDataFileRequest request = sourceRequest(1, name, server, valid);
    if (m_kind == QoDbLocal) {
        // To the server last used.
        CQoWaitWnd wait;
        request.kind = QoDbServer;
        // The server this dialog last showed; without one, the last server logged in to.
        request.info = ServerConnInfo(m_rec.server);
        request.fileText.clear(); // the dialog proposes a free number
        if (!IsServerSetUp(m_rec.server)) {
            wait.Hide();
            ShowServerFailure(QStringLiteral("还没有设置数据库服务器。"));
            return;
        }
        CQodbs test(QoDbServer);
        CQoShowErrors quiet(&test, false);
        if (!test.Open(QString::fromLatin1(kQoMaintenanceDb), request.info)) {
            wait.Hide();
            // The operator learns which server was tried and where one is set up.
            const QString tried = request.info.server.isEmpty() ? QStringLiteral("(local)") : request.info.server;
            ShowServerFailure(QStringLiteral("无法连接到数据库服务器“%1”！\n").arg(tried) + test.GetLastError());
            return;
        }
    } else {
        // From a server the target is a local file, proposed in the current root folder.
        request.kind = QoDbLocal;
        request.info = CQoConnInfo(QoDbLocal);
        request.fileText = m_root;
    }
    closeConnection();
    if (!RunNewDataFileDialog(request, this))
        return;
    // The dialog goes over to the kind of the new data file.
    SetKind(request.kind);
    // This has to follow SetKind, because the name is taken apart by the rules of the current
    // kind.
    ShowDataFileUnderRoot(request.resultFile, request.kind == QoDbServer ? request.info.server : QString(), true);
    showFields();
    fillTree();
}

// An empty text means that the operator gave up.
QString CBookDirDlg::ChooseFolder(const QString& title, const QString& start)
{
    CQoDirDlg dlg(start, title, 704, this);
    return dlg.exec() == QDialog::Accepted ? dlg.GetPath() : QString();
}

bool CBookDirDlg::RunServerDlg(CQoODBCUserDlg& dlg)
{
    return dlg.exec() == QDialog::Accepted;
}

void CBookDirDlg::OnConfigure()
{
    readFields();
    if (m_kind == QoDbLocal) {
        const QString chosen = TrimPathEnd(ChooseFolder(QStringLiteral("选择账套的根文件夹"), m_root));
        // The same folder in other letter case counts as no change, and the current selection
        // stays.
        if (chosen.isEmpty() || chosen.compare(m_root, Qt::CaseInsensitive) == 0)
            return;
        QString name;
        QString server;
        m_tree->GetPathDataFile(name, server);
        m_root = chosen;
        ShowDataFile(name, server, true);
        showFields();
        fillTree();
        m_tree->setFocus();
        return;
    }
    // On a server the button acts on what is selected: an account set or a year is renumbered, a
    // server alone leads to its connection settings.
    if (pathCount() >= 2) {
        renumberAccountSet();
        return;
    }
    ConnectToServer(true);
}

void CBookDirDlg::renumberAccountSet()
{
    QString name;
    QString server;
    const bool yearChosen = GetDataFileChoice(name, server);
    if (server.isEmpty())
        server = QStringLiteral("(local)");
    // The number is the name less the extension in front and, with a year chosen, the year.
    QString number = name.mid(BookDirExt().size());
    if (yearChosen && yearly())
        number.chop(4);
    // -1 stands for the whole account set. For "xyz00012024" the number is 0001 and the year 2024;
    // if the new number is 0007, the name to show becomes "xyz00072024".
    const int year = yearChosen && yearly() ? name.right(4).toInt() : -1;
    closeConnection();
    QString next;
    if (!RunRenumberDlg(ServerConnInfo(server), number, year, &next, this))
        return;
    QString renamed = BookDirExt().toLower() + next;
    if (year >= 0)
        renamed += QString::number(year);
    // yearChosen tells ShowDataFile whether the new name ends in a year that has to be cut off.
    ShowDataFile(renamed, server, yearChosen);
    showFields();
    fillTree();
    m_tree->setFocus();
}

void CBookDirDlg::forgetServer()
{
    QStringList texts;
    m_tree->GetSelectedTexts(texts);
    const QString server = texts.value(0);
    if (server.isEmpty())
        return;
    if (QoAskQuestion(QStringLiteral("真的要删除“%1”这个数据库连接吗？").arg(server), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    // Only the saved connection goes; the server and its databases are not touched.
    DeleteAdoLinkSettings(QoDbServer, server);
    fillTree();
}

// Deletes the selected data file, or only the saved connection when a server alone is selected.
// The file must not be in use, the operator must be 101 with the right password from that same
// file, and the question comes last, when nothing else stands in the way.
void CBookDirDlg::DeleteSelected()
{
    readFields();
    if (m_kind == QoDbServer && m_rec.loginMode == 0 && pathCount() == 1) {
        forgetServer();
        return;
    }
    QString name;
    QString server;
    if (!GetDataFileChoice(name, server)) {
        refuse(m_tree, QStringLiteral("未选择年度数据文件！"), int(QoMsgKind::Error));
        return;
    }
    // Neither the data file the program is logged into nor one another program holds goes.
    const QString inUse = DataFileInUseReason(m_kind, name, m_kind == QoDbServer ? ServerConnInfo(server) : CQoConnInfo(QoDbLocal),
                                              QStringLiteral("删除"));
    if (!inUse.isEmpty()) {
        refuse(m_tree, inUse, int(QoMsgKind::Error));
        return;
    }
    QWidget* oprField = m_rec.loginMode == 0 ? static_cast<QWidget*>(m_oprCombo) : m_oprEdit;
    const QString code = operatorCode();
    if (code.isEmpty()) {
        refuse(oprField, COprLoginCheck::RefusalText(COprLoginCheck::NoCode), int(QoMsgKind::Warning));
        return;
    }
    if (code != kOprAdministrator) {
        refuse(oprField, QStringLiteral("请选择系统管理操作员“101”，并输入其密码！"), int(QoMsgKind::Error));
        return;
    }
    // The administrator's password of the very data file, tried under the same throttle as a
    // login, so that the delete cannot serve to guess it.
    CLoginThrottle& throttle = CLoginThrottle::Shared();
    const QString throttleKey = CLoginThrottle::Key(m_kind, server, name, code);
    COprLoginCheck::WaitTurn(throttleKey, this);
    const CQoConnInfo info = m_kind == QoDbServer ? ServerConnInfo(server) : CQoConnInfo(QoDbLocal);
    m_rec.dbKind = m_kind;
    if (!m_rec.OpenWithConnInfo(name, info, code, true)) {
        if (CQodbs* db = m_rec.Connection())
            db->ShowLastError();
        closeConnection();
        m_tree->setFocus();
        return;
    }
    CQodbs* db = m_rec.Connection();
    COpr admin;
    // Exactly one row must match; no row, several rows or a failed read count as a wrong password.
    // VerifyPassword needs the open connection, so the result is kept before it is closed.
    const bool passed = CQordsSql::Select(admin, db, 0, QStringLiteral("Where OPNO=") + QuoteText(code)) == 1
                        && admin.VerifyPassword(db, m_password);
    // Closed before the outcome is acted on, because the file cannot be dropped while this dialog
    // itself holds it.
    closeConnection();
    if (!passed) {
        throttle.Failed(throttleKey);
        refuse(m_pswdEdit, QStringLiteral("系统操作员密码有误，请重输！"), int(QoMsgKind::Error));
        return;
    }
    // The password was right, so the attempts counted against this key are settled even if the
    // operator then answers no.
    throttle.Succeeded(throttleKey);
    if (QoAskQuestion(QStringLiteral("真的要删除下列数据文件吗？\n\t%1").arg(name), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CQodbs dropper(m_kind);
    bool deleted = false;
    {
        // Quiet only within this block: the database's error is replaced by the plain message
        // below.
        CQoShowErrors quiet(&dropper, false);
        deleted = dropper.DeleteDataFile(name, info);
    }
    if (!deleted) {
        QoShowMessage(QStringLiteral("删除数据文件失败，可能是别人正在使用该数据文件！"), QoMsgKind::Error);
        return;
    }
    QoShowMessage(QStringLiteral("下列数据文件已被删除！\n\t%1").arg(name), QoMsgKind::Info);
    // The parent stays selected.
    if (!m_paths.isEmpty())
        m_paths.removeLast();
    fillTree();
}

// Collects the data files of the root and of all folders below it, the files of a folder before
// those of its subfolders. A root that cannot be listed gives an empty list.
QStringList CBookDirDlg::FindDataFiles(const QString& root)
{
    QStringList files;
    CBookDirFolder top;
    if (!ListBookFolder(root, top))
        return files;
    // A lambda cannot name itself, so it receives itself as its first argument to go down into the
    // subfolders.
    const auto walk = [&](const auto& self, const CBookDirFolder& folder) -> void {
        for (const QString& year : folder.years)
            files << ResolveDataFileCase(folder.path + u'/' + year + u'.' + BookDirExt());
        for (const CBookDirFolder& sub : folder.folders)
            self(self, sub);
    };
    walk(walk, top);
    return files;
}

// Returns 1 for an upgraded file, 0 for one already current and -1 for any that could not be
// upgraded. It shows no message of its own, since OnBatchUpgrade reports on all files together.
int CBookDirDlg::upgradeOne(const QString& name, const CQoConnInfo& info)
{
    CQoApp* app = GetQoApp();
    // A local file that somebody has open is never changed under him; this program's own
    // connections below count as the upgrade's.
    std::optional<CQoDataFileAlone> alone;
    if (m_kind == QoDbLocal) {
        alone.emplace(name);
        if (!*alone)
            return -1;
    }
    CQodbs db(m_kind);
    CQoShowErrors quiet(&db, false);
    if (app == nullptr || !db.Open(name, info))
        return -1;
    int version = 0;
    int build = 0;
    const int state = app->CheckDataFileVersion(&db, &version, &build);
    if (state == 0)
        return 0;
    // A server database in which somebody works counts as failed rather than being taken
    // from him.
    if (state != 1 || db.CountOtherSessions({name}) != 0)
        return -1;
    return app->UpgradeWholeDataFile(&db, version, build) ? 1 : -1;
}

void CBookDirDlg::OnBatchUpgrade()
{
    readFields();
    if (QoAskQuestion(QStringLiteral("您真的要把当前列表框中的所有数据文件升级到当前软件版本吗？"), QoMsgYesNoCancel)
        != QoAnswerYes)
        return;
    CQoWaitWnd wait;
    QStringList files;
    CQoConnInfo info(QoDbLocal);
    if (m_kind == QoDbServer) {
        info = ServerConnInfo(m_rec.server);
        QStringList numbers;
        QStringList names;
        ListServerBookSets(info, numbers, names, files);
    } else {
        files = FindDataFiles(m_root);
    }
    // The dialog's own connection must not be what keeps a file busy when upgradeOne tests it.
    closeConnection();
    int upgraded = 0;
    int current = 0;
    QString failed;
    // A failure does not stop the run. With four files, two of them upgraded, one current and one
    // failed, the report gives the counts 2 and 1 and names the fourth.
    for (const QString& name : files) {
        switch (upgradeOne(name, info)) {
        case 0:
            ++current;
            break;
        case 1:
            ++upgraded;
            break;
        default:
            failed += u'\n' + name;
        }
    }
    wait.Hide();
    QString report = QStringLiteral("升级：") + (upgraded > 0 ? QStringLiteral("%1个").arg(upgraded) : QStringLiteral("无"));
    if (current > 0)
        report += QStringLiteral("\n不需升级：%1个").arg(current);
    if (!failed.isEmpty())
        report += QStringLiteral("\n以下数据文件不能升级：") + failed;
    QoShowMessage(report, QoMsgKind::Info);
    fillTree();
}

// Lets the operator enter a server's connection data. Without force the dialog is skipped when the
// server is set up and answers; with force it appears in any case.
void CBookDirDlg::ConnectToServer(bool force)
{
    readFields();
    if (m_kind != QoDbServer)
        return;
    QString name;
    QString server = m_rec.server;
    if (m_rec.loginMode == 0) {
        QString chosen;
        m_tree->GetSelectedDataFile(name, chosen);
        // In the list the selected server comes before the one last recorded, which may be
        // another.
        if (!chosen.isEmpty())
            server = chosen;
    } else {
        QString typed;
        GetDataFileChoice(name, typed);
    }
    CQoConnInfo info = ServerConnInfo(server);
    closeConnection();
    if (!force && IsServerSetUp(server)) {
        CQodbs test(QoDbServer);
        if (test.Open(QString::fromLatin1(kQoMaintenanceDb), info))
            return;
    }
    CQodbs conn(QoDbServer);
    CQoODBCUserDlg dlg(this);
    dlg.info = info;
    dlg.kind = QoDbServer;
    // The server dialog works on this temporary connection, which is closed once it has been
    // accepted.
    dlg.db = &conn;
    if (!RunServerDlg(dlg))
        return;
    conn.Close();
    info = dlg.info;
    // Only the server, the user and the maintenance database are saved.
    WriteAdoLinkSettings(QoDbServer, info.server, info.user, QString::fromLatin1(kQoMaintenanceDb));
    // The password serves the connections of this program run only; it is never written anywhere.
    rememberSessionServer(info);
    ShowDataFileUnderRoot(name, info.server, true);
    showFields();
    fillTree();
}

void CBookDirDlg::OnChooseAccountFolder()
{
    readFields();
    if (m_kind != QoDbLocal)
        return;
    const QString chosen = ChooseFolder(QStringLiteral("选择账套文件夹"), m_accountSet);
    // Giving up the folder dialog keeps the account set typed before.
    if (!chosen.isEmpty())
        m_accountSet = TrimPathEnd(chosen);
    showFields();
    m_setEdit->setFocus();
}

// Several texts depend on the kind, the mode or the operator list, which is why SetKind and
// SetLoginMode set the tips up again after a change.
QString CBookDirDlg::GetCtrlTip(int ctrlId)
{
    const bool server = m_kind == QoDbServer;
    switch (ctrlId) {
    case 1051: {
        QString tip = QStringLiteral("　　");
        if (m_oprCombo->count() > 0)
            tip += m_oprCode == kOprAdministrator
                ? QStringLiteral("代码为101的是管理员，管理员可以增加、修改、删除其他操作人员，管理操作员的操作权限。")
                : QStringLiteral("普通操作员，根据管理员授予的权限使用软件和操作数据。");
        else
            tip += QStringLiteral("左框没有选择数据文件，或者所选择数据文件无法打开。所以没有出现操作员列表。");
        return tip + QStringLiteral("\n　　操作员应该设置密码保护自己的身份。\n")
            + QStringLiteral("　　普通操作员忘记密码时，可提请管理员为其删除密码。\n")
            + QStringLiteral("　　管理员忘记密码时，只能提请澜启星公司为其强制删除密码。");
    }
    case 1053:
        return QStringLiteral("录入你的操作员代码。");
    case 1054:
        return QStringLiteral("录入数据文件的年度。");
    case 1055:
        return server ? QStringLiteral("录入账套序号。") : QStringLiteral("录入账套文件夹。");
    case 1056:
        return QStringLiteral("显示当前连接到的PostgreSQL数据库实例名。");
    case 1173:
        return QStringLiteral("连接到的PostgreSQL数据库。");
    case 1174:
        return QStringLiteral("选择账套文件夹。");
    case 1075:
        return QStringLiteral("在当前位置下建立新的数据文件。");
    case 1076:
        return QStringLiteral("在当前账套下建立新年度数据文件，并把末年度数据文件")
            + QStringLiteral("中的数据结转或者复制到新年度数据文件中。这是建新年度账的最常用方法。");
    case 1090:
        if (server)
            return QStringLiteral("PostgreSQL数据库大数据管理能力强，安全性好，是使用最广泛的网络数据库。")
                + QStringLiteral("非常适合于大中型用户多人多机在不同的位置同时使用软件。")
                + QStringLiteral("因此常常称使用PostgreSQL数据库的软件为S版软件、网络版软件。");
        return QStringLiteral("SQLite数据文件轻便、速度快。数据文件可以无限制拷贝移动，甚至于可以")
            + QStringLiteral("直接打开U盘、移动硬盘上的数据文件。非常适合于中小型用户在单机下使用。")
            + QStringLiteral("因此常常称使用SQLite 数据文件的软件为A版软件、单机版软件。");
    case 1092: {
        const QString title = server ? QStringLiteral("数据库连接") : QStringLiteral("账套根位置");
        if (m_rec.loginMode == 1)
            return QStringLiteral("软件只是记录下本机上次的登录信息，用户需要登录哪个账套，")
                + QStringLiteral("用户是谁，需要自己手工录入。这种登录方式适合于保护用户隐私。");
        return QStringLiteral("　　把当前") + title + QStringLiteral("下的所有账套及其数据文件列举出来，置于")
            + QStringLiteral("下面的树型列表框中，供用户选择使用。");
    }
    case 1303:
        return server ? QStringLiteral("指定PostgreSQL数据库连接信息，并连接到数据库。")
                      : QStringLiteral("指定数据文件的根位置。");
    default:
        return CQoDlg::GetCtrlTip(ctrlId);
    }
}

// The caller's record changes only when the dialog was accepted. newDataFile may be null;
// otherwise it is set in both cases and is false after a cancel.
bool RunBookDirDlg(CSysTab& record, bool* newDataFile)
{
    CBookDirDlg dlg(record);
    const bool accepted = dlg.exec() == QDialog::Accepted;
    if (accepted)
        record = dlg.Record();
    if (newDataFile)
        *newDataFile = accepted && dlg.NewDataFile();
    return accepted;
}
