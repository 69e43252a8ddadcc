/*
 * Edits the row heights and column widths of a block of cells, one group of fields for each
 * direction. Each group has a keep switch: ticked, its fields are disabled and its direction stays
 * out of the change; cleared, they are filled from the initial block and size. Spin and
 * CheckEditValue guard single fields while the operator works, and CheckAndAccept parses
 * everything again and stores the result. Sizes are held in tenths of a millimetre and the block
 * in zero-based indexes, while the fields show millimetres, row numbers from 1 and column letters.
 */
#include "reports/dialogs/CQobbRowHtColWh.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "reports/dialogs/SpinArrows.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// What a kept group's size field shows: a usual row height and column width.
const QString kKeptHeight = QStringLiteral("8.0");
const QString kKeptWidth = QStringLiteral("20.0");

QString millimetres(double tenths)
{
    return QString::asprintf("%.1f", tenths / 10.0);
}

// Adds at most count sizes and stops early when the list is shorter. A hundred tenths of a
// millimetre make a centimetre: 20 rows of 80 add up to 1600 and show as 16.0.
QString centimetres(const QList<quint32>& sizes, int count)
{
    double sum = 0;
    for (int i = 0; i < count && i < sizes.size(); ++i)
        sum += sizes.at(i);
    return QString::asprintf("%.1f厘米", sum / 100.0);
}

} // namespace

// Decimals beyond the tenth are cut, not rounded: 8.27 becomes 82.7 and then 82. Rounding to six
// decimals comes first because a product a hair below a whole tenth would otherwise lose that
// tenth to the truncation.
int SizeFromMillimetres(const QString& text)
{
    // Tenths typed as decimals are exact; only the binary fraction's error is rounded away.
    const double tenths = std::round(StrToDouble(text.trimmed()) * 10.0 * 1e6) / 1e6;
    return int(std::trunc(tenths));
}

CQobbRowHtColWh::CQobbRowHtColWh(const QoBbRect& block, int width, int height, bool widthsUniform,
                                 bool heightsUniform, const QList<quint32>& rowHeights,
                                 const QList<quint32>& colWidths, int rows, int cols, QWidget* parent)
    : CQoDlg(kDialogId, parent), m_initialBlock(block), m_initialWidth(width), m_initialHeight(height), m_rows(rows),
      m_cols(cols), m_block(block), m_width(width), m_height(height)
{
    setWindowTitle(QStringLiteral("行高列宽设置"));
    auto* layout = new QVBoxLayout(this);
    const auto makeEdit = [this](int id, const QString& format) {
        auto* edit = new CQoEdit(this);
        SetCtrlId(edit, id);
        edit->SetInputFormat(format);
        connect(edit, &QLineEdit::editingFinished, this, [this, id] { CheckEditValue(id); });
        return edit;
    };
    const auto makeSpin = [this](int id) {
        auto* spin = new CQoSpinArrows(id, this);
        connect(spin, &CQoSpinArrows::stepped, this, [this](int spinId, bool up) { Spin(spinId, up); });
        return spin;
    };
    const auto makeLabel = [this](int id, const QString& text) {
        auto* label = new QLabel(text, this);
        SetCtrlId(label, id);
        return label;
    };
    // One table row describes one group. In ids an edit is followed by its own spin, so line i of
    // the grid uses ids[2 * i] and ids[2 * i + 1]; the third line is the size and takes the DOUBLE
    // format instead of the group's own. The totals are worked out once here and do not follow
    // later edits.
    const struct {
        QString title;
        int keepId;
        QString keepText;
        int ids[6];
        QString format;
        QString names[3];
        int totalId, sumId;
        QString total, sum;
    } groups[] = {
        {QStringLiteral("行高"), kKeepHeightsId, QStringLiteral("行高保持原状"),
         {kStartRowId, kStartRowSpin, kEndRowId, kEndRowSpin, kHeightId, kHeightSpin}, QStringLiteral("STRING DIGIT"),
         {QStringLiteral("开始行"), QStringLiteral("终止行"), QStringLiteral("行高(毫米)")}, kRowCountId, kRowSumId,
         QStringLiteral("%1 行").arg(rows), centimetres(rowHeights, rows)},
        {QStringLiteral("栏宽"), kKeepWidthsId, QStringLiteral("栏宽保持原状"),
         {kStartColId, kStartColSpin, kEndColId, kEndColSpin, kWidthId, kWidthSpin}, QStringLiteral("STRING CHAR"),
         {QStringLiteral("开始栏"), QStringLiteral("终止栏"), QStringLiteral("栏宽(毫米)")}, kColCountId, kColSumId,
         QStringLiteral("%1 栏").arg(cols), centimetres(colWidths, cols)},
    };
    for (const auto& g : groups) {
        auto* box = new QGroupBox(g.title, this);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(g.names[i], box), i, 0);
            grid->addWidget(makeEdit(g.ids[2 * i], i == 2 ? QStringLiteral("DOUBLE") : g.format), i, 1);
            grid->addWidget(makeSpin(g.ids[2 * i + 1]), i, 2);
        }
        auto* keep = new QCheckBox(g.keepText, box);
        SetCtrlId(keep, g.keepId);
        // Copied out so that the lambda can hold it by value; the table is local and gone by the
        // time the box is clicked.
        const int keepId = g.keepId;
        // A click toggles the switch and refills or blanks its group.
        connect(keep, &QCheckBox::clicked, this, [this, keepId] { applyKeep(keepId); });
        grid->addWidget(keep, 3, 0, 1, 3);
        grid->addWidget(makeLabel(g.totalId, g.total), 4, 0);
        grid->addWidget(makeLabel(g.sumId, g.sum), 4, 1, 1, 2);
        layout->addWidget(box);
    }
    // The boxes can be looked up only now, after the loop has created them and given them their
    // ids.
    m_keepHeights = KeepBox(kKeepHeightsId);
    m_keepWidths = KeepBox(kKeepWidthsId);
    // Upper-case column letters as they are typed.
    for (const int id : {kStartColId, kEndColId}) {
        CQoEdit* edit = Edit(id);
        // textEdited is emitted for typing but not for setText, so the correction inside does not
        // call this handler again.
        connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
            if (text != text.toUpper())
                edit->setText(text.toUpper());
        });
    }
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);

    // A direction whose sizes differ within the block starts as kept, so pressing OK at once does
    // not level them to one value. setChecked does not emit clicked, hence the explicit fills that
    // follow.
    m_keepHeights->setChecked(!heightsUniform);
    m_keepWidths->setChecked(!widthsUniform);
    fillRowGroup(heightsUniform);
    fillColGroup(widthsUniform);
}

CQoEdit* CQobbRowHtColWh::Edit(int id) const
{
    return qobject_cast<CQoEdit*>(FindCtrl(this, id));
}

QCheckBox* CQobbRowHtColWh::KeepBox(int id) const
{
    return qobject_cast<QCheckBox*>(FindCtrl(this, id));
}

// Filling goes back to the initial block and height, so values typed before the switch was ticked
// are not restored when it is cleared. A top index of 4 shows as row 5.
void CQobbRowHtColWh::fillRowGroup(bool fill)
{
    Edit(kStartRowId)->setText(fill ? QString::number(m_initialBlock.top + 1) : QString());
    Edit(kEndRowId)->setText(fill ? QString::number(m_initialBlock.bottom + 1) : QString());
    Edit(kHeightId)->setText(fill ? millimetres(m_initialHeight) : kKeptHeight);
    for (const int id : {kStartRowId, kStartRowSpin, kEndRowId, kEndRowSpin, kHeightId, kHeightSpin})
        FindCtrl(this, id)->setEnabled(fill);
}

void CQobbRowHtColWh::fillColGroup(bool fill)
{
    Edit(kStartColId)->setText(fill ? ColumnLetters(m_initialBlock.left) : QString());
    Edit(kEndColId)->setText(fill ? ColumnLetters(m_initialBlock.right) : QString());
    Edit(kWidthId)->setText(fill ? millimetres(m_initialWidth) : kKeptWidth);
    for (const int id : {kStartColId, kStartColSpin, kEndColId, kEndColSpin, kWidthId, kWidthSpin})
        FindCtrl(this, id)->setEnabled(fill);
}

// Does from code what a click does. setChecked emits no clicked signal, so applyKeep has to be
// called here.
void CQobbRowHtColWh::ToggleKeep(int id)
{
    QCheckBox* box = KeepBox(id);
    box->setChecked(!box->isChecked());
    applyKeep(id);
}

void CQobbRowHtColWh::applyKeep(int id)
{
    const QCheckBox* box = KeepBox(id);
    if (id == kKeepHeightsId)
        fillRowGroup(!box->isChecked());
    else
        fillColGroup(!box->isChecked());
}

// Only the limit in the direction of the step is tested, so a typed value beyond the range can
// still be stepped back: with 30 rows, 40 refuses to go up but goes down to 39.
bool CQobbRowHtColWh::Spin(int spinId, bool up)
{
    const auto step = [&](int editId, int low, int high) {
        CQoEdit* edit = Edit(editId);
        const int value = StrToInt(edit->text());
        if (up ? value >= high : value <= low)
            return RefuseWithBeep();
        edit->setText(QString::number(value + (up ? 1 : -1)));
        return true;
    };
    const auto stepColumn = [&](int editId) {
        CQoEdit* edit = Edit(editId);
        const int index = ColumnIndexFromLetters(edit->text());
        if (up ? index >= m_cols - 1 : index <= 0)
            return RefuseWithBeep();
        edit->setText(ColumnLetters(index + (up ? 1 : -1)));
        return true;
    };
    // A step is one tenth of a millimetre, counted from the truncated value: 8.27 reads as 82 and
    // steps up to 8.3.
    const auto stepSize = [&](int editId) {
        CQoEdit* edit = Edit(editId);
        const int tenths = SizeFromMillimetres(edit->text());
        if (up ? tenths >= kMaxSize : tenths <= 0)
            return RefuseWithBeep();
        edit->setText(millimetres(tenths + (up ? 1 : -1)));
        return true;
    };
    switch (spinId) {
    case kStartRowSpin: return step(kStartRowId, 1, m_rows);
    case kEndRowSpin: return step(kEndRowId, 1, m_rows);
    case kStartColSpin: return stepColumn(kStartColId);
    case kEndColSpin: return stepColumn(kEndColId);
    case kHeightSpin: return stepSize(kHeightId);
    case kWidthSpin: return stepSize(kWidthId);
    default: return false;
    }
}

// Judges one field when editing ends and leaves its text as it is; CheckAndAccept repeats the test
// before anything is accepted. A disabled field passes, because a kept group has blank row or
// column fields that are not meant to be valid. Ids other than the sizes and rows are read as
// column letters.
bool CQobbRowHtColWh::CheckEditValue(int id)
{
    CQoEdit* edit = Edit(id);
    if (!edit || !edit->isEnabled())
        return true;
    bool inside = true;
    switch (id) {
    case kHeightId:
    case kWidthId: {
        const int tenths = SizeFromMillimetres(edit->text());
        inside = tenths >= 0 && tenths <= kMaxSize;
        break;
    }
    case kStartRowId:
    case kEndRowId: {
        const int row = StrToInt(edit->text());
        inside = row >= 1 && row <= m_rows;
        break;
    }
    default: {
        const int col = ColumnIndexFromLetters(edit->text());
        inside = col >= 0 && col < m_cols;
        break;
    }
    }
    return inside || RefuseWithBeep();
}

// Returns 1 to accept and 0 after a message. The apply flags are set first, since they decide
// which checks count and which parts of the block are taken from the fields.
int CQobbRowHtColWh::CheckAndAccept()
{
    m_applyHeights = !m_keepHeights->isChecked();
    m_applyWidths = !m_keepWidths->isChecked();
    // With both groups kept there is nothing to change, so no field is parsed or checked.
    if (!m_applyHeights && !m_applyWidths)
        return 1;
    // The order is left, top, right, bottom, and row 5 becomes index 4. Fields of a kept group are
    // parsed as well: a kept width yields 200 from its 20.0 placeholder, so m_width describes a
    // change only when m_applyWidths is set.
    m_block = {ColumnIndexFromLetters(Edit(kStartColId)->text()), StrToInt(Edit(kStartRowId)->text()) - 1,
               ColumnIndexFromLetters(Edit(kEndColId)->text()), StrToInt(Edit(kEndRowId)->text()) - 1};
    m_width = SizeFromMillimetres(Edit(kWidthId)->text());
    m_height = SizeFromMillimetres(Edit(kHeightId)->text());
    const auto outside = [](int size) { return size < 0 || size > kMaxSize; };
    // Works on zero-based indexes with both ends included, so a single row or column is a valid
    // range. With 30 rows, an entry of 31 becomes 30, which exceeds 29 and fails.
    const auto badRange = [](int start, int end, int count) {
        return end < start || start < 0 || end < 0 || start > count - 1 || end > count - 1;
    };
    // The first failed entry wins, so ranges are reported before sizes. The three size entries
    // exclude one another through the flags, which picks the wording for both directions or for
    // one. Each entry needs its group applied, so the field to focus is enabled.
    const struct {
        bool failed;
        const char16_t* message;
        int focus;
    } checks[] = {
        {m_applyHeights && badRange(m_block.top, m_block.bottom, m_rows), u"开始行或终止行不合理！", kStartRowId},
        {m_applyWidths && badRange(m_block.left, m_block.right, m_cols), u"开始栏或终止栏不合理！", kStartColId},
        {m_applyHeights && m_applyWidths && (outside(m_width) || outside(m_height)), u"行高或栏宽不合理！",
         kHeightId},
        {m_applyHeights && !m_applyWidths && outside(m_height), u"行高不合理！", kHeightId},
        {m_applyWidths && !m_applyHeights && outside(m_width), u"栏宽不合理！", kWidthId},
    };
    for (const auto& check : checks) {
        if (!check.failed)
            continue;
        QoShowMessage(QString::fromUtf16(check.message), QoMsgKind::Info);
        Edit(check.focus)->setFocus();
        return 0;
    }
    // A group that is kept keeps the document's block in that direction.
    if (!m_applyHeights) {
        // The blank row fields of the kept group were parsed above, so their result is replaced
        // here.
        m_block.top = m_initialBlock.top;
        m_block.bottom = m_initialBlock.bottom;
    }
    if (!m_applyWidths) {
        m_block.left = m_initialBlock.left;
        m_block.right = m_initialBlock.right;
    }
    return 1;
}
