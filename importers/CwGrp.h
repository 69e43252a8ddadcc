#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CQodbs;

// One account set of another package found by a probe: the package, the unit, and the years
// with the file (or database) holding each. Files and Years run in parallel; a file stands
// once for each year it holds.
class CCwGrp {
public:
    CCwGrp() = default;
    // A copy takes the set, not the connection or the sets found with it.
    CCwGrp(const CCwGrp& other) { Assign(other); }
    CCwGrp& operator=(const CCwGrp& other)
    {
        Assign(other);
        return *this;
    }
    virtual ~CCwGrp() = default;

    // Copies the index, the five texts, Files and Years; Connection and FoundSets stay.
    void Assign(const CCwGrp& other);
    void Reset();

    // Adds the set to a list of found sets: files of one unit (names compared without case,
    // after CleanUnitName) that hold other years join the unit's set; a set sharing a year
    // with it stays apart, named after the unit, "_" and its first file's title. A set
    // without years is not added.
    void MergeIntoList(QList<CCwGrp>& list) const;

    // The texts of the set's row in the list of found sets: the first file, with "…" when a
    // second, different file follows; the years joined by "、".
    QString FilesText() const;
    QString YearsText() const;

    // The year, read from file, joins the set's years.
    void AddYear(const QString& file, int year);
    // The file (or database) the year is read from; "" for a year the set does not hold.
    QString FileOfYear(int year) const;

    int SourceIndex = 0;
    QString SourceName;
    QString UnitCode;
    QString SetCode;
    QString UnitName;
    QString Qualifier;
    QStringList Files;
    QList<int> Years;
    CQodbs* Connection = nullptr;  // the dialog's source connection, not owned
    QList<CCwGrp> FoundSets;
};

// The name a set found on a server takes beside the sets found already: a name some set has
// already (case ignored) grows by "1", and the later sets are compared with the longer name.
QString UniqueSetName(const QList<CCwGrp>& sets, QString name);

// The unit name without the characters a folder name cannot hold (line breaks, tab, \ / : " ? > < | *).
QString CleanUnitName(const QString& name);

// Cuts the text at every ch into parts (the part after the last one always, even empty; an
// empty text gives one empty part); the number of parts.
int SplitAtChar(const QString& text, QChar ch, QStringList& parts);
