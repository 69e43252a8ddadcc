/*
 * Lets the operator choose what a unit indicator ledger shows, and hands the choices back in
 * public members. The constructor lays out the controls, opening fills them from the members, and
 * acceptance writes the choices back one by one, stopping at the first that is refused. The budget
 * unit is looked up within the ledger's unit, so its picker is attached on opening and again when
 * that unit changes.
 */
#include "budget/KhBookDlg.h"

#include "accounts/CCwPrjDlg.h"
#include "books/accountbook/CwBookActiveDlg.h"
#include "budget/ConditionRows.h"
#include "budget/ZbBookDlg.h"
#include "controls/app/CtrlIds.h"
#include "controls/grid/QosetCob.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

CKhBookDlg::CKhBookDlg(QString* unitCode, CQodbs* db, QWidget* parent) : CQoVrlDlg(956, unitCode, db, parent)
{
    setWindowTitle(QStringLiteral("打开单位指标账"));
    CConditionRows rows(this);
    const auto named = [](auto* w, int id) { return CConditionRows::Named(w, id); };
    rows.Label(2000, QStringLiteral("&H.单    位："));
    rows.Line({named(new QComboBox(this), 2001)});
    rows.Label(0, QStringLiteral("&T.截止："));
    rows.Line({named(new QComboBox(this), 2004), named(new QComboBox(this), 2005)});
    rows.Label(1070, QStringLiteral("&R.行引导："));
    m_rowGroups = named(new QComboBox(this), IdRowGroup);
    rows.Line({m_rowGroups});
    rows.Label(1068, QStringLiteral("&E.金额栏："));
    m_columnGroups = named(new QComboBox(this), IdColumnGroup);
    m_levels = named(new QComboBox(this), IdLevel);
    rows.Line({m_columnGroups, m_levels});
    auto* checks = new QHBoxLayout;
    m_total = named(new QCheckBox(QStringLiteral("合计"), this), IdTotal);
    m_dropEmpty = named(new QCheckBox(QStringLiteral("去空栏"), this), IdDropEmpty);
    checks->addWidget(m_total);
    checks->addWidget(m_dropEmpty);
    checks->addStretch();
    // This line bypasses rows.Line, so it advances the row counter itself; without that the next
    // row would share its grid row.
    rows.grid->addLayout(checks, rows.row++, 1);
    rows.Label(IdUnitLabel, QStringLiteral("&U.预算单位："));
    m_unit = named(new CQosetCob(this), IdUnit);
    m_unit->setEditable(true);
    m_unitButton = named(new CQosetBtn(this), IdUnitButton);
    m_unitButton->setText(QStringLiteral("…"));
    rows.Line({m_unit, m_unitButton});
    rows.Buttons(QStringLiteral("&X.取消"), 2);
}

void CKhBookDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(2000, 2001, 2, 0, QString(), UnitCode());
    QList<CQords> groups;
    // Either list without a usable group: no ledger can be built (the reason is told once).
    const bool filled = ReadItemGroups(Db(), groups)
        && FillItemGroupCombo(m_rowGroups, Db(), nRowGroup, groups, prjUsed)
        && FillItemGroupCombo(m_columnGroups, Db(), nColumnGroup, groups, prjUsed);
    if (!filled) {
        m_prepared = 0;
        // The zero timer puts the rejection off until the event loop runs again, after this
        // opening code has returned.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    m_unit->setEditText(sBudgetUnit);
    bindUnitPicker();
    FillAccountLevelCombo(m_levels, nLevel);
    m_total->setChecked(bTotal != 0);
    m_dropEmpty->setChecked(bDropEmpty != 0);
    adjustSize();
}

void CKhBookDlg::bindUnitPicker()
{
    // A picker the field already has is used again; a new one is a child of this dialog, which
    // deletes it.
    QDialog* picker = m_unit->Picker();
    if (!picker)
        picker = new CCwPrjDlg(Db(), 1, QoAccountSubjects + 2, this);
    m_unit->Attach(Db(), QoAccountSubjects + 2, CQoPrj(), picker, m_unitButton);
    m_unit->SelectCode();
}

void CKhBookDlg::RefreshUnitCombo()
{
    // The base class may leave the unit as it was; the picker is bound again only after a real
    // change.
    const QString before = UnitCode();
    CQoVrlDlg::RefreshUnitCombo();
    if (UnitCode() != before)
        bindUnitPicker();
}

int CKhBookDlg::refuse(const QString& message, QWidget* focus)
{
    return RefuseLedgerCondition(Db(), message, focus);
}

// Members are written as the checks proceed, so after a refusal some already hold new values; they
// count only once the dialog is accepted.
int CKhBookDlg::CheckAndAccept()
{
    const struct {
        QComboBox* list;
        int* group;
        const char16_t* word;
    } lists[] = {{m_rowGroups, &nRowGroup, u"行引导"}, {m_columnGroups, &nColumnGroup, u"金额栏"}};
    for (const auto& l : lists) {
        if (l.list->currentIndex() < 0 || l.list->currentText().isEmpty())
            return refuse(QStringLiteral("没有选择%1科目的组").arg(QString::fromUtf16(l.word)), l.list);
        *l.group = GroupOfEntry(l.list->currentText());
    }
    if (nRowGroup == nColumnGroup)
        return refuse(QStringLiteral("行、栏不能选择同一个科目组"), m_columnGroups);
    // The level is the first word of the entry, so "2 xyz" gives 2; an empty entry gives -1, which
    // the ledger takes as no limit.
    const QString level = m_levels->currentText().section(u' ', 0, 0, QString::SectionSkipEmpty);
    nLevel = level.isEmpty() ? -1 : level.toInt();
    bTotal = m_total->isChecked() ? 1 : 0;
    bDropEmpty = m_dropEmpty->isChecked() ? 1 : 0;
    // The ledger is one budget unit's: a leaf of the unit's budget units the operator holds.
    const QString code = m_unit->GetTypedCode();
    CQoPrj unit;
    const int checked = unit.CheckCode(Db(), QoAccountSubjects + 2, UnitCode(), code, GetCurrentOperatorCode());
    if (checked != 1) {
        // A negative result just returns the focus to the field; any other failure also passes the
        // connection's last error to refuse.
        if (checked < 0) {
            m_unit->setFocus();
            return 0;
        }
        return refuse(Db()->GetLastError(), m_unit);
    }
    sBudgetUnit = code;
    return 1;
}
