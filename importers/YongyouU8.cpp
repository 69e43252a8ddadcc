#include "importers/AccessImporters.h"
#include "exchange/ConversionSteps.h"
#include "importers/CwChg.h"
#include "importers/ConversionPackages.h"

#include "accounts/CQoPrj.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/NumberText.h"
#include "ledger/CCwBill.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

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

void CCwChg::ProbeYearFolderFiles(const QString& folder, const QString& baseName, const QString& tables,
                                  int sourceIndex, const QString& sourceName)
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
        CCwGrp set;
        set.SourceIndex = sourceIndex;
        set.SourceName = sourceName;
        set.UnitName = setName;
        set.Files << path;
        set.Years << year;
        PlaceYearFolderSet(set);
    });
}

void CCwChg::ProbeYongyouU8File(const QString& folder)
{
    ProbeYearFolderFiles(folder, QStringLiteral("ufdata"), QStringLiteral("Code;gl_accvouch"), QoPackageYongyouU8, QStringLiteral("用友U8"));
}

void CCwChg::ProbeYongyouU8Sql()
{
    if (Connection == nullptr || !Connection->IsOpen())
        return;
    QStringList databases;
    {
        CQoShowErrors quiet(Connection, false);
        if (Connection->GetDatabaseNames(databases) < 0)
            return;
    }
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
    for (const QString& database : std::as_const(databases)) {
        if (IsKnownSourceFile(database))
            continue;
        CQodbs src;
        src.SetEngine(QoSqlEngine::SqlServer);
        src.SetShowErrors(false);
        if (!src.Open(database, Connection->GetConnInfo()))
            continue;
        if (src.TableOrColumnExists(QStringLiteral("Code;gl_accvouch")) != 3)
            continue;
        CCwGrp set;
        set.SourceIndex = QoPackageYongyouU8;
        set.SourceName = QStringLiteral("用友U8");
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
            if (value < 1900 || value > 9999)
                continue;
            set.Years << value;
            set.Files << database;
        }
        src.Close();
        set.MergeIntoList(FoundSets);
    }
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

// The items of a row (department, person, vendor, customer, item, item class, assistants 1
// to 7) as the K columns of the account, each only for a group the account carries.
QStringList u8RowItems(CQodbs* target, const CQoPrj* account, const QList<U8ItemClass>& classes,
                       const QStringList& values)
{
    QStringList items(kQoAuxGroups);
    if (account == nullptr)
        return items;
    auto place = [&](int group, const QString& code) {
        if (group < 0 || group >= kQoAuxGroups || code.isEmpty() || account->GetAuxiliaryModeAt(group) == 0)
            return;
        items[group] = FindConvertedItem(target, group, code);
    };
    for (int g = 0; g < 4; ++g)
        place(g, values.value(g));
    place(u8GroupOfClass(classes, values.value(5)), values.value(4));
    for (int k = 1; k <= 7; ++k)
        place(u8GroupOfSlot(classes, k), values.value(5 + k));
    return items;
}

QString u8Text(const QVariant& v)
{
    return v.toString().trimmed();
}

} // namespace

bool CCwChg::ConvertYongyouU8(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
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
    const QVariantList yearValue{year};
    const QString andYear = yearFlag ? QStringLiteral(" And iyear=?") : QString();
    const QVariantList yearBound = yearFlag ? yearValue : QVariantList();
    QList<QVariantList> rows;

    // Unit name.
    const int at = int(Years.indexOf(year));
    if (!WriteConvertedUnitName(target, UnitName, at >= 0 ? Files.value(at) : SetCode))
        NoteFailedStatement(target, QStringLiteral("单位名称"), passedOver);

    // Operators: the reviewers first, then the makers who are not among them.
    QStringList names;
    for (const char* column : {"ccheck", "cbill"}) {
        ReadSourceRows(source,
                       QStringLiteral("Select distinct rtrim(%1) From gl_accvouch Where %1 is not null And %1<>''")
                           .arg(QString::fromLatin1(column)),
                       {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows))
            names << u8Text(row.value(0));
    }
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);

    // The four fixed groups keep their numbers; their item codes are renumbered at the end
    // when their lengths differ.
    int shortest[4] = {0, 0, 0, 0};
    int longest[4] = {0, 0, 0, 0};
    for (int g = 0; g < 4; ++g) {
        const U8FixedGroup& fixed = kU8FixedGroups[g];
        const QString code = QString::fromLatin1(fixed.code);
        ReadSourceRows(source,
                       QStringLiteral("Select rtrim(%1),'',rtrim(%2) From %3 Order By %1")
                           .arg(code, QString::fromLatin1(fixed.name), QString::fromLatin1(fixed.table)),
                       {}, rows, &passedOver);
        QStringList codes;
        QStringList itemNames;
        for (const QVariantList& row : std::as_const(rows)) {
            codes << u8Text(row.value(0));
            itemNames << u8Text(row.value(2));
        }
        if (codes.isEmpty())
            continue;
        if (!WriteAuxiliaryClass(target, g, QString(), false, codes, itemNames))
            NoteFailedStatement(target, QStringLiteral("辅助项目“%1”").arg(QString::fromLatin1(fixed.table)),
                                passedOver);
        for (const QString& written : ConvertedItemCodes(codes)) {
            const int length = int(written.size());
            shortest[g] = shortest[g] == 0 ? length : qMin(shortest[g], length);
            longest[g] = qMax(longest[g], length);
        }
    }

    // Item classes: each one in use becomes a group of its own from 4 on.
    QStringList sourceTables;
    source->GetTableNames(sourceTables);
    auto listed = [&sourceTables](const QString& name) {
        return IsPlainSqlName(name) && sourceTables.contains(name, Qt::CaseInsensitive);
    };
    QList<U8ItemClass> classes;
    ReadSourceRows(source,
                   QStringLiteral("select rtrim(citem_class),rtrim(citem_Name),rtrim(ctable),rtrim(cclasstable),' ',") +
                       (assistFlag ? QStringLiteral("Cast(bAssistant As \aChar\b(10))") : QStringLiteral("'0'")) +
                       QStringLiteral(" from Fitem order by citem_class"),
                   {}, rows, &passedOver);
    int nextGroup = 4;
    CQoPrj groupTable;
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
            CQoPrj group;
            group.SetCode(ZeroPadInt(c.group, 2));
            group.SetName(c.name);
            group.SetInt(CQoPrj::ColDirection, 1);
            if (CQordsSql::Insert(group, target, QoAccountGroups) != 1)
                NoteFailedStatement(target, QStringLiteral("辅助项目组“%1”").arg(c.name), passedOver);
            // The item and class tables are named by the source's rows: only a plain name of a
            // table the file lists is read.
            QStringList written;
            QList<CQords> items;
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
                    if (code.isEmpty() || written.contains(code))
                        continue;
                    written << code;
                    CQoPrj record;
                    record.SetCode(code);
                    record.SetName(u8Text(item.value(2)));
                    record.SetInt(CQoPrj::ColDirection, 1);
                    items << record;
                }
            }
            if (!items.isEmpty() && CQordsSql::InsertRecords(CQoPrj(), target, QoAccountSubjects + c.group, items) != 1)
                NoteFailedStatement(target, QStringLiteral("辅助项目“%1”").arg(c.name), passedOver);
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
        classes << c;
    }
    groupTable.RebuildParentCodes(target, QoAccountGroups);
    for (int g = 4; g < nextGroup; ++g)
        groupTable.RebuildParentCodes(target, QoAccountSubjects + g);

    // Chart of accounts.
    QString accountsSql = QStringLiteral("select bdept,bperson,bsup,bcus,bitem,bproperty,");
    for (int k = 1; k <= 7; ++k)
        accountsSql += assistFlag ? QStringLiteral("bAssistant%1,").arg(k) : QStringLiteral("0,");
    accountsSql += QStringLiteral("rtrim(Ccode),rtrim(ccode_name),rtrim(cclass),rtrim(cass_item),rtrim(cmeasure) from Code");
    if (yearFlag)
        accountsSql += QStringLiteral(" Where iyear=?");
    accountsSql += QStringLiteral(" order by Ccode");
    ReadSourceRows(source, accountsSql, yearBound, rows, &passedOver);
    QList<int> classCodes;
    QStringList classNames;
    ListAttributeValues(QoAccountLedger, 1, classCodes, classNames);
    QHash<QString, CQoPrj> accounts;
    for (const QVariantList& row : std::as_const(rows)) {
        CQoPrj account;
        const QString code = u8Text(row.value(13));
        if (code.isEmpty())
            continue;
        if (accounts.contains(code)) {
            passedOver << QStringLiteral("科目%1重复，未转换").arg(code);
            continue;
        }
        account.SetCode(code);
        account.SetName(u8Text(row.value(14)));
        account.SetInt(CQoPrj::ColDirection, SourceNumber(row.value(5)) != 0 ? 1 : -1);
        const QString accountClass = u8Text(row.value(15));
        int classCode = 0;
        for (int n = 0; n < classNames.size(); ++n) {
            if (!accountClass.isEmpty() &&
                (classNames.at(n).contains(accountClass) || accountClass.contains(classNames.at(n)))) {
                classCode = classCodes.value(n);
                break;
            }
        }
        account.SetAttribute(1, classCode);
        const QString unit = u8Text(row.value(17));
        account.GetStr(CQoPrj::ColQuantityUnit) = unit;
        if (!unit.isEmpty())
            account.SetAttribute(6, 1);
        for (int g = 0; g < 4; ++g) {
            if (SourceNumber(row.value(g)) != 0)
                account.SetAuxiliaryMode(g, 1);
        }
        if (SourceNumber(row.value(4)) != 0) {
            const int group = u8GroupOfClass(classes, u8Text(row.value(16)));
            if (group >= 0)
                account.SetAuxiliaryMode(group, 1);
        }
        if (assistFlag) {
            for (int k = 1; k <= 7; ++k) {
                const int group = u8GroupOfSlot(classes, k);
                if (SourceNumber(row.value(5 + k)) != 0 && group >= 0)
                    account.SetAuxiliaryMode(group, 1);
            }
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1) {
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
            continue;
        }
        accounts.insert(code, account);
    }
    CQoPrj().RebuildParentCodes(target, QoAccountLedger);

    // Opening balances of period 1: the leaf accounts without auxiliary balances from the
    // account totals, the others from the auxiliary totals.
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
            const QString code = u8Text(row.value(3));
            if (pass == 0 && (!IsLeafCode(code, totalCodes) || auxCodes.contains(code)))
                continue;
            const auto found = accounts.constFind(code);
            const double amount = SourceNumber(row.value(2));
            const double quantity = SourceNumber(row.value(0));
            const double foreign = SourceNumber(row.value(1));
            if (found == accounts.cend()) {
                if (IsOpeningWorthWriting(amount, quantity, foreign))
                    passedOver << QStringLiteral("年初余额：科目%1不存在，未转换").arg(code);
                continue;
            }
            QStringList values;
            for (int c = 4; c <= 9; ++c)
                values << u8Text(row.value(c));
            for (int c = 11; c <= 17; ++c)
                values << u8Text(row.value(c));
            const QStringList items = u8RowItems(target, &found.value(), classes, values);
            const int direction = u8Text(row.value(10)) == u"借" ? 1 : -1;
            if (InsertOpeningRow(target, 1, year, code, direction, items, amount, quantity, foreign) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
        }
    }

    // Voucher classes.
    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(Csign),rtrim(Ctext),'' From dsign"), {}, rows,
                   &passedOver);
    QStringList letters;
    QStringList classTexts;
    for (const QVariantList& row : std::as_const(rows)) {
        letters << u8Text(row.value(0));
        classTexts << u8Text(row.value(1));
    }
    if (!WriteVoucherClasses(target, letters, classTexts))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // Vouchers: every header first, so that a number that must change takes one no other
    // voucher of its month and class claims.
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
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers))
        numbers.Claim(QString::number(year * 100 + h.value(0).toInt()), u8Text(h.value(4)).toUpper(),
                      h.value(1).toLongLong());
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
        const int period = h.value(0).toInt();
        const qint64 sourceNumber = h.value(1).toLongLong();
        const QString sign = u8Text(h.value(4));
        const QString month = QString::number(year * 100 + period);
        QString date = h.value(3).toString();
        date.remove(u' ');
        date.remove(u'\t');
        date.remove(u'\r');
        date.remove(u'\n');
        const QString shown = sign + QString::number(sourceNumber);
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        QList<QVariantList> lineRows;
        QVariantList bound{period, h.value(4), h.value(1)};
        bound += yearBound;
        ReadSourceRows(source, linesSql, bound, lineRows, &passedOver);
        const QString sequence = numbers.Take(month, sign.toUpper(), sourceNumber, passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(sign.toUpper(), sequence);
        header.GetStr(CCwBill::ColMaker) = operators.CodeOf(u8Text(h.value(5)));
        header.GetStr(CCwBill::ColReviewer) = operators.CodeOf(u8Text(h.value(6)));
        header.SetInt(CCwBill::ColAttachments, h.value(2).toInt());
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(lineRows)) {
            if (l.value(21).toInt() != h.value(2).toInt() || l.value(22).toString().remove(u' ') != date ||
                u8Text(l.value(23)) != u8Text(h.value(5)) || u8Text(l.value(24)) != u8Text(h.value(6)))
                continue;
            CCwBill line(header);
            const double md = SourceNumber(l.value(4));
            const int direction = std::fabs(md) > .001 ? 1 : -1;
            line.SetAccountCodes(QString());
            const QString account = u8Text(l.value(6));
            line.GetStr(CCwBill::ColAccount) = account;
            line.GetStr(CCwBill::ColSummary) = u8Text(l.value(13));
            line.SetInt(CCwBill::ColDirection, direction);
            line.GetDouble(CCwBill::ColAmount) = direction * (md - SourceNumber(l.value(5)));
            line.GetDouble(CCwBill::ColQuantity) = direction * (SourceNumber(l.value(0)) - SourceNumber(l.value(1)));
            line.GetDouble(CCwBill::ColForeign) = direction * (SourceNumber(l.value(2)) - SourceNumber(l.value(3)));
            const auto found = accounts.constFind(account);
            if (found != accounts.cend()) {
                QStringList values;
                for (int c = 7; c <= 12; ++c)
                    values << u8Text(l.value(c));
                for (int c = 14; c <= 20; ++c)
                    values << u8Text(l.value(c));
                const QStringList items = u8RowItems(target, &found.value(), classes, values);
                for (int g = 0; g < kQoAuxGroups; ++g)
                    line.GetStr(CCwBill::ColAux0 + g) = items.at(g);
            }
            if (header.GetStr(CCwBill::ColSummary).isEmpty())
                header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        if (lines.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        WriteConvertedVoucher(target, header, lines, true, passedOver);
    }

    // The fixed groups whose codes differ in length get codes of one length.
    for (int g = 0; g < 4; ++g) {
        if (shortest[g] != longest[g] &&
            CQoPrj().RenumberCodes(target, QoAccountSubjects + g, QString(), QString(), QStringLiteral("Order By KNO")) == 0)
            NoteFailedStatement(target, QStringLiteral("辅助项目“%1”的编码").arg(QString::fromLatin1(kU8FixedGroups[g].table)),
                                passedOver);
    }
    return true;
}
