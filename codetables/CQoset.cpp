/*
 * Supplies the default behaviour of code tables: the class object answers what a table allows, and
 * the record builds conditions on its code and checks itself. Derived classes change a rule by
 * overriding an answer, which the record reaches through SetClass. Condition building is layered,
 * from a bare code condition to one combined with the unit condition. Refusals go through Refuse,
 * which leaves the message and field in the connection and returns 0, so a failing check can
 * return its result directly.
 */
#include "codetables/CQoset.h"
#include "codetables/QosetServices.h"

#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CharClass.h"
#include "foundation/util/PinyinInitials.h"

// ---------------------------------------------------------------------------------------------
// Class answers

CQosetClass::CQosetClass(const QString& className)
    : CQoList(className)
{
}

bool CQosetClass::IsUnitStrict(int) const { return false; }
int CQosetClass::NegativeIsEmpty(int) const { return -1; }
int CQosetClass::GetDefaultLevelLength(int, int) const { return 2; }
// Follows IsCodeLengthLocked, so a class that overrides that answer changes this one too.
bool CQosetClass::HasFixedLevelLength(int nTab) const { return IsCodeLengthLocked(nTab); }
bool CQosetClass::IsCodeLengthLocked(int) const { return false; }
int CQosetClass::CanGenerateCodes(int) const { return 1; }
int CQosetClass::GetCodeRestrictions(int) const { return 0; }
bool CQosetClass::HasMnemonic(int) const { return false; }
bool CQosetClass::HasOperatorRights(int) const { return false; }
// The answers build on each other: using units allows private rows for the table, and that in turn
// allows them for each row. Overriding the table's answer therefore also changes the default for a
// row.
bool CQosetClass::CanMakePrivate(int nTab) const { return UsesUnit(nTab); }
bool CQosetClass::CanMakeRowPrivate(CQodbs*, int nTab, const CQoset&) const { return CanMakePrivate(nTab); }
bool CQosetClass::CanMoveTo(CQodbs*, int, const CQoset&, const CQoset&) const { return true; }
bool CQosetClass::CheckUnitsCompatible(CQodbs*, int, const CQoset&, const CQoset&) const { return true; }
bool CQosetClass::AcceptsPosition(CQodbs*, int, const QString&, const QString&) const { return true; }

void CQosetClass::GetOrderChoices(CQodbs*, int, const QString&, const QString&, QStringList& captions,
                                  QStringList& orders) const
{
    // A scratch record is needed because field names are found by column kind on a record; the
    // order thus follows whatever the class calls its code column.
    CQords shape(*this);
    shape.InitSchema();
    captions = QStringList{QStringLiteral("按代码")};
    orders = QStringList{QStringLiteral("Order By ") + shape.GetFieldNameByKind(QoKindCode)};
}

QStringList CQosetClass::GetSearchColumns(int) const
{
    CQords shape(*this);
    shape.InitSchema();
    // A table without a name column offers no search column at all.
    return shape.GetNamePos() >= 0 ? QStringList{shape.GetFieldNameByKind(QoKindName)} : QStringList();
}
bool CQosetClass::ChecksSameName(CQodbs*, int) const { return true; }
bool CQosetClass::AssignsUnitOnAdd(int) const { return true; }
bool CQosetClass::CanAddPrivateChild(CQodbs*, int nTab, const CQoset&) const { return UsesHierarchy(nTab); }
bool CQosetClass::CanMakePublic(CQodbs*, int, const CQoset&, const CQoset&) const { return true; }
bool CQosetClass::CanParentInherit(CQodbs*, int, const CQoset&) const { return true; }
bool CQosetClass::HasBalances(int) const { return false; }
bool CQosetClass::GetImportCaptions(int, const CQoDbCol&, const QString&) const { return false; }

bool CQosetClass::CheckImportTarget(CQodbs* db, int nTab, CQoset& row, const CQoset*, const CQoset& target) const
{
    // Only the same code with a different name is a conflict. Code 10 named A against 10 named B
    // is refused, while 10 against 11 passes whatever the names are.
    if (row.GetCode() != target.GetCode() || row.GetName() == target.GetName())
        return true;
    // Refuse returns 0, so the comparison yields false after the message has been stored.
    return row.Refuse(db, nTab,
                      QStringLiteral("##code@“%1”在目标中的##name@“%2”与“%3”不同！")
                          .arg(row.GetCode(), target.GetName(), row.GetName())) != 0;
}
// The defaults of these hooks accept everything; a class overrides them to add its own checks or
// follow-up work.
bool CQosetClass::ValidateRecord(CQodbs*, int, CQoset&, const CQoset*) const { return true; }
bool CQosetClass::OnCodeChanged(CQodbs*, int, CQoset&, const CQoset&) const { return true; }
bool CQosetClass::NotifyChange(CQodbs*, int, CQoset&, int, const CQoset*) const { return true; }

// An added record asks as operation 0, a change as operation 1; once the modules agree, the
// template data file has the last word.
bool CQosetClass::CanChange(CQodbs* db, int nTab, const CQoset& record, const CQoset&, int flag,
                            const CQoset* other) const
{
    // A refusal by a module ends the check here, so the template is not consulted and cannot
    // overrule it.
    if (GetQosetServices().CheckAllModules(db, nTab, flag ? 0 : 1, record, other) == 0)
        return false;
    return record.CheckAgainstTemplate(db, nTab, flag != 0, other) != 0;
}

bool CQosetClass::CanDelete(CQodbs* db, int nTab, const CQoset& record) const
{
    // Deleting asks the modules as operation 2, with no second record to compare.
    return GetQosetServices().CheckAllModules(db, nTab, 2, record, nullptr) != 0;
}

bool CQosetClass::OnRowDeleted(CQodbs*, int, const CQoset&) const
{
    return true;
}

bool CQosetClass::CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record, const CQoset*) const
{
    // Three cases pass without looking at the unit: operations above 2, variants that keep no
    // unit, and an operator for whom the module right check succeeds.
    if (operation > 2 || !UsesUnit(nTab) || GetQoListServices().CheckModuleRight(0, 10, false))
        return true;
    if (GetQosetServices().CheckUnitGrant(db, QString(), record.GetUnit()))
        return true;
    // The grant check is followed by a message naming the unit, so the caller finds the reason in
    // the connection.
    record.Refuse(db, nTab, QStringLiteral("没有内部单位“%1”的数据权限！").arg(record.GetUnit()));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Record

CQoset::CQoset()
    : CQords(QoTableClassOf<CQosetClass>())
{
    // The constructor taking a table class does not do this, so a derived class has to call
    // InitSchema itself, as CQodw does.
    InitSchema();
}

CQoset::CQoset(const CQosetClass& tableClass)
    : CQords(tableClass)
{
}

CQoset::CQoset(const CQords& record)
    : CQords(record)
{
}

const CQosetClass& CQoset::SetClass() const
{
    // The record may have been built from a table class outside this hierarchy. The plain
    // CQosetClass then answers with its defaults, so callers always get a usable reference.
    if (const auto* own = dynamic_cast<const CQosetClass*>(&TableClass()))
        return *own;
    return QoTableClassOf<CQosetClass>();
}

CQoset CQoset::NewOfClass() const
{
    // Copying first keeps the table class, and InitSchema then resets the values. The three texts
    // are cleared separately so that nothing of this record is carried along.
    CQoset record(*this);
    record.InitSchema();
    record.Text1().clear();
    record.Text2().clear();
    record.Text3().clear();
    return record;
}

int CQoset::CodeColumnWidth() const
{
    // A table without a code column has width 0 instead of asking for a column at a negative
    // position.
    return GetCodePos() < 0 ? 0 : GetColumnWidth(GetCodePos());
}

bool CQoset::IsSameCodeAndUnit(const CQords& other) const
{
    return GetCode() == other.GetCode() && GetUnit() == other.GetUnit();
}

int CQoset::Refuse(CQodbs* db, int nTab, const QString& message, int kind) const
{
    // Without a connection the message is dropped, but the result is still a refusal.
    if (db) {
        const CQoColumnError error = MakeKindError(nTab, message, kind);
        db->SetErrorText(error.text);
        db->SetErrorField(error.field);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Code conditions

bool CQoset::BuildCodeCondition(QString& out, const QString* code, int mode) const
{
    // The output is emptied first, so a result of true with an empty text means "no restriction by
    // code". False is returned only when the table has no code column.
    out.clear();
    const QString field = GetFieldNameByKind(QoKindCode);
    if (GetCodePos() < 0)
        return false;
    // A null pointer means this record's own code, whereas a pointer to an empty text means the
    // empty code.
    const QString c = code ? *code : GetCode();
    switch (mode) {
    case 0:
        out = field + u'=' + QuoteText(c);
        break;
    case 2:
        // Selects the direct children. Without a parent column the condition stays empty although
        // the result is true.
        if (GetParentPos() >= 0)
            out = GetFieldNameByKind(QoKindParent) + u'=' + QuoteText(c);
        break;
    case 3:
        // Selects what lies below the code but not the code itself: for 10, 1001 matches and 10
        // does not. An empty code leaves just the inequality, so every non-empty code matches.
        out = field + QStringLiteral("<>") + QuoteText(c);
        if (IsHierarchical() && !c.isEmpty())
            out += QStringLiteral(" And ") + MakeLikeCondition(field, c);
        break;
    default: // 1, 4, 5: the branch
        // The branch of the empty code is the whole table, hence no condition.
        if (c.isEmpty())
            break;
        // The branch includes the code itself, unlike mode 3. In a flat table a branch is just the
        // one code.
        out = IsHierarchical() ? MakeLikeCondition(field, c) : field + u'=' + QuoteText(c);
        break;
    }
    return true;
}

QString CQoset::GetCodeCondition(const QString* code, int mode) const
{
    QString out;
    BuildCodeCondition(out, code, mode);
    return out;
}

bool CQoset::BuildCodeWhere(QString& out, int nTab, const QString& unit, const QString* code, int mode) const
{
    // Takes the rows of exactly this unit; BuildCodeWhereSubUnits differs only in using the unit
    // condition that also matches by likeness.
    const QString unitCondition = CQordsSql::GetUnitWhereExact(*this, nTab, 0, &unit).trimmed();
    out = CombineConditions(1, unitCondition, GetCodeCondition(code, mode), 2);
    return true;
}

bool CQoset::BuildCodeWhereSubUnits(QString& out, int nTab, const QString& unit, const QString* code, int mode) const
{
    const QString unitCondition = CQordsSql::GetUnitWhereLike(*this, nTab, 0, &unit).trimmed();
    out = CombineConditions(1, unitCondition, GetCodeCondition(code, mode), 2);
    return true;
}

QString CQoset::GetCodeWhere(int nTab, const QString& unit, const QString* code, int mode) const
{
    QString out;
    BuildCodeWhere(out, nTab, unit, code, mode);
    return out;
}

QString CQoset::GetCodeWhereSubUnits(int nTab, const QString& unit, const QString* code, int mode) const
{
    QString out;
    BuildCodeWhereSubUnits(out, nTab, unit, code, mode);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Code rule

QString CQoset::MakeMnemonic() const
{
    // The cut to 25 characters comes before the filter, so dropping characters can make the result
    // shorter but never longer.
    QString initials = GetPinyinInitials(GetName()).left(25);
    QString out;
    for (const QChar ch : std::as_const(initials)) {
        const ushort u = ch.unicode();
        // Plain ASCII ranges are used because Unicode letter tests would also let through wide
        // letters and digits.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
            out += ch;
    }
    return out;
}

int CQoset::ValidateCodeName(CQodbs* db, int nTab)
{
    const CQosetClass& cls = SetClass();
    // A variant that does not use units must not keep a unit value left in the record.
    if (HasUnitColumn() && !UsesUnit(nTab))
        SetUnit(QString());

    const QString code = GetCode();
    const QString parent = UsesHierarchy(nTab) ? GetParent() : QString();
    // Covers two cases: an empty code (0 <= 0 without a parent) and a code that adds nothing to
    // its parent, such as 10 under 10.
    if (code.size() <= parent.size())
        return Refuse(db, nTab, QStringLiteral("##code@不能为空"));

    // ";" separates the codes of a code list; a code holding it would be read as several
    // codes wherever lists are taken apart, whatever the table's own character rule.
    if (code.contains(kCodeListSeparator))
        return Refuse(db, nTab, QStringLiteral("##code@不能含有“;”"));

    const int bits = cls.GetCodeRestrictions(nTab);
    const int classes = GetCharClassMask(code);
    const bool onlyLetters = IsAllLetters(code);
    // The first matching bit decides and the rest are ignored. A value of 18 (16 and 2) only
    // rejects wide characters and never tests for capitals. Bit 2 is tested before bit 4, so with
    // both set capitals are required.
    if (bits & 32) {
        // no character check
    } else if (bits & 16) {
        if (classes & QoCharWide)
            return Refuse(db, nTab, QStringLiteral("##code@不能为宽字符"));
    } else if (bits & 8) {
        if (!onlyLetters)
            return Refuse(db, nTab, QStringLiteral("##code@应该为字母"));
    } else if (bits & 2) {
        if (!onlyLetters || (classes & QoCharLower))
            return Refuse(db, nTab, QStringLiteral("##code@应该为大写字母"));
    } else if (bits & 4) {
        if (!onlyLetters || (classes & QoCharUpper))
            return Refuse(db, nTab, QStringLiteral("##code@应该为小写字母"));
    } else if (IsHierarchical() && !UsesHierarchy(nTab)) {
        if (!IsAllDigits(code))
            return Refuse(db, nTab, QStringLiteral("##code@应该由数字构成！"));
    }

    // The length test above has already ensured that the code is longer, so a code passing here is
    // the parent's code plus at least one character: 1001 fits under 10, 2001 does not.
    if (!parent.isEmpty() && !code.startsWith(parent))
        return Refuse(db, nTab, QStringLiteral("##code@%1和其##father@的%2不相容！").arg(code, parent));

    if (GetName().trimmed().isEmpty())
        return Refuse(db, nTab, QStringLiteral("##name@不能为空！"), QoKindName);

    const int mnemonic = FindColumnByKind(QoKindMnemonic);
    if (mnemonic >= 0 && cls.HasMnemonic(nTab)) {
        QString& text = GetStr(mnemonic);
        // A mnemonic the user typed is kept; only an empty one is generated from the name.
        if (text.isEmpty())
            text = MakeMnemonic();
        // Runs after the generation so that a generated text of digits only is cleared as well,
        // for example when a name consists of digits.
        if (IsAllDigits(text))
            text.clear();
    }
    // The general column checks come last, on the unit and mnemonic as adjusted above, and their
    // outcome is reduced to 1 or 0.
    return CQordsSql::Validate(*this, db, nTab) ? 1 : 0;
}
