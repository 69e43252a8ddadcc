/*
 * Builds a small accounting schema in PostgreSQL and serves it over ODBC to an importer that
 * speaks Oracle SQL. Start takes a lock, makes the database, fills its tables and only then starts
 * the base server; Stop shuts the server down before it gives the lock back. In between,
 * statements go through translate, which rewrites one form of substr and notes other Oracle forms
 * in strange. Rows refer to each other by IN_CODE values such as A1001 or D01, not by the
 * displayed codes, and several of them deliberately match nothing.
 */
#pragma once

#include "importers/tests/OdbcStandIn.h"
#include "tests/support/PgTestServer.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// The item tables of a schema, all of the same columns.
inline const char* const kYthBaseTables[12] = {
    "BASE_DEPARTMENT",  "BASE_CURRENT",   "BASE_BUDGET_ITEM_KIND", "BASE_BUDGET_SUBJECT",
    "BASE_BUDGET_SUBJECT_ITEM", "BASE_FILE_NO", "BASE_PAYOFF_KIND",  "BASE_MONEY_KIND",
    "BASE_PAY_ACCOUNT", "BASE_OTHER",     "BASE_CARD_TYPE",        "BASE_INCOME_BUDGET_SUBJECT",
};

// A summary and an assistant summary longer than the books' columns.
inline const QString kYthLong120 = QString(120, QChar(u'摘'));
// Differs from kYthLong120 in its character, so the two texts can still be told apart once
// shortened. Both fit the varchar(200) columns below because PostgreSQL counts characters there,
// not bytes.
inline const QString kYthAssist120 = QString(120, QChar(u'辅'));

// A 一体化 schema on a stand-in server: a PostgreSQL database reached through its ODBC driver
// under the data source "yth_source" (which opens that database, as a login opens its schema),
// its catalogue views (User_Tables, user_users) as tables. The Oracle forms the importer sends
// are turned into PostgreSQL's: substr from 0 counts from 1 there. Anything else Oracle-only
// that reaches the filter is kept for the test to fail on.
class YthStandIn : public OdbcStandIn {
public:
    // The callback reaches the base before strange and its mutex are constructed, so it must not
    // run until construction is over. The schema name is written out again because the member
    // database does not exist yet at this point either; the two texts must agree.
    YthStandIn()
        : OdbcStandIn(QStringLiteral("yth_source"), [this](const QString& sql) { return translate(sql); },
                      QStringLiteral("yth_schema"))
    {
    }
    // Stops here because the members, the lock among them, are gone by the time the base
    // destructor runs. A second Stop after an explicit one finds the lock pointer already empty,
    // and resetting it does nothing.
    ~YthStandIn() override { YthStandIn::Stop(); }

    const QString database = QStringLiteral("yth_schema");
    // Holds the statements as the importer sent them, before rewriting. The mutex guarding it is
    // private, so read it when no statement is running.
    QStringList strange;

    // Returns an empty text on success, otherwise the reason. A failure after the lock is taken
    // leaves it in place until Stop or destruction. Call Stop before starting again: the new lock
    // is constructed before the assignment lets go of the old one.
    QString Start(const QString& folder) override
    {
        const QString why = Unavailable();
        if (!why.isEmpty())
            return why;
        // The ODBC layer keeps the data source's settings once read, so the schema's database
        // keeps one name, made afresh for each case under a lock.
        lock = std::make_unique<PgTestLock>(QStringLiteral("yth schema"));
        // Without the lock, making the database afresh could pull it from under another case using
        // the same name.
        if (!lock->isHeld())
            return QStringLiteral("the lock of the schema's database is not held");
        if (MakeNamed(database).isEmpty())
            return QStringLiteral("the schema's database cannot be made");
        // The inserts below name no columns, so their values follow this order: displayed code,
        // name, internal code, level, year, owning unit.
        for (const char* base : kYthBaseTables)
            Run(database, QStringLiteral("CREATE TABLE %1 (DISP_CODE varchar(20), DISP_NAME varchar(100), IN_CODE varchar(20), "
                               "LEVEL_NUM int, YEAR int, OG_CODE varchar(20))")
                    .arg(QString::fromLatin1(base)));
        Run(database, "CREATE TABLE User_Tables (Table_Name varchar(40))");
        Run(database, "CREATE TABLE user_users (username varchar(40))");
        // The catalogue is plain rows, so a table created here does not appear in it by itself.
        // Names are stored in upper case, as Oracle reports unquoted ones, while PostgreSQL finds
        // the tables themselves in whatever case they are written.
        Run(database, "INSERT INTO User_Tables VALUES ('FAP_ORGANIZE'), ('BASE_ACCOUNT_SUBJECT'), ('ACC_VOUCHER')");
        Run(database, "INSERT INTO user_users VALUES ('YTHUSER')");
        Run(database, "CREATE TABLE FAP_ORGANIZE (disp_code varchar(20), disp_name varchar(60), IN_CODE varchar(20), "
            "level_num int, year int)");
        // Unit 001 has a row for each of three years under one IN_CODE, so a lookup without the
        // year finds it three times. Its superior 01 has the code 00101, which begins 0010100001.
        Run(database, "INSERT INTO FAP_ORGANIZE VALUES ('001', '单位甲', '0010100001', 4, 2019), ('001', '单位甲', '0010100001', 4, 2020), "
            "('001', '单位甲', '0010100001', 4, 2021), ('002', '单位乙', '0010100002', 4, 2021), "
            "('01', '主管部门', '00101', 3, 2021)");
        Run(database, "CREATE TABLE FAP_USER (USER_CODE varchar(20), USER_NAME varchar(40), YEAR int, OG_CODE varchar(20))");
        Run(database, "INSERT INTO FAP_USER VALUES ('01', '张三', 2021, '00101'), ('02', '系统主管', 2021, '00101'), "
            "('03', '李四', 2021, '00101'), ('09', '王五', 2021, '00102')");
        // Departments 01 and 0101 belong to unit 0010100001, 02 to the common code 00001, and 09
        // to the other unit.
        Run(database, "INSERT INTO BASE_DEPARTMENT VALUES ('01', '办公室', 'D01', 1, 2021, '0010100001'), "
            "('0101', '秘书科', 'D0101', 2, 2021, '0010100001'), ('02', '财务科', 'D02', 1, 2021, '00001'), "
            "('09', '别家的科室', 'D09', 1, 2021, '0010100002')");
        // The first name is 70 characters long, within the column's 100 here.
        Run(database, QStringLiteral("INSERT INTO BASE_BUDGET_ITEM_KIND VALUES ('01', '%1', 'K01', 1, 2021, ''), "
                           "('0101', '基本支出', 'K0101', 2, 2021, '')")
                .arg(QString(70, QChar(u'项'))));
        // Both rows say level 1 although 20101 extends 201, so the level alone does not show which
        // is the parent.
        Run(database, "INSERT INTO BASE_BUDGET_SUBJECT VALUES ('201', '一般公共服务', 'S201', 1, 2021, ''), "
            "('20101', '人大事务', 'S20101', 1, 2021, '')");
        // The codes 7 and 12 differ in length, and as text 12 sorts before 7.
        Run(database, "INSERT INTO BASE_OTHER VALUES ('7', '修缮', 'O7', 1, 2021, '0010100001'), "
            "('12', '培训', 'O12', 1, 2021, '0010100001')");
        Run(database, "INSERT INTO BASE_PAYOFF_KIND VALUES ('1', '直接支付', 'P1', 1, 2021, '')");
        Run(database, "CREATE TABLE FAP_BOOKSET (SET_CODE varchar(20), YEAR int, SET_TYPE int)");
        // Unit 0010100001 has sets for 2021 and 2020 but none for 2019, though FAP_ORGANIZE lists
        // it in that year.
        Run(database, "INSERT INTO FAP_BOOKSET VALUES ('0010100001', 2021, 1), ('0010100002', 2021, 2), ('0010100001', 2020, 1)");
        Run(database, "CREATE TABLE Fap_bookset_type (Set_type int, Type_Name varchar(40))");
        Run(database, "INSERT INTO Fap_bookset_type VALUES (1, '行政单位账'), (2, '行政出纳账')");
        Run(database, "CREATE TABLE Base_Account_subject (YEAR int, OG_CODE varchar(20), IN_CODE varchar(20), DISP_CODE varchar(20), "
            "DISP_NAME varchar(100), ASSISTANT_ELEMENT varchar(200), IS_DEBIT int, SUBJECT_TYPE int, SET_TYPE int)");
        // One chart is spread over owners: set 0010100001 uses A1001 from 00001, A1002 from 00101
        // and A3001 of its own. Code 1001 occurs in 2021 for set types 1 and 2, so the code needs
        // its type and year to be unique. The assistant lists vary in form: lower case, a trailing
        // equals sign, XYZ which matches no column, and names followed by a unit code.
        Run(database, "INSERT INTO Base_Account_subject VALUES "
            "(2021, '00001', 'A1001', '1001', '库存现金', 'dp_code,BIK_CODE=,XYZ', 1, 1, 1), "
            "(2021, '00101', 'A1002', '1002', '银行存款', '', 1, 1, 1), "
            "(2021, '0010100001', 'A3001', '3001', '累计盈余', 'USER_CODE', 0, 3, 1), "
            "(2021, '0010100001', 'A4001', '4001', '财政拨款收入', 'OT_CODE', 0, 4, 1), "
            "(2021, '0010100001', 'A5001', '5001', '业务活动费用', 'BS_CODE&0010100001,OT_CODE,PK_CODE|&0010100002,MK_CODE', 1, 5, 1), "
            "(2021, '0010100001', 'A8001', '8001', '资金结存', '', 1, 8, 1), "
            "(2021, '0010100002', 'A9999', '9999', '别家的科目', '', 1, 1, 1), "
            "(2021, '0010100002', 'B1001', '1001', '库存现金', '', 1, 1, 2), "
            "(2021, '00001', 'B1002', '1002', '银行存款', '', 1, 1, 2), "
            "(2020, '00001', 'A1001', '1001', '库存现金', '', 1, 1, 1), (2020, '00101', 'A1002', '1002', '银行存款', '', 1, 1, 1)");
        // The twelve columns stand in the order of kYthBaseTables, and a filled one holds the
        // IN_CODE of a row in its table: DP_CODE D01 is department 01, OT_CODE O12 is item 12 of
        // BASE_OTHER. Balances and voucher lines share the list.
        const QString codes = QStringLiteral("DP_CODE varchar(20), CR_CODE varchar(20), BIK_CODE varchar(20), "
                                             "BS_CODE varchar(20), BSI_CODE varchar(20), FN_CODE varchar(20), "
                                             "PK_CODE varchar(20), MK_CODE varchar(20), PA_CODE varchar(20), "
                                             "OT_CODE varchar(20), CT_CODE varchar(20), IBS_CODE varchar(20)");
        Run(database, QStringLiteral("CREATE TABLE ACC_REMAIN (OG_CODE varchar(20), SET_CODE varchar(20), YEAR int, BALANCE float, "
                           "FOREIGN_RATE float, FOREIGN_BALANCE float, AS_CODE varchar(20), %1)")
                .arg(codes));
        // Amounts stand in the account's own direction: for 2021, debits of 1000 and 500 meet the
        // credit account A3001 at 1500. The 77 is on AXXXX, which no account has, and would upset
        // that sum if counted.
        Run(database, "INSERT INTO ACC_REMAIN (SET_CODE, YEAR, BALANCE, FOREIGN_BALANCE, AS_CODE, DP_CODE, BIK_CODE) VALUES "
            "('0010100001', 2021, 1000, 0, 'A1001', 'D01', 'K01'), ('0010100001', 2021, 500, 0, 'A1002', NULL, NULL), "
            "('0010100001', 2021, 1500, 0, 'A3001', NULL, NULL), ('0010100001', 2021, 0, 0, 'A4001', NULL, NULL), "
            "('0010100001', 2021, 77, 0, 'AXXXX', NULL, NULL), ('0010100001', 2020, 999, 0, 'A1001', NULL, NULL), "
            "('0010100002', 2021, 300, 0, 'B1001', NULL, NULL)");
        Run(database, "CREATE TABLE ACC_VOUCHER_TYPE (TYPE_ID int, TYPE_NAME varchar(20), Year int, SET_CODE varchar(20))");
        Run(database, "INSERT INTO ACC_VOUCHER_TYPE VALUES (1, '收', 2021, '0010100001'), (2, '付', 2021, '0010100001')");
        Run(database, "CREATE TABLE ACC_VOUCHER (YEAR int, OG_CODE varchar(20), SET_CODE varchar(20), VOUCHER_NO int, "
            "VOUCHER_TYPE int, MAKE_USER varchar(20), AUDIT_USER varchar(20), MAKE_DATE timestamp, ACCESSORY_NUM int, "
            "CASH_USER varchar(20), VOUCHER_ID int)");
        // VOUCHER_NO 1 occurs under types 1 and 2, so lines hang on VOUCHER_ID instead. Voucher 3
        // has a type and a maker that no row defines, voucher 4 is dated in the year before its
        // YEAR, and voucher 5 has no lines.
        Run(database, "INSERT INTO ACC_VOUCHER VALUES "
            "(2021, '00101', '0010100001', 1, 1, '02', '01', '2021-03-05 10:30:00', 2, '', 1), "
            "(2021, '00101', '0010100001', 1, 2, '01', '', '2021-03-06 00:00:00', 0, '', 2), "
            "(2021, '00101', '0010100001', 7, 5, '77', '', '2021-03-07 00:00:00', 0, '', 3), "
            "(2021, '00101', '0010100001', 2, 1, '01', '', '2020-12-31 00:00:00', 0, '', 4), "
            "(2021, '00101', '0010100001', 3, 1, '01', '', '2021-04-01 00:00:00', 0, '', 5), "
            "(2021, '00101', '0010100002', 1, 1, '01', '', '2021-05-06 00:00:00', 0, '', 10), "
            "(2020, '00101', '0010100001', 4, 1, '01', '', '2020-06-01 00:00:00', 0, '', 20)");
        Run(database, QStringLiteral("CREATE TABLE ACC_VOUCHER_DETAIL (YEAR int, SET_CODE varchar(20), VOUCHER_ID int, "
                           "SUMMARY varchar(200), ASSISTANT_SUMMARY varchar(200), DEB_MONEY float, CRE_MONEY float, "
                           "UNIT_COUNT float, AS_CODE varchar(20), %1)")
                .arg(codes));
        // Each voucher with a header and lines balances, for instance 30 against 30 in voucher 2.
        // The line of voucher 99 has no header and only a debit of 5.
        Run(database, "INSERT INTO ACC_VOUCHER_DETAIL (YEAR, SET_CODE, VOUCHER_ID, SUMMARY, ASSISTANT_SUMMARY, DEB_MONEY, CRE_MONEY, "
            "AS_CODE, DP_CODE, OT_CODE, PK_CODE) VALUES "
            "(2021, '0010100001', 1, '收款', '', 100, 0, 'A1002', NULL, NULL, NULL), "
            "(2021, '0010100001', 1, '收款', '', 0, 100, 'A4001', NULL, 'O12', NULL), "
            "(2021, '0010100001', 2, '付款', '', 30, 0, 'A5001', NULL, 'O12', 'P1'), "
            "(2021, '0010100001', 2, '付款', '', 0, 30, 'A1002', NULL, NULL, NULL), "
            "(2021, '0010100001', 3, '长摘要', '辅助', 50, 0, 'A1001', 'D0101', NULL, NULL), "
            "(2021, '0010100001', 3, '转出', '', 0, 50, 'A1002', NULL, NULL, NULL), "
            "(2021, '0010100001', 4, '上年', '', 8, 0, 'A1001', NULL, NULL, NULL), "
            "(2021, '0010100001', 4, '上年', '', 0, 8, 'A1002', NULL, NULL, NULL), "
            "(2021, '0010100002', 10, '提现', '', 20, 0, 'B1001', NULL, NULL, NULL), "
            "(2021, '0010100002', 10, '提现', '', 0, 20, 'B1002', NULL, NULL, NULL), "
            "(2021, '0010100002', 99, '无头', '', 5, 0, 'B1001', NULL, NULL, NULL), "
            "(2020, '0010100001', 20, '上年', '', 6, 0, 'A1001', NULL, NULL, NULL), "
            "(2020, '0010100001', 20, '上年', '', 0, 6, 'A1002', NULL, NULL, NULL)");
        // Hits exactly two lines, the debit of 50 in voucher 3 and the debit of 20 in voucher 10;
        // the credit line of voucher 10 keeps its short summary because of the DEB_MONEY
        // condition.
        Run(database, QStringLiteral("UPDATE ACC_VOUCHER_DETAIL SET SUMMARY='%1', ASSISTANT_SUMMARY='%2' WHERE SUMMARY IN "
                           "('长摘要', '提现') AND DEB_MONEY > 0")
                .arg(kYthLong120, kYthAssist120));

        // Comes last so that the tables are complete before the first connection can read them.
        return OdbcStandIn::Start(folder);
    }

    void Stop() override
    {
        // The server goes first; releasing the lock earlier would let another case remake the
        // database while this one still serves it.
        OdbcStandIn::Stop();
        lock.reset();
    }

private:
    // Turns substr(IN_CODE,0,5) into substr(CAST(IN_CODE AS text),1,5); the cast lets numeric
    // columns through as well. Only a bare column name with a start of 0 is rewritten.
    QString translate(const QString& sql)
    {
        static const QRegularExpression substr(QStringLiteral("substr\\((\\w+),\\s*0,\\s*(\\d+)\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
        QString text = sql;
        text.replace(substr, QStringLiteral("substr(CAST(\\1 AS text),1,\\2)"));
        // The lookahead spares the substr just rewritten, which now begins with CAST. A substr on
        // a qualified column, or one starting at 1, was not rewritten and is therefore noted. The
        // last alternative is Oracle's outer join mark.
        static const QRegularExpression oracle(
            QStringLiteral("\\b(nvl|decode|to_char|to_date|sysdate|rownum|substr\\((?!CAST))\\b|\\(\\+\\)"),
            QRegularExpression::CaseInsensitiveOption);
        if (text.contains(oracle)) {
            std::lock_guard<std::mutex> hold(strangeMutex);
            strange << sql;
        }
        return text;
    }

    std::unique_ptr<PgTestLock> lock;
    std::mutex strangeMutex;
};
