// Clients saving vouchers into one data file on a server at the same time. For N = 1, 2, 5 and
// 10, N processes of this program, each with its own connection to the PostgreSQL server the
// program starts (the test server: a private cluster reached through a socket in its own
// folder, no network), save 200 vouchers each of one class and month, as a voucher maker saves
// them: the content checks, then the save, which takes the numbering lock and the next number
// just before the directory row, with its number check and its log line. The table gives the saves per second of all
// clients together, the 50th and 99th percentile of one save and the statements one save sends; after each round the data
// file is checked: every number once per class and month and without gaps, the directory row
// for row with the lines, every voucher and the book in balance, every voucher whole. A round
// is bounded by its count and a deadline, after which its clients are stopped. For ten
// clients the percentiles of each client's first saves are also given apart from the rest's.
//
// With --scale it measures instead, on ten unit-years in one database (2,000,000 lines):
// 余额及发生额表 of one unit-year against its bare statement, and one client's saves.
#include "accounts/CCerCls.h"
#include "accounts/CCwBz.h"
#include "accounts/CQoPrj.h"
#include "bench/BenchProduct.h"
#include "bench/YearTable.h"
#include "books/analysis/tests/GeneratedYear.h"
#include "codetables/CQodw.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/RecordSql.h"
#include "tests/support/PgTestServer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

constexpr int kYear = 2026;
constexpr int kVouchersPerClient = 200;
// A round that takes longer has failed: its clients are stopped.
constexpr int kRoundSeconds = 300;
// The first saves of a client are told apart from the rest: its connection readies the
// statements it keeps on them, and the server plans a kept statement anew for each of its first
// few runs (the save's statement, two shapes of voucher here, on the first save of its shape,
// before the numbering lock).
constexpr int kFirstSaves = 12;
const QString kMonth = QStringLiteral("202612");
const QString kLetters = QStringLiteral("J");

using Clock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct ServerFacts {
    QString host;
    int port = 0;
    QString user;
    QString database;

    CQoConnInfo Info() const
    {
        CQoConnInfo info(QoDbServer);
        info.server = host + u',' + QString::number(port);
        info.user = user;
        return info;
    }
};

// The accounts, the class and the flags the vouchers use.
bool fillVoucherSetup(CQodbs& db)
{
    for (const char* code : {"1001", "1002", "2001"}) {
        CQoPrj a(QString::fromLatin1(code), QString(), QStringLiteral("科目") + QLatin1String(code), code[0] == '2' ? -1 : 1,
                 0, QString(), QString());
        if (CQordsSql::Insert(a, &db, QoAccountLedger) != 1)
            return false;
    }
    CCerCls cls;
    cls.GetStr(CCerCls::ColLetters) = kLetters;
    cls.GetStr(CCerCls::ColName) = QStringLiteral("记账");
    return CQordsSql::Insert(cls, &db, 0) == 1 && CCwBz().InsertDefaultFlags(&db);
}

// Voucher i of a client: two or three lines in balance, of the unit.
QList<CQords> voucherLines(int client, int i, const QString& unit)
{
    const double a = 10 + (client * 37 + i * 11) % 900 + 0.25;
    const double b = i % 3 ? 5 + i % 13 : 0;
    auto line = [&unit](const char* account, int f, double amount) {
        CCwBill row;
        row.SetUnit(unit);
        row.GetStr(CCwBill::ColAccount) = QString::fromLatin1(account);
        row.GetStr(CCwBill::ColSummary) = QStringLiteral("摘要");
        row.GetLong(CCwBill::ColDirection) = f;
        row.GetDouble(CCwBill::ColAmount) = amount;
        return row;
    };
    QList<CQords> lines{line("1001", 1, a)};
    if (b > 0)
        lines << line("1002", 1, b);
    lines << line("2001", -1, a + b);
    return lines;
}

// Saves voucher i of a client as a voucher maker does; its number, or "" with the reason in
// the connection's last error. lineCount receives the lines written.
QString saveVoucher(CQodbs* db, int client, int i, const QString& unit, int& lineCount)
{
    CCwBill header;
    header.SetUnit(unit);
    // One day for all: numbers follow the dates, and the clients' numbers interleave.
    header.GetStr(CCwBill::ColDate) = kMonth + QStringLiteral("15");
    header.GetStr(CCwBill::ColMonth) = kMonth;
    header.GetStr(CCwBill::ColMaker) = QStringLiteral("%1").arg(client + 1, 3, 10, QLatin1Char('0'));
    QList<CQords> lines = voucherLines(client, i, unit);
    header.ApplyHeaderToLines(db, lines, {});
    CCerCls cls;
    if (cls.LoadByLetters(kLetters, db, true) <= 0 || !CheckVoucherClassRules(db, cls, lines)
        || !header.CheckVoucherPerUnit(db, 1, lines, true))
        return QString();
    // The save numbers the voucher under the numbering lock and writes its own log line.
    header.SetVoucherNumber(kLetters, QString());
    lineCount = header.SaveVoucher(db, 1, lines, nullptr, nullptr, nullptr, true, QString(), QString(), true);
    return lineCount > 0 ? header.GetStr(CCwBill::ColNumber) : QString();
}

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int at = std::clamp(int(std::ceil(p * values.size())) - 1, 0, int(values.size()) - 1);
    return values.at(at);
}

// ---------------------------------------------------------------------------------------------
// One client: a process of its own with its own connection. It says "ready" once connected,
// waits for "go", then writes one line per save ("save <ms> <number> <lines>" or "fail <ms>
// <reason>") and at the end "done <first start> <last end>" in nanoseconds of the machine's
// steady clock, which every process reads alike, and the statements its saves sent.

int runClient(const QStringList& args)
{
    if (args.size() < 7)
        return 2;
    ServerFacts facts{args.at(1), args.at(2).toInt(), args.at(3), args.at(4)};
    const int client = args.at(5).toInt();
    const int count = args.at(6).toInt();
    CBenchProduct product(kYear, QStringLiteral("%1").arg(client + 1, 3, 10, QLatin1Char('0')));
    CQodbs db(QoDbServer);
    CQoShowErrors quiet(&db, false);
    if (!db.Open(facts.database, facts.Info())) {
        printf("fail 0 %s\n", qPrintable(db.GetLastError()));
        return 1;
    }
    SetQoDb(&db);
    printf("ready\n");
    fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go))
        return 1;
    const CQodbs::StatementCounter sent;
    const qint64 first = nowNs();
    for (int i = 0; i < count; ++i) {
        const qint64 t0 = nowNs();
        int lines = 0;
        const QString number = saveVoucher(&db, client, i, QString(), lines);
        const double ms = double(nowNs() - t0) / 1e6;
        if (number.isEmpty())
            printf("fail %.3f %s\n", ms, qPrintable(db.GetLastError().simplified()));
        else
            printf("save %.3f %s %d\n", ms, qPrintable(number), lines);
    }
    printf("done %lld %lld %lld\n", first, nowNs(), static_cast<long long>(sent.Count()));
    fflush(stdout);
    db.Close();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The rounds

struct Round {
    int clients = 0;
    int saved = 0;
    QStringList failures;
    QHash<QString, int> linesOf; // lines written, by voucher number
    QList<double> times;          // one save, in milliseconds
    QList<double> firstTimes;     // the same of each client's first saves
    QList<double> laterTimes;     // and of the saves after them
    double seconds = 0;
    qint64 statements = 0;        // sent by all the saves
};

Round runRound(const ServerFacts& facts, int clients, int count)
{
    Round round;
    round.clients = clients;
    std::vector<std::unique_ptr<QProcess>> processes;
    const QDeadlineTimer deadline(kRoundSeconds * 1000);
    for (int c = 0; c < clients; ++c) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--client"), facts.host, QString::number(facts.port), facts.user, facts.database,
                  QString::number(c), QString::number(count)});
        processes.push_back(std::move(p));
    }
    // Every client connected before any saves, so that they save together.
    for (auto& p : processes) {
        while (!p->canReadLine() && p->state() != QProcess::NotRunning && !deadline.hasExpired())
            p->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        const QByteArray line = p->readLine().trimmed();
        if (line != "ready")
            round.failures << QStringLiteral("client did not connect: ") + QString::fromUtf8(line);
    }
    // QProcess writes when its event loop runs: each "go" is pushed out now, or a client
    // would only hear it while the one before it is awaited, and the clients save in turn.
    for (auto& p : processes)
        p->write("go\n");
    for (auto& p : processes)
        p->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())));
    qint64 first = 0;
    qint64 last = 0;
    for (auto& p : processes) {
        if (!p->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
            p->kill();
            p->waitForFinished(5000);
            round.failures << QStringLiteral("client stopped at the deadline of %1 s").arg(kRoundSeconds);
        }
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        int savedHere = 0;
        for (const QByteArray& raw : lines) {
            const QStringList f = QString::fromUtf8(raw).split(u' ');
            if (f.first() == QLatin1String("save") && f.size() >= 4) {
                ++round.saved;
                round.times << f.at(1).toDouble();
                (savedHere++ < kFirstSaves ? round.firstTimes : round.laterTimes) << f.at(1).toDouble();
                if (round.linesOf.contains(f.at(2)))
                    round.failures << QStringLiteral("number %1 given twice").arg(f.at(2));
                round.linesOf.insert(f.at(2), f.at(3).toInt());
            } else if (f.first() == QLatin1String("fail")) {
                round.failures << QStringLiteral("save failed: ") + f.mid(2).join(u' ');
            } else if (f.first() == QLatin1String("done") && f.size() >= 3) {
                const qint64 a = f.at(1).toLongLong();
                const qint64 b = f.at(2).toLongLong();
                first = first == 0 ? a : qMin(first, a);
                last = qMax(last, b);
                round.statements += f.value(3).toLongLong();
            }
        }
    }
    round.seconds = double(last - first) / 1e9;
    return round;
}

QString scalar(CQodbs& db, const QString& sql)
{
    QStringList values;
    return db.QueryColumns(sql, &values, 1) < 0 ? QStringLiteral("<error>") : values.value(0).trimmed();
}

// What is wrong in the data file after a round; nothing when it is consistent.
QStringList checkDataFile(CQodbs& db, const Round& round)
{
    QStringList wrong;
    auto expect = [&](const QString& what, const QString& sql, const QString& expected) {
        const QString got = scalar(db, sql);
        if (got != expected)
            wrong << QStringLiteral("%1: %2, expected %3").arg(what, got, expected);
    };
    int lines = 0;
    for (const int n : round.linesOf)
        lines += n;
    expect(QStringLiteral("vouchers"), QStringLiteral("Select Count(*) From CWDIR1"), QString::number(round.saved));
    expect(QStringLiteral("lines"), QStringLiteral("Select Count(*) From CWBOOK1"), QString::number(lines));
    expect(QStringLiteral("log lines"), QStringLiteral("Select Count(*) From QoLog Where sNote Like '新增凭证：%'"),
           QString::number(round.saved));
    // Every number once per class and month, from 1 without a gap.
    QStringList cols[3];
    db.QueryColumns(QStringLiteral("Select TT,rtrim(CER),HDO From CWDIR1 Order By HDO,TT,CER"), cols, 3);
    QHash<QString, int> next;
    for (int r = 0; r < cols[0].size(); ++r) {
        const QString& number = cols[1].at(r);
        const QString key = cols[2].at(r).trimmed() + u'/' + cols[0].at(r) + u'/' + number.left(number.size() - 4);
        const int expected = next.value(key) + 1;
        if (number.right(4).toInt() != expected) {
            wrong << QStringLiteral("number %1 of %2 where %3 was due").arg(number, key).arg(expected);
            break;
        }
        next[key] = expected;
    }
    // The directory row for row with the lines, and every voucher whole.
    const QString join = QStringLiteral("B.TT=D.TT And B.CER=D.CER And B.HDO=D.HDO");
    expect(QStringLiteral("directory rows without lines"),
           QStringLiteral("Select Count(*) From CWDIR1 D Where Not Exists (Select 1 From CWBOOK1 B Where %1)").arg(join),
           QStringLiteral("0"));
    expect(QStringLiteral("lines without a directory row"),
           QStringLiteral("Select Count(*) From CWBOOK1 B Where Not Exists (Select 1 From CWDIR1 D Where %1)").arg(join),
           QStringLiteral("0"));
    expect(QStringLiteral("lines that differ from their directory row"),
           QStringLiteral("Select Count(*) From CWBOOK1 B Inner Join CWDIR1 D On %1 Where B.T<>D.T Or B.OPR0<>D.OPR0 "
                          "Or B.PN<>D.PN Or B.bz<>D.bz Or B.OPR1<>D.OPR1")
               .arg(join),
           QStringLiteral("0"));
    QStringList perVoucher[2];
    db.QueryColumns(QStringLiteral("Select rtrim(CER),Count(*) From CWBOOK1 Group By CER"), perVoucher, 2);
    for (int r = 0; r < perVoucher[0].size(); ++r) {
        if (round.linesOf.value(perVoucher[0].at(r), -1) != perVoucher[1].at(r).toInt()) {
            wrong << QStringLiteral("voucher %1 holds %2 lines").arg(perVoucher[0].at(r), perVoucher[1].at(r));
            break;
        }
    }
    // Every voucher, and with them the book, in balance.
    expect(QStringLiteral("vouchers out of balance"),
           QStringLiteral("Select Count(*) From (Select TT,CER,HDO From CWBOOK1 Group By TT,CER,HDO "
                          "Having Abs(Sum(F*MY))>0.001) As U"),
           QStringLiteral("0"));
    const QString debits = scalar(db, QStringLiteral("Select Sum(Case When F=1 Then MY Else 0 End) From CWBOOK1"));
    const QString credits = scalar(db, QStringLiteral("Select Sum(Case When F=-1 Then MY Else 0 End) From CWBOOK1"));
    if (std::fabs(debits.toDouble() - credits.toDouble()) > 0.001)
        wrong << QStringLiteral("debits %1, credits %2").arg(debits, credits);
    return wrong;
}

// A new data file on the server with what the clients' vouchers need; "" on failure.
QString newDataFile(CQolt& app, const ServerFacts& server, CQodbs& db)
{
    const QString name = PgTestServer::shared().createDatabase();
    if (name.isEmpty() || !db.Open(name, server.Info()) || !app.CheckTables(&db) || !fillVoucherSetup(db))
        return QString();
    return name;
}

double loadAverage()
{
    double load = 0;
    FILE* f = fopen("/proc/loadavg", "r");
    if (f) {
        if (fscanf(f, "%lf", &load) != 1)
            load = 0;
        fclose(f);
    }
    return load;
}

int runRounds(CBenchProduct& product, const ServerFacts& server)
{
    printf("voucher_load: %d vouchers a client, class %s, month %s, PostgreSQL on a local socket (load %.1f)\n",
           kVouchersPerClient, qPrintable(kLetters), qPrintable(kMonth), loadAverage());
    printf("%8s %7s %9s %9s %8s %8s %11s  %s\n", "clients", "saves", "seconds", "saves/s", "p50 ms", "p99 ms",
           "statements", "data file");
    bool clean = true;
    for (const int clients : {1, 2, 5, 10}) {
        CQodbs db(QoDbServer);
        CQoShowErrors quiet(&db, false);
        ServerFacts facts = server;
        facts.database = newDataFile(product.App(), server, db);
        if (facts.database.isEmpty()) {
            printf("%8d  no data file: %s\n", clients, qPrintable(db.GetLastError()));
            return 1;
        }
        const Round round = runRound(facts, clients, kVouchersPerClient);
        QStringList wrong = round.failures;
        if (round.saved != clients * kVouchersPerClient)
            wrong << QStringLiteral("%1 of %2 vouchers saved").arg(round.saved).arg(clients * kVouchersPerClient);
        wrong += checkDataFile(db, round);
        // The statements of one save, which the machine's load does not change.
        printf("%8d %7d %9.2f %9.1f %8.2f %8.2f %11.2f  %s\n", clients, round.saved, round.seconds,
               round.seconds > 0 ? round.saved / round.seconds : 0.0, percentile(round.times, 0.5),
               percentile(round.times, 0.99), round.saved > 0 ? double(round.statements) / round.saved : 0.0,
               wrong.isEmpty() ? "consistent" : "FAULTS");
        for (const QString& w : std::as_const(wrong).mid(0, 10))
            printf("         %s\n", qPrintable(w));
        if (clients == 10) {
            const double rate = round.seconds > 0 ? round.saved / round.seconds : 0.0;
            const double p99 = percentile(round.times, 0.99);
            printf("voucher_load on PostgreSQL: ten clients %.0f saves/s (goal at least 1000), p99 %.2f ms (goal below "
                   "25)%s\n",
                   rate, p99, rate >= 1000 && p99 < 25 ? "" : ", MISSED");
            printf("voucher_load: ten clients, p50/p99 of each client's first %d saves %.2f/%.2f ms, of the rest %.2f/%.2f ms\n",
                   kFirstSaves, percentile(round.firstTimes, 0.5), percentile(round.firstTimes, 0.99),
                   percentile(round.laterTimes, 0.5), percentile(round.laterTimes, 0.99));
        }
        fflush(stdout);
        clean = clean && wrong.isEmpty();
        db.Close();
    }
    return clean ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------
// The scale run

int runScale(CBenchProduct& product, const ServerFacts& server)
{
    constexpr int kUnits = 10;
    CQodbs db(QoDbServer);
    CQoShowErrors quiet(&db, false);
    const QString name = newDataFile(product.App(), server, db);
    CGeneratedYear year;
    year.year = kYear;
    bool filled = !name.isEmpty() && year.FillChart(db);
    const auto t0 = Clock::now();
    for (int u = 1; filled && u <= kUnits; ++u) {
        CQodw unit;
        unit.SetCode(QStringLiteral("%1").arg(u, 2, 10, QLatin1Char('0')));
        unit.SetName(QStringLiteral("单位") + unit.GetCode());
        unit.GetStr(CQodw::ColShortName) = unit.GetName();
        unit.GetLong(CQodw::ColLevel) = 1;
        year.unit = unit.GetCode();
        CQoTransaction trans(&db);
        filled = CQordsSql::Insert(unit, &db, 0) == 1 && year.FillBook(db) && trans.Commit();
    }
    filled = filled && db.Execute(QStringLiteral("Vacuum Analyze"));
    if (!filled) {
        printf("scale: no data file: %s\n", qPrintable(db.GetLastError()));
        return 1;
    }
    printf("scale: %s lines in %d units filled in %.0f s (load %.1f)\n", qPrintable(scalar(db, QStringLiteral("Select Count(*) From CWBOOK1"))),
           kUnits, std::chrono::duration<double>(Clock::now() - t0).count(), loadAverage());
    SetQoDb(&db);
    const QString unit = QStringLiteral("01");
    QList<double> tableMs;
    QList<double> bareMs;
    for (int i = 0; i < 5; ++i) {
        const auto a = Clock::now();
        CBenchYearTable table(&db, kYear, unit);
        if (!table.load()) {
            printf("scale: the table did not load: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        const auto b = Clock::now();
        QStringList cols[6];
        const int n = db.QueryColumns(BenchYearTableSql(kYear, unit), cols, 6);
        const auto c = Clock::now();
        const QString mismatch = n > 0 ? CompareYearTable(table, cols, n) : db.GetLastError();
        if (!mismatch.isEmpty()) {
            printf("scale: the table of unit %s does not agree: %s\n", qPrintable(unit), qPrintable(mismatch));
            return 1;
        }
        tableMs << std::chrono::duration<double, std::milli>(b - a).count();
        bareMs << std::chrono::duration<double, std::milli>(c - b).count();
    }
    const double table = percentile(tableMs, 0.5);
    const double bare = percentile(bareMs, 0.5);
    printf("scale: 余额及发生额表 of unit %s: table %.0f ms, bare statement %.0f ms, ratio %.2f (medians of 5)\n",
           qPrintable(unit), table, bare, bare > 0 ? table / bare : 0.0);
    QList<double> saves;
    for (int i = 0; i < kVouchersPerClient; ++i) {
        const auto a = Clock::now();
        int lines = 0;
        if (saveVoucher(&db, 0, i, unit, lines).isEmpty()) {
            printf("scale: save %d failed: %s\n", i + 1, qPrintable(db.GetLastError()));
            return 1;
        }
        saves << std::chrono::duration<double, std::milli>(Clock::now() - a).count();
    }
    printf("scale: one client's save of unit %s: p50 %.2f ms, p99 %.2f ms (%d saves)\n", qPrintable(unit),
           percentile(saves, 0.5), percentile(saves, 0.99), int(saves.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--client"))
        return runClient(args);
    int result = 0;
    {
        CBenchProduct product(kYear);
        PgTestServer& server = PgTestServer::shared();
        if (!server.isRunning()) {
            printf("voucher_load: skipped: %s\n", qPrintable(server.skipReason()));
            return 0;
        }
        const ServerFacts facts{server.host(), server.port(), server.user(), QString()};
        result = args.contains(QLatin1String("--scale")) ? runScale(product, facts) : runRounds(product, facts);
    }
    PgTestServer::shared().stop();
    return result;
}
