#include "exchange/ConvertedBookWriter.h"

#include "exchange/ConversionSteps.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ImportChecks.h"
#include "exchange/ImportRows.h"

#include "accounts/AccountingParameters.h"
#include "accounts/CCerCls.h"
#include "accounts/CCwPrj.h"
#include "accounts/CQoPrj.h"
#include "accounts/CWbt.h"
#include "codetables/CVrlMonth.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"
#include "shell/AppAccessors.h"
#include "shell/DataFileNames.h"
#include "shell/Opr.h"
#include "shell/AppSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

// The width of the books' summary column.
constexpr int kBookSummaryWidth = 100;

// The lines of the accounting vouchers that are written line by line: each line, the directory
// row of its voucher the first time the voucher is met (unless the directory has it), and the
// voucher class of letters no class has, in upper case. Lines and directory rows go a batch at
// a time (CQoRowBatches); Finish writes the last of them.
class VoucherLineWriter {
public:
    explicit VoucherLineWriter(CQodbs* db)
        : m_db(db)
        , m_rows(db)
        , m_fit(CCwBill())
    {
    }

    // The voucher number of the letters and the sequence (its last four characters), the class
    // made when no class has the letters. false when the class cannot be read or written.
    bool SetNumber(CCwBill& row, const QString& letters, const QString& sequence)
    {
        if (!letters.isEmpty() && !m_classes.contains(letters)) {
            const QString classLetters = letters.toUpper();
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

    // The line with RN, ye 1 and jc 0, and its voucher's directory row when none exists.
    bool Insert(CCwBill& row, int line)
    {
        row.GetLong(CCwBill::ColLine) = line;
        row.GetStr(CCwBill::ColBalance) = QStringLiteral("1");
        row.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
        m_fit.Fit(row);
        // The vouchers the directory holds already, and whether each voucher keeps one unit,
        // read once: the whole book is written in one transaction.
        if (!m_vouchersRead) {
            QStringList keys[2];
            if (m_db->QueryColumns(QStringLiteral("Select TT,CER From ") + CCwBill().GetTableName(11), keys, 2) < 0)
                return false;
            for (int i = 0; i < keys[0].size(); ++i)
                m_vouchers.insert(keys[0].at(i).trimmed() + u'\t' + keys[1].at(i).trimmed());
            m_unitPerVoucher = GetAccountingParameterInt(QoModuleAccounting, QoParamOneUnitPerVoucher, m_db) != 0;
            m_vouchersRead = true;
        }
        if (!m_rows.Add(1, row))
            return false;
        // Read through the constant side: the row now shares its values with the batch, and a
        // write access would copy them all.
        const CCwBill& added = row;
        // A voucher's lines come one after another: a line of the voucher just met needs no key.
        if (m_lastKnown && added.GetStr(CCwBill::ColMonth) == m_lastMonth
            && added.GetStr(CCwBill::ColNumber) == m_lastNumber)
            return true;
        m_lastKnown = true;
        m_lastMonth = added.GetStr(CCwBill::ColMonth);
        m_lastNumber = added.GetStr(CCwBill::ColNumber);
        const QString key = m_lastMonth + u'\t' + m_lastNumber;
        if (m_vouchers.contains(key))
            return true;
        CCwBill header(row);
        header.MakeDirectoryRecord(m_unitPerVoucher);
        m_vouchers.insert(key);
        return m_rows.Add(11, header);
    }

    bool Finish() { return m_rows.Flush(); }

private:
    CQodbs* m_db;
    CQoRowBatches m_rows;
    const CQoColumnFit m_fit; // of the lines, all of the ledger's record class
    QSet<QString> m_classes;
    QSet<QString> m_vouchers;
    bool m_vouchersRead = false;
    bool m_unitPerVoucher = false;
    // The voucher of the line written last, which the directory has.
    bool m_lastKnown = false;
    QString m_lastMonth;
    QString m_lastNumber;
};

// The account's row of the chart, cut to its columns.
CQoPrj accountRow(const CQoBookAccount& source)
{
    CQoPrj account;
    account.SetCode(source.code);
    account.SetName(source.name);
    account.SetInt(CQoPrj::ColDirection, source.direction);
    account.GetStr(CQoPrj::ColQuantityUnit) = source.quantityUnit;
    if (source.quantities)
        account.SetAttribute(6, 1);
    for (int group : source.groups)
        account.SetAuxiliaryMode(group, 1);
    account.GetStr(CQoPrj::ColNote) = source.note;
    account.GetStr(CQoPrj::ColTel) = source.linkedAccount;
    if (source.accountClass != 0)
        account.SetAttribute(1, source.accountClass);
    if (!source.currency.isEmpty()) {
        account.GetStr(CQoPrj::ColCurrency) = source.currency;
        if (source.foreignAmounts != 0)
            account.SetAttribute(7, 1);
    } else if (source.foreignAmounts == 1) {
        account.SetAttribute(7, 1);
    }
    FitToColumns(account);
    return account;
}

bool writeChart(CQodbs* target, const QList<CQoBookAccount>& chart, bool replacesFile, bool classesKept,
                bool directionsFound)
{
    if (replacesFile && !target->Execute(QStringLiteral("Delete From ") + CQoPrj().GetTableName(QoAccountLedger)))
        return false;
    QList<CQords> rows;
    for (const CQoBookAccount& source : chart) {
        if (!source.kept)
            rows << accountRow(source);
    }
    // A chart the data file keeps whole is left as it stands.
    if (rows.isEmpty() && std::all_of(chart.cbegin(), chart.cend(), [](const CQoBookAccount& a) { return a.kept; }))
        return true;
    CQoPrj table;
    return (rows.isEmpty() || CQordsSql::CopyRecordsIn(table, target, QoAccountLedger, rows) == 1)
           && table.RebuildParentCodes(target, QoAccountLedger) != 0
           && (classesKept || FindStandardAccounts(target, directionsFound) != 0);
}

// The cashier's chart of its own, where the book gives one; an account that copies the
// ledger's takes the class its ledger account was written with.
bool writeCashierChart(CQodbs* target, const QList<CQoBookAccount>& chart)
{
    QList<CQords> rows;
    for (const CQoBookAccount& source : chart) {
        CQoPrj account = accountRow(source);
        if (source.ledgerClass) {
            CQoPrj ledger;
            const int found = ledger.FindByTypeCode(target, QoAccountLedger, source.code, 0);
            if (found < 0)
                return false;
            if (found > 0)
                account.SetAttribute(1, ledger.GetAttribute(1));
        }
        rows << account;
    }
    CQoPrj table;
    return rows.isEmpty()
           || (CQordsSql::InsertRecords(table, target, QoAccountCashier, rows) == 1
               && table.RebuildParentCodes(target, QoAccountCashier) != 0);
}

bool writePeriods(CQodbs* target, const QList<CQoBookPeriod>& periods)
{
    CVrlMonth months(target, 1);
    return std::all_of(periods.cbegin(), periods.cend(), [&months](const CQoBookPeriod& period) {
        return months.AddMonth(period.year, ZeroPadInt(period.period, 2), period.first, period.last);
    });
}

// The currencies the file lacks, by code.
bool writeCurrencies(CQodbs* target, const QList<CQoBookCurrency>& currencies)
{
    QStringList present;
    if (!currencies.isEmpty()
        && target->QueryColumns(QStringLiteral("Select KNO From ") + CWbt().GetTableName(0), &present, 1) < 0)
        return false;
    QSet<QString> codes;
    for (const QString& code : std::as_const(present))
        codes.insert(code.trimmed());
    for (const CQoBookCurrency& currency : currencies) {
        if (currency.code.isEmpty() || codes.contains(currency.code))
            continue;
        CWbt row;
        row.GetStr(CWbt::ColCode) = currency.code;
        row.GetStr(CWbt::ColName) = currency.name;
        row.GetStr(CWbt::ColUnit) = currency.unit.isEmpty() ? QStringLiteral("元") : currency.unit;
        if (!InsertFitted(row, target, 0))
            return false;
        codes.insert(currency.code);
    }
    return true;
}

// The item classes, and by group the code each source item code became.
// The unit's legal representative and head where the book names them, each cut to its column;
// one the book does not name keeps the new file's.
bool writeUnitPeople(CQodbs* target, const QString& representative, const QString& head)
{
    for (const auto& [column, value] : {std::pair {QStringLiteral("T1"), representative.trimmed()},
                                        std::pair {QStringLiteral("KJ"), head.trimmed()}}) {
        if (!value.isEmpty()
            && target->RunCommandRows(QStringLiteral("Update SysTab Set %1=?").arg(column), 1,
                                      [&value](int, QVariantList& row) { row << value.left(40); })
                   != 1)
            return false;
    }
    return true;
}

bool writeItemClasses(CQodbs* target, const QList<CQoBookItemClass>& classes, bool replaceFile, bool codesKept,
                      QHash<int, QHash<QString, QString>>& codes)
{
    if (replaceFile) {
        if (!target->Execute(QStringLiteral("Delete From ") + CQoPrj().GetTableName(QoAccountGroups)))
            return false;
        for (const CQoBookItemClass& itemClass : classes) {
            if (!target->Execute(QStringLiteral("Delete From ") + CQoPrj().GetTableName(QoAccountSubjects + itemClass.group)))
                return false;
        }
    }
    for (const CQoBookItemClass& itemClass : classes) {
        // The fixed groups have their rows; a name given renames one.
        if (!replaceFile && itemClass.group < 4 && !itemClass.name.trimmed().isEmpty()
            && !MoveAuxiliaryGroup(target, itemClass.group, itemClass.group, itemClass.name.trimmed()))
            return false;
        // A class of the book takes the place of a group the file had under its number.
        if (!replaceFile && itemClass.group >= 4
            && target->RunCommandRows(QStringLiteral("Delete From %1 Where KNO=?").arg(CQoPrj().GetTableName(QoAccountGroups)),
                                      1, [&itemClass](int, QVariantList& row) { row << ZeroPadInt(itemClass.group, 2); })
                   != 1)
            return false;
        // Items the file holds already stay as they are.
        QStringList present;
        if (target->QueryColumns(QStringLiteral("Select KNO From ") + CQoPrj().GetTableName(QoAccountSubjects + itemClass.group),
                                 &present, 1)
            < 0)
            return false;
        for (QString& code : present)
            code = code.trimmed();
        CQoBookItemClass added = itemClass;
        added.codes.clear();
        added.names.clear();
        added.notes.clear();
        added.units.clear();
        for (int n = 0; n < itemClass.codes.size(); ++n) {
            if (present.contains(itemClass.codes.at(n)))
                continue;
            added.codes << itemClass.codes.at(n);
            added.names << itemClass.names.at(n);
            if (!itemClass.notes.isEmpty())
                added.notes << itemClass.notes.at(n);
            if (!itemClass.units.isEmpty())
                added.units << itemClass.units.at(n);
        }
        if (!WriteAuxiliaryClass(target, itemClass.group, itemClass.name, replaceFile || itemClass.group >= 4, added.codes,
                                 added.names, added.notes, itemClass.note, codesKept, itemClass.kind,
                                 !itemClass.units.isEmpty(), added.units))
            return false;
        const QStringList written = codesKept ? added.codes : ConvertedItemCodes(added.codes);
        for (int n = 0; n < added.codes.size(); ++n)
            codes[itemClass.group].insert(added.codes.at(n), written.at(n));
    }
    return classes.isEmpty() || CQoPrj().RebuildParentCodes(target, QoAccountGroups) != 0;
}

// The catch-all item of each class that has one, under the next code the file proposes after
// the class's items; one the file proposes none for is listed, and its rows name no item.
bool writeCatchAllItems(CQodbs* target, const QList<CQoBookItemClass>& classes,
                        QHash<int, QHash<QString, QString>>& codes, QStringList& passedOver)
{
    for (const CQoBookItemClass& itemClass : classes) {
        if (itemClass.catchAllItem.isEmpty())
            continue;
        CQoPrj item;
        QString code;
        const int table = QoAccountSubjects + itemClass.group;
        item.ProposeNextCode(target, table, QString(), QString(), code);
        item.SetCode(code);
        item.SetName(itemClass.catchAllName);
        item.SetInt(CQoPrj::ColDirection, 1);
        if (code.isEmpty()) {
            passedOver << QStringLiteral("辅助项目“%1”：没有可用的编码，未转换").arg(itemClass.catchAllName);
        } else if (CQordsSql::Insert(item, target, table) != 1) {
            return false;
        }
        codes[itemClass.group].insert(itemClass.catchAllItem, code);
    }
    return true;
}

// The items by group as the codes they became in the file.
QStringList writtenItems(const QStringList& items, const QHash<int, QHash<QString, QString>>& codes)
{
    QStringList written;
    for (int g = 0; g < items.size() && g < kQoAuxGroups; ++g) {
        const QString item = items.at(g).trimmed();
        written << codes.value(g).value(item, item);
    }
    return written;
}

// The words the conversion list and the import's tally show for why the data file passed an
// opening over.
QString passedOverReason(const QString& why)
{
    if (why == QLatin1String("notInChart"))
        return QStringLiteral("科目不存在");
    if (why == QLatin1String("notLeaf"))
        return QStringLiteral("不是末级科目");
    if (why == QLatin1String("noClass"))
        return QStringLiteral("没有辅助核算项目");
    return why;
}

// The classes kept flat lose the parents their codes' beginnings gave them; then those that ask
// for codes of one length and whose items' codes differ in length are renumbered, every
// reference following its item (one that cannot be is listed and keeps its codes). The
// renumbering's own report is no news to the operator of a conversion.
bool finishItemClasses(CQodbs* target, const QList<CQoBookItemClass>& classes, QStringList& passedOver)
{
    for (const CQoBookItemClass& itemClass : classes) {
        if (itemClass.flat
            && !target->Execute(QStringLiteral("Update %1 Set FNO=''").arg(CQoPrj().GetTableName(QoAccountSubjects + itemClass.group))))
            return false;
    }
    const QString message = target->GetCommitMessage();
    for (const CQoBookItemClass& itemClass : classes) {
        QSet<qsizetype> lengths;
        for (const QString& code : itemClass.codes)
            lengths.insert(code.size());
        if (!itemClass.codesOfOneLength || lengths.size() < 2)
            continue;
        CQoPrj table;
        if (table.RenumberCodes(target, QoAccountSubjects + itemClass.group, QString(), QString(),
                                QStringLiteral("Order By KNO"))
            == 0)
            passedOver << QStringLiteral("辅助核算“%1 %2”的编码未能改为同一长度：%3")
                              .arg(itemClass.group)
                              .arg(itemClass.name.isEmpty() ? table.GetCaption(QoAccountSubjects + itemClass.group)
                                                            : itemClass.name,
                                   target->GetLastError());
    }
    target->SetCommitMessage(message);
    return true;
}

void setItems(CCwBill& row, const QStringList& items, const QHash<int, QHash<QString, QString>>& codes)
{
    const QStringList written = writtenItems(items, codes);
    for (int g = 0; g < written.size(); ++g)
        row.GetStr(CCwBill::ColAux0 + g) = written.at(g);
}

} // namespace

bool WriteConvertedBook(CQodbs* target, const CQoConvertedBook& book, QStringList& passedOver)
{
    CCwChgOperators operators;
    QHash<int, QHash<QString, QString>> itemCodes;
    QStringList letters = book.classLetters;
    QStringList classNames = book.classNames;
    while (classNames.size() < letters.size())
        classNames << QString();
    for (const CQoBookVoucher& voucher : book.vouchers) {
        if (voucher.book == 1 && !voucher.letters.trimmed().isEmpty()) {
            letters << voucher.letters;
            classNames << (book.lettersCaseKept ? voucher.letters.trimmed() : QString());
        }
    }
    // The cashier's own accounts, where the book has them, are a chart apart from the ledger's.
    QList<CQoBookAccount> ledgerChart;
    QList<CQoBookAccount> cashierChart;
    for (const CQoBookAccount& account : book.chart)
        (account.book == 2 ? cashierChart : ledgerChart) << account;
    // A book that names no unit and no source keeps the name the file was given, unless the
    // source names its unit in a field of its own.
    const bool named = book.unitNameFromSource || !book.unitName.trimmed().isEmpty() || !book.sourceFile.isEmpty();
    if ((named && !WriteConvertedUnitName(target, book.unitName, book.sourceFile, book.unitNameWidth))
        || !writeUnitPeople(target, book.representative, book.head)
        || (!book.operatorCodes && !WriteConvertedOperators(target, book.operators, operators))
        || (!book.postingReviewer.isEmpty()
            && !EnsureConvertedOperator(target, book.postingReviewer, book.postingReviewerName))
        || !writePeriods(target, book.periods)
        || !writeCurrencies(target, book.currencies) || !writeChart(target, ledgerChart, book.chartReplacesFile, book.accountClassesKept, book.accountDirectionsFound)
        || !writeCashierChart(target, cashierChart)
        || !writeItemClasses(target, book.itemClasses, book.itemClassesReplaceFile, book.itemCodesKept, itemCodes)
        || !writeCatchAllItems(target, book.itemClasses, itemCodes, passedOver) || !WriteVoucherClasses(target, letters, classNames))
        return false;

    // The openings and the vouchers are all the rows the books take here: the indexes of books
    // that hold no rows yet are made once they are in.
    CQoIndexesAfterRows bookIndexes(target);
    if (!bookIndexes.SetAside({CCwBill::GetBookTableName(false, 1, 0), CCwBill::GetBookTableName(true, 1, 0),
                               CCwBill::GetBookTableName(false, 2, 0)}))
        return false;
    bool cashier = false;
    CQoOpeningWriter openings(target, book.year, book.openingPeriod);
    for (const CQoBookOpening& opening : book.openings) {
        CCwChgOpening written;
        written.account = opening.account;
        written.group = opening.group;
        written.item = opening.group >= 0 ? itemCodes.value(opening.group).value(opening.item, opening.item) : QString();
        written.items = writtenItems(opening.items, itemCodes);
        written.side = opening.side;
        written.amount = opening.amount;
        written.quantity = opening.quantity;
        written.foreign = opening.foreign;
        written.withoutItems = opening.withoutItems;
        QString why;
        const int done = openings.Write(opening.book, written, &why, opening.book == 2 && !cashierChart.isEmpty());
        if (done < 0)
            return false;
        if (done == 0 && why != QLatin1String("nothing") && !book.openingsOffLeavesQuiet)
            passedOver << QStringLiteral("期初余额“%1”：未转换（%2）").arg(opening.account, passedOverReason(why));
        cashier = cashier || opening.book == 2;
    }
    if (!openings.Finish())
        return false;

    VoucherLineWriter vouchers(target);
    // The vouchers that write their own directory rows, and the cashier's book, a batch at a
    // time: the whole book is written in the caller's transaction, so no voucher needs a
    // transaction of its own.
    CQoRowBatches ownRowsBatches(target);
    // The widths of the ledger's columns, found once for every line and directory row.
    const CQoColumnFit billFit {CCwBill()};
    int cashierRows = 0;
    for (const CQoBookVoucher& voucher : book.vouchers) {
        QString day;
        CheckImportDate(voucher.date, book.year, &day);
        CCwBill row;
        row.GetStr(CCwBill::ColDate) = day;
        row.GetStr(CCwBill::ColMonth) = QString::number(book.year) + ZeroPadInt(voucher.period, 2);
        SetRecordOperators(kOprAdministrator, row);
        const auto codeOf = [&book, &operators](const QString& name) {
            return book.operatorCodes ? name.trimmed() : operators.CodeOf(name.trimmed());
        };
        const auto signerOf = [&book, &codeOf](const QString& name) {
            const QString code = codeOf(name);
            return code.isEmpty() && book.unlistedOperatorsAdministrator ? QString(kOprAdministrator) : code;
        };
        row.GetStr(CCwBill::ColMaker) = signerOf(voucher.maker);
        row.GetStr(CCwBill::ColReviewer) = signerOf(voucher.reviewer);
        if (voucher.cashierKept || !voucher.cashier.trimmed().isEmpty())
            row.GetStr(CCwBill::ColCashier) = codeOf(voucher.cashier);
        row.GetLong(CCwBill::ColAttachments) = voucher.attachments;
        row.GetStr(CCwBill::ColReconcile) = QStringLiteral("3");
        const QString classLetters = book.lettersCaseKept ? voucher.letters.trimmed() : voucher.letters.trimmed().toUpper();
        const bool journal = voucher.book == 2 && book.cashierJournal;
        if (journal) {
            // The journal's row quotes its voucher's number; its maker stands in every operator column.
            if (voucher.quotedKept)
                row.GetStr(CCwBill::ColNumber) = voucher.quoted;
            else
                row.SetVoucherNumber(classLetters, QString::number(voucher.number));
            const QString handler = row.GetStr(CCwBill::ColMaker).isEmpty() ? QString(kOprAdministrator)
                                                                               : row.GetStr(CCwBill::ColMaker);
            SetRecordOperators(book.cashierJournalMakerOnly ? QString(kOprAdministrator) : handler, row);
            row.GetStr(CCwBill::ColMaker) = handler;
            if (voucher.bareRow) {
                SetRecordOperators(QString(), row);
                row.GetStr(CCwBill::ColReconcile) = CCwBill().GetStr(CCwBill::ColReconcile);
            }
        }
        const bool underMainLines = voucher.book == 1 && book.linesUnderMainLines;
        const bool asRead = voucher.book == 1 && !underMainLines && book.linesAsRead;
        const bool ownRows = underMainLines || asRead;
        if (voucher.book == 1 && !ownRows && !vouchers.SetNumber(row, classLetters, ZeroPadInt(int(voucher.number), 4)))
            return false;
        if (ownRows)
            row.SetVoucherNumber(classLetters, ZeroPadInt(int(voucher.number), 4));
        bool cut = false;
        QString firstSummary;
        QList<CQords> stored;
        // Whether a stored line names an item, told as each is stored.
        bool itemised = false;
        for (int n = 0; n < voucher.lines.size(); ++n) {
            const CQoBookLine& line = voucher.lines.at(n);
            CCwBill written(row);
            int direction = 1;
            double amount = 0;
            ConvertLineAmount(line.debit, line.credit, direction, amount);
            QString summary = line.summary;
            if (book.summariesCut && summary.size() > kBookSummaryWidth) {
                summary.truncate(kBookSummaryWidth);
                cut = true;
            }
            if (firstSummary.isEmpty() && !summary.isEmpty())
                firstSummary = summary;
            written.GetStr(CCwBill::ColAccount) = line.account;
            written.GetStr(CCwBill::ColSummary) = summary;
            written.GetStr(CCwBill::ColDocument) = line.document;
            if (!line.mainSummary.isEmpty())
                written.GetStr(CCwBill::ColMainSummary) = line.mainSummary;
            written.GetLong(CCwBill::ColDirection) = direction;
            written.GetDouble(CCwBill::ColAmount) = amount;
            written.GetDouble(CCwBill::ColQuantity) = line.quantity;
            written.GetDouble(CCwBill::ColForeign) = line.foreign;
            if (line.attachments >= 0)
                written.GetLong(CCwBill::ColAttachments) = line.attachments;
            setItems(written, line.items, itemCodes);
            if (ownRows) {
                billFit.Fit(written);
                itemised = itemised || written.HasAuxiliaryCodes() != 0;
                stored << written;
                continue;
            }
            if (voucher.book == 1) {
                if (!vouchers.Insert(written, line.number >= 0 ? line.number : n))
                    return false;
                continue;
            }
            written.GetLong(CCwBill::ColLine) = line.number >= 0 ? line.number : cashierRows + (journal ? 1 : 0);
            ++cashierRows;
            written.GetStr(CCwBill::ColBalance) = QStringLiteral("1");
            written.GetStr(CCwBill::ColInternal) = QStringLiteral("0");
            billFit.Fit(written);
            if (!ownRowsBatches.Add(2, written))
                return false;
        }
        if (ownRows) {
            // The directory row first, then the lines as the voucher window would store them,
            // or as they were read.
            CCwBill header(row);
            // The directory row as the voucher window makes it: its lines alone carry the mark.
            header.GetStr(CCwBill::ColReconcile) = CCwBill().GetStr(CCwBill::ColReconcile);
            header.GetStr(CCwBill::ColSummary) = voucher.summary.isEmpty() ? firstSummary : voucher.summary;
            billFit.Fit(header);
            // The rows InsertDirectoryRecord, and InsertVoucherLines or WriteImportedVoucher, write.
            header.MakeDirectoryRecord(target);
            if (!ownRowsBatches.Add(11, header))
                return false;
            QList<CQords> lines;
            // Lines without items are their own main lines, in their order: ordering and merging
            // them would give them back as they are.
            if (asRead || !itemised) {
                lines = stored;
            } else {
                OrderVoucherLines(lines, stored);
                MergeVoucherLines(lines, stored);
            }
            for (const CQords& line : header.VoucherLineRows(target, lines)) {
                if (!ownRowsBatches.Add(1, line))
                    return false;
            }
        }
        if (cut)
            passedOver << QStringLiteral("凭证 %1 %2：摘要超过%3字，已截短")
                              .arg(row.GetStr(CCwBill::ColMonth), row.GetStr(CCwBill::ColNumber).trimmed())
                              .arg(kBookSummaryWidth);
    }
    if (!vouchers.Finish() || !ownRowsBatches.Flush() || !bookIndexes.Rebuild())
        return false;
    cashier = cashier || cashierRows > 0;
    // The cashier's chart is its own where the book gives one, else the accounts its book uses,
    // with their parents.
    if (cashier && cashierChart.isEmpty() && !(CopyAccountsToCashier(target) && DropUnusedCashierAccounts(target)))
        return false;
    return finishItemClasses(target, book.itemClasses, passedOver);
}

bool CheckAndWriteConvertedBook(CQodbs* target, CQoConvertedBook& book, QStringList& passedOver)
{
    const CQoBookRefusals refused = CheckConvertedBook(book);
    if (!refused.fatal.isEmpty()) {
        target->SetErrorText(refused.fatal);
        return false;
    }
    passedOver << refused.parts;
    return WriteConvertedBook(target, book, passedOver);
}

bool KeepDataFileChart(CQodbs* db, CQoConvertedBook& book)
{
    CQoPrj reader;
    QList<CQords> present;
    if (CQordsSql::Select(reader, db, QoAccountLedger, QStringLiteral(" Order By KNO"), &present) < 0)
        return false;
    for (const CQords& row : std::as_const(present)) {
        CQoBookAccount account;
        account.code = row.GetCode().trimmed();
        account.name = CQoPrj(row).GetName().trimmed();
        account.kept = true;
        book.chart << account;
    }
    return true;
}

bool WriteBookIntoDataFile(CQodbs* target, CQoConvertedBook& book, CQoImportTally& tally)
{
    const CQoBookRefusals refused = CheckConvertedBook(book);
    if (!refused.fatal.isEmpty()) {
        target->ReportError(refused.fatal);
        return false;
    }
    TallyBookRefusals(refused, book.year, tally);
    QStringList passedOver;
    if (!WriteConvertedBook(target, book, passedOver))
        return false;
    for (const QString& line : std::as_const(passedOver))
        tally.Refuse(line);
    return true;
}

namespace {

// The folders made for a new file go again when it is not made, the deepest first, so that a
// failure leaves the disk as it found it.
struct MadeFolders {
    QStringList folders;
    bool keep = false;
    ~MadeFolders()
    {
        for (const QString& folder : std::as_const(folders)) {
            if (!keep)
                QDir().rmdir(folder);
        }
    }
};

} // namespace

bool CreateBookFile(const CQoNewBookFile& request, const QoNewBookFiller& fill, CQoNewBookResult& result)
{
    result = CQoNewBookResult();
    const auto fail = [&result](const QString& why) {
        result.error = why;
        result.passedOver.clear();
        return false;
    };
    CQoSession* app = GetQoSession();
    if (app == nullptr)
        return fail(QStringLiteral("程序未初始化！"));
    // A password the administrator cannot be given would fail the run only once it is filled.
    if (const QString why = RefuseAdministratorPassword(request.password, request.password); !why.isEmpty())
        return fail(why);
    QString finalName;
    BuildDataFileName(finalName, 0, request.folder, QStringLiteral("%1").arg(request.year, 4, 10, QLatin1Char('0')));
    const QString shown = QDir::toNativeSeparators(finalName);
    const QFileInfo existing(finalName);
    if (existing.isDir())
        return fail(QStringLiteral("即将转换成的目标文件“%1”是一个已经存在的文件夹！").arg(shown));
    const bool replacing = existing.exists() || existing.isSymLink();
    if (replacing && (!request.replaceConsented || existing.isSymLink()))
        return fail(QStringLiteral("下列数据文件已存在：\n%1！").arg(shown));

    MadeFolders made;
    for (QString folder = QDir::cleanPath(QDir(request.folder).absolutePath());
         !folder.isEmpty() && !QFileInfo::exists(folder) && folder != QFileInfo(folder).path();
         folder = QFileInfo(folder).path())
        made.folders << folder;
    if (!QDir().mkpath(request.folder))
        return fail(QStringLiteral("不能创建文件夹“%1”！").arg(QDir::toNativeSeparators(request.folder)));

    const QString cannotCreate = QStringLiteral("创建下列数据文件失败：\n%1！").arg(shown);
    CQoDataFileBuild build(QoDbLocal, CQoConnInfo(QoDbLocal), finalName);
    CQodbs& db = build.Db();
    bool ok = build.Create();
    ok = ok && (app->CheckTables(&db) != 0 || build.Fail());
    ok = ok && (app->InitNewDataFile(&db, request.year) != 0 || build.Fail());
    if (ok) {
        CQoShowErrors quiet(&db, false);
        CQoTransaction trans(&db);
        QStringList left;
        bool filled = trans.IsOpen() && fill(&db, left)
                      && EnsureConvertedOperator(&db, kOprAdministrator, QStringLiteral("管理员"));
        if (filled && !UpdateEncodedPassword(COpr(), &db, kOprAdministrator, request.password)) {
            if (db.GetLastError().isEmpty())
                db.SetErrorText(QStringLiteral("管理员“101”的密码未能写入"));
            filled = false;
        }
        // The reports of the services a filler runs (a renumbering's count) would pop up in the
        // middle of the run; the caller's message at its end is what the operator reads.
        db.SetCommitMessage(QString());
        filled = filled && trans.Commit();
        if (!filled) {
            if (db.GetLastError().isEmpty())
                db.SetErrorText(QStringLiteral("数据转换未完成，没有生成目标数据文件。"));
            ok = build.Fail();
        } else {
            result.passedOver = left;
        }
    }
    ok = ok && (app->WriteDataFileVersion(&db) != 0 || build.Fail());
    if (!ok)
        return fail(build.Error().isEmpty() ? cannotCreate : build.Error());
    // The data file it replaces goes to the trash only now that its successor is complete.
    if (replacing && !QFile::moveToTrash(finalName))
        return fail(QStringLiteral("删除数据文件：“%1”失败！").arg(shown));
    if (!build.Finish())
        return fail(build.Error().isEmpty() ? cannotCreate : build.Error());
    made.keep = true;
    result.created = finalName;
    return true;
}

QString WriteConversionList(const QString& unitFolder, const QMap<int, QStringList>& passedOver,
                            bool replaceConsented)
{
    const QString listFile = unitFolder + QStringLiteral("/转换清单.txt");
    // An earlier run's list that cannot go to the trash is not written over.
    const bool earlierListGone = !replaceConsented || !QFileInfo(listFile).isFile() || QFile::moveToTrash(listFile);
    if (passedOver.isEmpty())
        return QString();
    QString text;
    for (auto it = passedOver.cbegin(); it != passedOver.cend(); ++it) {
        text += QStringLiteral("%1年度：\n").arg(it.key());
        for (const QString& line : it.value())
            text += QStringLiteral("    ") + line + u'\n';
    }
    QSaveFile out(listFile);
    if (!earlierListGone || !out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        return QStringLiteral("%1（未能写入）").arg(listFile);
    return listFile;
}

bool WriteBookIntoNewFile(const CQoNewBookFile& request, CQoConvertedBook book, CQoNewBookResult& result)
{
    book.year = request.year;
    const CQoBookRefusals refused = CheckConvertedBook(book);
    if (!refused.fatal.isEmpty()) {
        result = CQoNewBookResult();
        result.error = refused.fatal;
        return false;
    }
    const bool made = CreateBookFile(
        request,
        [&book](CQodbs* target, QStringList& passedOver) { return WriteConvertedBook(target, book, passedOver); },
        result);
    if (made)
        result.passedOver = refused.parts + result.passedOver;
    return made;
}
