/*
 * Works out which auxiliary groups the accounts use and pairs that with the group definitions.
 * CollectUsedModes condenses one account table into the modes of a single record,
 * CollectUsedModesOfTypes merges several tables, and LoadAuxiliaryGroupList uses the result to
 * pick the defined groups to show. Lists and maps are keyed by group number, which the two-digit
 * group codes translate to and from. InstallFixedGroups writes the four basic definitions.
 */
#include "accounts/CQoPrj.h"

#include "codetables/CQodw.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "shell/QoDataType.h"


// Pads to two digits, so 7 becomes 07, the form AuxiliaryGroupNumber expects.
QString AuxiliaryGroupCode(int group)
{
    return QStringLiteral("%1").arg(group, 2, 10, QLatin1Char('0'));
}

// Insists on exactly two ASCII digits: 07 gives 7, while 7 and A7 give -1, as does a number from
// kQoAuxGroups up.
int AuxiliaryGroupNumber(const QString& code)
{
    if (code.size() != 2)
        return -1;
    for (const QChar c : code) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    const int g = code.toInt();
    return g < kQoAuxGroups ? g : -1;
}

// Rows with unusable codes are skipped, and the first row of a number wins over later duplicates.
// The map is ordered, so callers walk the groups by ascending number.
bool LoadAuxiliaryGroups(CQodbs* db, QMap<int, CQoPrj>& out)
{
    out.clear();
    QList<CQords> rows;
    CQoPrj finder;
    if (finder.FindByTypeCode(db, QoAccountGroups, QString(), 1, &rows) < 0)
        return false;
    for (const CQords& row : std::as_const(rows)) {
        const int g = AuxiliaryGroupNumber(row.GetCode());
        if (g >= 0 && !out.contains(g))
            out.insert(g, CQoPrj(row));
    }
    return true;
}

// Condenses the selected accounts into this record. The maximum of each mode character is non-zero
// as soon as one account uses the group, since digits sort above a blank.
bool CQoPrj::CollectUsedModes(CQodbs* db, int nTab, const QString& condition)
{
    InitSchema();
    QString sql;
    for (int g = 1; g <= kQoAuxGroups; ++g)
        sql += QStringLiteral("max(\aMid\b(CK,%1,1)),").arg(g);
    sql += QStringLiteral("max(\aMid\b(LB,7,1)),max(\aMid\b(LB,8,1)) From ") + GetTableName(nTab) + u' ' + condition;
    QList<CQov> values;
    const int count = db->QueryValues(sql, values);
    if (count < 0)
        return false;
    if (count > 0) {
        // The selected columns start at index 1 of values, so group g is found at g + 1. The two
        // attribute columns follow the groups at 16 and 17, being characters 7 and 8 of LB, that
        // is positions 6 and 7.
        for (int g = 0; g < kQoAuxGroups && g + 1 < values.size(); ++g)
            SetAuxiliaryMode(g, values.at(g + 1).ToText().trimmed().toInt());
        if (values.size() > 17) {
            SetAttribute(6, values.at(16).ToText().trimmed().toInt());
            SetAttribute(7, values.at(17).ToText().trimmed().toInt());
        }
    }
    // For projects, groups of class 4 or 5 count as used even if no project row carries a mode.
    // Character 2 of LB is attribute 1, the class.
    if (nTab == QoAccountProject) {
        QList<CQords> groups;
        CQoPrj finder;
        const int n = CQordsSql::Select(finder, db, QoAccountGroups,
                                        QStringLiteral("Where \aMid\b(LB,2,1) In ('4','5')"), &groups);
        if (n < 0)
            return false;
        for (const CQords& row : std::as_const(groups)) {
            const int g = row.GetCode().toInt();
            if (g >= 0 && g < kQoAuxGroups)
                SetAuxiliaryMode(g, 1);
        }
    }
    return true;
}

// A type of 0 or more is read alone and keeps its actual modes. A negative one merges the
// registered account types whose tables are declared, and the result is reduced to 1 for used and
// 0 for unused.
bool CQoPrj::CollectUsedModesOfTypes(CQodbs* db, int nTab)
{
    InitSchema();
    if (nTab >= 0)
        return CollectUsedModes(db, nTab, QString());
    QList<CQoTable> tables;
    GetQoListServices().GetTables(tables, 0);
    const auto declared = [&](const QString& name) {
        for (const CQoTable& t : std::as_const(tables)) {
            if (t.record.GetTableName(t.nTab).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QList<int> moduleIds;
    for (int id = 0; id < 100; ++id) {
        if (FindDataType(id, false))
            moduleIds << id;
    }
    for (const int id : std::as_const(moduleIds)) {
        if (!IsAccountType(id) || !declared(GetTableName(id)))
            continue;
        // A fresh record per type is needed because CollectUsedModes resets the schema and
        // overwrites the modes, which would wipe out what was merged so far.
        CQoPrj other;
        if (!other.CollectUsedModes(db, id, QString()))
            return false;
        for (int g = 0; g < kQoAuxGroups; ++g)
            SetAuxiliaryMode(g, GetAuxiliaryModeAt(g) != 0 || other.GetAuxiliaryModeAt(g) != 0 ? 1 : 0);
        for (int position : {6, 7})
            SetAttribute(position, GetAttribute(position) != 0 || other.GetAttribute(position) != 0 ? 1 : 0);
    }
    return true;
}

int LoadAuxiliaryGroupList(CQodbs* db, int nTab, QList<CQords>& out, int mode)
{
    CQoPrj used;
    if (!used.CollectUsedModesOfTypes(db, nTab))
        return -1;
    // Projects count as 1 whatever was found, so the group definitions are loaded for them in
    // every case.
    const int n = nTab == QoAccountProject ? 1 : used.CountAuxiliaryGroups();
    out.clear();
    // An empty record is placed for each group first, so that out[g] can be assigned by number and
    // unused groups stay as empty slots.
    for (int g = 0; g < kQoAuxGroups; ++g)
        out << CQoPrj();
    if (n != 0) {
        QMap<int, CQoPrj> defined;
        if (!LoadAuxiliaryGroups(db, defined))
            return -1;
        const QList<int> groups = defined.keys();
        QList<CQoPrj> rows = defined.values();
        for (int i = 0; i < rows.size(); ++i) {
            const int g = groups.at(i);
            CQoPrj row(rows.at(i));
            if (row.GetName().isEmpty()) {
                row.SetName(QStringLiteral("未命名%1").arg(row.GetCode()));
            } else {
                // A later group of the same name is told apart by its letter.
                for (int j = i + 1; j < rows.size(); ++j) {
                    // Renaming changes the list, not the current copy, so the first group keeps
                    // its plain name. With groups 1, 4 and 6 all called X, the results are X, X(E)
                    // and X(G).
                    if (rows.at(j).GetName() == row.GetName())
                        rows[j].SetName(rows.at(j).GetName() + QStringLiteral("(%1)").arg(QChar(u'A' + groups.at(j))));
                }
            }
            const int cls = row.GetAttribute(1);
            if (used.GetAuxiliaryModeAt(g) != 0 || (nTab == QoAccountProject && (cls == 4 || cls == 5)))
                out[g] = row;
        }
    }
    if (mode == 2) {
        CQoPrj accounts;
        accounts.SetCode(QStringLiteral("15"));
        accounts.SetName(QStringLiteral("科目"));
        out << accounts;
        // The unit slot is appended even without unit rows, but then stays empty, so the list
        // length does not depend on the data.
        CQoPrj units;
        const int unitRows = CountRecordsOfClass(QoTableClassOf<CQodwTable>(), db, 0);
        if (unitRows > 0) {
            units.SetCode(QStringLiteral("16"));
            units.SetName(QStringLiteral("单位"));
        }
        out << units;
    }
    return n;
}

// Names are joined with a backslash in group order. A group that is missing from the list or has
// no name appears as its two-digit code.
QString CQoPrj::GetAuxiliaryGroupNames(const QList<CQords>& groups) const
{
    QString text;
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (GetAuxiliaryModeAt(g) == 0)
            continue;
        if (!text.isEmpty())
            text += u'\\';
        const QString code = QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
        QString name;
        for (const CQords& row : groups) {
            if (row.GetCode() == code) {
                name = row.GetName();
                break;
            }
        }
        text += name.isEmpty() ? code : name;
    }
    return text;
}

int CQoPrj::FindFirstAccountWithGroup(CQodbs* db, int nTab, int group, QString* code) const
{
    // A mode is a digit 1 to 9; a CK too short to reach the group carries nothing there, which
    // "Not In (' ','0')" would take for a mode.
    QString text;
    // An aggregate returns a row even when nothing matches, so an empty text means that no account
    // uses the group and gives 0. On failure the caller's code is left untouched.
    const int n = db->QueryText(QStringLiteral("min(KNO) From %1 Where \aMid\b(CK,%2,1) Between '1' And '9'")
                                    .arg(GetTableName(nTab))
                                    .arg(group + 1),
                                text);
    if (n < 0)
        return -1;
    if (code)
        *code = text;
    return text.isEmpty() ? 0 : 1;
}

// Missing groups among 00 to 03 are inserted; existing ones are rewritten just when overwrite is
// set. The class attribute equals the group number, matching the first four classes listed for
// groups.
bool CQoPrj::InstallFixedGroups(CQodbs* db, bool overwrite)
{
    QMap<int, CQoPrj> defined;
    if (!LoadAuxiliaryGroups(db, defined))
        return false;
    for (int g = 0; g < 4; ++g) {
        CQoPrj group;
        group.SetCode(QStringLiteral("0%1").arg(g));
        group.SetName(group.GetCaption(QoAccountSubjects + g));
        group.SetInt(ColDirection, 1);
        group.SetAttribute(1, g);
        if (defined.contains(g)) {
            if (overwrite && !CQordsSql::Update(group, db, QoAccountGroups,
                                                group.GetCodeWhere(QoAccountGroups, QString(), nullptr, 0)))
                return false;
        } else if (CQordsSql::Insert(group, db, QoAccountGroups) != 1) {
            return false;
        }
    }
    return true;
}
