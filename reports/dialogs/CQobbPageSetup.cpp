/*
 * Edits the page settings of a report on a private copy and shows their effect in a small page
 * picture and two size texts. The constructor builds the controls, and fillControls loads them
 * from m_settings. After that the controls hold the user's input, and readFields carries it back:
 * just the lengths while the user works, the rest on OK. Spins, field exits and unit or scale
 * changes use those values to refuse a step or refresh the picture. CheckAndAccept reads the whole
 * form and tests it before the dialog may close.
 */
#include "reports/dialogs/CQobbPageSetup.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/util/CellNames.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "reports/dialogs/SpinArrows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The six fields whose texts depend on the chosen unit. SetUnit converts exactly these, so a new
// length field must be added here as well.
constexpr int kLengthIds[6] = {CQobbPageSetup::kPaperWidthId,  CQobbPageSetup::kPaperLengthId,
                               CQobbPageSetup::kLeftMarginId,  CQobbPageSetup::kTopMarginId,
                               CQobbPageSetup::kRightMarginId, CQobbPageSetup::kBottomMarginId};

// The widget that paints the page picture of the page set-up.
class CPageSetupPreviewFrame : public QWidget {
public:
    // The dialog pointer is borrowed. The widget is a child of that same dialog, so it does not
    // outlive it.
    CPageSetupPreviewFrame(const CQobbPageSetup* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        setMinimumSize(160, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The inset leaves room for PaintPreview, which widens the frame it gets by 2 pixels on
        // each side.
        m_dialog->PaintPreview(painter, rect().adjusted(4, 4, -4, -4));
    }

private:
    const CQobbPageSetup* m_dialog;
};

// The picture of the page order beside its two buttons.
class CPageOrderPicture : public QWidget {
public:
    CPageOrderPicture(const CQobbPageSetup* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        // The size has to match the background and sheet positions that PaintOrderPicture draws
        // with fixed numbers.
        setFixedSize(71, 47);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_dialog->PaintOrderPicture(painter);
    }

private:
    const CQobbPageSetup* m_dialog;
};

// Adds the first count sizes. A list shorter than count is summed to its end, so missing sizes add
// nothing.
double sumOf(const QList<quint32>& sizes, int count)
{
    double sum = 0;
    for (int i = 0; i < count && i < sizes.size(); ++i)
        sum += sizes.at(i);
    return sum;
}

// True when two of the breaks are neighbours.
bool hasNeighbours(const QList<quint32>& breaks)
{
    // Comparing each pair makes the result independent of the order of the list. For 2, 5, 6 the
    // pair 5 and 6 gives true.
    for (const quint32 a : breaks) {
        for (const quint32 b : breaks) {
            if (b == a + 1)
                return true;
        }
    }
    return false;
}

} // namespace

// Lengths are kept as whole tenths of a millimetre and only shown in the chosen unit: 2100 becomes
// 210.00 in millimetres and 21.00 in centimetres.
QString CQobbPageSetup::LengthText(int tenths, bool centimetres)
{
    return QString::asprintf("%.2f", tenths / (centimetres ? 100.0 : 10.0));
}

// The number of a length field; the field groups the thousands of what it shows.
static double pageSetupNumber(const QString& text)
{
    // remove changes the string it is called on, hence the copy. Without it the grouping comma of
    // a text like 1,200.00 would reach the number parser.
    return StrToDouble(QString(text).remove(QLatin1Char(',')).trimmed());
}

int CQobbPageSetup::LengthFromText(const QString& text, bool centimetres)
{
    // The product has to be rounded before the cast, because int cuts off the fraction: 0.29 times
    // 100 is slightly below 29 in a double and would become 28.
    return int(RoundDecimal(0, pageSetupNumber(text) * (centimetres ? 100.0 : 10.0)));
}

// The scale is a percentage and applies to the table but not to the margins. Dividing by 10000
// takes out both the percent and the 100 tenths of a millimetre in a centimetre. A column sum of
// 1500 at 100 percent with margins of 250 each gives 15.0 + 5.0 = 20.0.
QString CQobbPageSetup::WidthText(double columnSum, int scale, int left, int right)
{
    return QString::asprintf("表宽+左右边距=%.1f(厘米)", columnSum * scale / 10000.0 + (left + right) / 100.0);
}

QString CQobbPageSetup::LengthSumText(double rowSum, int scale, int top, int bottom)
{
    return QString::asprintf("表长+上下边距=%.1f(厘米)", rowSum * scale / 10000.0 + (top + bottom) / 100.0);
}

// Entry 0 stands for 10 percent and entry 78 for 400, in steps of 5, so this must stay in line
// with the loop that fills the combo box. A scale of 100 gives entry 18, and 83 gives 14.6,
// rounded to 15, which is 85 percent.
int CQobbPageSetup::ScaleEntry(int scale)
{
    // A stored scale between the entries takes the nearest one, beyond them the first or last.
    return qBound(0, int(std::lround((scale - 10) / 5.0)), 78);
}

CQobbPageSetup::CQobbPageSetup(const QoBbPageSettings& settings, const QList<quint32>& rowHeights,
                               const QList<quint32>& colWidths, int rowCount, int colCount, QWidget* parent)
    : CQoDlg(kDialogId, parent), m_settings(settings), m_rowHeights(rowHeights), m_colWidths(colWidths),
      m_rowCount(rowCount), m_colCount(colCount)
{
    setWindowTitle(QStringLiteral("澜启星软件--页面设置"));
    const auto makeEdit = [this](int id, bool length) {
        auto* edit = new CQoEdit(this);
        SetCtrlId(edit, id);
        edit->SetInputFormat(length ? QStringLiteral("DOUBLE") : QStringLiteral("STRING DIGIT"));
        edit->setMaximumWidth(80);
        // Only the length fields are checked when the user leaves them. The counts of fixed rows
        // and columns wait for OK.
        if (length)
            connect(edit, &QLineEdit::editingFinished, this, [this, id] { LeaveField(id); });
        return edit;
    };
    const auto makeSpin = [this](int id) {
        auto* spin = new CQoSpinArrows(id, this);
        connect(spin, &CQoSpinArrows::stepped, this, [this](int spinId, bool up) { Spin(spinId, up); });
        return spin;
    };
    const auto makeRadio = [this](int id, const QString& text, QButtonGroup* group) {
        auto* radio = new QRadioButton(text, this);
        SetCtrlId(radio, id);
        group->addButton(radio);
        return radio;
    };
    // A grid of labelled fields with their spins: (label, edit id, spin id).
    struct Field {
        QString label;
        int id;
        int spin;
    };
    const auto makeGroup = [&](const QString& title, std::initializer_list<Field> fields, bool length) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        int i = 0;
        for (const Field& f : fields) {
            // Two fields share a row and each takes three grid columns for label, edit and spin.
            // The fourth field, i = 3, lands in row 1 from column 3.
            const int row = i / 2, col = (i % 2) * 3;
            grid->addWidget(new QLabel(f.label, box), row, col);
            grid->addWidget(makeEdit(f.id, length), row, col + 1);
            grid->addWidget(makeSpin(f.spin), row, col + 2);
            ++i;
        }
        return box;
    };

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    QGroupBox* paper = makeGroup(QStringLiteral("纸张"),
                                 {{QStringLiteral("宽"), kPaperWidthId, kPaperWidthSpin},
                                  {QStringLiteral("长"), kPaperLengthId, kPaperLengthSpin}},
                                 true);
    auto* orientation = new QButtonGroup(this);
    auto* orientationRow = new QHBoxLayout;
    orientationRow->addWidget(makeRadio(kPortraitId, QStringLiteral("纵向(正常)"), orientation));
    orientationRow->addWidget(makeRadio(kLandscapeId, QStringLiteral("横向"), orientation));
    // The cast relies on makeGroup giving its box a QGridLayout. The two paper fields fill row 0,
    // so the orientation buttons go into row 1 across the six columns.
    static_cast<QGridLayout*>(paper->layout())->addLayout(orientationRow, 1, 0, 1, 6);
    left->addWidget(paper);
    left->addWidget(makeGroup(QStringLiteral("页边距"),
                              {{QStringLiteral("上"), kTopMarginId, kTopMarginSpin},
                               {QStringLiteral("下"), kBottomMarginId, kBottomMarginSpin},
                               {QStringLiteral("左"), kLeftMarginId, kLeftMarginSpin},
                               {QStringLiteral("右"), kRightMarginId, kRightMarginSpin}},
                              true));
    left->addWidget(makeGroup(QStringLiteral("固定参照行、栏"),
                              {{QStringLiteral("上边固定"), kTopFixedId, kTopFixedSpin},
                               {QStringLiteral("下边固定"), kBottomFixedId, kBottomFixedSpin},
                               {QStringLiteral("左边固定"), kLeftFixedId, kLeftFixedSpin},
                               {QStringLiteral("右边固定"), kRightFixedId, kRightFixedSpin}},
                              false));

    auto* options = new QHBoxLayout;
    auto* unitBox = new QGroupBox(QStringLiteral("单位"), this);
    auto* unitRow = new QHBoxLayout(unitBox);
    auto* units = new QButtonGroup(this);
    QRadioButton* mm = makeRadio(kMillimetreId, QStringLiteral("毫米"), units);
    QRadioButton* cm = makeRadio(kCentimetreId, QStringLiteral("厘米"), units);
    unitRow->addWidget(mm);
    unitRow->addWidget(cm);
    // clicked is sent for a user's click but not for setChecked, so SetUnit can check the button
    // itself without being called again.
    connect(mm, &QRadioButton::clicked, this, [this] { SetUnit(false); });
    connect(cm, &QRadioButton::clicked, this, [this] { SetUnit(true); });
    options->addWidget(unitBox);
    auto* scaleBox = new QGroupBox(QStringLiteral("打印缩放比例"), this);
    auto* scaleRow = new QHBoxLayout(scaleBox);
    m_scaleCombo = new QComboBox(scaleBox);
    SetCtrlId(m_scaleCombo, kScaleCombo);
    scaleRow->addWidget(m_scaleCombo);
    options->addWidget(scaleBox);
    left->addLayout(options);

    auto* orderBox = new QGroupBox(QStringLiteral("打印顺序"), this);
    auto* orderRow = new QHBoxLayout(orderBox);
    auto* orderButtons = new QVBoxLayout;
    auto* order = new QButtonGroup(this);
    QRadioButton* rowFirst = makeRadio(kRowFirstId, QStringLiteral("先行后栏"), order);
    QRadioButton* columnFirst = makeRadio(kColumnFirstId, QStringLiteral("先栏后行"), order);
    connect(rowFirst, &QRadioButton::clicked, this, [this] { SetColumnFirst(false); });
    connect(columnFirst, &QRadioButton::clicked, this, [this] { SetColumnFirst(true); });
    orderButtons->addWidget(rowFirst);
    orderButtons->addWidget(columnFirst);
    orderRow->addLayout(orderButtons);
    m_orderPicture = new CPageOrderPicture(this, orderBox);
    SetCtrlId(m_orderPicture, kOrderPictureId);
    orderRow->addWidget(m_orderPicture);
    left->addWidget(orderBox);
    top->addLayout(left);

    const auto makeList = [this](int id, const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* column = new QVBoxLayout(box);
        auto* list = new QListWidget(box);
        SetCtrlId(list, id);
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setMaximumWidth(70);
        // Lets eventFilter see the list's focus and key events before the list handles them.
        list->installEventFilter(this);
        column->addWidget(list);
        return box;
    };
    top->addWidget(makeList(kRowBreakList, QStringLiteral("行分页")));
    top->addWidget(makeList(kColBreakList, QStringLiteral("栏分页")));

    auto* right = new QVBoxLayout;
    m_preview = new CPageSetupPreviewFrame(this, this);
    SetCtrlId(m_preview, kPreviewId);
    right->addWidget(m_preview, 1);
    for (const int id : {kWidthTextId, kLengthTextId}) {
        auto* label = new QLabel(this);
        SetCtrlId(label, id);
        right->addWidget(label);
    }
    top->addLayout(right, 1);
    layout->addLayout(top);

    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);

    // Has to come after the controls are made, because fillControls finds them by id and uses most
    // of them without a null test.
    fillControls();
    // activated reports a choice by the user but not setCurrentIndex, so loading the stored scale
    // does not run OnScaleChanged.
    connect(m_scaleCombo, &QComboBox::activated, this, [this] { OnScaleChanged(); });
}

QLineEdit* CQobbPageSetup::Edit(int id) const
{
    // The result is null for an id that is not a line edit. The callers here use it unchecked, so
    // they must pass ids of fields this dialog has built.
    return qobject_cast<QLineEdit*>(FindCtrl(this, id));
}

QListWidget* CQobbPageSetup::List(int id) const
{
    return qobject_cast<QListWidget*>(FindCtrl(this, id));
}

QString CQobbPageSetup::SizeText(int id) const
{
    const auto* label = qobject_cast<QLabel*>(FindCtrl(this, id));
    return label ? label->text() : QString();
}

void CQobbPageSetup::fillControls()
{
    const QoBbPageSettings& s = m_settings;
    // Row and column sizes do not change while the dialog is open, so the sums are taken once and
    // reused by the size texts.
    m_rowSum = sumOf(m_rowHeights, m_rowCount);
    m_colSum = sumOf(m_colWidths, m_colCount);
    updateWidthText();
    updateLengthText();
    const struct {
        int id;
        int value;
    } lengths[] = {{kPaperWidthId, s.paper.width},  {kPaperLengthId, s.paper.length},
                   {kLeftMarginId, s.margins.left}, {kTopMarginId, s.margins.top},
                   {kRightMarginId, s.margins.right}, {kBottomMarginId, s.margins.bottom}};
    // The texts are written in millimetres, so m_centimetres must be false here. Otherwise the
    // readFields call at the end would take them for centimetres and make each length ten times
    // too large.
    for (const auto& l : lengths)
        Edit(l.id)->setText(LengthText(l.value, false));
    Edit(kLeftFixedId)->setText(QString::number(s.fixed.left));
    Edit(kTopFixedId)->setText(QString::number(s.fixed.top));
    Edit(kRightFixedId)->setText(QString::number(s.fixed.right));
    Edit(kBottomFixedId)->setText(QString::number(s.fixed.bottom));

    // The sign after the number is the full-width percent sign. readFields and OnScaleChanged cut
    // the text at that same character, so the three places must change together.
    for (int scale = 10; scale <= 400; scale += 5)
        m_scaleCombo->addItem(QString::asprintf("%3d", scale) + QChar(0xFF05));
    m_scaleCombo->setCurrentIndex(ScaleEntry(s.scale));

    QListWidget* rows = List(kRowBreakList);
    for (int r = 1; r <= m_rowCount; ++r)
        rows->addItem(QString::number(r));
    QListWidget* cols = List(kColBreakList);
    for (int c = 0; c < m_colCount; ++c)
        cols->addItem(ColumnLetters(c));
    // A break is stored as a zero-based index, which is also its position in the list: break 6
    // selects the row shown as 7. item gives null for an index outside the table, so such a break
    // is left unselected and is gone after OK.
    for (const quint32 b : s.rowBreaks) {
        if (QListWidgetItem* item = rows->item(int(b)))
            item->setSelected(true);
    }
    for (const quint32 b : s.colBreaks) {
        if (QListWidgetItem* item = cols->item(int(b)))
            item->setSelected(true);
    }

    qobject_cast<QRadioButton*>(FindCtrl(this, kMillimetreId))->setChecked(true);
    qobject_cast<QRadioButton*>(FindCtrl(this, s.landscape ? kLandscapeId : kPortraitId))->setChecked(true);
    qobject_cast<QRadioButton*>(FindCtrl(this, s.columnFirst ? kColumnFirstId : kRowFirstId))->setChecked(true);
    // Sets the fit flags for the first spin. The short form leaves scale, breaks and fixed counts
    // as they were stored.
    readFields(false);
}

// Takes the texts in the unit currently shown, so m_centimetres and the fields must agree when
// this runs. With full false it reads just the six lengths; full also replaces the fixed counts,
// breaks, scale, orientation and page order.
void CQobbPageSetup::readFields(bool full)
{
    QoBbPageSettings& s = m_settings;
    s.paper.width = LengthFromText(Edit(kPaperWidthId)->text(), m_centimetres);
    s.paper.length = LengthFromText(Edit(kPaperLengthId)->text(), m_centimetres);
    s.margins.left = LengthFromText(Edit(kLeftMarginId)->text(), m_centimetres);
    s.margins.top = LengthFromText(Edit(kTopMarginId)->text(), m_centimetres);
    s.margins.right = LengthFromText(Edit(kRightMarginId)->text(), m_centimetres);
    s.margins.bottom = LengthFromText(Edit(kBottomMarginId)->text(), m_centimetres);
    if (full) {
        s.fixed.left = StrToInt(Edit(kLeftFixedId)->text());
        s.fixed.top = StrToInt(Edit(kTopFixedId)->text());
        s.fixed.right = StrToInt(Edit(kRightFixedId)->text());
        s.fixed.bottom = StrToInt(Edit(kBottomFixedId)->text());
        // The breaks are rebuilt from the selection, so the old ones are cleared first to avoid
        // duplicates. Walking the lists from top to bottom leaves the new ones in ascending order.
        s.colBreaks.clear();
        s.rowBreaks.clear();
        const QListWidget* cols = List(kColBreakList);
        for (int i = 0; i < cols->count(); ++i) {
            if (cols->item(i)->isSelected())
                s.colBreaks << quint32(ColumnIndexFromLetters(cols->item(i)->text()));
        }
        const QListWidget* rows = List(kRowBreakList);
        for (int i = 0; i < rows->count(); ++i) {
            // The label counts from 1 and the stored break from 0, so the row shown as 7 becomes
            // 6.
            if (rows->item(i)->isSelected())
                s.rowBreaks << quint32(rows->item(i)->text().toInt() - 1);
        }
        s.scale = StrToInt(m_scaleCombo->currentText().section(QChar(0xFF05), 0, 0).trimmed());
        s.landscape = qobject_cast<QRadioButton*>(FindCtrl(this, kLandscapeId))->isChecked();
        s.columnFirst = qobject_cast<QRadioButton*>(FindCtrl(this, kColumnFirstId))->isChecked();
    }
    // The comparison is strict, so the flags mean that there is still room. Margins of 1000 and
    // 1100 on a width of 2100 give false, and Spin then refuses to widen either margin.
    m_widthFits = s.margins.left + s.margins.right < s.paper.width;
    m_lengthFits = s.margins.top + s.margins.bottom < s.paper.length;
}

void CQobbPageSetup::updateWidthText()
{
    if (auto* label = qobject_cast<QLabel*>(FindCtrl(this, kWidthTextId)))
        label->setText(WidthText(m_colSum, m_settings.scale, m_settings.margins.left, m_settings.margins.right));
}

void CQobbPageSetup::updateLengthText()
{
    if (auto* label = qobject_cast<QLabel*>(FindCtrl(this, kLengthTextId)))
        label->setText(LengthSumText(m_rowSum, m_settings.scale, m_settings.margins.top, m_settings.margins.bottom));
}

void CQobbPageSetup::repaintPreview()
{
    if (m_preview)
        m_preview->update();
}

// Makes one step in the field that belongs to the spin. False means either that the step was
// refused with a beep or that the id is unknown.
bool CQobbPageSetup::Spin(int spinId, bool up)
{
    const struct {
        int spin;
        int edit;
    } lengthSpins[] = {{kPaperWidthSpin, kPaperWidthId},   {kPaperLengthSpin, kPaperLengthId},
                       {kTopMarginSpin, kTopMarginId},     {kBottomMarginSpin, kBottomMarginId},
                       {kLeftMarginSpin, kLeftMarginId},   {kRightMarginSpin, kRightMarginId}};
    for (const auto& l : lengthSpins) {
        if (l.spin != spinId)
            continue;
        // The fit flags of the values before the step decide.
        readFields(false);
        QLineEdit* edit = Edit(l.edit);
        const int value = LengthFromText(edit->text(), m_centimetres);
        const double shown = value / (m_centimetres ? 100.0 : 10.0);
        const bool paper = l.edit == kPaperWidthId || l.edit == kPaperLengthId;
        const bool across = l.edit == kPaperWidthId || l.edit == kLeftMarginId || l.edit == kRightMarginId;
        const bool fits = across ? m_widthFits : m_lengthFits;
        // When the margins leave no room, a margin may not grow and the paper may not shrink, but
        // the opposite steps stay open so that the user can get out of the conflict. The upper
        // limit is compared with the number as shown, in whichever unit is active.
        bool refused = false;
        if (up)
            refused = shown >= kMaxValue || (!paper && !fits);
        else
            refused = value <= 0 || (paper && !fits);
        if (refused)
            return RefuseWithBeep();
        // The step is 0.1 in either unit as shown. A paper width of 2100 goes to 2101, shown as
        // 210.10, in millimetres, or to 2110, shown as 21.10, in centimetres.
        const int step = m_centimetres ? 10 : 1;
        edit->setText(LengthText(value + (up ? step : -step), m_centimetres));
        // The settings must take in the new text first, because the size texts and the picture are
        // made from m_settings and not from the fields.
        readFields(false);
        // The paper size is not part of the two sums, so only a margin changes a size text.
        if (!paper) {
            if (across)
                updateWidthText();
            else
                updateLengthText();
        }
        repaintPreview();
        return true;
    }
    const struct {
        int spin;
        int edit;
        int other;
        int count;
    } fixedSpins[] = {{kTopFixedSpin, kTopFixedId, kBottomFixedId, m_rowCount},
                      {kBottomFixedSpin, kBottomFixedId, kTopFixedId, m_rowCount},
                      {kLeftFixedSpin, kLeftFixedId, kRightFixedId, m_colCount},
                      {kRightFixedSpin, kRightFixedId, kLeftFixedId, m_colCount}};
    for (const auto& f : fixedSpins) {
        if (f.spin != spinId)
            continue;
        QLineEdit* edit = Edit(f.edit);
        const int value = StrToInt(edit->text());
        const int other = StrToInt(Edit(f.other)->text());
        // The fixed counts of opposite sides share the table. With 10 rows and 3 fixed at the
        // bottom, the top count stops at 7.
        if (up ? value >= f.count - other : value <= 0)
            return RefuseWithBeep();
        edit->setText(QString::number(value + (up ? 1 : -1)));
        return true;
    }
    return false;
}

// Runs when a length field is left. Margins that fill the paper exactly are accepted here, unlike
// in the fit flags. On a conflict it beeps and leaves the typed text, the size texts and the
// picture as they are; CheckAndAccept still refuses such values on OK.
bool CQobbPageSetup::LeaveField(int id)
{
    readFields(false);
    const QoBbPageSettings& s = m_settings;
    const bool across = id == kPaperWidthId || id == kLeftMarginId || id == kRightMarginId;
    const bool fits = across ? s.margins.left + s.margins.right <= s.paper.width
                             : s.margins.top + s.margins.bottom <= s.paper.length;
    if (!fits)
        return RefuseWithBeep();
    if (id == kLeftMarginId || id == kRightMarginId)
        updateWidthText();
    else if (id == kTopMarginId || id == kBottomMarginId)
        updateLengthText();
    repaintPreview();
    return true;
}

void CQobbPageSetup::SetUnit(bool centimetres)
{
    qobject_cast<QRadioButton*>(FindCtrl(this, centimetres ? kCentimetreId : kMillimetreId))->setChecked(true);
    // Stops a repeated choice of the same unit from converting the texts a second time.
    if (centimetres == m_centimetres)
        return;
    m_centimetres = centimetres;
    for (const int id : kLengthIds) {
        QLineEdit* edit = Edit(id);
        const double value = pageSetupNumber(edit->text());
        // Two decimals are enough for a tenth of a millimetre in either unit: 25.40 becomes 2.54
        // and turns back into 25.40. setText does not send editingFinished, so LeaveField does not
        // run while some fields are still in the old unit.
        edit->setText(QString::asprintf("%.2f", centimetres ? value / 10.0 : value * 10.0));
    }
}

void CQobbPageSetup::SetColumnFirst(bool columnFirst)
{
    qobject_cast<QRadioButton*>(FindCtrl(this, columnFirst ? kColumnFirstId : kRowFirstId))->setChecked(true);
    // Stored at once, because the picture is painted from m_settings and the short form of
    // readFields does not read the page order.
    m_settings.columnFirst = columnFirst;
    if (m_orderPicture)
        m_orderPicture->update();
}

void CQobbPageSetup::OnScaleChanged()
{
    // Brings the margins up to date before the size texts are formed. The scale has to be fetched
    // separately, since the short read leaves it out.
    readFields(false);
    m_settings.scale = StrToInt(m_scaleCombo->currentText().section(QChar(0xFF05), 0, 0).trimmed());
    updateWidthText();
    updateLengthText();
    repaintPreview();
}

bool CQobbPageSetup::eventFilter(QObject* watched, QEvent* event)
{
    auto* list = qobject_cast<QListWidget*>(watched);
    // Remembers the list that last got the focus; the key handling below applies to that one
    // alone.
    if (list && event->type() == QEvent::FocusIn)
        m_focusedList = list;
    if (list && list == m_focusedList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left
                           || key->key() == Qt::Key_Right;
        // Ctrl with an arrow marks or clears the entry under the caret, then moves on.
        if (arrow && (key->modifiers() & Qt::ControlModifier)) {
            if (QListWidgetItem* item = list->currentItem())
                item->setSelected(!item->isSelected());
        }
    }
    // The key event is passed on rather than consumed, so the list's own handling still gets it
    // after the entry was toggled. An empty list has no current item and toggles nothing.
    return CQoDlg::eventFilter(watched, event);
}

void CQobbPageSetup::focusOn(int id)
{
    if (QWidget* ctrl = FindCtrl(this, id))
        ctrl->setFocus();
}

// Reads the full form into m_settings even when a test then fails, so the settings are valid for
// the caller only after a result of 1.
int CQobbPageSetup::CheckAndAccept()
{
    readFields(true);
    const QoBbPageSettings& s = m_settings;
    // Break indices count from 0 and the fixed counts are numbers of rows, so the tests use b + 1.
    // With 20 rows, 2 fixed at the top and 3 at the bottom, indices 2 to 16 pass, which the list
    // shows as rows 3 to 17.
    const auto anyRowBreak = [&](auto test) {
        for (const quint32 b : s.rowBreaks) {
            if (test(int(b)))
                return true;
        }
        return false;
    };
    const auto anyColBreak = [&](auto test) {
        for (const quint32 b : s.colBreaks) {
            if (test(int(b)))
                return true;
        }
        return false;
    };
    const struct {
        bool failed;
        const char16_t* message;
        int focus;
    } checks[] = {
        {s.paper.width <= 0, u"纸张宽度不合理！", kPaperWidthId},
        {s.paper.length <= 0, u"纸张长度不合理！", kPaperLengthId},
        {s.margins.top < 0, u"页面上边距不合理！", kTopMarginId},
        {s.margins.bottom < 0, u"页面下边距不合理！", kBottomMarginId},
        {s.margins.left < 0, u"页面左边距不合理！", kLeftMarginId},
        {s.margins.right < 0, u"页面右边距不合理！", kRightMarginId},
        {s.paper.width < s.margins.left + s.margins.right, u"纸张宽、页面左边距、右边距三个数字互相矛盾！",
         kPaperWidthId},
        {s.paper.length < s.margins.top + s.margins.bottom, u"纸张长、页面上边距、下边距三个数字互相矛盾！",
         kPaperLengthId},
        {s.fixed.top < 0 || s.fixed.top > m_rowCount, u"上边固定行数不合理！", kTopFixedId},
        {s.fixed.bottom < 0 || s.fixed.bottom > m_rowCount, u"下边固定行数不合理！", kBottomFixedId},
        {s.fixed.top + s.fixed.bottom > m_rowCount, u"上边固定行数、下边固定行数、总行数三个数字互相矛盾！",
         kTopFixedId},
        {s.fixed.left < 0 || s.fixed.left > m_colCount, u"左边固定栏数不合理！", kLeftFixedId},
        {s.fixed.right < 0 || s.fixed.right > m_colCount, u"右边固定栏数不合理！", kRightFixedId},
        {s.fixed.left + s.fixed.right > m_colCount, u"左边固定栏数、右边固定栏数、总栏数三个数字互相矛盾！",
         kLeftFixedId},
        {hasNeighbours(s.rowBreaks), u"行分页线不能连续！", kRowBreakList},
        {hasNeighbours(s.colBreaks), u"栏分页线不能连续！", kColBreakList},
        {anyRowBreak([&](int b) { return b + 1 <= s.fixed.top; }), u"上边固定参照行不能选为行分页线！",
         kRowBreakList},
        {anyRowBreak([&](int b) { return b + 1 > m_rowCount - s.fixed.bottom; }),
         u"下边固定参照行不能选为行分页线！", kRowBreakList},
        {anyColBreak([&](int b) { return b + 1 <= s.fixed.left; }), u"左边固定参照栏不能选为栏分页线！",
         kColBreakList},
        {anyColBreak([&](int b) { return b + 1 > m_colCount - s.fixed.right; }),
         u"右边固定参照栏不能选为栏分页线！", kColBreakList},
    };
    // The conditions are all worked out beforehand, but only the first that failed is reported.
    // The single values stand before the sums that combine them, so the message names the narrower
    // cause.
    for (const auto& check : checks) {
        if (!check.failed)
            continue;
        QoShowMessage(QString::fromUtf16(check.message), QoMsgKind::Warning);
        focusOn(check.focus);
        return 0;
    }
    return 1;
}

void CQobbPageSetup::PaintPreview(QPainter& painter, const QRect& frame) const
{
    const QoBbPageSettings& s = m_settings;
    // Without any paper size there is no sheet to draw, and the background stays as it is.
    if (s.paper.width == 0 && s.paper.length == 0)
        return;
    const double width = s.paper.width * 0.7, length = s.paper.length * 0.7;
    const double left = s.margins.left * 0.7, top = s.margins.top * 0.7;
    const double right = s.margins.right * 0.7, bottom = s.margins.bottom * 0.7;
    QRect area = frame.adjusted(-2, -2, 2, 2);
    painter.fillRect(area, palette().color(QPalette::Inactive, QPalette::Mid));
    area.adjust(4, 4, -4, -4);
    const double larger = qMax(width, length);
    if (larger <= 0 || area.width() <= 0)
        return;
    // The longer side of the sheet fills the width of the area. The common factor 0.7 cancels out
    // here, so it does not affect the picture. Paper of 2100 by 2970 in an area 200 pixels wide
    // comes out about 141 wide and 200 high.
    const double pixels = area.width() / larger;
    const int w = int(width * pixels), h = int(length * pixels);
    const QRect page(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
    painter.save();
    // The scale comes from the width alone, so in a low frame the sheet can be taller than the
    // area. The clip keeps it inside, and restore lifts the clip again.
    painter.setClipRect(area);
    // A black rectangle one pixel larger on each side, under the white one, gives the sheet its
    // outline.
    painter.fillRect(page.adjusted(-1, -1, 1, 1), Qt::black);
    painter.fillRect(page, Qt::white);
    const QRect text(page.left() + int(left * pixels), page.top() + int(top * pixels),
                     w - int(left * pixels) - int(right * pixels), h - int(top * pixels) - int(bottom * pixels));
    // Margins that use up the sheet leave no text area, and then neither its frame nor its lines
    // are drawn.
    if (text.width() > 0 && text.height() > 0) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, so the rectangle is reduced to keep the frame inside the text area.
        painter.drawRect(text.adjusted(0, 0, -1, -1));
        for (int y = text.top() + 10; y < text.bottom(); y += 10)
            painter.drawLine(text.left(), y, text.right(), y);
    }
    // The shadow of the sheet.
    painter.fillRect(QRect(page.right() + 1, page.top() + 5, 3, h - 5 + 3), Qt::black);
    // bottom() is the last row inside the page, so adding 1 puts the shadow directly below it.
    // Both strips start 5 pixels in and run 3 pixels past the corner, where they meet.
    painter.fillRect(QRect(page.left() + 5, page.bottom() + 1, w - 5 + 3, 3), Qt::black);
    painter.restore();
}

void CQobbPageSetup::PaintOrderPicture(QPainter& painter) const
{
    // Four sheets numbered in the order they print: down the first column of pages first, or
    // along the first row of pages first.
    painter.fillRect(QRect(0, 0, 71, 47), palette().color(QPalette::Window));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < 4; ++i) {
        // For the second sheet, i = 1, columnFirst gives row 0 and column 1, to the right of the
        // first. Otherwise it gives row 1 and column 0, below the first.
        const int row = m_settings.columnFirst ? i / 2 : i % 2;
        const int col = m_settings.columnFirst ? i % 2 : i / 2;
        // The last sheet starts at 38, 24 and ends at 64, 44, which keeps the four inside the 71
        // by 47 widget.
        const QRect sheet(6 + col * 32, 2 + row * 22, 26, 20);
        painter.fillRect(sheet, Qt::white);
        painter.setPen(Qt::black);
        painter.drawRect(sheet);
        painter.drawText(sheet, Qt::AlignCenter, QString::number(i + 1));
    }
}
