/*
 * Three dialogs edit one entry each of a form template held in memory: a column, a block of the
 * column head, or a field of the page head or foot. Each constructor builds its controls and fills
 * them from the entry at the given index, or with starting values for a new entry. CheckAndAccept
 * then tests the input, shows a message and returns 0 at the first failure, and writes to the
 * shared CQoFormList only after the last test, so a refused OK leaves the template as it was. The
 * dialogs keep a pointer to the form and an index into its lists, so the form must outlive them
 * and its lists must not change meanwhile. RunTemplateEditor runs any of the three and reports
 * whether the template was confirmed.
 */
#include "views/PubEditors.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "documents/DocPrompts.h"
#include "documents/QoDoc.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "views/ViewDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// A field without an edit counts as 0, so the caller can't tell it from a typed 0; InRange tests
// for the edit separately.
int QoRangedField::Value() const
{
    return edit ? StrToInt(edit->text()) : 0;
}

void QoRangedField::SetValue(int value)
{
    if (edit)
        edit->setText(QString::number(value));
}

bool QoRangedField::InRange() const
{
    const int v = Value();
    // The blank test is needed for ranges that start at 0, such as the decimals, where an empty
    // box must not pass as a valid 0. Both ends of the range are allowed.
    return edit && !edit->text().trimmed().isEmpty() && v >= low && v <= high;
}

const QStringList& ScaleNames()
{
    // The position in this list is the scale exponent plus 6: "百分之一" stands at 4 for -2, "原数" at 6
    // for 0. The column editor converts with that offset when it loads and when it stores, so
    // inserting or reordering names would change the meaning of stored scales.
    static const QStringList names{QStringLiteral("百万分之一"), QStringLiteral("十万分之一"), QStringLiteral("万分之一"),
                                   QStringLiteral("千分之一"),   QStringLiteral("百分之一"),   QStringLiteral("十分之一"),
                                   QStringLiteral("原数"),       QStringLiteral("十倍"),       QStringLiteral("百倍"),
                                   QStringLiteral("千倍"),       QStringLiteral("万倍"),       QStringLiteral("十万倍"),
                                   QStringLiteral("百万倍")};
    return names;
}

bool RunTemplateEditor(QDialog* editor)
{
    // Only the head block editor can be exhausted; for the other editors the cast gives null and
    // they run normally. An exhausted editor has already shown its message in the constructor, so
    // it is dropped here without a second one.
    if (auto* block = qobject_cast<CQoPubPage3ColPreModifyDlg*>(editor); block && block->IsExhausted())
        return false;
    return QoRunDialog(editor) == QDialog::Accepted;
}

namespace {

QoRangedField numberField(QWidget* parent, int id, int lo, int hi)
{
    QoRangedField f;
    auto* edit = new CQoEdit(parent);
    edit->SetInputFormat(QStringLiteral("STRING DIGIT"));
    SetCtrlId(edit, id);
    f.edit = edit;
    f.SetRange(lo, hi);
    return f;
}

QComboBox* variableCombo(QWidget* parent, int id, CQoDoc* doc, int maxLength)
{
    auto* combo = new QComboBox(parent);
    SetCtrlId(combo, id);
    // The box must be editable before lineEdit() is used below, because a combo box that is not
    // editable has no line edit. NoInsert keeps typed text from being added to the list of
    // variables on Enter.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    if (doc)
        FillVariableCombo(*doc, combo);
    combo->lineEdit()->setMaxLength(maxLength);
    return combo;
}

void addButtons(CQoAppDlg* dlg, QLayout* layout)
{
    auto* box = new QDialogButtonBox(dlg);
    SetCtrlId(box->addButton(QStringLiteral("确认(&S)"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("取消(&X)"), QDialogButtonBox::RejectRole), 2);
    // A pointer to the virtual QDialog::accept still calls the override of the dialog's own class,
    // if there is one.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    layout->addWidget(box);
}

QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    // Adding a child to this layout also makes w its parent. Radio buttons passed in one call
    // therefore become siblings and exclude each other, while those of another row are unaffected.
    for (QWidget* child : widgets)
        h->addWidget(child);
    return w;
}

// Shows the message and returns false, which becomes the 0 of CheckAndAccept, so each failed test
// is a single return statement. focus may be null when no single control is to blame.
bool refuse(const QString& message, QWidget* focus, QoMsgKind kind = QoMsgKind::Error)
{
    QoShowMessage(message, kind);
    if (focus)
        focus->setFocus();
    return false;
}

} // namespace

// ----------------------------------------------------------------------------- the column

CQoPubPage2ModifyDlg::CQoPubPage2ModifyDlg(CQoFormList* form, CQoDoc* doc, bool newMode, int index, QWidget* parent)
    : CQoAppDlg(754, nullptr, doc ? doc->Db() : nullptr, parent), m_form(form), m_doc(doc), m_new(newMode),
      m_index(index)
{
    setWindowTitle(newMode ? QStringLiteral("新增栏") : QStringLiteral("修改栏属性"));
    auto* outer = new QVBoxLayout(this);
    auto* lay = new QFormLayout;
    outer->addLayout(lay);
    const int count = int(form->columns.size());
    // A new column may also go behind the last one: with 5 columns the order runs from 1 to 6 when
    // adding and from 1 to 5 when modifying.
    m_order = numberField(this, 1010, 1, count + (newMode ? 1 : 0));
    lay->addRow(QStringLiteral("栏  序"), m_order.edit);
    m_kind = new QComboBox(this);
    SetCtrlId(m_kind, 1019);
    lay->addRow(QStringLiteral("栏类型"), m_kind);
    m_name = variableCombo(this, 1014, doc, 200);
    lay->addRow(QStringLiteral("栏名称"), m_name);
    m_formula = new CQoEdit(this);
    m_formula->SetInputFormat(QStringLiteral("STRING"));
    m_formula->setMaxLength(180);
    SetCtrlId(m_formula, 1018);
    auto* dots = new QPushButton(QStringLiteral("…"), this);
    SetCtrlId(dots, 1035);
    // Push buttons in a dialog are auto-default, so without this Enter could open the formula
    // chooser instead of confirming.
    dots->setAutoDefault(false);
    m_formulaButton = dots;
    lay->addRow(QStringLiteral("栏公式"), row(this, {m_formula, dots}));
    m_number = new QRadioButton(QStringLiteral("数值"), this);
    m_text = new QRadioButton(QStringLiteral("文字"), this);
    SetCtrlId(m_number, 1012);
    SetCtrlId(m_text, 1013);
    // These two need no button group: row() gives them a common parent, and radio buttons with the
    // same parent exclude each other.
    lay->addRow(QStringLiteral("栏值类型"), row(this, {m_number, m_text}));
    m_left = new QRadioButton(QStringLiteral("居左"), this);
    m_mid = new QRadioButton(QStringLiteral("居中"), this);
    m_right = new QRadioButton(QStringLiteral("居右"), this);
    SetCtrlId(m_left, 1015);
    SetCtrlId(m_mid, 1016);
    SetCtrlId(m_right, 1017);
    auto* alignGroup = new QButtonGroup(this);
    alignGroup->addButton(m_left);
    alignGroup->addButton(m_mid);
    alignGroup->addButton(m_right);
    lay->addRow(QStringLiteral("对齐方式"), row(this, {m_left, m_mid, m_right}));
    m_abbreviate = new QCheckBox(QStringLiteral("允许简省"), this);
    SetCtrlId(m_abbreviate, 1034);
    m_wrap = new QComboBox(this);
    SetCtrlId(m_wrap, 1033);
    m_wrap->addItems({QStringLiteral("正常输出"), QStringLiteral("自动换行"), QStringLiteral("自动压缩字宽")});
    lay->addRow(m_abbreviate, m_wrap);
    m_scale = new QComboBox(this);
    SetCtrlId(m_scale, 1028);
    m_scale->addItems(ScaleNames());
    lay->addRow(QStringLiteral("数值放缩因子："), m_scale);
    m_total = new QComboBox(this);
    SetCtrlId(m_total, 1030);
    // The item positions are the stored totalMode values 0 to 2, just as the items of m_wrap above
    // are the wrapMode values, so the order of both lists must not change.
    m_total->addItems({QStringLiteral("不需要"), QStringLiteral("垂直求和产生"), QStringLiteral("水平运算产生")});
    lay->addRow(QStringLiteral("栏合计:"), m_total);
    m_display = numberField(this, 1020, 1, 60);
    m_editWidth = numberField(this, 1022, 1, 60);
    lay->addRow(QStringLiteral("显示宽度"), m_display.edit);
    lay->addRow(QStringLiteral("编辑框宽度"), m_editWidth.edit);
    m_less = numberField(this, 1024, 0, 6);
    m_more = numberField(this, 1026, 0, 6);
    lay->addRow(QStringLiteral("至少保留"), m_less.edit);
    lay->addRow(QStringLiteral("最多保留"), m_more.edit);
    addButtons(this, outer);

    // Width bounds of a fixed column come from the document's default column at its place.
    const bool hasColumn = index >= 0 && index < count;
    // A default entry stands in when index names no column, so the code below can read the column
    // without further tests.
    const CQoFormFormula column = hasColumn ? form->columns[index] : CQoFormFormula();
    if (!newMode && hasColumn && column.Identifier() != 0 && doc) {
        // The defaults are built on a scratch copy, so DefineColumns does not touch the template
        // being edited. If the defaults have no column at this index, the widths keep their range
        // of 1 to 60.
        CQoFormList defaults;
        defaults.CopyTemplate(*form);
        doc->DefineColumns(defaults);
        if (index < defaults.columns.size()) {
            // Fact packs both widths as 100 times the display width plus the edit width: 1208
            // means 12 and 8. The default widths thus become the upper limits of this column.
            m_display.SetRange(1, defaults.columns[index].Fact() / 100);
            m_editWidth.SetRange(1, defaults.columns[index].Fact() % 100);
        }
    }
    // With a valid index a new column starts from the properties of the column there, including
    // its name and formula; only value type, alignment and kind are replaced below.
    QoColumnSpec spec = hasColumn ? column.GetProperties() : QoColumnSpec();
    if (newMode) {
        spec.valueType = QStringLiteral("NUMBER");
        spec.alignment = QStringLiteral("RIGHT");
        spec.kind = 1;
    }
    m_name->setCurrentText(spec.name);
    m_formula->setText(spec.formula);
    // Kinds 1 and 2 may be exchanged freely and sit at positions 0 and 1 of the box. Any other
    // kind is kept in m_fixedKind, and its kind and value type are locked. An m_fixedKind of -1
    // tells CheckAndAccept that both may be taken from the controls.
    if (newMode || spec.kind == 1 || spec.kind == 2) {
        m_kind->addItems({QStringLiteral("公式栏"), QStringLiteral("运算栏")});
        m_kind->setCurrentIndex(qBound(0, spec.kind - 1, 1));
    } else {
        m_fixedKind = spec.kind;
        m_kind->addItem(QStringLiteral("固定栏"));
        m_kind->setCurrentIndex(0);
        m_kind->setEnabled(false);
        m_number->setEnabled(false);
        m_text->setEnabled(false);
    }
    // Exponents -6 to 6 become positions 0 to 12; a stored value outside that is shown as the
    // nearest end, and OK would then store that end.
    m_scale->setCurrentIndex(qBound(0, spec.scale + 6, 12));
    m_wrap->setCurrentIndex(qBound(0, spec.wrapMode, 2));
    m_total->setCurrentIndex(qBound(0, spec.totalMode, 2));
    // Only the first six characters are compared, so a value type with something after NUMBER
    // still counts as a number.
    const bool number = spec.valueType.left(6) == QStringLiteral("NUMBER");
    (number ? m_number : m_text)->setChecked(true);
    m_abbreviate->setChecked(spec.abbreviate == 1);
    if (spec.alignment == QStringLiteral("RIGHT"))
        m_right->setChecked(true);
    else if (spec.alignment == QStringLiteral("MID"))
        m_mid->setChecked(true);
    else
        m_left->setChecked(true);
    if (newMode || !hasColumn) {
        m_display.SetValue(10);
        m_editWidth.SetValue(10);
        m_less.SetValue(2);
        m_more.SetValue(2);
    } else {
        m_display.SetValue(column.Fact() / 100);
        m_editWidth.SetValue(column.Fact() % 100);
        m_less.SetValue(column.Less());
        m_more.SetValue(column.More());
    }
    // Fixed columns are never asked about a chooser, so available stays 0 and their button stays
    // hidden. The same happens without a document.
    int available = 0;
    if ((newMode || spec.kind == 1 || spec.kind == 2) && doc)
        doc->EditFormulaText(&available, m_formula->text());
    dots->setVisible(available != 0);
    connect(dots, &QPushButton::clicked, this, [this] {
        // The first call above only asked whether a chooser is offered; this one opens it.
        int asked = 1;
        if (m_doc)
            m_formula->setText(m_doc->EditFormulaText(&asked, m_formula->text()));
    });
    // The order shown is 1-based. A new column is offered the place of the column at index,
    // pushing that one back; an index of -1 gives place 1.
    m_order.SetValue(qMax(0, index) + 1);
    connect(m_less.edit, &QLineEdit::editingFinished, this, &CQoPubPage2ModifyDlg::OnLessLeft);
    connect(m_more.edit, &QLineEdit::editingFinished, this, &CQoPubPage2ModifyDlg::OnMoreLeft);
    connect(m_number, &QRadioButton::toggled, this, &CQoPubPage2ModifyDlg::OnValueTypeChanged);
    // The signals were connected after the controls were filled, so the checks set above did not
    // run this slot; the call sets the initial enabled state.
    OnValueTypeChanged();
    // The total mode is what was stored, not the reset of a switch to "数值".
    m_total->setCurrentIndex(qBound(0, spec.totalMode, 2));
}

// Listening to m_number alone is enough, since m_text always takes the opposite state. A number
// column can have scale, decimals and a total, a text column can be abbreviated. Disabled edits
// are still range-checked on OK, so the decimals of a text column must remain valid too.
void CQoPubPage2ModifyDlg::OnValueTypeChanged()
{
    const bool number = m_number->isChecked();
    m_scale->setEnabled(number);
    m_less.edit->setEnabled(number);
    m_more.edit->setEnabled(number);
    m_total->setEnabled(number);
    m_abbreviate->setEnabled(!number);
    if (number)
        m_total->setCurrentIndex(0);
}

void CQoPubPage2ModifyDlg::OnLessLeft()
{
    // Up to 6, the most the field takes: a minimum of 5 or 6 would leave no maximum at all.
    const int less = m_less.Value();
    m_more.SetRange(less, 6);
    // The maximum is only ever raised here: a minimum of 4 turns a maximum of 2 into 4 and leaves
    // a maximum of 5 alone.
    if (m_more.Value() < less)
        m_more.SetValue(less);
}

void CQoPubPage2ModifyDlg::OnMoreLeft()
{
    // Only the limit of the minimum moves, not its value: with a maximum of 2, a minimum of 3
    // stays in the box and is refused on OK.
    m_less.SetRange(0, m_more.Value());
}

int CQoPubPage2ModifyDlg::CheckAndAccept()
{
    if (m_name->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("栏名不能为空，重输！"), m_name);
    if (!m_order.InRange())
        return refuse(QStringLiteral("栏顺序号超界！"), m_order.edit);
    if (!m_display.InRange())
        return refuse(QStringLiteral("显示宽度超界！"), m_display.edit);
    if (!m_editWidth.InRange())
        return refuse(QStringLiteral("编辑宽度超界！"), m_editWidth.edit);
    if (!m_less.InRange())
        return refuse(QStringLiteral("至少保留小数位数不合适！"), m_less.edit);
    // The second comparison is needed besides the range, because the ranges follow the typed
    // values only when an edit is left.
    if (!m_more.InRange() || m_more.Value() < m_less.Value())
        return refuse(QStringLiteral("最多保留小数位数不合适！"), m_more.edit);
    if (m_kind->currentIndex() < 0)
        return refuse(QStringLiteral("未选择栏类型！"), m_kind);
    if (m_scale->currentIndex() < 0)
        return refuse(QStringLiteral("未选择放缩因子！"), m_scale);

    const int count = int(m_form->columns.size());
    const bool hasColumn = m_index >= 0 && m_index < count;
    // All changes are made on a copy, since the length test further down can still refuse.
    // Starting from the existing entry keeps whatever this dialog does not edit.
    CQoFormFormula column = hasColumn ? m_form->columns[m_index] : CQoFormFormula();
    // Packs the widths the way the constructor unpacks them: 12 and 8 give 1208. The edit width
    // must stay below 100, or it would spill into the display width.
    column.GetLong(CQoFormFormula::ColFact) = 100 * m_display.Value() + m_editWidth.Value();
    column.GetLong(CQoFormFormula::ColLess) = m_less.Value();
    column.GetLong(CQoFormFormula::ColMore) = m_more.Value();
    QoColumnSpec spec = column.GetProperties();
    // Free columns take value type and kind from the controls, with position 0 meaning kind 1, and
    // a text column gets no total. A fixed column keeps its kind and value type; its total mode is
    // updated only if it is a number, so a fixed text column keeps the stored one.
    if (m_new || m_fixedKind < 0) {
        spec.valueType = m_text->isChecked() ? QStringLiteral("STRING") : QStringLiteral("NUMBER");
        spec.kind = m_kind->currentIndex() + 1;
        if (m_text->isChecked())
            spec.totalMode = 0;
        else
            spec.totalMode = m_total->currentIndex();
    } else if (m_number->isChecked()) {
        spec.totalMode = m_total->currentIndex();
    }
    // A combo box without a selection reports -1, which is stored as no total.
    if (spec.totalMode < 0)
        spec.totalMode = 0;
    // A total by horizontal calculation is kept only from kind 2 on. A formula column (kind 1) set
    // to mode 2 is stored with mode 1, the vertical sum, without a message.
    if (spec.totalMode == 2 && spec.kind < 2)
        spec.totalMode = 1;
    spec.alignment = m_right->isChecked() ? QStringLiteral("RIGHT") : m_mid->isChecked() ? QStringLiteral("MID")
                                                                                          : QStringLiteral("LEFT");
    // Reverses the shift of the constructor: position 4 gives -2, position 6 gives 0.
    spec.scale = m_scale->currentIndex() - 6;
    spec.name = m_name->currentText().trimmed();
    spec.formula = m_formula->text();
    spec.wrapMode = m_wrap->currentIndex();
    spec.abbreviate = m_abbreviate->isChecked() ? 1 : 0;
    column.SetProperties(spec);
    // The name and formula boxes limit only their own text, to 200 and 180 characters. This tests
    // the column's whole Spec after SetProperties, so two entries that each fit can still be
    // refused together. The template is unchanged up to this point.
    if (column.Spec().size() > 200)
        return refuse(QStringLiteral("公式长度超界！"), m_formula);

    int at = m_index;
    if (m_new) {
        // Replaces the type that was copied along with the column at m_index.
        column.GetLong(CQoFormFormula::ColType) = 100;
        at = qBound(0, m_index, count);
        m_form->columns.insert(at, column);
    } else {
        // When modifying, m_index must name an existing column, because the entry is written
        // directly.
        m_form->columns[m_index] = column;
    }
    // The column moves to its order; the columns between shift by one.
    const int target = qBound(0, m_order.Value() - 1, int(m_form->columns.size()) - 1);
    m_form->columns.move(at, target);
    return 1;
}

// ----------------------------------------------------------------------------- the head block

namespace {

// Tells whether a header cell lies in one of the blocks, with both corners included. skip leaves
// out the block being edited, which would otherwise collide with itself; -1 matches no index and
// so skips none.
bool coveredBy(const QList<CQoFormTopWord>& blocks, int col, int rowNo, int skip)
{
    for (int i = 0; i < blocks.size(); ++i) {
        if (i == skip)
            continue;
        const CQoFormTopWord& b = blocks[i];
        if (col >= b.Col1() && col <= b.Col2() && rowNo >= b.Row1() && rowNo <= b.Row2())
            return true;
    }
    return false;
}

} // namespace

CQoPubPage3ColPreModifyDlg::CQoPubPage3ColPreModifyDlg(CQoFormList* form, CQoDoc* doc, bool newMode, int index,
                                                       QWidget* parent)
    : CQoAppDlg(756, nullptr, doc ? doc->Db() : nullptr, parent), m_form(form), m_new(newMode), m_index(index)
{
    setWindowTitle(newMode ? QStringLiteral("新增栏头单元块") : QStringLiteral("修改栏头单元块属性"));
    auto* outer = new QVBoxLayout(this);
    auto* lay = new QFormLayout;
    outer->addLayout(lay);
    m_words = variableCombo(this, 1028, doc, 50);
    lay->addRow(QStringLiteral("单元块内文字："), m_words);
    // Block coordinates count the shown columns and the head rows from 1, so both upper limits are
    // taken from the form at the time the dialog opens.
    const int columns = ShownColumnCount(form->columns);
    const int rows = form->TopNum();
    m_col1 = numberField(this, 1029, 1, columns);
    m_row1 = numberField(this, 1031, 1, rows);
    m_col2 = numberField(this, 1033, 1, columns);
    m_row2 = numberField(this, 1035, 1, rows);
    lay->addRow(QStringLiteral("单元块左上角坐标："), row(this, {m_col1.edit, m_row1.edit}));
    lay->addRow(QStringLiteral("单元块右下角坐标："), row(this, {m_col2.edit, m_row2.edit}));
    addButtons(this, outer);

    if (newMode) {
        int freeCol = 0, freeRow = 0;
        // Searches row by row, left to right, for the first uncovered cell. freeRow is also the
        // found flag, as real rows start at 1: the break leaves only the column loop, and the
        // condition on freeRow ends the row loop. With 3 columns and one block over columns 1 and
        // 2 of row 1, the result is column 3, row 1.
        for (int r = 1; r <= rows && !freeRow; ++r)
            for (int c = 1; c <= columns; ++c)
                if (!coveredBy(form->topWords, c, r, -1)) {
                    freeCol = c;
                    freeRow = r;
                    break;
                }
        // A constructor can't return a refusal, so m_exhausted carries it to RunTemplateEditor,
        // which then does not show the dialog. The coordinate fields stay unfilled, and
        // CheckAndAccept returns 0 in this state.
        if (!freeRow) {
            QoShowMessage(QStringLiteral("栏头单元块已被定义完毕！"), QoMsgKind::Info);
            m_exhausted = true;
            return;
        }
        m_col1.SetValue(freeCol);
        m_row1.SetValue(freeRow);
        m_col2.SetValue(freeCol);
        m_row2.SetValue(freeRow);
    } else if (index >= 0 && index < form->topWords.size()) {
        const CQoFormTopWord& b = form->topWords[index];
        m_words->setCurrentText(b.Words());
        m_col1.SetValue(b.Col1());
        m_row1.SetValue(b.Row1());
        m_col2.SetValue(b.Col2());
        m_row2.SetValue(b.Row2());
    }
    // With a single head row the only valid row is 1, so there is nothing to choose.
    if (rows == 1) {
        m_row1.edit->setEnabled(false);
        m_row2.edit->setEnabled(false);
    }
}

int CQoPubPage3ColPreModifyDlg::CheckAndAccept()
{
    if (m_exhausted)
        return 0;
    if (!m_col1.InRange())
        return refuse(QStringLiteral("左上角栏坐标超界！"), m_col1.edit);
    if (!m_row1.InRange())
        return refuse(QStringLiteral("左上角行坐标超界！"), m_row1.edit);
    if (!m_col2.InRange())
        return refuse(QStringLiteral("右下角栏坐标超界！"), m_col2.edit);
    if (!m_row2.InRange())
        return refuse(QStringLiteral("右下角行坐标超界！"), m_row2.edit);
    const int c1 = m_col1.Value(), r1 = m_row1.Value(), c2 = m_col2.Value(), r2 = m_row2.Value();
    const QString words = m_words->currentText();
    const bool editing = !m_new && m_index >= 0 && m_index < m_form->topWords.size();
    // An unchanged block is accepted before the tests of order, text and overlap, so confirming
    // without a change never fails on them. The range tests above still apply.
    if (editing) {
        const CQoFormTopWord& b = m_form->topWords[m_index];
        if (b.Col1() == c1 && b.Row1() == r1 && b.Col2() == c2 && b.Row2() == r2 && b.Words() == words)
            return 1;
    }
    // Equal corners are allowed and give a block of one cell.
    if (c2 < c1 || r2 < r1)
        return refuse(QStringLiteral("单元块定义不合适！"), nullptr, QoMsgKind::Info);
    if (words.trimmed().isEmpty())
        return refuse(QStringLiteral("栏名不能为空！"), nullptr, QoMsgKind::Info);
    // Each cell of the new rectangle is tested, so touching blocks are fine and one shared cell is
    // enough to refuse. When editing, the block's own old area is left out, so it can grow, shrink
    // or shift over itself.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (coveredBy(m_form->topWords, c, r, editing ? m_index : -1))
                return refuse(QStringLiteral("当前定义的单元块与已定义的重叠！"), nullptr, QoMsgKind::Info);
    if (editing) {
        m_form->topWords[m_index].Set(c1, r1, c2, r2, words);
    } else {
        CQoFormTopWord block;
        block.Set(c1, r1, c2, r2, words);
        m_form->topWords << block;
    }
    return 1;
}

// ----------------------------------------------------------------------------- the head/foot field

CQoPubPage4HTModifyDlg::CQoPubPage4HTModifyDlg(CQoFormList* form, CQoDoc* doc, bool newMode, int index,
                                               QWidget* parent)
    : CQoAppDlg(758, nullptr, doc ? doc->Db() : nullptr, parent), m_form(form), m_new(newMode), m_index(index)
{
    setWindowTitle(newMode ? QStringLiteral("新增表头表尾字域") : QStringLiteral("修改表头表尾字域属性"));
    auto* outer = new QVBoxLayout(this);
    auto* lay = new QFormLayout;
    outer->addLayout(lay);
    m_note = new CQoEdit(this);
    m_note->SetInputFormat(QStringLiteral("STRING"));
    m_note->setMaxLength(50);
    SetCtrlId(m_note, 1047);
    lay->addRow(QStringLiteral("字域提示："), m_note);
    m_words = variableCombo(this, 1048, doc, 50);
    lay->addRow(QStringLiteral("显示内容："), m_words);
    m_line = numberField(this, 1039, 1, 15);
    lay->addRow(QStringLiteral("显  示  行  次"), m_line.edit);
    m_position = numberField(this, 1041, 0, 100);
    lay->addRow(QStringLiteral("栏位置在表宽的"), m_position.edit);
    m_compress = new QCheckBox(QStringLiteral("自动压缩字宽"), this);
    SetCtrlId(m_compress, 1049);
    lay->addRow(m_compress);
    m_length = numberField(this, 1045, 0, 10);
    lay->addRow(QStringLiteral("编辑框的长度为"), m_length.edit);
    m_head = new QRadioButton(QStringLiteral("表头"), this);
    m_foot = new QRadioButton(QStringLiteral("表尾"), this);
    SetCtrlId(m_head, 1037);
    SetCtrlId(m_foot, 1038);
    auto* sides = new QButtonGroup(this);
    sides->addButton(m_head);
    sides->addButton(m_foot);
    lay->addRow(row(this, {m_head, m_foot}));
    m_overlay = new QRadioButton(QStringLiteral("套打"), this);
    m_noOverlay = new QRadioButton(QStringLiteral("不套打"), this);
    SetCtrlId(m_overlay, 1043);
    SetCtrlId(m_noOverlay, 1044);
    auto* overlay = new QButtonGroup(this);
    overlay->addButton(m_overlay);
    overlay->addButton(m_noOverlay);
    lay->addRow(row(this, {m_overlay, m_noOverlay}));
    addButtons(this, outer);

    const bool hasField = index >= 0 && index < form->headNotes.size();
    if (newMode || !hasField) {
        m_line.SetValue(1);
        m_position.SetValue(0);
        m_length.SetValue(0);
        m_length.edit->setEnabled(false);
        m_head->setChecked(true);
        m_overlay->setChecked(true);
        return;
    }
    const CQoFormHeadNote& field = form->headNotes[index];
    // An editable field keeps its prompt and content locked and needs an edit length of at least
    // 1. For other fields the length box is disabled and 0 is allowed.
    if (field.IsEditable() != 0) {
        m_note->setEnabled(false);
        m_words->setEnabled(false);
        // The edit box may not grow past the document's default field of the same prompt.
        int bound = 50;
        if (doc) {
            // As in the column editor, the defaults are defined on a scratch copy so that the
            // edited form stays untouched.
            CQoFormList defaults;
            defaults.CopyTemplate(*form);
            doc->DefineHeadNotes(defaults);
            const CQoFormHeadNote* same = nullptr;
            for (const CQoFormHeadNote& d : defaults.headNotes)
                if (d.Note() == field.Note()) {
                    same = &d;
                    break;
                }
            // Without a default of the same prompt the first default field sets the limit; without
            // any defaults, or without a document, it stays at 50.
            if (!same && !defaults.headNotes.isEmpty())
                same = &defaults.headNotes.first();
            if (same)
                bound = same->EditLength();
        }
        m_length.SetRange(1, bound);
    } else {
        m_length.edit->setEnabled(false);
        m_length.SetRange(0, 50);
    }
    m_note->setText(field.Note());
    m_words->setCurrentText(field.Words());
    (field.IsTail() ? m_foot : m_head)->setChecked(true);
    // Lines are stored from 0 and shown from 1; CheckAndAccept subtracts the 1 again.
    m_line.SetValue(field.Row() + 1);
    m_position.SetValue(field.Position());
    m_length.SetValue(field.EditLength());
    (field.IsUse() % 10 == 0 ? m_noOverlay : m_overlay)->setChecked(true);
    // IsUse holds two switches as decimal digits: the units for overlay printing, the tens for
    // compressed width. So 11 means both, 10 compression only and 1 overlay only.
    m_compress->setChecked(field.IsUse() / 10 != 0);
}

int CQoPubPage4HTModifyDlg::CheckAndAccept()
{
    const QString note = m_note->text().trimmed();
    const QString words = m_words->currentText().trimmed();
    if (!m_line.InRange())
        return refuse(QStringLiteral("显示行次超界！"), m_line.edit);
    if (!m_position.InRange())
        return refuse(QStringLiteral("栏位置超界！"), m_position.edit);
    if (!m_length.InRange())
        return refuse(QStringLiteral("编辑框长度不合适！"), m_length.edit);
    if (note.isEmpty())
        return refuse(QStringLiteral("字域提示不能为空，重输！"), m_note);
    if (words.isEmpty())
        return refuse(QStringLiteral("显示内容不能为空，重输！"), m_words);
    const int tail = m_foot->isChecked() ? 1 : 0;
    const int line = m_line.Value() - 1;
    const int position = m_position.Value();
    const bool editing = !m_new && m_index >= 0 && m_index < m_form->headNotes.size();
    // A new field may not take the side, line and position of an existing one; all three must
    // match for a refusal, so the same line and position can be used once in the head and once in
    // the foot.
    if (!editing) {
        for (const CQoFormHeadNote& f : m_form->headNotes)
            if (f.IsTail() == tail && f.Row() == line && f.Position() == position)
                return refuse(QStringLiteral("该字域的位置已存在!"), m_position.edit);
    }
    // Prompts must be unique across head and foot together, with the edited field itself left out
    // of the comparison. The constructor also relies on the prompt to find the matching default
    // field.
    for (int i = 0; i < m_form->headNotes.size(); ++i)
        if ((!editing || i != m_index) && m_form->headNotes[i].Note() == note)
            return refuse(QStringLiteral("该字域提示已存在!"), m_note);
    const int use = (m_overlay->isChecked() ? 1 : 0) + 10 * (m_compress->isChecked() ? 1 : 0);
    // Position and edit length travel in one number: position 30 and length 8 give 830. The
    // switches in use are combined in the same way, as the digits that the constructor takes
    // apart.
    const int percent = position + 100 * m_length.Value();
    if (editing) {
        CQoFormHeadNote& f = m_form->headNotes[m_index];
        // The editable state is passed through unchanged, as the dialog offers no control for it;
        // a new field gets 0 there instead.
        f.Set(tail, line, percent, use, f.IsEditable(), note, words);
    } else {
        AddFormHeadNote(m_form->headNotes, tail, line, percent, use, 0, note, words);
    }
    return 1;
}
