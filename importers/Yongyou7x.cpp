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

#include <QFileInfo>

void CCwChg::ProbeYongyou7x(const QString& folder)
{
    ProbeYearFolderFiles(folder, QStringLiteral("zw"), QStringLiteral("g_code;g_pvouchs"), QoPackageYongyou7x, QStringLiteral("用友7x"));
}

namespace {

struct Yy7xGroup {
    const char* number;
    const char* code;
    const char* name;
    const char* table;
};

// The source's four item tables, as groups 0 to 3 in this order.
const Yy7xGroup kYy7xGroups[4] = {
    {"idept_id", "cdept_id", "cname", "g_depart"},
    {"-1", "citem_id", "citem_name", "g_item"},
    {"iperson_id", "cperson_id", "cname", "g_person"},
    {"ienter_id", "center_id", "center_name", "g_enter"},
};

QString yy7xText(const QVariant& v)
{
    return v.toString().trimmed();
}

// The source numbers of a row (-1 for none) as the K columns of groups 0 to 3.
QStringList yy7xItems(const QHash<QString, QString> (&byNumber)[4], const QVariantList& row, int first)
{
    QStringList items(kQoAuxGroups);
    for (int g = 0; g < 4; ++g) {
        const QVariant v = row.value(first + g);
        if (v.isNull() || v.toInt() < 0)
            continue;
        items[g] = byNumber[g].value(QString::number(v.toInt()));
    }
    return items;
}

} // namespace

bool CCwChg::ConvertYongyou7x(CQodbs* source, CQodbs* target, int year, QStringList& passedOver)
{
    if (source == nullptr || target == nullptr || !source->IsOpen())
        return false;
    CQoShowErrors quietSource(source, false);
    QList<QVariantList> rows;

    // Operators, found again by the source's user numbers.
    ReadSourceRows(source, QStringLiteral("Select trim(str(iuser_id)),rtrim(cuser_name) From g_user"), {}, rows,
                   &passedOver);
    QStringList names;
    for (const QVariantList& row : std::as_const(rows))
        names << yy7xText(row.value(1));
    CCwChgOperators operators;
    if (!WriteConvertedOperators(target, names, operators))
        NoteFailedStatement(target, QStringLiteral("操作员"), passedOver);
    QHash<int, QString> operatorOfUser;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = operators.CodeOf(yy7xText(row.value(1)));
        if (!code.isEmpty())
            operatorOfUser.insert(yy7xText(row.value(0)).toInt(), code);
    }

    // Items of the four fixed groups, each keeping the source's number in its note.
    QHash<QString, QString> itemOfNumber[4];
    CQoPrj table;
    for (int g = 0; g < 4; ++g) {
        const Yy7xGroup& group = kYy7xGroups[g];
        ReadSourceRows(source,
                       QStringLiteral("Select trim(str(%1)),rtrim(%2),rtrim(%3) From %4")
                           .arg(QString::fromLatin1(group.number), QString::fromLatin1(group.code),
                                QString::fromLatin1(group.name), QString::fromLatin1(group.table)),
                       {}, rows, &passedOver);
        QList<CQords> items;
        QStringList written;
        for (int n = 0; n < rows.size(); ++n) {
            const QVariantList& row = rows.at(n);
            QString code = yy7xText(row.value(1));
            if (code.isEmpty())
                code = ZeroPadInt(n + 1, 4);
            if (written.contains(code)) {
                passedOver << QStringLiteral("辅助项目%1“%2”重复，未转换").arg(code, yy7xText(row.value(2)));
                continue;
            }
            QString number = yy7xText(row.value(0));
            if (g == 1) {
                // A project's number is its greatest column in the project list.
                QList<QVariantList> found;
                number.clear();
                if (ReadSourceRows(source, QStringLiteral("Select max(icol) From g_itemss Where citem_id=?"), {code},
                                   found, &passedOver) > 0 &&
                    !found.first().value(0).isNull())
                    number = QString::number(found.first().value(0).toInt());
            }
            written << code;
            CQoPrj item;
            item.SetCode(code);
            item.SetName(yy7xText(row.value(2)));
            item.SetInt(CQoPrj::ColDirection, 1);
            item.GetStr(CQoPrj::ColNote) = number;
            items << item;
            if (!number.isEmpty() && !itemOfNumber[g].contains(number))
                itemOfNumber[g].insert(number, code);
        }
        if (!items.isEmpty() && CQordsSql::InsertRecords(CQoPrj(), target, QoAccountSubjects + g, items) != 1)
            NoteFailedStatement(target, QStringLiteral("辅助项目“%1”").arg(QString::fromLatin1(group.table)), passedOver);
    }
    for (int g = 0; g < 4; ++g)
        table.RebuildParentCodes(target, QoAccountSubjects + g);

    // The chart: each account's auxiliary modes are the columns its first line with a
    // column left empty fills.
    ReadSourceRows(source,
                   QStringLiteral("Select distinct rtrim(ccode),iif(idept_id is NULL,0,1),iif(iitem_id is NULL,0,1),"
                                  "iif(iperson_id is NULL,0,1),iif(ienter_id is NULL,0,1) from g_pvouchs where "
                                  "idept_id is NULL Or iitem_id is NULL Or iperson_id is NULL Or ienter_id is NULL"),
                   {}, rows, &passedOver);
    QHash<QString, QVariantList> usage;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = yy7xText(row.value(0));
        if (!usage.contains(code))
            usage.insert(code, row);
    }
    QList<int> classCodes;
    QStringList classNames;
    ListAttributeValues(QoAccountLedger, 1, classCodes, classNames);
    ReadSourceRows(source,
                   QStringLiteral("select nproperty,rtrim(ccode),rtrim(ccode_name),rtrim(cclass) from g_code order by ccode"),
                   {}, rows, &passedOver);
    QStringList chart;
    QHash<QString, int> directionOf;
    for (const QVariantList& row : std::as_const(rows)) {
        const QString code = yy7xText(row.value(1));
        if (code.isEmpty() || chart.contains(code))
            continue;
        chart << code;
        CQoPrj account;
        account.SetCode(code);
        account.SetName(yy7xText(row.value(2)));
        const int direction = SourceNumber(row.value(0)) == 0 ? -1 : 1;
        directionOf.insert(code, direction);
        account.SetInt(CQoPrj::ColDirection, direction);
        const int at = int(classNames.indexOf(yy7xText(row.value(3))));
        if (at >= 0)
            account.SetAttribute(1, classCodes.value(at));
        const auto used = usage.constFind(code);
        if (used != usage.cend()) {
            for (int g = 0; g < 4; ++g) {
                if (used->value(1 + g).toInt() != 0)
                    account.SetAuxiliaryMode(g, 1);
            }
        }
        if (CQordsSql::Insert(account, target, QoAccountLedger) != 1)
            NoteFailedStatement(target, QStringLiteral("科目%1").arg(code), passedOver);
    }
    table.RebuildParentCodes(target, QoAccountLedger);

    // Opening balances of period 1: leaf accounts without auxiliary balances, then the
    // auxiliary balances.
    QStringList auxAccounts;
    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(ccode) From g_accass"), {}, rows, &passedOver);
    for (const QVariantList& row : std::as_const(rows))
        auxAccounts << yy7xText(row.value(0));
    for (int pass = 0; pass < 2; ++pass) {
        const QString sql =
            pass == 0
                ? QStringLiteral("Select iif(nproperty<>0,1,-1),-1,-1,-1,-1,nb_s,mb_f,mb,rtrim(g_accsum.ccode)"
                                 " From g_accsum,g_code As t1 Where iperiod=1 And g_accsum.ccode=t1.ccode")
                : QStringLiteral("Select iif(nproperty<>0,1,-1),idept_id,iitem_id,iperson_id,ienter_id,nb_s,mb_f,mb,"
                                 "rtrim(g_accass.ccode) From g_accass,g_code Where iperiod=1 And "
                                 "g_accass.ccode=g_code.ccode");
        ReadSourceRows(source, sql, {}, rows, &passedOver);
        for (const QVariantList& row : std::as_const(rows)) {
            const QString code = yy7xText(row.value(8));
            if (pass == 0 && (!IsLeafCode(code, chart) || auxAccounts.contains(code)))
                continue;
            const QStringList items = yy7xItems(itemOfNumber, row, 1);
            if (InsertOpeningRow(target, 1, year, code, row.value(0).toInt(), items, SourceNumber(row.value(7)),
                                 SourceNumber(row.value(5)), SourceNumber(row.value(6))) < 0)
                NoteFailedStatement(target, QStringLiteral("科目%1的年初余额").arg(code), passedOver);
        }
    }

    // Voucher classes.
    ReadSourceRows(source, QStringLiteral("Select distinct rtrim(csign),rtrim(ctext),'' From g_sign"), {}, rows,
                   &passedOver);
    QStringList letters;
    QStringList classTexts;
    for (const QVariantList& row : std::as_const(rows)) {
        letters << yy7xText(row.value(0));
        classTexts << yy7xText(row.value(1));
    }
    if (!WriteVoucherClasses(target, letters, classTexts))
        NoteFailedStatement(target, QStringLiteral("凭证类别"), passedOver);

    // Vouchers.
    QList<QVariantList> headers;
    ReadSourceRows(source,
                   QStringLiteral("Select isid,iperiod,ino_id,ibill_id,icheck_id,ibook_id,idoc,rtrim(csign),"
                                  "Format(dbill_date,'yyyymmdd') From g_pvouch Where iperiod>0"),
                   {}, headers, &passedOver);
    CCwChgVoucherNumbers numbers;
    for (const QVariantList& h : std::as_const(headers))
        numbers.Claim(QString::number(year * 100 + h.value(1).toInt()), yy7xText(h.value(7)).toUpper(),
                      h.value(2).toLongLong());
    for (const QVariantList& h : std::as_const(headers)) {
        const QString month = QString::number(year * 100 + h.value(1).toInt());
        const QString sign = yy7xText(h.value(7)).toUpper();
        const qint64 sourceNumber = h.value(2).toLongLong();
        QString date = h.value(8).toString();
        date.remove(u' ');
        const QString shown = sign + QString::number(sourceNumber);
        if (!IsVoucherDateInYear(date, year, month, shown, passedOver))
            continue;
        ReadSourceRows(source,
                       QStringLiteral("select iif(cd_c<>0,1,-1),idept_id,iitem_id,iperson_id,ienter_id,namount,"
                                      "mmoney_f,mmoney,rtrim(ccode),rtrim(cdigest) From g_pvouchs Where isid=? "
                                      "Order By snid"),
                       {h.value(0)}, rows, &passedOver);
        if (rows.isEmpty()) {
            passedOver << QStringLiteral("凭证 %1 %2：没有分录，未转换").arg(month, shown);
            continue;
        }
        const QString sequence = numbers.Take(month, sign, sourceNumber, passedOver);
        if (sequence.isEmpty())
            continue;
        CCwBill header;
        header.GetStr(CCwBill::ColDate) = date;
        header.GetStr(CCwBill::ColMonth) = month;
        header.SetVoucherNumber(sign, sequence);
        header.GetStr(CCwBill::ColMaker) = h.value(3).isNull() ? QString() : operatorOfUser.value(h.value(3).toInt());
        header.GetStr(CCwBill::ColReviewer) = h.value(4).isNull() ? QString() : operatorOfUser.value(h.value(4).toInt());
        header.SetInt(CCwBill::ColAttachments, h.value(6).toInt());
        QList<CQords> lines;
        for (const QVariantList& l : std::as_const(rows)) {
            CCwBill line(header);
            line.SetAccountCodes(QString());
            line.GetStr(CCwBill::ColAccount) = yy7xText(l.value(8));
            const QStringList items = yy7xItems(itemOfNumber, l, 1);
            for (int g = 0; g < kQoAuxGroups; ++g)
                line.GetStr(CCwBill::ColAux0 + g) = items.at(g);
            line.GetStr(CCwBill::ColSummary) = yy7xText(l.value(9));
            line.SetInt(CCwBill::ColDirection, l.value(0).toInt());
            line.GetDouble(CCwBill::ColAmount) = SourceNumber(l.value(7));
            line.GetDouble(CCwBill::ColQuantity) = SourceNumber(l.value(5));
            line.GetDouble(CCwBill::ColForeign) = SourceNumber(l.value(6));
            if (header.GetStr(CCwBill::ColSummary).isEmpty())
                header.GetStr(CCwBill::ColSummary) = line.GetStr(CCwBill::ColSummary);
            lines << line;
        }
        WriteConvertedVoucher(target, header, lines, true, passedOver);
    }

    // The projects go to group 4 under their own name, the persons take group 1.
    if (!MoveAuxiliaryGroup(target, 1, 4, QStringLiteral("项目")) || !MoveAuxiliaryGroup(target, 2, 1, QString()) ||
        !CQoPrj().InstallFixedGroups(target, true))
        NoteFailedStatement(target, QStringLiteral("辅助项目组的编号"), passedOver);
    return true;
}
