/*
 * Runs the page setup dialog and the small dialog that asks for a first page number. Page setup
 * edits a working copy of the settings: fonts, colours and defaults change the copy at once, while
 * margins, spacings, paper size and orientation are read from the controls on confirmation. Only
 * when every check has passed is the copy written to the record, so cancelling leaves the record
 * unchanged. ShowValues goes the other way and refills the controls from the copy. The start page
 * dialog hands its number back through AskPrintStartPage.
 */
#include "views/PageSetupDlg.h"

#include "controls/app/CtrlFonts.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "documents/QoDoc.h"
#include "foundation/util/MessageSink.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/ViewDialogs.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Indexed like the colour buttons and swatches, so one index picks the button, the swatch and the
// stored colour; keep the three in step.
const int kColourColumns[3] = {CQoPageSet::ColFormLine, CQoPageSet::ColOutBox, CQoPageSet::ColBackground};
// In the order of the list rows, which is also the order of the fonts in the page settings.
const int kAreaColours[4] = {CQoPageSet::ColTopicColor, CQoPageSet::ColHeadColor, CQoPageSet::ColTextColor,
                             CQoPageSet::ColTailColor};
// Edits in the order left, top, right, bottom, screen spacing, print spacing.
const int kEditIds[6] = {1021, 1019, 1022, 1020, 1038, 1039};
const int kEditColumns[6] = {CQoPageSet::ColPageLeft,  CQoPageSet::ColPageTop, CQoPageSet::ColPageRight,
                             CQoPageSet::ColPageBottom, CQoPageSet::ColPageRow, CQoPageSet::ColPrtPageRow};

// Millimetres typed as a decimal number, in tenths rounded to whole numbers.
int tenthsOfText(const QString& text)
{
    // Rounding keeps the nearest tenth: "12.34" becomes 123. Text that is no number, such as an
    // empty field or a lone "-", becomes 0.
    return int(std::lround(text.trimmed().toDouble() * 10));
}

bool isLandscape(const CQoPageSet& page)
{
    // This column holds the orientation here: 0 is landscape, and CheckAndAccept writes 1 for
    // portrait.
    return page.Value(CQoPageSet::ColPageCopies) == 0;
}

} // namespace

QString PageColourName(int colorRef)
{
    struct Named {
        int r, g, b;
        const char* name;
    } static const names[] = {
        {0, 0, 0, "黑色"},       {128, 0, 0, "深红色"},   {255, 0, 0, "红色"},       {0, 128, 0, "绿色"},
        {128, 128, 0, "橄榄色"}, {0, 255, 0, "浅绿色"},   {255, 255, 0, "黄色"},     {0, 0, 128, "藏青色"},
        {128, 0, 128, "紫色"},   {0, 128, 128, "深青色"}, {128, 128, 128, "灰色"},   {192, 192, 192, "银色"},
        {0, 0, 255, "蓝色"},     {255, 0, 255, "紫红色"}, {0, 255, 255, "浅青色"}, {255, 255, 255, "白色"},
    };
    for (const Named& n : names) {
        // Red is in the lowest byte, then green, then blue, so 浅青色 (0, 255, 255) is 65280 +
        // 16711680 = 16776960. Only an exact match gets a name.
        if (colorRef == n.r + 256 * n.g + 65536 * n.b)
            return QString::fromUtf8(n.name);
    }
    return QStringLiteral("自定义色");
}

// Weight 400 alone counts as regular and any other weight as bold, so an italic font of weight 700
// reads 粗斜.
QString FontStyleName(const QoLogFont& font)
{
    if (font.italic)
        return font.weight == 400 ? QStringLiteral("斜体") : QStringLiteral("粗斜");
    return font.weight == 400 ? QStringLiteral("常规") : QStringLiteral("粗体");
}

CPageSetupDlg::CPageSetupDlg(CQoDoc* doc, CQoPageSet& pageSet, QWidget* parent)
    : CQoDlg(750, parent), m_doc(doc), m_record(pageSet)
{
    setWindowTitle(QStringLiteral("澜启星软件－页面设置"));
    m_copy.CopyPageSet(pageSet);

    auto* layout = new QVBoxLayout(this);
    auto* paperBox = new QGroupBox(QStringLiteral("纸张"), this);
    auto* paperLayout = new QGridLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    SetCtrlId(m_paper, 1023);
    m_portrait = new QRadioButton(QStringLiteral("纵向"), paperBox);
    SetCtrlId(m_portrait, 1008);
    m_landscape = new QRadioButton(QStringLiteral("横向"), paperBox);
    SetCtrlId(m_landscape, 1009);
    paperLayout->addWidget(new QLabel(QStringLiteral("纸张大小(毫米)："), paperBox), 0, 0);
    paperLayout->addWidget(m_paper, 0, 1, 1, 3);
    paperLayout->addWidget(m_portrait, 1, 1);
    paperLayout->addWidget(m_landscape, 1, 2);
    const char* labels[6] = {"左：", "上：", "右：", "下：", "屏幕：", "打印："};
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = new QLineEdit(paperBox);
        SetCtrlId(m_edits[i], kEditIds[i]);
        // A minus sign is accepted, so margins and spacings can be negative. Unfinished entries
        // such as "-" or "." pass too and are read as 0 by tenthsOfText.
        m_edits[i]->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), m_edits[i]));
        // Two fields to a row below the paper and orientation rows: field 3 (bottom margin) goes
        // to row 3, with its label in column 2 and its edit in column 3.
        const int row = 2 + i / 2;
        paperLayout->addWidget(new QLabel(QString::fromUtf8(labels[i]), paperBox), row, (i % 2) * 2);
        paperLayout->addWidget(m_edits[i], row, (i % 2) * 2 + 1);
    }
    layout->addWidget(paperBox);

    auto* colours = new QHBoxLayout;
    const char* buttons[3] = {"表线...", "框线...", "背景..."};
    const int buttonIds[3] = {1010, 1011, 1012};
    const int swatchIds[3] = {1001, 1130, 1131};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(buttons[i]), this);
        SetCtrlId(button, buttonIds[i]);
        // The index is captured by value, because the loop variable is gone by the time the button
        // is clicked.
        connect(button, &QPushButton::clicked, this, [this, i] { ChooseColour(i); });
        m_swatches[i] = new QFrame(this);
        SetCtrlId(m_swatches[i], swatchIds[i]);
        m_swatches[i]->setMinimumSize(32, 20);
        m_swatches[i]->setFrameShape(QFrame::Box);
        // Lets this dialog paint the plain frames itself in eventFilter, without a widget class
        // for them.
        m_swatches[i]->installEventFilter(this);
        colours->addWidget(button);
        colours->addWidget(m_swatches[i]);
    }
    layout->addLayout(colours);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("CPageSetupList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHeaderLabels({QStringLiteral("区域"), QStringLiteral("字体"), QStringLiteral("字样"), QStringLiteral("字号"),
                             QStringLiteral("删除线"), QStringLiteral("下划线"), QStringLiteral("颜色")});
    const int widths[7] = {60, 100, 50, 50, 60, 60, 50};
    for (int i = 0; i < 7; ++i)
        m_list->setColumnWidth(i, widths[i]);
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { OpenAreaFont(); });
    layout->addWidget(m_list);

    auto* defaults = new QPushButton(QStringLiteral("&G.取默认值"), this);
    SetCtrlId(defaults, 1041);
    connect(defaults, &QPushButton::clicked, this, [this] { ResetToDefaults(); });
    auto* box = new QDialogButtonBox(this);
    auto* ok = box->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    SetCtrlId(ok, 1);
    auto* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    SetCtrlId(cancel, 2);
    connect(box, &QDialogButtonBox::accepted, this, &CPageSetupDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CPageSetupDlg::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(defaults);
    bottom->addStretch();
    bottom->addWidget(box);
    layout->addLayout(bottom);

    ShowValues();
}

void CPageSetupDlg::ShowValues()
{
    int width = m_copy.Value(CQoPageSet::ColPageWidth);
    int length = m_copy.Value(CQoPageSet::ColPageLength);
    const bool landscape = isLandscape(m_copy);
    // The settings store the sides as they lie on the page, while the paper list is given the
    // upright size: a landscape sheet stored as 2970 by 2100 is looked up as 2100 by 2970.
    // CheckAndAccept swaps them back.
    if (landscape)
        std::swap(width, length);
    m_portrait->setChecked(!landscape);
    m_landscape->setChecked(landscape);
    FillPaperSizeCombo(m_paper, width, length);
    for (int i = 0; i < 6; ++i)
        m_edits[i]->setText(PlainMillimetres(m_copy.Value(kEditColumns[i])));
    FillAreaList();
    for (QFrame* swatch : m_swatches)
        swatch->update();
}

void CPageSetupDlg::FillAreaList()
{
    // Clearing deletes the items and with them the selection, so after a font change a row has to
    // be selected again.
    m_list->clear();
    const char* areas[4] = {"标题", "页头", "正文", "页脚"};
    for (int i = 0; i < 4; ++i) {
        const QoLogFont& font = m_copy.fonts[i];
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromUtf8(areas[i]));
        item->setText(1, font.faceName);
        item->setText(2, FontStyleName(font));
        // The stored height may be negative; the list shows its size without the sign.
        item->setText(3, QString::number(qAbs(font.height)));
        item->setText(4, font.strikeOut ? QStringLiteral("√") : QStringLiteral("×"));
        item->setText(5, font.underline ? QStringLiteral("√") : QStringLiteral("×"));
        item->setText(6, PageColourName(m_copy.Value(kAreaColours[i])));
    }
}

void CPageSetupDlg::OpenAreaFont()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // The list allows several rows to be selected, but a font is chosen for exactly one area; with
    // none or several selected nothing opens.
    if (selected.size() != 1)
        return;
    const int row = m_list->indexOfTopLevelItem(selected.first());
    if (row < 0 || row > 3)
        return;
    QFontDialog dialog(m_copy.fonts[row].ToFont(), this);
    if (QoRunDialog(&dialog) != QDialog::Accepted)
        return;
    QoLogFont font = QoLogFont::FromFont(dialog.selectedFont());
    // The height stays in the record's own sign and measure.
    if (font.height == 0)
        font.height = m_copy.fonts[row].height;
    m_copy.fonts[row] = font;
    FillAreaList();
}

void CPageSetupDlg::ChooseColour(int which)
{
    if (which < 0 || which > 2)
        return;
    QColorDialog dialog(ColorOfColorRef(m_copy.Value(kColourColumns[which])), this);
    if (QoRunDialog(&dialog) != QDialog::Accepted)
        return;
    m_copy.SetValue(kColourColumns[which], ColorRefOf(dialog.selectedColor()));
    // Only asks for a repaint; the new colour is read from the copy when eventFilter handles the
    // paint event.
    for (QFrame* swatch : m_swatches)
        swatch->update();
}

void CPageSetupDlg::ResetToDefaults()
{
    if (!m_doc)
        return;
    // Fills the copy, not the record, so the defaults can still be dropped by cancelling. Values
    // typed but not confirmed are replaced when the controls are refilled.
    m_doc->InitPageSettings(&m_copy);
    ShowValues();
}

bool CPageSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        for (int i = 0; i < 3; ++i) {
            if (watched != m_swatches[i])
                continue;
            QPainter painter(m_swatches[i]);
            painter.fillRect(m_swatches[i]->rect().adjusted(2, 2, -2, -2),
                             ColorOfColorRef(m_copy.Value(kColourColumns[i])));
            // Ends the event here, so the frame's own paint handler does not run over the filled
            // colour.
            return true;
        }
    }
    return CQoDlg::eventFilter(watched, event);
}

int CPageSetupDlg::CheckAndAccept()
{
    if (!GetKelApp()->CheckModuleRight(0, kPageSetupRight, 1))
        return 0;
    // A confirmation that comes while the list has the focus opens the font of the selected area
    // instead of accepting the dialog.
    if (m_list->hasFocus()) {
        OpenAreaFont();
        return 0;
    }
    // Written before the paper is checked, because that check takes the margins. If it then fails,
    // only the copy has changed, and the next attempt reads all six fields again.
    for (int i = 0; i < 6; ++i)
        m_copy.SetValue(kEditColumns[i], tenthsOfText(m_edits[i]->text()));
    const int margins[4] = {m_copy.Value(CQoPageSet::ColPageLeft), m_copy.Value(CQoPageSet::ColPageTop),
                            m_copy.Value(CQoPageSet::ColPageRight), m_copy.Value(CQoPageSet::ColPageBottom)};
    int width = 0;
    int length = 0;
    if (!ParsePaperSizeText(m_paper, width, length, margins, true))
        return 0;
    const bool portrait = m_portrait->isChecked();
    // The size read from the list is taken as upright, so landscape exchanges the sides before
    // they are stored, the reverse of ShowValues.
    if (!portrait)
        std::swap(width, length);
    m_copy.SetValue(CQoPageSet::ColPageWidth, width);
    m_copy.SetValue(CQoPageSet::ColPageLength, length);
    m_copy.SetValue(CQoPageSet::ColPageCopies, portrait ? 1 : 0);
    // The one place where the record is written, after the right and the paper size have been
    // checked.
    m_record.CopyPageSet(m_copy);
    return 1;
}

CPrintStartPageDlg::CPrintStartPageDlg(int page, QWidget* parent) : CQoDlg(751, parent), m_page(page)
{
    setWindowTitle(QStringLiteral("设置本次打印起始页码"));
    auto* layout = new QHBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("起始页码："), this);
    SetCtrlId(label, 1036);
    m_edit = new QLineEdit(QString::number(page), this);
    SetCtrlId(m_edit, 1037);
    // Four digits keep the number at 9999 or below, well within an int.
    m_edit->setMaxLength(4);
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    auto* box = new QDialogButtonBox(this);
    SetCtrlId(box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole), 1);
    SetCtrlId(box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole), 2);
    connect(box, &QDialogButtonBox::accepted, this, &CPrintStartPageDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CPrintStartPageDlg::reject);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(box);
}

int CPrintStartPageDlg::CheckAndAccept()
{
    bool ok = false;
    const int page = m_edit->text().trimmed().toInt(&ok);
    // The validator lets an empty field and "0" through, so both are caught here: the empty text
    // fails to convert, and 0 is no page number.
    if (!ok || page <= 0) {
        QoShowMessage(QStringLiteral("打印起始页码应大于0！"), QoMsgKind::Error);
        m_edit->setFocus();
        return 0;
    }
    m_page = page;
    return 1;
}

// page is both the number first shown and the result; it keeps its value when the dialog is
// cancelled.
bool AskPrintStartPage(int& page, QWidget* parent)
{
    CPrintStartPageDlg dialog(page, parent);
    if (QoRunDialog(&dialog) != QDialog::Accepted)
        return false;
    page = dialog.Page();
    return true;
}
