#pragma once

#include <QList>
#include <QPair>
#include <QString>

// An element of an interface XML file: its name without any namespace prefix, its own text and
// the elements under it in document order.
struct CStdXmlNode {
    QString name;
    QString text;
    QList<CStdXmlNode> children;

    // The first element under this one of the name; nullptr when there is none.
    const CStdXmlNode* Child(const QString& child) const;
    // The text of this element and of every element under it, in document order.
    QString AllText() const;
};

// The deepest nesting of elements a file may have; the interface files need a handful.
constexpr int kStdXmlMaxDepth = 256;

// Reads the whole file; its root element must be of the name given (without prefix; empty:
// any name). false with "载入“%s”失败" and where and why (a file too large, nested deeper
// than kStdXmlMaxDepth, cut short or no well-formed XML) or "找不到“%s”" (another root) in
// error. Namespaces are ignored, and external entities and DTDs are never loaded.
bool ReadStdXmlTree(const QString& path, const QString& root, CStdXmlNode& out, QString& error);

class QXmlStreamReader;
// The text of the element the reader has just started and of every element under it, read up
// to its end; false (the reader left where it stopped) when it nests deeper than
// kStdXmlMaxDepth or the file breaks off.
bool ReadStdXmlElementText(QXmlStreamReader& xml, QString& text);

// One element under the root with the elements under it as fields, each its name and all its
// text, in document order.
struct CStdXmlElement {
    QString name;
    QList<QPair<QString, QString>> fields;

    bool Has(const QString& field) const;
    // The trimmed text of the first field of the name; empty when there is none.
    QString Field(const QString& field) const;
};

// The elements under the root of the file, as ReadStdXmlTree reads it.
bool ReadStdXmlFile(const QString& path, const QString& root, QList<CStdXmlElement>& out, QString& error);
