/*
 * Collects the search conditions of the indicator detail table. OnInitDialog fills the controls
 * from conditions, and CheckAndAccept writes them back, except for the business kinds, which go
 * back as soon as a tick changes. The kinds drive the rest: OnKindsChanged works out prjReport
 * from them and refills the categories, then OnCategoryCloseUp sets nSelectedGroup and ties the
 * subject picker to that group. While m_initialising is set, tick changes are ignored.
 */
#include "budget/ZbMxbDlg.h"

#include "accounts/CCwPrjDlg.h"
#include "budget/ConditionRows.h"
#include "budget/DocumentWordCombo.h"
#include "budget/DocumentWords.h"
#include "budget/ZbMxb.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoWordCB.h"
#include "controls/grid/QosetCob.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Groups whose subject is kept with the conditions and shown again at the next opening.
bool mxbDlgKeepsGroupCode(int g)
{
    // Groups 0 and 2 have pickers of their own, and -1, no group, fails the test as well.
    return g >= 5 && g < kQoAuxGroups;
}

} // namespace

CZbMxbDlg::CZbMxbDlg(QString* unitCode, CQodbs* db, QWidget* parent) : CQoVrlDlg(960, unitCode, db, parent)
{
    setWindowTitle(QStringLiteral("指标数据搜索"));
    CConditionRows rows(this);
    const auto named = [](auto* w, int id) { return CConditionRows::Named(w, id); };
    const auto picker = [&](int id, int buttonId, CQosetBtn*& button) {
        auto* combo = named(new CQosetCob(this), id);
        combo->setEditable(true);
        button = named(new CQosetBtn(this), buttonId);
        button->setText(QStringLiteral("…"));
        return combo;
    };

    rows.Label(2000, QStringLiteral("单位："));
    rows.Line({named(new QComboBox(this), 2001)});
    rows.Label(0, QStringLiteral("&T.时间："));
    rows.Line({named(new QComboBox(this), 2004), named(new QComboBox(this), 2005), named(new QComboBox(this), 2006)});
    rows.Label(0, QStringLiteral("&L.科目类别："));
    m_category = named(new QComboBox(this), IdCategory);
    rows.Line({m_category});
    rows.Label(0, QStringLiteral("&K.科目："));
    m_subject = picker(IdSubject, IdSubjectButton, m_subjectButton);
    rows.Line({m_subject, m_subjectButton});
    rows.Label(IdDepartmentLabel, QStringLiteral("&B.业务部门："));
    m_department = picker(IdDepartment, IdDepartmentButton, m_departmentButton);
    rows.Line({m_department, m_departmentButton});
    rows.Label(IdBudgetUnitLabel, QStringLiteral("&D.预算单位："));
    m_budgetUnit = picker(IdBudgetUnit, IdBudgetUnitButton, m_budgetUnitButton);
    rows.Line({m_budgetUnit, m_budgetUnitButton});
    rows.Label(IdWordLabel, QStringLiteral("&W.文号："));
    m_words = named(new QComboBox(this), IdWord);
    m_number = named(new QLineEdit(this), IdNumber);
    // Six digits at most always fit an int, so the conversion in CheckAndAccept cannot overflow.
    m_number->setMaxLength(6);
    m_number->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_number));
    rows.Line({m_words, m_number, named(new QLabel(QStringLiteral("号"), this), IdNumberSuffix)});
    rows.Label(IdSummaryLabel, QStringLiteral("&Z.摘要："));
    m_summary = named(new CQoWordCB(this), IdSummary);
    m_summary->setEditable(true);
    rows.Line({m_summary});
    m_kinds = named(new QListWidget(this), IdKinds);
    // Placed after the last row, since the list spans as many grid rows as rows.row has counted by
    // then.
    rows.grid->addWidget(m_kinds, 0, 2, rows.row, 1);
    rows.Buttons(QStringLiteral("&X.关闭"), 3);

    // The activated signal comes from the user's choice alone, so code that sets the index has to
    // call OnCategoryCloseUp itself.
    connect(m_category, QOverload<int>::of(&QComboBox::activated), this, [this] { OnCategoryCloseUp(); });
    // The itemChanged signal also comes when code sets a check state, which is why OnInitDialog
    // needs m_initialising.
    connect(m_kinds, &QListWidget::itemChanged, this, [this] { OnKindsChanged(); });
}

void CZbMxbDlg::OnInitDialog()
{
    const QString period = conditions.GetStr(CCwBill::ColDate);
    // 20240315 splits into 2024, 03 and 15; a plain 2024 leaves month and day empty.
    m_period.year = period.left(4);
    m_period.month = period.mid(4, 2);
    m_period.day = period.mid(6, 2);
    // An empty month stands for the whole year.
    m_period.emptyMonthAllowed = 1;
    CQoVrlDlg::OnInitDialog();
    InitUnitCombo(2000, 2001, 2, 0, QStringLiteral("全部"), UnitCode());
    // The empty list makes the closing OnKindsChanged go on even when the kinds have not changed.
    m_category->clear();

    // Without a kept group the picker is still attached, to group 0's table; OnCategoryCloseUp
    // disables it when no category is chosen.
    const int group = mxbDlgKeepsGroupCode(nSelectedGroup) ? nSelectedGroup : 0;
    bindSubjectPicker(group);
    if (mxbDlgKeepsGroupCode(nSelectedGroup))
        m_subject->SelectCode(&conditions.GetStr(CCwBill::ColAux0 + nSelectedGroup));

    const struct {
        CQosetCob* picker;
        CQosetBtn* button;
        int group;
        int labelId;
    } pickers[] = {{m_department, m_departmentButton, 0, IdDepartmentLabel},
                   {m_budgetUnit, m_budgetUnitButton, 2, IdBudgetUnitLabel}};
    for (const auto& p : pickers) {
        p.picker->Attach(Db(), QoAccountSubjects + p.group, CQoPrj(),
                         new CCwPrjDlg(Db(), 1, QoAccountSubjects + p.group, this), p.button);
        p.picker->SelectCode(&conditions.GetStr(CCwBill::ColAux0 + p.group));
        // The budget items use no such group: its row goes and the rows below move up.
        if (prjAvailable.GetAuxiliaryModeAt(p.group) == 0)
            hideRow({FindCtrl(this, p.labelId), p.picker, p.button});
    }

    QString word = conditions.GetStr(CYsZb::ColWord);
    FillDocumentWordCombo(Db(), m_words, &word, true);
    // Both -1 and 0 show as an empty field, which CheckAndAccept reads back as -1.
    const int number = conditions.GetLong(CYsZb::ColWordNumber);
    m_number->setText(number > 0 ? QString::number(number) : QString());

    m_summary->LoadPhrases(4, TemplateId(), Db(), QStringLiteral("'|[]\\"));
    m_summary->setEditText(conditions.GetStr(CCwBill::ColSummary));

    QList<CQoPrj> kinds;
    ListBudgetSourceCodes(kinds);
    const QStringList chosen = conditions.GetStr(CCwBill::ColAccount).split(u';', Qt::SkipEmptyParts);
    m_kinds->clear();
    for (const CQoPrj& kind : std::as_const(kinds)) {
        const QString code = kind.GetCode().trimmed();
        auto* item = new QListWidgetItem(kind.GetName(), m_kinds);
        item->setData(Qt::UserRole, code);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // No stored kinds means all kinds, so every box is ticked and OnKindsChanged then stores
        // the full list.
        item->setCheckState(chosen.isEmpty() || chosen.contains(code) ? Qt::Checked : Qt::Unchecked);
    }
    adjustSize();
    // Cleared before the call, or OnKindsChanged would return at once and leave the categories
    // empty.
    m_initialising = false;
    OnKindsChanged();
}

// A null widget is passed over, as a label may not be found. CheckAndAccept still reads the
// pickers hidden here.
void CZbMxbDlg::hideRow(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        w->hide();
        w->setEnabled(false);
    }
}

// Keeps the present picker dialog when it already serves this group's table; otherwise makes one,
// owned by this dialog.
void CZbMxbDlg::bindSubjectPicker(int group)
{
    QDialog* dialog = m_subject->Picker();
    if (dialog && m_subject->TableType() != QoAccountSubjects + group)
        dialog = nullptr;
    if (!dialog)
        dialog = new CCwPrjDlg(Db(), 1, QoAccountSubjects + group, this);
    m_subject->Attach(Db(), QoAccountSubjects + group, CQoPrj(), dialog, m_subjectButton);
}

void CZbMxbDlg::OnKindsChanged()
{
    if (m_initialising)
        return;
    QStringList ticked;
    for (int i = 0; i < m_kinds->count(); ++i)
        if (m_kinds->item(i)->checkState() == Qt::Checked)
            ticked << m_kinds->item(i)->data(Qt::UserRole).toString();
    QString& kinds = conditions.GetStr(CCwBill::ColAccount);
    // 01 and 03 ticked give 01;03. No tick gives empty text, which stands for all kinds and which
    // OnInitDialog shows as every box ticked.
    const QString now = ticked.join(u';');
    if (now == kinds && m_category->count() > 0)
        return;
    kinds = now;
    {
        CQoShowErrors quiet(Db(), false);
        // Passes -1 rather than nSelectedGroup: the list must offer the groups of all ticked
        // kinds, not just the current one.
        CollectDetailGroups(Db(), -1, kinds, groupList, prjAvailable, prjReport);
    }
    m_category->clear();
    // The blank entry stands for no category and is current until a group matches below.
    m_category->addItem(QString());
    for (const CQords& group : std::as_const(groupList)) {
        const int n = group.GetCode().toInt();
        if (n < 4 || n >= kQoAuxGroups || prjReport.GetAuxiliaryModeAt(n) == 0)
            continue;
        m_category->addItem(QStringLiteral("%1.%2").arg(QChar(u'A' + n), group.GetName()));
        // nSelectedGroup still holds the earlier choice here; if that group is gone, the blank
        // entry stays and OnCategoryCloseUp sets -1.
        if (n == nSelectedGroup)
            m_category->setCurrentIndex(m_category->count() - 1);
    }
    OnCategoryCloseUp();
}

void CZbMxbDlg::OnCategoryCloseUp()
{
    const QString text = m_category->currentText();
    // The letter gives the group back: F, from an entry beginning with F and a dot, is 5.
    nSelectedGroup = text.isEmpty() ? -1 : text.at(0).unicode() - u'A';
    if (nSelectedGroup >= 0) {
        const QString code = conditions.GetStr(CCwBill::ColAux0 + nSelectedGroup);
        bindSubjectPicker(nSelectedGroup);
        m_subject->SelectCode(&code);
    }
    m_subject->setEnabled(nSelectedGroup >= 0);
    m_subjectButton->setEnabled(nSelectedGroup >= 0);
}

void CZbMxbDlg::RefreshUnitCombo()
{
    CQoVrlDlg::RefreshUnitCombo();
    // The lists follow the new unit.
    if (mxbDlgKeepsGroupCode(nSelectedGroup))
        m_subject->SelectCode();
    m_department->SelectCode();
    m_budgetUnit->SelectCode();
}

int CZbMxbDlg::CheckAndAccept()
{
    conditions.GetStr(CCwBill::ColDate) = m_period.year + m_period.month + m_period.day;
    // A typed code goes back only if the report holds its group; otherwise an older code is
    // emptied.
    if (nSelectedGroup >= 0 && nSelectedGroup < kQoAuxGroups)
        conditions.GetStr(CCwBill::ColAux0 + nSelectedGroup) =
            prjReport.GetAuxiliaryModeAt(nSelectedGroup) != 0 ? m_subject->GetTypedCode() : QString();
    // Cannot overwrite the selected group's code, because the categories begin at group 4.
    conditions.GetStr(CCwBill::ColAux0) = m_department->GetTypedCode();
    conditions.GetStr(CCwBill::ColAux0 + 2) = m_budgetUnit->GetTypedCode();
    conditions.GetStr(CCwBill::ColSummary) = m_summary->currentText();
    const QString word = m_words->currentText().trimmed();
    conditions.GetStr(CYsZb::ColWord) = word;
    bool ok = false;
    // A word with 12 gives 12; an empty field or no word gives -1, with which detailRows leaves
    // the number open.
    const int number = m_number->text().trimmed().toInt(&ok);
    // A number without its word names no document.
    conditions.GetLong(CYsZb::ColWordNumber) = !word.isEmpty() && ok ? number : -1;
    return 1;
}
