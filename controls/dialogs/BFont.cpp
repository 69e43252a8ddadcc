#include "controls/dialogs/BFont.h"

#include "foundation/util/InstalledFonts.h"

#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/DlgButtons.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include <functional>

namespace {

// A frame whose inside the dialog paints.
class PaintBox : public QFrame {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    PaintBox(Painter paint, QWidget* parent)
        : QFrame(parent)
        , m_paint(std::move(paint))
    {
        setFrameShape(QFrame::StyledPanel);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        m_paint(painter, rect().adjusted(2, 2, -2, -2));
    }

private:
    Painter m_paint;
};

const char kOnLetter[4] = {'G', 'A', 'C', 'E'};
const char kOffLetter[4] = {'H', 'B', 'D', 'F'};

bool mixedHas(const QString& mixed, char letter)
{
    return mixed.contains(CBFont::Code(letter));
}

} // namespace

CBFont::CBFont(const QoLogFont& font, int colour, const QString& mixed, QWidget* parent)
    : CQoDlg(730, parent)
    , m_font(font)
    , m_mixed(mixed)
    , m_initialColour(colour)
    , m_chosenColour(colour)
{
    setWindowTitle(QStringLiteral("字体"));
    m_colourUniform = !mixedHas(mixed, 'Q');
    const int has[4] = {font.weight == 700, font.italic, font.underline, font.strikeOut};
    for (int a = 0; a < 4; ++a) {
        if (mixedHas(mixed, kOnLetter[a]) || mixedHas(mixed, kOffLetter[a]))
            m_attr[a] = Unchanged;
        else
            m_attr[a] = has[a] ? On : Off;
    }

    auto* lay = new QGridLayout(this);
    m_face = new QComboBox(this);
    SetCtrlId(m_face, 1000);
    m_size = new QComboBox(this);
    SetCtrlId(m_size, 1001);
    auto* faceLabel = new QLabel(QStringLiteral("字体(&F)"), this);
    faceLabel->setBuddy(m_face);
    auto* sizeLabel = new QLabel(QStringLiteral("字号(&S)"), this);
    sizeLabel->setBuddy(m_size);
    lay->addWidget(faceLabel, 0, 0);
    lay->addWidget(m_face, 1, 0);
    lay->addWidget(sizeLabel, 0, 1);
    lay->addWidget(m_size, 1, 1);

    auto* effects = new QGroupBox(QStringLiteral("特殊效果"), this);
    auto* effectsLay = new QVBoxLayout(effects);
    m_tabs = new QTabBar(effects);
    SetCtrlId(m_tabs, 1010);
    for (const char* tab : {"加粗", "斜体", "下划线", "删除线"})
        m_tabs->addTab(QString::fromUtf8(tab));
    effectsLay->addWidget(m_tabs);
    auto* radios = new QHBoxLayout;
    const char* stateTexts[3] = {"需要", "不需要", "保持原状"};
    for (int st = 0; st < 3; ++st) {
        m_states[st] = new QRadioButton(QString::fromUtf8(stateTexts[st]), effects);
        SetCtrlId(m_states[st], 1007 + st);
        radios->addWidget(m_states[st]);
        connect(m_states[st], &QRadioButton::clicked, this, [this, st] { setState(State(st)); });
    }
    effectsLay->addLayout(radios);
    lay->addWidget(effects, 2, 0);

    auto* colourBox = new QGroupBox(QStringLiteral("颜色(&C)"), this);
    auto* colourLay = new QHBoxLayout(colourBox);
    m_sample = new PaintBox(
        [this](QPainter& p, const QRect& r) {
            if (!m_colourUniform) {
                p.fillRect(r, Qt::white);
                p.setPen(Qt::black);
                p.drawText(r, Qt::AlignCenter, SampleText());
            } else {
                p.fillRect(r, ColorOfColorRef(m_chosenColour));
            }
        },
        colourBox);
    SetCtrlId(m_sample, 1033);
    m_sample->setMinimumSize(72, 24);
    auto* colourButton = new QPushButton(QStringLiteral("▼"), colourBox);
    SetCtrlId(colourButton, 1032);
    colourButton->setAutoDefault(false);
    colourButton->setFixedWidth(24);
    m_colourButton = colourButton;
    colourLay->addWidget(m_sample, 1);
    colourLay->addWidget(colourButton);
    lay->addWidget(colourBox, 2, 1);

    auto* previewBox = new QGroupBox(QStringLiteral("预  览"), this);
    auto* previewLay = new QVBoxLayout(previewBox);
    m_preview = new PaintBox(
        [this](QPainter& p, const QRect& r) {
            p.fillRect(r, palette().color(QPalette::Base));
            p.setClipRect(r);
            p.setFont(PreviewFont());
            p.setPen(ColorOfColorRef(m_colourUniform ? m_chosenColour : m_initialColour));
            p.drawText(r, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("澜启星软件Good 598"));
        },
        previewBox);
    SetCtrlId(m_preview, 1016);
    m_preview->setMinimumSize(360, 80);
    previewLay->addWidget(m_preview);
    lay->addWidget(previewBox, 3, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this);
    lay->addLayout(buttons, 4, 0, 1, 2);

    connect(m_face, &QComboBox::activated, this, [this] { m_faceChosen = true; });
    // A size choice reports the colour as well.
    connect(m_size, &QComboBox::activated, this, [this] {
        m_sizeChosen = true;
        m_colourChosen = true;
    });
    connect(m_face, &QComboBox::currentIndexChanged, m_preview, qOverload<>(&QWidget::update));
    connect(m_size, &QComboBox::currentIndexChanged, m_preview, qOverload<>(&QWidget::update));
    connect(m_tabs, &QTabBar::currentChanged, this, &CBFont::showAttribute);
    connect(colourButton, &QPushButton::clicked, this, &CBFont::chooseColour);
}

void CBFont::OnInitDialog()
{
    CQoDlg::OnInitDialog();
    // The installed families and the Chinese names stored in reports (宋体 …) that resolve to one.
    QStringList faces;
    GetInstalledFontNames(faces);
    m_face->addItems(faces);
    for (const char* size : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        m_size->addItem(QString::fromLatin1(size));
    m_face->setCurrentIndex(mixedHas(m_mixed, 'O') ? -1 : m_face->findText(m_font.faceName, Qt::MatchExactly));
    m_size->setCurrentIndex(mixedHas(m_mixed, 'P') ? -1 : m_size->findText(QString::number(m_font.height)));
    showAttribute(0);
}

void CBFont::showAttribute(int index)
{
    if (index < 0 || index > 3)
        return;
    m_current = index;
    m_states[m_attr[index]]->setChecked(true);
}

void CBFont::setState(State state)
{
    m_attr[m_current] = state;
    m_states[state]->setChecked(true);
    m_preview->update();
}

void CBFont::chooseColour()
{
    const QPoint below = m_sample->mapToGlobal(QPoint(0, m_sample->height()));
    CBFontColor palette(m_colourUniform ? m_chosenColour : -1, below.x(), below.y(), m_sample->height(), this);
    if (palette.exec() != QDialog::Accepted)
        return;
    m_colourUniform = palette.Chosen();
    if (palette.Chosen())
        m_chosenColour = palette.Colour();
    m_colourChosen = true;
    m_sample->update();
    m_preview->update();
}

QString CBFont::SampleText() const
{
    return m_colourUniform ? QString() : QStringLiteral("保持原状");
}

QFont CBFont::PreviewFont() const
{
    QoLogFont shown = m_font;
    if (m_face->currentIndex() >= 0)
        shown.faceName = m_face->currentText();
    bool sized = false;
    const int size = m_size->currentText().toInt(&sized);
    if (m_size->currentIndex() >= 0 && sized)
        shown.height = size;
    int* fields[4] = {&shown.weight, &shown.italic, &shown.underline, &shown.strikeOut};
    for (int a = 0; a < 4; ++a)
        if (m_attr[a] != Unchanged)
            *fields[a] = a == Bold ? (m_attr[a] == On ? 700 : 400) : (m_attr[a] == On ? 1 : 0);
    const int points = shown.height;
    shown.height = 0;
    QFont font = shown.ToFont();
    if (points > 0)
        font.setPointSize(points);
    return font;
}

int CBFont::CheckAndAccept()
{
    m_faceText = m_face->currentIndex() >= 0 && m_faceChosen ? m_face->currentText() : QString();
    m_sizeText = m_size->currentIndex() >= 0 && m_sizeChosen ? m_size->currentText() : QString();
    return 1;
}

void CBFont::GetChosenFont(QoLogFont* font, int* colour, QString* codes) const
{
    codes->clear();
    if (!m_faceText.isEmpty()) {
        font->faceName = m_faceText.left(31);
        *codes += Code('O');
    }
    if (!m_sizeText.isEmpty()) {
        font->height = m_sizeText.toInt();
        *codes += Code('P');
    }
    if (m_colourChosen && m_colourUniform) {
        *colour = m_chosenColour;
        *codes += Code('Q');
    }
    int* fields[4] = {&font->weight, &font->italic, &font->underline, &font->strikeOut};
    for (int a = 0; a < 4; ++a) {
        if (m_attr[a] == Unchanged)
            continue;
        const bool on = m_attr[a] == On;
        *fields[a] = a == Bold ? (on ? 700 : 400) : (on ? 1 : 0);
        *codes += Code(on ? kOnLetter[a] : kOffLetter[a]);
    }
}

// ---------------------------------------------------------------------------------------------
// The palette

namespace {
const char* const kCellNames[16] = {"黑色", "白色", "深灰", "灰色", "紫色", "红色", "深黄", "黄色",
                                    "绿色", "鲜绿", "青色", "蓝绿", "深蓝", "蓝色", "深红", "粉红"};
} // namespace

QList<int> CBFontColor::Colours()
{
    const QColor colours[16] = {{0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {192, 192, 192},
                                {128, 0, 0},   {255, 0, 0},     {128, 128, 0},   {255, 255, 0},
                                {0, 128, 0},   {0, 255, 0},     {0, 128, 128},   {0, 255, 255},
                                {0, 0, 128},   {0, 0, 255},     {128, 0, 128},   {255, 0, 255}};
    QList<int> out;
    for (const QColor& c : colours)
        out << ColorRefOf(c);
    return out;
}

int CBFontColor::PopupTop(int y, int controlHeight, int popupHeight, int screenBottom)
{
    if (y + popupHeight > screenBottom)
        return y - controlHeight * 5 / 4 - popupHeight;
    return y;
}

CBFontColor::CBFontColor(int colour, int x, int y, int controlHeight, QWidget* parent)
    : QDialog(parent, Qt::Popup)
    , m_x(x)
    , m_y(y)
    , m_controlHeight(controlHeight)
    , m_colour(colour)
{
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* keep = new QPushButton(QStringLiteral("保持原状"), this);
    SetCtrlId(keep, 1008);
    auto* cancel = new QPushButton(QStringLiteral("取消选择"), this);
    SetCtrlId(cancel, 2);
    top->addWidget(keep);
    top->addWidget(cancel);
    lay->addLayout(top);
    m_frame = new QWidget(this);
    SetCtrlId(m_frame, 1002);
    m_frame->setFixedSize(150, 136);
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    lay->addWidget(m_frame);
    setMouseTracking(true);
    connect(keep, &QPushButton::clicked, this, [this] {
        m_chosen = false;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CBFontColor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QScreen* screen = this->screen();
    const int bottom = screen ? screen->geometry().bottom() + 1 : m_y + height();
    move(m_x, PopupTop(m_y, m_controlHeight, height(), bottom));
}

QRect CBFontColor::cellRect(int cell) const
{
    const QRect frame = m_frame->geometry().adjusted(2, 4, -2, -4);
    const int rowHeight = frame.height() / 8;
    const int w = frame.width() / 4;
    const int row = cell % 8;
    const QRect r = cell < 8 ? QRect(frame.left() + 4, frame.top() + row * rowHeight, w - 1, rowHeight)
                             : QRect(frame.left() + 2 * w + 3, frame.top() + row * rowHeight, w - 2, rowHeight);
    return r.adjusted(1, 1, -1, -1);
}

int CBFontColor::cellAt(const QPoint& pos) const
{
    for (int cell = 0; cell < 16; ++cell)
        if (cellRect(cell).contains(pos))
            return cell;
    return -1;
}

void CBFontColor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    const QList<int> colours = Colours();
    for (int cell = 0; cell < 16; ++cell) {
        const QRect r = cellRect(cell);
        p.fillRect(r, ColorOfColorRef(colours.at(cell)));
        p.setPen(cell == m_hot ? QPen(Qt::black, 2) : QPen(palette().color(QPalette::Mid), 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.translated(r.width() + 2, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(kCellNames[cell]));
    }
}

void CBFontColor::mouseMoveEvent(QMouseEvent* event)
{
    const int hot = cellAt(event->position().toPoint());
    if (hot != m_hot) {
        m_hot = hot;
        update();
    }
}

void CBFontColor::mousePressEvent(QMouseEvent* event)
{
    const int cell = cellAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && cell >= 0)
        ChooseCell(cell);
    else
        QDialog::mousePressEvent(event);
}

void CBFontColor::ChooseCell(int cell)
{
    m_colour = Colours().value(cell);
    m_chosen = true;
    accept();
}

void InstallFontDialog()
{
    SetQoFontChooser([](QWidget* parent, QFont& font, QColor& colour) {
        QoLogFont log = QoLogFont::FromFont(font);
        log.height = font.pointSize() > 0 ? font.pointSize() : 12;
        log.weight = font.bold() ? 700 : 400;
        int colourRef = ColorRefOf(colour);
        CBFont dialog(log, colourRef, QString(), parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        QString codes;
        dialog.GetChosenFont(&log, &colourRef, &codes);
        const int points = log.height;
        log.height = 0;
        QFont chosen = log.ToFont();
        chosen.setPointSize(points);
        font = chosen;
        colour = ColorOfColorRef(colourRef);
        return true;
    });
}
