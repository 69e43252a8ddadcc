#include "controls/dialogs/QoImage.h"

#include "controls/app/CtrlIds.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>

namespace {

constexpr int kAdd = 43004;
constexpr int kReplace = 43006;
constexpr int kDelete = 43007;
constexpr int kPrevious = 43012;
constexpr int kNext = 43013;
constexpr int kStretch = 43048;
constexpr int kProportion = 43049;
constexpr int kSaveAs = 57604;
constexpr int kRefresh = 43075;

bool hasData(const CQoBlobItem& item)
{
    return !item.bytes.IsEmpty();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The picture table

int CQoImageTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("KNO"), QStringLiteral("对象代码"), 30).Key().Kind(QoKindCode).ListWidth(100).Pos(
                   CQoImage::ColCode)
            << Col::Int(QStringLiteral("RN"), QStringLiteral("图片序号")).ListWidth(40).Align(2).Pos(CQoImage::ColNumber)
            << Col::Text(QStringLiteral("EXT"), QStringLiteral("图片格式"), 10).ListWidth(80).Pos(CQoImage::ColExtension)
            << Col::Bytes(QStringLiteral("ChImage"), QStringLiteral("图片")).ListWidth(80).Pos(CQoImage::ColPicture);
    return int(columns.size());
}

QString CQoImageTable::GetCaption(int) const
{
    return QStringLiteral("图片");
}

CQoImage::CQoImage()
    : CQords(QoTableClassOf<CQoImageTable>())
{
}

CQoImage::CQoImage(const CQoTableClass& tableClass)
    : CQords(tableClass)
{
}

QString CQoImage::GetPictureWhere(const QString&, const QString& code) const
{
    return QStringLiteral("Where KNO=") + QuoteText(code);
}

int CQoImage::LoadPictures(CQodbs* db, const QString& unit, const QString& code, QList<CQoBlobItem>& out)
{
    out.clear();
    QList<CQords> rows;
    if (CQordsSql::Select(*this, db, 0, GetPictureWhere(unit, code) + QStringLiteral(" Order By RN"), &rows) < 0)
        return -1;
    ExtractBlobItems(*this, rows, out);
    return int(out.size());
}

int CQoImage::DeletePictures(CQodbs* db, const QString& unit, const QString& code)
{
    return CQordsSql::Delete(*this, db, 0, GetPictureWhere(unit, code));
}

bool CQoImage::SavePictures(CQodbs* db, const QString&, const QString& code, const QList<CQoBlobItem>& items)
{
    QList<CQords> rows;
    MakeBlobRecords(rows, items);
    for (CQords& row : rows)
        row.GetStr(ColCode) = code;
    return CQordsSql::InsertRecords(*this, db, 0, rows) == 1;
}

// ---------------------------------------------------------------------------------------------
// The viewer

CQoImageShow::CQoImageShow(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
    int mode = m_mode;
    if (CQoRegKey().ReadInt(GetAppRegPath(), QStringLiteral("ImageMode"), &mode) && (mode == 1 || mode == 4))
        m_mode = mode;
    setMinimumSize(120, 140);
}

CQoImageShow::~CQoImageShow()
{
    CQoRegKey().WriteInt(GetAppRegPath(), QStringLiteral("ImageMode"), m_mode);
}

bool CQoImageShow::inList() const
{
    return m_pictures && m_index >= 0 && m_index < m_pictures->size();
}

bool CQoImageShow::HasCurrentPicture() const
{
    return inList() && hasData(m_pictures->at(m_index));
}

QString CQoImageShow::PlaceholderText() const
{
    if (!HasCurrentPicture())
        return QStringLiteral("图片");
    const QString ext = m_pictures->at(m_index).extension;
    return IsPictureFileExt(ext) ? QString() : ext + QStringLiteral("文档");
}

void CQoImageShow::ShowCurrentPicture()
{
    update();
}

void CQoImageShow::UpdateViewerButtons()
{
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
    enable(2023, m_index > MinimumIndex());
    enable(2024, m_index < count - 1);
}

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
    const QString filter = GetAttachmentFileFilter(0);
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
    item.bytes = bytes;
    item.extension = QFileInfo(path).suffix().toUpper();
    return true;
}

void CQoImageShow::changed()
{
    ShowCurrentPicture();
    UpdateViewerButtons();
    setFocus();
}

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
    case kRefresh: return true;
    default: return false;
    }
}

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
    case kAdd: {
        CQoBlobItem item;
        item.extension = QStringLiteral("BMP");
        if (!readItem(item))
            return true;
        const int at = qBound(0, m_index + 1, int(m_pictures->size()));
        m_pictures->insert(at, item);
        m_index = at;
        break;
    }
    case kReplace: {
        CQoBlobItem item;
        if (!readItem(item))
            return true;
        (*m_pictures)[m_index] = item;
        break;
    }
    case kDelete:
        m_pictures->removeAt(m_index);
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
    default: break;
    }
    changed();
    return true;
}

void CQoImageShow::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    // Inside the frame, below its title.
    const QRect area = rect().adjusted(2, 9 + fontMetrics().height() / 2, -2, -2);
    painter.fillRect(area, Qt::white);
    const QString text = PlaceholderText();
    if (text.isEmpty() && m_pictures->at(m_index).bytes.DrawPicture(&painter, area, m_mode))
        return;
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, text.isEmpty() ? QStringLiteral("图片") : text);
}

void CQoImageShow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const auto add = [&](int id, const QString& text, bool checked = false) {
        if (!IsCmdAvailable(id))
            return;
        QAction* action = menu.addAction(text);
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
    add(kStretch, QStringLiteral("拉伸后充满整个图片框"), m_mode == 1);
    add(kProportion, QStringLiteral("保持原图长宽比例"), m_mode != 1);
    add(kSaveAs, QStringLiteral("图片另存为 ..."));
    if (menu.isEmpty())
        return;
    if (QAction* chosen = menu.exec(event->globalPos()))
        RunCommand(chosen->data().toInt());
}
