/*
 * Lays the tables of the earlier structure over a budget fixture with plain SQL and reads database
 * contents back as string lists that tests can compare. SetUp writes only the groups; a test that
 * needs old data calls createOldTables() first, then oldRow() and oldText(), and then runs the
 * conversion. Taking snapshot() before and after shows whether a run changed anything it covers.
 */
#pragma once

#include "accounts/CQoPrj.h"
#include "foundation/database/RecordSql.h"

#include <gtest/gtest.h>

// A data file of the earlier structure: its indicator rows, their headers and the four text
// tables, as the upgrade finds them, over a budget fixture of either kind (BudgetCoreTest or the
// product's BudgetRecordTest).
template <class Base>
class OldIndicatorTablesOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // The base is a template parameter, so its members are found only through this->.
        if (this->HasFatalFailure() || this->IsSkipped())
            return;
        // The groups as an old file had them; group 11 takes the place of 00.
        this->group(0, QStringLiteral("旧部门"), 7);
        this->group(3, QStringLiteral("应收"), 7);
        this->group(4, QStringLiteral("组4"), 7);
        this->group(6, QStringLiteral("收入"), 7);
        this->group(9, QStringLiteral("功能"), 7);
        this->group(11, QStringLiteral("业务部门"), 7);
        this->group(12, QStringLiteral("其他"), 7);
    }
    // Kept out of SetUp so that a test can also run the upgrade on a file without the old tables.
    void createOldTables()
    {
        run("Create Table YsZb (T varchar(8), TT varchar(2), DH varchar(10), DM varchar(10), DK varchar(30), "
            "WNZ varchar(20), WNO integer, Mry varchar(60), MK varchar(10), LB integer, OP varchar(1), "
            "KNO0 varchar(30), KNO1 varchar(30), KNO2 varchar(30), KNO3 varchar(30), KNO4 varchar(30), "
            "JC varchar(1), RN integer, MY numeric(19,4))");
        run("Create Table YsZbDir (DH varchar(10), TP varchar(60), OPNO1 varchar(10), OPNO2 varchar(10), "
            "OPNO3 varchar(10))");
        for (int n = 0; n < 4; ++n)
            run(QStringLiteral("Create Table YsZbFile%1 (DH varchar(10), TXT0 varchar(250), TXT1 varchar(250), "
                               "TXT2 varchar(250), TXT3 varchar(250), TXT4 varchar(250), NT0 varchar(250), "
                               "NT1 varchar(250))")
                    .arg(n));
    }
    // The assertion leaves only this function: a failed statement fails the test, but the caller
    // carries on.
    void run(const QString& sql)
    {
        ASSERT_TRUE(this->db.Execute(sql)) << sql.toStdString() << this->error().toStdString();
    }
    // The month is stored apart from the date and is not derived from it, so a row dated 20230415
    // needs "04" passed as well.
    void oldRow(const char* date, const char* number, const char* code0, int kind, double amount,
                const char* sourceCode = "", const char* month = "03")
    {
        // The four-string arg() fills %1 to %4 in one go; the calls after it take the lowest
        // marker left, so kind, code0 and amount must stay in this order.
        run(QStringLiteral("Insert Into YsZb (T,TT,DH,DM,DK,WNZ,WNO,Mry,MK,LB,OP,KNO0,KNO1,KNO2,KNO3,KNO4,JC,RN,MY) "
                           "Values ('%1','%2','%3','A0009','%4','财预',7,'摘要','',%5,'1','%6','X11','Y22','Z','W44',"
                           "'0',1,%7)")
                .arg(QString::fromLatin1(date), QString::fromLatin1(month), QString::fromLatin1(number),
                     QString::fromLatin1(sourceCode))
                .arg(kind)
                .arg(QString::fromLatin1(code0))
                .arg(amount));
    }
    // table runs from 0 to 3, matching the four tables created above.
    void oldText(int table, const char* number, const QString& text, const QString& text2, const QString& note)
    {
        run(QStringLiteral("Insert Into YsZbFile%1 (DH,TXT0,TXT1,TXT2,TXT3,TXT4,NT0,NT1) "
                           "Values ('%2','%3','%4','','','','%5','')")
                .arg(table)
                .arg(QString::fromLatin1(number), text, text2, note));
    }
    // Returns the first column of the query, trimmed so that blank padding cannot upset a
    // comparison.
    QStringList column(const QString& sql)
    {
        QStringList cols[1];
        this->db.QueryColumns(sql, cols, 1);
        for (QString& v : cols[0])
            v = v.trimmed();
        return cols[0];
    }
    // "code name kind" of every auxiliary group.
    QStringList groupKinds()
    {
        QList<CQords> rows;
        CQoPrj proto;
        CQordsSql::Select(proto, &this->db, QoAccountGroups, QString(), &rows);
        QStringList out;
        // std::as_const keeps the loop from detaching the list.
        for (const CQords& row : std::as_const(rows)) {
            const CQoPrj g(row);
            out << QStringLiteral("%1 %2 %3").arg(g.GetCode().trimmed(), g.GetName().trimmed()).arg(g.GetAttribute(1));
        }
        return out;
    }
    // Everything the conversion may write, to compare before and after.
    QStringList snapshot()
    {
        // The parts are appended in a fixed order and the column queries are sorted, so equal
        // contents give equal lists. Of the records only the KNO codes are compared, not the
        // amounts.
        QStringList all;
        all << column(QStringLiteral("Select KNO From CWBOOK4 Order By KNO"))
            << column(QStringLiteral("Select KNO From CWPRG40 Order By KNO"))
            << groupKinds()
            << column(QStringLiteral("Select DH From YsZbText Order By DH"))
            << column(QStringLiteral("Select CS From SysCsTab Order By CS"));
        return all;
    }
};
