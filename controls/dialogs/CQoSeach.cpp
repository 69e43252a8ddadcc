/*
 * Shows the typed search text in a floating window and, when the owner is a list control, narrows
 * the list to the matching rows. CreateBox has to run first, because Show returns at once without
 * a box. Show hands the text to the box, places it, then copies the list's rows into three
 * parallel lists and rebuilds the list from them. Box and owner are held by QPointer, so a widget
 * destroyed elsewhere reads as null here.
 */
#include "controls/dialogs/CQoSeach.h"

#include "controls/app/ListControlHelpers.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/PinyinInitials.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr int kMargin = 6;
constexpr int kMinTextWidth = 60;
constexpr int kPictureSize = 16;
const QString kNotFound = QStringLiteral("  <没有找到>");

// The box window: a picture, the text and a double 3D frame; it can be dragged around.
class SearchBox : public QWidget {
public:
    // The flags and the attribute below let the box appear without being activated, so key input
    // stays with the window that had it.
    explicit SearchBox(QWidget* owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setCursor(Qt::SizeAllCursor);
        m_picture = style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(kPictureSize, kPictureSize);
        resize(boxWidth(0), boxHeight());
    }

    // With a font height of 20 the box is 12 + 20 - 1 = 31 high; a font lower than the picture
    // leaves it at 27.
    int boxHeight() const { return 2 * kMargin + qMax(kPictureSize, fontMetrics().height()) - 1; }
    int boxWidth(int textWidth) const { return kPictureSize + 2 * kMargin + qMax(kMinTextWidth, textWidth) - 1; }

    QString shown;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QRect outer = rect().adjusted(0, 0, -1, -1);
        drawFrame(p, outer, QColor(192, 192, 192), Qt::black);
        drawFrame(p, outer.adjusted(1, 1, -1, -1), Qt::white, QColor(144, 144, 144));
        p.drawPixmap(kMargin, (height() - kPictureSize) / 2, m_picture);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(kMargin + kPictureSize, 0, width() - kMargin - kPictureSize, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The drag keeps the offset from the window's corner to the cursor, so the grabbed point
        // stays under the cursor while moving.
        if (e->button() == Qt::LeftButton)
            m_dragFrom = e->globalPosition().toPoint() - pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            move(e->globalPosition().toPoint() - m_dragFrom);
    }

private:
    static void drawFrame(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
    {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }

    QPixmap m_picture;
    QPoint m_dragFrom;
};

} // namespace

CQoSeach::CQoSeach() = default;

CQoSeach::~CQoSeach()
{
    delete m_box.data();
}

bool CQoSeach::CreateBox(QWidget* owner)
{
    if (!owner)
        return false;
    delete m_box.data();
    m_owner = owner;
    m_text.clear();
    m_found = 1;
    m_box = new SearchBox(owner);
    return true;
}

QString CQoSeach::ShownText() const
{
    return m_found ? m_text : m_text + kNotFound;
}

void CQoSeach::Show(const QString& text, int found)
{
    auto* box = static_cast<SearchBox*>(m_box.data());
    if (!box)
        return;
    // The box gets the suffix, m_text stays bare; the width is measured with the suffix included.
    box->shown = found ? text : text + kNotFound;
    box->resize(box->boxWidth(box->fontMetrics().horizontalAdvance(box->shown)), box->boxHeight());
    m_text = text;
    m_found = found;

    // The box is placed only when it was hidden, so one that was dragged away keeps its place
    // while typing goes on.
    if (text.isEmpty()) {
        box->hide();
    } else if (!box->isVisible() && m_owner) {
        const auto* area = qobject_cast<QAbstractScrollArea*>(m_owner.data());
        const QWidget* client = area ? area->viewport() : m_owner.data();
        box->move(client->mapToGlobal(QPoint(0, 0)));
        box->show();
        box->raise();
    }
    box->update();

    if (!IsListControl(m_owner))
        return;
    auto* list = static_cast<QTreeWidget*>(m_owner.data());
    if (!text.isEmpty()) {
        // Only the first text fills the cache. Later the list holds just the matches, and caching
        // it again would lose the other rows.
        if (m_rows.isEmpty())
            cacheRows(list);
        filterRows(list, text);
    } else if (!m_rows.isEmpty()) {
        // An empty text keeps every row, so the list is whole again before the cache goes.
        filterRows(list, text);
        ClearCache();
    }
    if (list->topLevelItemCount() > 0 && GetListFirstSelected(list) < 0) {
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
    }
}

void CQoSeach::ClearCache()
{
    m_rows.clear();
    m_images.clear();
    m_checks.clear();
}

// Keeps texts, image and check state by row index; -1 marks a row without a check state. Filtering
// deletes the items and makes new ones, so pointers to them do not survive it.
void CQoSeach::cacheRows(QTreeWidget* list)
{
    ClearCache();
    const int columns = list->columnCount();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList texts;
        for (int c = 0; c < columns; ++c)
            texts << item->text(c);
        m_rows << texts;
        m_images << GetListItemImage(item);
        const QVariant check = item->data(0, Qt::CheckStateRole);
        m_checks << (check.isValid() ? check.toInt() : -1);
    }
}

void CQoSeach::filterRows(QTreeWidget* list, const QString& text)
{
    // Letters alone are taken as the pinyin initials of the names.
    const bool initials = IsAllLetters(text);
    list->clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        bool keep = text.isEmpty();
        for (const QString& column : m_rows.at(i)) {
            if (keep)
                break;
            // Only the column is turned to upper case, so letters in the text must arrive in upper
            // case: "AB" finds "abc", "ab" does not.
            keep = (initials ? GetPinyinInitials(column) : column).toUpper().contains(text);
        }
        if (!keep)
            continue;
        const int row = AppendListRow(list, m_rows.at(i), m_images.at(i));
        if (row >= 0 && m_checks.at(i) >= 0)
            list->topLevelItem(row)->setCheckState(0, Qt::CheckState(m_checks.at(i)));
    }
}

bool IsTypedSearchChar(QChar ch)
{
    // Space, punctuation and control characters such as backspace (8) fail every range.
    const ushort u = ch.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u > 127;
}
