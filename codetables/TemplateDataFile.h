#pragma once

#include <QString>
#include <QStringList>

class CQodbs;
class CQoset;

// The operation tags of the connection that the template check knows: the account correction
// (every change passes) and the public or private change of a position.
inline constexpr char kQoCorrectionTag[] = "ExeComparePrj";
inline constexpr char kQoPublicStateTag[] = "ChangeHdoState";

// The mapping table of an account correction: pairs of a template code and the user's code
// that stands for it, and per pair a mark ("1" once the matching used it).
class CQoAccountMapping {
public:
    QStringList templateCodes;
    QStringList userCodes;
    QStringList marks;

    int Count() const { return int(templateCodes.size()); }
    void Append(const QString& templateCode, const QString& userCode, const QString& mark = QString())
    {
        templateCodes << templateCode;
        userCodes << userCode;
        marks << mark;
    }
    void RemoveAt(int index)
    {
        templateCodes.removeAt(index);
        userCodes.removeAt(index);
        marks.removeAt(index);
    }
    void Clear()
    {
        templateCodes.clear();
        userCodes.clear();
        marks.clear();
    }
};

// Opens the template data file name on tmpl with the connection facts of db (the open data
// file), of db's database kind unless another is given; read-only unless writable is set. A
// file that cannot be opened, or holds no identity and parameter tables, is refused: false
// with the reason as db's last error.
bool OpenTemplateDataFile(CQodbs& tmpl, CQodbs* db, const QString& name, int kind = -1, bool writable = false);

// Before the segment length of the record's level changes to length: a template row of the
// same code must keep its own segment length. 1 passes (also without a template), 0 refuses
// with the message in db.
int CheckTemplateLevelLength(const CQoset& record, CQodbs* db, int nTab, int length);
