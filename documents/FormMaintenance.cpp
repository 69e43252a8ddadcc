// Templates as units: loading and saving a whole template, deleting and renumbering templates
// across the seven template tables, the saved conditions and the disabled menus.

#include "documents/FormList.h"
#include "documents/PageSet.h"

#include "foundation/database/CQoList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SysCsTab.h"
#include "foundation/util/QoRegKey.h"
#include "shell/NoMenu.h"
#include "shell/RegSettings.h"


namespace {

// Marks the saved template conditions among the rows of the conditions table. Deleting and both
// kinds of renumbering pass the same value, so all of them address the same set of rows.
constexpr int kConditionGroup = 9000;

// One record of each template table, in the order they are always processed.
QList<CQoForm> templateTables()
{
    // These records hold no row. Callers use them for the table name, the key column and the key
    // condition of each table, and stop at the first table that fails.
    return {CQoForm(QoTableClassOf<CQoFormListTable>()),  CQoForm(QoTableClassOf<CQoFormFormulaTable>()),
            CQoForm(QoTableClassOf<CQoFormTopWordTable>()), CQoForm(QoTableClassOf<CQoFormHeadNoteTable>()),
            CQoForm(QoTableClassOf<CQoPageSetTable>()),     CQoForm(QoTableClassOf<CQoFontTable>()),
            CQoForm(QoTableClassOf<CFieldWidthTable>())};
}

// Forgets the current operator's remembered conditions of the template (of every template of
// the flag for a negative number), so that what the data file holds is read next.
void forgetRememberedConditions(int nFlag, int nForm)
{
    QString key;
    // A negative number still needs a complete key to cut back, so the key is built for template 0
    // and its last component is then dropped. What remains is the parent of all the flag's
    // templates.
    GetDocOpenModeKey(key, nFlag, qMax(nForm, 0));
    if (nForm < 0)
        key.truncate(key.lastIndexOf(u'\\'));
    CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

// Runs the steps as one change: a transaction of its own, or a nested level of the caller's.
// Nothing is shown here; the error stays in the connection.
template <class Steps>
bool asOneChange(CQodbs* db, Steps steps)
{
    if (!db)
        return false;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    // A step that returns false skips Commit, and the function leaves without having committed
    // anything itself.
    return steps() && trans.Commit();
}

// Opens no transaction of its own, so it has to run inside asOneChange. A negative nForm drops the
// number from the conditions and widens the deletion to the whole flag.
bool deleteSteps(int nFlag, int nForm, CQodbs* db)
{
    for (const CQoForm& table : templateTables()) {
        // Zero deleted rows is a normal result, since a template need not have rows in every
        // table. Only a negative count stops the work.
        if (table.DeleteByKeys(db, nFlag, nForm) < 0)
            return false;
    }
    CSysCsTab conditions;
    // Exact on the number's text, so deleting template 1 leaves templates 10 to 19 alone.
    if (CQordsSql::Delete(conditions, db, 0,
                          conditions.BuildExactWhere(kConditionGroup, nFlag, FormKeyText(nForm), QString(), QString()))
        < 0)
        return false;
    QString sql = QStringLiteral("Delete From %1 Where nFlag=%2").arg(CNoMenu().GetTableName()).arg(nFlag);
    // With flag 12 and number -1 the statement ends at "Where nFlag=12" and clears the disabled
    // menus of the whole module. With number 3 it goes on with " And nForm=3".
    if (nForm >= 0)
        sql += QStringLiteral(" And nForm=%1").arg(nForm);
    return db->Execute(sql);
}

} // namespace

// Returns the result of loading the main record. When that is 0 or negative the parts are not
// read, and pageSet and conditions stay as the caller passed them. A failure in any later part
// turns the result into -1, although the parts read before it are already in the object.
int CQoFormList::LoadTemplate(CQodbs* db, int nFlag, int nForm, CQoPageSet* pageSet, QStringList* conditions)
{
    m_db = db;
    SetKeys(nFlag, nForm);
    const int n = LoadByKeys(db, nFlag, nForm);
    if (n < 1)
        return n;
    if (LoadColumns() < 0 || LoadTopWords() < 0 || LoadHeadNotes() < 0)
        return -1;
    if (pageSet) {
        // A plain number serves as both halves of the key text. For template 7 the text "7" makes
        // LoadAll read the page row, the fonts and the widths all under 7.
        pageSet->keyText = QString::number(nForm);
        if (pageSet->LoadAll(db, nFlag, pageSet->keyText) < 0)
            return -1;
    }
    if (conditions && LoadConditionStrings(db, nFlag, nForm, GetCurrentOperatorCode(), *conditions) < 0)
        return -1;
    return n;
}

// Replaces whatever is stored under the target keys: the old rows go first, then the main record
// and the parts are inserted, all as one change. With content false only the main record is
// written, so the target ends up without columns, header blocks or notes.
bool CQoFormList::SaveTemplateAs(CQodbs* db, int nFlag, int nForm, bool content, CQoPageSet* pageSet,
                                 const QStringList* conditions)
{
    const bool ok = asOneChange(db, [&] {
        if (!deleteSteps(nFlag, nForm, db))
            return false;
        m_db = db;
        // The insert writes the target flag and number into this record first, so a template
        // loaded under other keys can be saved as a copy.
        if (InsertForForm(db, nFlag, nForm) != 1)
            return false;
        SetKeys(nFlag, nForm);
        if (!content)
            return true;
        if (!SaveColumns() || !SaveTopWords() || !SaveHeadNotes())
            return false;
        if (pageSet) {
            pageSet->keyText = QString::number(nForm);
            // Without a reference SaveAll compares with freshly built defaults, so only settings
            // that differ from those get rows.
            if (!pageSet->SaveAll(db, nullptr, nFlag, pageSet->keyText))
                return false;
        }
        // A null conditions pointer writes none, yet deleteSteps has already removed the stored
        // ones. A caller that wants to keep them has to pass them in.
        return !conditions || SaveConditionStrings(db, nFlag, nForm, GetCurrentOperatorCode(), *conditions);
    });
    // The remembered conditions lie in the registry, outside the database transaction, so they are
    // dropped only once the change has succeeded.
    if (ok)
        forgetRememberedConditions(nFlag, nForm);
    return ok;
}

bool DeleteFormTemplate(int nFlag, int nForm, CQodbs* db)
{
    const bool ok = asOneChange(db, [&] { return deleteSteps(nFlag, nForm, db); });
    if (ok)
        forgetRememberedConditions(nFlag, nForm);
    return ok;
}

// Touches the template tables alone. The saved conditions, the disabled menus and the operator's
// remembered conditions stay, unlike with DeleteFormTemplate.
bool DeleteFormTemplateTables(int nFlag, int nForm, CQodbs* db)
{
    return asOneChange(db, [&] {
        for (const CQoForm& table : templateTables())
            if (table.DeleteByKeys(db, nFlag, nForm) < 0)
                return false;
        return true;
    });
}

// Needs a non-negative oldForm: KeyCondition leaves out a negative number, and every template of
// the old flag would then receive the same new number. Rows already stored under the new keys are
// not removed first.
bool RenumberFormTemplate(int oldFlag, int newFlag, int oldForm, int newForm, CQodbs* db)
{
    return asOneChange(db, [&] {
        for (const CQoForm& table : templateTables()) {
            // The second key is quoted text in the print-settings tables and a bare integer in the
            // others. Moving to number 12 sets SFIELDMODE='12' in the former and nForm=12 in the
            // latter.
            const bool text = table.FormTable().UsesFieldMode();
            const QString sql = QStringLiteral("Update %1 Set nFlag=%2,%3=%4 ")
                                    .arg(table.GetTableName())
                                    .arg(newFlag)
                                    .arg(text ? QStringLiteral("SFIELDMODE") : QStringLiteral("nForm"),
                                         text ? QStringLiteral("'%1'").arg(newForm) : QString::number(newForm))
                + table.KeyCondition(oldFlag, oldForm);
            if (!db->Execute(sql))
                return false;
        }
        CSysCsTab conditions;
        // In this table CsN holds the flag and CsNa the template number as text, so the condition
        // takes the old number through FormKeyText and the update quotes the new one.
        const QString where = conditions.BuildExactWhere(kConditionGroup, oldFlag, FormKeyText(oldForm), QString(), QString());
        if (!db->Execute(QStringLiteral("Update %1 Set CsN=%2,CsNa='%3' ")
                             .arg(conditions.GetTableName())
                             .arg(newFlag)
                             .arg(newForm)
                         + where))
            return false;
        return db->Execute(QStringLiteral("Update %1 Set nFlag=%2,nForm=%3 Where nFlag=%4 And nForm=%5")
                               .arg(CNoMenu().GetTableName())
                               .arg(newFlag)
                               .arg(newForm)
                               .arg(oldFlag)
                               .arg(oldForm));
    });
}

// Moves all templates of a flag at once and keeps their numbers. Passing -1 to KeyCondition leaves
// the number out of the condition, and the updates set only the flag column.
bool RenumberFormModule(int oldFlag, int newFlag, CQodbs* db)
{
    return asOneChange(db, [&] {
        for (const CQoForm& table : templateTables()) {
            if (!db->Execute(QStringLiteral("Update %1 Set nFlag=%2 ").arg(table.GetTableName()).arg(newFlag)
                             + table.KeyCondition(oldFlag, -1)))
                return false;
        }
        CSysCsTab conditions;
        if (!db->Execute(QStringLiteral("Update %1 Set CsN=%2 ").arg(conditions.GetTableName()).arg(newFlag)
                         + conditions.BuildPrefixWhere(kConditionGroup, oldFlag, QString(), QString(), QString())))
            return false;
        return db->Execute(QStringLiteral("Update %1 Set nFlag=%2 Where nFlag=%3")
                               .arg(CNoMenu().GetTableName())
                               .arg(newFlag)
                               .arg(oldFlag));
    });
}

// Count(*) is selected beside Max because the maximum over no rows is null and could not be told
// from a highest number of 0. Templates 0 and 3 give 3; a flag without templates gives -1 and
// still returns true; a null db or a failed query returns false with -1.
bool MaxStoredTemplateNumber(CQodbs* db, int nFlag, int& number)
{
    number = -1;
    int largest = 0;
    const int n = db ? db->QueryInt(QStringLiteral("Select Count(*),Max(nForm) From %1 Where nFlag=%2")
                                        .arg(CQoFormList().GetTableName())
                                        .arg(nFlag),
                                    largest)
                     : -1;
    if (n < 0)
        return false;
    if (n > 0)
        number = largest;
    return true;
}
