#include "importers/SourceReaders.h"
#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ServerSourceSteps.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/util/NumberText.h"

#include <QFileInfo>
#include <QHash>


void CCwChg::PlaceYearFolderSet(CCwGrp set)
{
    for (CCwGrp& found : FoundSets) {
        if (found.UnitName.compare(set.UnitName, Qt::CaseInsensitive) != 0)
            continue;
        if (!found.Years.contains(set.Years.value(0))) {
            found.Files += set.Files;
            found.Years += set.Years;
            return;
        }
        set.UnitName += u'1';
    }
    FoundSets.append(set);
}

void CCwChg::ProbeYearFolderFiles(const QString& folder, const QString& baseName, const QString& tables)
{
    WalkFolder(folder, [&](const QString& path) {
        const QFileInfo file(path);
        if (file.completeBaseName().compare(baseName, Qt::CaseInsensitive) != 0 ||
            file.suffix().compare(QStringLiteral("mdb"), Qt::CaseInsensitive) != 0)
            return;
        const QString yearFolder = file.path();
        const QString setName = QFileInfo(QFileInfo(yearFolder).path()).fileName();
        const int year = YearOfFolderName(QFileInfo(yearFolder).fileName());
        if (setName.isEmpty() || year == 0)
            return;
        CQodbs src;
        if (!OpenAccessSource(src, path, Connection))
            return;
        const bool known = src.TableOrColumnExists(tables) == 3;
        src.Close();
        if (!known)
            return;
        CCwGrp set = NewFoundSet();
        set.UnitName = setName;
        set.AddYear(path, year);
        PlaceYearFolderSet(set);
    });
}

void CCwChg::ProbeYongyouU8File(const QString& folder)
{
    ProbeYearFolderFiles(folder, QStringLiteral("ufdata"), QStringLiteral("Code;gl_accvouch"));
}

void CCwChg::ProbeYongyouU8Sql()
{
    if (Connection == nullptr || !Connection->IsOpen())
        return;
    // The names of the account sets are kept in "UFSystem"; it is opened once for the search.
    CQodbs system;
    bool haveSystem = false;
    {
        CQoShowErrors quiet(Connection, false);
        if (Connection->DatabaseExists(QStringLiteral("UFSystem"))) {
            system.SetEngine(QoSqlEngine::SqlServer);
            system.SetShowErrors(Connection->GetShowErrors());
            haveSystem = system.Open(QStringLiteral("UFSystem"), Connection->GetConnInfo()) &&
                         system.TableOrColumnExists(QStringLiteral("ua_account")) == 1;
            system.SetShowErrors(false);
        }
    }
    ForEachServerDatabase(*this, QStringLiteral("Code;gl_accvouch"), [&](CQodbs& src, const QString& database) {
        CCwGrp set = NewFoundSet();
        const int cut = int(database.lastIndexOf(u'_'));
        set.UnitName = cut < 0 ? QString() : database.left(cut);
        set.SetCode = database;
        const QStringList fields = database.split(u'_');
        if (haveSystem && fields.size() > 1) {
            QList<QVariantList> rows;
            // The account number comes from the database's name: it travels bound.
            if (ReadSourceRows(&system, QStringLiteral("Select max(cAcc_Name) From ua_account Where cAcc_ID=?"),
                               {fields.at(1)}, rows) > 0) {
                const QString name = rows.first().value(0).toString().trimmed();
                if (!name.isEmpty())
                    set.UnitName = name;
            }
        }
        const QString year = src.GetColumnInfo(QStringLiteral("gl_accvouch"), QStringLiteral("iyear"), nullptr,
                                                nullptr, nullptr)
                                 ? QStringLiteral("Cast(iyear As \aChar\b(4))")
                                 : QStringLiteral("Cast(year(dbill_date) As \aChar\b(4))");
        QList<QVariantList> rows;
        ReadSourceRows(&src, QStringLiteral("Select Distinct %1 from gl_accvouch where iperiod>=1 Order By %1").arg(year),
                       {}, rows);
        for (const QVariantList& row : std::as_const(rows)) {
            const int value = row.value(0).toString().trimmed().toInt();
            if (value >= 1900 && value <= 9999)
                set.AddYear(database, value);
        }
        set.MergeIntoList(FoundSets);
    });
}

namespace {

// One item class of the source and where it goes.
struct U8ItemClass {
    QString code;
    QString name;
    QString table;
    QString classTable;
    int group = -1;   // the group it became, -1 when not converted
    int slot = -1;    // the assistant column (1 to 7) that names its items, -1 none
};

struct U8FixedGroup {
    const char* table;
    const char* code;
    const char* name;
};

const U8FixedGroup kU8FixedGroups[4] = {
    {"Department", "cDepCode", "cDepName"},
    {"Person", "cPersonCode", "cPersonName"},
    {"Vendor", "cVenCode", "cVenName"},
    {"Customer", "cCusCode", "cCusName"},
};

int u8GroupOfClass(const QList<U8ItemClass>& classes, const QString& code)
{
    for (const U8ItemClass& c : classes) {
        if (c.code == code)
            return c.group;
    }
    return -1;
}

int u8GroupOfSlot(const QList<U8ItemClass>& classes, int slot)
{
    for (const U8ItemClass& c : classes) {
        if (c.group >= 0 && c.slot == slot)
            return c.group;
    }
    return -1;
}

QString u8Text(const QVariant& v)
{
    return v.toString().trimmed();
}

// What the reader keeps between the parts of one year: the classes, each account's groups and
// the code each fixed group's source item became.
struct U8Reading {
    QList<U8ItemClass> classes;
    QHash<QString, QList<int>> groupsOfAccount;
    QHash<QString, QString> fixedCodes[4];
};

// The items of a row (department, person, vendor, customer, item, item class, assistants 1
// to 7) by group, each only for a group the account carries.
QStringList u8RowItems(const U8Reading& reading, const QList<int>& carried, const QStringList& values)
{
    QStringList items(kQoAuxGroups);
    auto place = [&](int group, const QString& code) {
        if (group < 0 || group >= kQoAuxGroups || code.isEmpty() || !carried.contains(group))
            return;
        items[group] = group < 4 ? reading.fixedCodes[group].value(code, code) : code;
    };
    for (int g = 0; g < 4; ++g)
        place(g, values.value(g));
    place(u8GroupOfClass(reading.classes, values.value(5)), values.value(4));
    for (int k = 1; k <= 7; ++k)
        place(u8GroupOfSlot(reading.classes, k), values.value(5 + k));
    return items;
}

// The four fixed groups keep their numbers, their items the codes ConvertedItemCodes gives
// (a replaced code kept in the item's note); the codes are converted once each, so that a
// repeated code stays repeated for the book's check to list. The book's writer gives codes of
// one length to a group whose written codes differ in length.
void readU8FixedGroups(CQodbs* source, CQoConvertedBook& book, U8Reading& reading, QStringList& passedOver)
{
    QList<QVariantList> rows;
    for (int g = 0; g < 4; ++g) {
        const U8FixedGroup& fixed = kU8FixedGroups[g];
        const QString code = QString::fromLatin1(fixed.code);
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(%1),'',rtrim(%2) From %3 Order By %1")
                           .arg(code, QString::fromLatin1(fixed.name), QString::fromLatin1(fixed.table)),
                       {}, rows, &passedOver);
        QStringList codes;
        for (const QVariantList& row : std::as_const(rows)) {
            const QString itemCode = u8Text(row.value(0));
            if (!codes.contains(itemCode))
                codes << itemCode;
        }
        if (codes.isEmpty())
            continue;
        const QStringList converted = ConvertedItemCodes(codes);
        for (int n = 0; n < codes.size(); ++n)
            reading.fixedCodes[g].insert(codes.at(n), converted.at(n));
        CQoBookItemClass itemClass;
        itemClass.group = g;
        itemClass.codesOfOneLength = true;
        for (const QVariantList& row : std::as_const(rows)) {
            const QString itemCode = u8Text(row.value(0));
            const QString written = reading.fixedCodes[g].value(itemCode);
            itemClass.codes << written;
            itemClass.names << u8Text(row.value(2));
            itemClass.notes << (written != itemCode ? itemCode : QString());
        }
        book.itemClasses << itemClass;
    }
}

// Item classes: each one in use becomes a group of its own from 4 on, with the items of its
// item table and of its class table, their codes kept.
void readU8ItemClasses(CQodbs* source, CQoConvertedBook& book, U8Reading& reading, bool assistFlag,
                       QStringList& passedOver)
{
    QStringList sourceTables;
    source->GetTableNames(sourceTables);
    auto listed = [&sourceTables](const QString& name) {
        return IsPlainSqlName(name) && sourceTables.contains(name, Qt::CaseInsensitive);
    };
    QList<QVariantList> rows;
    ReadSourceRows(source,
                   QStringLiteral("select rtrim(citem_class),rtrim(citem_Name),rtrim(ctable),rtrim(cclasstable),' ',") +
                       (assistFlag ? QStringLiteral("Cast(bAssistant As \aChar\b(10))") : QStringLiteral("'0'")) +
                       QStringLiteral(" from Fitem order by citem_class"),
                   {}, rows, &passedOver);
    int nextGroup = 4;
    for (const QVariantList& row : std::as_const(rows)) {
        U8ItemClass c;
        c.code = u8Text(row.value(0));
        c.name = u8Text(row.value(1));
        c.table = u8Text(row.value(2));
        c.classTable = u8Text(row.value(3));
        const QString assistant = u8Text(row.value(5));
        bool numeric = false;
        const double assistantValue = assistant.toDouble(&numeric);
        bool used = numeric && assistantValue != 0;
        if (!used) {
            QList<QVariantList> count;
            used = ReadSourceRows(source, QStringLiteral("Select Count(*) From Code Where bitem<>0 And cass_item=?"),
                                  {c.code}, count, &passedOver) > 0 &&
                   count.first().value(0).toInt() > 0;
        }
        if (used && nextGroup < kQoAuxGroups) {
            c.group = nextGroup++;
            CQoBookItemClass itemClass;
            itemClass.group = c.group;
            itemClass.name = c.name;
            // The item and class tables are named by the source's rows: only a plain name of a
            // table the file lists is read.
            const bool stock = c.code == u"ch";
            for (int part = 0; part < 2; ++part) {
                const QString& table = part == 0 ? c.table : c.classTable;
                if (!listed(table)) {
                    if (!table.isEmpty())
                        passedOver << QStringLiteral("辅助项目“%1”的表“%2”不存在，未转换").arg(c.name, table);
                    continue;
                }
                // The column names change by table and class; the table's own name is left alone.
                QString codeColumn = QStringLiteral("cItemCode");
                QString nameColumn = QStringLiteral("cItemName");
                for (QString* column : {&codeColumn, &nameColumn}) {
                    if (part == 1)
                        column->replace(QStringLiteral("cItem"), QStringLiteral("cItemC"));
                    if (stock)
                        column->replace(QStringLiteral("cItem"), QStringLiteral("cInv"));
                }
                const QString sql =
                    QStringLiteral("Select rtrim(%1),'',rtrim(%2) From %3 Order By %1").arg(codeColumn, nameColumn, table);
                QList<QVariantList> itemRows;
                ReadSourceRows(source, sql, {}, itemRows, &passedOver);
                for (const QVariantList& item : std::as_const(itemRows)) {
                    const QString code = u8Text(item.value(0));
                    if (code.isEmpty() || itemClass.codes.contains(code))
                        continue;
                    itemClass.codes << code;
                    itemClass.names << u8Text(item.value(2));
                }
            }
            book.itemClasses << itemClass;
            if (assistFlag && numeric && assistantValue != 0) {
                QList<QVariantList> slot;
                if (ReadSourceRows(source,
                                   QStringLiteral("Select max(CAssistantItem) From fAssistantRelation Where CAssistantClass=?"),
                                   {c.code}, slot, &passedOver) > 0) {
                    const int value = u8Text(slot.first().value(0)).toInt();
                    c.slot = value >= 1 && value <= 7 ? value : -1;
                }
            }
        }
        reading.classes << c;
    }
}

// The chart: directions, the class of this system whose name holds the source's or is held
// by it, the unit of quantity, and the groups of the fixed columns, the item class and the
// assistant columns the account is kept by.
void readU8Chart(CQodbs* source, CQoConvertedBook& book, U8Reading& reading, bool assistFlag,
                 const QVariantList& yearBound, QStringList& passedOver)
{
    QString accountsSql = QStringLiteral("select bdept,bperson,bsup,bcus,bitem,bproperty,");
    for (int k = 1; k <= 7; ++k)
        accountsSql += assistFlag ? QStringLiteral("bAssistant%1,").arg(k) : QStringLiteral("0,");
    accountsSql += QStringLiteral("rtrim(Ccode),rtrim(ccode_name),rtrim(cclass),rtrim(cass_item),rtrim(cmeasure) from Code");
    if (!yearBound.isEmpty())
        accountsSql += QStringLiteral(" Where iyear=?");
    accountsSql += QStringLiteral(" order by Ccode");
    QList<QVariantList> rows;
    ReadSourceRows(source, accountsSql, yearBound, rows, &passedOver);
    QList<int> classCodes;
    QStringList classNames;
    ListAttributeValues(QoAccountLedger, 1, classCodes, classNames);
    for (const QVariantList& row : std::as_const(rows)) {
        CQoBookAccount account;
        account.code = u8Text(row.value(13));
        if (account.code.isEmpty())
            continue;
        if (reading.groupsOfAccount.contains(account.code)) {
            passedOver << QStringLiteral("科目%1重复，未转换").arg(account.code);
            continue;
        }
        account.name = u8Text(row.value(14));
        account.direction = SourceNumber(row.value(5)) != 0 ? 1 : -1;
        const QString accountClass = u8Text(row.value(15));
        for (int n = 0; n < classNames.size(); ++n) {
            if (!accountClass.isEmpty() &&
                (classNames.at(n).contains(accountClass) || accountClass.contains(classNames.at(n)))) {
                account.accountClass = classCodes.value(n);
                break;
            }
        }
        account.quantityUnit = u8Text(row.value(17));
        account.quantities = !account.quantityUnit.isEmpty();
        for (int g = 0; g < 4; ++g) {
            if (SourceNumber(row.value(g)) != 0)
                account.groups << g;
        }
        const auto carry = [&account](int group) {
            if (group >= 0 && !account.groups.contains(group))
                account.groups << group;
        };
        if (SourceNumber(row.value(4)) != 0)
            carry(u8GroupOfClass(reading.classes, u8Text(row.value(16))));
        if (assistFlag) {
            for (int k = 1; k <= 7; ++k) {
                if (SourceNumber(row.value(5 + k)) != 0)
                    carry(u8GroupOfSlot(reading.classes, k));
            }
        }
        reading.groupsOfAccount.insert(account.code, account.groups);
        book.chart << account;
    }
}

// Opening balances of period 1: the leaf accounts without auxiliary balances from the
// account totals, the others from the auxiliary totals, on the side the source names.
void readU8Openings(CQodbs* source, CQoConvertedBook& book, const U8Reading& reading, bool accassAssist,
                    const QString& andYear, const QVariantList& yearBound, QStringList& passedOver)
{
    QList<QVariantList> rows;
    QStringList totalCodes;
    QStringList auxCodes;
    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(ccode) From gl_accsum"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        totalCodes << u8Text(row.value(0));
    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(ccode) From gl_accass"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        auxCodes << u8Text(row.value(0));
    for (int pass = 0; pass < 2; ++pass) {
        QString sql = QStringLiteral("Select nb_s,mb_f,mb,rtrim(ccode),");
        sql += pass == 0 ? QStringLiteral("'','','','','',''")
                         : QStringLiteral("rtrim(cdept_id),rtrim(cperson_id),rtrim(csup_id),"
                                          "rtrim(ccus_id),rtrim(citem_id),rtrim(citem_class)");
        sql += QStringLiteral(",rtrim(cbegind_c)");
        for (int k = 1; k <= 7; ++k)
            sql += pass == 1 && accassAssist ? QStringLiteral(",rtrim(cAssistant%1_id)").arg(k) : QStringLiteral(",''");
        sql += pass == 0 ? QStringLiteral(" From gl_accsum") : QStringLiteral(" From gl_accass");
        sql += QStringLiteral(" As t where iperiod=1") + andYear;
        ReadSourceRows(source, sql, yearBound, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            CQoBookOpening opening;
            opening.account = u8Text(row.value(3));
            if (pass == 0 && (!IsLeafCode(opening.account, totalCodes) || auxCodes.contains(opening.account)))
                continue;
            const auto carried = reading.groupsOfAccount.constFind(opening.account);
            opening.quantity = SourceNumber(row.value(0));
            opening.foreign = SourceNumber(row.value(1));
            const double amount = SourceNumber(row.value(2));
            if (carried == reading.groupsOfAccount.cend()) {
                if (IsOpeningWorthWriting(amount, opening.quantity, opening.foreign))
                    NoteOpeningOffChart(opening.account, passedOver);
                continue;
            }
            // The balance stands on the side the source names, 贷 and none being credit.
            opening.side = u8Text(row.value(10)) == u"借" ? 1 : -1;
            opening.amount = amount * opening.side;
            QStringList values;
            for (int c = 4; c <= 9; ++c)
                values << u8Text(row.value(c));
            for (int c = 11; c <= 17; ++c)
                values << u8Text(row.value(c));
            opening.items = u8RowItems(reading, *carried, values);
            book.openings << opening;
        }
    }
}

// The vouchers that are not voided, each with the lines of its own header (two vouchers of one
// number keep theirs); one dated outside the year, or without lines, is listed here.
void readU8Vouchers(CQodbs* source, CQoConvertedBook& book, const U8Reading& reading, bool lineAssist,
                    const QString& andYear, const QVariantList& yearBound, QStringList& passedOver)
{
    const int year = book.year;
    const bool access = source->GetEngine() == QoSqlEngine::Access;
    const QString dateText =
        access ? QStringLiteral("Format(dbill_date,'yyyymmdd')") : QStringLiteral("CONVERT(varchar(100), dbill_date, 112)");
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select distinct iperiod,ino_id,case when idoc Is NULL then 0 else idoc end,") +
                       dateText +
                       QStringLiteral(",rtrim(csign),rtrim(cbill),rtrim(ccheck) From gl_accvouch where iperiod>=1 and "
                                      "iperiod<=12 and (iflag is null Or iflag=''") +
                       // SQL Server takes '' for 0 in a numeric flag; the Access reader compares
                       // as written, so a flag of 0 (not voided) is asked for there.
                       (access ? QStringLiteral(" Or iflag=0)") : QStringLiteral(")")) + andYear,
                   yearBound, headers, &passedOver);
    QString linesSql = QStringLiteral(
        "select nd_s,nc_s,md_f,mc_f,md,mc,rtrim(ccode),rtrim(cdept_id),rtrim(cperson_id),rtrim(csup_id),"
        "rtrim(ccus_id),rtrim(citem_id),rtrim(citem_class),rtrim(cdigest)");
    for (int k = 1; k <= 7; ++k)
        linesSql += lineAssist ? QStringLiteral(",rtrim(cAssistant%1_id)").arg(k) : QStringLiteral(",''");
    // The header's own values come along, so that two vouchers of one number keep their lines.
    linesSql += QStringLiteral(",case when idoc Is NULL then 0 else idoc end,") + dateText +
                QStringLiteral(",rtrim(cbill),rtrim(ccheck)");
    linesSql += QStringLiteral("\tfrom gl_accvouch where iperiod=? And csign=? And ino_id=?") + andYear;
    for (const QVariantList& h : std::as_const(headers)) {
        CQoBookVoucher voucher;
        voucher.period = h.value(0).toInt();
        voucher.number = h.value(1).toLongLong();
        const QString sign = u8Text(h.value(4));
        voucher.letters = sign.toUpper();
        const QString month = QString::number(year * 100 + voucher.period);
        QString date = h.value(3).toString();
        date.remove(u' ');
        date.remove(u'\t');
        date.remove(u'\r');
        date.remove(u'\n');
        voucher.date = date;
        const QString shown = sign + QString::number(voucher.number);
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        QList<QVariantList> lineRows;
        QVariantList bound{voucher.period, h.value(4), h.value(1)};
        bound += yearBound;
        ReadSourceRows(source, linesSql, bound, lineRows, &passedOver);
        voucher.maker = u8Text(h.value(5));
        voucher.reviewer = u8Text(h.value(6));
        voucher.attachments = h.value(2).toInt();
        // The set keeps no cashier's signature of its own: the column stays empty.
        voucher.cashierKept = true;
        for (const QVariantList& l : std::as_const(lineRows)) {
            if (l.value(21).toInt() != h.value(2).toInt() || l.value(22).toString().remove(u' ') != date ||
                u8Text(l.value(23)) != voucher.maker || u8Text(l.value(24)) != voucher.reviewer)
                continue;
            CQoBookLine line;
            line.account = u8Text(l.value(6));
            line.summary = u8Text(l.value(13));
            line.debit = SourceNumber(l.value(4));
            line.credit = SourceNumber(l.value(5));
            // Quantities and foreign amounts stand on the line's side, as its money does.
            int direction = 1;
            double amount = 0;
            ConvertLineAmount(line.debit, line.credit, direction, amount);
            line.quantity = direction * (SourceNumber(l.value(0)) - SourceNumber(l.value(1)));
            line.foreign = direction * (SourceNumber(l.value(2)) - SourceNumber(l.value(3)));
            const auto carried = reading.groupsOfAccount.constFind(line.account);
            if (carried != reading.groupsOfAccount.cend()) {
                QStringList values;
                for (int c = 7; c <= 12; ++c)
                    values << u8Text(l.value(c));
                for (int c = 14; c <= 20; ++c)
                    values << u8Text(l.value(c));
                line.items = u8RowItems(reading, *carried, values);
            }
            voucher.lines << line;
        }
        AddSourceVoucher(book, voucher, month, shown, passedOver);
    }
}

} // namespace

bool CCwChg::ConvertYongyouU8(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    CQoYearReading sourceYear(*this, source, target, year);
    if (!sourceYear.IsReady())
        return false;
    CQoConvertedBook& book = sourceYear.book;
    const bool yearFlag =
        source->GetColumnInfo(QStringLiteral("gl_accvouch"), QStringLiteral("iyear"), nullptr, nullptr, nullptr);
    const bool assistFlag =
        source->GetColumnInfo(QStringLiteral("Fitem"), QStringLiteral("bAssistant"), nullptr, nullptr, nullptr);
    // The assistant columns are read from the books only where the books have them.
    const bool lineAssist = assistFlag && source->GetColumnInfo(QStringLiteral("gl_accvouch"),
                                                                QStringLiteral("cAssistant1_id"), nullptr, nullptr,
                                                                nullptr);
    const bool accassAssist = assistFlag && source->GetColumnInfo(QStringLiteral("gl_accass"),
                                                                  QStringLiteral("cAssistant1_id"), nullptr, nullptr,
                                                                  nullptr);
    const QString andYear = yearFlag ? QStringLiteral(" And iyear=?") : QString();
    const QVariantList yearBound = yearFlag ? QVariantList{year} : QVariantList();
    QList<QVariantList> rows;
    // The forms of a U8 set: its own voucher numbers kept where this system takes them, item
    // lines under one main line, the account classes it names; the item codes are given as
    // written (the fixed groups' converted by the reader).
    book.vouchersRenumbered = true;
    book.linesUnderMainLines = true;
    book.accountClassesKept = true;
    book.itemCodesKept = true;

    // Operators: the reviewers first, then the makers who are not among them.
    for (const char* column : {"ccheck", "cbill"}) {
        ReadSourceRows(source,
                       QStringLiteral("Select distinct rtrim(%1) From gl_accvouch Where %1 is not null And %1<>''")
                           .arg(QString::fromLatin1(column)),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows))
            book.operators << u8Text(row.value(0));
    }

    U8Reading reading;
    readU8FixedGroups(source, book, reading, passedOver);
    readU8ItemClasses(source, book, reading, assistFlag, passedOver);
    readU8Chart(source, book, reading, assistFlag, yearBound, passedOver);
    readU8Openings(source, book, reading, accassAssist, andYear, yearBound, passedOver);

    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(Csign),rtrim(Ctext),'' From dsign"), {}, rows,
                   &passedOver);
    for (const QVariantList& row : std::as_const(rows)) {
        book.classLetters << u8Text(row.value(0));
        book.classNames << u8Text(row.value(1));
    }
    readU8Vouchers(source, book, reading, lineAssist, andYear, yearBound, passedOver);

    return CheckAndWriteConvertedBook(target, book, passedOver);
}
