/*
 * Draws one picture of the host's list, pages through that list and edits it, in a group box or in
 * the larger zoom window. Menu choices, double clicks and finished scans arrive as command ids at
 * RunCommand, which asks IsCmdAvailable first, then changes the list, the index or the mode and
 * ends in changed() to redraw. The list belongs to the host and the zoom window works on the same
 * one, so edits there need no copying back. A scan is the one source that answers later: its
 * result comes back through scanFinished as a further command. Mode, source and PDF choice last
 * from one viewer to the next through the settings.
 */
#include "controls/dialogs/QoImage.h"

#include "controls/app/CtrlIds.h"
#include "controls/dialogs/QoCapVideo.h"
#include "controls/dialogs/QoPdf.h"
#include "controls/dialogs/QoScan.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAdd = 43004;
constexpr int kReplace = 43006;
constexpr int kDelete = 43007;
constexpr int kPrevious = 43012;
constexpr int kNext = 43013;
constexpr int kStretch = 43048;
constexpr int kProportion = 43049;
constexpr int kSaveAs = 57604;
// Changes nothing itself; it runs through RunCommand just to reach changed().
constexpr int kRefresh = 43075;
constexpr int kZoom = 43050;
constexpr int kChooseScanner = 43058;
constexpr int kFromFile = 43059;
constexpr int kFromScanner = 43060;
constexpr int kFromCamera = 43061;
constexpr int kCollectPdf = 43065;
// Sent by scanFinished, not by the menu; it stores the scan under the add or replace command that
// started it.
constexpr int kScanned = 43074;
constexpr int kPrint = 57607;

// The function-local static is built on first use, so a printer can be installed even during the
// start-up of other static objects. Returning a reference lets SetQoImagePrinter swap the stored
// value.
QoImagePrinter& imagePrinter()
{
    static QoImagePrinter printer;
    return printer;
}

bool hasData(const CQoBlobItem& item)
{
    return !item.bytes.IsEmpty();
}

} // namespace

// Answers the printer installed before, so a caller can put it back later. An empty function
// uninstalls printing, and the print command then does nothing.
QoImagePrinter SetQoImagePrinter(QoImagePrinter printer)
{
    return std::exchange(imagePrinter(), std::move(printer));
}

// ---------------------------------------------------------------------------------------------
// The viewer

CQoImageShow::CQoImageShow(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
    , m_scan(new CQoScan(this))
{
    // A stored value replaces the default only when it could be read and lies in its range: mode 1
    // or 4, source 0 to 2. The document type keeps its lowest bit alone, so a stored 3 reads as 1.
    CQoRegKey reg;
    int value = m_mode;
    if (reg.ReadInt(GetAppRegPath(), QStringLiteral("ImageMode"), &value) && (value == 1 || value == 4))
        m_mode = value;
    if (reg.ReadInt(GetAppRegPath(), QStringLiteral("ImageFrom"), &value) && value >= FromFile && value <= FromCamera)
        m_from = value;
    if (reg.ReadInt(GetAppRegPath(), QStringLiteral("ImageDocType"), &value))
        m_docType = value & 1;
    setMinimumSize(120, 140);
    connect(m_scan, &CQoScan::ScanFinished, this, &CQoImageShow::scanFinished);
    // Has to follow the reading of m_docType, which decides whether a PDF window is made at all.
    CreatePdfWindow();
}

// Each viewer writes its choices when it goes, the one in the zoom window included, so the viewer
// destroyed last decides what is stored.
CQoImageShow::~CQoImageShow()
{
    CQoRegKey reg;
    reg.WriteInt(GetAppRegPath(), QStringLiteral("ImageMode"), m_mode);
    reg.WriteInt(GetAppRegPath(), QStringLiteral("ImageFrom"), m_from);
    reg.WriteInt(GetAppRegPath(), QStringLiteral("ImageDocType"), m_docType);
}

// An index outside the list is a normal state: -1 means nothing shown, and 0 remains after the
// last picture was deleted. Code that reads an item at m_index relies on this check, directly or
// through HasCurrentPicture.
bool CQoImageShow::inList() const
{
    return m_pictures && m_index >= 0 && m_index < m_pictures->size();
}

bool CQoImageShow::HasCurrentPicture() const
{
    return inList() && hasData(m_pictures->at(m_index));
}

// Ignores case because the host's items need not have the upper-case extension that readItem gives
// to files.
bool CQoImageShow::currentIsPdf() const
{
    return HasCurrentPicture() && m_pictures->at(m_index).extension.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0;
}

QString CQoImageShow::PlaceholderText() const
{
    if (!HasCurrentPicture())
        return QStringLiteral("图片");
    const QString ext = m_pictures->at(m_index).extension;
    return IsPictureFileExt(ext) ? QString() : ext + QStringLiteral("文档");
}

QRect CQoImageShow::DrawingRect() const
{
    // Leaves 2 pixels at the sides and bottom and makes room for the title on top. With a font
    // height of 16 the top moves down 9 + 8 = 17, so a box of 200 by 150 leaves 196 by 131 for
    // drawing.
    return rect().adjusted(2, 9 + fontMetrics().height() / 2, -2, -2);
}

void CQoImageShow::CreatePdfWindow()
{
    if (!(m_docType & 1) || m_pdf)
        return;
    m_pdf = new CQoPdf(this);
    m_pdf->setGeometry(DrawingRect());
    // The window stays disabled and hidden until ShowCurrentPicture has loaded a document into it.
    m_pdf->setEnabled(false);
    m_pdf->hide();
}

void CQoImageShow::ShowCurrentPicture()
{
    if (m_pdf) {
        // An item that is not a PDF is never handed to LoadBytes. When loading fails the window is
        // hidden too, and paintEvent's own drawing shows in its place.
        const bool pdf = currentIsPdf() && m_pdf->LoadBytes(m_pictures->at(m_index).bytes.Bytes());
        m_pdf->setEnabled(pdf);
        m_pdf->setVisible(pdf);
    }
    update();
}

void CQoImageShow::UpdateViewerButtons()
{
    // The buttons belong to the parent and are found by id, so a host that lacks some of them
    // simply has those skipped.
    QWidget* host = parentWidget();
    if (!host)
        return;
    const int count = m_pictures ? int(m_pictures->size()) : 0;
    const auto enable = [host](int id, bool on) {
        if (QWidget* button = FindCtrl(host, id))
            button->setEnabled(on);
    };
    enable(2020, m_editable);
    enable(2021, m_editable && inList());
    enable(2022, m_editable && inList());
    enable(2026, HasCurrentPicture() && !m_pictures->at(m_index).extension.isEmpty());
    // The same limits as kPrevious and kNext in IsCmdAvailable; change both together. With 3
    // pictures, 2024 goes off at index 2, and 2023 goes off at -1 in a box or at 0 in the zoom
    // window.
    enable(2023, m_index > MinimumIndex());
    enable(2024, m_index < count - 1);
}

// An installed chooser answers alone, and the settings are then neither read nor written.
// Otherwise the dialog starts from the last path, with its extension swapped for the given one:
// "D:/a/b.jpg" and "PDF" propose "D:/a/b.PDF". A cancelled dialog gives an empty path and leaves
// the remembered one unchanged.
QString CQoImageShow::chooseFile(const QString& extension, bool open)
{
    if (m_chooser)
        return m_chooser(extension, open);
    CQoRegKey reg;
    QString name;
    reg.ReadString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImagePatrh"), name);
    if (name.isEmpty())
        name = QStringLiteral("新文档.%1").arg(extension.isEmpty() ? QStringLiteral("BMP") : extension);
    else if (!extension.isEmpty())
        name = QFileInfo(name).path() + u'/' + QFileInfo(name).completeBaseName() + u'.' + extension;
    const QString filter = GetAttachmentFileFilter(m_docType & 1);
    const QString path = open ? QFileDialog::getOpenFileName(this, QString(), name, filter)
                              : QFileDialog::getSaveFileName(this, QString(), name, filter);
    if (!path.isEmpty())
        reg.WriteString(QoRegRoot::CurrentUser, GetAppRegPath(), QStringLiteral("ImagePatrh"), path);
    return path;
}

bool CQoImageShow::readItem(CQoBlobItem& item)
{
    const QString path = chooseFile(QString(), true);
    if (path.isEmpty())
        return false;
    CBlob bytes;
    // A file that cannot be read leaves the list as it was.
    if (!bytes.LoadFromFile(path) || bytes.IsEmpty())
        return false;
    // The item is filled only after the file was read, so a failed read leaves the caller's item
    // untouched.
    item.bytes = bytes;
    item.extension = QFileInfo(path).suffix().toUpper();
    return true;
}

// File and camera fill the item before this returns. The scanner only starts here and answers
// false, so that RunCommand stores nothing yet; the command id goes along to say later whether to
// add or replace.
bool CQoImageShow::takeItem(int commandId, CQoBlobItem& item)
{
    switch (m_from) {
    case FromScanner: startScan(commandId); return false;
    case FromCamera: {
        CCapVideoDlg dialog(&item, m_mode, this);
        return dialog.exec() == QDialog::Accepted && hasData(item);
    }
    default: return readItem(item);
    }
}

void CQoImageShow::putItem(int commandId, const CQoBlobItem& item)
{
    if (commandId == kAdd) {
        // A new picture goes behind the current one and becomes current: index 1 of 3 inserts at
        // 2, and index -1 inserts at 0. The bounds turn an index beyond the end into an append.
        const int at = qBound(0, m_index + 1, int(m_pictures->size()));
        m_pictures->insert(at, item);
        m_index = at;
    } else {
        (*m_pictures)[m_index] = item;
    }
}

void CQoImageShow::startScan(int commandId)
{
    // The operator's chosen scanner comes first, else the first one listed; value(0) gives an
    // empty string when the list is empty.
    QString device = CQoScan::ChosenDevice();
    if (device.isEmpty())
        device = CQoScan::ListDevices().value(0);
    if (device.isEmpty()) {
        QoShowMessage(QStringLiteral("没有找到扫描仪！"), QoMsgKind::Warning);
        return;
    }
    m_scanCommand = commandId;
    if (!m_scan->Acquire(device, m_scanSerial + 1))
        return;
    // The number moves on only once Acquire has agreed, so a refused start leaves the awaited
    // number as it was. From 4, the scan runs as 5 and scanFinished accepts 5; an answer arriving
    // before this line would be dropped.
    ++m_scanSerial;
}

void CQoImageShow::scanFinished(int serial, const QString& error)
{
    // A scan the viewer stopped waiting for (it was hidden or closed meanwhile) is dropped.
    if (serial != m_scanSerial || !isVisible()) {
        m_scan->TakeResult();
        return;
    }
    if (!error.isEmpty()) {
        QoShowMessage(error, QoMsgKind::Warning);
        return;
    }
    // Goes through RunCommand so that the list and the right to edit are checked again, as both
    // may have changed during the scan.
    RunCommand(kScanned);
}

void CQoImageShow::chooseScanner()
{
    CQoScanSelectDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted && !dialog.Chosen().isEmpty())
        CQoScan::SetChosenDevice(dialog.Chosen());
}

void CQoImageShow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && IsCmdAvailable(kZoom)) {
        RunCommand(kZoom);
        event->accept();
        return;
    }
    QGroupBox::mouseDoubleClickEvent(event);
}

void CQoImageShow::zoom()
{
    // The zoom window never pages below 0, so a box showing nothing starts it at the first
    // picture.
    if (m_index < 0)
        m_index = 0;
    CQoImageShowDlg dialog(m_pictures, m_index, m_mode, m_editable, this);
    dialog.exec();
    // Index and mode belong to each viewer, unlike the list, and must be copied back before the
    // dialog is destroyed.
    m_index = dialog.Viewer()->CurrentIndex();
    m_mode = dialog.Viewer()->DisplayMode();
}

// The common end of commands that may alter what is shown. Buttons are updated after the list and
// index have settled, since their state is computed from both.
void CQoImageShow::changed()
{
    ShowCurrentPicture();
    UpdateViewerButtons();
    setFocus();
}

// Decides both which items the context menu gets and whether RunCommand acts. A missing list
// counts as 0 pictures, so paging forward is refused there too.
bool CQoImageShow::IsCmdAvailable(int commandId)
{
    const int count = m_pictures ? int(m_pictures->size()) : 0;
    switch (commandId) {
    case kAdd: return m_editable && m_pictures;
    case kReplace:
    case kDelete: return m_editable && inList();
    case kPrevious: return m_index > MinimumIndex();
    case kNext: return m_index < count - 1;
    case kStretch:
    case kProportion: return HasCurrentPicture();
    case kSaveAs: return HasCurrentPicture() && !m_pictures->at(m_index).extension.isEmpty();
    case kZoom: return !m_inZoomWindow && m_pictures;
    case kFromFile:
    case kFromScanner:
    case kFromCamera: return !m_inZoomWindow;
    case kChooseScanner:
    case kCollectPdf:
    case kRefresh: return true;
    case kScanned: return m_editable && m_pictures;
    case kPrint: return HasCurrentPicture();
    default: return false;
    }
}

// False means only that the id is not one of the viewer's. A known command answers true even when
// the viewer is hidden, the command is unavailable or the operator cancels. A new command needs an
// entry in both switches here and in IsCmdAvailable.
bool CQoImageShow::RunCommand(int commandId)
{
    switch (commandId) {
    case kAdd:
    case kReplace:
    case kDelete:
    case kPrevious:
    case kNext:
    case kStretch:
    case kProportion:
    case kSaveAs:
    case kZoom:
    case kChooseScanner:
    case kFromFile:
    case kFromScanner:
    case kFromCamera:
    case kCollectPdf:
    case kScanned:
    case kPrint:
    case kRefresh: break;
    default: return false;
    }
    if (!isVisible())
        return true;
    if (!IsCmdAvailable(commandId)) {
        if (commandId == kPrevious || commandId == kNext)
            QApplication::beep();
        return true;
    }
    switch (commandId) {
    case kAdd:
    case kReplace: {
        CQoBlobItem item;
        // The extension for camera and scanner pictures; readItem overwrites it with that of the
        // file.
        item.extension = QStringLiteral("BMP");
        if (!takeItem(commandId, item))
            return true;
        putItem(commandId, item);
        break;
    }
    case kScanned: {
        CQoBlobItem item;
        item.extension = QStringLiteral("BMP");
        item.bytes = CBlob(m_scan->TakeResult());
        // IsCmdAvailable does not check the index for a scan, so a replace is checked here: the
        // picture to be replaced may have gone while the scan ran.
        if (!hasData(item) || (m_scanCommand != kAdd && !inList()))
            return true;
        putItem(m_scanCommand, item);
        break;
    }
    case kDelete:
        m_pictures->removeAt(m_index);
        // The index stays, so the next picture moves into view; after deleting the last of 3,
        // index 2 becomes 1. When the list becomes empty the index is left alone and inList
        // answers false.
        if (!m_pictures->isEmpty() && m_index >= m_pictures->size())
            m_index = int(m_pictures->size()) - 1;
        break;
    case kPrevious: --m_index; break;
    case kNext: ++m_index; break;
    case kStretch: m_mode = 1; break;
    case kProportion: m_mode = 4; break;
    case kSaveAs: {
        const CQoBlobItem& item = m_pictures->at(m_index);
        const QString path = chooseFile(item.extension, false);
        if (!path.isEmpty())
            item.bytes.SaveToFile(path);
        break;
    }
    case kZoom: zoom(); break;
    case kChooseScanner: chooseScanner(); return true;
    // Choosing a source affects later adds and replaces, not the picture shown, so it returns
    // without changed().
    case kFromFile: m_from = FromFile; return true;
    case kFromScanner: m_from = FromScanner; return true;
    case kFromCamera: m_from = FromCamera; return true;
    case kCollectPdf:
        // Flips the lowest bit, 0 to 1 and back; the PDF window is made the first time it is on.
        m_docType ^= 1;
        CreatePdfWindow();
        break;
    case kPrint:
        if (imagePrinter())
            imagePrinter()(this, m_pictures->at(m_index), m_mode);
        return true;
    default: break;
    }
    changed();
    return true;
}

void CQoImageShow::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    const QRect area = DrawingRect();
    painter.fillRect(area, Qt::white);
    const QString text = PlaceholderText();
    // An empty text means that HasCurrentPicture held, so the index is valid here. When the
    // picture cannot be drawn, the placeholder is painted instead.
    if (text.isEmpty() && m_pictures->at(m_index).bytes.DrawPicture(&painter, area, m_mode))
        return;
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, text.isEmpty() ? QStringLiteral("图片") : text);
}

void CQoImageShow::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // The PDF window is not in a layout, so it has to follow the frame by hand.
    if (m_pdf)
        m_pdf->setGeometry(DrawingRect());
}

// Moving the number on makes the running scan's answer stale: if 5 is awaited, hiding makes it 6,
// and answer 5 is dropped even when the viewer is visible again by then.
void CQoImageShow::hideEvent(QHideEvent* event)
{
    // A scan still running when the viewer goes is no longer waited for.
    ++m_scanSerial;
    QGroupBox::hideEvent(event);
}

// Unavailable commands are left out rather than greyed. Each action carries its command id as
// data, which contextMenuEvent passes to RunCommand. The text after a tab is only displayed and
// sets up no key.
void CQoImageShow::FillContextMenu(QMenu* menu)
{
    const auto add = [&](int id, const QString& text, bool checked = false) {
        if (!IsCmdAvailable(id))
            return;
        QAction* action = menu->addAction(text);
        action->setData(id);
        if (checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    };
    add(kAdd, QStringLiteral("新增 ..."));
    add(kReplace, QStringLiteral("更换 ..."));
    add(kDelete, QStringLiteral("删除"));
    add(kPrevious, QStringLiteral("上一幅\tPaUp"));
    add(kNext, QStringLiteral("下一幅\tPaDown"));
    menu->addSeparator();
    add(kStretch, QStringLiteral("拉伸后充满整个图片框"), m_mode == 1);
    add(kProportion, QStringLiteral("保持原图长宽比例"), m_mode != 1);
    add(kZoom, QStringLiteral("放大图片 ..."));
    menu->addSeparator();
    add(kFromFile, QStringLiteral("拷贝得到图片"), m_from == FromFile);
    add(kFromScanner, QStringLiteral("扫描得到图片"), m_from == FromScanner);
    add(kFromCamera, QStringLiteral("拍摄得到图片"), m_from == FromCamera);
    add(kChooseScanner, QStringLiteral("选择扫描仪 ..."));
    add(kCollectPdf, QStringLiteral("采集PDF文档"), (m_docType & 1) != 0);
    menu->addSeparator();
    add(kSaveAs, QStringLiteral("图片另存为 ..."));
    add(kPrint, QStringLiteral("打印 ..."));
}

void CQoImageShow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    FillContextMenu(&menu);
    if (menu.isEmpty())
        return;
    // exec answers null when the menu is closed without a choice.
    if (QAction* chosen = menu.exec(event->globalPos()))
        RunCommand(chosen->data().toInt());
}

// ---------------------------------------------------------------------------------------------
// The zoom window

CQoImageShowDlg::CQoImageShowDlg(QList<CQoBlobItem>* pictures, int index, int displayMode, bool editable,
                                 QWidget* parent)
    : CQoDlg(880, parent)
    , m_viewer(new CQoImageShow(QString(), this))
{
    setWindowTitle(QStringLiteral("图片显示"));
    SetCtrlId(m_viewer, 1048);
    m_viewer->SetInZoomWindow(true);
    m_viewer->SetPictures(pictures);
    m_viewer->SetCurrentIndex(index);
    // Comes after the viewer's constructor has read the stored mode, so a mode of 1 or 4 wins over
    // it and any other value leaves it.
    m_viewer->SetDisplayMode(displayMode);
    m_viewer->SetEditable(editable);
    m_viewer->setMinimumSize(480, 360);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_viewer, 1);
    auto* buttons = new QHBoxLayout;
    // The dialog base sends each button's id as a command, which reaches the viewer.
    const auto button = [&](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        SetCtrlId(b, id);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(2023, QStringLiteral("<<"));
    button(2024, QStringLiteral(">>"));
    buttons->addStretch(1);
    button(2026, QStringLiteral("另存为外部文件"));
    lay->addLayout(buttons);
}

void CQoImageShowDlg::OnInitDialog()
{
    // The viewer is filled by direct calls because RunCommand does nothing until the viewer is
    // visible, and this runs before the dialog is first shown.
    CQoDlg::OnInitDialog();
    m_viewer->ShowCurrentPicture();
    m_viewer->UpdateViewerButtons();
}
