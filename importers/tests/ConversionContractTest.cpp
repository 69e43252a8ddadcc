/*
 * Puts one faulty voucher into a small source of each package in turn, converts the source and
 * checks that the voucher is listed and absent from the new books. A PlantedVoucher carries day,
 * amounts and summary to the package's static function, which writes them in that package's own
 * tables and ends in the fixture's convert. File packages go through convertWith; server packages
 * borrow the one server held in running and set planted to false where it cannot run.
 * expectListedAndNotWritten then checks the result and clears the output folder for the next
 * package.
 */
#include "importers/tests/AccessImporterFixture.h"
#include "importers/tests/SourcePackageOf.h"
#include "importers/tests/GuanjiapoStandIn.h"
#include "importers/tests/K3TplusStandIn.h"
#include "importers/tests/NanjixingStandIn.h"
#include "importers/tests/NongyouStandIn.h"
#include "importers/tests/R9StandIn.h"
#include "importers/tests/SampleSourceBooks.h"
#include "importers/tests/ServerSetStandIn.h"
#include "importers/tests/SudaStandIn.h"
#include "importers/tests/TongbuyuanfangStandIn.h"
#include "importers/tests/U8StandIn.h"
#include "importers/tests/XinzhongdaStandIn.h"
#include "importers/tests/XzdStandIn.h"
#include "importers/tests/YthStandIn.h"
#include "importers/tests/ZhengdongStandIn.h"

#include <functional>
#include <iostream>
#include <memory>
#include <tuple>

// What every conversion into the book model promises whatever its package: a voucher of the
// source that does not balance, or (where the source keeps its days as text) is dated on a day
// no calendar has, is listed and not written, and the year it leaves holds what every converted
// year holds. Each package's stand-in source takes the voucher its own way. A source that keeps
// a cashier's journal only takes the planted voucher as one row of it, on one side.
namespace {

using namespace sample_books;

// A voucher of two lines, known by its summary: its debit and credit may differ, and a source
// that keeps its days as text may date it on a day of day's month no calendar has.
struct PlantedVoucher {
    // A real date even for the voucher of an impossible day: it then holds the first of the month,
    // and dayOfMonth replaces only the day that dd writes. Year and month can therefore be taken
    // from it in both cases.
    QDate day;
    // Both amounts are given without a sign; the packages that keep a credit as a negative amount
    // turn it round themselves.
    double debit = 0;
    double credit = 0;
    // Must differ from the summaries in the sample books, since the check looks for this text in
    // the written tables to prove that nothing of the voucher got through.
    QString summary = QStringLiteral("不平衡的凭证");
    int dayOfMonth = 0; // in place of day's own
    int period = 0;     // the business month a source that keeps its own gives, in place of day's

    // The day of the month as two digits, as the text-keeping sources write it.
    QString dd() const { return QStringLiteral("%1").arg(dayOfMonth > 0 ? dayOfMonth : day.day(), 2, 10, QLatin1Char('0')); }
    // Padded because it goes into table names and text dates as well: March gives 03, as in
    // z_pz03.
    QString mm() const { return QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')); }
};

// Adds the sources of the packages to the fixture. The functions that write them are static
// members taking the fixture as t, so that a plain pointer to one fits Conversion and can stand in
// a table, while its body can still use the protected members of the fixture.
class ConversionContractTest : public AccessImporterTest {
protected:
    void TearDown() override
    {
        // The server goes first, while the modules started in SetUp are still there; the base then
        // closes db and stops them.
        running.reset();
        AccessImporterTest::TearDown();
    }

    // The stand-in server of the kind asked, started in the test's folder with any other
    // stopped first, for the stand-ins share the process's ODBC settings; one of the kind that
    // runs already goes on unless a fresh one is asked for. Null, and the package passed by,
    // where the stand-in cannot run here.
    template <typename StandIn>
    StandIn* standIn(bool fresh = false)
    {
        // The cast gives null both when no server runs and when one of another kind does, so
        // either case goes on to start a new one.
        if (auto* kept = dynamic_cast<StandIn*>(running.get()); kept && !fresh)
            return kept;
        // From here on a pointer returned by an earlier call no longer points to a server, so
        // callers must not keep one across packages.
        running.reset();
        const QString why = OdbcStandIn::Unavailable();
        // A machine without the tools is no failure: the reason is printed, and null tells the
        // caller to pass the package by.
        if (!why.isEmpty()) {
            std::cout << "stand-in server unavailable: " << why.toStdString() << std::endl;
            return nullptr;
        }
        auto made = std::make_unique<StandIn>();
        const QString failed = made->Start(dir.path());
        // Tools that are there but a server that does not start is a failure. It is recorded with
        // EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(failed.isEmpty()) << failed.toStdString();
        if (!failed.isEmpty())
            return nullptr;
        // The plain pointer is taken before the move, which leaves made empty; running owns the
        // server from then on.
        StandIn* started = made.get();
        running = std::move(made);
        return started;
    }

    // Writes the package's stand-in with the voucher planted into the test's folder and converts
    // its year.
    using Conversion = std::function<void(ConversionContractTest&, const PlantedVoucher&)>;

    void convertWith(const QString& path, int year,
                     const std::function<bool(CQodbs* source, CQodbs* target, int year, QStringList& left)>& converter)
    {
        // The source may live in this function, as convert has finished with the converter when it
        // returns. A failed assertion leaves only this function; expectListedAndNotWritten notices
        // it through HasFatalFailure.
        CQodbs src;
        ASSERT_TRUE(OpenAccessSource(src, path, nullptr)) << src.GetLastError().toStdString();
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return converter(&src, target, y, left); });
    }

    // The packages of the stand-in SQL Server: a database of the statements, found by the probe
    // and converted through the dispatch. Without the stand-in's tools the package is passed by
    // and false returned.
    bool convertServerDatabase(const QString& tag, const QStringList& statements, int year)
    {
        SudaStandIn* suda = standIn<SudaStandIn>();
        if (!suda)
            return false;
        const QString database = suda->Make(tag, statements);
        CQodbs server;
        // Connects to the first database the server was given, which need not be the one just
        // made; finding the new one is left to the probe.
        EXPECT_TRUE(suda->Open(server, suda->databases.value(0))) << server.GetLastError().toStdString();
        CCwChg run;
        run.ProbeSources(1, QString(), &server);
        CCwChgState state;
        state.DbKind = 1;
        // A server kept from the package before still has that package's databases, so the probe
        // may find their sets too. Only the set whose file is the new database goes into the
        // state, which makes index 0 the right choice below.
        for (const CCwGrp& set : std::as_const(run.FoundSets)) {
            if (set.Files.value(0) == database)
                state.FoundSets << set;
        }
        EXPECT_EQ(state.FoundSets.size(), 1) << database.toStdString();
        // The failure is already recorded at this point. Returning false clears planted, so the
        // remaining checks are skipped and the next package still gets its turn.
        if (state.FoundSets.size() != 1)
            return false;
        CQodbs source;
        EXPECT_TRUE(suda->Open(source, database)) << source.GetLastError().toStdString();
        state.ChosenSet = 0;
        convert(year, [&](CQodbs* target, int y, QStringList& left) {
            state.SourceDb = &source;
            state.TargetDb = target;
            state.Year = y;
            // A fresh object that knows nothing of the probe: what to convert has to come from the
            // state alone.
            CCwChg dispatch;
            const bool ok = dispatch.ConvertChosen(state);
            left = state.PassedOver;
            return ok;
        });
        // Also reached when an assertion inside convert failed, so the caller has to look at
        // HasFatalFailure before it relies on planted.
        return true;
    }

    // Writes the real date and takes no account of dayOfMonth, so a package that dates its voucher
    // by this alone cannot be given a day that does not exist.
    static QString sqlDay(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

    // The head and its two lines are tied by the number 50. The marker %3 stands in both lines and
    // is filled by one call, as arg replaces each occurrence of the lowest marker left.
    static void sudaPackage(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // Subjects 1 and 4 are 1001 and 4001.
        t.planted = t.convertServerDatabase(
            QStringLiteral("contract"),
            sudaBooks() << QStringLiteral("INSERT INTO credence VALUES (1,9,0,'%1',50,'张三','')").arg(sqlDay(v.day))
                        << QStringLiteral("INSERT INTO Creditem VALUES (50,1,%1,0,'%3',1),(50,4,0,%2,'%3',2)")
                               .arg(v.debit)
                               .arg(v.credit)
                               .arg(v.summary),
            v.day.year());
    }

    // The head gives the day twice, as a date and as year and month: 2 March 2021 goes in as
    // 2021-03-02 and 202103.
    static void suda3x(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // Subjects 1 and 5 are 1001 and 4001.
        t.planted = t.convertServerDatabase(
            QStringLiteral("contract3x"),
            suda3xBooks() << QStringLiteral("INSERT INTO aa_cred VALUES (1,9,7,NULL,150,'%1','%2')")
                                 .arg(sqlDay(v.day), v.day.toString(QStringLiteral("yyyyMM")))
                          << QStringLiteral("INSERT INTO aa_creditem VALUES "
                                            "(150,1,1,NULL,NULL,NULL,NULL,NULL,%1,0,0,0,0,'%3'),"
                                            "(150,2,5,NULL,NULL,NULL,NULL,NULL,0,%2,0,0,0,'%3')")
                                 .arg(v.debit)
                                 .arg(v.credit)
                                 .arg(v.summary),
            v.day.year());
    }

    static void lsconf(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // A login user's tables; lines carry their side ('1' debit, '2' credit) and amount.
        QStringList sql {QStringLiteral("CREATE SCHEMA lcuser")};
        // The order counts: the schema was created first, the catalogue and the year's tables go
        // into it, and the voucher's rows need those tables. The day is text, year and month
        // followed by dd, so the impossible one reads 20080230.
        sql << lsconfCatalogue(QStringLiteral("lcuser"), 5, true)
            << lsconfYear(QStringLiteral("lcuser"), QString(), v.day.year(), QStringLiteral("现金"))
            << QStringLiteral("INSERT INTO lcuser.ZWPZK VALUES (0,'X9','%1','%2','%3','01','0009','孙','','')")
                   .arg(v.day.toString(QStringLiteral("yyyy")), v.mm(), v.day.toString(QStringLiteral("yyyyMM")) + v.dd())
            << QStringLiteral("INSERT INTO lcuser.ZWPZFL VALUES ('X9',1,'a','1001','1',%1,0,0,'%3'),"
                              "('X9',2,'b','4001','2',%2,0,0,'%3')")
                   .arg(v.debit)
                   .arg(v.credit)
                   .arg(v.summary);
        t.planted = t.convertServerDatabase(QStringLiteral("contractlc"), sql, v.day.year());
    }

    using SetConverter = bool (CCwChg::*)(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

    // A database of the packages that keep a set per database, made on their stand-in by the
    // statements and then by those that need its name; the set of that name found by the probe,
    // converted.
    template <typename StandIn = ServerSetStandIn>
    void convertServerSet(const QString& tag, const QStringList& statements,
                          const std::function<QStringList(const QString& database)>& naming, const QString& setName,
                          int year, SetConverter converter)
    {
        // A server of the same kind is kept from the package before, along with the sets made on
        // it. setName must therefore be unique among them, because setNamed returns the first
        // match.
        StandIn* sets = standIn<StandIn>();
        planted = sets != nullptr;
        if (!sets)
            return;
        const QString database = sets->Make(tag, statements);
        ASSERT_FALSE(database.isEmpty());
        // A second pass for rows that contain the database's own name, which is known only after
        // Make has returned it.
        sets->Run(database, naming(database));
        CQodbs server;
        ASSERT_TRUE(sets->Open(server, database)) << server.GetLastError().toStdString();
        CCwChg run;
        run.ProbeSources(1, QString(), &server);
        const CCwGrp* found = setNamed(run, setName);
        ASSERT_NE(found, nullptr);
        // A copy, so that nothing below hangs on the pointer into the probe's list.
        const CCwGrp set = *found;
        CQodbs source;
        // Opened by the name the found set gives for the year and not by the one Make returned, so
        // a wrong file in the probe's answer shows up here.
        ASSERT_TRUE(sets->Open(source, set.FileOfYear(year))) << source.GetLastError().toStdString();
        CCwChg reader;
        // The converter is called through a member pointer and takes no set as a parameter, so the
        // object has to have it beforehand.
        reader.Assign(set);
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return (reader.*converter)(&source, target, y, left); });
    }

    static void guanjiapo(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // The branch 00002 books on a5 (1001) and a2 (4001).
        QStringList sql = guanjiapoTables();
        // The head and both lines carry the branch 00002, whose set the probe is to list as 分店.
        // The sides are told apart by which of the two amount columns is filled.
        sql << QStringLiteral("INSERT INTO Ac_Voucher VALUES (50, '%1', 7, 0, '2', '', 1, '00002')").arg(sqlDay(v.day))
            << QStringLiteral("INSERT INTO Ac_Voucher_Bill VALUES (50, '%3', 'a5', %1, 0, '00002'), (50, '%3', 'a2', 0, %2, '00002')")
                   .arg(v.debit)
                   .arg(v.credit)
                   .arg(v.summary);
        t.convertServerSet(QStringLiteral("njx_guanjiapo"), sql, [](const QString&) { return QStringList(); },
                           QStringLiteral("分店"), v.day.year(), &CCwChg::ConvertGuanjiapo);
    }

    static void nanjixing(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // Unit 001's vouchers of a month are in the tables ending in unit, year and month.
        QStringList sql = nanjixingTables({QStringLiteral("张三")});
        // The month in the table ending has no leading zero: March 2019 of unit 001 gives
        // 00120193. The head and the lines share voucher number 1.
        sql << QStringLiteral("INSERT INTO UnitInfo VALUES ('001', '单位甲', '', '', '%1-01-01')").arg(v.day.year())
            << QStringLiteral("INSERT INTO AccDataInfo VALUES (%1)").arg(v.day.year())
            << nanjixingVoucherTables(QStringLiteral("001%1%2").arg(v.day.year()).arg(v.day.month()),
                                      {QStringLiteral("1, '%1', '张三', '', 0").arg(sqlDay(v.day))},
                                      {QStringLiteral("1, 1, '%2', '1001', %1, 0").arg(v.debit).arg(v.summary),
                                       QStringLiteral("2, 1, '%2', '4001', 0, %1").arg(v.credit).arg(v.summary)});
        t.convertServerSet(QStringLiteral("njx_nanjixing"), sql, [](const QString&) { return QStringList(); },
                           QStringLiteral("单位甲"), v.day.year(), &CCwChg::ConvertNanjixing);
    }

    static void zhengdong(ConversionContractTest& t, const PlantedVoucher& v)
    {
        QStringList sql = zhengdongTables();
        // There is no separate head table: each line repeats year, month, number, day and maker,
        // and the two rows have to agree in these to be one voucher. The credit is on 3001 here,
        // not on 4001.
        sql << QStringLiteral("INSERT INTO zd_gl_accvouch VALUES "
                              "(%1, %2, 1, '记', '1', '%5', 0, '%3', '张三', '', '', %4, 0, '1001', '', '', '', '', '', '')")
                   .arg(v.day.year())
                   .arg(v.day.month())
                   .arg(sqlDay(v.day))
                   .arg(v.debit)
                   .arg(v.summary)
            << QStringLiteral("INSERT INTO zd_gl_accvouch VALUES "
                              "(%1, %2, 1, '记', '1', '%5', 0, '%3', '张三', '', '', 0, %4, '3001', '', '', '', '', '', '')")
                   .arg(v.day.year())
                   .arg(v.day.month())
                   .arg(sqlDay(v.day))
                   .arg(v.credit)
                   .arg(v.summary);
        t.convertServerSet(
            QStringLiteral("njx_zhengdong"), sql,
            [](const QString& database) {
                // The account list inside the database names the database itself, so its row can
                // only be written through naming.
                return QStringList {QStringLiteral("INSERT INTO zd_account VALUES ('合作社甲', '%1')").arg(database)};
            },
            QStringLiteral("合作社甲"), v.day.year(), &CCwChg::ConvertZhengdong);
    }

    static void tongbuyuanfang(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // The unit's terms run from 2020.01 to 2021.12.
        const QString term = QStringLiteral("%1.%2").arg(v.day.year()).arg(v.mm());
        // The day is kept as two digits beside a term such as 2021.05, so dd can put a 30 into the
        // term 2021.02. Both lines share term, day and number 50; seq sets them apart.
        QStringList sql = tongbuyuanfangTables() + tongbuyuanfangUnitBooks();
        for (const auto& [seq, account, debit, credit] :
             {std::tuple {1, "1001", v.debit, 0.0}, std::tuple {2, "4001", 0.0, v.credit}})
            sql << QStringLiteral("INSERT INTO glvch VALUES ('%1', '%2', '50', 0, '%3', '%4', %5, %6, '', '', '', '', '', "
                                  "'', '张三', '', '', %7)")
                       .arg(term, v.dd(), QString::fromLatin1(account), v.summary)
                       .arg(debit)
                       .arg(credit)
                       .arg(seq);
        t.convertServerSet(QStringLiteral("njx_tbyf"), sql, [](const QString&) { return QStringList(); },
                           QStringLiteral("同步单位"), v.day.year(), &CCwChg::ConvertTongbuyuanfang);
    }

    static void jindieK3(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // Accounts 1 and 4 are 1001 and 4001; a line's FDC is 0 on the debit, 1 on the credit.
        const QByteArray year = QByteArray::number(v.day.year());
        // The year is held in a named byte array because constData points into it and must stay
        // valid during the call.
        QStringList sql = k3SetStatements("公司甲", year.constData(), year.constData());
        sql << QStringLiteral("INSERT INTO t_User VALUES (1, '张三')")
            << QStringLiteral("INSERT INTO t_Account VALUES (1, '1001', '库存现金', 1, 0), (4, '4001', '实收资本', -1, 0)")
            << QStringLiteral("INSERT INTO t_VoucherGroup VALUES (1, '记')")
            << QStringLiteral("INSERT INTO t_Voucher VALUES (50, %1, %2, 1, 50, 1, 0, 0, 0, '%3', '%4', 0)")
                   .arg(v.day.year())
                   .arg(v.day.month())
                   .arg(sqlDay(v.day), v.summary)
            << QStringLiteral("INSERT INTO t_VoucherEntry VALUES (50, 0, 1, 0, 0, 0, 0, 0, %1, '%3'), "
                              "(50, 1, 4, 0, 1, 0, 0, 0, %2, '%3')")
                   .arg(v.debit)
                   .arg(v.credit)
                   .arg(v.summary);
        // K3 and T+ ask for the same kind of server, so the one started here goes on running for
        // T+ when that is the next package.
        t.convertServerSet<K3TplusStandIn>(QStringLiteral("k3"), sql, [](const QString&) { return QStringList(); },
                                           QStringLiteral("公司甲"), v.day.year(), &CCwChg::ConvertJindieK3);
    }

    static void changjieTplus(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // Accounts 1 and 4 of the year are 1001 and 4001, direction 652 a debit and 653 a credit.
        QStringList sql = tplusSetStatements(QStringLiteral("公司乙"), QString::number(v.day.year()));
        // The lines and the head are tied by year, month, document type 1 and the number 0050. The
        // accounts are written for the voucher's year, as the source keeps a chart for each year.
        sql << QStringLiteral("INSERT INTO AA_Account VALUES (1, %1, '1001', '库存现金', 0, 0, 652, 0, 0, 0, 0, 0, 0, 0), "
                              "(4, %1, '4001', '实收资本', 0, 0, 653, 0, 0, 0, 0, 0, 0, 0)")
                   .arg(v.day.year())
            << QStringLiteral("INSERT INTO GL_Journal (rowno, year, idaccount, currentperiod, idDocType, docno, amountDr, "
                              "amountCr, summary) VALUES (1, %1, 1, %2, 1, '0050', %3, 0, '%5'), "
                              "(2, %1, 4, %2, 1, '0050', 0, %4, '%5')")
                   .arg(v.day.year())
                   .arg(v.day.month())
                   .arg(v.debit)
                   .arg(v.credit)
                   .arg(v.summary)
            << QStringLiteral("INSERT INTO GL_Doc VALUES (%1, %2, 0, 1, '0050', '王会计', '', '', NULL, '%3')")
                   .arg(v.day.year())
                   .arg(v.day.month())
                   .arg(sqlDay(v.day))
            << QStringLiteral("INSERT INTO AA_DocType VALUES (1, '记', '记账凭证')");
        t.convertServerSet<K3TplusStandIn>(QStringLiteral("tplus"), sql, [](const QString&) { return QStringList(); },
                                           QStringLiteral("公司乙"), v.day.year(), &CCwChg::ConvertChangjieTplus);
    }

    static void yitihua(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // A fresh server is asked for each time, since the voucher goes into the one schema that
        // the server comes with.
        YthStandIn* yth = t.standIn<YthStandIn>(true);
        t.planted = yth != nullptr;
        if (!yth)
            return;
        // The schema's set 0010100001 (单位甲) books on A1002 (1002) and A8001 (8001).
        yth->Run(yth->database,
                 {QStringLiteral("INSERT INTO ACC_VOUCHER VALUES (%1, '00101', '0010100001', 50, 1, '01', '', '%2 00:00:00', "
                                 "0, '', 50)")
                      .arg(v.day.year())
                      .arg(sqlDay(v.day)),
                  QStringLiteral("INSERT INTO ACC_VOUCHER_DETAIL (YEAR, SET_CODE, VOUCHER_ID, SUMMARY, ASSISTANT_SUMMARY, "
                                 "DEB_MONEY, CRE_MONEY, AS_CODE) VALUES (%1, '0010100001', 50, '%4', '', %2, 0, 'A1002'), "
                                 "(%1, '0010100001', 50, '%4', '', 0, %3, 'A8001')")
                      .arg(v.day.year())
                      .arg(v.debit)
                      .arg(v.credit)
                      .arg(v.summary)});
        // Connected as Oracle, unlike the other server packages. The same connection serves the
        // probe and then the conversion, so it has to stay open until convert returns.
        CQodbs schema;
        ASSERT_TRUE(OpenConversionSource(schema, QoDbOracle, QStringLiteral("YTHUSER"), yth->info))
            << schema.GetLastError().toStdString();
        CCwChg probe;
        // The database kind passed to the probe has to agree with the connection, hence QoDbOracle
        // in place of the 1 used for SQL Server.
        probe.ProbeSources(QoDbOracle, QString(), &schema);
        const CCwGrp* found = t.setNamed(probe, QStringLiteral("单位甲"));
        ASSERT_NE(found, nullptr);
        CCwChg reader;
        reader.Assign(*found);
        t.convert(v.day.year(),
                  [&](CQodbs* target, int y, QStringList& left) { return reader.ConvertYitihua(&schema, target, y, left); });
        EXPECT_TRUE(yth->strange.isEmpty()) << yth->strange.join(u'\n').toStdString();
    }

    static void a9(ConversionContractTest& t, const PlantedVoucher& v)
    {
        QList<JetTable> tables = a9Tables(QStringLiteral("ZT001_"), kA9Information);
        // The rows are added to the tables found by name. Were a table renamed in the sample,
        // nothing would be planted, and the test would fail because no line is listed.
        for (JetTable& table : tables) {
            // The day is text with points, so an impossible one can be stored: 2023.02.30. The
            // lines hold one amount each, and the 0 or 1 before it gives the side.
            if (table.name == u"ZT001_PZGL_M")
                table.rows << QVariantList {v.day.year(), v.day.month(), "01", 50,
                                            QStringLiteral("%1.%2.%3").arg(v.day.year()).arg(v.mm(), v.dd()), 0,
                                            QStringLiteral("张三"), QString()};
            else if (table.name == u"ZT001_PZGL_D")
                table.rows << QVariantList {v.day.year(), v.day.month(), "01", 50, 1, "1001", v.summary, 0, v.debit, 0.0, 0.0}
                           << QVariantList {v.day.year(), v.day.month(), "01", 50, 2, "4001", v.summary, 1, v.credit, 0.0, 0.0};
        }
        t.convertWith(t.write(QStringLiteral("a9/a9.mdb"), tables), v.day.year(),
                      [](CQodbs* source, CQodbs* target, int year, QStringList& left) {
                          CCwChg run;
                          // Set by hand, as no probe runs for this package; it is the prefix of
                          // the tables that belong to the set.
                          run.SetCode = QStringLiteral("ZT001_");
                          return run.ConvertA9(source, target, year, left);
                      });
    }

    static void yongyouR9(ConversionContractTest& t, const PlantedVoucher& v)
    {
        R9StandIn* r9 = t.standIn<R9StandIn>();
        t.planted = r9 != nullptr;
        if (!r9)
            return;
        // Set 01 of unit 001; its vouchers' days are text.
        const QString month = v.day.toString(QStringLiteral("yyyyMM"));
        // The head and the lines share the month, the number 记0050, the unit and the set. The side
        // is a word, 借 or 贷, and both amounts stay positive. For the impossible day, month and dd
        // together give 20220230.
        const QString database = r9->Make(
            QStringLiteral("contract"),
            r9Catalogue(QStringLiteral("账套A"), QStringLiteral("账套B")) + r9Books()
                << QStringLiteral("INSERT INTO GL_Pzml VALUES (1,1,0,'%1','%2','记0050','','1','001','01')")
                       .arg(month + v.dd(), month)
                << QStringLiteral("INSERT INTO GL_Pznr VALUES ('%1','记0050',1,0,0,%2,'1001','','','','','','借','%4','001','01'),"
                                  "('%1','记0050',2,0,0,%3,'4001','','','','','','贷','%4','001','01')")
                       .arg(month)
                       .arg(v.debit)
                       .arg(v.credit)
                       .arg(v.summary));
        CQodbs server;
        ASSERT_TRUE(r9->Open(server, database)) << server.GetLastError().toStdString();
        CCwChg probe;
        probe.ProbeSources(1, QString(), &server);
        // The probe names a set by its unit and, in brackets, its book, so both parts are needed
        // to pick the one that holds the voucher.
        const CCwGrp* found = t.setNamed(probe, QStringLiteral("单位甲(账套A)"));
        ASSERT_NE(found, nullptr);
        CQodbs source;
        ASSERT_TRUE(r9->Open(source, database)) << source.GetLastError().toStdString();
        CCwChg reader;
        reader.Assign(*found);
        t.convert(v.day.year(),
                  [&](CQodbs* target, int y, QStringList& left) { return reader.ConvertYongyouR9(&source, target, y, left); });
    }

    // The year of the database converted by the package's converter, on the started stand-in.
    void convertXzd(XzdStandInServer& xzd, const QString& database, int year,
                    bool (*converter)(CQodbs*, CQodbs*, int, QStringList&))
    {
        // No probe and no set here: the caller knows the database's name, and the converters are
        // plain functions that need only source, target and year.
        CQodbs source;
        ASSERT_TRUE(xzd.Open(source, database)) << source.GetLastError().toStdString();
        convert(year, [&](CQodbs* target, int y, QStringList& left) { return converter(&source, target, y, left); });
    }

    // The two lines of the planted voucher as rows of a 新中大 month table, before its columns
    // from the debit on: number 50 of the type given (none for 新中大).
    static QString xzdVoucher(const QString& table, const QString& type, const PlantedVoucher& v)
    {
        const QString day = QStringLiteral("%1-%2-%3").arg(v.day.year()).arg(v.mm(), v.dd());
        // The type comes with its own comma, as in "9,", so that an empty one leaves no column
        // behind. A package with a type also has one more empty column near the end, which is why
        // the last marker gets two empty texts instead of one.
        return QStringLiteral("INSERT INTO %1 VALUES (%2 50,'%3','%4','张三','',0,1,%5,0,0,0,'1001','',%7''),"
                              "(%2 50,'%3','%4','张三','',0,2,0,%6,0,0,'4001','',%7'')")
            .arg(table, type, day, v.summary)
            .arg(v.debit)
            .arg(v.credit)
            .arg(type.isEmpty() ? QStringLiteral("'',") : QStringLiteral("'','',"));
    }

    static void xinzhongda(ConversionContractTest& t, const PlantedVoucher& v)
    {
        XzdStandInServer* server = t.standIn<XzdStandInServer>(true);
        t.planted = server != nullptr;
        if (!server)
            return;
        // The shared counter keeps the names apart, and the year stands at the end: number 7 and
        // 2023 give xzd7k2023.
        const QString database = QStringLiteral("xzd%1k%2").arg(PgTestServer::shared().nextNumber()).arg(v.day.year());
        server->MakeNamed(database);
        const QString table = QStringLiteral("z_pz") + v.mm();
        // The year's statements are given the voucher's month and run first; the insert into that
        // month's table, z_pz03 for March, comes after them.
        server->Run(database, xinzhongdaYear({v.day.month()}) << xzdVoucher(table, QString(), v));
        t.convertXzd(*server, database, v.day.year(), &CCwChg::ConvertXinzhongda);
    }

    static void yinse(ConversionContractTest& t, const PlantedVoucher& v)
    {
        XzdStandInServer* server = t.standIn<XzdStandInServer>(true);
        t.planted = server != nullptr;
        if (!server)
            return;
        // Unit 001 of "PUBDATA"; its year's vouchers of January are in z_pz01.
        const QString database = QStringLiteral("ysyx001%1").arg(v.day.year());
        // PUBDATA is a fixed name and the year's database has no counter in its name either, which
        // goes with the fresh server asked for above.
        server->MakeNamed(QStringLiteral("PUBDATA"));
        server->MakeNamed(database);
        server->Run(QStringLiteral("PUBDATA"), yinseUnits());
        // The table is fixed to January, so the planted day has to lie in January as well; the
        // voucher's own month is not used to choose it.
        server->Run(database, yinseYear() << xzdVoucher(QStringLiteral("z_pz01"), QStringLiteral("9,"), v));
        t.convertXzd(*server, database, v.day.year(), &CCwChg::ConvertXinzhongdaYinse);
    }

    static void nongyou(ConversionContractTest& t, const PlantedVoucher& v)
    {
        XzdStandInServer* server = t.standIn<XzdStandInServer>(true);
        t.planted = server != nullptr;
        if (!server)
            return;
        // Set A of the main database keeps 2021 to 2023 in its schema.
        const int number = PgTestServer::shared().nextNumber();
        // Multiplying by ten leaves room for the three ids: number 7 gives 71, 72 and 73, which
        // cannot meet the 81 to 83 of number 8.
        const QStringList ids {QString::number(number * 10 + 1), QString::number(number * 10 + 2),
                               QString::number(number * 10 + 3)};
        const QString main = QStringLiteral("nongyou%1").arg(number);
        server->MakeNamed(main);
        server->MakeNamed(QStringLiteral("cwdb") + ids[0]);
        server->MakeNamed(QStringLiteral("cwdb") + ids[1]);
        const QString a = QStringLiteral("cwdb") + ids[0];
        // The lines have a single amount with a sign, so the credit is written negative: 70 and
        // -60 leave 10, and the voucher does not balance. The day is text and may be 2023-02-30.
        server->Run(main, nongyouMain(ids, number)
                              << QStringLiteral("INSERT INTO %1.cw_voucher VALUES (50,'%2%30050','%2-%3-%4','张三','','0')")
                                     .arg(a, QString::number(v.day.year()), v.mm(), v.dd())
                              << QStringLiteral("INSERT INTO %1.cw_entry VALUES (50,50,'%2','1001',%3),(51,50,'%2','4001',%4)")
                                     .arg(a, v.summary)
                                     .arg(v.debit)
                                     .arg(-v.credit));
        // The vouchers lie in another schema, but they are reached from the main database, so one
        // connection is used for the probe and the conversion.
        CQodbs onMain;
        ASSERT_TRUE(server->Open(onMain, main)) << onMain.GetLastError().toStdString();
        CCwChg probe;
        probe.ProbeSources(1, QString(), &onMain);
        CCwGrp set;
        // The set is looked for by its code, as the ids were made up above and belong to this
        // source alone.
        for (const CCwGrp& found : std::as_const(probe.FoundSets)) {
            if (found.UnitCode == ids[0])
                set = found;
        }
        // If no set matched, the code is still empty and the test stops here instead of converting
        // an empty set.
        ASSERT_EQ(set.UnitCode, ids[0]);
        CCwChg reader;
        reader.Assign(set);
        t.convert(v.day.year(),
                  [&](CQodbs* target, int y, QStringList& left) { return reader.ConvertNongyou(&onMain, target, y, left); });
    }

    // The stand-in server that runs, none between the server packages.
    std::unique_ptr<OdbcStandIn> running;
    // Whether the package's conversion ran (a stand-in server may be missing).
    bool planted = true;

    static void kis(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // The period is written as a fixed 14, so the voucher's day has to be in February 2022, as
        // the table of packages gives it.
        KisBook book = kisSampleBook();
        // Period 14 of a set that starts in 2021 is February 2022.
        book.line(14, 11, QStringLiteral("记"), v.day, QStringLiteral("1001"), v.debit, v.summary);
        // One signed amount per line: the credit of 60 goes in as -60 beside the debit of 70.
        book.line(14, 11, QStringLiteral("记"), v.day, QStringLiteral("4001"), -v.credit, v.summary);
        const QString path = t.dir.filePath(QStringLiteral("kis/单位甲.AIS"));
        // The folder is made first, since the path lies in a subfolder that nothing has created
        // before.
        QDir().mkpath(QFileInfo(path).path());
        QString error;
        ASSERT_TRUE(book.Write(path, &error)) << error.toStdString();
        t.convertWith(path, v.day.year(), &CCwChg::ConvertJindieKis);
    }

    static void yongyou7x(ConversionContractTest& t, const PlantedVoucher& v)
    {
        // An empty QVariant, used for the columns the voucher leaves without a value.
        const QVariant none;
        QList<JetTable> tables = yy7xTables();
        for (JetTable& table : tables) {
            // The head takes the day as a real date, so this package cannot be given the thirtieth
            // of February. In the lines the third value is 1 for the debit and 0 for the credit,
            // and the amount has one column for both sides.
            if (table.name == u"g_pvouch")
                table.rows << QVariantList {50, v.day.month(), 1, QStringLiteral("记"), v.day, 1, 2, none, 0};
            else if (table.name == u"g_pvouchs")
                table.rows << QVariantList {50, 1, 1, none, none, none, none, none, none, v.debit, "1001", v.summary}
                           << QVariantList {50, 2, 0, none, none, none, none, none, none, v.credit, "4001", v.summary};
        }
        t.convertWith(t.write(QStringLiteral("账套/2005/zw.mdb"), tables), v.day.year(), &CCwChg::ConvertYongyou7x);
    }

    // U8's SQL Server databases, found by the probe without their unit's name (no UFSystem).
    static void yongyouU8Sql(ConversionContractTest& t, const PlantedVoucher& v)
    {
        U8StandIn* u8 = t.standIn<U8StandIn>();
        t.planted = u8 != nullptr;
        if (!u8)
            return;
        QList<U8ServerLine> lines = u8ServerLines();
        // The zeros are written as 0.0 so that both tuples have the same type, which the braced
        // list of the loop needs.
        for (const auto& [md, mc, account] : {std::tuple {v.debit, 0.0, "1001"}, std::tuple {0.0, v.credit, "4001"}})
            lines.append({v.day.year(), v.day.month(), 21, sqlDay(v.day), md, mc, QString::fromLatin1(account), v.summary});
        // The year has to be the last part of the name, after an underscore, because the set's
        // name is taken from what stands before it.
        const QString database = QStringLiteral("UFDATA_%1_%2").arg(PgTestServer::shared().nextNumber()).arg(v.day.year());
        ASSERT_FALSE(u8->MakeNamed(database, u8ServerBooks(true, lines)).isEmpty());
        CQodbs server;
        ASSERT_TRUE(u8->Open(server, database)) << server.GetLastError().toStdString();
        CCwChg probe;
        probe.ProbeSources(1, QString(), &server);
        // Without a unit's name the set is expected under the database's name less the year:
        // UFDATA_7_2023 is listed as UFDATA_7.
        const CCwGrp* found = t.setNamed(probe, database.left(database.lastIndexOf(u'_')));
        ASSERT_NE(found, nullptr);
        CQodbs source;
        ASSERT_TRUE(u8->Open(source, found->FileOfYear(v.day.year()))) << source.GetLastError().toStdString();
        CCwChg reader;
        reader.Assign(*found);
        t.convert(v.day.year(),
                  [&](CQodbs* target, int y, QStringList& left) { return reader.ConvertYongyouU8(&source, target, y, left); });
    }

    // 用友票据通 keeps a cashier's journal only: the voucher is one row of it, its debit where it
    // has one, on account 5, in the business month the row names.
    static void piaojutong(ConversionContractTest& t, const PlantedVoucher& v)
    {
        R9StandIn* r9 = t.standIn<R9StandIn>();
        t.planted = r9 != nullptr;
        if (!r9)
            return;
        // A period of 13 goes into the month column while the date stays 2022-05-02; with period 0
        // the column gets the day's own 5. An amount of 1e16 is written by arg as 1e+16, which SQL
        // reads as a number.
        const QString database = r9->Make(
            QStringLiteral("pjt"), pjtBooks(true) << QStringLiteral("INSERT INTO CN_AcctBook VALUES (50,5,%1,%2,%3,'%4','%5','出纳甲')")
                                                         .arg(v.period > 0 ? v.period : v.day.month())
                                                         .arg(v.debit)
                                                         .arg(v.credit)
                                                         .arg(v.summary, sqlDay(v.day)));
        CQodbs source;
        ASSERT_TRUE(r9->Open(source, database)) << source.GetLastError().toStdString();
        // The set is made by hand, without the probe, and its years are cut down to the one that
        // is converted.
        CCwGrp set = pjtSet(database);
        set.Years = {v.day.year()};
        CCwChg reader;
        reader.Assign(set);
        t.convert(v.day.year(),
                  [&](CQodbs* target, int y, QStringList& left) { return reader.ConvertPiaojutong(&source, target, y, left); });
    }

    static void yongyouU8(ConversionContractTest& t, const PlantedVoucher& v)
    {
        QList<sample_books::U8Line> lines = kU8Lines;
        // The lines hold only a pointer to the summary's bytes, so this array has to live until
        // u8Tables has used them.
        const QByteArray summary = v.summary.toUtf8();
        lines.append({v.day.year(), v.day.month(), 21, v.day, "张三", v.debit, 0, "1001", "", "", "", summary.constData()});
        lines.append({v.day.year(), v.day.month(), 21, v.day, "张三", 0, v.credit, "4001", "", "", "", summary.constData()});
        const QString path = t.write(QStringLiteral("ZT001/2023/UFDATA.MDB"), u8Tables(lines, true));
        // Filled by hand in place of a probe: package, unit, and one file with the year that
        // belongs to it.
        CCwChg run;
        run.SourceIndex = SourcePackageNumber(QStringLiteral("用友U8"));
        run.UnitName = QStringLiteral("单位甲");
        run.Files << path;
        run.Years << v.day.year();
        // run is captured by reference; it outlives the call, as convertWith has finished
        // converting when it returns.
        t.convertWith(path, v.day.year(), [&run](CQodbs* source, CQodbs* target, int year, QStringList& left) {
            return run.ConvertYongyouU8(source, target, year, left);
        });
    }

    static void jinsuanpan(ConversionContractTest& t, const PlantedVoucher& v)
    {
        const QVariant none;
        QList<JetTable> tables = jspTables();
        // Built as text from year and month and dd, so that the thirtieth of February comes out as
        // 2023-02-30 and no date type gets to correct it.
        const QString day = v.day.toString(QStringLiteral("yyyy-MM-")) + v.dd();
        for (JetTable& table : tables) {
            // The head and the lines are tied by 50. In the lines, 1 stands before the debit
            // amount and 2 before the credit amount.
            if (table.name == u"Voucher")
                table.rows << QVariantList {50, 1, 1, v.day.year(), v.day.month(), day, 0, 1, 2};
            else if (table.name == u"VoucherDetail")
                // Accounts 101 and 106 are 1001 and 4001.
                table.rows << QVariantList {50, 1, none, none, none, none, none, 101, v.summary, 1, v.debit, 0.0, 0.0}
                           << QVariantList {50, 2, none, none, none, none, none, 106, v.summary, 2, v.credit, 0.0, 0.0};
        }
        t.convertWith(t.write(QStringLiteral("jsp/账套.mdb"), tables), v.day.year(), &CCwChg::ConvertJinsuanpan);
    }

    // Converts the package's stand-in with the voucher planted; the conversion lists it once
    // (listing picks the lines that name it), writes none of it and leaves a sound year. false
    // when the test cannot go on.
    bool expectListedAndNotWritten(const Conversion& conversion, const PlantedVoucher& voucher,
                                   const std::function<QStringList(const QStringList&)>& listing)
    {
        // Set anew each time: the file packages do not touch it, and a false left by a server
        // package would skip their checks.
        planted = true;
        conversion(*this, voucher);
        // A failed assertion in a helper only returns from that helper, so it is asked for here,
        // before anything is read from a db that may not be open.
        if (HasFatalFailure())
            return false;
        // The package could not run on this machine; true lets the caller go on with the next one.
        if (!planted)
            return true;
        // Exactly one line: none would mean the voucher vanished without notice, two that it was
        // listed twice or that the sample has another of its kind.
        EXPECT_EQ(listing(passedOver).size(), 1) << passedOver.join(u'\n').toStdString();
        // Covers voucher lines, voucher heads and the cashier's journal, as a source may feed
        // either book. The summaries are compared whole, after trimming.
        for (const char* table : {"CWBOOK1", "CWDIR1", "CWBOOK2"})
            EXPECT_FALSE(column(QStringLiteral("Select MRY From %1").arg(QString::fromLatin1(table))).contains(voucher.summary))
                << table;
        ExpectSoundConvertedYear(db, voucher.day.year());
        // The file is closed before its folder is removed, because an open one may not be
        // deletable.
        db.Close();
        // Several packages convert the same year into the same folder, 2023 for instance, so a
        // file left behind would be there when the next one starts.
        QDir(unitFolder).removeRecursively();
        return true;
    }
};

} // namespace

TEST_F(ConversionContractTest, AVoucherThatDoesNotBalanceIsListedAndNotWrittenByEveryPackage)
{
    // Each day has to fit what its source keeps, such as January for 银色快车. Neighbours that use the
    // same kind of server, such as 速达, 速达3x and 浪潮, share one while they stand together; moved
    // apart, each would start its own.
    const struct {
        const char* package;
        QDate day;
        Conversion conversion;
    } packages[] = {
        {"金蝶KIS", QDate(2022, 2, 3), &ConversionContractTest::kis},
        {"用友7x", QDate(2005, 3, 5), &ConversionContractTest::yongyou7x},
        {"用友U8", QDate(2023, 4, 2), &ConversionContractTest::yongyouU8},
        {"用友U8 (SQL Server)", QDate(2023, 4, 2), &ConversionContractTest::yongyouU8Sql},
        {"金算盘", QDate(2023, 6, 1), &ConversionContractTest::jinsuanpan},
        {"速达", QDate(2009, 9, 2), &ConversionContractTest::sudaPackage},
        {"速达3x", QDate(2021, 3, 2), &ConversionContractTest::suda3x},
        {"浪潮", QDate(2008, 4, 2), &ConversionContractTest::lsconf},
        {"管家婆", QDate(2022, 6, 1), &ConversionContractTest::guanjiapo},
        {"征东", QDate(2022, 4, 1), &ConversionContractTest::zhengdong},
        {"南极星", QDate(2019, 3, 2), &ConversionContractTest::nanjixing},
        {"同步远方", QDate(2021, 5, 2), &ConversionContractTest::tongbuyuanfang},
        {"A9", QDate(2023, 5, 2), &ConversionContractTest::a9},
        {"新中大", QDate(2023, 3, 2), &ConversionContractTest::xinzhongda},
        {"银色快车", QDate(2023, 1, 9), &ConversionContractTest::yinse},
        {"农友", QDate(2023, 2, 3), &ConversionContractTest::nongyou},
        {"用友R9", QDate(2022, 4, 6), &ConversionContractTest::yongyouR9},
        {"金蝶K3", QDate(2021, 3, 16), &ConversionContractTest::jindieK3},
        {"用友畅捷T+", QDate(2022, 2, 11), &ConversionContractTest::changjieTplus},
        // The schema's organisations keep 2021.
        {"一体化", QDate(2021, 3, 9), &ConversionContractTest::yitihua},
    };
    for (const auto& p : packages) {
        SCOPED_TRACE(p.package);
        PlantedVoucher voucher;
        voucher.day = p.day;
        // The difference of 10 is far beyond any rounding, so the voucher can only be refused for
        // not balancing.
        voucher.debit = 70;
        voucher.credit = 60;
        // Counts the lines that give this reason, so the sample books themselves must hold no
        // other voucher that does not balance.
        if (!expectListedAndNotWritten(p.conversion, voucher, [](const QStringList& listed) {
                return listed.filter(QStringLiteral("借贷不平衡"));
            }))
            return;
    }
}

TEST_F(ConversionContractTest, AVoucherOfADayNoCalendarHasIsListedAndNotWrittenByEveryPackageThatKeepsDaysAsText)
{
    // Each row gives the first of a February, a real date from which the year and month are taken;
    // the day that does not exist is added below.
    const struct {
        const char* package;
        QDate month;
        Conversion conversion;
    } packages[] = {
        {"金算盘", QDate(2023, 2, 1), &ConversionContractTest::jinsuanpan},
        {"浪潮", QDate(2008, 2, 1), &ConversionContractTest::lsconf},
        {"同步远方", QDate(2021, 2, 1), &ConversionContractTest::tongbuyuanfang},
        {"A9", QDate(2023, 2, 1), &ConversionContractTest::a9},
        {"农友", QDate(2023, 2, 1), &ConversionContractTest::nongyou},
        {"用友R9", QDate(2022, 2, 1), &ConversionContractTest::yongyouR9},
    };
    for (const auto& p : packages) {
        SCOPED_TRACE(p.package);
        PlantedVoucher voucher;
        voucher.day = p.month;
        // No February has a thirtieth, in leap years either, so the same day serves for the years
        // in the table.
        voucher.dayOfMonth = 30;
        voucher.debit = 70;
        // Equal to the debit, so that the voucher balances and the day is the only reason left to
        // refuse it.
        voucher.credit = 70;
        voucher.summary = QStringLiteral("二月三十日的凭证");
        // The listing names the day, with or without separators.
        const QString day = QStringLiteral("%1").arg(p.month.year()) + voucher.mm() + voucher.dd();
        // The packages write the day in different ways; with the separators taken out, 2023-02-30
        // and 2023.02.30 both become 20230230 and are found by the same text.
        if (!expectListedAndNotWritten(p.conversion, voucher, [&day](const QStringList& lines) {
                QStringList listed;
                for (const QString& line : lines) {
                    if (QString(line).remove(u'-').remove(u'.').remove(u'/').contains(day))
                        listed << line;
                }
                return listed;
            }))
            return;
    }
}

// A source that keeps a cashier's journal only has no voucher to balance: a row its books cannot
// hold (a business month the year has not, an amount no column holds) is listed and not written,
// and the year it leaves holds only its own rows, administered by "101", as every converted
// year.
TEST_F(ConversionContractTest, ACashierRowTheBooksCannotHoldIsListedAndNotWrittenByEveryCashierOnlyPackage)
{
    const struct {
        const char* package;
        Conversion conversion;
    } packages[] = {
        {"用友票据通", &ConversionContractTest::piaojutong},
    };
    // Each row breaks one thing only: the first names period 13 with an ordinary amount of 8, the
    // second leaves the period at 0, so that the day's own month is used, and gives an amount too
    // large.
    const struct {
        const char* row;
        int period;
        double debit;
        const char* listed;
    } rows[] = {
        {"a month the year has not", 13, 8, "会计期间“13”"},
        {"an amount no column holds", 0, 1e16, "金额不是有效数字或超出范围"},
    };
    for (const auto& p : packages) {
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(p.package) + ": " + r.row);
            PlantedVoucher voucher;
            voucher.day = QDate(2022, 5, 2);
            voucher.period = r.period;
            // The credit stays at 0, so the row has one side, as a journal row must.
            voucher.debit = r.debit;
            voucher.summary = QStringLiteral("出纳不能记的行");
            const QString listed = QString::fromUtf8(r.listed);
            // Looks for the reason that belongs to the row, so a refusal for the other reason
            // would not pass.
            if (!expectListedAndNotWritten(p.conversion, voucher,
                                           [&listed](const QStringList& lines) { return lines.filter(listed); }))
                return;
        }
    }
}
