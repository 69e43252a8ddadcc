/*
 * Lets the operator choose line styles, line colours and a background for a block of cells, with a
 * live preview. Five line items share one set of style buttons and one colour sample; m_kind says
 * which item these currently show and change. The choices go into m_shown, which LinePreview reads
 * at each paint, and m_picked and m_backgroundPicked remember which colours were chosen here.
 * CheckAndAccept then builds m_result from these, marking the items that the caller is to apply.
 */
#include "reports/dialogs/LineColor.h"

#include "controls/app/CtrlFonts.h"
#include "controls/app/CtrlIds.h"
#include "controls/dialogs/BFont.h"
#include "controls/dialogs/DlgButtons.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Items of QoBbLineState in the order of the kind buttons 1021 … 1024, then 1020.
enum { kTopItem, kBottomItem, kLeftItem, kRightItem, kInnerItem };
// Lies outside the real styles 0 to 3, so it can share the styles array with them. It must be
// turned back into a cleared flag before the state leaves the dialog.
constexpr int kKeepStyle = -1;

// The edge ids run in item order, so 1021 gives 0 and 1024 gives 3. The inner lines have the id
// before them, 1020, which the subtraction would turn into -1, hence the separate case.
int itemOfKind(int id)
{
    return id == CLineColor::kInnerKindId ? kInnerItem : id - 1021;
}

// Style 2 is three pixels wide and style 3 dotted; other values give a thin solid line. Style 0
// needs no case here, as the preview does not ask for a pen for it.
QPen linePen(int style, quint32 colour)
{
    QPen pen(ColorOfColorRef(int(colour)));
    pen.setWidth(style == 2 ? 3 : 1);
    pen.setStyle(style == 3 ? Qt::DotLine : Qt::SolidLine);
    return pen;
}

// An unset colour is shown as white with the keep text, which tells it apart from white that was
// really chosen.
void showSample(QLabel* sample, bool set, quint32 colour)
{
    const QColor shown = set ? ColorOfColorRef(int(colour)) : QColor(Qt::white);
    sample->setStyleSheet(QStringLiteral("background:%1;border:1px solid gray").arg(shown.name()));
    sample->setText(set ? QString() : QStringLiteral("保持原状"));
}

// The block as the dialog's choices would draw it.
class LinePreview : public QWidget {
public:
    // The preview keeps a pointer to the dialog, not a copy of its state, so a call of update() is
    // enough to show a new choice.
    LinePreview(const CLineColor* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
    {
        setMinimumSize(160, 100);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QoBbLineState& s = m_dialog->Shown();
        // At the minimum size of 160 by 100 the background covers 120 by 80 pixels and the lines
        // enclose 112 by 72 within it.
        const QRect area = rect().adjusted(20, 10, -20, -10);
        p.fillRect(area, s.backgroundSet ? ColorOfColorRef(int(s.background)) : QColor(Qt::white));
        const QRect r = area.adjusted(4, 4, -4, -4);
        const auto draw = [&](int item, QLine line) {
            // Skips both no line (0) and keep (-1). An item with a style but no set colour is
            // drawn in black, colour 0.
            if (s.styles[item] > 0) {
                p.setPen(linePen(s.styles[item], s.coloursSet[item] ? s.colours[item] : 0));
                p.drawLine(line);
            }
        };
        // The inner cross comes first, so that the four edges are painted over its ends.
        draw(kInnerItem, QLine(r.center().x(), r.top(), r.center().x(), r.bottom()));
        draw(kInnerItem, QLine(r.left(), r.center().y(), r.right(), r.center().y()));
        draw(kTopItem, QLine(r.topLeft(), r.topRight()));
        draw(kBottomItem, QLine(r.bottomLeft(), r.bottomRight()));
        draw(kLeftItem, QLine(r.topLeft(), r.bottomLeft()));
        draw(kRightItem, QLine(r.topRight(), r.bottomRight()));
    }

private:
    const CLineColor* m_dialog;
};

} // namespace

CLineColor::CLineColor(const QoBbLineState& initial, QWidget* parent) : CQoDlg(kDialogId, parent), m_shown(initial)
{
    setWindowTitle(QStringLiteral("表线设置"));
    // Items without a common style carry no usable value in the initial state; the marker makes
    // showKind select the keep button for them.
    for (int i = 0; i < 5; ++i) {
        if (!initial.stylesSet[i])
            m_shown.styles[i] = kKeepStyle;
    }
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* kindsBox = new QGroupBox(QStringLiteral("表线"), this);
    auto* kindsLayout = new QVBoxLayout(kindsBox);
    auto* kinds = new QButtonGroup(this);
    const std::pair<int, const char16_t*> kindButtons[] = {
        {1021, u"外框上边"}, {1022, u"外框下边"}, {1023, u"外框左边"}, {1024, u"外框右边"}, {kInnerKindId, u"网格线"}};
    for (const auto& [id, text] : kindButtons) {
        auto* button = new QRadioButton(QString::fromUtf16(text), kindsBox);
        SetCtrlId(button, id);
        kinds->addButton(button, id);
        kindsLayout->addWidget(button);
    }
    // idClicked reports clicks only, not setChecked, so ChooseKind can check the button itself
    // without being called again. The same holds for the style group.
    connect(kinds, &QButtonGroup::idClicked, this, [this](int id) { ChooseKind(id); });
    auto* stylesBox = new QGroupBox(QStringLiteral("线型"), this);
    auto* stylesLayout = new QVBoxLayout(stylesBox);
    auto* styles = new QButtonGroup(this);
    const std::pair<int, const char16_t*> styleButtons[] = {
        {1002, u"无线"}, {1003, u"细实线"}, {1004, u"粗实线"}, {1005, u"虚线"}, {kKeepStyleId, u"保持原状"}};
    for (const auto& [id, text] : styleButtons) {
        auto* button = new QRadioButton(QString::fromUtf16(text), stylesBox);
        SetCtrlId(button, id);
        styles->addButton(button, id);
        stylesLayout->addWidget(button);
    }
    connect(styles, &QButtonGroup::idClicked, this, [this](int id) { ChooseStyle(id); });
    top->addWidget(kindsBox);
    top->addWidget(stylesBox);
    m_preview = new LinePreview(this, this);
    SetCtrlId(m_preview, kPreviewId);
    top->addWidget(m_preview, 1);
    layout->addLayout(top);

    auto* colours = new QGridLayout;
    const auto addColourRow = [&](int row, const QString& text, int buttonId, int sampleId) {
        auto* button = new QPushButton(text, this);
        SetCtrlId(button, buttonId);
        auto* sample = new QLabel(this);
        SetCtrlId(sample, sampleId);
        sample->setAlignment(Qt::AlignCenter);
        sample->setMinimumWidth(80);
        colours->addWidget(button, row, 0);
        colours->addWidget(sample, row, 1);
        return std::pair{button, sample};
    };
    auto [colourButton, colourSample] = addColourRow(0, QStringLiteral("线条颜色..."), kColourButtonId, kColourSampleId);
    auto [backButton, backSample] = addColourRow(1, QStringLiteral("背景颜色..."), kBackgroundButtonId,
                                                 kBackgroundSampleId);
    m_colourSample = colourSample;
    m_backgroundSample = backSample;
    // The picker starts from the current item's colour, or from -1 if none is set. m_kind is read
    // at the click, so one button serves all five items.
    connect(colourButton, &QPushButton::clicked, this, [this] {
        int colour = 0;
        if (AskColour(m_colourSample, m_shown.coloursSet[m_kind] ? int(m_shown.colours[m_kind]) : -1, colour))
            PickColour(colour);
    });
    connect(backButton, &QPushButton::clicked, this, [this] {
        int colour = 0;
        if (AskColour(m_backgroundSample, m_shown.backgroundSet ? int(m_shown.background) : -1, colour))
            PickBackground(colour);
    });
    layout->addLayout(colours);
    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this).ok->setDefault(true);
    layout->addLayout(buttons);

    showSample(m_backgroundSample, m_shown.backgroundSet, m_shown.background);
    // Must come last: it looks up the radio buttons by id and updates the colour sample and the
    // preview, which all have to exist by now.
    ChooseKind(1021);
}

void CLineColor::ChooseKind(int id)
{
    if (auto* button = qobject_cast<QRadioButton*>(FindCtrl(this, id)))
        button->setChecked(true);
    m_kind = itemOfKind(id);
    showKind();
}

// Brings the shared controls in line with the current item. Style 2, for example, checks button
// 1004, while keep checks 1025, which lies outside that run of ids.
void CLineColor::showKind()
{
    const int style = m_shown.styles[m_kind];
    const int styleId = style == kKeepStyle ? kKeepStyleId : kFirstStyleId + style;
    if (auto* button = qobject_cast<QRadioButton*>(FindCtrl(this, styleId)))
        button->setChecked(true);
    showSample(m_colourSample, m_shown.coloursSet[m_kind], m_shown.colours[m_kind]);
    m_preview->update();
}

void CLineColor::ChooseStyle(int id)
{
    m_shown.styles[m_kind] = id == kKeepStyleId ? kKeepStyle : id - kFirstStyleId;
    showKind();
}

// With -1 both flags are cleared and the old colour value stays behind unused, so readers must
// test coloursSet before they take the colour.
void CLineColor::PickColour(int colour)
{
    m_shown.coloursSet[m_kind] = m_picked[m_kind] = colour >= 0;
    if (colour >= 0)
        m_shown.colours[m_kind] = quint32(colour);
    showKind();
}

void CLineColor::PickBackground(int colour)
{
    m_shown.backgroundSet = m_backgroundPicked = colour >= 0;
    if (colour >= 0)
        m_shown.background = quint32(colour);
    showSample(m_backgroundSample, m_shown.backgroundSet, m_shown.background);
    m_preview->update();
}

// Cancel and keep are different answers: cancel returns false and changes nothing, while accepting
// without a chosen colour returns true with -1.
bool CLineColor::AskColour(QWidget* sample, int current, int& colour)
{
    const QPoint under = sample->mapToGlobal(QPoint(0, sample->height()));
    CBFontColor picker(current, under.x(), under.y() - sample->height(), sample->height(), this);
    if (picker.exec() != QDialog::Accepted)
        return false;
    colour = picker.Chosen() ? picker.Colour() : -1;
    return true;
}

// Styles and colours are marked by different rules. A style counts whenever it is not keep, even
// if it was only taken over from the initial state; a colour counts only if it was picked here. An
// item that opens with style 1 and a set colour and is left alone thus returns stylesSet true and
// coloursSet false.
int CLineColor::CheckAndAccept()
{
    m_result = QoBbLineState{};
    for (int i = 0; i < 5; ++i) {
        m_result.stylesSet[i] = m_shown.styles[i] != kKeepStyle;
        // Turns the internal -1 into 0, so the marker does not reach the caller; stylesSet tells
        // keep apart from no line.
        m_result.styles[i] = qMax(0, m_shown.styles[i]);
        m_result.coloursSet[i] = m_picked[i];
        m_result.colours[i] = m_shown.colours[i];
    }
    m_result.backgroundSet = m_backgroundPicked;
    m_result.background = m_shown.background;
    return 1;
}
