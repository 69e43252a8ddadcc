/*
 * Keeps accounting links: records that map a unit, a kind number and a set of object codes to an
 * account with its auxiliary accounts. CToZwTable describes the columns, their order and the
 * tables they refer to. CToZw holds one link, turns its codes into tab-separated key text and
 * back, and builds the conditions by which links are selected, updated and deleted. CToZwKind uses
 * it to load the links of one kind and to decide which elements are active, and its texts rest on
 * that state. InstallAccountingLinks registers the table.
 */
#include "vouchers/links/ToZw.h"

#include "accounts/AccountingTables.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/CCwBill.h"
#include "shell/AppSession.h"
#include "shell/QoDataType.h"

namespace {

const QString kTab = QStringLiteral("\t");

} // namespace

// ---------------------------------------------------------------------------------------------
// Table class

int CToZwTable::GetColumns(CQoDbColArray& columns) const
{
    // The base columns must be there first, because the next line changes the caption of one of
    // them.
    CQoList::GetColumns(columns);
    columns[CToZw::ColUnit].caption = QStringLiteral("内部核算单位");
    // The kind and the object codes are marked as key columns; the account columns added later are
    // not, as they are what the key leads to.
    columns << Col::Int(QStringLiteral("LB"), QStringLiteral("连接ID")).Key().Pos(CToZw::ColKind);
    for (int j = 0; j < kLinkElements; ++j)
        columns << Col::Text(QStringLiteral("KNO%1").arg(j), QStringLiteral("对象%1").arg(j), 30).Key().Pos(CToZw::ColValue0 + j);
    columns << Col::Text(QStringLiteral("ZNO"), QStringLiteral("会计科目"), 30).Pos(CToZw::ColAccount);
    for (int i = 0; i < kQoAuxGroups; ++i)
        columns << Col::Text(QStringLiteral("Z%1").arg(i), QStringLiteral("辅助科目%1").arg(QChar(u'A' + i)), 30)
                       .Pos(CToZw::ColAux0 + i);
    return int(columns.size());
}

QString CToZwTable::GetCaption(int) const
{
    return QStringLiteral("会计连接");
}

QString CToZwTable::GetOrderBy(int) const
{
    // This order also decides which link LoadState takes as the first one.
    QString order = QStringLiteral(" Order By HDO");
    for (int j = 0; j < kLinkElements; ++j)
        order += QStringLiteral(",KNO%1").arg(j);
    return order;
}

int CToZwTable::GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const
{
    // Collected apart, because clearing `relations` comes next and the inherited relations are to
    // go after the ones added here.
    QList<CFieldRalate> base;
    CQoList::GetFieldRelations(db, nTab, base);
    relations.clear();
    const CQoPrj accounts;
    relations << CFieldRalate(accounts.GetTableName(QoAccountLedger), QStringLiteral("ZNO"));
    for (int i = 0; i < kQoAuxGroups; ++i)
        relations << CFieldRalate(accounts.GetTableName(QoAccountSubjects + i), QStringLiteral("Z%1").arg(i),
                                  QStringLiteral("Z%1<>''").arg(i));
    // Without a session only the account relations and the inherited ones are given.
    if (CQoSession* session = GetQoSession()) {
        for (CQoDataType* type : session->DataTypes()) {
            QList<int> ids;
            type->GetLinkKinds(1, ids);
            for (int id : std::as_const(ids)) {
                CToZwKind kind;
                if (!type->GetLinkKind(id, kind))
                    continue;
                for (int j = 0; j < kLinkElements; ++j) {
                    const CToZwElement& e = kind.elements.at(j);
                    if (!e.recordClass)
                        continue;
                    // One KNO column refers to different tables depending on the kind, so the
                    // condition names the kind too. For id 7 and element 1 it reads "LB=7 And
                    // KNO1<>''".
                    relations << CFieldRalate(e.recordClass->GetTableName(e.tableType), QStringLiteral("KNO%1").arg(j),
                                              QStringLiteral("LB=%1 And KNO%2<>''").arg(id).arg(j));
                }
            }
        }
    }
    relations += base;
    return int(relations.size());
}

// ---------------------------------------------------------------------------------------------
// Link record

CToZw::CToZw()
    : CQords(QoTableClassOf<CToZwTable>())
{
    InitSchema();
}

CToZw::CToZw(const CQords& record)
    : CToZw()
{
    Copy(record);
}

CLinkValues CToZw::Values() const
{
    CLinkValues values;
    for (int j = 0; j < kLinkElements; ++j)
        values[j] = GetStr(ColValue0 + j);
    return values;
}

void CToZw::SetValues(const CLinkValues& values)
{
    for (int j = 0; j < kLinkElements; ++j)
        GetStr(ColValue0 + j) = values.at(j);
}

QString CToZw::GetKeyText() const
{
    QString key;
    for (int j = 0; j < kLinkElements; ++j) {
        if (j > 0)
            key += kTab;
        key += GetStr(ColValue0 + j);
    }
    // Only trailing tabs go; inner ones hold the positions. The values A, empty, B give A, two
    // tabs, B, while A followed by empty values gives just A.
    while (key.endsWith(kTab))
        key.chop(1);
    return key;
}

void CToZw::SetKeyFromText(const QString& text)
{
    SetValues(SplitKeyText(text));
}

CLinkValues CToZw::SplitKeyText(const QString& text)
{
    CLinkValues values;
    const QStringList fields = text.split(kTab);
    // Fields missing from the text leave their values empty, which undoes the trimming in
    // GetKeyText. Fields beyond kLinkElements are dropped.
    for (int j = 0; j < kLinkElements && j < fields.size(); ++j)
        values[j] = fields.at(j);
    return values;
}

bool CToZw::SameKeyAndUnit(const CToZw& other) const
{
    // Neither the kind nor the account is compared, so links of different kinds can count as the
    // same here.
    return Values() == other.Values() && GetUnit() == other.GetUnit();
}

CCwBill CToZw::MakeLedgerRow() const
{
    CCwBill row;
    row.SetUnit(GetUnit());
    // The same index is used on both records, so the account and auxiliary columns must have equal
    // positions in CToZw and CCwBill.
    for (int c = ColAccount; c < ColAux0 + kQoAuxGroups; ++c)
        row.GetStr(c) = GetStr(c);
    return row;
}

QString CToZw::AccountKey() const
{
    return MakeLedgerRow().AccountKey();
}

// Exact compares every element, empty ones included. The default branch skips empty values, so a
// wholly empty set gives an empty text and thus no restriction. Covering turns the comparison
// round: a stored "21" covers the value "2101", because its first two characters are "21", but not
// "2201".
QString CToZw::BuildKeyMatch(const CLinkValues& values, int mode)
{
    QStringList parts;
    for (int j = 0; j < kLinkElements; ++j) {
        const QString field = QStringLiteral("KNO%1").arg(j);
        const QString& value = values.at(j);
        switch (mode) {
        case Exact:
            parts << MakeEqualCondition(field, value, true);
            break;
        case Covering:
        case Parents:
            // The stored code is a beginning of the value (an empty one covers every value).
            parts << QStringLiteral("\aMid\b(%1,1,\aLen\b(rtrim(%2)))=rtrim(%2)").arg(QuoteText(value), field);
            break;
        default:
            if (!value.isEmpty())
                parts << MakeLikeCondition(field, value);
            break;
        }
    }
    return parts.join(QStringLiteral(" And "));
}

QString CToZw::BuildLinkWhere(int kindId, int mode, const QString& unit, const CLinkValues& values) const
{
    const bool under = mode == Under || mode == Children;
    QString where = CQordsSql::GetUnitWhere(*this, under, 0, 0, &unit).trimmed();
    // A negative kind leaves the kind out of the condition, which SelectLinksOfKinds relies on.
    if (kindId >= 0)
        where = CombineConditions(0, where, QStringLiteral("LB=%1").arg(kindId), 2);
    where = CombineConditions(0, where, BuildKeyMatch(values, mode), 2);
    // Both modes leave out the link with exactly the given key. For "2101", Parents keeps a stored
    // "21" or an empty code and drops "2101" itself.
    if (mode == Children || mode == Parents)
        where = CombineConditions(0, where, QStringLiteral("Not (%1)").arg(BuildKeyMatch(values, Exact)), 2);
    return QStringLiteral("Where ") + where;
}

int CToZw::SelectWhere(CQodbs* db, const QString& where, const QString& order, QList<CQords>& out) const
{
    // Reading goes through a separate record, so the values of this one are left alone.
    CToZw reader;
    const QString text = where + u' ' + (order.trimmed().isEmpty() ? GetOrderBy(0).trimmed() : order);
    return CQordsSql::Select(reader, db, 0, text, &out);
}

int CToZw::SelectLinks(CQodbs* db, int kindId, int mode, const QString& unit, const CLinkValues& values,
                       QList<CQords>& out) const
{
    return SelectWhere(db, BuildLinkWhere(kindId, mode, unit, values), QString(), out);
}

int CToZw::SelectLinksOfKind(CQodbs* db, int kindId, const QString& unit, QList<CQords>& out) const
{
    // Empty values add no key condition in this mode, so every link of the kind in reach of the
    // unit is selected.
    return SelectLinks(db, kindId, Under, unit, CLinkValues(), out);
}

int CToZw::SelectLinksByKeyText(CQodbs* db, int kindId, int mode, const QString& unit, const QString& key,
                                QList<CQords>& out) const
{
    return SelectLinks(db, kindId, mode, unit, SplitKeyText(key), out);
}

int CToZw::SelectLinksOfKinds(CQodbs* db, const QList<int>& kindIds, const QString& unit, QList<CQords>& out) const
{
    QStringList ids;
    for (int id : kindIds)
        ids << QString::number(id);
    // Cuts off the six characters of "Where " so that the kinds can be joined in; the word is put
    // back below. An empty list of kinds adds no condition and so selects all kinds, not none.
    QString where = BuildLinkWhere(-1, Under, unit, CLinkValues()).mid(6);
    if (!ids.isEmpty())
        where = CombineConditions(0, QStringLiteral("LB In (%1)").arg(ids.join(u',')), where, 2);
    return SelectWhere(db, where.isEmpty() ? QString() : QStringLiteral("Where ") + where, QString(), out);
}

// Writes the account and auxiliary columns of this record to the link named by the arguments; the
// record's own key is not used. A key that finds no link returns false.
bool CToZw::UpdateLink(CQodbs* db, int kindId, const QString& unit, const QString& key)
{
    QList<int> positions;
    for (int c = ColAccount; c < ColAux0 + kQoAuxGroups; ++c)
        positions << c;
    return CQordsSql::UpdateColumns(*this, db, 0, BuildLinkWhere(kindId, Exact, unit, SplitKeyText(key)), positions)
        == 1;
}

bool CToZw::DeleteLink(CQodbs* db, int kindId, const QString& unit, const QString& key) const
{
    // Deleting nothing counts as success; only a negative result is a failure.
    return CQordsSql::Delete(*this, db, 0, BuildLinkWhere(kindId, Exact, unit, SplitKeyText(key))) >= 0;
}

// ---------------------------------------------------------------------------------------------
// Elements and kinds

bool CToZwElement::IsAuxiliaryTable() const
{
    // A null recordClass makes the cast give null, so an element without a table is not auxiliary.
    return dynamic_cast<const CQoPrjTable*>(recordClass) && tableType >= QoAccountSubjects
        && tableType <= QoAccountSubjects + 3;
}

CQoset CToZwElement::MakeRecord() const
{
    if (const auto* setClass = dynamic_cast<const CQosetClass*>(recordClass))
        return CQoset(*setClass);
    return CQoset();
}

void CToZwKind::Reset()
{
    *this = CToZwKind();
}

void CToZwKind::PrepareElementRecord(int element, CQords& record) const
{
    if (record.HasUnitColumn())
        record.SetUnit(link.GetUnit());
    const CToZwElement& e = elements.at(element);
    // An element may depend on another one: the code held for its master goes into masterColumn. A
    // master or column out of range, such as a negative one, means that there is nothing to fill
    // in.
    if (e.master >= 0 && e.master < kLinkElements && e.masterColumn >= 0 && e.masterColumn < record.GetValueCount())
        record.GetValue(e.masterColumn).SetFromText(link.GetStr(CToZw::ColValue0 + e.master));
}

QString CToZwKind::GetElementNames() const
{
    QStringList names;
    for (const CToZwElement& e : elements) {
        if (e.active)
            names << e.name;
    }
    return names.join(QChar(0x00D7));
}

int CToZwKind::LoadState(CQodbs* db, const QString& unit)
{
    // Every element with a table starts as active, and this stands when no link is found or the
    // select fails. Otherwise the first link decides, and only elements for which it holds a code
    // stay active.
    for (CToZwElement& e : elements)
        e.active = e.recordClass ? 1 : 0;
    link.ClearValues(CToZw::ColAccount, 1 + kQoAuxGroups);
    // A unit that is empty or fails the leaf check is replaced by the empty unit, and the links
    // are then selected for that one.
    link.SetUnit(!unit.isEmpty() && CheckLeafUnit(unit, db) ? unit : QString());
    QList<CQords> links;
    const int n = link.SelectLinksOfKind(db, id, link.GetUnit(), links);
    if (n <= 0)
        return n;
    link = CToZw(links.first());
    for (int j = 0; j < kLinkElements; ++j)
        elements[j].active = elements.at(j).recordClass && !link.GetStr(CToZw::ColValue0 + j).isEmpty() ? 1 : 0;
    return n;
}

QString CToZwKind::GetStateText(CQodbs* db, const QString& unit)
{
    const QString account = link.GetStr(CToZw::ColAccount);
    // An account on a link without any object code holds for the whole kind, so the account itself
    // is shown. If it cannot be loaded, the element names are used.
    if (!account.isEmpty() && link.GetKeyText().isEmpty()) {
        CQoPrj row;
        if (row.LoadBranch(db, QoAccountLedger, unit, account) > 0)
            return row.GetCode() + u' ' + row.GetName();
    }
    return GetElementNames();
}

QString CToZwKind::DescribeValues(const CLinkValues& values) const
{
    QStringList parts;
    for (int j = 0; j < kLinkElements; ++j) {
        const CToZwElement& e = elements.at(j);
        const QString& value = values.at(j);
        // A value is shown even for an inactive element, and an active element without a value by
        // its name alone. Kind K with A set to 01 and B active but empty gives "K：A(01)×B".
        if (!e.recordClass || (value.isEmpty() && !e.active))
            continue;
        parts << (value.isEmpty() ? e.name : QStringLiteral("%1(%2)").arg(e.name, value));
    }
    if (parts.isEmpty())
        return name;
    return name + QStringLiteral("：") + parts.join(QChar(0x00D7));
}

QString CToZwKind::DescribeKeyText(const QString& key) const
{
    return DescribeValues(CToZw::SplitKeyText(key));
}

// ---------------------------------------------------------------------------------------------
// Installation

void InstallAccountingLinks()
{
    // Later calls return at once, so the table source is added a single time.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QoRegisterTableClasses<CToZwTable>();
    AddAccountingTableSource([](QList<CQoTable>& out) { out << CQoTable{0, CToZw()}; });
}
