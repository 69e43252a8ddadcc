/*
 * Moves the indicator data of the old YsZb tables into the ledger book, code tables and notice
 * texts of the current structure. ConvertOldIndicatorTables first decides whether there is
 * anything to do, then runs the steps as one && chain inside a transaction, so the first step that
 * returns false stops the rest. The order matters in one place above all: convertTexts takes its
 * list of documents from the ledger book that convertRows has just filled. The steps share nothing
 * but the connection, and leave the reason for a failure there.
 */
#include "budget/OldIndicatorTables.h"

#include "accounts/CQoPrj.h"
#include "budget/CYsZb.h"
#include "budget/CYsZbText.h"
#include "documents/FormList.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/SysCsTab.h"
#include "shell/ModuleIds.h"

#include <QStringList>

#include <algorithm>

namespace {

// The columns of an old row in the order the select reads them.
enum OldColumn {
    // The order is tied to the select in convertRows: the 19 columns of YsZb up to OldAmount, then
    // the four of YsZbDir. A column added on one side only would shift the meaning of all those
    // behind it.
    OldDate, OldMonth, OldNumber, OldSourceNumber, OldSourceCode, OldWord, OldWordNumber, OldSummary, OldMk,
    OldKind, OldFlag, OldCode0, OldCode1, OldCode2, OldCode3, OldCode4, OldInternal, OldLine, OldAmount,
    OldTitle, OldMaker, OldReviewer, OldCashier, OldColumnCount
};

// The leading digits of a text as a number (0 without any), as the old codes were read.
int leadingNumber(const QString& text)
{
    // Stops at the first other character, so "08" gives 8 and "12a" gives 12.
    int n = 0;
    for (const QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Turns a group code into the kind kept in the group's attribute 1. Codes 0 to 3 are their own
// kind, 6 gives 4 and 9 gives 5; what the ranges leave out, such as 4 or 11, gives 9.
int groupKind(int group)
{
    if (group >= 0 && group <= 3)
        return group;
    if (group >= 5 && group <= 7)
        return 4;
    if (group == 8 || group == 9)
        return 5;
    return 9;
}

bool setGroupKinds(CQodbs* db)
{
    CQoPrj proto;
    QList<CQords> groups;
    if (CQordsSql::Select(proto, db, QoAccountGroups, QString(), &groups) < 0)
        return false;
    for (const CQords& row : std::as_const(groups)) {
        // One copy keeps the row as it was read and the other takes the change, because
        // ModifyQuiet is given both states.
        CQoPrj old(row);
        CQoPrj group(row);
        group.SetAttribute(1, groupKind(leadingNumber(group.GetCode())));
        if (!group.ModifyQuiet(db, QoAccountGroups, old))
            return false;
    }
    return true;
}

bool insertFirstLevelItems(CQodbs* db)
{
    QList<CQoPrj> items;
    ListBudgetSourceCodes(items);
    QList<CQords> rows;
    for (CQoPrj& item : items) {
        const QString code = item.GetCode().trimmed();
        // A code that starts with 1 gets neither mode, one with 3 gets both 11 and 10, and the
        // others get 11 alone.
        if (!code.startsWith(u'1'))
            item.SetAuxiliaryMode(11, 1);
        if (code.startsWith(u'3'))
            item.SetAuxiliaryMode(10, 1);
        rows << item;
    }
    // The items go in as one list; a result other than 1 fails the conversion.
    return CQordsSql::InsertRecords(CQoPrj(), db, QoAccountProject, rows) == 1;
}

// The group of the item code and the business kind of an old row; false when the row is not
// carried over.
bool classify(const QString& code0, int oldKind, int& group, QString& kind)
{
    // An empty code, or one that starts with something other than a digit, is treated as if it
    // started with 0 and lands in group 5 with kind 11.
    const QChar first = code0.isEmpty() ? QChar(u'0') : code0.at(0);
    const int digit = first.isDigit() ? first.digitValue() : 0;
    switch (digit) {
    case 0:
    case 1:
        // The auxiliary group is the first digit plus 5: 0 and 1 give 5 and 6, and below 3 and 4
        // give 8 and 9.
        group = digit + 5;
        kind = QStringLiteral("11");
        return true;
    case 3:
    case 4:
        group = digit + 5;
        // Under digits 3 and 4 the old kind decides as well. An old kind outside this list drops
        // the row, while an empty one was read as 0 and gives 31.
        switch (oldKind) {
        case 0: kind = QStringLiteral("31"); return true;
        case 10: kind = QStringLiteral("33"); return true;
        case 11: kind = QStringLiteral("23"); return true;
        case 20: kind = QStringLiteral("32"); return true;
        case 22: kind = QStringLiteral("22"); return true;
        default: return false;
        }
    default:
        return false;
    }
}

bool convertRows(CQodbs* db)
{
    QString columns = QStringLiteral("T,TT,DH,DM,DK,WNZ,WNO,Mry,MK,LB,OP,KNO0,KNO1,KNO2,KNO3,KNO4,JC,RN,MY");
    // Puts the alias before each name, so "T,TT" becomes "A.T,A.TT"; DH exists in both joined
    // tables and would be ambiguous without it.
    columns = QStringLiteral("A.") + columns.replace(u',', QStringLiteral(",A."));
    QStringList old[OldColumnCount];
    // The left join keeps an indicator row that has no entry in YsZbDir.
    const int count = db->QueryColumns(QStringLiteral("Select ") + columns +
                                           QStringLiteral(",B.TP,B.OPNO1,B.OPNO2,B.OPNO3 From YsZb As A Left Join "
                                                          "YsZbDir As B On(A.DH=B.DH)"),
                                       old, OldColumnCount);
    if (count < 0)
        return false;
    // Old codes carry one leading character that the new ones do not: "1201" is stored as "201".
    // For KNO0 that character is the digit classify needs, so classify gets the full code.
    const auto withoutFirst = [](const QString& text) { return text.trimmed().mid(1); };
    for (int i = 0; i < old[OldDate].size(); ++i) {
        const auto at = [&](int column) { return old[column].value(i); };
        int group = 0;
        QString kind;
        // A row that is not carried over is skipped and does not fail the conversion.
        if (!classify(at(OldCode0).trimmed(), leadingNumber(at(OldKind)), group, kind))
            continue;
        CYsZb row;
        const auto set = [&row](int position, const QString& text) { row.GetValue(position).SetFromText(text.trimmed()); };
        // The new month is the year of the date followed by the old month: "20050315" with "03"
        // gives "200503".
        const QString date = at(OldDate).trimmed();
        set(CCwBill::ColDate, date);
        set(CCwBill::ColMonth, date.left(4) + at(OldMonth).trimmed());
        set(CCwBill::ColDocument, at(OldNumber));
        set(CYsZb::ColSourceDocument, at(OldSourceNumber));
        set(CYsZb::ColWord, at(OldWord));
        set(CYsZb::ColWordNumber, at(OldWordNumber));
        set(CCwBill::ColSummary, at(OldSummary));
        set(CCwBill::ColFlag, at(OldFlag));
        set(CCwBill::ColInternal, at(OldInternal));
        set(CCwBill::ColLine, at(OldLine));
        set(CCwBill::ColAmount, at(OldAmount));
        set(CYsZb::ColTitle, at(OldTitle));
        // A row without a maker is given operator 101.
        const QString maker = at(OldMaker).trimmed();
        set(CCwBill::ColMaker, maker.isEmpty() ? QStringLiteral("101") : maker);
        set(CCwBill::ColReviewer, at(OldReviewer));
        set(CCwBill::ColCashier, at(OldCashier));
        set(CCwBill::ColAux0 + 11, withoutFirst(at(OldCode1)));
        set(CCwBill::ColAux0 + 10, withoutFirst(at(OldCode2)));
        set(CCwBill::ColAux0 + 2, withoutFirst(at(OldCode4)));
        set(CCwBill::ColAux0 + group, withoutFirst(at(OldCode0)));
        set(CYsZb::ColSourceAux0 + group, withoutFirst(at(OldSourceCode)));
        set(CCwBill::ColAccount, kind);
        // These two kinds also name a source item: 32 gets 22 and 33 gets 23. For the other kinds
        // the field stays unset.
        if (kind == QStringLiteral("32") || kind == QStringLiteral("33"))
            set(CYsZb::ColSourceItem, kind == QStringLiteral("32") ? QStringLiteral("22") : QStringLiteral("23"));
        if (CQordsSql::Insert(row, db, QoLedgerBook4) != 1)
            return false;
    }
    return true;
}

// Group 11 of the old files is the group 00 of this program: any group 00 gives way to it.
bool recodeGroupEleven(CQodbs* db)
{
    CQoPrj group;
    const int found = CQordsSql::Select(group, db, QoAccountGroups, QStringLiteral("Where KNO='11'"));
    if (found < 0)
        return false;
    if (found == 0)
        return true;
    // The old 00 has to go before 11 is renamed, or two groups would hold the same code. This runs
    // only once a group 11 was found, so a data file without one keeps its 00.
    if (CQordsSql::Delete(group, db, QoAccountGroups, QStringLiteral("Where KNO='00'")) < 0)
        return false;
    // Copied before SetCode, so that ModifyQuiet still gets the row under the code 11.
    CQoPrj old(group);
    group.SetCode(QStringLiteral("00"));
    return group.ModifyQuiet(db, QoAccountGroups, old) != 0;
}

bool convertTexts(CQodbs* db)
{
    QStringList documents[2];
    if (db->QueryColumns(QStringLiteral("Select Distinct TT,DH From ") + CYsZb().GetTableName(QoLedgerBook4),
                         documents, 2) < 0)
        return false;
    for (int i = 0; i < documents[0].size(); ++i) {
        const QString month = documents[0].at(i).trimmed();
        const QString number = documents[1].at(i).trimmed();
        QString text;
        QString note;
        // A document's text is spread over four tables, with five text and two note pieces in
        // each. They are joined in table order, and a table without a row for the number adds
        // nothing.
        for (int n = 0; n < 4; ++n) {
            QStringList pieces[2];
            const QString sql = QStringLiteral("Select \a+(\brtrim(TXT0)\a+\brtrim(TXT1)\a+\brtrim(TXT2)\a+\brtrim(TXT3)"
                                               "\a+\brtrim(TXT4)\a+)\b,\a+(\brtrim(NT0)\a+\brtrim(NT1)\a+)\b "
                                               "From YsZbFile%1 Where DH=%2")
                                    .arg(n)
                                    .arg(QuoteText(number));
            if (db->QueryColumns(sql, pieces, 2) < 0)
                return false;
            text += pieces[0].value(0);
            note += pieces[1].value(0);
        }
        if (text.isEmpty() && note.isEmpty())
            continue;
        // In the old texts the characters with the codes 20 and 21 stand for line feed and
        // carriage return.
        for (QString* t : {&text, &note})
            t->replace(QChar(20), u'\n').replace(QChar(21), u'\r');
        // Checked after the replacement, so a text of nothing but spaces and restored line breaks
        // counts as blank. A record is stored when at least one of text and note has content, and
        // then takes both.
        static const QString blanks = QStringLiteral(" \n\t\r");
        const auto blank = [](const QString& t) {
            return std::all_of(t.cbegin(), t.cend(), [](QChar c) { return blanks.contains(c); });
        };
        if (blank(text) && blank(note))
            continue;
        CYsZbText record;
        record.GetStr(CYsZbText::ColMonth) = month;
        record.GetStr(CYsZbText::ColDocument) = number;
        record.GetBinary(CYsZbText::ColText) = text;
        record.GetBinary(CYsZbText::ColNote) = note;
        if (CQordsSql::Insert(record, db, 0) != 1)
            return false;
    }
    return true;
}

bool moveTemplateNumbers(CQodbs* db)
{
    // Pairs of old and new number. No new number is also an old one in the list, so the order of
    // the moves does not matter.
    static const int moves[][2] = {{223, 331}, {225, 332}, {224, 333}, {226, 334}, {234, 340}, {229, 336}};
    for (const auto& move : moves) {
        if (!RenumberFormModule(move[0], move[1], db))
            return false;
    }
    return true;
}

} // namespace

int ConvertOldIndicatorTables(CQodbs* db)
{
    const int exists = db->TableOrColumnExists(QStringLiteral("YsZb"));
    if (exists < 0)
        return 0;
    // The answer is a set of bits; without bit 1 there is no old table and nothing to convert,
    // which counts as success.
    if (!(exists & 1))
        return 1;
    CSysCsTab marker;
    const int converted = marker.LoadFirst(db, kQoOldIndicatorsConvertedCs, 0, QString(), QString(), QString(), false);
    if (converted < 0)
        return 0;
    if (converted > 0)
        return 1;
    // Opened after the checks, so a data file with nothing to convert starts no transaction.
    CQoTransaction trans(db);
    if (!trans)
        return 0;
    // The marker row is written last and inside the transaction: it can exist only if the steps
    // before it succeeded, and a failed run can be repeated.
    const bool done = setGroupKinds(db) && insertFirstLevelItems(db) && convertRows(db) && recodeGroupEleven(db) &&
                      convertTexts(db) && moveTemplateNumbers(db) &&
                      marker.InsertRow(db, kQoOldIndicatorsConvertedCs, 0, QStringLiteral("指标旧表已转换"), QString(),
                                       QString());
    if (!done) {
        // Taken before the rollback, which works on the same connection and could replace the
        // error text.
        const QString error = db->GetLastError();
        trans.Rollback();
        db->SetErrorText(error.isEmpty() ? QStringLiteral("指标旧表转换失败") : error);
        return 0;
    }
    return trans.Commit() ? 1 : 0;
}
