#include "accounts/CwDataType.h"

#include "accounts/AccountingHooks.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQoArchive.h"
#include "controls/app/SaveAs.h"
#include "controls/export/ExcelWorkbook.h"
#include "controls/lists/CtrlThread.h"
#include "documents/FormList.h"
#include "documents/QoDoc.h"
#include "documents/QoDocExport.h"
#include "documents/VrlDoc.h"
#include "foundation/database/Qodbs.h"
#include "foundation/records/CQoAtrib.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/NumberText.h"
#include "foundation/util/QoProvide.h"
#include "shell/AppAccessors.h"

#include <algorithm>
#include <memory>

namespace {

// The data keys of the module's documents start here: 100 the accounting books, 120 the
// cashier books.
int documentKeyBase(int moduleId)
{
    return moduleId == QoModuleAccounting ? 100 : 120;
}

constexpr char kVoucherDirectory[] = "CWDIR1";

QString moduleBookTable(int moduleId)
{
    return QStringLiteral("CWBOOK%1").arg(moduleId);
}

QString balanceEntryKey(int moduleId)
{
    return QStringLiteral("CwBalDoc_%1").arg(moduleId);
}

QString summaryEntryPrefix(int moduleId)
{
    return QStringLiteral("CwRptDoc_%1").arg(moduleId);
}

// The form number a summary key ("CwRptDoc_1_3", "cwrpt_1_3") carries in its third field.
int formNumberOfKey(const QString& key)
{
    return StrToInt(key.section(u'_', 2, 2));
}

struct StoredSummary {
    int number = 0;
    QString title;
};

// The summary tables stored under the data key, titles without the unit's name; false when
// they cannot be read.
bool readSummaryTables(CQodbs* db, int key, QList<StoredSummary>& out)
{
    CQoFormList reader;
    QList<CQords> rows;
    if (reader.LoadRows(db, rows, key, -1) < 0)
        return false;
    for (const CQords& row : std::as_const(rows)) {
        CQoFormList form;
        static_cast<CQords&>(form) = row;
        out << StoredSummary{form.FormNumber(), form.GetName().remove(QStringLiteral("#co_name"))};
    }
    return true;
}

// Whether the module's book (or, for the accounting books, its voucher directory) holds rows
// of the years from firstYear (0: any year before) to lastYear.
bool hasRowsOfYears(CQodbs* db, int moduleId, bool directory, int firstYear, int lastYear)
{
    QoLedgerRowsAsk rows;
    rows.book = moduleId;
    rows.directory = directory;
    if (firstYear > 0)
        rows.from = QString::number(firstYear);
    rows.to = QString::number(lastYear);
    QStringList count[1];
    return GetLedgerServices().QueryLedgerRows(db, rows, QStringLiteral("Count(*)"), QString(), count, 1) > 0
        && count[0].value(0).toInt() > 0;
}

// A document of the kind without a window, on the connection given; null when the kind is not
// part of the program.
std::unique_ptr<CVrlDoc> makeDocument(CQodbs* db, int key, int form)
{
    std::unique_ptr<CVrlDoc> doc(CreateDocumentForKey(key, form));
    if (doc)
        doc->SetDb(db);
    return doc;
}

} // namespace

int CCwDataType::GetProvidableItems(CQodbs* db, QList<CQoArchive>& items)
{
    const int id = m_moduleId;
    const QString prefix = m_caption.left(2);
    const int year = GetCurrentYear();
    CQoPrj accounts;
    const QString accountTable = accounts.GetTableName(id);
    if (db->CountRecords(accountTable, QString(), QString()) > 0)
        CQoArchive::AppendEntry(items, id, QString(), accountTable, accounts.GetCaption(id), QStringLiteral("QoList"),
                                QString(), 0, true);
    if (id == QoModuleAccounting && hasRowsOfYears(db, id, true, year, year))
        CQoArchive::AppendEntry(items, id, QString(), QString::fromLatin1(kVoucherDirectory), QStringLiteral("记账凭证"),
                                QStringLiteral("QoDoc"), QString(), 0, true);
    if (hasRowsOfYears(db, id, false, 0, year))
        CQoArchive::AppendEntry(items, id, QString(), moduleBookTable(id), prefix + QStringLiteral("账簿"),
                                QStringLiteral("VrlCardDoc"), QString(), 0, true);
    const QString periods = QStringLiteral("到年;到月");
    CQoArchive::AppendEntry(items, id, QString(), balanceEntryKey(id), prefix + QStringLiteral("余额及发生额表"),
                            QStringLiteral("QodDoc"), periods, 1, true);
    QList<StoredSummary> summaries;
    if (!readSummaryTables(db, documentKeyBase(id) + 10, summaries))
        return -1;
    for (const StoredSummary& s : std::as_const(summaries))
        CQoArchive::AppendEntry(items, id, QString(), QStringLiteral("%1_%2").arg(summaryEntryPrefix(id)).arg(s.number),
                                s.title, QStringLiteral("QodDoc"), periods, 1, true);
    return int(items.size());
}

int CCwDataType::GetProvideItemInfo(CQodbs* db, CQoArchive& entry, QList<CQoArchive>& subEntries, CCtrlThread* task,
                                    CQoPdfDoc& pdf)
{
    const int id = m_moduleId;
    const int base = documentKeyBase(id);
    const QString key = entry.Id();
    CQoPrj accounts;
    if (key.compare(accounts.GetTableName(id), Qt::CaseInsensitive) == 0) {
        // The unit chosen in the archive window.
        const auto* source = task ? qobject_cast<CVrlDoc*>(task->m_userData.value<QObject*>()) : nullptr;
        const QString unit = source ? source->GetUnitCode() : QString();
        return accounts.ExportTablePdf(db, id, unit, nullptr, entry, pdf) ? 1 : -1;
    }
    int docKey = 0;
    int form = 0;
    int unitMode = 1;
    if (id == QoModuleAccounting && key.compare(QLatin1String(kVoucherDirectory), Qt::CaseInsensitive) == 0) {
        docKey = base + 1;
        unitMode = 4;
    } else if (key.compare(moduleBookTable(id), Qt::CaseInsensitive) == 0) {
        docKey = base + 12;
    } else if (key == balanceEntryKey(id)) {
        docKey = base + 6;
        form = 6;
    } else if (key.left(key.lastIndexOf(u'_')) == summaryEntryPrefix(id)) {
        docKey = base + 10;
        form = formNumberOfKey(key);
    } else {
        return 0;
    }
    // A kind whose document the program does not hold (no template under its key) writes
    // nothing: the entry is skipped.
    std::unique_ptr<CVrlDoc> doc = makeDocument(db, docKey, form);
    if (!doc)
        return 0;
    doc->SetArchivePdf(&pdf);
    return doc->ExportToArchive(unitMode, entry, subEntries, task, 0);
}

int CCwDataType::GetProvideFormats(CQodbs* db, QList<CQoProvide>& items)
{
    if (m_moduleId != QoModuleAccounting)
        return int(items.size());
    QList<StoredSummary> summaries;
    if (!readSummaryTables(db, documentKeyBase(m_moduleId) + 10, summaries))
        return -1;
    items << CQoProvide(m_moduleId, QStringLiteral("pz"), QStringLiteral("序时账簿"), 1);
    items << CQoProvide(m_moduleId, QStringLiteral("yeb"), QStringLiteral("余额表"), 1);
    // Without a stored summary table the group has nothing to write and starts unchosen.
    CQoProvide reports(m_moduleId, QStringLiteral("cwrpt"), QStringLiteral("账务汇总表"), summaries.isEmpty() ? 0 : 1);
    reports.writesSubItemsOnly = true;
    for (const StoredSummary& s : std::as_const(summaries))
        reports.subItems << CQoProvide(m_moduleId, QStringLiteral("cwrpt_%1_%2").arg(m_moduleId).arg(s.number), s.title,
                                       1);
    items << reports;
    return int(items.size());
}

namespace {

// One workbook of the provision: written beside its place and put there only when every sheet
// was written. A failure is reported once, naming the workbook.
class CProvideWorkbook {
public:
    explicit CProvideWorkbook(const QString& path)
        : m_file(path)
    {
        if (m_file.IsOpen())
            m_book = std::make_unique<CQoExcelBook>(m_file.WritePath());
    }
    bool AddSheet(CQoDoc& doc, const QString& name)
    {
        if (!IsOpen() || WriteExcelSheet(doc, *m_book, name) != 1)
            return failed();
        return true;
    }
    // The commit reports its own failure.
    bool Finish(const QString& title)
    {
        if (!IsOpen() || !m_book->Save())
            return failed();
        return m_file.CommitAndLog(title);
    }

private:
    bool IsOpen() const { return m_book && m_book->Book(); }
    bool failed()
    {
        const QString error = m_book ? m_book->ErrorMessage() : QString();
        QoShowMessage(error.isEmpty() ? QStringLiteral("创建“%1”失败！").arg(m_file.Path()) : error, QoMsgKind::Error);
        return false;
    }

    CQoExportFile m_file;
    std::unique_ptr<CQoExcelBook> m_book;
};

// The period of a provision as a batch's start and end: from the first month of its year to
// its month (the whole year without one); the data file's year without a year.
std::pair<QString, QString> providedPeriod(const CQoProvideTarget& target)
{
    const QString year = target.year.trimmed().isEmpty() ? QString::number(GetCurrentYear()) : target.year.trimmed();
    const QString month = target.month.trimmed().isEmpty() ? QStringLiteral("12") : target.month.trimmed().rightJustified(2, u'0');
    return {year + QStringLiteral("01"), year + month};
}

// The table document of the kind made for the provision's unit and period, with its default
// options and the row keys given; null when the kind is not part of the program.
std::unique_ptr<CVrlDoc> makeTableDocument(CQodbs* db, int key, int form, const CQoProvideTarget& target,
                                           const QString& rowKeys = QString())
{
    std::unique_ptr<CVrlDoc> doc = makeDocument(db, key, form);
    if (!doc || !qobject_cast<CQoDoc*>(doc.get()))
        return nullptr;
    doc->SetUnit(target.unit);
    const auto [start, end] = providedPeriod(target);
    doc->SetBatchPeriod(start, end);
    QList<CQoAtrib> options;
    doc->GetOptions(options);
    for (CQoAtrib& option : options) {
        if (option.value.isEmpty())
            option.value = option.defaultValue;
        if (option.key == QLatin1String("B") && !rowKeys.isEmpty())
            option.value = rowKeys;
    }
    doc->ApplyOptions(options);
    return doc;
}

// The balance table's rows: the account, then every group some account of the chart carries
// (letters; "P" is the account). false when the charts cannot be read.
bool usedGroupKeys(CQodbs* db, QString& keys)
{
    CQoPrj used;
    if (!used.CollectUsedModesOfTypes(db, -1))
        return false;
    keys = QStringLiteral("P");
    for (int g = 0; g < kQoAuxGroups; ++g) {
        if (GetAuxiliaryMode(g, used.GetStr(CQoPrj::ColAuxModes)) != 0)
            keys += u',' + QChar(u'A' + g);
    }
    return true;
}

} // namespace

int CCwDataType::ProvideItem(CQodbs* db, const CQoProvide& item, CQoProvideTarget& target)
{
    if (m_moduleId != QoModuleAccounting)
        return 1;
    const int base = documentKeyBase(m_moduleId);
    const QString stem = target.folder + u'/' + target.baseName;
    const auto fail = [&target]() {
        target.ok = false;
        return 0;
    };
    // A document that does not load reports its reason; the kind fails.
    const auto load = [&](CVrlDoc& doc) {
        if (doc.Reload())
            return true;
        db->ShowLastError();
        return false;
    };
    // One document into sheet "Sheet1" of its own workbook; a kind not built is skipped.
    const auto single = [&](int key, int form, const QString& suffix, const QString& rowKeys) {
        std::unique_ptr<CVrlDoc> doc = makeTableDocument(db, key, form, target, rowKeys);
        if (!doc)
            return 1;
        CProvideWorkbook book(stem + suffix);
        if (!load(*doc) || !book.AddSheet(*qobject_cast<CQoDoc*>(doc.get()), QStringLiteral("Sheet1"))
            || !book.Finish(item.caption))
            return fail();
        return 1;
    };
    if (item.key == QLatin1String("pz"))
        return single(base + 9, 0, QStringLiteral("(序时账).xlsx"), QString());
    if (item.key == QLatin1String("yeb")) {
        QString rowKeys;
        if (!usedGroupKeys(db, rowKeys)) {
            db->ShowLastError();
            return fail();
        }
        return single(base + 6, 6, QStringLiteral("(余额表).xlsx"), rowKeys);
    }
    if (item.key != QLatin1String("cwrpt"))
        return 1;
    CProvideWorkbook book(stem + QStringLiteral("(账务汇总表).xlsx"));
    int sheets = 0;
    for (const CQoProvide& sub : item.subItems) {
        if (sub.state == 0)
            continue;
        const int form = formNumberOfKey(sub.key);
        std::unique_ptr<CVrlDoc> doc = makeTableDocument(db, base + 10, form, target);
        if (!doc)
            continue;
        if (!load(*doc)
            || !book.AddSheet(*qobject_cast<CQoDoc*>(doc.get()), QStringLiteral("%1_%2").arg(form).arg(sub.caption)))
            return fail();
        ++sheets;
    }
    if (sheets > 0 && !book.Finish(item.caption))
        return fail();
    return 1;
}

void CCwDataType::GetProvideItemTitle(QList<CQoAtrib>& options)
{
    const int base = documentKeyBase(m_moduleId);
    static const int kProvided[] = {1, 6, 7, 8, 9, 10, 13, 16};
    QString prefix = u'(' + m_caption + u')';
    prefix.remove(QStringLiteral("账务"));
    for (const CQoOpenRequest& item : Items()) {
        const int k = item.flag - base;
        if (!item.documentItem || !item.visible || !IsCommandVisible(item.flag)
            || std::find(std::begin(kProvided), std::end(kProvided), k) == std::end(kProvided))
            continue;
        if (k == 1 && m_moduleId != QoModuleAccounting)
            continue;
        const QString caption = k == 1 ? QStringLiteral("记账凭证") : prefix + item.caption;
        options << CQoAtrib(QStringLiteral("%1-%2").arg(item.flag).arg(item.number), caption, QString());
    }
}
