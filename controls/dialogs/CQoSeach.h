#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class QTreeWidget;

// A character that a tree or a list takes into its typed search: letters and digits of
// ASCII and any character beyond it (Chinese ones among them).
bool IsTypedSearchChar(QChar ch);

// The small floating box that shows what the operator typed into a tree or a list to find
// a row. For a list control (see SetAsListControl) it also filters the rows: the first
// typed character caches every row, each change rebuilds the list from the cache with the
// rows that contain the text, and an empty text brings every row back.
class CQoSeach {
public:
    CQoSeach();
    ~CQoSeach();
    CQoSeach(const CQoSeach&) = delete;
    CQoSeach& operator=(const CQoSeach&) = delete;

    // Creates the hidden box for the owner (a tree, a list or a view) with an empty text.
    bool CreateBox(QWidget* owner);

    // Shows the text ("  <没有找到>" behind it when found is 0) at the owner's top-left
    // corner, or hides the box for an empty text; filters a list owner.
    void Show(const QString& text, int found);

    // Forgets the cached rows.
    void ClearCache();

    QWidget* Box() const { return m_box; }
    QString Text() const { return m_text; }
    int Found() const { return m_found; }
    // The text as the box shows it.
    QString ShownText() const;
    int CachedRowCount() const { return int(m_rows.size()); }

private:
    void cacheRows(QTreeWidget* list);
    void filterRows(QTreeWidget* list, const QString& text);

    QPointer<QWidget> m_box;
    QPointer<QWidget> m_owner;
    QString m_text;
    int m_found = 1;
    QList<QStringList> m_rows;
    QList<int> m_images;
    QList<int> m_checks;
};
