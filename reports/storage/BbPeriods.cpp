/*
 * Turns a report's kind flags and a range of years into sub-table numbers such as N2023\Y03, and
 * keeps the stored rows in step with that list. BuildPeriodList only computes; WriteDirectoryRows
 * stores its result; DeleteSubTablesOutsideYears first removes what the flags and years no longer
 * cover and then calls WriteDirectoryRows for the rest. The flags are the characters of bb.sNa,
 * where the position is the kind and kind 0, the year, carries the others.
 */
#include "reports/storage/BbPeriods.h"

#include "calculator/ReportPeriods.h"
#include "controls/lists/DataFileHooks.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/util/DateText.h"
#include "foundation/util/NumberText.h"
#include "reports/model/CQobb.h"
#include "reports/storage/BbPersistence.h"
#include "reports/storage/BbTables.h"

#include <algorithm>

namespace {

// A position past the end of the flags counts as off, so short or empty flags need no padding
// before a test.
bool kindOn(const QString& flags, int kind)
{
    return kind < flags.size() && flags.at(kind) == u'1';
}

void defaultYears(int& firstYear, int& lastYear)
{
    if (firstYear < 0)
        firstYear = GetStartYear();
    if (lastYear < 0)
        lastYear = GetCurrentYear() + 1;
}

} // namespace

void SetPeriodKind(CQobb& bb, int index, bool on)
{
    // An index out of range is moved to the nearest end, not refused: 25 switches kind 19.
    index = std::clamp(index, 0, 19);
    // Flags "1" with index 3 become "1000" here and "1001" below; without the padding the write
    // would lie past the end.
    if (bb.sNa.size() <= index)
        bb.sNa = bb.sNa.leftJustified(index + 1, u'0');
    bb.sNa[index] = on ? u'1' : u'0';
}

void SetPeriodKinds(CQobb& bb, const std::array<int, 7>& kinds)
{
    for (int k = 0; k < 7; ++k)
        SetPeriodKind(bb, k, kinds[k] != 0);
}

int BuildPeriodList(const CQobb& bb, QStringList& codes, QStringList& names, int firstYear, int lastYear)
{
    codes.clear();
    names.clear();
    defaultYears(firstYear, lastYear);
    // Without the year no other kind is listed, even when its flag is on, since every number
    // starts with a year.
    if (!kindOn(bb.sNa, 0))
        return 0;
    const auto add = [&](const QString& code, const QString& name) {
        codes << code;
        names << name;
    };
    // The "0" before n gives two digits only while count stays below 10; month N2023\Y03 with
    // count 3 gets parts ending in 01, 02 and 03.
    const auto addParts = [&](const QString& parent, int kind, int count) {
        for (int n = 1; n <= count; ++n) {
            const QString code = parent + u'\\' + GetPeriodLetter(kind) + u'0' + QString::number(n);
            add(code, GetPeriodName(code));
        }
    };
    for (int y = firstYear; y <= lastYear; ++y) {
        const QString year = QStringLiteral("%1%2").arg(GetPeriodLetter(0)).arg(y);
        add(year, GetPeriodName(year));
        if (kindOn(bb.sNa, 1)) {
            for (int m = 1; m <= 12; ++m) {
                const QString month = year + QStringLiteral("\\Y") + ZeroPadInt(m, 2);
                add(month, GetPeriodName(month));
                if (kindOn(bb.sNa, 4)) {
                    for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                        const QString day = month + QStringLiteral("\\R") + ZeroPadInt(d, 2);
                        add(day, GetPeriodName(day));
                    }
                }
                if (kindOn(bb.sNa, 5))
                    addParts(month, 5, 3);
                if (kindOn(bb.sNa, 6))
                    addParts(month, 6, 2);
            }
        }
        if (kindOn(bb.sNa, 2))
            addParts(year, 2, 4);
        if (kindOn(bb.sNa, 3))
            addParts(year, 3, 2);
    }
    return int(codes.size());
}

int WriteDirectoryRows(const CQobb& bb, CQodbs* db, int nNo, int firstYear, int lastYear)
{
    QStringList codes;
    QStringList names;
    // No periods is a success with nothing to store, so a report without the year kind does not
    // fail its save.
    if (BuildPeriodList(bb, codes, names, firstYear, lastYear) == 0)
        return 1;
    QList<CQords> rows;
    rows.reserve(codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        CBbInfo7 row;
        row.SetReportNo(nNo);
        row.SetSubNo(codes.at(i));
        row.GetStr(CBbInfo7::ColName) = names.at(i);
        row.GetStr(CBbInfo7::ColReportNo) = bb.srptNo;
        rows << row;
    }
    // The old rows of the periods go and the new ones come in a few statements: a report of
    // every period kind has hundreds of periods a year.
    constexpr qsizetype kCodesPerDelete = 400;
    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    const CBbInfo7 prototype;
    // 1000 codes go in deletes of 400, 400 and 200; only a negative result is a failure, as a new
    // period has no old row.
    for (qsizetype at = 0; at < codes.size(); at += kCodesPerDelete) {
        const QString where = QStringLiteral("Where nNo=%1 And sSubNo In (%2)")
                                  .arg(QString::number(nNo), JoinQuoted(codes.mid(at, kCodesPerDelete)));
        if (CQordsSql::Delete(prototype, db, 0, where) < 0)
            return 0;
    }
    if (InsertReportRows(prototype, db, rows) != 1)
        return 0;
    return trans.Commit() ? 1 : 0;
}

int DeleteSubTablesOutsideYears(int nNo, CQodbs* db, int firstYear, int lastYear)
{
    // The SQL below needs real years, so the defaults are filled in before its text is built.
    defaultYears(firstYear, lastYear);
    CQobb bb;
    // Supplies the flags tested below and the srptNo that WriteDirectoryRows puts in each row.
    if (LoadReportHeader(bb, nNo, db) < 1)
        return 0;
    CQoTransaction trans(db, CQoTransaction::Atomic);
    if (!trans)
        return 0;
    for (const int table : {6, 7}) {
        // The row with the empty sub-table number meets neither condition below, so the report's
        // own entry stays. With the range 2021 to 2024, N2019\Y03 goes because "N2019" sorts
        // before "N2021"; this text order needs years of four digits.
        const QString report = QStringLiteral("Delete From bbInfo%1 Where nNo=%2").arg(table).arg(nNo);
        // A kind that is off takes every sub-table whose number holds its letter, and so every
        // sub-table below one of its periods. Instr compares with case on both engines, where
        // Like would not on SQLite.
        for (int kind = 0; kind < 7; ++kind) {
            if (kindOn(bb.sNa, kind))
                continue;
            const QString letter = QStringLiteral("'%1'").arg(GetPeriodLetter(kind));
            if (!db->Execute(report + QStringLiteral(" And ") + db->FormatInstr(letter, QStringLiteral("sSubNo"))
                             + QStringLiteral(">0")))
                return 0;
        }
        // Years compare as the texts "N2023" of the first five characters.
        if (!db->Execute(report
                         + QStringLiteral(" And Left(sSubNo,1)='N' And (Left(sSubNo,5)<'N%1' Or Left(sSubNo,5)>'N%2')")
                               .arg(firstYear)
                               .arg(lastYear)))
            return 0;
    }
    if (!WriteDirectoryRows(bb, db, nNo, firstYear, lastYear))
        return 0;
    return trans.Commit() ? 1 : 0;
}
