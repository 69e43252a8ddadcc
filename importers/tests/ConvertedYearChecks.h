#pragma once

#include "foundation/database/Qodbs.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

// The operators of a converted data file, as "code name", by code.
inline QStringList ConvertedOperators(CQodbs& db)
{
    QStringList columns[2];
    EXPECT_GE(db.QueryColumns(QStringLiteral("Select OPNO, NA From Opr Order By OPNO"), columns, 2), 0)
        << db.GetLastError().toStdString();
    QStringList out;
    for (int i = 0; i < columns[0].size(); ++i)
        out << columns[0][i] + u' ' + columns[1][i];
    return out;
}

// What every converted year's data file holds whatever package it was read from: vouchers
// that balance, rows of its own year only (months and days) in the accounting and the cashier
// book, the administrator "101", and openings on leaf accounts of each book's chart.
inline void ExpectSoundConvertedYear(CQodbs& db, int year)
{
    const auto column = [&db](const QString& sql) {
        QStringList out;
        EXPECT_GE(db.QueryColumns(sql, &out, 1), 0) << sql.toStdString() << ' ' << db.GetLastError().toStdString();
        for (QString& value : out)
            value = value.trimmed();
        return out;
    };
    QStringList sums[2];
    EXPECT_GE(db.QueryColumns(QStringLiteral("Select TT||CER, Sum(F*MY) From CWBOOK1 Where ye=1 Group By TT||CER"), sums, 2), 0);
    for (int i = 0; i < sums[0].size(); ++i)
        EXPECT_LT(std::fabs(sums[1].value(i).toDouble()), 0.001) << sums[0].at(i).toStdString();
    const QString yearText = QString::number(year);
    for (const char* table : {"CWDIR1", "CWBOOK1", "CWBOOK2"})
        EXPECT_EQ(column(QStringLiteral("Select TT||' '||T From %1 Where Substr(TT,1,4)<>'%2' Or Substr(T,1,4)<>'%2'")
                             .arg(QString::fromLatin1(table), yearText)),
                  QStringList())
            << table;
    const QStringList administrator = column(QStringLiteral("Select NA From Opr Where OPNO='101'"));
    EXPECT_TRUE(administrator.size() == 1 && !administrator.first().isEmpty());
    for (const int book : {1, 2})
        EXPECT_EQ(column(QStringLiteral("Select Distinct b.KNO From CWBOOK%1 b Where b.ye=0 And (Not Exists (Select 1 From "
                                        "CWPRG%2 a Where Trim(a.KNO)=Trim(b.KNO)) Or Exists (Select 1 From CWPRG%2 a "
                                        "Where Trim(a.KNO)<>Trim(b.KNO) And Trim(a.KNO) Like Trim(b.KNO)||'%'))")
                             .arg(book)
                             .arg(book * 10)),
                  QStringList())
            << "book " << book;
}
