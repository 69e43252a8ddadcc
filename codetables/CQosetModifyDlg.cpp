/*
 * Adds or edits one record of a code table, together with its mnemonic and the operators who hold
 * it. The caller runs SetTable, then SetRecord, then DoModal, which fills the dialog through
 * LoadItem before showing it. In a tree the user edits only the segment below m_parent: LoadItem
 * cuts the parent's code off, CheckAndAccept puts it back for the save, and restoreSegment cuts it
 * again after a failure. m_unchanged keeps the record as loaded, with its full code, for the
 * update to compare with.
 */
#include "codetables/CQosetModifyDlg.h"

#include "codetables/CQodw.h"
#include "codetables/CQosetCommands.h"
#include "codetables/PeriodChecks.h"
#include "codetables/QosetServices.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "controls/dialogs/WaitWnd.h"
#include "controls/lists/DataFileHooks.h"
#include "controls/lists/OperatorCombo.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/ReplaceTrim.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CChkOprs::CChkOprs(CQosetModifyDlg* owner, QWidget* parent)
    : CQoTreeCtrl(parent)
    , m_owner(owner)
{
    setRootIsDecorated(false);
}

// Passes a change of a row on to the dialog, which then brings the box for all operators into
// line.
void CChkOprs::OnCheckChanged(QTreeWidgetItem*, int)
{
    if (m_owner)
        m_owner->OnOperatorChecksChanged();
}

// Creates the unit string on the heap first, so that the base class can be given its address
// before any member of this class exists.
CQosetModifyDlg::CQosetModifyDlg(int templateId, CQodbs* db, QWidget* parent)
    : CQosetModifyDlg(templateId, std::make_unique<QString>(), db, parent)
{
}

// The base class is built before m_unitCode, so it takes the raw pointer while the parameter still
// owns the string. Moving the unique_ptr afterwards leaves the string at the same address, and the
// pointer stays valid.
CQosetModifyDlg::CQosetModifyDlg(int templateId, std::unique_ptr<QString> unit, CQodbs* db, QWidget* parent)
    : CQoAppDlg(templateId, unit.get(), db, parent)
    , m_unitCode(std::move(unit))
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_codeLabel = new QLabel(this);
    SetCtrlId(m_codeLabel, 1422);
    m_parentEdit = new QLineEdit(this);
    m_parentEdit->setReadOnly(true);
    SetCtrlId(m_parentEdit, 1404);
    m_codeEdit = new CQoEdit(this);
    SetCtrlId(m_codeEdit, 1406);
    m_nameLabel = new QLabel(this);
    SetCtrlId(m_nameLabel, 1423);
    m_nameEdit = new CQoEdit(this);
    SetCtrlId(m_nameEdit, 1407);
    // The labels carry the mnemonics of their edit boxes ("&D." and "&M.").
    m_codeLabel->setBuddy(m_codeEdit);
    m_nameLabel->setBuddy(m_nameEdit);
    m_mnemonicLabel = new QLabel(QStringLiteral("助记码："), this);
    m_mnemonicEdit = new CQoEdit(this);
    SetCtrlId(m_mnemonicEdit, 1419);
    // Lets eventFilter see the focus arrive, which is when an empty mnemonic gets filled.
    m_mnemonicEdit->installEventFilter(this);
    m_allOperators = new QCheckBox(QStringLiteral("&Q.操作员授权"), this);
    m_allOperators->setTristate(true);
    SetCtrlId(m_allOperators, 1421);
    m_operators = new CChkOprs(this, this);
    m_operators->setHeaderHidden(true);
    SetCtrlId(m_operators, 1417);
    grid->addWidget(m_codeLabel, 0, 0);
    // Without a parent the code edit takes the parent's place.
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(m_parentEdit);
    codeRow->addWidget(m_codeEdit, 1);
    grid->addLayout(codeRow, 0, 1);
    grid->addWidget(m_nameLabel, 1, 0);
    grid->addWidget(m_nameEdit, 1, 1);
    grid->addWidget(m_mnemonicLabel, 2, 0);
    grid->addWidget(m_mnemonicEdit, 2, 1);
    layout->addLayout(grid);
    layout->addWidget(m_allOperators);
    layout->addWidget(m_operators, 1);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this);
    layout->addLayout(buttons);
    // The signal clicked comes from the user only. OnOperatorChecksChanged sets the state of this
    // box from code, and with a state signal that would run OnAllOperators and overwrite the
    // single rows.
    connect(m_allOperators, &QCheckBox::clicked, this, [this] { OnAllOperators(); });
}

CQosetModifyDlg::~CQosetModifyDlg() = default;

// Gives all four records the schema of the table. It has to come before SetRecord, which uses
// m_tab to look for the mnemonic column.
void CQosetModifyDlg::SetTable(const CQoset& prototype, int nTab, int balanceOption, int itemOption)
{
    m_record = CQoset(prototype);
    m_record.InitSchema();
    m_unchanged = m_record;
    m_parent = m_record;
    m_keys = m_record;
    m_tab = nTab;
    m_balanceOption = balanceOption;
    m_itemOption = itemOption;
}

// Sets the mode and the starting record. For an edit LoadItem reads the row again by its code; for
// an addition the record supplies the parent and the key values.
void CQosetModifyDlg::SetRecord(int mode, const CQoset& record)
{
    m_mode = mode;
    m_unchanged = CQoset(record);
    m_record = m_unchanged;
    m_parent = CQoset(m_record);
    m_parent.InitSchema();
    // The extra key values of the record given (a ledger's type, a year) stay the record's.
    m_keys = CQoset(record);
    // -1 stands for a table without mnemonics, and each use of the column tests for it first.
    m_mnemonicColumn = m_record.SetClass().HasMnemonic(m_tab) ? m_record.FindColumnByKind(QoKindMnemonic) : -1;
}

// With parent "01" the segment "02" becomes "0102"; in a flat table the segment already is the
// code.
QString CQosetModifyDlg::fullCode(const QString& segment) const
{
    return IsHierarchical() ? m_parent.GetCode() + segment : segment;
}

// Prepares the record and the controls and returns 0 on failure, leaving the reason in the
// database object for DoModal to show. The order matters: the parent must be settled before a code
// can be proposed or cut, and the full code is needed for counting sub-items before it is cut to
// its segment.
int CQosetModifyDlg::LoadItem()
{
    CQodbs* db = Db();
    if (db == nullptr)
        return 0;
    const QString unit = UnitCode();
    const CQosetClass& cls = m_record.SetClass();
    const bool tree = IsHierarchical();

    // Input formats from the widths of the columns.
    const int nameColumn = m_record.FindColumnByKind(QoKindName);
    m_nameEdit->SetInputFormat(QStringLiteral("STRING"), nameColumn >= 0 ? m_record.GetColumnWidth(nameColumn) : -1);
    const int codeColumn = m_record.FindColumnByKind(QoKindCode);
    const int codeWidth = codeColumn >= 0 ? m_record.GetColumnWidth(codeColumn) : 0;
    const QString parentCode = tree ? m_record.GetParent() : QString();
    // The column holds the full code, so the parent's part is taken off, and a segment is held to
    // 20 characters. A column of 12 with a parent of 4 leaves 8; a column of 30 with the same
    // parent leaves 26, cut to 20.
    const int codeLength = tree ? qMin(20, codeWidth - int(parentCode.size())) : codeWidth;
    const int restrictions = cls.GetCodeRestrictions(m_tab);
    QString codeFormat = QStringLiteral("STRING DIGIT");
    // The first matching test wins, from the widest format down: restrictions of 10 (8 and 2) give
    // CHAR, not UPPERCHAR. With none of these bits set only digits can be typed.
    if (restrictions & (32 | 16))
        codeFormat = QStringLiteral("STRING");
    else if (restrictions & 8)
        codeFormat = QStringLiteral("STRING CHAR");
    else if (restrictions & 4)
        codeFormat = QStringLiteral("STRING LOWERCHAR");
    else if (restrictions & 2)
        codeFormat = QStringLiteral("STRING UPPERCHAR");
    m_codeEdit->SetInputFormat(codeFormat, codeLength);
    if (m_mnemonicColumn >= 0)
        m_mnemonicEdit->SetInputFormat(QStringLiteral("STRING"), m_record.GetColumnWidth(m_mnemonicColumn));

    setWindowTitle((m_mode == ModeAdd ? QStringLiteral("新增") : QStringLiteral("修改"))
                   + QStringLiteral("：%1").arg(m_record.GetCaptionFor(db, m_tab)));

    // The parent row; an edited record whose parent row is gone hangs under its nearest
    // existing ancestor.
    m_parent = CQoset(m_record);
    if (!parentCode.isEmpty()) {
        m_parent.SetCode(parentCode);
        const int found = m_parent.FindByUnitCode(db, m_tab, unit, parentCode, 0);
        if (found < 0)
            return 0;
        // A missing parent stops an addition, since the new code would hang under nothing, while
        // an existing record can still be opened for editing.
        if (found == 0) {
            if (m_mode == ModeAdd)
                return m_parent.Refuse(db, m_tab, QStringLiteral("当前##father@“%1”不存在！").arg(parentCode));
            const QString code = m_record.GetCode();
            // The last character is dropped so that the search cannot find the record itself: for
            // "010203" it starts from "01020".
            if (m_parent.LoadDeepestOnPath(db, m_tab, unit, code.left(code.size() - 1)) < 0)
                return 0;
        }
    } else {
        m_parent.InitSchema();
    }

    // A record of a table kept per unit belongs to the dialog's unit when that is a leaf
    // unit, else it is public.
    if (m_record.UsesUnit(m_tab)) {
        CQoShowErrors quiet(db, false);
        // The unit check here is only a question, so the error text from before it is kept and put
        // back.
        const QString error = db->GetLastError();
        m_record.SetUnit(CheckLeafUnit(unit, db) ? unit : QString());
        db->SetErrorText(error);
    }

    if (m_mode == ModeModify) {
        const QString code = m_record.GetCode();
        const int found = m_record.FindByUnitCode(db, m_tab, m_record.GetUnit(), code, 0);
        if (found < 0)
            return 0;
        if (found == 0)
            return m_record.Refuse(db, m_tab, QStringLiteral("待修改##rds@“%1”不存在！").arg(code));
        // The parent found above may be a more distant ancestor than the one stored in the row,
        // and the segment is cut by this one.
        if (tree)
            m_record.SetParent(m_parent.GetCode());
        if (cls.HasOperatorRights(m_tab))
            m_record.ComputeOwnGrants(db, m_tab);
    } else {
        if (tree)
            m_record.SetParent(m_parent.GetCode());
        // Cleared so that text present after a refused proposal can only come from the proposal
        // itself.
        db->SetErrorText(QString());
        QString next;
        if (m_record.ProposeNextCode(db, m_tab, m_record.GetUnit(), m_record.GetParent(), next)) {
            m_record.SetCode(next);
        } else {
            // A table whose codes cannot be counted on (letters, no siblings yet) gets no
            // proposal; a failed query stops.
            if (!db->GetLastError().isEmpty())
                return 0;
            // The code equals the parent's here, so cutting the parent off below leaves an empty
            // edit box.
            m_record.SetCode(m_record.GetParent());
        }
        // A new record is named by the operator: the name of the record it was placed beside
        // (the one selected, or the one added last) would be typed onto.
        m_record.SetName(QString());
        if (m_mnemonicColumn >= 0)
            m_record.GetValue(m_mnemonicColumn) = CQov(QString());
    }
    // Puts back the key values given to SetRecord, after the load or the proposal has worked on
    // the record.
    m_record.CopyKeyValues(m_keys);
    // Must be taken before the code is cut below, because ModifyInTrans receives it as the old
    // state with the full code.
    m_unchanged = m_record;

    const QString code = m_record.GetCode();
    m_subItems = 0;
    if (m_mode == ModeModify && tree) {
        const int under = m_record.CountByCodeSubUnits(db, m_tab, unit, code, 3);
        if (under < 0)
            return 0;
        m_subItems = under;
    }
    // "0102" under "01" is shown as "02". If only the ancestor "01" of "010203" was found, the
    // segment is "0203".
    if (tree && code.startsWith(m_parent.GetCode()))
        m_record.SetCode(code.mid(m_parent.GetCode().size()));
    m_parentEdit->setVisible(tree && !m_parent.GetCode().isEmpty());

    // Opening balances can be entered only for a leaf record of a leaf unit before the first
    // month of the data file's first year is closed.
    m_balancesEditable = 0;
    if (m_balanceOption && m_subItems == 0) {
        CQoShowErrors quiet(db, false);
        // The text starts with four digits of the year and two of the month. "202403" means month
        // 3 is closed, so balances are locked; an empty text counts as the start year with month
        // 0, which leaves them open for a leaf unit.
        const QString closed = GetQosetServices().GetClosedPeriodText(false);
        const int closedYear = closed.size() >= 4 ? closed.left(4).toInt() : GetStartYear();
        const int closedMonth = closed.size() >= 6 ? closed.mid(4, 2).toInt() : 0;
        m_balancesEditable = CheckLeafUnit(unit, db) && closedYear == GetStartYear() && closedMonth <= 0 ? 1 : 0;
    }

    // A record with sub-items keeps no mnemonic.
    const bool mnemonic = m_mnemonicColumn >= 0 && m_subItems == 0;
    m_mnemonicEdit->setVisible(mnemonic);
    m_mnemonicEdit->setEnabled(mnemonic);
    m_mnemonicLabel->setVisible(mnemonic);
    // The constructor makes no control with this id, so it is looked up and skipped when absent.
    if (QWidget* extra = FindCtrl(this, 1420)) {
        extra->setVisible(mnemonic);
        extra->setEnabled(mnemonic);
    }

    const bool operators = cls.HasOperatorRights(m_tab);
    m_operators->setVisible(operators);
    m_allOperators->setVisible(operators);
    m_operators->clear();
    if (operators) {
        for (const auto& [oprCode, oprName] : ReadQoOperators(db)) {
            auto* item = new QTreeWidgetItem(m_operators, {QStringLiteral("%1 %2").arg(oprCode, oprName)});
            // A new record starts with every operator checked. For an existing one state 1 is a
            // full grant, 2 a partial one, and anything else is shown unchecked.
            const int state = m_mode == ModeAdd ? 1 : m_record.GetOperatorGrantState(oprCode);
            SetTreeItemCheck(m_operators, item, state == 1 ? 1 : state == 2 ? 2 : 0);
        }
        OnOperatorChecksChanged();
    }
    toControls();
    return 1;
}

void CQosetModifyDlg::toControls()
{
    m_parentEdit->setText(m_parent.GetCode());
    m_codeEdit->setText(m_record.GetCode());
    m_nameEdit->setText(m_record.GetName());
    if (m_mnemonicColumn >= 0)
        m_mnemonicEdit->setText(m_record.GetStr(m_mnemonicColumn));
}

// Afterwards the record's code is the text of the edit box, in a tree only the segment, so it has
// to go through fullCode before a save.
void CQosetModifyDlg::fromControls()
{
    m_record.SetCode(m_codeEdit->text());
    m_record.SetName(m_nameEdit->text());
    if (m_mnemonicColumn >= 0)
        m_record.GetValue(m_mnemonicColumn) = CQov(m_mnemonicEdit->text());
}

// Undoes fullCode after a refused or failed save. If the edit box were given the full code "0102"
// under "01", the next attempt would build "010102".
void CQosetModifyDlg::restoreSegment()
{
    const QString code = m_record.GetCode();
    if (IsHierarchical() && code.startsWith(m_parent.GetCode()))
        m_record.SetCode(code.mid(m_parent.GetCode().size()));
    m_codeEdit->setText(m_record.GetCode());
}

// Returns Rejected without opening the dialog when the loading fails. The error text is cleared
// first so that an old message is not taken for the reason.
int CQosetModifyDlg::DoModal()
{
    if (Db() != nullptr)
        Db()->SetErrorText(QString());
    if (!LoadItem()) {
        const QString text = Db() ? Db()->GetLastError() : QString();
        QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
        return QDialog::Rejected;
    }
    // The captions are set only now because their terms are resolved through the loaded record.
    m_codeLabel->setText(m_record.ReplaceTerms(QStringLiteral("&D.##code@："), m_tab));
    m_nameLabel->setText(m_record.ReplaceTerms(QStringLiteral("&M.##name@："), m_tab));
    m_codeEdit->setFocus();
    return RunModal();
}

int CQosetModifyDlg::RunModal()
{
    return exec();
}

// Either call may come back with a question pending instead of a result; CheckAndAccept deals with
// that.
int CQosetModifyDlg::SaveItem(CQoQuestion& question)
{
    if (m_mode == ModeAdd)
        return m_record.InsertInTrans(Db(), m_tab, &question);
    return m_record.ModifyInTrans(Db(), m_tab, m_unchanged, &question);
}

// Takes over the controls, checks them and saves; returns 1 once the record is stored and 0 when
// the user has to correct something or declined a question. The cheap checks on name and mnemonic
// come before anything that needs the database.
int CQosetModifyDlg::CheckAndAccept()
{
    CQoWaitWnd wait;
    if (!CheckYearOpen())
        return 0;
    fromControls();
    // Blanks are removed inside the code as well as at its ends: "0 1" becomes "01".
    m_record.SetCode(RemoveChars(m_record.GetCode(), QStringLiteral(" \n\t\r\n")));
    if (m_record.GetName().isEmpty()) {
        wait.Hide();
        QoShowMessage(m_record.ReplaceTerms(QStringLiteral("##name@不能为空！"), m_tab), QoMsgKind::Error);
        m_nameEdit->setFocus();
        return 0;
    }
    if (m_mnemonicColumn >= 0) {
        // The mnemonic edit is hidden for a record with sub-items but may still hold the old text,
        // which would be saved again without this.
        if (m_subItems > 0)
            m_record.GetValue(m_mnemonicColumn) = CQov(QString());
        const QString mnemonic = m_record.GetStr(m_mnemonicColumn);
        // "123" is refused and "a123" passes; an empty mnemonic is allowed and is tested for
        // first.
        if (!mnemonic.isEmpty() && IsAllDigits(mnemonic)) {
            wait.Hide();
            QoShowMessage(QStringLiteral("助记码不能全为数字！"), QoMsgKind::Error);
            m_mnemonicEdit->setFocus();
            return 0;
        }
    }
    CQodbs* db = Db();
    // From here on m_record holds the full code, and the failure exits below call restoreSegment
    // before they return.
    m_record.SetCode(fullCode(m_record.GetCode()));

    if (m_mode == ModeAdd) {
        int ask = 0;
        // Checked for additions only. The call sets ask when the position permits both a public
        // and a private record, and the user then decides; an empty unit marks the record as
        // public.
        if (!m_record.CheckPublicPrivatePosition(db, m_tab, m_parent, m_record.GetUnit(), GetCurrentOperatorCode(), ask,
                                                 -1)) {
            restoreSegment();
            wait.Hide();
            const QString text = db->GetLastError();
            QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
            return 0;
        }
        if (ask) {
            const QString question = QStringLiteral("此##rds@是公有##rds@吗？\n") + QStringLiteral("\n选“是”，公有##rds@")
                                     + QStringLiteral("\n选“否”，当前单位的私有##rds@");
            if (QoAskQuestion(m_record.ReplaceTerms(question, m_tab), QoMsgYesNoCancel) == QoAnswerYes)
                m_record.SetUnit(QString());
        }
    }

    // The operators checked hold the record, those partly checked part of it.
    const int operatorsColumn = m_record.FindColumnByKind(QoKindOperators);
    if (m_record.SetClass().HasOperatorRights(m_tab) && operatorsColumn >= 0) {
        // Operators "01" checked and "02" partly checked are stored as "01;02*"; unchecked ones
        // are left out. The code is the part of the row's text before the first blank, as LoadItem
        // wrote it.
        QStringList held;
        for (int i = 0; i < m_operators->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_operators->topLevelItem(i);
            const QString oprCode = item->text(0).section(u' ', 0, 0);
            const int check = GetTreeItemCheck(item);
            if (check == 1)
                held << oprCode;
            else if (check == 2)
                held << oprCode + u'*';
        }
        m_record.GetValue(operatorsColumn) = CQov(held.join(u';'));
    }

    // The first record of a level fixes the length of the level's codes for every later one;
    // the operator is told so, and where the length can still be changed.
    const bool firstOfLevel = m_mode == ModeAdd && IsHierarchical() && AreCodeLengthsChangeable(m_record, m_tab)
                              && !m_record.SetClass().IsCodeLengthLocked(m_tab)
                              && m_record.GetMaxCodeUnder(db, m_tab, m_parent.GetCode(), false, false, QString()) == 0;

    // The save; a question of the table (a repeated name, a merge) is asked and, after a
    // Yes, the save runs again in a transaction of its own.
    CQoQuestion question;
    // The same question object goes into every round, so the save can find the answers already
    // given.
    for (;;) {
        if (SaveItem(question)) {
            // Worked out before the save, because afterwards the new record itself would count as
            // a code of the level.
            if (firstOfLevel)
                tellLevelLength();
            return 1;
        }
        // No pending question means a real failure, which is reported. An answer that does not let
        // the save go on leaves the loop without a message.
        if (!question.IsPending()) {
            wait.Hide();
            const QString text = db->GetLastError();
            QoShowMessage(text.isEmpty() ? QStringLiteral("有错误") : text, QoMsgKind::Error);
            break;
        }
        wait.Hide();
        if (!question.Answer(QoAskQuestion(question.GetText(), question.GetButtons())))
            break;
    }
    restoreSegment();
    return 0;
}

// Relies on the full code still being in m_record: "0102" under "01" gives a length of 2.
void CQosetModifyDlg::tellLevelLength()
{
    const int length = int(m_record.GetCode().size() - m_parent.GetCode().size());
    const QString text = QStringLiteral("“%1”是这一级的第一个##rds@：这一级##code@的长度由此定为%2位，"
                                        "以后这一级的##rds@都用%2位##code@。\n"
                                        "要改这一级的长度，请选中这一级的##rds@，在右键菜单中选“修改代码级长 ...”。")
                             .arg(m_record.GetCode())
                             .arg(length);
    QoShowMessage(m_record.ReplaceTerms(text, m_tab), QoMsgKind::Info);
}

// The event is only watched and still goes on to the base class, so the edit box gets its focus as
// usual.
bool CQosetModifyDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_mnemonicEdit && event->type() == QEvent::FocusIn)
        OnMnemonicFocus();
    return CQoAppDlg::eventFilter(watched, event);
}

// Fills in a mnemonic only where the box is empty, so typed text is never replaced. The controls
// are read first so that it is made from what has been typed, not from the values loaded.
void CQosetModifyDlg::OnMnemonicFocus()
{
    if (m_mnemonicColumn < 0 || !m_mnemonicEdit->text().isEmpty())
        return;
    fromControls();
    m_mnemonicEdit->setText(m_record.MakeMnemonic());
}

void CQosetModifyDlg::OnAllOperators()
{
    // A click on the indeterminate box checks every operator.
    const int value = m_allOperators->checkState() == Qt::Unchecked ? 0 : 1;
    // Qt steps a tristate box from unchecked through partly checked to checked. A click on an
    // empty box therefore arrives as partly checked and is turned into a full check here.
    m_allOperators->setCheckState(value ? Qt::Checked : Qt::Unchecked);
    for (int i = 0; i < m_operators->topLevelItemCount(); ++i)
        SetTreeItemCheck(m_operators, m_operators->topLevelItem(i), value);
}

// Partly checked rows count on neither side, so two checked rows and one partly checked row give
// the mixed state. The box is full or empty only when all rows agree.
void CQosetModifyDlg::OnOperatorChecksChanged()
{
    int checked = 0;
    int unchecked = 0;
    const int n = m_operators->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        const int check = GetTreeItemCheck(m_operators->topLevelItem(i));
        checked += check == 1;
        unchecked += check == 0;
    }
    m_allOperators->setCheckState(checked == n ? Qt::Checked : unchecked == n ? Qt::Unchecked : Qt::PartiallyChecked);
}

// Proposes the next code for the level, with the typed text already in the record, and leaves the
// edit box as it is when there is no proposal.
void CQosetModifyDlg::OnNextCode()
{
    const QString typed = m_codeEdit->text();
    fromControls();
    QString next;
    if (!m_record.ProposeNextCode(Db(), m_tab, m_record.GetUnit(), IsHierarchical() ? m_parent.GetCode() : QString(),
                                  next))
        return;
    // The proposal is a full code, so the parent's part is cut off when there is one: "0103" under
    // "01" is shown as "03".
    const QString segment = fullCode(QString()).isEmpty() ? next : next.mid(m_parent.GetCode().size());
    m_codeEdit->setText(segment);
    m_codeEdit->setFocus();
    // Selects what the proposal added to the typed length: after "0" and a proposed "03" the "3"
    // is selected and can be typed over.
    m_codeEdit->setSelection(int(typed.size()), int(segment.size() - typed.size()));
}
