/*
 * Drives the dialog that adds source reports into a copy of the open table's values. One edit box
 * serves two texts, the generation program (mode 0) and the source list (mode 1): takeEditText
 * moves the box into the buffer of the current mode and SetEditMode swaps the texts.
 * GenerateSources turns the program into the list, and CheckAndAccept splits that list and adds
 * the sources one after another to m_target. StoreProgram writes a changed program into the
 * document, unasked after a completed run and after a question on cancel.
 */
#include "reports/calc/BbSumDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoCurrentDb.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/ReplaceTrim.h"
#include "reports/dialogs/SpinArrows.h"
#include "reports/model/CQobbDocState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The edit box holds "\n" line ends.
QString sumShownText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

} // namespace

CBbSumDlg::CBbSumDlg(CQobbDocState* doc, QWidget* parent) : CQoDlg(kDialogId, parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("报表汇总"));
    const CQobb& table = doc->Table();

    m_loadedScript = table.sScript;
    m_script = QoBbSumScript::Parse(m_loadedScript);
    // An untouched template counts as unchanged.
    if (TrimChars(m_script.program, kQoWhiteSpace).isEmpty())
        m_script.program = m_loadedScript = GetConsolidationTemplate();

    // Report 5 named "X" is labelled "5X", and its sub-table "02" is labelled "5\02X". A negative
    // number leaves the label empty.
    if (doc->nNo >= 0) {
        m_targetLabel = doc->sSubNo.isEmpty() ? QStringLiteral("%1%2").arg(doc->nNo).arg(table.sSubName)
                                              : QStringLiteral("%1\\%2%3").arg(doc->nNo).arg(doc->sSubNo, table.sSubName);
    }
    QStringList values;
    // The target starts with the values the table now holds, so the sources add to them unless the
    // target is cleared first.
    table.GetCellPartArray(values, doc->hasSubTable ? 3 : 0);
    m_target.Set(doc->HDO, table.DEPTAB, doc->DEP, m_targetLabel, table.nRowNum, table.nColNum, values);

    // ---- Controls ----
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("目标报表："), this));
    m_label = new QLabel(m_targetLabel, this);
    SetCtrlId(m_label, kTargetLabelId);
    head->addWidget(m_label, 1);
    layout->addLayout(head);

    m_edit = new QPlainTextEdit(this);
    SetCtrlId(m_edit, kEditId);
    m_edit->setMinimumSize(420, 220);
    layout->addWidget(m_edit, 1);

    auto* modeButtons = new QHBoxLayout;
    const auto makeButton = [this, modeButtons](int id, const QString& text) {
        auto* button = new QPushButton(text, this);
        SetCtrlId(button, id);
        // A push button in a dialog is auto-default unless told otherwise, so Enter on a focused
        // mode button would press it.
        button->setAutoDefault(false);
        modeButtons->addWidget(button);
        return button;
    };
    m_showProgram = makeButton(kShowProgramId, QStringLiteral("&E.编辑“源报表生成程序”"));
    makeButton(kRunProgramId, QStringLiteral("&R.用源报表程序生成源报表"));
    m_showSources = makeButton(kShowSourcesId, QStringLiteral("&F.编辑参与汇总的源报表"));
    layout->addLayout(modeButtons);

    auto* settings = new QHBoxLayout;
    // Both numbers change only through their spins.
    const auto makeNumber = [this, settings](const QString& caption, int editId, int spinId) {
        auto* label = new QLabel(caption, this);
        auto* edit = new QLineEdit(this);
        SetCtrlId(edit, editId);
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setFixedWidth(70);
        label->setBuddy(edit);
        auto* spin = new CQoSpinArrows(spinId, this);
        // Both spins share this handler, and the id tells which number steps.
        connect(spin, &CQoSpinArrows::stepped, this, [this](int id, bool up) {
            if (id == kScaleSpinId)
                SpinScale(up);
            else
                SpinDecimals(up);
        });
        settings->addWidget(label);
        settings->addWidget(edit);
        settings->addWidget(spin);
        return edit;
    };
    m_scaleEdit = makeNumber(QStringLiteral("&A.缩小倍数："), kScaleEditId, kScaleSpinId);
    m_decimalsEdit = makeNumber(QStringLiteral("&B.小数位数："), kDecimalsEditId, kDecimalsSpinId);
    m_clearBox = new QCheckBox(QStringLiteral("&Q.清空目标表"), this);
    SetCtrlId(m_clearBox, kClearTargetId);
    m_clearBox->setChecked(m_script.clearTarget != 0);
    connect(m_clearBox, &QCheckBox::toggled, this, [this](bool on) { m_script.clearTarget = on ? 1 : 0; });
    settings->addWidget(m_clearBox);
    settings->addStretch(1);
    layout->addLayout(settings);

    auto* buttons = new QHBoxLayout;
    const QoOkCancelButtons closing = AddOkCancelButtons(buttons, this, QStringLiteral("汇总(&S)"));
    closing.ok->setDefault(true);
    closing.cancel->setText(QStringLiteral("取消(&X)"));
    layout->addLayout(buttons);

    // The box must hold the program before SetEditMode runs, because that call first takes the box
    // into m_script.program and an empty box would wipe it.
    m_edit->setPlainText(sumShownText(m_script.program));
    showScale();
    SetEditMode(0);
    enableControls();
}

void CBbSumDlg::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    SetDefaultId(1);
}

bool CBbSumDlg::canEditProgram() const
{
    return !m_doc->readOnly && m_doc->CheckRight(CQobbDocState::kFormatRight);
}

// Locks only the settings that are stored with the program. The source list stays editable without
// the right, since SetEditMode makes the box read-only in mode 0 alone.
void CBbSumDlg::enableControls()
{
    const bool on = canEditProgram();
    for (int id : {kScaleEditId, kScaleSpinId, kDecimalsEditId, kDecimalsSpinId, kClearTargetId}) {
        if (QWidget* w = FindCtrl(this, id))
            w->setEnabled(on);
    }
}

void CBbSumDlg::showScale()
{
    m_scaleEdit->setText(ScaleText(m_script.scale));
    m_decimalsEdit->setText(QString::number(m_script.decimals));
}

QString CBbSumDlg::EditText() const
{
    return m_edit->toPlainText();
}

void CBbSumDlg::SetEditText(const QString& text)
{
    // Only the box changes here; the buffer follows when takeEditText next runs.
    m_edit->setPlainText(sumShownText(text));
}

void CBbSumDlg::SetClearTarget(bool on)
{
    m_clearBox->setChecked(on);
    // The toggled signal comes only when the box changes, so the setting is also written directly.
    m_script.clearTarget = on ? 1 : 0;
}

void CBbSumDlg::takeEditText()
{
    // m_editMode must still be the mode the box was filled for, otherwise the text lands in the
    // wrong buffer. A buffer "a\r\nb" shows as "a\nb" and is left alone while unedited; edited to
    // "a\nc" it is stored as "a\r\nc".
    QString& buffer = m_editMode == 0 ? m_script.program : m_sourceList;
    QString shown = m_edit->toPlainText();
    // The edit box shows line ends as "\n"; an unchanged text keeps its own line ends.
    if (sumShownText(buffer) == shown)
        return;
    shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    buffer = shown;
}

void CBbSumDlg::SetEditMode(int mode)
{
    m_edit->setReadOnly(mode == 0 && !canEditProgram());
    // The old mode's text has to be taken before m_editMode changes and before the box is
    // refilled, or the operator's edits are lost.
    takeEditText();
    m_editMode = mode;
    m_showProgram->setEnabled(mode == 1);
    m_showSources->setEnabled(mode == 0);
    m_edit->setPlainText(sumShownText(mode == 0 ? m_script.program : m_sourceList));
}

bool CBbSumDlg::SpinScale(bool up)
{
    // Up lowers the index, the reverse of the decimals spin: from index 3, up gives 2 and down
    // gives 4 if kMaxScale allows it. A step past either end changes nothing.
    const int next = m_script.scale + (up ? -1 : 1);
    if (next < 0 || next > QoBbSumScript::kMaxScale) {
        showScale();
        return RefuseWithBeep();
    }
    m_script.scale = next;
    showScale();
    return true;
}

bool CBbSumDlg::SpinDecimals(bool up)
{
    const int next = m_script.decimals + (up ? 1 : -1);
    if (next < 0 || next > QoBbSumScript::kMaxDecimals)
        return RefuseWithBeep();
    m_script.decimals = next;
    showScale();
    return true;
}

bool CBbSumDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case kShowProgramId: SetEditMode(0); return true;
    case kShowSourcesId: SetEditMode(1); return true;
    case kRunProgramId: GenerateSources(); return true;
    default: return CQoDlg::OnCommand(commandId);
    }
}

bool CBbSumDlg::GenerateSources()
{
    // Saves a program still being edited in the box, so the run uses what the operator sees. In
    // mode 1 this takes the old list, which the next step drops.
    takeEditText();
    m_sourceList.clear();
    QStringList list;
    // A program that fails and one that names no report end alike: the list stays empty and the
    // mode does not change.
    if (!RunProgram(m_script.program, list) || list.isEmpty()) {
        if (m_editMode == 1)
            m_edit->setPlainText(sumShownText(m_sourceList));
        return false;
    }
    for (const QString& line : std::as_const(list))
        m_sourceList += line + QStringLiteral("\r\n");
    m_edit->setReadOnly(false);
    // With the list already on show the box is refilled directly. SetEditMode(1) would first take
    // the old box text back over the new list.
    if (m_editMode == 1)
        m_edit->setPlainText(sumShownText(m_sourceList));
    else
        SetEditMode(1);
    return true;
}

// ---- The generation program ----

bool CBbSumDlg::RunProgram(const QString& program, QStringList& list)
{
    QoBbSumProgramRun run;
    run.db = GetQoDb();
    run.nNo = m_doc->nNo;
    run.sSubNo = m_doc->sSubNo;
    const bool ok = RunConsolidationProgram(run, program, list);
    // Notes are shown whether the run succeeded or not, and before the error.
    for (const QString& note : std::as_const(run.notes))
        QoShowMessage(note, QoMsgKind::Info);
    if (!ok && !run.error.isEmpty())
        QoShowMessage(run.error, QoMsgKind::Error);
    return ok;
}

void CBbSumDlg::ExpandFolderList(const QString& text, QStringList& out) const
{
    ExpandConsolidationFolders(GetQoDb(), text, out);
}

// ---- Consolidating ----

int CBbSumDlg::CheckAndAccept()
{
    // Takes the pending edit of whichever text is on show, so both the list split below and the
    // program stored at the end are current.
    SetEditMode(1);
    QStringList lines;
    SplitSourceLines(m_sourceList, lines);
    if (lines.isEmpty()) {
        QoShowMessage(QStringLiteral("无可汇总的报表！"), QoMsgKind::Error);
        return 0;
    }
    // Clearing waits until the list is known to have lines, so an empty list leaves the target as
    // it was.
    if (m_script.clearTarget)
        ClearConsolidationTarget(m_target, m_doc->Table().numFormats);
    if (m_doc->nNo < 0 || m_doc->sSubNo.isEmpty()) {
        QoShowMessage(QStringLiteral("目标表号有误！"), QoMsgKind::Error);
        return 0;
    }
    for (const QString& line : std::as_const(lines)) {
        if (!AddSourceReport(line))
            return 0;
    }
    // Reached only when no source stopped the run, so a stopped run does not store the program
    // here.
    StoreProgram(false);
    return 1;
}

bool CBbSumDlg::AddSourceReport(const QString& given)
{
    CCaculateChildData source;
    // A source that cannot be loaded adds nothing. Only the answer No gives false; otherwise the
    // caller goes on with the next line.
    if (!LoadConsolidationSource(GetQoDb(), given, m_doc->HDO, m_doc->DEP, source))
        return QoAskQuestion(given + QStringLiteral("\n无法打开此报表！继续吗？"), QoMsgYesNoCancel) != QoAnswerNo;
    // A source of another size is added after the question too; only No keeps it out and ends the
    // run.
    if ((source.rows != m_target.rows || source.columns != m_target.columns)
        && QoAskQuestion(ConsolidationSizeQuestion(given, source, m_targetLabel, m_target), QoMsgYesNoCancel)
               == QoAnswerNo)
        return false;
    AddConsolidationSource(m_target, m_doc->Table().numFormats, source, m_script.scale, m_script.decimals);
    return true;
}

bool CBbSumDlg::StoreProgram(bool ask)
{
    // In mode 1 the program was already taken when the box switched to the list.
    if (m_editMode == 0)
        takeEditText();
    const QString script = m_script.Text();
    if (script == m_loadedScript)
        return false;
    if (ask && QoAskQuestion(QStringLiteral("汇总程序被改变，认可吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return false;
    m_doc->counters[9] = 1;
    m_doc->Table().sScript = QoBbSumScript::Stored(script);
    // The stored text becomes the new base of comparison, so a second call without further edits
    // finds no change.
    m_loadedScript = script;
    return true;
}

void CBbSumDlg::reject()
{
    // The edit is taken first so that the comparison sees it. The dialog closes whatever the
    // operator answers about storing.
    takeEditText();
    StoreProgram(true);
    CQoDlg::reject();
}
