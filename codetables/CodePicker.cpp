/*
 * Supplies the lookups behind code-picker combos and connects them through a set of hooks.
 * ListPickerRows sorts the typed text into digits, letters or other text: digits and other text
 * narrow the query, while letters are matched against pinyin initials after the rows are read.
 * ResolvePickerCodes turns a code list into a list of names. Both use the table record as input
 * for the query and as output for the chosen row, so they search on copies and write the result
 * back at the end.
 */
#include "codetables/CodePicker.h"

#include "codetables/CQosetDlg.h"
#include "controls/grid/QosetCob.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/PinyinInitials.h"

namespace {

// An empty text counts as digits. In ListPickerRows it therefore leads to an empty code and a
// query without a code condition.
bool isDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isAsciiLetters(const QString& text)
{
    for (QChar c : text) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            return false;
    }
    return true;
}

} // namespace

int ListPickerRows(CQodbs* db, CQoset& table, int nTab, const QString& unit, const QString& typedText,
                   const QString& extraCondition, QStringList& items, bool* found)
{
    items.clear();
    if (found)
        *found = false;
    // The whole text counts: a name part is not cut at its first Chinese character.
    const QString typed = typedText.trimmed().toUpper();
    const bool digits = isDigits(typed);
    const QString code = digits ? typed : QString();
    // The record's code is that of the condition: a code left from an earlier lookup must not
    // narrow this one.
    table.SetCode(code);
    QString where;
    table.BuildCodeWhere(where, nTab, unit, code.isEmpty() ? nullptr : &code, table.UsesHierarchy(nTab) ? 1 : 0);
    // Pinyin initials are computed from the name in memory, so letters add nothing to the query
    // and are tested row by row below.
    const bool letters = !typed.isEmpty() && isAsciiLetters(typed);
    const int nameColumn = table.FindColumnByKind(QoKindName);
    if (!typed.isEmpty() && !digits && !letters && nameColumn >= 0) {
        // The typed text is matched literally: its quotes and wildcard characters are escaped.
        const QString nameField = table.GetFieldNameByKind(QoKindName);
        where = CombineConditions(1, where,
                                  QStringLiteral("\aUpper\b(%1) Like '\a*\b%2\a*\b'%3")
                                      .arg(nameField, EscapeLikePrefix(typed), QLatin1String(kLikeEscape)),
                                  2);
    }
    where = CombineConditions(1, where, extraCondition, 2);
    where += QStringLiteral(" Order By ") + table.GetFieldNameByKind(QoKindCode);
    QList<CQords> rows;
    // The query runs on a copy because table is still needed afterwards as the pattern for the
    // selected row.
    CQoset reader(table);
    if (CQordsSql::Select(reader, db, nTab, where, &rows) < 0)
        return -1;
    CQoset selected(table);
    bool hit = false;
    for (const CQords& row : std::as_const(rows)) {
        const QString name = row.GetName();
        if (letters && !GetPinyinInitials(name).toUpper().contains(typed))
            continue;
        items << QStringLiteral("%1 %2").arg(row.GetCode(), name);
        // The first row with exactly the typed code becomes the record; merely being listed is not
        // enough.
        if (!hit && !typed.isEmpty() && row.GetCode() == typed) {
            hit = true;
            selected.Copy(row);
        }
    }
    if (hit) {
        table.Copy(selected);
    } else {
        table.InitSchema();
        table.SetCode(typed);
    }
    if (found)
        *found = hit;
    return int(items.size());
}

bool ResolvePickerCodes(CQodbs* db, CQoset& table, int nTab, const QString& unit, const QString& codes, bool branch,
                        QString& names)
{
    names.clear();
    const QStringList fields = codes.split(u';');
    bool firstFound = false;
    CQoset selected(table);
    // The separator depends on the position alone, so names stay aligned with codes: "01;;9x"
    // gives the name of 01, an empty field and "xxx", because "9x" is not all digits and is not
    // looked up.
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            names += u';';
        const QString field = fields.at(i).trimmed();
        if (field.isEmpty())
            continue;
        bool found = false;
        CQoset row(table);
        if (isDigits(field)) {
            // The branch lookup needs a table with levels; on a flat table the code is looked up
            // by itself even when branch is set.
            const int n = branch && table.UsesHierarchy(nTab) ? row.LoadBranch(db, nTab, unit, field, nullptr)
                                                              : row.FindByUnitCode(db, nTab, unit, field, 0);
            found = n > 0;
        }
        names += found ? row.GetName() : QStringLiteral("xxx");
        if (i == 0) {
            firstFound = found;
            if (found)
                selected.Copy(row);
        }
    }
    while (names.endsWith(u'/') || names.endsWith(u'\\'))
        names.chop(1);
    if (firstFound) {
        table.Copy(selected);
    } else {
        // The record takes the whole list as its code, not just the first field, so the operator's
        // entry is kept.
        table.InitSchema();
        table.SetCode(codes);
    }
    return firstFound;
}

void InstallCodePickerHooks()
{
    QoCodePickerHooks h;
    h.listRows = [](CQodbs* db, CQords& table, int nTab, const QString& unit, const QString& typed,
                    const QString& condition, QStringList& items, bool* found) {
        // The hooks pass a CQords while the lookups need a CQoset, so the work is done on a
        // converted copy and assigned back, also when nothing was found.
        CQoset work(table);
        const int n = ListPickerRows(db, work, nTab, unit, typed, condition, items, found);
        table = work;
        return n;
    };
    h.resolveCodes = [](CQodbs* db, CQords& table, int nTab, const QString& unit, const QString& codes, bool branch,
                        QString& names) {
        CQoset work(table);
        const bool found = ResolvePickerCodes(db, work, nTab, unit, codes, branch, names);
        table = work;
        return found;
    };
    h.runPicker = [](QDialog* picker, int nTab, const QString& code, QString& chosen) {
        // A dialog of another class is refused with false, as a cancelled one is, and chosen keeps
        // its value in both cases.
        auto* dlg = qobject_cast<CQosetDlg*>(picker);
        if (!dlg)
            return false;
        if (dlg->Panel().tab != nTab)
            dlg->SetTableVariant(nTab);
        dlg->SetStartCode(code);
        // A picker opened before shows the new code at once.
        if (!dlg->IsInInit())
            dlg->ShowStartCode();
        if (dlg->exec() != QDialog::Accepted)
            return false;
        chosen = dlg->Record().GetCode();
        return true;
    };
    SetQoCodePickerHooks(h);
}

void UninstallCodePickerHooks() { SetQoCodePickerHooks({}); }
