/*
 * Asks where a new data file goes and makes it, or converts, copies or merges an existing one, by
 * mode: 0 new, 1 convert, 2 copy from a source, 3 merge. The run function at the end sets mode,
 * source and base folder before exec, because the opening step reads them to fill and hide fields.
 * Confirming gathers the fields and hands them to the installed transfer function, the year
 * carry-over or plain creation. On success the file name, administrator password and open-now flag
 * are kept in the dialog, and the run function copies them into the request.
 */
#include "sysadmin/YearFileNewDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoDirDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoRegKey.h"
#include "shell/AppAccessors.h"
#include "shell/BookDirHooks.h"
#include "shell/ControlledSets.h"
#include "shell/QoApp.h"
#include "sysadmin/AccountSetTransfer.h"
#include "sysadmin/ComparePswdDlg.h"
#include "sysadmin/SampleDataFile.h"
#include "sysadmin/YearCarryOver.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <optional>

namespace {

enum : int {
    kLocation = 1155,
    kBrowse = 1074,
    kNumber = 1106,
    kYear = 1105,
    kPassword = 1301,
    kConfirm = 1302,
    kTemplateGroup = 1111,
    kTemplateFolder = 1156,
    kTemplateBrowse = 1075,
    kTemplates = 1110,
};

const QString kExamplePath = QStringLiteral("ExamplePath");

// A function-local static is built on the first call, so it can be set during start-up whatever
// the order of initialisation. It stays empty until a transfer is set, and CheckAndAccept tests
// for that.
QoAccountSetTransfer& accountSetTransfer()
{
    static QoAccountSetTransfer transfer;
    return transfer;
}

// Gives one spelling to a folder typed in different ways: " /srv/books// " becomes "/srv/books".
// The size test keeps a lone "/" from being cut to nothing.
QString trimmedFolder(QString folder)
{
    folder = folder.trimmed();
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    return folder;
}

// The extension doubles as the prefix of server database names, so files and databases are both
// recognised by it. Without an application object it falls back to "vqd".
QString newFileExt()
{
    CQoApp* app = GetQoApp();
    return app ? app->GetDataFileExt() : QStringLiteral("vqd");
}

// The server's databases of this program that carry an account-set number (and, with yearly
// data files, a year): name order, newest last. The names are filtered here, so no text of
// the caller's reaches the statement.
QStringList serverDataFiles(const CQoConnInfo& info, const QString& number)
{
    CQodbs master(QoDbServer);
    QStringList names;
    CQoShowErrors quiet(&master, false);
    // A failed connection or query gives the same empty list as a server with no matching
    // database, so callers treat both as "nothing there yet".
    if (!master.Open(QLatin1String(kQoMaintenanceDb), info)
        || master.QueryColumns(QStringLiteral("Select datname From pg_database"), &names, 1) < 0)
        return {};
    // With "vqd", number "0001" and yearly files the pattern is ^vqd(0001)([0-9]{4})$, which takes
    // vqd00012026 and leaves vqd00022026. An empty number becomes [0-9]+, which gives back the
    // last four digits to the year. One arg() call fills all three places, so a percent sign in an
    // inserted text is not expanded again.
    const QRegularExpression shape(QStringLiteral("^%1(%2)%3$")
                                       .arg(QRegularExpression::escape(newFileExt()),
                                            number.isEmpty() ? QStringLiteral("[0-9]+") : QRegularExpression::escape(number),
                                            AreDataFilesYearly() ? QStringLiteral("([0-9]{4})") : QString()),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& name : std::as_const(names)) {
        if (shape.match(name).hasMatch())
            out << name;
    }
    // The query sets no order, and both callers rely on the last entry, so the sort has to stay.
    out.sort();
    return out;
}

} // namespace

void SetAccountSetTransfer(QoAccountSetTransfer transfer)
{
    accountSetTransfer() = std::move(transfer);
}

// Makes RunAccountSetTransfer the function behind modes 1 and 3. Until a transfer is set,
// CheckAndAccept returns 0 for those modes.
void InstallAccountSetTransfer()
{
    SetAccountSetTransfer(RunAccountSetTransfer);
}

// Runs a merge for mode 3 and a conversion for any other mode. A merge is not given the created
// string, so the caller's string stays as it was.
int RunAccountSetTransfer(const CAccountSetTransfer& transfer, QString* created, QWidget* parent)
{
    // The busy window goes when the work returns, as the work's own would have.
    std::optional<CQoWaitWnd> wait;
    CAccountSetTransferHooks hooks;
    // The hooks refer to the local window, so they must not be kept after this function returns. A
    // second showBusy replaces the earlier window, as emplace destroys the old one first.
    hooks.showBusy = [&wait] { wait.emplace(); };
    hooks.hideBusy = [&wait] {
        if (wait)
            wait->Hide();
    };
    hooks.confirmAdministrator = [parent](CQodbs* db, const COpr& admin, const QString& prompt) {
        return RunComparePasswordDlg(db, admin, prompt, parent);
    };
    CQoQuestion question;
    QoToldMessages told;
    return AskShowAndRetry(question, told, [&] {
        return transfer.mode == 3 ? MergeAccountSet(transfer, question, told, hooks)
                                  : ConvertAccountSet(transfer, question, told, created, hooks);
    });
}

// Builds the controls for every mode, since the mode is set after construction. Here visibility
// follows the kind, local or server; OnInitDialog then hides what the mode does not use. The
// source starts as the target's own kind and connection until SetSource replaces it.
CYearFileNewDlg::CYearFileNewDlg(int kind, const QString& fileText, const CQoConnInfo& info, int automatic,
                                 QWidget* parent)
    : CQoDlg(713, parent), m_kind(kind), m_info(info), m_fileText(fileText), m_automatic(automatic),
      m_sourceKind(kind), m_sourceInfo(info)
{
    SetHelpTopic(QStringLiteral("新建数据文件"));
    const bool yearly = AreDataFilesYearly() != 0;

    auto* form = new QFormLayout;
    m_fields = form;
    m_location = new QLineEdit(this);
    SetCtrlId(m_location, kLocation);
    m_location->setMaxLength(260);
    // No control characters; anything else a folder name may hold here.
    m_location->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x{0}-\\x{1f}]*")), this));
    // The buttons say what they do; their access keys stay those of the design.
    auto* browse = new QPushButton(QStringLiteral("&B.浏览…"), this);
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
    // With yearly files this field takes a year of up to four digits. Otherwise the same field is
    // the file name, so it gets neither the length limit nor the digit check.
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

    m_templateGroup = new QGroupBox(QStringLiteral("使用下列范例作为新建模板"), this);
    SetCtrlId(m_templateGroup, kTemplateGroup);
    auto* templateForm = new QFormLayout(m_templateGroup);
    m_templateFolder = new QLineEdit(m_templateGroup);
    SetCtrlId(m_templateFolder, kTemplateFolder);
    m_templateFolder->setReadOnly(true);
    auto* templateBrowse = new QPushButton(QStringLiteral("&R.浏览…"), m_templateGroup);
    SetCtrlId(templateBrowse, kTemplateBrowse);
    connect(templateBrowse, &QPushButton::clicked, this, [this] { browseTemplateFolder(); });
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_templateFolder);
    folderRow->addWidget(templateBrowse);
    auto* folderLabel = new QLabel(QStringLiteral("范例位置："), m_templateGroup);
    SetCtrlId(folderLabel, 1093);
    templateForm->addRow(folderLabel, folderRow);
    m_templates = new QComboBox(m_templateGroup);
    SetCtrlId(m_templates, kTemplates);
    // A sample's name reads whole: "行政事业单位（政府会计制度）(2026)" and the like.
    m_templates->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* templatesLabel = new QLabel(QStringLiteral("&E.范例："), m_templateGroup);
    SetCtrlId(templatesLabel, 1094);
    templatesLabel->setBuddy(m_templates);
    templateForm->addRow(templatesLabel, m_templates);
    // Entry 0 of the list means "no sample", so entry n belongs to path n - 1: entry 1 shows path
    // 0. The range test also covers -1, which the combo box reports while it is being cleared.
    connect(m_templates, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_templates->setToolTip(index > 0 && index <= m_templatePaths.size() ? m_templatePaths.at(index - 1) : QString());
    });

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&X.关闭"), QDialogButtonBox::RejectRole);
    SetCtrlId(ok, 1);
    SetCtrlId(cancel, 2);

    // Room for a whole path: the dialog stands as a window of its own over the login dialog,
    // not as a panel inside it.
    const int pathWidth = fontMetrics().horizontalAdvance(QLatin1Char('x')) * 56;
    m_location->setMinimumWidth(pathWidth);
    m_templateFolder->setMinimumWidth(pathWidth * 3 / 4);

    m_mergeNote = new QLabel(QStringLiteral("并账把源账套中与当前账套相同年度的会计账务和出纳账务数据，"
                                            "并入当前账套的数据文件中。"),
                             this);
    m_mergeNote->setWordWrap(true);
    m_mergeNote->hide();

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(m_mergeNote);
    lay->addWidget(m_templateGroup);
    lay->addWidget(buttons);

    // A local data file has no number; a server keeps its databases' files itself.
    const bool server = kind == QoDbServer;
    numberLabel->setVisible(server);
    m_number->setVisible(server);
    locationLabel->setVisible(!server);
    m_location->setVisible(!server);
    browse->setVisible(!server);
    // Typing, browsing and setText all arrive here, so the proposed year follows the place however
    // it was changed. computeYear itself drops the calls that change nothing.
    connect(m_location, &QLineEdit::textChanged, this, [this] { computeYear(); });
    connect(m_number, &QLineEdit::textChanged, this, [this] { computeYear(); });
}

// Call this before the dialog opens, as OnInitDialog already reads the source. The prepared flag
// says that one data file was chosen, rather than a whole folder or account set.
void CYearFileNewDlg::SetSource(int kind, const QString& file, const CQoConnInfo& info, bool prepared)
{
    m_sourceKind = kind;
    m_sourceFile = file;
    m_sourceInfo = info;
    m_preparedSource = prepared;
}

// Fills the fields in a fixed order: place and number first, then the year the caller's text
// implies, then the year found at the place, which overrides it. Both refusals return at once, so
// nothing after them runs on a dialog about to close.
void CYearFileNewDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    static const QString titles[] = {QStringLiteral("选择新建账套位置"), QStringLiteral("选择转换后目标账套位置"),
                                     QStringLiteral("选择新建数据文件位置"), QStringLiteral("选择需要合并的源账套位置")};
    // The mode is the index into the titles; the clamp keeps an unexpected value inside the array.
    setWindowTitle(titles[qBound(0, m_mode, 3)]);
    const QFileInfo file(m_fileText);
    const QString ext = newFileExt();
    QString year;
    if (m_kind == QoDbServer) {
        // The number of the current database: the name less the extension and the year.
        QString number = m_fileText.trimmed();
        if (!ext.isEmpty() && number.startsWith(ext, Qt::CaseInsensitive))
            number = number.mid(ext.size());
        // With "vqd" as extension, "vqd00012026" has become "00012026" by now and splits into year
        // "2026" and number "0001". Anything shorter than four characters stays whole as the
        // number.
        if (AreDataFilesYearly() && number.size() >= 4) {
            year = number.right(4);
            number.chop(4);
        }
        // A copy must not land on the number it was opened from, so mode 2 takes the next one, as
        // does a name that leaves no number.
        if (m_mode == 2 || number.isEmpty())
            number = nextServerNumber();
        m_number->setText(number);
    } else if (file.isFile() || file.suffix().compare(ext, Qt::CaseInsensitive) == 0) {
        // A year file, made or still to be made: its folder is the place, its name the year.
        m_location->setText(file.absolutePath());
        year = file.completeBaseName();
    } else {
        m_location->setText(m_fileText);
    }
    // A conversion or a merge starts from the source the login chose: with one data file per
    // year a chosen year file gives the year; without, a data file must have been chosen.
    if (m_mode == 1 || m_mode == 3) {
        if (AreDataFilesYearly() && m_preparedSource) {
            const QString source = m_sourceFile.trimmed();
            // A server source is a bare database name, a local one a path whose extension must go
            // first: "vqd00012026" gives "2026", and "/books/2025.vqd" gives "2025".
            year = (m_sourceKind == QoDbServer ? source : QFileInfo(source).completeBaseName()).right(4);
        } else if (!AreDataFilesYearly() && !m_preparedSource) {
            cancelOnOpening(QStringLiteral("应该选择一个数据文件！"));
            return;
        }
    }
    // The year the caller named, when it is one; else this year. The place may know better.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // Without yearly files the current year is put in whatever the caller's file was called, and
    // serves as the suggested file name.
    if (!AreDataFilesYearly() || !fourDigits.match(year).hasMatch() || year == QStringLiteral("0000"))
        year = QString::number(QDate::currentDate().year());
    m_year->setText(year);
    // A conversion copies the source's operators and a merge writes into files that have them:
    // only a data file made here gets an administrator's password. A merge says what it takes.
    const bool makesAdministrator = m_mode == 0 || m_mode == 2;
    // Hiding the whole row takes the label with the field.
    m_fields->setRowVisible(m_password, makesAdministrator);
    m_fields->setRowVisible(m_confirm, makesAdministrator);
    m_mergeNote->setVisible(m_mode == 3);
    // Only a new data file of mode 0 may start from a sample.
    m_templateGroup->setVisible(m_mode == 0);
    if (m_mode == 0) {
        m_templateFolder->setText(TemplateFolder());
        FillTemplateList();
    }
    // The force is needed: setting the place above has already run computeYear through textChanged
    // and recorded it as seen. A normal call would return early and leave the caller's year in the
    // field instead of the one after the newest found.
    computeYear(true);
    // A whole folder of year files converted to the server, or merged, must hold one.
    if (AreDataFilesYearly() && !m_preparedSource
        && ((m_mode == 1 && m_kind == QoDbServer) || (m_mode == 3 && m_kind != QoDbServer))) {
        CAccountSetTransfer transfer;
        transfer.sourceKind = m_sourceKind;
        transfer.sourceFile = m_sourceFile;
        transfer.sourceInfo = m_sourceInfo;
        const CAccountSet set = SourceAccountSet(transfer);
        QList<int> years;
        // An unresolved place, a failed listing and an empty list all end the same way, before the
        // user fills in a dialog that could not succeed.
        if (set.place.isEmpty() || !ListAccountSetYears(set, years, nullptr) || years.isEmpty()) {
            cancelOnOpening(QStringLiteral("此位置下没有年度数据文件！"));
            return;
        }
    }
    // The two refusals above return before this point, so a dialog that is closing itself does not
    // also start the automatic run.
    if (m_automatic) {
        // The login's carry-over confirms itself once the dialog runs. It ends the dialog itself:
        // accept() is the OK button, whose second check would find the year file just made.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (CheckAndAccept())
                    QDialog::accept();
                else
                    QDialog::reject();
            },
            Qt::QueuedConnection);
    }
}

// The reject is queued and takes effect once the event loop runs again. The caller goes on after
// this returns, so it must leave OnInitDialog itself.
void CYearFileNewDlg::cancelOnOpening(const QString& why)
{
    QoShowMessage(why, QoMsgKind::Error);
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Takes the last matching name and steps its number: "vqd00032026" loses the prefix and the year,
// and "0003" is stepped. The cuts are by length, which works because serverDataFiles lets through
// just names with that prefix and, for yearly files, four final digits. No names, or a number that
// cannot be stepped, gives "0001".
QString CYearFileNewDlg::nextServerNumber()
{
    const QStringList names = serverDataFiles(m_info, QString());
    if (names.isEmpty())
        return QStringLiteral("0001");
    QString number = names.last().mid(newFileExt().size());
    if (AreDataFilesYearly())
        number.chop(4);
    if (!StepCodeNumber(number, true))
        number = QStringLiteral("0001");
    return number;
}

// Looks for the newest year at the place and proposes the one after it, for mode 0 alone. If
// nothing is found the year field is left as it is. The state of the sample and password fields
// follows from the same result.
void CYearFileNewDlg::computeYear(bool force)
{
    if (m_mode != 0)
        return;
    const QString location = trimmedFolder(m_location->text());
    const QString number = m_number->text().trimmed();
    // textChanged fires for every keystroke, and each pass may query the server or scan a folder.
    // Since the folder is trimmed, going from "/books" to "/books/" does not search again.
    if (!force && location == m_lastLocation && number == m_lastNumber)
        return;
    m_lastLocation = location;
    m_lastNumber = number;
    int newest = 0;
    if (AreDataFilesYearly()) {
        if (m_kind == QoDbServer) {
            if (!number.isEmpty()) {
                const QStringList names = serverDataFiles(m_info, number);
                if (!names.isEmpty())
                    newest = names.last().right(4).toInt();
            }
        } else if (!location.isEmpty()) {
            const QStringList files = QDir(location).entryList({QStringLiteral("*.") + newFileExt()}, QDir::Files);
            for (const QString& name : files) {
                const QString title = QFileInfo(name).completeBaseName();
                bool digits = !title.isEmpty();
                for (QChar c : title)
                    digits = digits && c.isDigit();
                // A four-character title that is not a number, such as "abcd", converts to 0 and
                // so cannot raise the maximum.
                if (title.size() == 4 || digits)
                    newest = qMax(newest, title.toInt());
            }
        }
    }
    // 0 stands for "no year found", so a file titled "0000" does not count as an earlier year.
    m_found = newest != 0;
    // With 2024 and 2025 present the field becomes "2026"; a newest year of 9 gives "0010", as the
    // zeros keep it four digits wide.
    if (m_found)
        m_year->setText(QStringLiteral("%1").arg(newest + 1, 4, 10, QLatin1Char('0')));
    // A new year's file carries the previous year over: no sample and no new password.
    m_templateGroup->setEnabled(!m_found);
    m_password->setEnabled(!m_found);
    m_confirm->setEnabled(!m_found);
}

// The stored folder is read afresh on each call, so what SetTemplateFolder writes is seen at once.
// An empty value means the program's own sample folder.
QString CYearFileNewDlg::TemplateFolder() const
{
    QString folder;
    CQoRegKey reg;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), kExamplePath, folder);
    return folder.isEmpty() ? GetTemplateFilePath() : folder;
}

void CYearFileNewDlg::SetTemplateFolder(const QString& chosen)
{
    const QString folder = trimmedFolder(chosen);
    CQoRegKey reg;
    // The default folder is stored by removing the value, so a user who goes back to it follows
    // the program's folder again rather than a fixed path. cleanPath makes "/a/x/../b" equal to
    // "/a/b".
    if (QDir::cleanPath(folder) == QDir::cleanPath(GetTemplateFilePath()))
        reg.DeleteValue(QoRegRoot::CurrentUser, GetAppRegPath(), kExamplePath);
    else
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), kExamplePath, folder);
    m_templateFolder->setText(folder);
    // This must come after the registry is written, because the list takes its folder from there
    // and not from the text field.
    FillTemplateList();
}

void CYearFileNewDlg::FillTemplateList()
{
    // Read the selection before the paths are replaced below; afterwards the same index could
    // point to a different sample.
    const QString previous = SelectedTemplate();
    const QString folder = TemplateFolder();
    // The sample every new data file may start from is made once, where samples are looked for.
    if (QDir::cleanPath(folder) == QDir::cleanPath(GetTemplateFilePath()))
        EnsureGovernmentSample(folder);
    QStringList texts;
    // Texts and paths are parallel lists, and the combo box finds a path by position alone, so any
    // reordering must be done to both.
    ListTemplateDataFiles(folder, texts, m_templatePaths);
    const QString government = QDir(folder).filePath(GovernmentSampleFileName());
    const int at = int(m_templatePaths.indexOf(government));
    // 0 means it is already first and -1 that it is absent; neither needs a move.
    if (at > 0) {
        m_templatePaths.move(at, 0);
        texts.move(at, 0);
    }
    m_templates->clear();
    m_templates->addItem(QStringLiteral("不使用范例作为新建模板"));
    m_templates->addItems(texts);
    // A path no longer in the list gives -1 + 1 = 0, the "no sample" entry, while the first path
    // gives 1.
    int choice = int(m_templatePaths.indexOf(previous)) + 1;
    // The government sample is preselected if nothing was chosen before. A chosen sample that has
    // disappeared leaves "no sample" instead of being swapped for another.
    if (choice == 0 && previous.isEmpty() && !m_templatePaths.isEmpty() && m_templatePaths.first() == government)
        choice = 1;
    m_templates->setCurrentIndex(choice);
}

// Entry 0 and an empty list both give an empty string, which the callers take as "no sample".
QString CYearFileNewDlg::SelectedTemplate() const
{
    const int index = m_templates->currentIndex();
    return index > 0 && index <= m_templatePaths.size() ? m_templatePaths.at(index - 1) : QString();
}

QString CYearFileNewDlg::GetCtrlTip(int ctrlId)
{
    switch (ctrlId) {
    case kBrowse: return QStringLiteral("查找数据文件所在位置。");
    case kTemplateBrowse: return QStringLiteral("查找模板数据文件所在位置。");
    case kYear: return AreDataFilesYearly() ? QStringLiteral("数据文件所属年度。") : QStringLiteral("数据文件名。");
    case kNumber: return QStringLiteral("账套序号，由四位数字构成，从0001开始编排。");
    case kLocation: return QStringLiteral("数据文件存放位置。");
    case kTemplateFolder: return QStringLiteral("拟将作为模板的范例数据文件所在位置。");
    default: return CQoDlg::GetCtrlTip(ctrlId);
    }
}

void CYearFileNewDlg::browseLocation()
{
    m_location->setFocus();
    CQoDirDlg picker(m_location->text(), QStringLiteral("选择账套位置"), 704, this);
    // Setting the text triggers computeYear, so the year is proposed anew for the picked folder.
    // Cancelling leaves both as they were.
    if (picker.exec() == QDialog::Accepted)
        m_location->setText(picker.GetPath());
}

void CYearFileNewDlg::browseTemplateFolder()
{
    CQoDirDlg picker(m_templateFolder->text(), QStringLiteral("选择模板范例位置"), 704, this);
    // The pick is stored for later runs at this moment, even if the dialog itself is then
    // cancelled.
    if (picker.exec() == QDialog::Accepted)
        SetTemplateFolder(picker.GetPath());
}

void CYearFileNewDlg::focusField(QoNewFileField field)
{
    QWidget* target = nullptr;
    switch (field) {
    case QoNewFileField::Location: target = m_location; break;
    case QoNewFileField::Number: target = m_number; break;
    case QoNewFileField::Year: target = m_year; break;
    case QoNewFileField::Password: target = m_password; break;
    case QoNewFileField::Confirm: target = m_confirm; break;
    case QoNewFileField::None: break;
    }
    // A refusal may name a field that this kind or mode hides, such as the location for a server;
    // the focus then stays where it is.
    if (target && target->isVisible())
        target->setFocus();
}

// Returns 1 when the work is done and 0 when it is not. Modes 1 and 3 go to the transfer function
// and return from there; modes 0 and 2 have their place checked first, and then either carry a
// year over or create a file.
int CYearFileNewDlg::CheckAndAccept()
{
    CNewDataFileInput input;
    input.kind = m_kind;
    input.info = m_info;
    input.location = m_location->text();
    // A bare name would land wherever the process happens to stand, and the login would not
    // find the file it was told of.
    if (m_kind != QoDbServer && !input.location.trimmed().isEmpty() && QDir::isRelativePath(input.location.trimmed())) {
        const QString base = m_baseFolder.isEmpty() ? QDir::currentPath() : m_baseFolder;
        // With base "/books" a typed "new" becomes "/books/new". Just the input is changed; the
        // field keeps what the user typed.
        input.location = QDir::cleanPath(QDir(base).filePath(input.location.trimmed()));
    }
    input.number = m_number->text();
    input.year = m_year->text();
    input.password = m_password->text();
    input.confirm = m_confirm->text();
    CNewDataFileResult result;

    if (m_mode == 1 || m_mode == 3) {
        if (!accountSetTransfer())
            return 0;
        CAccountSetTransfer transfer;
        transfer.mode = m_mode;
        transfer.target = input;
        transfer.sourceKind = m_sourceKind;
        transfer.sourceFile = m_sourceFile;
        transfer.sourceInfo = m_sourceInfo;
        transfer.preparedSource = m_preparedSource;
        QString created;
        // Any result but 1 counts as not done, and m_fileText then keeps its old value.
        if (accountSetTransfer()(transfer, &created, this) != 1)
            return 0;
        m_fileText = created;
        return 1;
    }

    CNewDataFilePlace place;
    int done = CheckNewDataFilePlace(input, place, result);
    // The existence flag is read after a successful place check alone. The refusal names the file
    // and sends the user to the year, the quickest thing to change.
    if (done && place.exists) {
        result.refusal = QStringLiteral("下列数据文件已存在：\n%1！").arg(place.finalName);
        result.focus = QoNewFileField::Year;
        done = 0;
    }
    // Carry-over depends on the previous year's file at the checked place, not on the year that
    // was proposed, so it holds even if the user has edited the field. A copy in mode 2 does not
    // carry over.
    const bool carry = done && m_mode == 0 && AreDataFilesYearly() && place.previousExists;
    // An automatic run is meant for carrying a year over; without a previous year it would go on
    // to create an unrelated new file, so it is refused here.
    if (done && m_automatic && !carry) {
        result.refusal = QStringLiteral("应该选择一个存在的账套！");
        done = 0;
    }
    if (done && carry) {
        done = carryOver(place);
        if (done)
            return 1;
    } else if (done) {
        // A copy uses the chosen source as its template, along with that source's own kind and
        // connection, which may differ from the target's.
        if (m_mode == 2) {
            input.templateFile = m_sourceFile;
            input.templateKind = m_sourceKind;
            input.templateInfo = m_sourceInfo;
            input.fromSource = true;
        } else if (m_templateGroup->isEnabled()) {
            // The group is disabled when computeYear found earlier years, and the list may still
            // show a sample then; the test keeps it from being used.
            input.templateFile = SelectedTemplate();
        }
        CQoQuestion question;
        done = AskAndRetry(question, [&] { return CreateNewDataFile(input, result, &question); }) == 1;
        if (done) {
            // The dialog's results are stored after creation has succeeded, so a failed try leaves
            // the earlier file name in place.
            m_fileText = result.created;
            m_adminPassword = input.password;
            if (!result.notice.isEmpty())
                QoShowMessage(result.notice, QoMsgKind::Info);
            // A copy is just reported. For a new file the question comes when the caller asked for
            // it, and No and Cancel both mean "do not open", as the file already exists by then.
            if (m_mode == 2)
                QoShowMessage(QStringLiteral("数据文件“%1” 创建成功").arg(m_fileText), QoMsgKind::Info);
            else if (m_askToOpen)
                m_openNow = QoAskQuestion(QStringLiteral("数据文件“%1” 创建成功！要立即打开进行初始设置吗？").arg(m_fileText),
                                          QoMsgYesNoCancel)
                    == QoAnswerYes;
            return 1;
        }
    }
    // Reached when something above did not succeed; an empty refusal shows no message.
    if (!result.refusal.isEmpty())
        QoShowMessage(result.refusal, QoMsgKind::Error);
    focusField(result.focus);
    return 0;
}

// Makes the new year's file from the previous one, using the names the place check worked out. It
// reports its own refusal and returns 1 or 0 for CheckAndAccept to pass on.
int CYearFileNewDlg::carryOver(const CNewDataFilePlace& place)
{
    CYearCarryOverInput carry;
    carry.kind = m_kind;
    carry.info = m_info;
    carry.previousName = place.previousName;
    carry.newName = place.finalName;
    carry.year = place.year;
    carry.automatic = m_automatic != 0;
    // The callback asks for the administrator's password over this dialog, because the dialog's
    // own password fields are disabled when an earlier year was found.
    carry.confirm = [this](CQodbs* db, const COpr& admin, const QString& prompt, QString* typed) {
        return ConfirmOperatorPassword(db, admin, prompt, this, QString(), typed);
    };
    CQoQuestion question;
    CYearCarryOverOutcome outcome;
    const int done =
        AskShowAndRetry(question, outcome.told, [&] { return RunYearCarryOver(carry, question, outcome); });
    const CNewDataFileResult& result = outcome.result;
    if (done == 1) {
        // The password comes from the carry-over's outcome, not from the fields, so the run
        // function can pass it on for the login.
        m_adminPassword = outcome.adminPassword;
        m_fileText = result.created;
        // The work of the new year goes on in its file.
        m_openNow = true;
        return 1;
    }
    if (!result.refusal.isEmpty())
        QoShowMessage(result.refusal, QoMsgKind::Error);
    focusField(result.focus);
    return 0;
}

// Runs the dialog for a request and returns 1 if it was accepted. The request's results are
// written after acceptance alone, so on a return of 0 they are as the caller left them.
int RunYearFileNewDlg(CQoNewDataFileRequest& request, QWidget* parent)
{
    CYearFileNewDlg dlg(request.kind, request.fileText, request.info, request.yearCarry, parent);
    dlg.SetMode(request.mode);
    if (request.mode != 0) {
        CQoConnInfo source(QoDbLocal);
        // A server source that names no server is taken to be on the target's server, so it uses
        // the request's own connection.
        if (request.sourceKind == QoDbServer)
            source = request.sourceInfo.server.isEmpty() ? request.info : request.sourceInfo;
        dlg.SetSource(request.sourceKind, request.sourceFile, source, request.sourceValid != 0);
    }
    dlg.SetAskToOpen(request.askToOpen != 0);
    dlg.SetBaseFolder(request.rootFolder);
    if (dlg.exec() != QDialog::Accepted)
        return 0;
    request.resultFile = dlg.GetFileText();
    request.resultServer = request.info.server;
    request.openNow = dlg.GetOpenNow() ? 1 : 0;
    // The creator has just set or confirmed the administrator's password: he goes straight in
    // as "101".
    request.adminPassword = dlg.GetAdminPassword();
    // Conversions and merges set no password in the dialog, so they give 0 here, and so does a new
    // file made with an empty password.
    request.loginAsAdmin = request.adminPassword.isEmpty() ? 0 : 1;
    return 1;
}
