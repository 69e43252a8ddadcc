#include "importers/AccessImporters.h"

#include "codetables/CVrlMonth.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "exchange/ConversionSteps.h"
#include "ledger/CCwBill.h"
#include "shell/Opr.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

int ReadSourceRows(CQodbs* source, const QString& sql, const QVariantList& bound, QList<QVariantList>& rows,
                   QStringList* passedOver)
{
    rows.clear();
    QSqlQuery command;
    bool ok = source->PrepareCommand(command, sql);
    if (ok) {
        for (const QVariant& value : bound)
            command.addBindValue(value);
        ok = source->RunCommand(command);
    }
    if (!ok) {
        if (passedOver)
            *passedOver << QStringLiteral("读取失败：%1（%2）").arg(sql.simplified(), source->GetLastError());
        return -1;
    }
    while (command.next()) {
        const int n = command.record().count();
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << command.value(i);
        rows << row;
    }
    return int(rows.size());
}

QStringList ReadSourceOperators(CQodbs* source, const QString& sql, QStringList& passedOver)
{
    QList<QVariantList> rows;
    ReadSourceRows(source, sql, {}, rows, &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << row.value(0).toString().trimmed();
    names.removeAll(QString());
    if (names.isEmpty())
        names << QStringLiteral("管理员");
    return names;
}

bool OpenAccessSource(CQodbs& source, const QString& path, CQodbs* settingsFrom)
{
    source.SetEngine(QoSqlEngine::Access);
    source.SetShowErrors(false);
    return source.Open(path, settingsFrom ? settingsFrom->GetConnInfo() : CQoConnInfo());
}

bool IsPlainSqlName(const QString& name)
{
    if (name.isEmpty() || name.size() > 128 || name.at(0).isDigit())
        return false;
    for (const QChar c : name) {
        const bool ascii = c.unicode() < 128;
        if (!ascii || !(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

void NoteFailedStatement(CQodbs* target, const QString& what, QStringList& passedOver)
{
    passedOver << QStringLiteral("%1未能写入：%2").arg(what, target->GetLastError());
}

namespace {

QString accessNumberKey(const QString& month, const QString& letters)
{
    return month + u'|' + letters.toUpper();
}

} // namespace

void CCwChgVoucherNumbers::Claim(const QString& month, const QString& letters, qint64 number)
{
    if (number >= 1 && number <= 9999)
        m_claimed[accessNumberKey(month, letters)].insert(int(number));
}

QString CCwChgVoucherNumbers::Take(const QString& month, const QString& letters, qint64 number,
                                   QStringList& passedOver)
{
    const QString key = accessNumberKey(month, letters);
    QSet<int>& taken = m_taken[key];
    if (number >= 1 && number <= 9999 && !taken.contains(int(number))) {
        taken.insert(int(number));
        return ZeroPadInt(int(number), 4);
    }
    const QSet<int>& claimed = m_claimed[key];
    int highest = 0;
    for (int n : claimed)
        highest = qMax(highest, n);
    for (int n : std::as_const(taken))
        highest = qMax(highest, n);
    int next = highest + 1;
    // Past the last number the gaps are used, lowest first.
    if (next > 9999) {
        next = 0;
        for (int n = 1; n <= 9999; ++n) {
            if (!claimed.contains(n) && !taken.contains(n)) {
                next = n;
                break;
            }
        }
    }
    const QString old = QStringLiteral("%1%2").arg(letters).arg(number);
    if (next == 0) {
        passedOver << QStringLiteral("凭证 %1 %2：本月该类凭证号已用完，未转换").arg(month, old);
        return QString();
    }
    taken.insert(next);
    const QString sequence = ZeroPadInt(next, 4);
    passedOver << QStringLiteral("凭证 %1 %2：凭证号%3，改为%4%5")
                      .arg(month, old,
                           number >= 1 && number <= 9999 ? QStringLiteral("已被占用") : QStringLiteral("不能用"),
                           letters, sequence);
    return sequence;
}

bool IsVoucherDateInYear(const QString& date, int year, const QString& month, const QString& number,
                         QStringList& passedOver)
{
    if (date.startsWith(QString::number(year)))
        return true;
    passedOver << QStringLiteral("凭证 %1 %2：日期%3不在%4年度，未转换").arg(month, number, date).arg(year);
    return false;
}

bool WriteConvertedVoucher(CQodbs* target, CCwBill& header, QList<CQords>& lines, bool merge,
                           QStringList& passedOver)
{
    const QString what = QStringLiteral("凭证 %1 %2").arg(header.GetStr(CCwBill::ColMonth), header.GetStr(CCwBill::ColNumber));
    // The directory row and its lines stand or fall together.
    CQoTransaction trans(target);
    bool ok = trans.IsOpen() && header.InsertDirectoryRecord(target, 1) > 0;
    if (ok) {
        if (merge) {
            QList<CQords> details = lines;
            QList<CQords> main;
            OrderVoucherLines(main, details);
            ok = WriteImportedVoucher(target, header, main, details) == 1;
        } else {
            ok = header.InsertVoucherLines(target, 1, 0, lines) != 0;
        }
    }
    ok = ok && trans.Commit();
    if (!ok)
        NoteFailedStatement(target, what, passedOver);
    return ok;
}

int InsertOpeningRow(CQodbs* target, int book, int year, const QString& account, int direction,
                     const QStringList& items, double amount, double quantity, double foreign)
{
    if (!IsOpeningWorthWriting(amount, quantity, foreign))
        return 0;
    return InsertOpeningRowOfMonth(target, book, QString::number(year) + QStringLiteral("01"), account, direction,
                                   items, amount, quantity, foreign);
}

int InsertOpeningRowOfMonth(CQodbs* target, int book, const QString& month, const QString& account, int direction,
                            const QStringList& items, double amount, double quantity, double foreign)
{
    CCwBill row;
    row.GetStr(CCwBill::ColDate) =
        CVrlMonth(target, ModuleOfBook(book), month.left(4)).GetPeriodDate(month, false);
    row.GetStr(CCwBill::ColMonth) = month;
    row.GetStr(CCwBill::ColAccount) = account;
    for (int g = 0; g < items.size() && g < 15; ++g)
        row.GetStr(CCwBill::ColAux0 + g) = items.at(g);
    row.GetStr(CCwBill::ColSummary) = QStringLiteral("    年初余额");
    row.SetInt(CCwBill::ColDirection, direction);
    row.GetDouble(CCwBill::ColAmount) = amount;
    row.GetDouble(CCwBill::ColQuantity) = quantity;
    row.GetDouble(CCwBill::ColForeign) = foreign;
    row.SetInt(CCwBill::ColReconcile, 3);
    row.SetInt(CCwBill::ColLine, 0);
    row.SetInt(CCwBill::ColBalance, 0);
    row.SetInt(CCwBill::ColInternal, 0);
    SetRecordOperators(kOprAdministrator, row);
    return CQordsSql::Insert(row, target, book) == 1 ? 1 : -1;
}

bool IsLeafCode(const QString& code, const QStringList& codes)
{
    for (const QString& other : codes) {
        if (other != code && other.startsWith(code))
            return false;
    }
    return true;
}

double SourceNumber(const QVariant& value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

int YearOfFolderName(const QString& name)
{
    if (name.size() != 4)
        return 0;
    for (const QChar c : name) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int year = name.toInt();
    return year >= 1900 && year <= 9999 ? year : 0;
}
