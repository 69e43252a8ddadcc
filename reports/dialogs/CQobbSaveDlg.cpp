/*
 * Sets up, checks and, for a change, stores the directory entry of a report's master table or of
 * one of its sub-tables. The constructor only creates the controls; OnInitDialog calls initialise,
 * which refuses entries that may not be edited, loads m_master and m_sub and fills the fields from
 * them. CheckAndAccept carries the fields back into the same two records and goes on to
 * acceptMaster or acceptSubTable. In mode 0 these write through saveChange, passing the old key
 * beside the new values; in another mode the records just keep the input for the result getters.
 */
#include "reports/dialogs/CQobbSaveDlg.h"

#include "codetables/CQoset.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgLayout.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/PathText.h"
#include "foundation/util/TextPieces.h"
#include "foundation/util/TextRoutines.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbPeriods.h"
#include "shell/AppAccessors.h"
#include "shell/QoApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order is binding: an index here is also the position in the kinds string, the offset of the
// control id and the place in the dependency rule of UpdatePeriodChecks (1 to 3 hang on 年报, 4 to 6
// on 月报).
const char* const kKindNames[CQobbSaveDlg::kPeriodKinds] = {"年报", "月报", "季报", "半年报", "日报", "旬报", "半月报"};

// Returns the widget with its own type, so it can be given an id in the same expression that
// creates it and stores it in a typed member.
template <class W>
W* withId(W* widget, int id)
{
    SetCtrlId(widget, id);
    return widget;
}

} // namespace

// Nothing is read from the database here; the fields stay empty until initialise runs. The
// separator of subNo is made uniform at once because initialise splits the number at the backslash
// only.
CQobbSaveDlg::CQobbSaveDlg(int mode, int reportNo, const QString& subNo, QWidget* parent, CQodbs* db)
    : CQoVrlDlg(kTemplateId, nullptr, db ? db : GetAppDb(), parent)
    , m_mode(mode)
    , m_reportNo(reportNo)
    , m_subNo(QString(subNo).replace(u'/', u'\\'))
{
    setWindowTitle(QStringLiteral("文件保存"));
    auto* layout = new QVBoxLayout(this);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(withId(new QLabel(QStringLiteral("单位："), this), 2000));
    unitRow->addWidget(withId(new QComboBox(this), 2001), 1);
    layout->addLayout(unitRow);

    m_masterGroup = withId(new QGroupBox(QStringLiteral("母表"), this), 1100);
    auto* master = new QFormLayout(m_masterGroup);
    m_masterNoEdit = withId(new CQoEdit(m_masterGroup), 1045);
    m_masterNameEdit = withId(new CQoEdit(m_masterGroup), 1046);
    m_hostCombo = withId(new QComboBox(m_masterGroup), 2003);
    master->addRow(QStringLiteral("&1.表号："), m_masterNoEdit);
    master->addRow(QStringLiteral("&2.表名："), m_masterNameEdit);
    master->addRow(QStringLiteral("&3.次宿主："), m_hostCombo);
    auto* kinds = new QGridLayout;
    for (int i = 0; i < kPeriodKinds; ++i) {
        // The ids run from 1102 to 1108, directly below the 1109 of the sub-table group, so an
        // eighth kind would collide with it.
        m_checks[i] = withId(new QCheckBox(QString::fromUtf8(kKindNames[i]), m_masterGroup), 1102 + i);
        kinds->addWidget(m_checks[i], i / 4, i % 4);
        // The clicked signal comes from the operator's action and not from setChecked, so the
        // changes UpdatePeriodChecks makes to the boxes do not call it again.
        connect(m_checks[i], &QCheckBox::clicked, this, [this] { UpdatePeriodChecks(); });
    }
    master->addRow(kinds);
    layout->addWidget(m_masterGroup);

    m_subGroup = withId(new QGroupBox(QStringLiteral("子表"), this), 1109);
    auto* sub = new QFormLayout(m_subGroup);
    auto* numberRow = new QHBoxLayout;
    m_prefixEdit = withId(new QLineEdit(m_subGroup), 1050);
    // The parent's part of the number is fixed; just the last part can be typed, and
    // acceptSubTable joins the two.
    m_prefixEdit->setReadOnly(true);
    m_partEdit = withId(new CQoEdit(m_subGroup), 1048);
    numberRow->addWidget(m_prefixEdit);
    numberRow->addWidget(m_partEdit, 1);
    sub->addRow(QStringLiteral("&A.表号："), numberRow);
    m_subNameEdit = withId(new CQoEdit(m_subGroup), 1049);
    sub->addRow(QStringLiteral("&B.表名："), m_subNameEdit);
    layout->addWidget(m_subGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = withId(new QPushButton(QStringLiteral("&S.确认"), this), 1);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(withId(new QPushButton(QStringLiteral("&X.取消"), this), 2));
    layout->addLayout(buttons);

    m_masterNoEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 4);
    m_masterNoEdit->setMaxLength(4);
    m_masterNameEdit->SetInputFormat(QStringLiteral("STRING"), 60);
    m_masterNameEdit->setMaxLength(60);
    m_partEdit->SetInputFormat(QStringLiteral("STRING DIGIT"), 15);
    m_partEdit->setMaxLength(15);
    m_subNameEdit->SetInputFormat(QStringLiteral("STRING"), 60);
    m_subNameEdit->setMaxLength(60);
}

QString CQobbSaveDlg::MasterName() const
{
    return m_master.GetStr(CQobbDir::ColName);
}

QString CQobbSaveDlg::SubName() const
{
    return m_sub.GetStr(CQobbDir::ColName);
}

// Reads the boxes as they stand, not m_chosen, so a kind switched off by its dependency gives "0".
// With 年报 and 月报 alone ticked the result is "1100000".
QString CQobbSaveDlg::PeriodKinds() const
{
    QString kinds;
    for (QCheckBox* check : m_checks)
        kinds += check->isChecked() ? u'1' : u'0';
    return kinds;
}

// Marks the dialog as refused, so the caller can tell this from a cancel by the operator. Callers
// must return right after it, since closing is merely scheduled.
void CQobbSaveDlg::refuse(const QString& message)
{
    QoShowMessage(message, QoMsgKind::Error);
    m_refused = true;
    // The dialog is being shown: it closes once it is up.
    QTimer::singleShot(0, this, [this] { done(Rejected); });
}

// Each entry reads "NAME caption" with the name in upper case. The name has to stay the first
// word, because CheckAndAccept cuts it out again with GetFirstWord.
void CQobbSaveDlg::fillHostCombo()
{
    m_hostCombo->clear();
    // The blank entry at index 0 stands for no host; without an application object it is the only
    // one.
    m_hostCombo->addItem(QString());
    CQoApp* app = GetQoApp();
    if (!app)
        return;
    QList<CQoTable> tables;
    app->GetTables(tables);
    for (const CQoTable& t : tables) {
        const QString name = t.record.GetTableName(t.nTab).toUpper();
        if (dynamic_cast<const CQosetClass*>(&t.record.TableClass()) == nullptr || name == QStringLiteral("QODW"))
            continue;
        m_hostCombo->addItem(QStringLiteral("%1 %2").arg(name, t.record.GetCaption(t.nTab)));
    }
}

// The result is false after a refusal, and the remaining fields are then left unfilled. The order
// matters: the host list is filled before the stored host is looked up in it, and the period boxes
// are set before their dependencies are applied.
bool CQobbSaveDlg::initialise()
{
    if (m_reportNo >= 0 && !CQobbDir::IsPeriodOpen(m_subNo)) {
        refuse(QStringLiteral("此表所在月份已月结！"));
        return false;
    }
    // A last part containing a letter bars a change only; with a nonzero mode the same number
    // passes.
    if (m_reportNo >= 0 && m_mode == 0) {
        const QString last = GetFileNameOfPath(m_subNo.section(u'\\', -1), false);
        if (GetCharClassMask(last) & QoCharLetter) {
            refuse(QStringLiteral("不能修改固定报告期的报表！"));
            return false;
        }
    }
    // Without units the selector hides itself and the layout closes the gap.
    InitUnitCombo(-1, -1, 2, m_reportNo >= 1 && m_mode != 0 ? 2 : 0, QStringLiteral("汇总表"));
    fillHostCombo();
    setWindowTitle(QStringLiteral("%1%2表").arg(m_mode == 0 ? QStringLiteral("修改") : QStringLiteral("新增"),
                                               m_subNo.isEmpty() ? QStringLiteral("母") : QStringLiteral("子")));

    m_master.SetReportNo(m_reportNo);
    m_sub.SetReportNo(m_reportNo);
    m_sub.SetSubNo(m_subNo);
    CQodbs* db = Db();
    CQobb header;
    if (m_reportNo >= 1) {
        if (!db || m_master.SelectEntries(db, m_reportNo, QString()) <= 0) {
            refuse(QStringLiteral("该母表不存在！"));
            return false;
        }
        // The directory entry alone is not enough: the report's own rows must exist too, as the
        // header with its host and period kinds is taken from them.
        CBbInfo info;
        if (info.SelectReportRows(db, m_reportNo, QString(), QString(), QString()) <= 0) {
            refuse(QStringLiteral("该母表不存在！"));
            return false;
        }
        ApplyHeaderRecord(header, info);
        // The sub-table's entry is loaded for a change only. When one is added, m_subNo is the
        // number it goes under, and m_sub gets its full number in acceptSubTable.
        if (m_mode == 0 && !m_subNo.isEmpty() && m_sub.SelectEntries(db, m_reportNo, m_subNo) <= 0) {
            refuse(QStringLiteral("该子表不存在！"));
            return false;
        }
        // Trimmed and in upper case like the names in the list and m_host, so CheckAndAccept
        // compares like with like. The search starts at 1 to pass over the blank entry.
        m_previousHost = header.DEPTAB.trimmed().toUpper();
        for (int i = 1; !m_previousHost.isEmpty() && i < m_hostCombo->count(); ++i) {
            if (m_hostCombo->itemText(i).startsWith(m_previousHost)) {
                m_hostCombo->setCurrentIndex(i);
                break;
            }
        }
    } else {
        // A new report: the next free number, and the period kinds a new report starts with.
        m_master.SetReportNo(db ? qMax(0, CQobbDir::GetMaxReportNo(db)) + 1 : 1);
        // A default-constructed CQobb supplies the kinds, so a change of its default reaches this
        // dialog as well.
        header.sNa = CQobb().sNa;
    }
    // A string shorter than seven leaves the remaining kinds off, and any character but "0" counts
    // as on: "11" ticks 年报 and 月报 and nothing else.
    for (int i = 0; i < kPeriodKinds; ++i)
        m_checks[i]->setChecked(i < header.sNa.size() && header.sNa.at(i) != u'0');
    m_masterNoEdit->setText(QString::number(m_master.GetReportNo()));
    m_masterNameEdit->setText(MasterName().trimmed());

    QString prefix;
    QString part;
    // Changing "03\12" gives the prefix "03\" and the part "12"; adding under "03\12" makes the
    // whole number the prefix and leaves the part empty. Without a backslash lastIndexOf gives -1,
    // so the prefix is empty and the part is the whole number.
    if (m_reportNo >= 0) {
        if (m_mode != 0) {
            prefix = m_subNo;
        } else {
            const int cut = m_subNo.lastIndexOf(u'\\');
            prefix = m_subNo.left(cut + 1);
            part = m_subNo.mid(cut + 1);
        }
    }
    // Brings the prefix to exactly one closing backslash, or to nothing at the top level, so that
    // acceptSubTable can simply append the part.
    prefix = TrimRightChars(prefix, QStringLiteral("/\\"));
    if (!prefix.isEmpty())
        prefix += u'\\';
    m_prefixEdit->setText(prefix);
    m_partEdit->setText(part);
    m_subNameEdit->setText(SubName().trimmed());
    // Must come before the boxes are disabled below: it records enabled boxes only, and it would
    // enable some of them again if it ran afterwards.
    UpdatePeriodChecks();

    if (MasterOnly()) {
        m_subGroup->hide();
    } else {
        // For a sub-table the master's data stays visible but locked. CheckAndAccept still reads
        // the report number from this disabled field.
        m_masterNoEdit->setEnabled(false);
        m_masterNameEdit->setEnabled(false);
        m_hostCombo->setEnabled(false);
        for (QCheckBox* check : m_checks)
            check->setEnabled(false);
    }
    adjustSize();
    return true;
}

int CQobbSaveDlg::GetRectValueName(QString* out)
{
    const int named = CQoVrlDlg::GetRectValueName(out);
    // The suffix is added only when the base class supplied a name and the caller passed a string
    // to receive it.
    if (named && out && MasterOnly())
        *out += QStringLiteral("_Master");
    return named;
}

void CQobbSaveDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // The result can be dropped here, because refuse has already set m_refused and scheduled the
    // closing.
    initialise();
}

void CQobbSaveDlg::UpdatePeriodChecks()
{
    // What the operator ticked stays his choice while a kind it depends on is off, so ticking
    // 年报 again brings back the 月报 he had chosen.
    for (int i = 0; i < kPeriodKinds; ++i) {
        // A disabled box was cleared by the loop below, so reading it would wipe out the choice to
        // be remembered.
        if (m_checks[i]->isEnabled())
            m_chosen[i] = m_checks[i]->isChecked();
    }
    const bool year = m_checks[0]->isChecked();
    // Takes m_chosen rather than the box: when 年报 has just been ticked again, the 月报 box is still
    // cleared at this point. With 月报 and 日报 chosen earlier, both therefore return in this one
    // pass.
    const bool month = year && m_chosen[1];
    for (int i = 1; i < kPeriodKinds; ++i) {
        const bool allowed = i <= 3 ? year : month;
        m_checks[i]->setEnabled(allowed);
        m_checks[i]->setChecked(allowed && m_chosen[i]);
    }
}

// Always returns 0, the value for refused input, so that a check can report and leave in one
// statement.
int CQobbSaveDlg::fail(const QString& message, QWidget* field)
{
    QoShowMessage(message, QoMsgKind::Error);
    field->setFocus();
    return 0;
}

int CQobbSaveDlg::CheckAndAccept()
{
    // Text that is no number becomes 0 here, which acceptMaster turns down.
    m_master.SetReportNo(m_masterNoEdit->text().trimmed().toInt());
    m_sub.SetReportNo(m_master.GetReportNo());
    m_host = GetFirstWord(GetComboSelText(m_hostCombo)).toUpper();
    // The question comes before anything is written.
    if (m_mode == 0 && m_reportNo >= 0 && m_subNo.isEmpty() && m_host != m_previousHost && !m_previousHost.isEmpty()) {
        // Asked only when an existing master table would lose a host it already has; setting a
        // first host or keeping the old one raises no question. 否 and 取消 both return to the host
        // list with nothing stored.
        const int answer = QoAskQuestion(QStringLiteral("次宿主发生了变化，若要修改此表的“次宿主”，"
                                                        "系统将会删除原次宿主的所有子表数据，继续吗？"),
                                         QoMsgYesNoCancel);
        if (answer != QoAnswerYes) {
            m_hostCombo->setFocus();
            return 0;
        }
    }
    return MasterOnly() ? acceptMaster() : acceptSubTable();
}

// The entry holds the new values and old the key it is stored under. Db() must not be null, which
// both callers check first. The kinds and host are passed for a master table and stay null for a
// sub-table.
bool CQobbSaveDlg::saveChange(CQobbDir& entry, const CQobbDir& old, const QString* kinds, const QString* host)
{
    bool saved = false;
    {
        // The guard is confined to this block, so it is gone before ShowLastError reports the
        // failure.
        CQoShowErrors quiet(Db(), false);
        saved = entry.SaveEntryChange(Db(), old, kinds, host);
    }
    if (!saved)
        Db()->ShowLastError();
    return saved;
}

int CQobbSaveDlg::acceptMaster()
{
    const QString number = m_masterNoEdit->text().trimmed();
    // Tested on the text before the number is judged, so an empty field gets its own message while
    // "0" falls to the next check.
    if (number.isEmpty())
        return fail(QStringLiteral("母表号不能为空"), m_masterNoEdit);
    if (m_master.GetReportNo() < 1)
        return fail(QStringLiteral("母表号应为大于零的数"), m_masterNoEdit);
    const QString name = m_masterNameEdit->text().trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("母表名不能为空"), m_masterNameEdit);
    // Written into the record itself, from which MasterName and saveChange take it.
    m_master.GetStr(CQobbDir::ColName) = name;
    if (m_mode != 0)
        return 1;
    CQodbs* db = Db();
    if (!db)
        return 0;
    // Carries the number the dialog was opened with. If 12 was changed to 15, old holds 12 and
    // m_master 15.
    CQobbDir old;
    old.SetReportNo(m_reportNo);
    const QString kinds = PeriodKinds();
    if (!saveChange(m_master, old, &kinds, &m_host)) {
        m_masterNoEdit->setFocus();
        return 0;
    }
    return 1;
}

int CQobbSaveDlg::acceptSubTable()
{
    const QString part = m_partEdit->text().trimmed();
    if (part.isEmpty())
        return fail(QStringLiteral("子表号不能为空"), m_partEdit);
    // Digits only, so the part can neither add another level with a backslash nor hold a letter,
    // which initialise would refuse at a later change.
    if (!IsAllDigits(part))
        return fail(QStringLiteral("子表号应为数字"), m_partEdit);
    // The prefix is empty or ends in a backslash: "03\" and "12" give "03\12". Unlike the master's
    // name, the sub-table's name may be empty.
    m_sub.SetSubNo(m_prefixEdit->text() + part);
    m_sub.GetStr(CQobbDir::ColName) = m_subNameEdit->text().trimmed();
    if (m_mode != 0)
        return 1;
    CQodbs* db = Db();
    if (!db)
        return 0;
    // Both halves of the old key are needed, since the report number alone would stand for the
    // master table.
    CQobbDir old;
    old.SetReportNo(m_reportNo);
    old.SetSubNo(m_subNo);
    if (!saveChange(m_sub, old)) {
        m_partEdit->setFocus();
        return 0;
    }
    return 1;
}
