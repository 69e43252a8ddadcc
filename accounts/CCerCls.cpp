/*
 * Keeps the voucher classes and the letters they put in front of voucher numbers in step. The
 * table class describes the columns and the filter that finds a class's numbers in other tables,
 * while the record wraps the base SQL calls so that letters are upper case before a write and
 * after a read. Adding, modifying and deleting each run in one transaction: the row changes first,
 * the checks then count the changed table, voucher numbers are rewritten where needed, a log line
 * is written, and the commit comes last. Failures leave their text in the connection for the
 * caller to show.
 */
#include "accounts/CCerCls.h"

#include "documents/FormList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SqlDialect.h"
#include "foundation/util/WildcardPatterns.h"

#include <QHash>

namespace {

const QString kTable = QStringLiteral("CerCls");

// Works on the record in place. The reads and writes below all go through it, so later comparisons
// such as the one in FindInList can be plain and case-sensitive.
void upperLetters(CQords& record)
{
    QString& letters = record.GetStr(CCerCls::ColLetters);
    letters = letters.toUpper();
}

// Attaches the message to the code column, so the connection carries the field at fault as well as
// the text. The constant false lets a caller refuse and return in one statement.
bool refuseLetters(CQords& record, CQodbs* db, const QString& message)
{
    const CQoColumnError error = record.MakeKindError(0, message, QoKindCode);
    db->SetErrorText(error.text);
    db->SetErrorField(error.field);
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class answers

int CCerClsTable::GetColumns(CQoDbColArray& columns) const
{
    CQoList::GetColumns(columns);
    columns << Col::Text(QStringLiteral("CNO"), QStringLiteral("类别字"), 6)
                   .Key()
                   .Kind(QoKindCode)
                   .ListWidth(60)
                   .Pos(CCerCls::ColLetters)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("类别说明"), 60)
                   .Kind(QoKindName)
                   .ListWidth(150)
                   .Pos(CCerCls::ColName);
    // Two characters per side, cut out by position. Side 1 with kind 1 takes characters 2 and 3,
    // names the column XNO11 and lands on position 2 + 2 + 1 = 5, which is ColCreditMust. The
    // must-not column of a side therefore has to stay directly before its must-have column in the
    // enum.
    const QString sides = QStringLiteral("借方贷方凭证");
    for (int side = 0; side < 3; ++side) {
        for (int kind = 0; kind < 2; ++kind) {
            const QString caption = sides.mid(side * 2, 2) + u'必' + (kind ? u'有' : u'无') + QStringLiteral("科目");
            columns << Col::Text(QStringLiteral("XNO%1%2").arg(side).arg(kind), caption, 255)
                           .ListWidth(100)
                           .Pos(CCerCls::ColDebitNot + side * 2 + kind);
        }
    }
    columns << Col::Int(QStringLiteral("BK"), QStringLiteral("背景色")).Default(16777215).Pos(CCerCls::ColBackground);
    return int(columns.size());
}

QString CCerClsTable::GetCaption(int) const
{
    return QStringLiteral("凭证类别");
}

QString CCerClsTable::GetTerm(const QString& placeholder, int) const
{
    // Built once on first use; a placeholder that is not listed yields an empty string.
    static const QHash<QString, QString> words{
        {QStringLiteral("##code@"), QStringLiteral("类别字")}, {QStringLiteral("##rds@"), QStringLiteral("凭证类别")},
        {QStringLiteral("##father@"), QStringLiteral("上级")},  {QStringLiteral("##sub@"), QStringLiteral("下级")},
        {QStringLiteral("##name@"), QStringLiteral("说明")},    {QStringLiteral("##numna@"), QStringLiteral("个")},
        {QStringLiteral("##imf@"), QStringLiteral("账务资料")},
    };
    return words.value(placeholder);
}

int CCerClsTable::GetRightNo(int nTab, int op) const
{
    return op >= 11 && op <= 13 ? 11 : CQoList::GetRightNo(nTab, op);
}

QString CCerClsTable::GetCodeFilter(const CQords& self, int, const CQoTable& ref, const CFieldRalate& rel, bool,
                                    bool) const
{
    const QString letters = self.GetCode();
    const QString& field = rel.field;
    QString condition;
    if (ref.record.TableClass().ClassName() == QLatin1String("CAutDir")) {
        // References from this table are compared with the letters as a whole, since the length
        // rule for voucher numbers below does not apply to them.
        condition = field + u'=' + QuoteText(letters);
    } else {
        // Letters "A" ask for numbers like A with a trimmed length of 5, so A0001 matches and
        // AB0001, of length 6, does not. Empty letters add no LIKE part and leave only the length
        // of 4, which finds the plain numbers.
        condition = letters.isEmpty() ? QString() : MakeLikeCondition(field, letters);
        condition = CombineConditions(
            0, condition, QStringLiteral("\aLen\b(rtrim(%1))=%2").arg(field).arg(letters.size() + 4), 2);
    }
    return CombineConditions(1, condition, QString(), 2);
}

// ---------------------------------------------------------------------------------------------
// Record

CCerCls::CCerCls()
    : CQords(QoTableClassOf<CCerClsTable>())
{
    InitSchema();
}

CCerCls::CCerCls(const CQords& record)
    : CCerCls()
{
    Copy(record);
}

QString BuildVoucherClassWhere(const QString& letters)
{
    // Empty letters give no condition at all, which selects the whole table. Readers use that to
    // mean every class, but code that writes or deletes has to rule it out first.
    if (letters.isEmpty())
        return QString();
    return QStringLiteral("Where \aUpper\b(CNO)=\aUpper\b(") + QuoteText(letters) + u')';
}

QString BuildVoucherClassWhere(const QString& letters, QVariantList& values)
{
    if (letters.isEmpty())
        return QString();
    // The value is appended, so values must already hold those of any placeholders standing
    // earlier in the statement.
    values << letters;
    return QStringLiteral("Where \aUpper\b(CNO)=\aUpper\b(?)");
}

int CCerCls::Insert(CQodbs* db)
{
    upperLetters(*this);
    return CQordsSql::Insert(*this, db, 0);
}

int CCerCls::Update(CQodbs* db, const QString& where)
{
    upperLetters(*this);
    return CQordsSql::Update(*this, db, 0, where);
}

int CCerCls::Select(CQodbs* db, const QString& where, QList<CQords>* out)
{
    const int n = CQordsSql::Select(*this, db, 0, where, out);
    if (n > 0 && out) {
        // The fetched rows and this record are converted separately, because the list holds
        // records of its own.
        for (CQords& row : *out)
            upperLetters(row);
    }
    if (n > 0)
        upperLetters(*this);
    return n;
}

int CCerCls::SelectKept(CQodbs* db, const QString& where, const QVariantList& values)
{
    const int n = CQordsSql::SelectKept(*this, db, 0, where, values);
    if (n > 0)
        upperLetters(*this);
    return n;
}

int CCerCls::CountByLetters(CQodbs* db, const QString& letters)
{
    return db->CountRecords(kTable, QString(), BuildVoucherClassWhere(letters));
}

int CCerCls::LoadByLetters(const QString& letters, CQodbs* db, bool checkEmpty)
{
    if (!letters.isEmpty()) {
        // The letters travel as a value, so the statement text is the same for every class.
        QVariantList values;
        const QString where = BuildVoucherClassWhere(letters, values);
        return SelectKept(db, where, values);
    }
    InitSchema();
    if (!checkEmpty)
        return 0;
    // The count is turned round here: 0 classes answers 1, 3 classes answer 0, and a failed count
    // stays -1.
    const int n = CountByLetters(db, QString());
    return n < 0 ? -1 : n == 0 ? 1 : 0;
}

// On a match this record is overwritten with the found row, and without one it is left as it was.
// The comparison is exact, so letters must be passed in upper case.
bool CCerCls::FindInList(const QString& letters, const QList<CQords>& classes)
{
    for (const CQords& row : classes) {
        if (row.GetCode() == letters) {
            Copy(row);
            return true;
        }
    }
    return false;
}

bool CCerCls::ValidateClass(CQodbs* db)
{
    // In SQL LIKE an underscore stands for any one character, and GetCodeFilter builds such a
    // condition from the letters.
    if (GetCode().contains(u'_'))
        return refuseLetters(*this, db, QStringLiteral("类别字中不能含“%1”。").arg(QStringLiteral("_")));
    db->SetErrorText(QString());
    // The account lists are written with the SQL wildcards (pattern mode 1).
    constexpr int sqlWildcards = 1;
    const QStringList words{QStringLiteral("借方"), QStringLiteral("贷方"), QStringLiteral("凭证")};
    QStringList conflicts;
    for (int side = 0; side < 3; ++side) {
        // Empty parts have to be dropped: with "%" appended, an empty must-not entry would match
        // every must-have entry and report a conflict that is not there.
        const QStringList mustNot = GetStr(ColDebitNot + side * 2).split(u';', Qt::SkipEmptyParts);
        const QStringList must = GetStr(ColDebitMust + side * 2).split(u';', Qt::SkipEmptyParts);
        bool conflict = false;
        for (const QString& no : mustNot) {
            // Each must-not entry acts as a prefix. Must-not 10 becomes 10% and clashes with
            // must-have 1001, while must-not 1001 does not clash with must-have 10.
            for (const QString& yes : must)
                conflict = conflict || MatchPattern(no + u'%', yes, sqlWildcards, true);
        }
        if (conflict)
            conflicts << words.at(side);
    }
    if (conflicts.isEmpty())
        return true;
    db->SetErrorText(conflicts.join(QStringLiteral("、")) + QStringLiteral("必有必无科目之间存在交集！"));
    return false;
}

bool CCerCls::AddClass(CQodbs* db, QString* notice)
{
    CQoTransaction trans(db);
    if (!trans || Insert(db) != 1 || !ValidateClass(db))
        return false;
    // The new row is already in the table, so exactly 1 means the letters are unique and 2 means
    // another class has them.
    const int same = CountByLetters(db, GetCode());
    if (same < 0)
        return false;
    if (same != 1)
        return refuseLetters(*this, db, QStringLiteral("新增分类字和已有分类字重复"));
    const int all = CountByLetters(db, QString());
    if (all < 0)
        return false;
    // A total of 1 is the new class itself, so until now the vouchers had plain numbers. They take
    // the letters within this transaction, for example 0001 becoming A0001.
    const bool first = all == 1;
    if (first && !RenameVoucherClassLetters(QString(), GetCode(), db))
        return false;
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', QStringLiteral("新增分类字：%1").arg(GetCode())))
        return false;
    if (!trans.Commit())
        return false;
    if (notice)
        *notice = first ? QStringLiteral("这是第一个分类字，设置后，现有凭证的凭证号前将冠上此分类字") : QString();
    return true;
}

bool CCerCls::ModifyClass(const QString& oldLetters, CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans || Update(db, BuildVoucherClassWhere(oldLetters)) != 1 || !ValidateClass(db))
        return false;
    const int same = CountByLetters(db, GetCode());
    if (same < 0)
        return false;
    if (same != 1)
        return refuseLetters(*this, db, QStringLiteral("改后的分类字和已有分类字重复"));
    // Update has put the new letters in upper case by now. Voucher numbers are rewritten only when
    // the letters differ, so a change of description or account rules leaves them alone.
    const bool renamed = oldLetters != GetCode();
    if (renamed && !RenameVoucherClassLetters(oldLetters, GetCode(), db))
        return false;
    QString text = QStringLiteral("修改分类字：%1").arg(oldLetters);
    if (renamed)
        text += QStringLiteral(" --> %1").arg(GetCode());
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', text))
        return false;
    return trans.Commit();
}

bool CCerCls::DeleteClass(const QString& letters, CQodbs* db, QString* notice)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // An update of an empty condition would touch every class: empty letters name none.
    const QString where = BuildVoucherClassWhere(letters);
    if (where.isEmpty() || CQordsSql::Delete(*this, db, 0, where) < 0)
        return false;
    const int left = CountByLetters(db, QString());
    if (left < 0)
        return false;
    // The row was deleted by the parameter, so this record may hold other letters or none. The
    // steps below read them through GetCode.
    GetStr(ColLetters) = letters.toUpper();
    // With the last class gone the numbers lose their letters. While other classes remain nothing
    // is rewritten, and the deletion is refused if the check of the referring tables answers
    // anything but 0.
    if (left == 0) {
        if (!RenameVoucherClassLetters(GetCode(), QString(), db))
            return false;
    } else if (CheckCodeInTables(*this, db, 0) != 0) {
        return false;
    }
    if (!QoListClassOf(*this).WriteLog(db, 0, u'W', QStringLiteral("删除分类字：%1").arg(GetCode())))
        return false;
    if (!trans.Commit())
        return false;
    if (notice)
        *notice = left == 0 ? QStringLiteral("这是最后一个分类字，删除后，所有凭证号前将没有分类字") : QString();
    return true;
}

bool RenameVoucherClassLetters(const QString& oldLetters, const QString& newLetters, CQodbs* db)
{
    // Two blank records carry nothing but the letters. Either side may be empty: AddClass passes
    // empty old letters for the first class, DeleteClass empty new ones for the last.
    CCerCls fresh;
    fresh.GetStr(CCerCls::ColLetters) = newLetters;
    CCerCls previous;
    previous.GetStr(CCerCls::ColLetters) = oldLetters;
    return ReplaceCodePrefix(fresh, db, 0, previous, true);
}

bool CCerCls::UpdateReferences(CQodbs* target, CQodbs* source)
{
    QList<CQords> have;
    QList<CQords> give;
    if (Select(target, QString(), &have) < 0)
        return false;
    if (Select(source, QString(), &give) < 0) {
        // The caller reads the reason from the target, so a failure of the source connection is
        // copied over.
        target->SetErrorText(source->GetLastError());
        return false;
    }
    // One data file with classes and one without would mix numbers with and without letters, so
    // both such cases are refused. Two empty lists pass and copy nothing.
    if (have.isEmpty() && !give.isEmpty()) {
        target->SetErrorText(QStringLiteral("源账套中有凭证分类，目标账套中没有凭证分类"));
        return false;
    }
    if (!have.isEmpty() && give.isEmpty()) {
        target->SetErrorText(QStringLiteral("目标账套中有凭证分类，源账套中没有凭证分类"));
        return false;
    }
    for (const CQords& row : std::as_const(give)) {
        // A separate record does the search because FindInList overwrites the one it is called on.
        // Letters the target already has keep the target's description, rules and colour.
        CCerCls probe;
        if (probe.FindInList(row.GetCode(), have))
            continue;
        Copy(row);
        if (Insert(target) != 1)
            return false;
    }
    return true;
}

bool ResetVoucherNumberTemplates(CQodbs* db)
{
    CQoTransaction trans(db);
    if (!trans)
        return false;
    QList<int> flags{101, 121};
    // Base 105 adds 104, 105, 115 and 109, and base 125 adds 124, 125, 135 and 129, which makes
    // ten flags with the two above.
    for (int base : {105, 125})
        flags << base - 1 << base << base + 10 << base + 4;
    for (const int flag : std::as_const(flags)) {
        if (!DeleteFormTemplate(flag, -1, db))
            return false;
    }
    return trans.Commit();
}
