/*
 * Holds one account set found by a probe and merges such sets into a list. Files and Years are
 * parallel lists, so whatever adds to one must add to the other. The text helpers build the row
 * shown for a set and clean its unit name.
 */
#include "importers/CwGrp.h"

#include "foundation/util/PathText.h"

void CCwGrp::Assign(const CCwGrp& other)
{
    if (&other == this)
        return;
    SourceIndex = other.SourceIndex;
    SourceName = other.SourceName;
    UnitCode = other.UnitCode;
    SetCode = other.SetCode;
    UnitName = other.UnitName;
    Qualifier = other.Qualifier;
    Files = other.Files;
    Years = other.Years;
}

void CCwGrp::Reset()
{
    // A fresh object empties just what Assign copies, so Connection and FoundSets outlast a reset.
    Assign(CCwGrp());
}

void CCwGrp::AddYear(const QString& file, int year)
{
    Files << file;
    Years << year;
}

QString CCwGrp::FileOfYear(int year) const
{
    // A year not held gives index -1, for which value() returns an empty string.
    return Files.value(int(Years.indexOf(year)));
}

QString UniqueSetName(const QList<CCwGrp>& sets, QString name)
{
    for (const CCwGrp& set : sets) {
        // With sets A and A1 in the list, the name A grows to A1 and then to A11.
        if (set.UnitName.compare(name, Qt::CaseInsensitive) == 0)
            name += u'1';
    }
    return name;
}

void CCwGrp::MergeIntoList(QList<CCwGrp>& list) const
{
    if (Years.isEmpty())
        return;
    CCwGrp copy(*this);
    copy.UnitName = CleanUnitName(UnitName);
    for (CCwGrp& entry : list) {
        if (entry.UnitName.compare(copy.UnitName, Qt::CaseInsensitive) != 0)
            continue;
        bool shared = false;
        for (int year : std::as_const(copy.Years))
            shared = shared || entry.Years.contains(year);
        // An entry with 2001 and 2002 takes in a set of 2003 and keeps its own name and codes; a
        // set of 2002 shares a year and goes on to be renamed.
        if (!shared) {
            entry.Files += copy.Files;
            entry.Years += copy.Years;
            return;
        }
        copy.UnitName += u'_' + GetFileNameOfPath(copy.Files.value(0), false);
        // Only the first entry of the same name is tried.
        break;
    }
    list.append(copy);
}

QString CCwGrp::FilesText() const
{
    QString text = Files.value(0);
    if (Files.size() > 1 && Files[1] != Files[0])
        text += QStringLiteral("…");
    return text;
}

QString CCwGrp::YearsText() const
{
    QStringList parts;
    for (int year : Years)
        parts << QString::number(year);
    return parts.join(QStringLiteral("、"));
}

QString CleanUnitName(const QString& name)
{
    static const QString removed = QStringLiteral("\n\r\t\\/:\"?><|*");
    QString out;
    for (const QChar c : name) {
        // Characters are dropped, not replaced: "A/B*" becomes "AB".
        if (!removed.contains(c))
            out += c;
    }
    return out;
}

int SplitAtChar(const QString& text, QChar ch, QStringList& parts)
{
    parts = text.split(ch);
    return int(parts.size());
}
