#pragma once

#include <QComboBox>
#include <QIcon>
#include <QList>

// A combo box whose entries carry images of its own image list, indented by levels.
class CQoComboBoxEx : public QComboBox {
    Q_OBJECT
public:
    explicit CQoComboBoxEx(QWidget* parent = nullptr);

    // The images the entries refer to by index; replaces the images of present entries too.
    void SetImageList(const QList<QIcon>& images);
    const QList<QIcon>& ImageList() const { return m_images; }

    // Inserts an entry at index (the end when out of range) and returns its index. A negative
    // image, overlay or indent is left out; a negative selected image takes the image.
    int InsertItem(int index, const QString& text, int image = -1, int selectedImage = -1, int overlay = -1,
                   int indent = -1);
    int AddItem(const QString& text, int image = -1, int selectedImage = -1, int overlay = -1, int indent = -1);
    // The image index of an entry (-1 none) and its indent (0 none).
    int ItemImage(int index) const;
    int ItemIndent(int index) const;

private:
    QList<QIcon> m_images;
};

// Gives the combo a new image list of the program's icons with these ids, in this order.
void LoadIconImageList(CQoComboBoxEx* combo, const QList<unsigned>& iconIds);
