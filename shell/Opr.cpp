/*
 * Reads, writes and checks operators and answers what they may do. A password given with a new
 * record is brought into stored form before the row is inserted, and verifying a typed one may
 * renew that form. Rights and disabled menus live in tables of their own and are joined into two
 * text values of the record, so they must be loaded before HasRight and IsMenuAllowed can answer
 * from them. Lookups by exact code fall back to two built-in operators that have no rows.
 */
#include "shell/Opr.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/CodeNumbers.h"
#include "foundation/util/CommandRefusal.h"
#include "foundation/util/MessageSink.h"
#include "shell/NoMenu.h"
#include "shell/Pwr.h"
#include "shell/QoDataType.h"

#include <sodium.h>

#include <QMap>

namespace {

// An Argon2id string, with the left mark in front.
constexpr int kPasswordWidth = crypto_pwhash_STRBYTES + 1;
// Put in front of a typed password, this forces hashing even when the text would otherwise pass
// for a stored form, such as one that begins like a hash.
constexpr QChar kPlainMark(0x0008);

// Tests the prefix only, not whether the rest is a complete hash string.
bool isHash(const QString& stored)
{
    return stored.startsWith(QStringLiteral("$argon2id$"));
}

// The rights or disabled-menu text of each operator, from rows whose value 0 is the code.
void fillTexts(COpr& self, int column, const QString& code, const QMap<QString, QStringList>& byCode,
               const QString& separator, QList<CQords>* records)
{
    // With a list, each record and then self gets the text of its own code; without one, self gets
    // the text of the code passed in, whatever code it carries. An operator without rows gets an
    // empty text, which also wipes an earlier one.
    if (records) {
        for (CQords& r : *records)
            r.GetStr(column) = byCode.value(r.GetCode()).join(separator);
        self.GetStr(column) = byCode.value(self.GetCode()).join(separator);
    } else {
        self.GetStr(column) = byCode.value(code).join(separator);
    }
}

// The stored form of the record's password: a typed one becomes a hash (the left mark kept
// in front); a stored form stays, and a scrambled one stays unreadable and denies.
bool toStoredPassword(CQodbs* db, CQords& r)
{
    // A reference into the record, so the assignments below change the row about to be written.
    QString& psd = r.GetStr(COpr::ColPassword);
    QString bare = psd.startsWith(kOprLeftMark) ? psd.mid(1) : psd;
    // Nobody is written with an empty password: he waits for the administrator to set one.
    if (bare.isEmpty()) {
        // A lone left mark becomes the mark followed by "!", so the operator still counts as
        // having left.
        psd = (psd.startsWith(kOprLeftMark) ? QString(kOprLeftMark) : QString()) + kOprNoPasswordYet;
        return true;
    }
    // Without this test "!" would be taken for a typed password and hashed.
    if (bare == kOprNoPasswordYet)
        return true;
    // This must come before the control-character test: the plain mark U+0008 is itself below
    // 0x20, and a marked password would otherwise be kept unhashed as a scrambled one.
    if (bare.startsWith(kPlainMark))
        bare.remove(0, 1);
    else if (bare.isEmpty() || isHash(bare) || bare.at(0) < QChar(0x20))
        return true;
    const QString hash = HashPassword(bare);
    // An empty result is reported as a password that is too long. The record keeps its old value,
    // and the text goes to the connection, which must therefore exist.
    if (hash.isEmpty()) {
        db->SetErrorText(QStringLiteral("密码不能超过%1个字符").arg(kQoPasswordMaxLength));
        return false;
    }
    psd = (psd.startsWith(kOprLeftMark) ? QString(kOprLeftMark) : QString()) + hash;
    return true;
}

} // namespace

int COprTable::GetColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    // PWR and NOMENU are computed columns filled by LoadRights and LoadNoMenus. The positions must
    // agree with the COpr enum, through which the values are read.
    columns << Col::Text(QStringLiteral("OPNO"), QStringLiteral("代码"), 3)
                   .Kind(QoKindCode)
                   .ListWidth(60)
                   .Pos(COpr::ColCode)
            << Col::Text(QStringLiteral("NA"), QStringLiteral("姓名"), 8)
                   .Kind(QoKindName)
                   .ListWidth(150)
                   .Pos(COpr::ColName)
            << Col::Text(QStringLiteral("PSD"), QStringLiteral("密码"), kPasswordWidth)
                   .Kind(QoKindPassword)
                   .Pos(COpr::ColPassword)
            << Col::Text(QStringLiteral("PWR"), QStringLiteral("权限"), 255).Computed().Pos(COpr::ColRights)
            << Col::Text(QStringLiteral("NOMENU"), QStringLiteral("禁用菜单"), 255).Computed().Pos(COpr::ColNoMenu);
    return int(columns.size());
}

// Operations without a case of their own give 0, which HasRight treats as a real right number to
// look up; -1 is the kind of value it lets pass.
int COprTable::GetRightNo(int, int op) const
{
    if ((op >= 0 && op <= 3) || op == 10)
        return -1;
    if (op >= 11 && op <= 13)
        return 10;
    return op == 20 ? 549 : op == 21 ? 514 : 0;
}

QString COprTable::GetCaption(int) const
{
    return QStringLiteral("操作员");
}

QString COprTable::GetTerm(const QString& placeholder, int nTab) const
{
    static const QMap<QString, QString> words = {
        {QStringLiteral("##code@"), QStringLiteral("代码")},  {QStringLiteral("##rds@"), QStringLiteral("操作员")},
        {QStringLiteral("##father@"), QStringLiteral("父项")}, {QStringLiteral("##sub@"), QStringLiteral("子项")},
        {QStringLiteral("##name@"), QStringLiteral("姓名")},  {QStringLiteral("##numna@"), QStringLiteral("个")},
        {QStringLiteral("##imf@"), QStringLiteral("资料")}};
    // Words not listed here are left to the base class.
    const auto it = words.constFind(placeholder);
    return it != words.constEnd() ? *it : CQosetClass::GetTerm(placeholder, nTab);
}

int COprTable::GetDefaultLevelLength(int, int) const
{
    return 3;
}

bool COprTable::IsCodeLengthLocked(int) const
{
    return true;
}

bool COprTable::CheckUnitRight(CQodbs* db, int nTab, int operation, const CQoset& record,
                               const CQoset* current) const
{
    if (!CQosetClass::CheckUnitRight(db, nTab, operation, record, current))
        return false;
    // Only a deletion (operation 2) needs the further test; changes of the administrator's code
    // are refused in COpr::ModifyRecord.
    if (operation != 2)
        return true;
    COpr opr;
    // The record arrives as its base type, so it is copied into a COpr to reach the check that
    // knows the administrator.
    opr.Copy(record);
    return opr.CheckUnitRight(db, nTab, 2, nullptr) != 0;
}

COpr::COpr() : CQoset(QoTableClassOf<COprTable>()) { }

// Converts the password in this record before the base writes it, so afterwards the record holds
// the stored form and no longer the typed text. A refused password returns 0 with nothing written.
int COpr::InsertRecord(CQodbs* db, int nTab, int& sameName)
{
    if (!toStoredPassword(db, *this))
        return 0;
    return CQoset::InsertRecord(db, nTab, sameName);
}

// Mode 1 refuses a new code for "101"; other changes to him go on to the base. The password is not
// converted here, unlike in InsertRecord.
int COpr::ModifyRecord(CQodbs* db, int nTab, CQoset& old, int& merge, int& sameName)
{
    if (!CheckUnitRight(db, nTab, 1, &old))
        return 0;
    return CQoset::ModifyRecord(db, nTab, old, merge, sameName);
}

// The result for the name column can carry a mark, so it is not the bare name; NameWithoutMark
// takes the mark off again. HasLeft is asked first because an operator who has left may also have
// a password.
bool COpr::GetCellText(QString& out, int nTab, int column, bool display) const
{
    if (!CQoset::GetCellText(out, nTab, column, display))
        return false;
    // One who has left keeps his password, but may not log in: the list says he has left.
    if (column == ColName && HasLeft())
        out += LeftMark();
    else if (column == ColName && HasPassword())
        out += PasswordMark();
    return true;
}

// Takes off one mark at most: "王(*)" gives "王", and a name without a mark comes back unchanged.
QString COpr::NameWithoutMark(const QString& shown)
{
    for (const QString& mark : {PasswordMark(), LeftMark()}) {
        if (shown.endsWith(mark))
            return shown.chopped(mark.size());
    }
    return shown;
}

int COpr::SelectByCode(const QString& code, const QList<CQords>& source, int mode, QList<CQords>* out)
{
    const int n = CQoset::SelectByCode(code, source, mode, out);
    // Failures and hits are returned as they are; the built-in operators answer only for an exact
    // code (mode 0).
    if (n != 0 || mode != 0)
        return n;
    QList<CQords> builtIn;
    BuildDefaultOperators(builtIn);
    // The qualified base call matters: this override would call itself again and again for a code
    // that the built-in operators lack too.
    return CQoset::SelectByCode(code, builtIn, 0, out);
}

int COpr::FindRecordOrDefault(CQodbs* db, int nTab, bool subUnits, const QString& unit, const QString& code, int mode,
                              QList<CQords>* out)
{
    // Collected locally because out may be null and the first row is still needed for this record.
    // On failure out stays untouched.
    QList<CQords> rows;
    const int n = FindRecord(db, nTab, subUnits, unit, code, mode, &rows);
    if (n < 0)
        return n;
    if (n == 0 && mode == 0) {
        QList<CQords> builtIn;
        BuildDefaultOperators(builtIn);
        return CQoset::SelectByCode(code, builtIn, 0, out);
    }
    if (n > 0)
        Copy(rows.first());
    if (out)
        *out = rows;
    return n;
}

// Replaces whatever the list held. Only code and name are set, no password and no rights.
void BuildDefaultOperators(QList<CQords>& out)
{
    out.clear();
    const char* const codes[] = {"001", "002"};
    const char* const names[] = {"维护员", "查询员"};
    for (int i = 0; i < 2; ++i) {
        COpr opr;
        opr.SetCode(QString::fromUtf8(codes[i]));
        opr.SetName(QString::fromUtf8(names[i]));
        out << opr;
    }
}

// An empty code reads the whole table and never adds the built-in operators. With no row for "001"
// the answer is one built-in record and a count of 1; an unknown code such as "777" gives 0.
int COpr::SelectByCode(CQodbs* db, const QString& code, QList<CQords>* out)
{
    const QString where = code.isEmpty() ? QString() : QStringLiteral("Where OPNO=") + QuoteText(code);
    QList<CQords> rows;
    int n = CQordsSql::Select(*this, db, 0, where, &rows);
    if (n < 0)
        return -1;
    if (n == 0 && !code.isEmpty()) {
        QList<CQords> builtIn;
        BuildDefaultOperators(builtIn);
        for (const CQords& r : builtIn) {
            if (r.GetCode() == code)
                rows << r;
        }
        n = int(rows.size());
    }
    if (n > 0)
        Copy(rows.first());
    if (out)
        *out = rows;
    return n;
}

// SelectByCode has already copied the first operator into this record, so a failure while loading
// rights or menus returns -1 with the record changed but its texts not loaded. The out list is
// filled only on success.
int COpr::LoadOperator(CQodbs* db, bool loadRights, bool loadMenus, const QString& code, QList<CQords>* out)
{
    QList<CQords> rows;
    const int n = SelectByCode(db, code, &rows);
    if (n < 0)
        return -1;
    if (n > 0) {
        // A helper record does the loading, since the loaders also write a text into the record
        // they are called on. The finished texts are then taken from the first row.
        COpr first;
        first.Copy(rows.first());
        if (loadRights && first.LoadRights(db, code, &rows) < 0)
            return -1;
        if (loadMenus && first.LoadNoMenus(db, code, &rows) < 0)
            return -1;
        Copy(rows.first());
    }
    if (out)
        *out = rows;
    return n;
}

// Groups the rights by operator and joins them with spaces, the separator HasRight splits at.
// Having no rows is a success with an empty text.
int COpr::LoadRights(CQodbs* db, const QString& code, QList<CQords>* records)
{
    CPwr pwr;
    QList<CQords> rows;
    if (pwr.LoadRows(db, code, rows) < 0)
        return -1;
    QMap<QString, QStringList> byCode;
    // Both values are trimmed so that padding in the database can't spoil the comparison of codes.
    for (const CQords& r : rows)
        byCode[r.GetStr(CPwr::ColOperator).trimmed()] << r.GetStr(CPwr::ColRight).trimmed();
    fillTexts(*this, ColRights, code, byCode, QStringLiteral(" "), records);
    return 1;
}

// Works like LoadRights, but joins "m/f/g" entries with commas, where IsMenuAllowed splits them.
int COpr::LoadNoMenus(CQodbs* db, const QString& code, QList<CQords>* records)
{
    CNoMenu menu;
    QList<CQords> rows;
    if (menu.LoadRows(db, code, rows) < 0)
        return -1;
    // Cleared only after the rows were read, so a failed read keeps the earlier text.
    GetStr(ColNoMenu).clear();
    QMap<QString, QStringList> byCode;
    for (const CQords& r : rows) {
        CNoMenu m;
        m.Copy(r);
        byCode[r.GetStr(CNoMenu::ColOperator).trimmed()] << m.EntryText();
    }
    fillTexts(*this, ColNoMenu, code, byCode, QStringLiteral(","), records);
    return 1;
}

// Takes off one left mark and then treats "!" like an empty value: the mark followed by "!" gives
// false, the mark followed by a hash gives true.
bool COpr::HasPassword() const
{
    const QString psd = HasLeft() ? Password().mid(1) : Password();
    return !psd.isEmpty() && psd != kOprNoPasswordYet;
}

// Works on the loaded rights text; if that is empty, everyone but the administrator is refused.
int COpr::HasRight(int moduleNo, int rightNo) const
{
    if (IsAdministrator() || moduleNo < 0 || rightNo < 0)
        return 1;
    // Compared as whole words, so a code never matches as a part of a longer one. One of three
    // suffices: the code for all rights, the module's code or the code of this right.
    const QStringList held = RightsText().split(u' ', Qt::SkipEmptyParts);
    if (held.contains(QString::fromLatin1(kAllRightsCode)) || held.contains(MakeRightCode(moduleNo, -1))
        || held.contains(MakeRightCode(moduleNo, rightNo)))
        return 1;
    return 0;
}

// The reverse of HasRight: an empty text allows everything, and the administrator has no
// exception. Splitting at the commas keeps "1/2/3" from being found inside "11/2/3".
int COpr::IsMenuAllowed(int moduleNo, int flag, int form) const
{
    const QString entry = QStringLiteral("%1/%2/%3").arg(moduleNo).arg(flag).arg(form);
    return NoMenuText().split(u',', Qt::SkipEmptyParts).contains(entry) ? 0 : 1;
}

// Mode 1 without an old row passes, as there is no code to compare with. A null db still gets the
// answer, only without the message.
int COpr::CheckUnitRight(CQodbs* db, int nTab, int mode, const CQords* old) const
{
    QString message;
    if (mode == 1 && old && old->GetCode() == kOprAdministrator && GetCode() != kOprAdministrator)
        message = QStringLiteral("不能改变系统管理员的代码");
    else if (mode == 2 && GetCode() == kOprAdministrator)
        message = QStringLiteral("不能删除系统管理员");
    if (message.isEmpty())
        return 1;
    const CQoColumnError error = MakeKindError(nTab, message, QoKindCode);
    if (db) {
        db->SetErrorText(error.text);
        db->SetErrorField(error.field);
    }
    return 0;
}

bool COpr::InsertRecords(CQodbs* db, QList<CQords>& records)
{
    // All passwords are converted before the first row is written, so one refused password inserts
    // nothing. The caller's records are changed in place.
    for (CQords& r : records) {
        if (!toStoredPassword(db, r))
            return false;
    }
    COpr proto;
    return CQordsSql::InsertRecords(proto, db, 0, records) == 1;
}

bool COpr::Update(CQodbs* db, const COpr& old)
{
    if (!CheckUnitRight(db, 0, 1, &old))
        return false;
    // The row is found by its old code, because the code itself may be among the changes.
    return CQordsSql::UpdateColumns(*this, db, 0, QStringLiteral("Where OPNO=") + QuoteText(old.GetCode()),
                                    {int(ColCode), int(ColName)})
        == 1;
}

bool COpr::Delete(CQodbs* db)
{
    if (!CheckUnitRight(db, 0, 2, nullptr))
        return false;
    // An empty code names no operator, so it is stopped before any statement is built.
    if (GetCode().isEmpty())
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const QString where = QStringLiteral("Where OPNO=") + QuoteText(GetCode());
    // One condition serves the three tables, as each has an OPNO column. The operator's own row
    // goes last, and a failure returns before Commit.
    for (const char* table : {"PWR", "NoMenu", "Opr"}) {
        if (!db->Execute(QStringLiteral("Delete From %1 %2").arg(QLatin1String(table), where)))
            return false;
    }
    return trans.Commit();
}

bool COpr::SetLeft(CQodbs* db, const QString& code, bool left)
{
    COpr opr;
    // Exactly one stored row is required, so a built-in operator, who has none, can't be marked.
    if (code.isEmpty() || CQordsSql::Select(opr, db, 0, QStringLiteral("Where OPNO=") + QuoteText(code)) != 1)
        return false;
    QString psd = opr.Password();
    // An existing mark is removed first, so marking twice still leaves one. HasPassword strips
    // only a single mark.
    if (psd.startsWith(kOprLeftMark))
        psd.remove(0, 1);
    if (left)
        psd.prepend(kOprLeftMark);
    return UpdatePassword(COpr(), db, code, psd);
}

int COpr::VerifyPassword(CQodbs* db, const QString& typed)
{
    const QString stored = Password();
    // An empty password logs nobody in, whatever is stored: an operator without a password
    // (an older or hand-edited file) waits until the administrator sets one.
    if (HasLeft() || typed.isEmpty() || stored.isEmpty())
        return 0;
    bool rehash = false;
    // The leading :: is needed because the member of the same name hides the free function here.
    if (!::VerifyPassword(typed, stored, &rehash))
        return 0;
    // Renewing the stored form is extra work after a successful check: if it fails, or there is no
    // connection, the login still counts.
    if (rehash && db && UpdateEncodedPassword(COpr(), db, GetCode(), typed)) {
        COpr fresh;
        // Only the password is taken from the fresh row, so rights and menus already loaded in
        // this record stay.
        if (CQordsSql::Select(fresh, db, 0, QStringLiteral("Where OPNO=") + QuoteText(GetCode())) == 1)
            GetStr(ColPassword) = fresh.Password();
    }
    return 1;
}

// Works in three stages: collect the operator codes used in the given columns, find or create an
// operator here for each, then rewrite the columns. The two lists run in parallel, so a table with
// two operator columns appears twice. Earlier statements are not undone on failure, so a caller
// who needs all or nothing must hold a transaction.
int COpr::MapOperatorsFromDataFile(CQodbs* db, CQodbs* other, const QStringList& tables, const QStringList& columns)
{
    if (tables.size() != columns.size())
        return 0;
    QStringList collected;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const CQoTableClass* cls = QoFindTableClassByTable(tables[i]);
        // Names reach the statement text, so they must be declared ones.
        if (!cls || FindColumn(columns[i], cls->GetColumnArray()) < 0) {
            db->SetErrorText(QStringLiteral("未知的表或列：%1.%2").arg(tables[i], columns[i]));
            return 0;
        }
        QStringList codes;
        if (other->QueryColumns(QStringLiteral("Select Distinct %1 From %2 Where %1<>'' Order By %1").arg(columns[i], tables[i]),
                                &codes, 1)
            < 0)
            return 0;
        // The same operator may occur in several columns; each code is kept once, in the order
        // first met.
        for (const QString& c : codes) {
            if (!collected.contains(c))
                collected << c;
        }
    }

    COpr here;
    COpr there;
    QList<CQords> hereRows;
    QList<CQords> thereRows;
    if (CQordsSql::Select(here, db, 0, QString(), &hereRows) < 0
        || CQordsSql::Select(there, other, 0, QString(), &thereRows) < 0)
        return 0;
    // Relies on the rows coming in code order: with "105" last, new codes start at 106. Without
    // any operators they start at 101.
    int next = hereRows.isEmpty() ? 101 : hereRows.last().GetCode().toInt() + 1;

    QMap<QString, QString> map;
    for (const QString& oldCode : collected) {
        COpr source;
        QList<CQords> found;
        if (source.SelectByCode(other, oldCode, &found) < 0)
            return 0;
        if (found.isEmpty()) {
            source.InitSchema();
        }
        QString target;
        // Matched by name and not by code, since two data files can give the same code to
        // different people.
        for (const CQords& r : hereRows) {
            if (r.GetName() == source.GetName()) {
                target = r.GetCode();
                break;
            }
        }
        if (target.isEmpty()) {
            COpr copy;
            copy.Copy(source);
            // Padded with zeros to the length of the old code: 106 for a three-character code
            // gives "106", and 7 would give "007".
            copy.SetCode(QStringLiteral("%1").arg(next, int(oldCode.size()), 10, QLatin1Char('0')));
            ++next;
            // The administrator holds every right, so nobody becomes him without a password:
            // such a copy is marked as having left until a password is set.
            if (copy.IsAdministrator() && copy.Password().isEmpty())
                copy.GetStr(ColPassword) = QString(kOprLeftMark);
            // The copy must not bring along rights or disabled menus from the other file.
            copy.GetStr(ColRights).clear();
            copy.GetStr(ColNoMenu).clear();
            QList<CQords> one{copy};
            if (!InsertRecords(db, one))
                return 0;
            // Remembering the new operator lets a later code with the same name map to him instead
            // of creating another copy.
            hereRows << one.first();
            target = copy.GetCode();
        }
        map.insert(oldCode, target);
    }

    // Two passes keep swapped codes apart. With 101 to 102 and 102 to 101, direct updates would
    // first merge both into 102 and then turn all of them into 101. So the first pass writes a
    // shifted form of each target and the second turns it into the real code. This relies on no
    // shifted form being equal to a code in use.
    for (int pass = 0; pass < 2; ++pass) {
        for (qsizetype i = 0; i < tables.size(); ++i) {
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                const QString temp = ShiftTextChars(it.value());
                const QString from = pass == 0 ? it.key() : temp;
                const QString to = pass == 0 ? temp : it.value();
                if (!db->Execute(QStringLiteral("Update %1 Set %2=%3 Where %2=%4")
                                     .arg(tables[i], columns[i], QuoteText(to), QuoteText(from))))
                    return 0;
            }
        }
    }
    return 1;
}

QString LookupOperatorName(CQodbs* db, const QString& code)
{
    if (code.isEmpty() || !db)
        return code;
    COpr opr;
    // Below 1 covers both a failed read and an unknown code, and either way the code stands in for
    // the name. Built-in operators are found too.
    if (opr.LoadOperator(db, false, false, code) < 1)
        return code;
    const QString name = opr.GetStr(COpr::ColName).trimmed();
    return name.isEmpty() ? code : name;
}

QString OperatorNameAndCode(CQodbs* db, const QString& code)
{
    const QString trimmed = code.trimmed();
    const QString name = LookupOperatorName(db, trimmed);
    // Equality is the sign that no name was found, so "102" is not shown as "102(102)".
    return name == trimmed ? trimmed : QStringLiteral("%1(%2)").arg(name, trimmed);
}

int CheckOperatorModuleRight(const COpr& opr, int moduleId, int rightCode, int showMessage)
{
    // Asked before the administrator's shortcut, so even he gets 0 for a module that is not
    // registered.
    CQoDataType* type = FindDataType(moduleId);
    if (!type)
        return 0;
    if (rightCode < 0 || opr.IsAdministrator())
        return 1;
    // Only the last two digits are compared with the module's list: 549 looks for "49", and 5 for
    // "05".
    const QString two = QStringLiteral("%1").arg(rightCode % 100, 2, 10, QLatin1Char('0'));
    QStringList codes;
    QStringList names;
    type->GetRights(codes, names);
    const qsizetype at = codes.indexOf(two);
    const bool known = at >= 0;
    // A right the module doesn't list is refused even to an operator who holds every right by his
    // text.
    if (known && opr.HasRight(moduleId, rightCode))
        return 1;
    // The names may be fewer than the codes; a right without a name is shown by its two digits.
    const QString name = known && at < names.size() ? names.at(at) : QStringLiteral("不明权限") + two;
    const QString refusal = QStringLiteral("您没有“%1”模块的“%2”权限！").arg(type->Caption(), name);
    // A quiet test greys a command: the command's tip says which right is missing.
    if (showMessage)
        QoShowMessage(refusal, QoMsgKind::Error);
    else
        QoNoteCommandRefusal(refusal);
    return 0;
}
