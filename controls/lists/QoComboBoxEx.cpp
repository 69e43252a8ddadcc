/*
 * Keeps image numbers, overlay and indent in item data roles beside the icon Qt draws. The numbers
 * outlast the icons, so SetImageList can work out the icon of a present entry again from its
 * stored number.
 */
#include "controls/lists/QoComboBoxEx.h"

#include "controls/lists/ResourceIcons.h"

namespace {
constexpr int kImageRole = Qt::UserRole + 40;
constexpr int kSelectedImageRole = Qt::UserRole + 41;
constexpr int kIndentRole = Qt::UserRole + 42;
constexpr int kOverlayRole = Qt::UserRole + 43;
// One indent level is this many blanks before the text.
constexpr int kIndentBlanks = 2;
} // namespace

CQoComboBoxEx::CQoComboBoxEx(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(16, 16));
}

void CQoComboBoxEx::SetImageList(const QList<QIcon>& images)
{
    m_images = images;
    for (int i = 0; i < count(); ++i) {
        const int image = ItemImage(i);
        // A number beyond the new list shows no icon but stays stored, so a longer list set later
        // brings the image back.
        setItemIcon(i, image >= 0 && image < m_images.size() ? m_images[image] : QIcon());
    }
}

int CQoComboBoxEx::InsertItem(int index, const QString& text, int image, int selectedImage, int overlay, int indent)
{
    if (index < 0 || index > count())
        index = count();
    // The indent becomes part of the entry text, two blanks a level: level 2 puts four blanks in
    // front. A search by text has to allow for them.
    const QString shown = indent > 0 ? QString(indent * kIndentBlanks, QLatin1Char(' ')) + text : text;
    insertItem(index, image >= 0 && image < m_images.size() ? m_images[image] : QIcon(), shown);
    if (image >= 0)
        setItemData(index, image, kImageRole);
    if (selectedImage >= 0 || image >= 0)
        setItemData(index, selectedImage >= 0 ? selectedImage : image, kSelectedImageRole);
    if (overlay >= 0)
        setItemData(index, overlay, kOverlayRole);
    if (indent >= 0)
        setItemData(index, indent, kIndentRole);
    return index;
}

int CQoComboBoxEx::AddItem(const QString& text, int image, int selectedImage, int overlay, int indent)
{
    return InsertItem(count(), text, image, selectedImage, overlay, indent);
}

int CQoComboBoxEx::ItemImage(int index) const
{
    const QVariant v = itemData(index, kImageRole);
    // A missing number must not pass through toInt, which would give 0, the first image.
    return v.isValid() ? v.toInt() : -1;
}

int CQoComboBoxEx::ItemIndent(int index) const
{
    return itemData(index, kIndentRole).toInt();
}

void LoadIconImageList(CQoComboBoxEx* combo, const QList<unsigned>& iconIds)
{
    QList<QIcon> images;
    for (unsigned id : iconIds)
        images << QoResourceIcon(id);
    combo->SetImageList(images);
}
