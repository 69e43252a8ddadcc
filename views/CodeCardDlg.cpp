/*
 * Previews, sets up and prints cards that carry a bar code or a QR code. Prepare() loads the
 * settings and the records and has to run before the window opens; the window then switches
 * between a preview and a setup panel. Both work on the dialog's m_card, which the grid edits
 * through a pointer. A card is drawn from the record that m_card points to, so a record is shown
 * or printed by copying it there first. Printing uses copies of its own, and InstallCodeCards()
 * registers the window as the runner for code cards.
 */
#include "views/CodeCardDlg.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/KelApp.h"
#include "controls/app/PrintHooks.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/grid/GridEditors.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/DeviceUnits.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"
#include "views/PaperSizes.h"
#include "views/PrintConstants.h"
#include "views/ViewDialogs.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The text of a ticked cell. ApplyRows() compares cells with this same string, so whatever ticks a
// cell has to write exactly it.
const QString kCodeCheck = QString(QChar(0x221A));
// Margin edits in the order left, top, right, bottom.
const int kCodeMarginIds[4] = {1023, 1024, 1026, 1025};

// The card's preview, drawn by the window.
class CQoCodePreview : public QWidget {
public:
    explicit CQoCodePreview(CQoCodeDlg* dlg)
        : QWidget(dlg)
        , m_dlg(dlg)
    {
        setMinimumSize(320, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The 15 pixels left on each side give room for the frame, which DrawPreview() draws one
        // pixel outside the card.
        m_dlg->DrawPreview(painter, rect().adjusted(15, 15, -15, -15));
    }

private:
    CQoCodeDlg* m_dlg;
};

// A card font in points as the font dialog shows it, and back: the height in points, the rest
// as chosen; the face only when asked for.
QFont codeChooserFont(const QoLogFont& f)
{
    QFont font(f.faceName);
    // The sign of the height is dropped, and a height of 0 becomes 1 point, because QFont takes
    // only sizes above zero.
    font.setPointSize(qMax(1, qAbs(f.height)));
    if (f.weight > 0)
        font.setWeight(QFont::Weight(qBound(1, f.weight, 1000)));
    font.setItalic(f.italic != 0);
    font.setUnderline(f.underline != 0);
    font.setStrikeOut(f.strikeOut != 0);
    return font;
}

void takeCodeChosenFont(const QFont& font, QoLogFont& f, bool withFace)
{
    // A font sized in pixels reports a point size of -1; its pixels are then converted at 96 to
    // the inch, so 16 pixels give 12 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    if (points > 0)
        f.height = int(std::lround(points));
    f.weight = font.weight();
    f.italic = font.italic() ? 1 : 0;
    f.underline = font.underline() ? 1 : 0;
    f.strikeOut = font.strikeOut() ? 1 : 0;
    if (withFace)
        f.faceName = font.family().left(31);
}

int codeNumberOf(const QString& text)
{
    // Text that is not a whole number gives 0, which lies below each range ValidateSettings()
    // accepts and is therefore refused there.
    return text.trimmed().toInt();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The line grid

CQoCodeGrid::CQoCodeGrid(QWidget* parent)
    : CMSFlexGrid(parent)
{
    SetCtrlId(this, 1068);
}

void CQoCodeGrid::Attach(CQodbs* db, CQoCodeCard* card)
{
    // The grid keeps only the pointer, so the card has to outlive it, and ApplyRows() writes
    // straight into the owner's card. It is set before the columns are, since their number depends
    // on the card's kind.
    m_db = db;
    m_card = card;
    CreateGrid();
    SetupColumns();
}

int CQoCodeGrid::GetColumnCount()
{
    // Only a QR card has the fifth column, which picks the lines that go into the code. Without a
    // card there are four.
    return m_card && m_card->IsQr() ? 5 : 4;
}

CQoGridCol CQoCodeGrid::GetDefaultColumnDesc(int, int col)
{
    CQoGridCol d;
    d.locked = 0;
    switch (col) {
    case 0:
        d.width = 300;
        d.alignment = 4;
        d.locked = 1;
        break;
    case 1:
        d.caption = QStringLiteral("字段名");
        d.width = 1200;
        break;
    case 2:
        d.caption = QStringLiteral("字段值");
        d.width = 2300;
        d.editorKind = 1;
        break;
    default:
        // Columns 3 and 4 share this branch and differ only in their caption.
        d.caption = col == 3 ? QStringLiteral("卡片用") : QStringLiteral("码图用");
        d.width = 800;
        d.editorKind = 3;
        d.alignment = 4;
        break;
    }
    return d;
}

void CQoCodeGrid::LoadRows()
{
    const int columns = GetColumnCount();
    for (int c = 0; c < columns; ++c)
        SetTextMatrix(0, c, GetDefaultColumnDesc(0, c).caption);
    if (m_card == nullptr)
        return;
    // Row 0 holds the captions, so the card's line i goes to grid row i + 1, which is also the
    // number shown in column 0.
    for (int i = 0; i < m_card->rows.size(); ++i) {
        const CQoCodeRow& line = m_card->rows.at(i);
        const int row = i + 1;
        InsertRow(row);
        SetTextMatrix(row, 0, QString::number(row));
        SetTextMatrix(row, 1, line.name);
        SetTextMatrix(row, 2, line.value);
        SetTextMatrix(row, 3, line.onCard ? kCodeCheck : QString());
        if (columns > 4)
            SetTextMatrix(row, 4, line.inCode ? kCodeCheck : QString());
    }
}

QString CQoCodeGrid::GetCellValue(int row, int col)
{
    // Reading a value cell also refills the combo editor, so that its list follows the columns of
    // the card's table. Computed columns are left out, and a column captioned X is offered as [X].
    if (CQoGridComb* combo = ComboEditor(); combo && col == 2 && row >= FixedRows() && m_card && m_card->record) {
        combo->clear();
        combo->addItem(QStringLiteral("#co_name"));
        CQoDbColArray columns;
        m_card->record->GetListColumns(m_card->nTab, columns);
        for (const CQoDbCol& c : std::as_const(columns)) {
            if (!c.computed)
                combo->addItem(QStringLiteral("[%1]").arg(c.caption));
        }
    }
    return CMSFlexGrid::GetCellValue(row, col);
}

bool CQoCodeGrid::ApplyRows()
{
    if (m_card == nullptr)
        return false;
    const bool qr = GetColumnCount() > 4;
    QList<CQoCodeRow> rows;
    // Going upwards, rows stays empty until the last filled line is met, which is how the blank
    // lines at the end are told from those in between: A, blank, B, blank becomes A, blank, B.
    // Prepending restores the order.
    for (int row = Rows() - 1; row >= FixedRows(); --row) {
        // The fields are filled in the order name, value, inCode, onCard, so column 4 is read
        // before column 3. Without column 4, inCode is 0.
        CQoCodeRow line{CQoCodeRow::Flatten(TextMatrix(row, 1)), CQoCodeRow::Flatten(TextMatrix(row, 2)),
                        qr && TextMatrix(row, 4) == kCodeCheck ? 1 : 0, TextMatrix(row, 3) == kCodeCheck ? 1 : 0};
        // Empty lines at the end go; those between filled lines stay.
        if (rows.isEmpty() && line.name.trimmed().isEmpty() && line.value.trimmed().isEmpty())
            continue;
        rows.prepend(line);
    }
    m_card->rows = rows;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Printing

CQoCodePrint::CQoCodePrint(CQodbs* db, const CQoCodeCard& card, const QList<CQords>& rows)
    : m_db(db)
    , m_record(card.record ? CQoset(*card.record) : CQoset())
    , m_card(card)
    , m_rows(rows)
{
    // The copied card still points to the caller's record. It is turned to the copy held here, so
    // that OnPrint() can load one row after another without changing the caller's; a card without
    // a record stays without one.
    m_card.record = card.record ? &m_record : nullptr;
}

bool CQoCodePrint::OnPreparePrinting(QoPrintInfo& info)
{
    // The print right is asked for real printing only; a preview goes on without it.
    if (!info.preview && !GetKelApp()->CheckModuleRight(0, kPrintRight, 1))
        return false;
    if (m_db == nullptr || m_rows.isEmpty())
        return false;
    // The size is checked before GetPageCount() and CardRects() are used, because the sheet layout
    // divides by it.
    if (const QString refusal = m_card.CheckCardSize(); !refusal.isEmpty()) {
        QoShowMessage(refusal, QoMsgKind::Error);
        return false;
    }
    QoPaperRecord paper;
    paper.width = m_card.pageWidth;
    paper.height = m_card.pageHeight;
    paper.left = m_card.marginLeft;
    paper.top = m_card.marginTop;
    paper.right = m_card.marginRight;
    paper.bottom = m_card.marginBottom;
    paper.landscape = m_card.landscape != 0;
    if (!PreparePrinterPaper(info, paper))
        return false;
    // The cards are placed from the paper's edge.
    if (info.printer)
        info.printer->setFullPage(true);
    info.minPage = 1;
    info.maxPage = m_card.GetPageCount(int(m_rows.size()));
    return DoPreparePrinting(info);
}

QList<QRect> CQoCodePrint::CardRects(int page, int dpiX, int dpiY) const
{
    QList<QRect> out;
    const int perPage = m_card.GetCardsPerPage();
    const int across = m_card.GetColumnsPerPage();
    // Lengths are in tenths of a millimetre, 254 to the inch: a margin of 100 at 600 dpi is 100 *
    // 600 / 254 = 236 pixels, cut to a whole number.
    const int x0 = m_card.marginLeft * dpiX / 254;
    const int y0 = m_card.marginTop * dpiY / 254;
    const int cw = m_card.cardWidth * dpiX / 254;
    const int ch = m_card.cardHeight * dpiY / 254;
    // The gap is taken out of each card's cell, half on each side, so the cells keep their pitch.
    // With cells 1000 wide and a gap of 20, the first card covers 10 to 990 from the margin and
    // the second starts at 1010. A single card on a page gives up nothing.
    const int gh = perPage > 1 ? m_card.gapH * dpiX / 254 : 0;
    const int gv = perPage > 1 ? m_card.gapV * dpiY / 254 : 0;
    // Pages count from 1: with 8 cards a page, page 2 starts at row index 8. The loop also stops
    // when the rows run out, so the last page may be partly filled.
    const int first = (page - 1) * perPage;
    for (int k = 0; k < perPage && first + k < m_rows.size(); ++k)
        out << QRect(k % across * cw + x0 + gh / 2, k / across * ch + y0 + gv / 2, cw - gh, ch - gv);
    return out;
}

void CQoCodePrint::OnPrint(QPainter& painter, QoPrintInfo& info)
{
    const QPaintDevice* device = painter.device();
    const int dpiX = device ? device->logicalDpiX() : 600;
    const int dpiY = device ? device->logicalDpiY() : 600;
    const QList<QRect> cards = CardRects(info.curPage, dpiX, dpiY);
    // Rectangle k belongs to row first + k, so this start has to be computed just as CardRects()
    // computes its own.
    const int first = (info.curPage - 1) * m_card.GetCardsPerPage();
    for (int k = 0; k < cards.size(); ++k) {
        // The card draws from m_record, so the row has to be in it before Draw() is called.
        if (m_card.record)
            m_record.Copy(m_rows.at(first + k));
        painter.save();
        painter.translate(cards.at(k).topLeft());
        m_card.Draw(1.0, &painter, cards.at(k).width(), cards.at(k).height());
        painter.restore();
    }
}

// ---------------------------------------------------------------------------------------------
// The window

CQoCodeDlg::CQoCodeDlg(const CQoCodeCard& card, QWidget* parent)
    : CQoVrlDlg(986, nullptr, card.db, parent)
    , m_record(card.record ? CQoset(*card.record) : CQoset())
    , m_card(card)
{
    // The card copy is pointed at the dialog's own record, which ShowCurrentRecord() overwrites
    // while paging; the caller's record stays as it was.
    m_card.record = card.record ? &m_record : nullptr;
    SetRepaintOnResize(1);
    setWindowTitle(QStringLiteral("凭证附件图片"));
    auto* layout = new QVBoxLayout(this);

    m_setupPanel = new QWidget(this);
    auto* setup = new QHBoxLayout(m_setupPanel);
    setup->setContentsMargins(0, 0, 0, 0);
    m_grid = new CQoCodeGrid(m_setupPanel);
    setup->addWidget(m_grid, 1);
    auto* fields = new QGridLayout;
    // The label is made by the caller, because UpdateModeControls() changes two of the labels and
    // needs them as members. The edit is returned for the same reason.
    auto addNumber = [&](int row, QLabel* label, int id, int digits, const QString& tail) {
        auto* edit = new CQoEdit(m_setupPanel);
        SetCtrlId(edit, id);
        edit->SetInputFormat(QStringLiteral("STRING DIGIT"), digits);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1);
        if (!tail.isEmpty())
            fields->addWidget(new QLabel(tail, m_setupPanel), row, 2);
        return edit;
    };
    m_strength = addNumber(0, new QLabel(QStringLiteral("码值强度系数："), m_setupPanel), 1246, 2, QString());
    m_shareLabel = new QLabel(m_setupPanel);
    SetCtrlId(m_shareLabel, 1247);
    m_share = addNumber(1, m_shareLabel, 1249, 2, QStringLiteral("％"));
    m_heightLabel = new QLabel(QStringLiteral("码图高度系数："), m_setupPanel);
    SetCtrlId(m_heightLabel, 1250);
    m_height = addNumber(2, m_heightLabel, 1248, 3, QString());
    const std::pair<int, const char*> fontButtons[] = {{1028, "标题字体"}, {1029, "引导词字体"}, {1030, "字段值字体"}};
    auto* fonts = new QHBoxLayout;
    // No signal is connected here or for the commands below: the control id is what OnCommand()
    // tells them apart by and what Button() finds them by.
    for (const auto& [id, text] : fontButtons) {
        auto* button = new QPushButton(QString::fromUtf8(text), m_setupPanel);
        SetCtrlId(button, id);
        fonts->addWidget(button);
    }
    fields->addLayout(fonts, 3, 0, 1, 3);
    m_paper = new QComboBox(m_setupPanel);
    m_paper->setEditable(true);
    SetCtrlId(m_paper, 1019);
    fields->addWidget(new QLabel(QStringLiteral("纸张大小："), m_setupPanel), 4, 0);
    fields->addWidget(m_paper, 4, 1, 1, 2);
    m_cardSize = new QComboBox(m_setupPanel);
    m_cardSize->setEditable(true);
    SetCtrlId(m_cardSize, 1020);
    fields->addWidget(new QLabel(QStringLiteral("卡片大小："), m_setupPanel), 5, 0);
    fields->addWidget(m_cardSize, 5, 1, 1, 2);
    auto* margins = new QGroupBox(QStringLiteral("纸边距(毫米)"), m_setupPanel);
    auto* marginLayout = new QGridLayout(margins);
    const char* names[4] = {"左：", "上：", "右：", "下："};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new CQoEdit(margins);
        SetCtrlId(m_margins[i], kCodeMarginIds[i]);
        marginLayout->addWidget(new QLabel(QString::fromUtf8(names[i]), margins), i / 2, (i % 2) * 2);
        marginLayout->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }
    fields->addWidget(margins, 6, 0, 1, 3);
    auto* orientation = new QGroupBox(QStringLiteral("打印方向"), m_setupPanel);
    SetCtrlId(orientation, 1245);
    auto* orientationLayout = new QHBoxLayout(orientation);
    m_portrait = new QRadioButton(QStringLiteral("纵向"), orientation);
    SetCtrlId(m_portrait, 1034);
    m_landscape = new QRadioButton(QStringLiteral("横向"), orientation);
    SetCtrlId(m_landscape, 1035);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    fields->addWidget(orientation, 7, 0, 1, 3);
    fields->setRowStretch(8, 1);
    setup->addLayout(fields);
    layout->addWidget(m_setupPanel, 1);

    m_preview = new CQoCodePreview(this);
    layout->addWidget(m_preview, 1);

    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char*> commands[] = {{2023, "<<"},       {2024, ">>"},       {1031, "页面设置"},
                                                    {1033, "保存设置"}, {1032, "保存码图"}, {1042, "取默认值"}};
    for (const auto& [id, text] : commands) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        SetCtrlId(button, id);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* print = new QPushButton(QStringLiteral("打印(&P)"), this);
    SetCtrlId(print, QoCmd::Ok);
    print->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    SetCtrlId(cancel, QoCmd::Cancel);
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(720, 420);
}

// Returns -1 when the settings cannot be loaded, 1 for a card without a record, and otherwise the
// result of SelectCardRecords(). Errors have been shown by the time it returns.
int CQoCodeDlg::Prepare()
{
    m_cards.clear();
    m_index = 0;
    if (m_card.Load(Db()) < 0) {
        Db()->ShowLastError();
        return -1;
    }
    if (m_card.record == nullptr)
        return 1;
    // The record's code may be a list joined by the separator, with empty pieces dropped. It has
    // to be split here, before ShowCurrentRecord() replaces the record with a single card.
    const QStringList codes = m_record.GetCode().split(kCodeListSeparator, Qt::SkipEmptyParts);
    // The search runs on a copy, so m_record keeps its content until a card is shown.
    CQoset finder(m_record);
    const int n = finder.SelectCardRecords(Db(), m_card.nTab, m_card.unitCode, codes, m_cards);
    if (n < 0)
        Db()->ShowLastError();
    return n;
}

QString CQoCodeDlg::PictureValueName() const
{
    // Each pair of kind and settings key remembers its own path: kind 1 with key K gives
    // CodeSavePath_1_K.
    return QStringLiteral("CodeSavePath_%1_%2").arg(m_card.kind).arg(m_card.GetSettingsKey());
}

CQoEdit* CQoCodeDlg::NumberEdit(int id) const
{
    return id == 1246 ? m_strength : id == 1249 ? m_share : id == 1248 ? m_height : nullptr;
}

QPushButton* CQoCodeDlg::Button(int id) const
{
    // UpdateModeControls() and ShowCurrentRecord() use the result without a null check, so the ids
    // they name must stay on buttons the constructor makes.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (GetCtrlId(button) == id)
            return button;
    return nullptr;
}

void CQoCodeDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    const QString kindName = m_card.GetKindName();
    setWindowTitle(m_card.record ? m_record.ReplaceTerms(QStringLiteral("##code@"), m_card.nTab) + kindName : kindName);
    for (CQoEdit* margin : m_margins)
        margin->SetInputFormat(QStringLiteral("NUMBER 0"));
    // The grid gets the address of m_card itself. Later changes assign new values to this object,
    // so the pointer stays good.
    m_grid->Attach(Db(), &m_card);
    writeControls();
    ShowCurrentRecord();
    UpdateModeControls();
}

void CQoCodeDlg::writeControls()
{
    m_strength->setText(QString::number(m_card.codeScale));
    m_share->setText(QString::number(m_card.codeShare));
    m_height->setText(QString::number(m_card.codeHeight));
    const int margins[4] = {m_card.marginLeft, m_card.marginTop, m_card.marginRight, m_card.marginBottom};
    // A margin of 0 is shown as an empty field, which ValidateSettings() reads back as 0.
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setText(margins[i] == 0 ? QString() : PlainMillimetres(margins[i]));
    FillPaperSizeCombo(m_paper, m_card.pageWidth, m_card.pageHeight);
    FillPaperSizeCombo(m_cardSize, m_card.cardWidth, m_card.cardHeight);
    m_portrait->setChecked(m_card.landscape == 0);
    m_landscape->setChecked(m_card.landscape != 0);
}

void CQoCodeDlg::UpdateModeControls()
{
    // The panel and the preview are shown one at a time. Saving and restoring settings are enabled
    // only with the panel, printing only with the preview.
    m_setupPanel->setVisible(m_pageSetup);
    m_preview->setVisible(!m_pageSetup);
    // The share is of the card's height for bars and of its width for a QR code.
    m_shareLabel->setText(m_card.IsQr() ? QStringLiteral("码图宽度占比：") : QStringLiteral("码图高度占比："));
    // The height factor concerns bars only. While hidden its field keeps its text, which
    // ValidateSettings() still checks for a QR card.
    const bool bars = m_pageSetup && !m_card.IsQr();
    m_heightLabel->setVisible(bars);
    m_height->setVisible(bars);
    m_height->setEnabled(bars);
    Button(1031)->setText(m_pageSetup ? QStringLiteral("卡片预览") : QStringLiteral("页面设置"));
    Button(1033)->setEnabled(m_pageSetup);
    Button(1042)->setEnabled(m_pageSetup);
    Button(QoCmd::Ok)->setEnabled(!m_pageSetup);
}

void CQoCodeDlg::ShowCurrentRecord()
{
    // With no records m_record is left alone and both buttons go off, since an index of 0 is
    // neither above 0 nor below -1.
    if (m_index >= 0 && m_index < m_cards.size() && m_card.record)
        m_record.Copy(m_cards.at(m_index));
    Button(2023)->setEnabled(m_index > 0);
    Button(2024)->setEnabled(m_index < m_cards.size() - 1);
}

void CQoCodeDlg::OnPrevious()
{
    if (m_index > 0)
        --m_index;
    ShowCurrentRecord();
    m_preview->update();
}

void CQoCodeDlg::OnNext()
{
    if (m_index < m_cards.size() - 1)
        ++m_index;
    ShowCurrentRecord();
    m_preview->update();
}

void CQoCodeDlg::OnPageSetup()
{
    // Leaving the setup first takes its values into m_card; a refused value keeps the panel open
    // with the focus on its field. Entering it needs no check.
    if (m_pageSetup && !ValidateSettings())
        return;
    m_pageSetup = !m_pageSetup;
    UpdateModeControls();
    m_preview->update();
}

bool CQoCodeDlg::ValidateSettings()
{
    // The values are gathered in a copy, and m_card is replaced only after the last check, so a
    // refusal leaves it unchanged.
    CQoCodeCard edited = m_card;
    int* margins[4] = {&edited.marginLeft, &edited.marginTop, &edited.marginRight, &edited.marginBottom};
    // Millimetres become tenths: "7.5" gives 75.
    for (int i = 0; i < 4; ++i)
        *margins[i] = int(std::lround(m_margins[i]->text().trimmed().toDouble() * 10));
    auto refuse = [this](const QString& message, QWidget* field) {
        Db()->SetErrorText(message);
        QoShowMessage(message, QoMsgKind::Error);
        field->setFocus();
        return false;
    };
    edited.codeScale = codeNumberOf(m_strength->text());
    if (edited.codeScale < 1 || edited.codeScale > 19)
        return refuse(QStringLiteral("“码值强度系数”应该在0～20之间"), m_strength);
    edited.codeShare = codeNumberOf(m_share->text());
    if (edited.codeShare < 10 || edited.codeShare > 90)
        return refuse(QStringLiteral("“码图占比”应该在10～90％之间"), m_share);
    edited.codeHeight = codeNumberOf(m_height->text());
    if (edited.codeHeight < 10 || edited.codeHeight > 999)
        return refuse(QStringLiteral("“码图高度系数”应该在10～1000之间"), m_height);
    ReadPaperSizeText(m_paper->currentText(), edited.pageWidth, edited.pageHeight);
    ReadPaperSizeText(m_cardSize->currentText(), edited.cardWidth, edited.cardHeight);
    // The sheet layout and the preview divide by the card's size.
    if (const QString refusal = edited.CheckCardSize(); !refusal.isEmpty())
        return refuse(refusal, m_cardSize);
    edited.landscape = m_landscape->isChecked() ? 1 : 0;
    edited.rows = m_card.rows;
    m_card = edited;
    // ApplyRows() writes the grid's lines into m_card, so it must follow the assignment above; run
    // earlier, its lines would be overwritten by the old ones in edited.
    m_grid->ApplyRows();
    // Shows the values as they were understood: a strength typed as "07" now reads 7.
    writeControls();
    return true;
}

void CQoCodeDlg::OnSaveSettings()
{
    // The check also moves the controls' values into m_card, so that Save() stores what the window
    // shows.
    if (!m_pageSetup || !ValidateSettings())
        return;
    // Cancel counts as no. The stored settings then stay as they are, while the values already
    // taken into m_card are kept for this window.
    if (QoAskQuestion(QStringLiteral("真的要保存当前页面设置吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    if (Db() && !m_card.Save(Db()))
        Db()->ShowLastError();
}

void CQoCodeDlg::OnRestoreDefaults()
{
    if (!m_pageSetup || !ValidateSettings())
        return;
    if (QoAskQuestion(QStringLiteral("真的要恢复默认页面设置吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    // Only a negative result is reported as an error, and the window closes in either case.
    if (Db() && m_card.DeleteStored(Db()) < 0)
        Db()->ShowLastError();
    // The defaults show the next time the window opens.
    reject();
}

void CQoCodeDlg::OnSavePicture()
{
    const QString key = GetKelApp()->GetRegistryPath();
    CQoRegKey reg;
    QString last;
    // The value remembered is a whole file path, of which only the folder is used. With nothing
    // remembered, the documents folder is proposed.
    const QString folder = reg.ReadString(QoRegRoot::CurrentUser, key, PictureValueName(), last) && !last.isEmpty()
        ? QFileInfo(last).absolutePath()
        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = m_card.record ? m_record.GetCode() : m_card.GetKindName();
    // A code names the file, never a folder.
    name.replace(u'/', u'_').replace(u'\\', u'_');
    const QString proposed = folder + u'/' + name + QStringLiteral(".bmp");
    int filter = 0;
    const QString path =
        QoAskSaveFileName(this, proposed, {QStringLiteral("位图(*.bmp)")}, filter, QStringLiteral("bmp"));
    if (!path.isEmpty()) {
        CBlob image;
        // The suffix of the chosen name picks the picture format: "a.png" asks for png, a name
        // without a suffix for bmp.
        const QString format = QFileInfo(path).suffix().isEmpty() ? QStringLiteral("bmp") : QFileInfo(path).suffix();
        // Leaving here skips the write below, so a failed save does not change the remembered
        // path.
        if (!m_card.RenderCode(image, format) || !image.SaveToFile(path))
            return;
    }
    // After a cancel the proposed path is remembered instead, so the value is written then as
    // well.
    reg.WriteString(QoRegRoot::CurrentUser, key, PictureValueName(), path.isEmpty() ? proposed : path);
}

void CQoCodeDlg::ChooseFont(int which)
{
    // 0 is the title, 1 the captions, 2 the field values. Captions share the body font's size and
    // style and differ only in face, so choice 1 starts from the body font with the caption face
    // and writes size and style back to the body font.
    QoLogFont& target = which == 0 ? m_card.titleFont : m_card.bodyFont;
    QoLogFont start = target;
    if (which == 1 && !m_card.captionFace.isEmpty())
        start.faceName = m_card.captionFace;
    QFont font = codeChooserFont(start);
    QColor colour(Qt::black);
    if (QoChooseFont(this, font, colour)) {
        // The caption face comes from the choice; the body font keeps its own face.
        takeCodeChosenFont(font, target, which != 1);
        if (which == 1)
            m_card.captionFace = font.family().left(31);
    }
    // This runs after a cancelled choice too, so the height is without a sign in either case.
    target.height = qAbs(target.height);
    m_preview->update();
}

int CQoCodeDlg::CheckAndAccept()
{
    // The print button is off during page setup, and the command is refused here as well.
    if (m_pageSetup)
        return 0;
    // The print job copies the card and its record, so paging through the rows does not disturb
    // the card in the preview.
    CQoCodePrint print(Db(), m_card, m_cards);
    // Without a printer the cards may go into a PDF file, proposed under the window's name.
    print.outputTitle = windowTitle();
    print.Print(QoCmd::Print);
    // 0 is returned after printing too, so that it does not count as accepting the window.
    return 0;
}

bool CQoCodeDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case 1028: ChooseFont(0); return true;
    case 1029: ChooseFont(1); return true;
    case 1030: ChooseFont(2); return true;
    case 1031: OnPageSetup(); return true;
    case 1032: OnSavePicture(); return true;
    case 1033: OnSaveSettings(); return true;
    case 1042: OnRestoreDefaults(); return true;
    case 2023: OnPrevious(); return true;
    case 2024: OnNext(); return true;
    default: return CQoVrlDlg::OnCommand(commandId);
    }
}

void CQoCodeDlg::DrawPreview(QPainter& painter, const QRect& area)
{
    // The size test also guards the divisions below against a card without width or height.
    if (m_pageSetup || area.isEmpty() || m_card.cardWidth <= 0 || m_card.cardHeight <= 0)
        return;
    // The card is fitted to the area's width, then to its height if that is too tall. A 900 x 540
    // card in a 450 x 200 area would be 270 high, so it becomes 200 high and 333 wide. The
    // products are taken in 64 bits so that they cannot overflow an int.
    int w = area.width();
    int h = int(qint64(m_card.cardHeight) * area.width() / m_card.cardWidth);
    if (h > area.height()) {
        h = area.height();
        w = int(qint64(area.height()) * m_card.cardWidth / m_card.cardHeight);
    }
    painter.save();
    painter.translate(area.topLeft());
    painter.fillRect(QRect(0, 0, w, h), Qt::white);
    painter.setPen(Qt::black);
    // The frame lies one pixel outside the card on each side, so the drawing does not cover it.
    painter.drawRect(QRect(-1, -1, w + 1, h + 1));
    const QPaintDevice& device = *painter.device();
    // The scale is the preview's width over the card's real width in device pixels: 189 for a card
    // of 378 gives 0.5. qMax keeps the divisor at 1 or more.
    const double scale = double(w) / qMax(1, TenthMmToPixelsX(device, m_card.cardWidth));
    int gh = 0;
    int gv = 0;
    // The gap is taken off as in CardRects(), half on each side and only with several cards on a
    // sheet, so the preview has the proportions of the printed card.
    if (m_card.GetCardsPerPage() >= 2) {
        gv = int(TenthMmToPixelsY(device, m_card.gapV) * scale);
        gh = int(TenthMmToPixelsX(device, m_card.gapH) * scale);
    }
    painter.translate(gh / 2, gv / 2);
    m_card.Draw(scale, &painter, w - gh, h - gv);
    painter.restore();
}

void InstallCodeCards()
{
    // The dialog lives for one run and opens only when Prepare() returns a positive count. With 0
    // records nothing appears.
    SetCodeCardRunner([](CQoCodeCard& card, QWidget* parent) {
        CQoCodeDlg dlg(card, parent);
        if (dlg.Prepare() > 0)
            QoRunDialog(&dlg);
    });
}
