#include "ledger/CCwBill.h"
#include "ledger/LedgerSelection.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"

namespace {

const char* const kSummaryKeys = "QoVoucherSummaryKeys";

// The chosen vouchers as rows of a private table, so that one join selects their lines; the
// keys travel as bound values and never become SQL text.
bool writeSummaryKeys(CQodbs* db, const QString& keys)
{
    const QString table = QString::fromLatin1(kSummaryKeys);
    if (!db->Execute(QStringLiteral("Drop Table If Exists ") + table)
        || !db->Execute(QStringLiteral("Create Temp Table %1 (TT \aChar\b(6),CER \aChar\b(60),HDO \aChar\b(60))").arg(table)))
        return false;
    QStringList parts;
    for (const QString& key : keys.split(u';')) {
        if (!key.trimmed().isEmpty())
            parts << key.trimmed();
    }
    if (parts.isEmpty())
        return true;
    return db->RunCommandRows(QStringLiteral("Insert Into %1(TT,CER,HDO) Values(?,?,?)").arg(table), int(parts.size()),
                              [&](int i, QVariantList& values) {
                                  const QString& key = parts.at(i);
                                  // An empty part is bound as '' (a null text would bind as NULL).
                                  for (const QString& part : {key.left(6), key.section(u'_', 1, 1).left(60),
                                                              key.section(u'_', 2, 2).left(60)})
                                      values << (part.isNull() ? QStringLiteral("") : part);
                              })
        == 1;
}

// The rows of a book table (alias B) of the chosen keys (alias K); the unit joins only where
// each voucher keeps one unit.
LedgerSelection summaryKeyRows(CQodbs* db)
{
    LedgerSelection s;
    s.alias = QStringLiteral("B");
    s.sameAs.month = QStringLiteral("K.TT");
    s.sameAs.number = QStringLiteral("K.CER");
    if (GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, db) != 0)
        s.sameAs.unit = QStringLiteral("K.HDO");
    return s;
}

} // namespace

int CCwBill::QueryVoucherSummary(CQodbs* db, int book, const QString& keys, const QString& unit,
                                 const QString& account, QList<CQords>& out)
{
    // The level below the account: the longest code of its sub-accounts, or the account itself
    // when it has none (the first level when no account is given).
    int n = CQoPrj().GetMaxCodeUnder(db, QoAccountLedger, account, false, false, unit);
    if (n < 0)
        return -1;
    if (n == 0)
        n = int(account.size());
    out.clear();
    if (n <= 0) {
        GetLong(ColAttachments) = 0;
        return 0;
    }
    if (!writeSummaryKeys(db, keys))
        return -1;
    const QString table = QString::fromLatin1(kSummaryKeys);
    const QString levelText = QStringLiteral("Left(B.KNO,%1)").arg(n);
    // The lines of the keys under the account, with its sub-accounts.
    const LedgerSelection keyRows = summaryKeyRows(db);
    LedgerSelection under = keyRows;
    under.include[LedgerSelection::KeyAccount] = account;
    const QString where = BuildLedgerWhere(under).Inline();
    QStringList c[3];
    const int rows = db->QueryColumns(
        QStringLiteral("Select Sum(B.MY*(abs(B.F)+B.F)/2),Sum(B.MY*(abs(B.F)-B.F)/2),%1 From %2 B,%3 K Where %4 "
                       "Group By %1 Order By %1")
            .arg(levelText, GetBookTableName(false, book, 0), table, where),
        c, 3);
    if (rows < 0)
        return -1;
    for (int r = 0; r < rows; ++r) {
        GetDouble(ColAmount) = c[0].at(r).toDouble();
        GetDouble(ColQuantity) = c[1].at(r).toDouble();
        GetStr(ColAccount) = c[2].at(r).trimmed();
        out << CQords(*this);
    }
    int attachments = 0;
    if (db->QueryInt(QStringLiteral("Coalesce(Sum(B.PN),0) From %1 B,%2 K Where %3")
                         .arg(GetBookTableName(true, book, 0), table, BuildLedgerWhere(keyRows).Inline()),
                     attachments)
        < 0)
        return -1;
    GetLong(ColAttachments) = attachments;
    if (!db->Execute(QStringLiteral("Drop Table ") + table))
        return -1;
    return int(out.size());
}

void FillEmptySummaries(QList<CQords>& lines)
{
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].GetStr(CCwBill::ColSummary).isEmpty())
            lines[i].GetStr(CCwBill::ColSummary) = lines.at(i - 1).GetStr(CCwBill::ColSummary);
    }
}

namespace {

// Whether the line takes part in a repeat pass: an account, and a direction of ±1 for the
// filling pass or any other for the blanking pass.
bool inRepeatPass(const CQords& line, bool signedDirection)
{
    if (line.GetStr(CCwBill::ColAccount).isEmpty())
        return false;
    const int f = int(line.GetLong(CCwBill::ColDirection));
    return (f == 1 || f == -1) == signedDirection;
}

bool sameRepeatGroup(const CQords& a, const CQords& b)
{
    return a.GetStr(CCwBill::ColAccount) == b.GetStr(CCwBill::ColAccount)
        && a.GetLong(CCwBill::ColDirection) == b.GetLong(CCwBill::ColDirection);
}

bool repeatLineFilledIn(const CCwBill& line)
{
    return line.HasAuxiliaryCodes() || !line.GetStr(CCwBill::ColSummary).isEmpty() || !line.IsZeroAmount();
}

QString repeatTextAt(const QList<QStringList>& texts, int group, int line)
{
    return group < texts.size() && line < texts.at(group).size() ? texts.at(group).at(line) : QString();
}

void setRepeatTextAt(QList<QStringList>& texts, int group, int line, const QString& text)
{
    if (group < texts.size() && line < texts.at(group).size())
        texts[group][line] = text;
}

} // namespace

void CCwBill::BlankRepeatedEntries(QList<CQords>& lines, QList<QStringList>& texts)
{
    repeatEntries(lines, texts, false);
}

void CCwBill::FillRepeatedEntries(QList<CQords>& lines, QList<QStringList>& texts)
{
    repeatEntries(lines, texts, true);
}

// The lines of one account and direction, taken in order, carry running values: the blanking
// pass clears what repeats them, the filling pass gives them to lines that left them out.
void CCwBill::repeatEntries(QList<CQords>& lines, QList<QStringList>& texts, bool fill)
{
    for (int first = 0; first < lines.size(); ++first) {
        if (!inRepeatPass(lines.at(first), fill))
            continue;
        bool seen = false;
        for (int j = 0; j < first && !seen; ++j)
            seen = inRepeatPass(lines.at(j), fill) && sameRepeatGroup(lines.at(j), lines.at(first));
        if (seen)
            continue;
        GetStr(ColSummary) = lines.at(first).GetStr(ColSummary);
        for (int g = 0; g < 15; ++g)
            GetStr(ColAux0 + g) = lines.at(first).GetStr(ColAux0 + g);
        QStringList running;
        for (int g = 0; g < 15; ++g)
            running << repeatTextAt(texts, g, first);
        for (int i = first + 1; i < lines.size(); ++i) {
            CQords& line = lines[i];
            if (!sameRepeatGroup(line, lines.at(first)))
                continue;
            if (fill && !repeatLineFilledIn(CCwBill(line)))
                continue;
            QString& summary = line.GetStr(ColSummary);
            if (fill ? summary.isEmpty() : summary == GetStr(ColSummary))
                summary = fill ? GetStr(ColSummary) : QString();
            else
                GetStr(ColSummary) = summary;
            for (int g = 0; g < 15; ++g) {
                QString& code = line.GetStr(ColAux0 + g);
                if (fill ? code.size() < 2 : code == GetStr(ColAux0 + g)) {
                    code = fill ? GetStr(ColAux0 + g) : QString();
                    setRepeatTextAt(texts, g, i, fill ? running.at(g) : QString());
                } else {
                    GetStr(ColAux0 + g) = code;
                    running[g] = repeatTextAt(texts, g, i);
                }
            }
        }
    }
}
