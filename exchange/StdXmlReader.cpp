/*
 * Parses an interface XML file either into a tree of elements or into a flat list of records.
 * ReadStdXmlTree checks the size, builds the tree in a local node and reads on to the end of the
 * document, handing the tree over once nothing has failed. ReadStdXmlFile runs through it and
 * flattens the result, while ReadStdXmlElementText serves callers that drive a stream reader
 * themselves. Both reading loops count nesting instead of recursing, so the depth bound holds
 * before a deep file can exhaust the stack.
 */
#include "exchange/StdXmlReader.h"

#include "exchange/ImportChecks.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// The local part of a qualified name: "user:部门档案" is "部门档案".
QString localName(QStringView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(u':');
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// Reads the element just started, with everything under it, without recursion: a file nested
// deeper than the bound is refused rather than followed down. false when it is.
bool readNode(QXmlStreamReader& xml, CStdXmlNode& top)
{
    top.name = localName(xml.qualifiedName());
    // The path from top to the element being read. The pointers stay valid because a children list
    // grows only while its owner is last here, when the earlier children have been closed and
    // taken off.
    QList<CStdXmlNode*> open {&top};
    while (!xml.atEnd() && !open.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // top counts as the first level, so an element at level 256 is still taken and one at
            // level 257 is refused.
            if (open.size() >= kStdXmlMaxDepth)
                return false;
            CStdXmlNode* parent = open.last();
            parent->children.append(CStdXmlNode());
            CStdXmlNode* child = &parent->children.last();
            child->name = localName(xml.qualifiedName());
            open << child;
        } else if (xml.isCharacters()) {
            // Text comes in pieces when child elements interrupt it; the pieces are joined, and
            // the line breaks and indentation between children are kept too.
            open.last()->text += xml.text();
        } else if (xml.isEndElement()) {
            open.removeLast();
        }
    }
    // Also reached when the reader stopped at an error; the caller has to ask hasError().
    return true;
}

// Where and why the reader stopped, in the operator's words.
QString xmlFault(const QXmlStreamReader& xml)
{
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        return QStringLiteral("文件在第%1行第%2列处不完整").arg(xml.lineNumber()).arg(xml.columnNumber());
    return QStringLiteral("第%1行第%2列有错误：%3").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(xml.errorString());
}

} // namespace

bool ReadStdXmlElementText(QXmlStreamReader& xml, QString& text)
{
    text.clear();
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        // The bound counts from the started element, not from the root. For <a>x<b>y</b>z</a>
        // depth runs 1, 2, 1, 0 and the text is "xyz".
        if (xml.isStartElement() && ++depth > kStdXmlMaxDepth)
            return false;
        if (xml.isEndElement())
            --depth;
        else if (xml.isCharacters())
            text += xml.text();
    }
    return depth == 0 && !xml.hasError();
}

const CStdXmlNode* CStdXmlNode::Child(const QString& child) const
{
    for (const CStdXmlNode& c : children) {
        if (c.name == child)
            return &c;
    }
    return nullptr;
}

QString CStdXmlNode::AllText() const
{
    QString all = text;
    for (const CStdXmlNode& c : children)
        all += c.AllText();
    return all;
}

bool ReadStdXmlTree(const QString& path, const QString& root, CStdXmlNode& out, QString& error)
{
    out = CStdXmlNode();
    const QString failed = QStringLiteral("载入“%1”失败").arg(QDir::toNativeSeparators(path));
    QString tooLarge;
    // Checked before opening, so an oversized file is not parsed at all.
    if (!CheckImportFileSize(path, &tooLarge)) {
        error = failed + QStringLiteral("：") + tooLarge;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = failed;
        return false;
    }
    QXmlStreamReader xml(&file);
    // Prefixes other programs leave undeclared are no reason to refuse a file.
    xml.setNamespaceProcessing(false);
    if (!xml.readNextStartElement()) {
        error = failed + (xml.hasError() ? QStringLiteral("：") + xmlFault(xml) : QString());
        return false;
    }
    CStdXmlNode read;
    if (!readNode(xml, read)) {
        error = failed + QStringLiteral("：第%1行的元素嵌套超过%2层").arg(xml.lineNumber()).arg(kStdXmlMaxDepth);
        return false;
    }
    // A file cut short is refused whole: nothing of it is imported.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // Faults inside the tree surface here as well, since readNode returns true on them, and so
    // does stray content after the root's end.
    if (xml.hasError()) {
        error = failed + QStringLiteral("：") + xmlFault(xml);
        return false;
    }
    if (!root.isEmpty() && read.name != root) {
        error = QStringLiteral("找不到“%1”").arg(root);
        return false;
    }
    out = read;
    return true;
}

bool CStdXmlElement::Has(const QString& field) const
{
    for (const auto& pair : fields) {
        if (pair.first == field)
            return true;
    }
    return false;
}

// An empty result does not tell a missing field from a blank one; Has does.
QString CStdXmlElement::Field(const QString& field) const
{
    for (const auto& pair : fields) {
        if (pair.first == field)
            return pair.second.trimmed();
    }
    return QString();
}

bool ReadStdXmlFile(const QString& path, const QString& root, QList<CStdXmlElement>& out, QString& error)
{
    out.clear();
    CStdXmlNode tree;
    if (!ReadStdXmlTree(path, root, tree, error))
        return false;
    // Two levels survive: deeper text is folded into its field, and text standing directly in the
    // element is dropped. Repeated fields are kept, so with <a>1</a><a>2</a> Field("a") gives "1".
    for (const CStdXmlNode& node : std::as_const(tree.children)) {
        CStdXmlElement element {node.name, {}};
        for (const CStdXmlNode& field : node.children)
            element.fields << qMakePair(field.name, field.AllText());
        out << element;
    }
    return true;
}
