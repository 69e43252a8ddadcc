/*
 * Keeps a document template in memory as a directory row with three child lists, and moves those
 * lists to and from the database. The title and the packed flags share one text value, so changing
 * either one rebuilds the text around the other. Loading and saving of the lists run through two
 * shared helpers that use the record's connection and flag, so both must be set beforehand.
 */
#include "documents/FormList.h"

#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

int CQoFormListTable::GetColumns(CQoDbColArray& columns) const
{
    AddKeyColumns(columns);
    columns << Col::Text(QStringLiteral("sFna"), QStringLiteral("文档名称"), 200)
                   .Default(QString())
                   .Pos(CQoFormList::ColTitle)
            << Col::Int(QStringLiteral("nOpen"), QStringLiteral("是用户自定义文档吗")).Pos(CQoFormList::ColOpen)
            << Col::Int(QStringLiteral("nTopNum"), QStringLiteral("栏头行数")).Pos(CQoFormList::ColTopNum);
    return int(columns.size());
}

QString CQoFormListTable::GetCaption(int) const
{
    return QStringLiteral("文档目录");
}

QString CQoFormListTable::GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const
{
    if (column.field == QStringLiteral("sFna"))
        return QStringLiteral("10000×栏冻结模式＋100×冻结栏数＋2×套打标题吗＋打印输出时单页求和吗\t标题");
    return CQoFormTable::GetColumnUseText(db, nTab, column);
}

CQoFormList::CQoFormList() : CQoForm(QoTableClassOf<CQoFormListTable>()) { }

CQoFormList::CQoFormList(CQodbs* db, int nFlag, int nForm) : CQoFormList()
{
    // Only the connection and the keys are set here; nothing is read until Reload or one of the
    // load methods is called.
    m_db = db;
    SetKeys(nFlag, nForm);
}

void CQoFormList::ResetTemplate()
{
    InitSchema();
    columns.clear();
    topWords.clear();
    headNotes.clear();
}

void CQoFormList::CopyTemplate(const CQoFormList& other)
{
    // Copy is handed only the record; the connection and the lists are members beside it and need
    // their own lines, as would any member added later.
    Copy(other);
    m_db = other.m_db;
    columns = other.columns;
    topWords = other.topWords;
    headNotes = other.headNotes;
}

bool CQoFormList::SameTemplate(const CQoFormList& other) const
{
    if (!IsEqual(other))
        return false;
    const auto same = [](const QList<CQords>& a, const QList<CQords>& b) {
        // The sizes are compared first, so lists of different length never reach the matching.
        return a.size() == b.size() && MatchRecordSets(a, b);
    };
    return same(PlainRows(columns), PlainRows(other.columns)) && same(PlainRows(topWords), PlainRows(other.topWords))
        && same(PlainRows(headNotes), PlainRows(other.headNotes));
}

void CQoFormList::SetKeys(int nFlag, int nForm)
{
    GetLong(ColFlag) = nFlag;
    GetLong(ColSecondKey) = nForm;
}

QString CQoFormList::GetName() const
{
    const QString text = GetStr(ColTitle);
    const qsizetype tab = text.indexOf(u'\t');
    return tab < 0 ? text : text.mid(tab + 1);
}

void CQoFormList::SetName(const QString& title)
{
    // The flags are read before the text is overwritten: "201\tOld" renamed to "New" becomes
    // "201\tNew". The title is inserted last, so a percent sign with a digit in it is not taken
    // for a place marker.
    const int packed = GetPackedFlags();
    GetStr(ColTitle) = packed != 0 ? QStringLiteral("%1\t%2").arg(packed).arg(title) : title;
}

int CQoFormList::GetPackedFlags() const
{
    const QString text = GetStr(ColTitle);
    const qsizetype tab = text.indexOf(u'\t');
    // Example: "10203\tTitle" gives 10203, which is freeze mode 1, 2 frozen columns, overlay-print
    // title and sums per page (10000 + 200 + 2 + 1).
    return tab < 0 ? 0 : StrToInt(text.left(tab));
}

void CQoFormList::SetPackedFlags(int value)
{
    const QString title = GetName();
    // A value of 0 drops the tab along with the number, so "201\tTitle" becomes "Title".
    GetStr(ColTitle) = value != 0 ? QStringLiteral("%1\t%2").arg(value).arg(title) : title;
}

int CQoFormList::Reload()
{
    return LoadByKeys(m_db, Flag(), FormNumber());
}

namespace {

template <class T>
int loadChildren(CQodbs* db, QList<T>& out, int nFlag, int number)
{
    T prototype;
    QList<CQords> rows;
    const int n = prototype.LoadRows(db, rows, nFlag, number);
    // The list is replaced whatever the count says, so its former content is gone even when a
    // negative count is returned.
    out = TypedRows<T>(rows);
    return n;
}

template <class T>
bool saveChildren(CQodbs* db, const QList<T>& list, int nFlag, int number)
{
    T writer;
    // Deleting first removes stored rows that are no longer in the list. Only a negative result
    // stops the save; 0 deleted rows is normal for a new template.
    if (writer.DeleteByKeys(db, nFlag, number) < 0)
        return false;
    QList<CQords> rows = PlainRows(list);
    return writer.SaveRowsForForm(db, rows, nFlag, number);
}

} // namespace

int CQoFormList::LoadColumns(int number)
{
    // 0 is a usable template number, so only a negative one stands for the record's own.
    return loadChildren(m_db, columns, Flag(), number < 0 ? FormNumber() : number);
}

int CQoFormList::LoadTopWords(int number)
{
    return loadChildren(m_db, topWords, Flag(), number < 0 ? FormNumber() : number);
}

int CQoFormList::LoadHeadNotes(int number)
{
    return loadChildren(m_db, headNotes, Flag(), number < 0 ? FormNumber() : number);
}

bool CQoFormList::SaveColumns(int number)
{
    return saveChildren(m_db, columns, Flag(), number < 0 ? FormNumber() : number);
}

bool CQoFormList::SaveTopWords(int number)
{
    return saveChildren(m_db, topWords, Flag(), number < 0 ? FormNumber() : number);
}

bool CQoFormList::SaveHeadNotes(int number)
{
    return saveChildren(m_db, headNotes, Flag(), number < 0 ? FormNumber() : number);
}

int CQoFormList::HeadNoteRowCount(int side) const
{
    int rows = 0;
    for (const CQoFormHeadNote& field : headNotes) {
        // Rows count from 0 and gaps are included: fields in rows 0 and 2 give 3.
        if (field.IsTail() == side)
            rows = qMax(rows, field.Row() + 1);
    }
    return rows;
}

int CQoFormList::NextFieldPosition(const CQoFormHeadNote& field) const
{
    int next = 100;
    for (const CQoFormHeadNote& other : headNotes) {
        // The strict comparison leaves out the field itself and others at the same position. With
        // positions 10, 40 and 70 in a row, 10 ends at 40 and 70 ends at 100, in whatever order
        // the list holds them.
        if (other.IsTail() == field.IsTail() && other.Row() == field.Row() && other.Position() > field.Position())
            next = qMin(next, other.Position());
    }
    return next;
}
