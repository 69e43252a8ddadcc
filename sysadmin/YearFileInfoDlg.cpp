/*
 * Shows and changes two groups of settings: those stored in the data file (names, start year, kept
 * years, carry-over mode, log switch) and those of the program itself (backup, menu length, input
 * method, tip delay). The constructor lays out the controls, and OnInitDialog fills them and keeps
 * the loaded values for later comparison. CheckAndAccept validates, asks about a carry-over when
 * the start year moves, saves the data file through SaveYearFileInfo and only then writes the
 * program's settings. A save that fails therefore leaves both groups as they were.
 */
#include "sysadmin/YearFileInfoDlg.h"

#include "codetables/PeriodChecks.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/NewCtrl.h"
#include "controls/app/KelApp.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/QoDirDlg.h"
#include "controls/dialogs/WaitWnd.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/PathText.h"
#include "foundation/util/QoQuestion.h"
#include "shell/AppAccessors.h"
#include "shell/DataFileNames.h"
#include "shell/QoApp.h"
#include "shell/QoLog.h"
#include "shell/RegSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr int kInfoTask = 2;

QString trimmedOf(const QString& text)
{
    return text.trimmed();
}

} // namespace

// ----------------------------------------------------------------------------- the dialog

CYearFileInfoDlg::CYearFileInfoDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(716, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("数据文件信息"));
    SetHelpTopic(QStringLiteral("数据文件信息"));
    // The running delay is kept as the value to compare with on acceptance, so an unchanged one is
    // not written again.
    if (CKelApp* app = GetKelApp())
        m_toolTipDelay = app->ToolTipWaitTime();

    auto* grid = new QGridLayout(this);
    // Calls that share a grid row pass row, and the last one passes row++ to move on.
    int row = 0;
    const auto label = [this, grid](const QString& text, int r, int c, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        if (buddy)
            l->setBuddy(buddy);
        grid->addWidget(l, r, c);
    };
    // A caption and its field in one row, the field spanning span columns.
    const auto field = [&](const QString& text, QWidget* ctrl, int r, int c, int span = 1) {
        // The caption takes column c and the control starts at c + 1: with c 0 and span 3 the
        // control covers columns 1 to 3.
        label(text, r, c, ctrl);
        grid->addWidget(ctrl, r, c + 1, 1, span);
    };
    const auto edit = [this](int id) { return NewCtrl<CQoEdit>(this, id); };
    const auto combo = [this](int id) { return NewCtrl<QComboBox>(this, id); };
    // The control ids are the ones GetCtrlTip switches on, so an id changed here must be changed
    // there too.
    m_file = NewCtrl<QLineEdit>(this, 1147);
    m_file->setReadOnly(true);
    field(QStringLiteral("文件："), m_file, row++, 0, 3);
    m_startYear = combo(1115);
    m_year = NewCtrl<QLineEdit>(this, 1009);
    m_year->setReadOnly(true);
    field(QStringLiteral("年度："), m_startYear, row, 0);
    label(QStringLiteral("～"), row, 2, nullptr);
    grid->addWidget(m_year, row++, 3);
    m_name = edit(1105);
    field(QStringLiteral("单位名称："), m_name, row++, 0, 3);
    m_master = edit(1152);
    field(QStringLiteral("法人代表："), m_master, row, 0);
    m_manager = edit(1150);
    field(QStringLiteral("主    管："), m_manager, row++, 2);
    m_code = edit(1151);
    field(QStringLiteral("标 识 码："), m_code, row++, 0, 3);
    m_keptYears = combo(1116);
    field(QStringLiteral("年度结转时保留"), m_keptYears, row, 0);
    label(QStringLiteral("个以前年度数据"), row++, 2, nullptr);
    m_mode = combo(1118);
    field(QStringLiteral("年末结转模式："), m_mode, row, 0);
    m_log = combo(1117);
    field(QStringLiteral("日志开关："), m_log, row++, 2);
    m_recent = combo(1114);
    field(QStringLiteral("框架右健菜单常用功能菜单项数："), m_recent, row++, 0);
    m_ime = new QCheckBox(QStringLiteral("根据编辑框属性自动切换中西文输入法"), this);
    SetCtrlId(m_ime, 1146);
    grid->addWidget(m_ime, row++, 0, 1, 4);
    m_toolTip = edit(1153);
    field(QStringLiteral("操作提示显示等待时间："), m_toolTip, row, 0);
    label(QStringLiteral("毫秒"), row++, 2, nullptr);
    m_auto = new QRadioButton(QStringLiteral("自动"), this);
    SetCtrlId(m_auto, 1069);
    m_manual = new QRadioButton(QStringLiteral("手动"), this);
    SetCtrlId(m_manual, 1070);
    m_interval = combo(1113);
    grid->addWidget(m_auto, row, 0);
    grid->addWidget(m_manual, row, 1);
    grid->addWidget(m_interval, row++, 3);
    m_folder = edit(1097);
    m_browse = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(m_browse, 1099);
    field(QStringLiteral("位置："), m_folder, row, 0, 2);
    grid->addWidget(m_browse, row++, 3);
    auto* ok = new QPushButton(QStringLiteral("&O.确定"), this);
    SetCtrlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetCtrlId(cancel, 2);
    grid->addWidget(ok, row, 1);
    grid->addWidget(cancel, row, 3);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The two radio buttons share a parent and exclude each other, so the signal of one covers a
    // switch in either direction.
    connect(m_auto, &QRadioButton::toggled, this, [this] { OnBackupModeChanged(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowseBackupPath(); });
}

void CYearFileInfoDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    const QString nameRefused = QStringLiteral("*?\"<>|\\/");
    m_name->SetInputFormat(QStringLiteral("STRING NOT ") + nameRefused, 100);
    m_master->SetInputFormat(QStringLiteral("STRING"), 40);
    m_manager->SetInputFormat(QStringLiteral("STRING"), 40);
    m_code->SetInputFormat(QStringLiteral("STRING"), 30);
    m_toolTip->SetInputFormat(QStringLiteral("NUMBER 0"), 5);
    // A path needs its slashes, so they are not refused here as they are in the name.
    m_folder->SetInputFormat(QStringLiteral("STRING NOT *?\"<>|"), 260);

    CQodbs* db = Db();
    // The year the data file's name promises; the load compares the stored year with it.
    if (db) {
        const QString name = db->GetDataFileName(true);
        // A local file named 2023 plus an extension gives 2023 from its base name; a database name
        // gives its last four characters.
        m_record.SetYear(db->IsLocalDataFile() ? StrToInt(QFileInfo(name).completeBaseName()) : StrToInt(name.right(4)));
        if (!m_record.Load(db, false))
            m_record.Load(db, false); // the stored year stands when the name carries none
        m_file->setText(name);
    }
    const int year = m_record.GetInt(CSysTab::ColYear);
    const int start = m_record.GetInt(CSysTab::ColFirstYear);
    m_year->setText(QString::number(year));
    m_name->setText(m_record.GetStr(CSysTab::ColName));
    m_master->setText(m_record.GetStr(CSysTab::ColMaster));
    m_manager->setText(m_record.GetStr(CSysTab::ColManager));
    m_code->setText(m_record.GetStr(CSysTab::ColCode));
    m_log->addItems({QStringLiteral("关"), QStringLiteral("开")});
    // In this list and the next the position is the stored value: 0 off and 1 on, 0 simple and 1
    // advanced. Reordering the items would change what is saved.
    m_log->setCurrentIndex(m_record.logSwitch ? 1 : 0);
    m_mode->addItems({QStringLiteral("简单"), QStringLiteral("高级")});
    m_mode->setCurrentIndex(m_record.carryForwardMode ? 1 : 0);
    ReadBackupSettings(GetAppRegPath(), &m_backupMode, &m_backupInterval, &m_backupFolder, nullptr);
    m_interval->addItems({QStringLiteral("每天一次"), QStringLiteral("每周一次"), QStringLiteral("每月一次")});
    // A stored value outside the list is pulled to the nearest entry, 7 to 2 for instance, so that
    // something is always selected.
    m_interval->setCurrentIndex(qBound(0, m_backupInterval, 2));
    // Lists the years the start may move to: from 2021 to 2023 it offers 2021, 2022 and 2023. The
    // first entry is the present start, so selecting it means no change.
    for (int y = start; y <= year; ++y)
        m_startYear->addItem(QString::number(y));
    m_startYear->setCurrentIndex(0);
    CQoApp* app = GetQoApp();
    const int most = app ? app->GetMaxKeptYears() : 10;
    // Each entry's position equals the number it shows, so CheckAndAccept can use the index as the
    // count of kept years.
    for (int i = 0; i <= most; ++i)
        m_keptYears->addItem(QString::number(i));
    m_keptYears->setCurrentIndex(qBound(0, m_record.GetKeptYears(), most));
    for (int i = 0; i <= 20; ++i)
        m_recent->addItem(QString::number(i));
    // Both values stay in members as loaded. A stored count of 25 is shown as 20, so accepting the
    // dialog then counts as a change and is logged.
    ReadUiSettings(&m_recentCount, &m_imeAuto);
    m_recent->setCurrentIndex(qBound(0, m_recentCount, 20));
    m_ime->setChecked(m_imeAuto != 0);
    m_toolTip->setText(QString::number(m_toolTipDelay));
    m_folder->setText(m_backupFolder);
    (m_backupMode ? m_auto : m_manual)->setChecked(true);
    // Needed for manual mode: the automatic button starts unchecked, so checking the other one
    // sends no toggled signal from it and the fields would stay enabled.
    OnBackupModeChanged();
    m_name->setFocus();
}

void CYearFileInfoDlg::OnBackupModeChanged()
{
    // Disabling only blocks input; the interval and folder are still saved in manual mode and are
    // there again when automatic is chosen.
    const bool on = m_auto->isChecked();
    m_interval->setEnabled(on);
    m_folder->setEnabled(on);
    m_browse->setEnabled(on);
}

void CYearFileInfoDlg::OnBrowseBackupPath()
{
    // If the picker is cancelled, the typed folder stays.
    CQoDirDlg picker(m_folder->text(), QStringLiteral("选择备份件存放位置"), 704, this);
    if (picker.exec() == QDialog::Accepted)
        m_folder->setText(picker.GetPath());
}

// Copies the four text fields into the record, through the references GetStr returns. It runs
// before validation, so a refused attempt leaves the typed text in the record, and the next
// attempt overwrites it. Start year, kept years, mode and log switch are read separately in
// CheckAndAccept.
void CYearFileInfoDlg::fromControls()
{
    m_record.GetStr(CSysTab::ColName) = m_name->text();
    m_record.GetStr(CSysTab::ColMaster) = m_master->text();
    m_record.GetStr(CSysTab::ColManager) = m_manager->text();
    m_record.GetStr(CSysTab::ColCode) = m_code->text();
}

// Returns 1 when everything was saved and 0 to keep the dialog open, in most refusals with the
// focus on the field concerned. The checks that cost nothing come first, then the questions, then
// the backup, then the save, so nothing is written until the operator and the modules have agreed.
int CYearFileInfoDlg::CheckAndAccept()
{
    CQoApp* app = GetQoApp();
    CQodbs* db = Db();
    if (!app || !db || !CheckYearOpen())
        return 0;
    fromControls();
    // The identification code is not in this table and may stay empty.
    const struct {
        int column;
        const char* caption;
        QWidget* edit;
    } required[] = {{CSysTab::ColName, "单位名称", m_name}, {CSysTab::ColMaster, "法定代表人", m_master},
                    {CSysTab::ColManager, "主管", m_manager}};
    for (const auto& r : required) {
        // Text of spaces alone counts as empty, though the record keeps what was typed, untrimmed.
        if (trimmedOf(m_record.GetStr(r.column)).isEmpty()) {
            QoShowMessage(QStringLiteral("%1名不能为空！").arg(QString::fromUtf8(r.caption)), QoMsgKind::Error);
            r.edit->setFocus();
            return 0;
        }
    }
    CYearFileInfoChange change;
    change.logSwitch = m_log->currentIndex() != 0 ? 1 : 0;
    // A list without a selection gives -1, which is taken as simple mode.
    change.mode = qMax(0, m_mode->currentIndex());
    const int most = app->GetMaxKeptYears();
    // Simple mode keeps no earlier years, so a choice of 3 is saved as 0. In advanced mode a
    // missing selection gives -1 and is caught by the range check.
    const int kept = change.mode == 0 ? 0 : m_keptYears->currentIndex();
    if (kept < 0 || kept > most) {
        QoShowMessage(QStringLiteral("年度结转时可以保留以前年度账簿数据年度数应为0～%1年。").arg(most), QoMsgKind::Error);
        m_keptYears->setFocus();
        return 0;
    }
    // Goes into the record because the kept years are a column of the identity row that
    // SaveYearFileInfo writes.
    m_record.SetKeptYears(kept);
    const int toolTip = StrToInt(m_toolTip->text());
    if (toolTip < 1) {
        QoShowMessage(QStringLiteral("显示提示等待时间(毫秒)应为一个正数！"), QoMsgKind::Error);
        m_toolTip->setFocus();
        return 0;
    }
    SetCurrentDirToDataFile(db);

    // Still the start year as loaded: the record gets the new one only from a successful save.
    const int oldStart = m_record.GetInt(CSysTab::ColFirstYear);
    const int year = m_record.GetInt(CSysTab::ColYear);
    change.newStartYear = StrToInt(m_startYear->currentText());
    // The start may move forward up to the file's own year, not back: years before the old start
    // are not in the file.
    if (change.newStartYear < oldStart || change.newStartYear > year) {
        m_startYear->setFocus();
        return 0;
    }
    // Moving from 2021 to 2023 in advanced mode clears the years before 2023. In simple mode the
    // new start year is saved without clearing.
    change.carryOver = change.newStartYear != oldStart && change.mode == 1;
    if (change.carryOver) {
        const QString newText = QString::number(change.newStartYear);
        const QString question = QStringLiteral("%1 --> %2年度余额结转：\n").arg(oldStart).arg(newText)
            + QStringLiteral("在本年度数据文件中，结算出%1年度的年初余额后，").arg(newText)
            + QStringLiteral("不再保留%1年度以前的账簿记录。\n").arg(newText)
            + QStringLiteral("此操作执行后不可逆转，真的要执行吗？");
        // No and Cancel are treated alike: the dialog stays open with nothing changed.
        if (QoAskQuestion(question, QoMsgYesNoCancel) != QoAnswerYes) {
            m_startYear->setFocus();
            return 0;
        }
        CQoWaitWnd wait;
        // The modules must agree to each year from the closed one up to the new start: with a
        // closing mark of 202106 and a start of 2023 they are asked about 2021 and 2022. If the
        // closed year is not before the new start, they are not asked.
        for (int y = StrToInt(m_record.GetStr(CSysTab::ColClosed).left(4)); y < change.newStartYear; ++y) {
            // A new question object for each year, so that consent given for one year does not
            // count for the next.
            CQoQuestion objection;
            QString refusal;
            if (!AskAndRetry(objection, [&] { return app->ConfirmWithModules(db, y, 12, objection, &refusal); })) {
                if (!refusal.isEmpty())
                    QoShowMessage(refusal, QoMsgKind::Error);
                m_startYear->setFocus();
                return 0;
            }
        }
        // Offered after the modules agree, so that no backup is made for a carry-over they refuse,
        // and before the save, while the old years are still in the file.
        if (!app->SysTab().OfferBackupBeforeChange(QStringLiteral("年度结转"))) {
            m_startYear->setFocus();
            return 0;
        }
    }
    {
        CQoWaitWnd wait;
        // Whatever stopped the save is shown once, and the dialog stays open.
        if (SaveYearFileInfo(db, m_record, change) != 1) {
            const QString why = db->GetLastError();
            QoShowMessage(why.isEmpty() ? QStringLiteral("数据文件信息没有保存！") : why, QoMsgKind::Error);
            return 0;
        }
    }
    // When the application works on this same data file, its own loaded record is out of date
    // after the save and is read again. The names are compared without regard to case.
    CQodbs* appDb = app->GetDb();
    if (appDb && appDb->GetDataFileName(true).compare(db->GetDataFileName(true), Qt::CaseInsensitive) == 0)
        app->SysTab().Load(appDb, false);

    WriteBackupSettings(GetAppRegPath(), m_auto->isChecked() ? 1 : 0, m_interval->currentIndex(), m_folder->text(), nullptr);
    const int recent = m_recent->currentIndex();
    const int ime = m_ime->isChecked() ? 1 : 0;
    // Only the log line depends on a change; the values themselves are applied and written below
    // either way. The comparison is with the values as loaded, so it must come before anything
    // replaces them.
    if (recent != m_recentCount)
        WriteQoLog(db, 0, kInfoTask, QStringLiteral("修改了常用功能菜单控制数目"));
    if (ime != m_imeAuto)
        WriteQoLog(db, 0, kInfoTask, QStringLiteral("修改了中英文自动切换模式"));
    app->SetRecentMenuItemNum(recent);
    app->SetImeAutoChange(ime);
    WriteUiSettings(recent, ime);
    // The delay is applied to the running program and stored for later, but only when it differs
    // from the one the dialog opened with.
    if (toolTip != m_toolTipDelay) {
        app->SetToolTipWaitTime(toolTip);
        WriteToolTipWaitTime(toolTip);
    }
    return 1;
}

QString CYearFileInfoDlg::GetCtrlTip(int ctrlId)
{
    // Controls without a text of their own here, such as the kept file name or the mode list, get
    // whatever the base class answers.
    switch (ctrlId) {
    case 1009: return QStringLiteral("数据文件一个年度一个，这个就是当前数据文件的年度。");
    case 1069: return QStringLiteral("建议设成自动方式，系统会按时为你作数据备份。");
    case 1070: return QStringLiteral("如果设成手动方式，数据备份由用户择时进行。");
    case 1097: return QStringLiteral("如果设成自动方式，在这里指定备份件存放位置。");
    case 1099: return QStringLiteral("在这里查找备份件存放位置。");
    case 1105: return QStringLiteral("当前核算主体的名称");
    case 1113: return QStringLiteral("如果设成自动方式，在这里选择备份周期，建议设置成按周、或按月。");
    case 1115:
        return QStringLiteral("一个数据文件，存放当前年度数据、下年度数据、还可以存放若干个以前年度数据。")
            + QStringLiteral("这个年度就是当前数据文件中存放的数据的起始年度。");
    case 1116:
        return QStringLiteral("下年度的数据文件由上年度数据文件在年末时结转生成。结转时有两种方式：")
            + QStringLiteral("一种是将上年度的账目余额结转至下年度；另一种将上年度数据文件的所有数据")
            + QStringLiteral("原封不动地复制到下年度数据文件中。换句话说，前一种方法新年度数据文件中不含")
            + QStringLiteral("有以前年度的数据；后一促方法新年度数据文件中含有若干个以前年度的数据。")
            + QStringLiteral("这里选择的年度数就是用来控制年末结时。");
    case 1117: return QStringLiteral("置成开时，系统会对以后的数据操作留下日志、否则不作日志记录，建议置成“开”。");
    case 1151: return QStringLiteral("对外报送数据时的身份码。不需要可以不设置。");
    case 1152: return QStringLiteral("当前核算主体的法定代表人");
    default: return CQoVrlDlg::GetCtrlTip(ctrlId);
    }
}
