/*
 * Two dialogs let the user export ledger data to a standard interface folder and convert such a
 * folder into a new data file. Each opens with the paths kept in the user's settings, fills its
 * controls in OnInitDialog and does its work in CheckAndAccept, where a 0 keeps the dialog open.
 * The work itself is done by ExportInterfaceData and ImportInterfaceData, run through AskAndRetry
 * so that a question raised on the way can be put to the user. Both dialogs share the source
 * folder setting, so the one closed last decides where either opens next. InstallInterfaceDialogs
 * hooks them into the management module as items 20 and 21.
 */
#include "exchange/InterfaceDlgs.h"

#include "exchange/InterfaceExport.h"
#include "exchange/InterfaceImport.h"
#include "exchange/QoDrvView.h"
#include "exchange/QoProvideView.h"
#include "exchange/XmMergeDlg.h"

#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/MsgDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"
#include "shell/QoLog.h"
#include "sysadmin/GlDataType.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kSourceValue = QStringLiteral("Cw_Biaoz_Data_Dir");
const QString kKindValue = QStringLiteral("Cw_Biaoz_Data_LB");
const QString kTargetValue = QStringLiteral("Cw_Biaoz_Data_Opt_Dir");

// What ReadString returns is not looked at, so a caller must be ready for an empty text, as on a
// first start.
QString readSetting(const QString& name)
{
    QString text;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
    return text;
}

void writeSetting(const QString& name, const QString& text)
{
    CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), name, text);
}

// Puts the row before the dialog's buttons.
void insertRow(QWidget* dialog, QLayout* row)
{
    // The last item of the box is taken to be the buttons: with 3 items the row goes in at
    // position 2 and the buttons move to 3. A dialog laid out in another way gets no row.
    if (auto* box = qobject_cast<QVBoxLayout*>(dialog->layout()))
        box->insertLayout(box->count() - 1, row);
}

// Null when the dialog has no such control or it is not a push button; callers test for it.
QPushButton* button(QWidget* dialog, int id)
{
    return qobject_cast<QPushButton*>(FindCtrl(dialog, id));
}

} // namespace

CCwExportDlg::CCwExportDlg(CQodbs* db, QWidget* parent)
    : CQoAppDirDlg(QStringLiteral("导出标准接口数据"), readSetting(kSourceValue), 793, parent, -1, 0, QStringLiteral("全部"))
    , m_db(db)
{
    auto* grid = new QGridLayout;
    auto* kindLabel = new QLabel(QStringLiteral("数据接口标准："), this);
    SetCtrlId(kindLabel, 1206);
    m_kind = new QComboBox(this);
    SetCtrlId(m_kind, 1213);
    auto* yearLabel = new QLabel(QStringLiteral("年度："), this);
    m_year = new QComboBox(this);
    SetCtrlId(m_year, 1214);
    grid->addWidget(kindLabel, 0, 0);
    grid->addWidget(m_kind, 0, 1);
    grid->addWidget(yearLabel, 1, 0);
    grid->addWidget(m_year, 1, 1);
    insertRow(this, grid);
}

// Runs on cancel as well as after an export, so the choices are kept either way. The controls can
// still be read here, as QWidget deletes its children only after this body has ended.
CCwExportDlg::~CCwExportDlg()
{
    writeSetting(kSourceValue, PathEdit()->text().trimmed());
    writeSetting(kKindValue, QString::number(m_kind->currentIndex()));
}

void CCwExportDlg::OnInitDialog()
{
    CQoAppDirDlg::OnInitDialog();
    // Items go in by kind number, so the index of the combo box is the kind itself; CheckAndAccept
    // and the saved setting both rely on this order.
    for (int kind = 0; kind <= 4; ++kind)
        m_kind->addItem(GetStdInterfaceName(kind));
    bool known = false;
    // A missing or unreadable setting leaves known false, and a number outside 0 to 4, such as the
    // -1 of an empty selection, is passed over too; both fall back to kind 0.
    const int kind = readSetting(kKindValue).toInt(&known);
    m_kind->setCurrentIndex(known && kind >= 0 && kind <= 4 ? kind : 0);
    CQoApp* app = GetQoApp();
    const int year = app ? app->SysTab().Year() : 0;
    const int first = app ? app->SysTab().GetInt(CSysTab::ColFirstYear) : 0;
    // One year beyond the data file's, for the ledger of a year begun in it, while the data
    // file's own year may still be worked in.
    QString refused;
    const int last = year > 0 && CheckDateYear(QString::number(year), &refused) ? year + 1 : year;
    // With a first year of 2021, a current year of 2023 and that year still open, the list runs
    // from 2021 to 2024 with 2023 selected. A first year that is unset or later than the current
    // one starts the list at the current year. Without an application the year is 0 and the list
    // stays empty, which CheckAndAccept then refuses.
    for (int y = (first > 0 && first <= year ? first : year); y > 0 && y <= last; ++y) {
        m_year->addItem(QStringLiteral("%1 年").arg(y));
        if (y == year)
            m_year->setCurrentIndex(m_year->count() - 1);
    }
}

int CCwExportDlg::CheckAndAccept()
{
    if (!CQoAppDirDlg::CheckAndAccept())
        return 0;
    // The items read like "2023 年", so the part before the first space is the bare number; an
    // empty list gives an empty text.
    const QString yearText = m_year->currentText().section(u' ', 0, 0);
    if (yearText.isEmpty()) {
        QoShowMessage(QStringLiteral("未选择年度！"), QoMsgKind::Error);
        m_year->setFocus();
        return 0;
    }
    const int kind = m_kind->currentIndex();
    if (kind < 0 || kind > 4) {
        QoShowMessage(QStringLiteral("未选择接口标准！"), QoMsgKind::Error);
        m_kind->setFocus();
        return 0;
    }
    const CQoInterfaceExport request {PathEdit()->text().trimmed(), yearText.toInt(), kind, UnitCode()};
    CQoInterfaceExportResult result;
    CQoQuestion question;
    int done = 0;
    {
        CQoWaitWnd wait;
        // The lambda is a complete run from the start. It can be repeated after an answer because
        // ExportInterfaceData clears the result first. The enclosing block ends the wait window
        // before a message is shown.
        done = AskAndRetry(question, [&] { return ExportInterfaceData(m_db, request, result, &question); });
    }
    // When there is neither a refusal nor a collected error, as after a question that was not
    // granted, the dialog just stays open without a message.
    if (!done) {
        // What kept the export from writing is told, whether refused or failed on the way.
        if (!result.refusal.isEmpty())
            QoShowMessage(result.refusal, QoMsgKind::Error);
        else if (result.errorCount > 0)
            ShowMsgDlg(result.errorCount, QStringLiteral("数据没有导出：\n") + result.errors);
        return 0;
    }
    WriteQoLog(m_db, 0, 45, QStringLiteral("按%1导出标准接口数据").arg(GetStdInterfaceName(kind)));
    // An export that is done can still carry errors: units below the chosen one fail singly while
    // the others are written, so the list of failures takes the place of the success message.
    if (result.errorCount > 0)
        ShowMsgDlg(result.errorCount, result.errors);
    else
        QoShowMessage(QStringLiteral("数据导出完毕！"), QoMsgKind::Info);
    return 1;
}

CCwImportDlg::CCwImportDlg(QWidget* parent)
    : CQoDirDlg(readSetting(kSourceValue), QStringLiteral("标准接口数据转换为本系统数据"), 909, parent)
{
    // The folder is picked in the tree; the hidden edit still holds its path, and probing,
    // importing and saving all read it from there.
    PathEdit()->hide();
    m_info = new QPlainTextEdit(this);
    m_info->setReadOnly(true);
    SetCtrlId(m_info, 1091);
    auto* grid = new QGridLayout;
    m_target = new QLineEdit(readSetting(kTargetValue), this);
    SetCtrlId(m_target, 1092);
    // What no folder name holds is refused while typing.
    m_target->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^*?\"<>|]{0,260}")), m_target));
    auto* browse = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(browse, 1093);
    // The password and its confirmation go to ImportInterfaceData as typed; they are not compared
    // here, and the destructor keeps only the two folders in the settings.
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(this);
    m_confirm->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(QStringLiteral("目标账套位置："), this), 0, 0);
    grid->addWidget(m_target, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("新账套管理员密码："), this), 1, 0);
    grid->addWidget(m_password, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("确认密码："), this), 2, 0);
    grid->addWidget(m_confirm, 2, 1, 1, 2);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        // Both insertions count the items afresh: with 3 items the info text goes to position 2
        // and the grid then to 3, so the order is info, grid, buttons.
        box->insertWidget(box->count() - 1, m_info);
        box->insertLayout(box->count() - 1, grid);
    }
    connect(browse, &QPushButton::clicked, this, &CCwImportDlg::OnBrowseTarget);
    // The selection model belongs to the model the tree has now; setModel would put a new one in
    // its place and this connection would no longer report changes.
    if (auto* tree = qobject_cast<QTreeView*>(FindCtrl(this, 1014)))
        connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &CCwImportDlg::OnSourceChanged);
}

CCwImportDlg::~CCwImportDlg()
{
    writeSetting(kSourceValue, PathEdit()->text().trimmed());
    writeSetting(kTargetValue, m_target->text().trimmed());
}

void CCwImportDlg::OnInitDialog()
{
    CQoDirDlg::OnInitDialog();
    if (QPushButton* ok = button(this, 1))
        ok->setText(QStringLiteral("&S.转换"));
    // Probes the folder the dialog opens with, so that the text and the convert button are right
    // before the selection first changes.
    OnSourceChanged();
}

void CCwImportDlg::OnSourceChanged()
{
    CQoInterfaceProbe probe;
    const bool found = ProbeInterfaceFolder(PathEdit()->text().trimmed(), probe);
    QString text;
    // A folder without a ledger skips the loop and clears the text. A name without a matching
    // value gets an empty one, since value(i) tolerates an index past the end.
    for (int i = 0; found && i < probe.names.size(); ++i)
        text += QStringLiteral("%1：%2\r\n").arg(probe.names.at(i), probe.values.value(i));
    m_info->setPlainText(text);
    if (QPushButton* ok = button(this, 1))
        ok->setEnabled(found);
}

void CCwImportDlg::OnBrowseTarget()
{
    // Cancelling gives an empty path, and the target typed before is kept.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("指定目标账套位置"), m_target->text());
    if (!folder.isEmpty())
        m_target->setText(QDir::toNativeSeparators(folder));
}

// Returns 0 on each path, after a success too, so a conversion does not close the dialog and the
// caller cannot learn from the dialog's result whether one was made.
int CCwImportDlg::CheckAndAccept()
{
    if (!CQoDirDlg::CheckAndAccept())
        return 0;
    const CQoInterfaceImport request {PathEdit()->text().trimmed(), m_target->text(), m_password->text(),
                                      m_confirm->text()};
    CQoInterfaceImportResult result;
    CQoQuestion question;
    int done = 0;
    {
        CQoWaitWnd wait;
        done = AskAndRetry(question, [&] { return ImportInterfaceData(request, result, &question); });
    }
    // Archives the new data file could not carry are told before the success, with where they
    // are listed.
    if (done && !result.report.trimmed().isEmpty())
        QoShowMessage(result.report.trimmed()
                          + (result.listFile.isEmpty()
                                 ? QString()
                                 : QStringLiteral("\n见“%1”。").arg(QDir::toNativeSeparators(result.listFile))),
                      QoMsgKind::Warning);
    if (done)
        QoShowMessage(QStringLiteral("数据转换完毕，生成目标账簿文件：“%1”！").arg(QDir::toNativeSeparators(result.created)),
                      QoMsgKind::Info);
    else if (!result.refusal.isEmpty())
        QoShowMessage(result.refusal, QoMsgKind::Error);
    // The dialog stays open for the next folder.
    return 0;
}

void InstallInterfaceDialogs()
{
    SetManagementDialog(20, [](CQodbs* db, QWidget* parent) {
        CCwExportDlg dialog(db, parent);
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    });
    // The connection is not used, as the import works on folders alone. The answer is 1 however
    // the dialog ended, because a conversion does not accept it; the export item above can go by
    // Accepted.
    SetManagementDialog(21, [](CQodbs*, QWidget* parent) {
        CCwImportDlg dialog(parent);
        dialog.exec();
        return 1;
    });
}

void InstallDataExchange()
{
    InstallDataExchangeServices();
    InstallInterfaceDialogs();
    InstallDrvDocument();
    InstallAccountMerge();
    InstallProvideDocument();
}
