/*
 * Fills one number column of a document body from a formula evaluated row by row. The dialog lists
 * the shown number columns as variables, and opening a list entry appends its variable to the
 * formula text. On acceptance a calculator bound to the document moves from row to row and turns
 * "#c<n>" names into that row's cell values, leaving other names to the base calculator. Results
 * are collected for the whole body first and reach the view's cells only when no row failed. The
 * formula is kept in the user's registry settings between uses.
 */
#include "views/ColValDlg.h"

#include "calculator/FunctionCatalogue.h"
#include "calculator/FunctionDlg.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/WaitWnd.h"
#include "documents/QoDoc.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoRegKey.h"
#include "views/FormAreas.h"
#include "views/ForthView.h"
#include "views/ViewDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// The commands the column list neither offers nor runs: it only lends its variables.
const int kListRemoved[] = {43004, 43006, 43005, 43007, 57634, 57635, 57637};
const int kListRefused[] = {57634, 57635, 57636, 57637, 43004, 43006};

// The column number n of "#c<n>"; 0 when the name is not one.
int columnVariableNumber(const QString& name)
{
    // At least one digit must follow the prefix, so "#c" alone gives 0; "#C12" and "#c12" both
    // give 12.
    if (name.size() < 3 || !name.startsWith(QStringLiteral("#c"), Qt::CaseInsensitive))
        return 0;
    const QString digits = name.mid(2);
    for (QChar c : digits)
        if (!c.isDigit())
            return 0;
    // Nine digits at most keep the number within int: 999999999 fits, while ten digits could
    // overflow, so longer names count as no column.
    return digits.size() > 9 ? 0 : digits.toInt();
}

} // namespace

// ----------------------------------------------------------------------------- the calculator

bool CColCaculate::GetVariable(const QString& name, QString& value, int& type)
{
    const int n = columnVariableNumber(name);
    // Numbers outside the shown columns, a missing document and a row outside the body are left to
    // the base calculator, as are other names. n counts from 1: with 5 shown columns, "#c5" reads
    // index 4 and "#c6" is passed on.
    if (n < 1 || !m_doc || n - 1 >= m_doc->ShownCount() || m_row < 0 || m_row >= m_doc->RowCount())
        return CCaculate::GetVariable(name, value, type);
    value = DoubleToText(StrToDouble(m_doc->Rows()[m_row].value(n - 1).trimmed()));
    if (value.isEmpty())
        value = QStringLiteral("0");
    type = QoFormulaNumber;
    return true;
}

void CColCaculate::CopyContextTo(CCaculate& target) const
{
    if (auto* col = dynamic_cast<CColCaculate*>(&target)) {
        col->m_doc = m_doc;
        col->m_row = m_row;
    }
}

std::unique_ptr<CCaculate> CColCaculate::NewCalculator() const
{
    // Starts without a document, so "#c" names go to the base calculator until CopyContextTo
    // supplies document and row.
    return std::make_unique<CColCaculate>(nullptr, 0);
}

// ----------------------------------------------------------------------------- the list

CColValList::CColValList(QWidget* parent) : CQoListCtrl(parent)
{
    SetCtrlId(this, 1041);
    SetSingleSelection(true);
    setAllColumnsShowFocus(true);
    SetColumns({50, 70, 160}, {QStringLiteral("栏序"), QStringLiteral("栏变量"), QStringLiteral("栏名称")});
}

void CColValList::BuildContextMenu(QMenu* menu)
{
    // actions() returns a copy of the list, so removing entries does not disturb the loop.
    for (QAction* action : menu->actions()) {
        for (int id : kListRemoved)
            if (CommandIdOf(action) == id) {
                menu->removeAction(action);
                break;
            }
    }
}

int CColValList::IsCmdAllowed(int commandId)
{
    for (int id : kListRefused)
        if (id == commandId)
            return 0;
    return 1;
}

void CColValList::OpenItem()
{
    if (!IsCmdEnabled(QoCmd::Open))
        return;
    // Column 1 holds the variable, such as "#c3"; without a current row nothing is sent.
    if (QTreeWidgetItem* item = currentItem())
        emit variableChosen(item->text(1));
}

// ----------------------------------------------------------------------------- the dialog

QString CColValDlg::FormulaValueName(int nFlag)
{
    return QStringLiteral("ColVal_%1").arg(nFlag);
}

CColValDlg::CColValDlg(CForthView* view, QWidget* parent)
    : CQoVrlDlg(843, nullptr, view && view->Doc() ? view->Doc()->Db() : nullptr, parent ? parent : view),
      m_view(view), m_doc(view ? view->Doc() : nullptr)
{
    setWindowTitle(QStringLiteral("整栏操作栏值"));
    auto* grid = new QGridLayout(this);
    m_list = new CColValList(this);
    m_list->SetDb(Db());
    grid->addWidget(m_list, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("操作栏："), this), 1, 0);
    m_target = new QComboBox(this);
    SetCtrlId(m_target, 1042);
    grid->addWidget(m_target, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("公式："), this), 2, 0);
    m_formula = new CQoEdit(this);
    SetCtrlId(m_formula, 1043);
    m_formula->SetInputFormat(QStringLiteral("STRING"));
    grid->addWidget(m_formula, 2, 1);
    auto* wizard = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(wizard, 1046);
    wizard->setAutoDefault(false);
    m_wizard = wizard;
    grid->addWidget(wizard, 2, 2);
    m_note = new QLabel(QStringLiteral("    注：整栏操作栏值就是，选择一个操作栏，") + QStringLiteral("按照设定的公式计算此栏的值。公式中可以使用")
                            + QStringLiteral("运算符号、数学函数，还可以使用栏变量。") + QStringLiteral("可以使用的栏变量见上述列表框。\r\n")
                            + QStringLiteral("    使用此功能，可以将若干栏求和后赋于某一栏，")
                            + QStringLiteral("可以将某一栏加上一个数，甚至于可以根据某些栏") + QStringLiteral("的值来生成个人所得税栏，等等。"),
                        this);
    SetCtrlId(m_note, 1044);
    m_note->setWordWrap(true);
    grid->addWidget(m_note, 3, 0, 1, 3);
    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("确认(&S)"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("取消(&X)"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &CColValDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CColValDlg::reject);
    grid->addWidget(box, 4, 0, 1, 3);
    connect(wizard, &QPushButton::clicked, this, &CColValDlg::OnFunctionWizard);
    connect(m_list, &CColValList::variableChosen, this, &CColValDlg::AppendVariable);
    resize(460, 420);

    // Only number columns are offered, numbered among all shown columns.
    if (m_doc) {
        const int current = m_view->CursorColumn();
        for (int k = 0; k < m_doc->ShownCount(); ++k) {
            // k is the position among the shown columns, m the document's own column index. When
            // shown column 0 holds text and column 1 numbers, the first entry offered is "#c2",
            // which GetVariable maps back to position 1.
            const int m = m_doc->ColumnMap().value(k);
            if (!m_doc->ValueType(m).startsWith(QStringLiteral("NUMBER")))
                continue;
            const QString variable = QStringLiteral("#c%1").arg(k + 1);
            m_target->addItem(variable);
            auto* item = new QTreeWidgetItem(
                m_list, {QString::number(k + 1), variable, m_doc->Template().columns.value(m).GetName()});
            if (k == current) {
                m_target->setCurrentIndex(m_target->count() - 1);
                m_list->setCurrentItem(item);
            }
        }
        QString formula;
        CQoRegKey().ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), FormulaValueName(m_doc->Template().GetLong(CQoForm::ColFlag)),
                               formula);
        m_formula->setText(formula);
    }
}

// Saves the formula however the dialog was closed, cancelling included. The document must still
// exist here, because its flag names the setting; the edit is still there, since child widgets are
// deleted only in the base destructor.
CColValDlg::~CColValDlg()
{
    if (m_doc)
        CQoRegKey().WriteString(QoRegRoot::CurrentUser, GetAppRegPath(),
                                FormulaValueName(m_doc->Template().GetLong(CQoForm::ColFlag)), m_formula->text());
}

void CColValDlg::AppendVariable(const QString& variable)
{
    m_formula->setText(m_formula->text() + variable);
}

void CColValDlg::OnFunctionWizard()
{
    CQoFunctionDlg dlg(this);
    dlg.SetMode(QoWizardColumnValue);
    dlg.SetFormula(m_formula->text());
    if (QoRunDialog(&dlg) == QDialog::Accepted)
        m_formula->setText(dlg.Formula());
}

int CColValDlg::CheckAndAccept()
{
    if (!m_doc || !m_view)
        return 0;
    // "#c3" gives target 2, the position among the shown columns. The entry's index in the box
    // would not do, as columns without numbers are left out there.
    const int target = StrToInt(m_target->currentText().mid(2)) - 1;
    if (target < 0 || target >= m_doc->ShownCount()) {
        QoShowMessage(QStringLiteral("没有选择有效操作栏！"), QoMsgKind::Error);
        m_target->setFocus();
        return 0;
    }
    CQoWaitWnd busy;
    const int rows = m_doc->RowCount();
    // Blank rows are skipped below and keep an empty string here, which the last loop writes to
    // their editable cells.
    QStringList values(rows, QString());
    const int decimals = m_doc->MostDecimals(m_doc->ColumnMap().value(target));
    CColCaculate calc(m_doc, 0);
    const QString formula = m_formula->text();
    for (int r = 0; r < rows; ++r) {
        if (m_doc->IsRowBlank(r))
            continue;
        calc.SetRow(r);
        double value = 0;
        // One failing row ends the run before any cell is changed, and the dialog stays open on
        // the formula.
        if (!calc.EvaluateNumber(formula, value)) {
            busy.Hide();
            QoShowMessage(QStringLiteral("公式错误！"), QoMsgKind::Error);
            m_formula->setFocus();
            return 0;
        }
        // With 2 decimals a result of 12.3456 is kept as 12.35.
        values[r] = DoubleToText(RoundDecimal(decimals, value));
    }
    for (int r = 0; r < rows; ++r)
        if (m_view->IsCellEditable(r, target, kText))
            m_view->SetCellText(r, target, kText, values[r]);
    // Set only once the cells are written, so a refused attempt does not change what
    // TargetColumn() reports.
    m_targetColumn = target;
    return 1;
}
