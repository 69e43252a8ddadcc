#include "sysadmin/YearFileNewDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoDirDlg.h"
#include "foundation/database/CQoList.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QDate>
#include <QRegularExpression>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

enum : int { kLocation = 1155, kBrowse = 1074, kNumber = 1106, kYear = 1105, kPassword = 1301, kConfirm = 1302 };

} // namespace

CYearFileNewDlg::CYearFileNewDlg(int kind, const QString& fileText, const CQoConnInfo& info, int automatic,
                                 QWidget* parent)
    : CQoDlg(713, parent), m_kind(kind), m_info(info), m_fileText(fileText), m_automatic(automatic)
{
    SetHelpTopic(QStringLiteral("新建数据文件"));
    setWindowTitle(QStringLiteral("选择新建账套位置"));
    const bool yearly = AreDataFilesYearly() != 0;

    auto* form = new QFormLayout;
    m_location = new QLineEdit(this);
    SetCtrlId(m_location, kLocation);
    m_location->setMaxLength(260);
    // No control characters; anything else a folder name may hold here.
    m_location->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x{0}-\\x{1f}]*")), this));
    auto* browse = new QPushButton(QStringLiteral("&B"), this);
    SetCtrlId(browse, kBrowse);
    connect(browse, &QPushButton::clicked, this, [this] { browseLocation(); });
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(m_location);
    locationRow->addWidget(browse);
    auto* locationLabel = new QLabel(QStringLiteral("&Q.位  置："), this);
    SetCtrlId(locationLabel, 1092);
    locationLabel->setBuddy(m_location);
    form->addRow(locationLabel, locationRow);

    m_number = new QLineEdit(this);
    SetCtrlId(m_number, kNumber);
    m_number->setMaxLength(20);
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    auto* numberLabel = new QLabel(QStringLiteral("&H.序  号："), this);
    SetCtrlId(numberLabel, 1095);
    numberLabel->setBuddy(m_number);
    form->addRow(numberLabel, m_number);

    m_year = new QLineEdit(this);
    SetCtrlId(m_year, kYear);
    if (yearly) {
        m_year->setMaxLength(4);
        m_year->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    }
    auto* yearLabel = new QLabel(yearly ? QStringLiteral("&F.年  度：") : QStringLiteral("&F.文件名："), this);
    SetCtrlId(yearLabel, 1091);
    yearLabel->setBuddy(m_year);
    form->addRow(yearLabel, m_year);

    m_password = new QLineEdit(this);
    SetCtrlId(m_password, kPassword);
    m_confirm = new QLineEdit(this);
    SetCtrlId(m_confirm, kConfirm);
    for (QLineEdit* edit : {m_password, m_confirm}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kQoPasswordMaxLength);
    }
    auto* passwordLabel = new QLabel(QStringLiteral("&P.管理员密码："), this);
    passwordLabel->setBuddy(m_password);
    form->addRow(passwordLabel, m_password);
    auto* confirmLabel = new QLabel(QStringLiteral("&C.确认密码："), this);
    confirmLabel->setBuddy(m_confirm);
    form->addRow(confirmLabel, m_confirm);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&X.关闭"), QDialogButtonBox::RejectRole);
    SetCtrlId(ok, 1);
    SetCtrlId(cancel, 2);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(buttons);

    // A local data file has no number; a server database has no location of its own here.
    const bool server = kind == QoDbServer;
    numberLabel->setVisible(server);
    m_number->setVisible(server);
    locationLabel->setVisible(!server);
    m_location->setVisible(!server);
    browse->setVisible(!server);
}

void CYearFileNewDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    const QFileInfo file(m_fileText);
    CQoApp* app = GetQoApp();
    const QString ext = app ? app->GetDataFileExt() : QStringLiteral("vqd");
    QString year;
    if (m_kind == QoDbServer) {
        // The number of the current database: the name less the extension and the year.
        QString number = m_fileText.trimmed();
        if (!ext.isEmpty() && number.startsWith(ext, Qt::CaseInsensitive))
            number = number.mid(ext.size());
        if (AreDataFilesYearly() && number.size() >= 4) {
            year = number.right(4);
            number.chop(4);
        }
        m_number->setText(number.isEmpty() ? QStringLiteral("0001") : number);
    } else if (file.isFile() || file.suffix().compare(ext, Qt::CaseInsensitive) == 0) {
        // A year file, made or still to be made: its folder is the place, its name the year.
        m_location->setText(file.absolutePath());
        year = file.completeBaseName();
    } else {
        m_location->setText(m_fileText);
    }
    // The year the caller named, when it is one; else this year.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!AreDataFilesYearly() || !fourDigits.match(year).hasMatch() || year == QStringLiteral("0000"))
        year = QString::number(QDate::currentDate().year());
    m_year->setText(year);
    if (m_automatic) {
        if (CheckAndAccept())
            accept();
        else
            reject();
    }
}

QString CYearFileNewDlg::GetCtrlTip(int ctrlId)
{
    switch (ctrlId) {
    case kBrowse: return QStringLiteral("查找数据文件所在位置。");
    case kYear: return AreDataFilesYearly() ? QStringLiteral("数据文件所属年度。") : QStringLiteral("数据文件名。");
    case kNumber: return QStringLiteral("账套序号，由四位数字构成，从0001开始编排。");
    case kLocation: return QStringLiteral("数据文件存放位置。");
    default: return CQoDlg::GetCtrlTip(ctrlId);
    }
}

void CYearFileNewDlg::browseLocation()
{
    m_location->setFocus();
    CQoDirDlg picker(m_location->text(), QStringLiteral("选择账套位置"), 704, this);
    if (picker.exec() == QDialog::Accepted)
        m_location->setText(picker.GetPath());
}

int CYearFileNewDlg::CheckAndAccept()
{
    CNewDataFileInput input;
    input.kind = m_kind;
    input.info = m_info;
    input.location = m_location->text();
    input.number = m_number->text();
    input.year = m_year->text();
    input.password = m_password->text();
    input.confirm = m_confirm->text();
    CNewDataFileResult result;
    CQoQuestion question;
    if (AskAndRetry(question, [&] { return CreateNewDataFile(input, result, &question); }) == 1) {
        m_fileText = result.created;
        return 1;
    }
    if (!result.refusal.isEmpty())
        QoShowMessage(result.refusal, QoMsgKind::Error);
    QWidget* target = nullptr;
    switch (result.focus) {
    case QoNewFileField::Location: target = m_location; break;
    case QoNewFileField::Number: target = m_number; break;
    case QoNewFileField::Year: target = m_year; break;
    case QoNewFileField::Password: target = m_password; break;
    case QoNewFileField::Confirm: target = m_confirm; break;
    case QoNewFileField::None: break;
    }
    if (target && target->isVisible())
        target->setFocus();
    return 0;
}

int RunYearFileNewDlg(CQoNewDataFileRequest& request, QWidget* parent)
{
    if (request.mode != 0 || request.yearCarry)
        return 0;
    CYearFileNewDlg dlg(request.kind, request.fileText, request.info, 0, parent);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    request.resultFile = dlg.GetFileText();
    request.resultServer = request.info.server;
    // The creator has just set the administrator's password: he goes straight in as "101".
    request.loginAsAdmin = 1;
    request.adminPassword = dlg.GetAdminPassword();
    return 1;
}

QString CYearFileNewDlg::GetAdminPassword() const
{
    return m_password->text();
}
