#include "exchange/ImportRows.h"

#include "exchange/ImportChecks.h"

#include "accounts/CCerCls.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "ledger/LedgerSelection.h"
#include "shell/Opr.h"

#include <algorithm>
#include <cmath>

bool CQoImportedCodes::Load(CQodbs* db, int nTab)
{
    CQoPrj reader;
    QList<CQords> rows;
    if (CQordsSql::Select(reader, db, nTab, QString(), &rows) < 0)
        return false;
    QStringList codes;
    for (const CQords& row : std::as_const(rows)) {
        const QString code = row.GetCode().trimmed();
        if (code.isEmpty() || m_rows.contains(code))
            continue;
        m_rows.insert(code, CQoPrj(row));
        codes << code;
        const QString note = row.GetStr(CQoPrj::ColNote).trimmed();
        if (!note.isEmpty() && !m_byNote.contains(note))
            m_byNote.insert(note, code);
    }
    // Sorted, the codes below a code follow it at once.
    std::sort(codes.begin(), codes.end());
    for (qsizetype i = 0; i + 1 < codes.size(); ++i) {
        if (codes.at(i + 1).startsWith(codes.at(i)))
            m_parents.insert(codes.at(i));
    }
    return true;
}

const CQoPrj* CQoImportedCodes::Find(const QString& code) const
{
    const auto it = m_rows.constFind(code);
    return it == m_rows.cend() ? nullptr : &*it;
}

bool CQoVoucherWriter::SetNumber(CCwBill& row, const QString& letters, const QString& sequence)
{
    const QString classLetters = m_upperClasses ? letters.toUpper() : letters;
    if (!letters.isEmpty() && !m_classes.contains(letters)) {
        const int found = CCerCls::CountByLetters(m_db, classLetters);
        if (found < 0)
            return false;
        if (found == 0) {
            CCerCls added;
            added.GetStr(CCerCls::ColLetters) = classLetters;
            added.GetStr(CCerCls::ColName) = letters;
            if (added.Insert(m_db) != 1)
                return false;
        }
        m_classes.insert(letters);
    }
    row.SetVoucherNumber(letters, sequence.right(4));
    return true;
}

bool CQoRowBatches::Add(int nTab, const CQords& row)
{
    auto table = std::find_if(m_tables.begin(), m_tables.end(), [nTab](const auto& t) { return t.first == nTab; });
    if (table == m_tables.end()) {
        m_tables.append({nTab, QList<CQords>()});
        table = std::prev(m_tables.end());
    }
    table->second << row;
    return ++m_waiting < kBatchRows || Flush();
}

bool CQoRowBatches::Flush()
{
    if (m_waiting == 0)
        return true;
    m_waiting = 0;
    bool written = m_db->BeginAtomic();
    const bool atomic = written;
    // A batch is gone once it was tried, written or not: a refused one is never tried again.
    for (auto& [nTab, rows] : m_tables) {
        written = written && (rows.isEmpty() || CQordsSql::CopyRecordsIn(rows.first(), m_db, nTab, rows) == 1);
        rows.clear();
    }
    if (!atomic)
        return false;
    // A batch refused partway takes back what it had written: the caller is told, and what it
    // undoes or keeps holds no half of a batch.
    return m_db->EndAtomic(written) && written;
}

bool CQoVoucherWriter::Insert(CCwBill& row, int line)
{
    row.GetLong(CCwBill::ColLine) = line;
    row.GetStr(CCwBill::ColBalance) = QStringLiteral("1");
    row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
    FitToColumns(row);
    // The vouchers the directory holds already, read once.
    if (!m_vouchersRead) {
        QStringList keys[2];
        if (m_db->QueryColumns(QStringLiteral("Select TT,CER From ") + CCwBill().GetTableName(m_kind + 10), keys, 2) < 0)
            return false;
        for (int i = 0; i < keys[0].size(); ++i)
            m_vouchers.insert(keys[0].at(i).trimmed() + u'\t' + keys[1].at(i).trimmed());
        m_vouchersRead = true;
    }
    const QString key = row.GetStr(CCwBill::ColMonth) + u'\t' + row.GetStr(CCwBill::ColNumber);
    m_balance[key] += row.GetLong(CCwBill::ColDirection) * row.GetDouble(CCwBill::ColAmount);
    if (!m_rows.Add(m_kind, row))
        return false;
    if (m_vouchers.contains(key))
        return true;
    CCwBill header(row);
    header.MakeDirectoryRecord(m_db);
    m_vouchers.insert(key);
    m_newHeaders.insert(key);
    return m_rows.Add(m_kind + 10, header);
}

bool CQoVoucherWriter::Finish()
{
    if (!m_rows.Flush())
        return false;
    // Only a file that lost lines on the way can have vouchers that lost them; a whole file's
    // vouchers come in as its system kept them.
    if (!m_tally || m_tally->SkippedLines() == 0) {
        m_balance.clear();
        return true;
    }
    const QString book = CCwBill().GetTableName(m_kind);
    const QString directory = CCwBill().GetTableName(m_kind + 10);
    QStringList keys = m_balance.keys();
    keys.sort();
    for (const QString& key : std::as_const(keys)) {
        if (std::fabs(m_balance.value(key)) < 0.005)
            continue;
        const QString month = key.section(u'\t', 0, 0);
        const QString number = key.section(u'\t', 1);
        LedgerSelection voucher;
        voucher.month = month;
        voucher.number = number;
        LedgerSelection lines = voucher;
        lines.rows = LedgerSelection::EnteredMovements;
        if (!m_db->Execute(QStringLiteral("Delete From %1 Where %2").arg(book, BuildLedgerWhere(lines).Inline()))
            || (m_newHeaders.contains(key)
                && !m_db->Execute(QStringLiteral("Delete From %1 Where %2").arg(directory, BuildLedgerWhere(voucher).Inline()))))
            return false;
        if (m_tally)
            m_tally->RefuseVoucher(month, number, QStringLiteral("借贷不平衡"));
    }
    m_balance.clear();
    return true;
}

void FitToColumns(CQords& row)
{
    CQoDbColArray columns;
    const int n = std::min(row.GetColumns(columns), row.GetValueCount());
    for (int i = 0; i < n; ++i) {
        CQov& value = row.GetValue(i);
        if (columns.at(i).width > 0 && value.IsTextClass() && value.TextRef().size() > columns.at(i).width)
            value.TextRef().truncate(columns.at(i).width);
    }
}

bool InsertFitted(CQords& row, CQodbs* db, int nTab)
{
    FitToColumns(row);
    return CQordsSql::Insert(row, db, nTab) == 1;
}

bool IsEmptyAmount(double amount, double quantity, double foreign)
{
    return std::fabs(amount) < 0.0001 && std::fabs(quantity) < 0.000001 && std::fabs(foreign) < 0.0001;
}

QString WithoutSpaces(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

bool CQoNewCodes::Insert(int nTab, const QString& code, const QString& name, const QString& note)
{
    if (code.isEmpty())
        return true;
    auto found = m_codes.find(nTab);
    if (found == m_codes.end()) {
        QStringList column;
        if (m_db->QueryColumns(QStringLiteral("Select KNO From ") + CQoPrj().GetTableName(nTab), &column, 1) < 0)
            return false;
        QSet<QString> codes;
        for (const QString& c : std::as_const(column))
            codes.insert(c.trimmed());
        found = m_codes.insert(nTab, codes);
    }
    if (found->contains(code))
        return true;
    CQoPrj row;
    row.SetCode(code);
    row.SetName(name);
    row.GetStr(CQoPrj::ColNote) = note;
    row.SetInt(CQoPrj::ColDirection, 1);
    if (!InsertFitted(row, m_db, nTab))
        return false;
    found->insert(code);
    m_touched.insert(nTab);
    return true;
}

bool ImportNamedOperators(CQodbs* db, const QStringList& names)
{
    for (int v = 0; v < names.size(); ++v) {
        const QString code = QString::number(101 + v);
        COpr stored;
        const int found = stored.LoadOperator(db, false, false, code);
        if (found < 0)
            return false;
        COpr changed = found > 0 ? stored : COpr();
        changed.SetCode(code);
        changed.SetName(names.at(v));
        if (code != QLatin1String("101"))
            changed.GetStr(COpr::ColPassword) = kOprNoPasswordYet;
        FitToColumns(changed);
        if (found > 0) {
            QList<int> columns {int(COpr::ColName)};
            if (code != QLatin1String("101"))
                columns << int(COpr::ColPassword);
            if (CQordsSql::UpdateColumns(changed, db, 0, QStringLiteral("Where OPNO=") + QuoteText(code), columns) != 1)
                return false;
        } else {
            QList<CQords> rows {changed};
            if (!COpr::InsertRecords(db, rows))
                return false;
        }
    }
    return true;
}
