/*
 * Builds the key conditions under which template rows are found, and reads, deletes and inserts
 * rows by them. Loading and deleting by number go through FormKeyText and BuildKeyWhere, where an
 * empty text means no condition on the second key; inserting writes the same keys into the
 * record's columns instead. Both paths ask the table class whether the second key is text and
 * whether a printer belongs to the key, and they must agree for saved rows to be found again. The
 * parsers at the end split a key text into its numbers.
 */
#include "documents/FormRecords.h"

#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/NumberText.h"
#include "shell/AppSession.h"

QString StoredPrinterName(const QString& printer)
{
    return printer.left(kQoPrinterColumnWidth);
}

QString CurrentPrinterName()
{
    // Without a session the name is empty, and BuildKeyWhere then adds no printer condition.
    CQoSession* session = GetQoSession();
    return StoredPrinterName(session ? session->PrinterName() : QString());
}

// By default rows are saved as they are; a table with an order column overrides this.
void CQoFormTable::NumberRows(QList<CQords>&) const { }

QString CQoFormTable::SecondKeyName() const
{
    return UsesFieldMode() ? QStringLiteral("sFieldMode") : QStringLiteral("nForm");
}

QString CQoFormTable::GetOrderBy(int) const
{
    // For the header blocks this gives " Order By nFlag,nForm,nRow1,nCol1,nRow2,nCol2". The
    // leading space lets callers append it directly to a condition.
    return QStringLiteral(" Order By nFlag,") + SecondKeyName() + OrderSuffix();
}

void CQoFormTable::AddKeyColumns(CQoDbColArray& columns) const
{
    CQoTableClass::GetColumns(columns);
    // The first column answers to the name of the second key its table does not use, so a
    // lookup by either name finds a key of every template table.
    columns << Col::Int(QStringLiteral("nFlag"), QStringLiteral("标识值"))
                   .Key()
                   .Alias(UsesFieldMode() ? QStringLiteral("nForm") : QStringLiteral("sFieldMode"))
                   .Pos(CQoForm::ColFlag);
    if (UsesFieldMode())
        columns << Col::Text(QStringLiteral("sFieldMode"), QStringLiteral("次标识值"), 20)
                       .Default(QStringLiteral("0"))
                       .Key()
                       .Pos(CQoForm::ColSecondKey);
    else
        columns << Col::Int(QStringLiteral("nForm"), QStringLiteral("次标识值")).Key().Pos(CQoForm::ColSecondKey);
}

// Only for tables whose PrinterKeyIndex is not negative, as that index becomes the column's
// position.
void CQoFormTable::AddPrinterColumn(CQoDbColArray& columns) const
{
    columns << Col::Text(QStringLiteral("LPO"), QString(), kQoPrinterColumnWidth)
                   .Default(QString())
                   .Key()
                   .Kind(QoKindPrinter)
                   .Pos(PrinterKeyIndex());
}

// Flag 3 and key "5" give "Where nFlag=3 And nForm=5" in a layout table; the print-settings tables
// compare sFieldMode with the quoted text.
QString CQoForm::BuildKeyWhere(int nFlag, const QString& secondKey, const QString* printer) const
{
    const CQoFormTable& table = FormTable();
    QStringList conditions;
    if (nFlag >= 0)
        conditions << QStringLiteral("nFlag=%1").arg(nFlag);
    if (!secondKey.isEmpty()) {
        if (table.UsesFieldMode())
            conditions << QStringLiteral("sFieldMode=") + QuoteText(secondKey);
        else
            conditions << QStringLiteral("nForm=%1").arg(StrToInt(secondKey));
    }
    if (table.PrinterKeyIndex() >= 0) {
        const QString name = printer ? StoredPrinterName(*printer) : CurrentPrinterName();
        if (!name.isEmpty())
            // The engine upper-cases both sides, so its own rules for letters beyond ASCII apply
            // alike to the stored name and the name looked for.
            conditions << QStringLiteral("\aUpper\b(LPO)=\aUpper\b(%1)").arg(QuoteText(name));
    }
    return conditions.isEmpty() ? QString() : QStringLiteral("Where ") + conditions.join(QStringLiteral(" And "));
}

QString CQoForm::KeyCondition(int nFlag, int number, const QString* printer) const
{
    return BuildKeyWhere(nFlag, FormKeyText(number), printer);
}

int CQoForm::LoadRows(CQodbs* db, QList<CQords>& out, int nFlag, int number, const QString* printer)
{
    out.clear();
    return CQordsSql::Select(*this, db, 0, KeyCondition(nFlag, number, printer) + u' ' + FormTable().GetOrderBy(0),
                             &out);
}

int CQoForm::LoadByKeys(CQodbs* db, int nFlag, int number, const QString* printer)
{
    return CQordsSql::Select(*this, db, 0, KeyCondition(nFlag, number, printer) + u' ' + FormTable().GetOrderBy(0));
}

int CQoForm::DeleteByKeys(CQodbs* db, int nFlag, int number, const QString* printer) const
{
    const QString where = KeyCondition(nFlag, number, printer);
    // Reached when flag and number are both negative and no printer condition applies. The -1
    // counts as a failure for callers, which test for a negative result.
    if (where.isEmpty()) {
        // A whole template table is emptied only on purpose, never by an empty condition.
        db->SetErrorText(QStringLiteral("删除“%1”的条件为空！").arg(GetCaption()));
        return -1;
    }
    return CQordsSql::Delete(*this, db, 0, where);
}

// Overwrites whatever keys the record carried, which is what lets rows read from one template be
// stored under another.
int CQoForm::InsertWithKeys(CQodbs* db, int nFlag, const QString& secondKey, const QString* printer)
{
    const CQoFormTable& table = FormTable();
    GetLong(ColFlag) = nFlag;
    if (table.UsesFieldMode())
        GetStr(ColSecondKey) = secondKey;
    else
        GetLong(ColSecondKey) = StrToInt(secondKey);
    if (table.PrinterKeyIndex() >= 0)
        GetStr(table.PrinterKeyIndex()) = printer ? StoredPrinterName(*printer) : CurrentPrinterName();
    return CQordsSql::Insert(*this, db, 0);
}

int CQoForm::InsertForForm(CQodbs* db, int nFlag, int number, const QString* printer)
{
    return InsertWithKeys(db, nFlag, FormKeyText(number), printer);
}

// Changes the caller's list by numbering it, and leaves this record holding the last row it tried.
// It opens no transaction, so rows inserted before a failure are left to the caller's. An empty
// list succeeds without writing.
bool CQoForm::SaveRows(CQodbs* db, QList<CQords>& rows, int nFlag, const QString& secondKey, const QString* printer)
{
    FormTable().NumberRows(rows);
    for (const CQords& row : std::as_const(rows)) {
        Copy(row);
        if (InsertWithKeys(db, nFlag, secondKey, printer) != 1)
            return false;
    }
    return true;
}

bool CQoForm::SaveRowsForForm(CQodbs* db, QList<CQords>& rows, int nFlag, int number, const QString* printer)
{
    return SaveRows(db, rows, nFlag, FormKeyText(number), printer);
}

int CQoForm::Number() const
{
    return FormTable().UsesFieldMode() ? StrToInt(GetStr(ColSecondKey)) : GetLong(ColSecondKey);
}

QString FormKeyText(int number)
{
    // The empty text is what BuildKeyWhere reads as "any number", so negative numbers must not be
    // turned into digits here.
    return number < 0 ? QString() : QString::number(number);
}

QString FormatKeyPair(int a, int b)
{
    return QStringLiteral("%1\t%2").arg(a).arg(b);
}

// "7\t3" and "7" both give 7, and an empty text gives -1.
int FirstKeyNumber(const QString& text)
{
    const QString field = text.section(u'\t', 0, 0);
    return field.isEmpty() ? -1 : StrToInt(field);
}

// "7\t3" gives 3, while "7", "7\t" and "7\t-1" all give 7. A template with a single key therefore
// uses it for both parts.
int SecondKeyNumber(const QString& text)
{
    if (!text.contains(u'\t'))
        return FirstKeyNumber(text);
    const QString field = text.section(u'\t', 1, 1);
    const int second = field.isEmpty() ? -1 : StrToInt(field);
    return second < 0 ? FirstKeyNumber(text) : second;
}
