#include "exchange/StdXmlReader.h"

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

// Reads the element just started, with everything under it.
void readNode(QXmlStreamReader& xml, CStdXmlNode& node)
{
    node.name = localName(xml.qualifiedName());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            node.children.append(CStdXmlNode());
            readNode(xml, node.children.last());
        } else if (xml.isCharacters()) {
            node.text += xml.text();
        } else if (xml.isEndElement()) {
            return;
        }
    }
}

} // namespace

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = failed;
        return false;
    }
    QXmlStreamReader xml(&file);
    // Prefixes other programs leave undeclared are no reason to refuse a file.
    xml.setNamespaceProcessing(false);
    if (!xml.readNextStartElement()) {
        error = failed;
        return false;
    }
    CStdXmlNode read;
    readNode(xml, read);
    // A file cut short is refused whole: nothing of it is imported.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    if (xml.hasError()) {
        error = failed;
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
    for (const CStdXmlNode& node : std::as_const(tree.children)) {
        CStdXmlElement element {node.name, {}};
        for (const CStdXmlNode& field : node.children)
            element.fields << qMakePair(field.name, field.AllText());
        out << element;
    }
    return true;
}
