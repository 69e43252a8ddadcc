/*
 * Collects the conditions under which an indicator ledger opens, and supplies the group and
 * refusal helpers used for that. The caller fills the public members. OnInitDialog then moves them
 * into the controls, offers the usable item groups and hides what the ledger kind does not use,
 * and CheckAndAccept copies the controls back. The group number travels as the first letter of the
 * combo entry, so writing and reading that entry must stay in step. Both code pickers depend on
 * the selected unit, and the item picker on the group as well, so a change of either binds them
 * again.
 */
#include "budget/ZbBookDlg.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/MessageSink.h"

#include "budget/ConditionRows.h"
#include "budget/DocumentWordCombo.h"
#include "budget/DocumentWords.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "foundation/database/RecordSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

// Inverse of the entry text built in FillItemGroupCombo: an entry starting with "E." gives 'E' -
// 'A' = 4. Only the first character counts, so the group's name may contain anything.
int GroupOfEntry(const QString& text)
{
    return text.isEmpty() ? -1 : text.at(0).unicode() - u'A';
}

bool ReadItemGroups(CQodbs* db, QList<CQords>& groups)
{
    CQoPrj reader;
    // Only a negative result is a failure. A file without groups succeeds with an empty list, and
    // FillItemGroupCombo then refuses it with its own message.
    if (CQordsSql::Select(reader, db, QoAccountGroups, QString(), &groups) >= 0)
        return true;
    db->ShowLastError();
    return false;
}

int FillItemGroupCombo(QComboBox* combo, CQodbs* db, int& group, const QList<CQords>& groups, const CQoPrj& prjUsed)
{
    combo->clear();
    for (const CQords& record : groups) {
        const int n = record.GetCode().toInt();
        // Codes that are not numbers become 0 and drop out here together with groups 0 to 3.
        if (n < 4 || n >= kQoAuxGroups)
            continue;
        // A group of another kind still gets in when the collected modes show it in use.
        if (CQoPrj(record).GetAttribute(1) != 5 && prjUsed.GetAuxiliaryModeAt(n) == 0)
            continue;
        combo->addItem(QStringLiteral("%1.%2").arg(QChar(u'A' + n), record.GetName()));
        if (n == group)
            combo->setCurrentIndex(combo->count() - 1);
    }
    if (combo->count() == 0) {
        // A refusal the operator must read, not a database error: told also on a quiet connection.
        db->SetErrorText(kNoExpenseGroupMessage);
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        return 0;
    }
    // The stored group may no longer be offered. The first entry then takes over, and reading
    // group back from the text keeps the caller's number equal to what is shown.
    if (GroupOfEntry(combo->currentText()) != group)
        combo->setCurrentIndex(0);
    group = GroupOfEntry(combo->currentText());
    return 1;
}

// ----------------------------------------------------------------------------- CZbBookDlg

CZbBookDlg::CZbBookDlg(QString* unitCode, CQodbs* db, QWidget* parent) : CQoVrlDlg(955, unitCode, db, parent)
{
    setWindowTitle(QStringLiteral("打开指标账"));
    CConditionRows rows(this);
    const auto named = [](auto* w, int id) { return CConditionRows::Named(w, id); };
    rows.Label(2000, QStringLiteral("单位："));
    rows.Line({named(new QComboBox(this), 2001)});
    rows.Label(0, QStringLiteral("&T.截止："));
    rows.Line({named(new QComboBox(this), 2004), named(new QComboBox(this), 2005)}, 1);
    rows.Label(0, QStringLiteral("&L.科目类别："));
    m_groups = named(new QComboBox(this), IdGroup);
    rows.Line({m_groups});
    rows.Label(0, QStringLiteral("&K.科目："));
    m_item = named(new CQosetCob(this), IdItem);
    m_item->setEditable(true);
    m_itemName = named(new QLineEdit(this), IdItemName);
    m_itemName->setReadOnly(true);
    rows.Line({m_item, m_itemName}, 1);
    m_unitLabel = rows.Label(IdUnitLabel, QStringLiteral("&B.业务部门："));
    m_unit = named(new CQosetCob(this), IdUnit);
    m_unit->setEditable(true);
    m_unitName = named(new QLineEdit(this), IdUnitName);
    m_unitName->setReadOnly(true);
    rows.Line({m_unit, m_unitName}, 1);
    rows.Label(IdWordLabel, QStringLiteral("&W.上级指标："));
    m_words = named(new QComboBox(this), IdWord);
    m_number = named(new QLineEdit(this), IdNumber);
    m_number->setMaxLength(6);
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    rows.Line({m_words, m_number}, 1);
    m_withDistribution = named(new QCheckBox(QStringLiteral("&F.含分配业务"), this), IdWithDistribution);
    rows.grid->addWidget(m_withDistribution, rows.row++, 1);
    auto* kinds = named(new QGroupBox(this), IdKinds);
    auto* kindRow = new QHBoxLayout(kinds);
    const char* const kindTexts[] = {"&0.已分指标", "&1.本级待分", "&2.上级待分"};
    for (int i = 0; i < 3; ++i) {
        // The control ids skip 1060: i = 0 gives 1059, i = 1 gives 1059 + 2 = 1061 and i = 2 gives
        // 1062, which are IdDistributed, IdLevelPending and IdUpperPending. The index order is
        // also relied on by OnInitDialog and CheckAndAccept.
        m_kinds[i] = named(new QCheckBox(QString::fromUtf8(kindTexts[i]), kinds), IdDistributed + (i ? i + 1 : 0));
        kindRow->addWidget(m_kinds[i]);
    }
    rows.grid->addWidget(kinds, rows.row++, 0, 1, 2);
    rows.Buttons(QStringLiteral("&X.关闭"), 2);

    connect(m_groups, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCloseUpGroup(); });
    connect(m_unit, &CQosetCob::codeSelected, this, [this] { OnUnitFilterChanged(); });
}

void CZbBookDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(2000, 2001, 2, 0, QString(), UnitCode());
    QList<CQords> groups;
    // Both tell why themselves.
    if (!ReadItemGroups(Db(), groups) || !FillItemGroupCombo(m_groups, Db(), nGroup, groups, prjUsed)) {
        // The dialog is still being opened here, so the cancel is queued for the event loop. The
        // early return leaves the pickers unbound; IsPrepared tells the caller that this was no
        // choice of the operator.
        m_prepared = 0;
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    // Kind 6 filters by budget unit (auxiliary group 2), the other kinds by department (group 0).
    // The label, the usage test below and bindPickers must agree on this.
    const bool three = nKind == 6;
    m_unitLabel->setText(three ? QStringLiteral("&B.预算单位：") : QStringLiteral("&B.业务部门："));
    m_item->setEditText(sCode);
    m_unit->setEditText(sUnitFilter);
    bindPickers();
    // The indicator items that use no department (or budget unit) are not filtered by one.
    if (prjUsed.GetAuxiliaryModeAt(three ? 2 : 0) == 0) {
        for (QWidget* w : {static_cast<QWidget*>(m_unitLabel), static_cast<QWidget*>(m_unit),
                           static_cast<QWidget*>(m_unitName)}) {
            w->hide();
            w->setEnabled(false);
        }
        // A stored filter must not survive in a hidden control, where the operator could neither
        // see nor clear it.
        sUnitFilter.clear();
        m_unit->setEditText(QString());
    }
    // Only kind 2 is narrowed by document word and number. For the other kinds CheckAndAccept does
    // not touch sWnz and sWno, so they come back as the caller set them.
    if (nKind == 2) {
        FillDocumentWordCombo(Db(), m_words, &sWnz, true);
        m_number->setText(sWno);
    } else {
        for (int id : {int(IdWordLabel), int(IdWord), int(IdNumber)}) {
            FindCtrl(this, id)->hide();
            FindCtrl(this, id)->setEnabled(false);
        }
    }
    m_withDistribution->setChecked(bWithDistribution != 0);
    m_withDistribution->setVisible(nKind == 1 || nKind == 2);
    m_withDistribution->setEnabled(nKind == 1 || nKind == 2);
    QWidget* kinds = FindCtrl(this, IdKinds);
    kinds->setVisible(three);
    kinds->setEnabled(three);
    const int flags[] = {bDistributed, bLevelPending, bUpperPending};
    for (int i = 0; i < 3; ++i)
        m_kinds[i]->setChecked(flags[i] != 0);
    // Must follow the check marks set above: with a stored unit filter it clears the two pending
    // kinds again.
    OnUnitFilterChanged();
    adjustSize();
}

void CZbBookDlg::bindPickers()
{
    m_item->Attach(Db(), QoAccountSubjects + nGroup, CQoPrj(), nullptr, nullptr, m_itemName);
    m_item->SelectCode();
    // The first call comes before OnInitDialog disables an unused unit picker. Later calls, after
    // a change of unit, leave the disabled picker alone.
    if (m_unit->isEnabled()) {
        m_unit->Attach(Db(), QoAccountSubjects + (nKind == 6 ? 2 : 0), CQoPrj(), nullptr, nullptr, m_unitName);
        m_unit->SelectCode();
    }
}

void CZbBookDlg::OnCloseUpGroup()
{
    const int g = GroupOfEntry(m_groups->currentText());
    if (g < 0)
        return;
    nGroup = g;
    m_item->Attach(Db(), QoAccountSubjects + nGroup, CQoPrj(), nullptr, nullptr, m_itemName);
    m_item->SelectCode();
}

void CZbBookDlg::OnUnitFilterChanged()
{
    const bool none = !m_unit->isEnabled() || m_unit->GetTypedCode().isEmpty();
    // Starts at 1 because the distributed kind, index 0, stays available with or without a unit
    // filter. The pending kinds are unchecked as well as disabled, so CheckAndAccept reads them as
    // 0.
    for (int i = 1; i < 3; ++i) {
        m_kinds[i]->setEnabled(none);
        if (!none)
            m_kinds[i]->setChecked(false);
    }
}

void CZbBookDlg::RefreshUnitCombo()
{
    // The base call may change the selected unit. Comparing before and after limits the new
    // binding to a real change.
    const QString before = UnitCode();
    CQoVrlDlg::RefreshUnitCombo();
    if (UnitCode() != before)
        bindPickers();
}

int RefuseLedgerCondition(CQodbs* db, const QString& message, QWidget* focus)
{
    db->SetErrorText(message);
    db->ShowLastError();
    if (focus)
        focus->setFocus();
    // The constant 0 lets CheckAndAccept return the refusal directly.
    return 0;
}

int CZbBookDlg::refuse(const QString& message, QWidget* focus)
{
    return RefuseLedgerCondition(Db(), message, focus);
}

int CZbBookDlg::CheckAndAccept()
{
    if (m_groups->currentIndex() < 0)
        return refuse(QStringLiteral("没有选择核算科目类别"), m_groups);
    nGroup = GroupOfEntry(m_groups->currentText());
    sCode = m_item->GetTypedCode();
    sUnitFilter = m_unit->isEnabled() ? m_unit->GetTypedCode() : QString();
    bWithDistribution = m_withDistribution->isChecked() ? 1 : 0;
    bDistributed = m_kinds[0]->isChecked() ? 1 : 0;
    bLevelPending = m_kinds[1]->isChecked() ? 1 : 0;
    bUpperPending = m_kinds[2]->isChecked() ? 1 : 0;
    // The members have already been overwritten when this refuses, so they are meaningful to the
    // caller only after an accepted dialog.
    if (nKind == 6 && !bDistributed && !bLevelPending && !bUpperPending)
        return refuse(QStringLiteral("应该至少选择一种指标类别"), m_kinds[0]);
    if (nKind == 2) {
        sWnz = m_words->currentText().trimmed();
        // A number without a word is dropped, which AskConditions turns into -1, no number.
        sWno = sWnz.isEmpty() ? QString() : m_number->text().trimmed();
    }
    return 1;
}
