/*
 * Wraps a QList of QSize in an array interface with int indexes, where Add makes elements and the
 * index methods reach existing ones.
 */
#pragma once

#include <QList>
#include <QSize>

// An array of sizes (width, height) held by value; copies copy every element.
class CSizeArray {
public:
    CSizeArray() = default;
    CSizeArray(const CSizeArray& other) = default;
    CSizeArray& operator=(const CSizeArray& other) = default;
    virtual ~CSizeArray();

    int GetSize() const { return int(m_sizes.size()); }
    // index must lie between 0 and GetSize() - 1.
    QSize GetAt(int index) const { return m_sizes.at(index); }
    void SetAt(int index, const QSize& size) { m_sizes[index] = size; }
    QSize& operator[](int index) { return m_sizes[index]; }
    // Returns the new element's index, 0 for the first.
    int Add(const QSize& size)
    {
        m_sizes.append(size);
        return int(m_sizes.size()) - 1;
    }
    void RemoveAll() { m_sizes.clear(); }

private:
    QList<QSize> m_sizes;
};
