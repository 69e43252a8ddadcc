/*
 * Decodes the rows of the book check and rewrites the book from them. A leading capital letter in
 * the faulty code tells an auxiliary code from an account, and from it follow the bare code, the
 * code table and the book column to update. The write checks each correction again, updates the
 * book one correction at a time and reports the indexes once the commit has succeeded.
 */
#include "books/accountchecks/BookCodeCorrections.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

namespace {

enum { kUnit = 0, kCode = 1, kFound = 3 };

bool hasGroupLetter(const QString& code)
{
    return !code.isEmpty() && code.at(0) >= u'A' && code.at(0) <= u'Z';
}

} // namespace

QString BookCheckBadCode(const CQords& row)
{
    const QString code = row.GetStr(kCode);
    return hasGroupLetter(code) ? code.mid(1) : code;
}

int BookCheckTableType(const CQords& row, int module)
{
    // "C05" belongs to table 1000 + 2 = 1002 and has the bare code "05"; "1001" has no letter and
    // belongs to the module's chart.
    const QString code = row.GetStr(kCode);
    if (hasGroupLetter(code))
        return QoAccountSubjects + (code.at(0).unicode() - u'A');
    return module;
}

QString BookCheckUnit(const CQords& row)
{
    return row.GetStr(kUnit);
}

bool BookCheckCodeMissing(const CQords& row)
{
    return row.GetStr(kFound).isEmpty();
}

CwBookCodeCorrection MakeBookCodeCorrection(const CQords& row, int module, const QString& correction)
{
    CwBookCodeCorrection c;
    c.unit = BookCheckUnit(row);
    c.badCode = BookCheckBadCode(row);
    c.tableType = BookCheckTableType(row, module);
    c.correction = correction;
    return c;
}

int CheckBookCodeCorrection(CQodbs* db, const CwBookCodeCorrection& c)
{
    CQoPrj prj;
    return prj.CheckCode(db, c.tableType, c.unit, c.correction);
}

bool ApplyBookCodeCorrections(CQodbs* db, int module, const QList<CwBookCodeCorrection>& corrections,
                              QList<int>* corrected)
{
    // Kept locally until the commit, so that *corrected stays as it was when the pass fails.
    QList<int> done;
    CQoTransaction trans(db);
    if (!trans)
        return false;
    const QString table = CCwBill::GetBookTableName(false, module, 0);
    for (int i = 0; i < corrections.size(); ++i) {
        const CwBookCodeCorrection& c = corrections.at(i);
        // Checked again inside the transaction, because the caller may have gone on past
        // corrections that do not fit.
        const int result = CheckBookCodeCorrection(db, c);
        if (result < 0) {
            trans.Rollback(false);
            return false;
        }
        if (result != 1)
            continue;
        // The inverse of BookCheckTableType: table 1002 gives key 2, while a module's chart lies
        // below 1000 and gives the account key.
        const int key = c.tableType >= QoAccountSubjects ? c.tableType - QoAccountSubjects
                                                         : int(LedgerSelection::KeyAccount);
        const QString column = key == LedgerSelection::KeyAccount ? QStringLiteral("KNO") : QStringLiteral("K%1").arg(key);
        LedgerSelection faulty;
        faulty.IncludeExactly(key, c.badCode);
        faulty.IncludeExactly(LedgerSelection::KeyUnit, c.unit);
        const LedgerWhere where = BuildLedgerWhere(faulty);
        const QString sql = QStringLiteral("Update %1 Set %2=? Where %3").arg(table, column, where.sql);
        // The values follow the order of the placeholders: the new code for Set, then those of the
        // Where clause.
        if (db->RunCommandRows(sql, 1, [&](int, QVariantList& values) {
                values << c.correction;
                for (const QString& value : where.values)
                    values << value;
            })
            != 1) {
            trans.Rollback(false);
            return false;
        }
        // The index is that of the caller's list, with skipped entries counted.
        done << i;
    }
    if (!trans.Commit())
        return false;
    if (corrected)
        *corrected = done;
    return true;
}
