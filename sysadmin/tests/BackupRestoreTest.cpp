#include "sysadmin/tests/BackupTestSupport.h"

#include "foundation/util/QoQuestion.h"
#include "sysadmin/BakArchive.h"

#include <QBuffer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Where the header ends and each table block begins, read back from an archive; rows, when
// given, gets each block's number of rows.
QList<qint64> BlockOffsets(const QByteArray& bytes, QList<qint32>* rows = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CQoBakReader in(&buffer);
    CQoBakHeader h;
    h.ReadFront(in);
    h.tableCount = in.Int32();
    QList<qint64> offsets{buffer.pos()};
    for (int t = 0; t < h.tableCount; ++t) {
        CQoBakTableHead head;
        head.ReadFrom(in);
        SkipBakRows(in, head);
        offsets << buffer.pos();
        if (rows)
            *rows << head.rows;
    }
    return offsets;
}

} // namespace

class BackupRestoreTest : public BackupTest { };

TEST_P(BackupRestoreTest, ARestoreBringsBackEveryRowWithTheArchiveEdgeValues)
{
    const QString chinese = QStringLiteral("六个汉字满格");
    ASSERT_TRUE(insertDemo(QStringLiteral("a"), INT32_MIN, -0.5, chinese, QStringLiteral("x'y\r\nz"), QByteArray(1 << 20, 'q')));
    ASSERT_TRUE(insertDemo(QStringLiteral("b"), INT32_MAX, 1e19, QStringLiteral("'"), QStringLiteral("单位'|"), QByteArray("\0\1", 2)));
    ASSERT_TRUE(insertDemo(QStringLiteral("c"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()));
    const QString path = bak(QStringLiteral("one.bak"));
    ASSERT_TRUE(backup(path)) << db.GetLastError().toStdString();
    const QStringList before = DumpDataFile(db);

    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From BakDemo Where K='a'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set NA='别的'")));
    ASSERT_TRUE(restore(path)) << db.GetLastError().toStdString();
    ASSERT_TRUE(db.IsOpen());

    // What the format cannot tell apart comes back as the format stores it.
    EXPECT_EQ(scalar(QStringLiteral("Select N From BakDemo Where K='a'")), QString::number(INT32_MIN));
    EXPECT_EQ(scalar(QStringLiteral("Select T From BakDemo Where K='a'")), chinese);
    EXPECT_EQ(scalar(QStringLiteral("Select M From BakDemo Where K='a'")), QStringLiteral("x'y\r\nz"));
    EXPECT_EQ(scalar(QStringLiteral("Select N From BakDemo Where K='b'")), QString::number(INT32_MAX));
    EXPECT_EQ(scalar(QStringLiteral("Select R From BakDemo Where K='b'")).toDouble(), 0.0);
    EXPECT_EQ(scalar(QStringLiteral("Select N From BakDemo Where K='c'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("Select T From BakDemo Where K='c'")), QString());
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("某单位/A:B"));
    QStringList blob;
    ASSERT_EQ(db.QueryColumns(QStringLiteral("Select Count(*) From BakDemo Where K='a'"), &blob, 1), 1);
    QSqlQuery rs;
    ASSERT_TRUE(db.OpenRecordset(rs, QStringLiteral("Select B From BakDemo Where K='a'")));
    EXPECT_EQ(rs.value(0).toByteArray(), QByteArray(1 << 20, 'q'));
    db.CloseRecordset(rs);

    // Apart from those, the restored data file is the one backed up.
    QStringList after = DumpDataFile(db);
    QStringList expected = before;
    for (QStringList* list : {&after, &expected})
        list->removeIf([](const QString& line) { return line.startsWith(QLatin1String("bakdemo:")); });
    EXPECT_EQ(after, expected);
    // The side data file is gone.
    EXPECT_FALSE(QFileInfo::exists(db.SideDatabaseName(QStringLiteral("rs"))));
    // Archives are for the owner and the group only.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), QFileDevice::Permissions());
}

// An archive goes to the other engine and back: the data file of the other engine holds every
// table and row, and the archive it makes restores the first data file to what it was.
TEST_P(BackupRestoreTest, AnArchiveCrossesToTheOtherEngineAndBack)
{
    if (!isPg())
        QOLT_REQUIRE_PG();
    ASSERT_TRUE(insertDemo(QStringLiteral("a"), INT32_MIN, -0.5, QStringLiteral("六个汉字满格"), QStringLiteral("x'y\r\nz"),
                           QByteArray(1 << 20, 'q')));
    ASSERT_TRUE(insertDemo(QStringLiteral("b"), INT32_MAX, 123456.25, QStringLiteral("'"), QStringLiteral("单位'|"),
                           QByteArray("\0\1", 2)));
    const QString there = bak(QStringLiteral("there.bak"));
    ASSERT_TRUE(backup(there)) << db.GetLastError().toStdString();
    const QStringList before = DumpDataFile(db);

    // The other engine's data file, with the product's tables and the same identity row.
    CQodbs other(isPg() ? QoDbLocal : QoDbServer);
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    if (isPg()) {
        const QString file = otherDir.filePath(QStringLiteral("另.vqd"));
        ASSERT_TRUE(other.CreateDatabase(file, CQoConnInfo(QoDbLocal))) << other.GetLastError().toStdString();
        ASSERT_TRUE(other.Open(file, CQoConnInfo(QoDbLocal)));
    } else {
        const QString name = PgTestServer::shared().createDatabase();
        ASSERT_FALSE(name.isEmpty());
        ASSERT_TRUE(other.Open(name, PgTestInfo())) << other.GetLastError().toStdString();
    }
    ASSERT_EQ(session->CheckTables(&other), 1) << other.GetLastError().toStdString();
    ASSERT_TRUE(other.Execute(QStringLiteral("Insert Into SysTab (NA,T1,KJ,AN,PY,MM,JT,T13) "
                                             "Values ('别的单位','甲','乙','ID-1',2024,2024,'202400','0')")));
    {
        CQoMDBBak doc(&other, 3, 2024, QStringLiteral("管理员(101)"));
        ASSERT_TRUE(doc.ReadArchiveFile(there, CQoMDBBak::ModeRestore)) << other.GetLastError().toStdString();
    }
    // Every table with as many rows; the values as the other engine keeps them.
    auto tableCounts = [](const QStringList& dump) { return dump.filter(QStringLiteral(" #")); };
    EXPECT_EQ(tableCounts(DumpDataFile(other)), tableCounts(before));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab"), &other), QStringLiteral("某单位/A:B"));
    EXPECT_EQ(scalar(QStringLiteral("Select T From BakDemo Where K='a'"), &other), QStringLiteral("六个汉字满格"));
    EXPECT_EQ(scalar(QStringLiteral("Select M From BakDemo Where K='a'"), &other), QStringLiteral("x'y\r\nz"));
    EXPECT_EQ(scalar(QStringLiteral("Select N From BakDemo Where K='b'"), &other), QString::number(INT32_MAX));
    EXPECT_EQ(scalar(QStringLiteral("Select R From BakDemo Where K='b'"), &other).toDouble(), 123456.25);

    // And back, over rows changed meanwhile.
    const QString back = bak(QStringLiteral("back.bak"));
    {
        CQoMDBBak doc(&other, 3, 2024, QStringLiteral("管理员(101)"));
        ASSERT_TRUE(doc.WriteArchiveFile(back)) << other.GetLastError().toStdString();
    }
    other.Close();
    ASSERT_TRUE(db.Execute(QStringLiteral("Delete From BakDemo")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set NA='改过'")));
    ASSERT_TRUE(restore(back)) << db.GetLastError().toStdString();
    EXPECT_EQ(DumpDataFile(db), before);
}

TEST_P(BackupRestoreTest, TheHeaderNamesTheDataFileUnitYearAndTheTablesInArchiveOrder)
{
    const QString path = bak(QStringLiteral("h.bak"));
    ASSERT_TRUE(backup(path)) << db.GetLastError().toStdString();
    CQoMDBBak doc(&db, 3, 2024, QString());
    ASSERT_TRUE(doc.ReadArchiveFile(path, CQoMDBBak::ModeHeader));
    EXPECT_EQ(doc.Header().signature.size(), 9);
    EXPECT_EQ(doc.Header().identification, QStringLiteral("ID-1"));
    EXPECT_EQ(doc.Header().unitName, QStringLiteral("某单位／A：B"));
    EXPECT_EQ(doc.Header().madeBy, QStringLiteral("管理员(101)"));
    EXPECT_EQ(doc.Header().year, 2024);
    EXPECT_EQ(doc.Header().dataFileName, catalog);
    QStringList tables;
    ASSERT_GT(CQoMDBBak::ListTables(&db, tables), 2);
    EXPECT_EQ(tables[0].toLower(), QStringLiteral("systab"));
    EXPECT_EQ(tables[1].toLower(), QStringLiteral("syscstab"));
    EXPECT_EQ(doc.Header().tableCount, tables.size());
}

// Two backups of one data file differ only in the header's data-file name, made-by text and
// time (and the digest over them).
TEST_P(BackupRestoreTest, ASecondBackupEqualsTheFirstButItsHeader)
{
    ASSERT_TRUE(insertDemo(QStringLiteral("a"), 1, 2.5, QStringLiteral("t"), QStringLiteral("m"), QByteArray("b")));
    ASSERT_TRUE(backup(bak(QStringLiteral("1.bak")), QStringLiteral("甲(101)")));
    ASSERT_TRUE(backup(bak(QStringLiteral("2.bak")), QStringLiteral("乙乙(102)")));
    const QByteArray a = readAll(bak(QStringLiteral("1.bak")));
    const QByteArray b = readAll(bak(QStringLiteral("2.bak")));
    const qint64 ha = BlockOffsets(a).first();
    const qint64 hb = BlockOffsets(b).first();
    EXPECT_EQ(a.mid(ha, a.size() - ha - kQoBakDigestSize), b.mid(hb, b.size() - hb - kQoBakDigestSize));
    EXPECT_EQ(hb - ha, 2); // one more character in the made-by text
}

TEST_P(BackupRestoreTest, RefusedRestoresChangeNothing)
{
    ASSERT_TRUE(insertDemo(QStringLiteral("a"), 7, 1.5, QStringLiteral("文本"), QStringLiteral("备注"), QByteArray("xy")));
    const QString path = bak(QStringLiteral("r.bak"));
    ASSERT_TRUE(backup(path));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('later',1)")));
    const QStringList before = DumpDataFile(db);

    // Another year: refused without a question.
    {
        CQoMDBBak doc(&db, 3, 2025, QString());
        EXPECT_FALSE(doc.ReadArchiveFile(path, CQoMDBBak::ModeRestore));
        EXPECT_FALSE(doc.ReadArchiveFile(path, CQoMDBBak::ModeHeader));
        EXPECT_TRUE(doc.ReadArchiveFile(path, CQoMDBBak::ModeSignature));
    }
    // Another identification code, and another number of tables, answered No.
    ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set AN='ID-2'")));
    CQoQuestion question;
    EXPECT_FALSE(restore(path, &question));
    ASSERT_TRUE(question.IsPending());
    EXPECT_TRUE(question.GetText().contains(QStringLiteral("“ID-2”，\n备份件的标识码为：“ID-1”")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update SysTab Set AN='ID-1'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table Extra (X Integer)")));
    question.Clear();
    EXPECT_FALSE(restore(path, &question));
    EXPECT_EQ(question.GetText(), QStringLiteral("备份集中的表数目与当前数据文件中的表数目不一致，继续吗！"));
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Table Extra")));

    // Cut anywhere a reader can stop: at every byte of the header and of the digest, around
    // each block boundary, and at every byte of each block holding rows (a table head and
    // values of every kind, so in numbers and inside UTF-16 units at either parity). The blocks
    // of empty tables are the same table-head fields read by the same code, so their boundaries
    // and one cut inside each add places, not kinds of cut; cutting them at every byte only
    // multiplied the rounds. The end of the last block is a whole archive without a digest and
    // is left out.
    const QByteArray bytes = readAll(path);
    const qint64 end = bytes.size() - kQoBakDigestSize;
    QList<qint32> rows;
    const QList<qint64> blocks = BlockOffsets(bytes, &rows);
    ASSERT_EQ(blocks.last(), end);
    ASSERT_GE(std::count_if(rows.begin(), rows.end(), [](qint32 r) { return r > 0; }), 2);
    const auto cutHere = [&blocks, &rows, end](qint64 n) {
        if (n == end)
            return false;
        if (n <= blocks.first() || n > end)
            return true;
        if (std::any_of(blocks.begin(), blocks.end(), [n](qint64 o) { return qAbs(n - o) <= 2; }))
            return true;
        const qsizetype b = std::upper_bound(blocks.begin(), blocks.end(), n) - blocks.begin() - 1;
        return rows.at(b) > 0 || n == (blocks.at(b) + blocks.at(b + 1)) / 2;
    };
    const QString cut = bak(QStringLiteral("cut.bak"));
    for (qint64 n = 0; n < bytes.size(); ++n) {
        if (!cutHere(n))
            continue;
        ASSERT_TRUE(writeAll(cut, bytes.left(n)));
        CQoMDBBak doc(&db, 3, 2024, QString());
        ASSERT_FALSE(doc.ReadArchiveFile(cut, CQoMDBBak::ModeRestore)) << n;
        if (n > 0) {
            CQoMDBBak header(&db, 3, 2024, QString());
            EXPECT_FALSE(header.ReadArchiveFile(cut, CQoMDBBak::ModeHeader)) << n;
            EXPECT_EQ(db.GetLastError(), QStringLiteral("读取文件出错")) << n;
        }
    }
    // A changed byte in the rows.
    QByteArray changed = bytes;
    changed[BlockOffsets(bytes).at(3) - 1] = changed[BlockOffsets(bytes).at(3) - 1] ^ 1;
    ASSERT_TRUE(writeAll(cut, changed));
    EXPECT_FALSE(restore(cut));
    EXPECT_EQ(DumpDataFile(db), before);
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

// A row the new data file refuses (a second "同" under the unique index the data file in use
// had lost) fails the whole restore with the row in the message; the data file keeps both rows.
TEST_P(BackupRestoreTest, ARefusedRowFailsTheRestoreAndKeepsTheDataFile)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Drop Index BakDemo_2"))) << db.GetLastError().toStdString();
    ASSERT_TRUE(insertDemo(QStringLiteral("a"), 1, 1.0, QStringLiteral("同"), QStringLiteral("m"), QByteArray("b")));
    ASSERT_TRUE(insertDemo(QStringLiteral("b"), 2, 2.0, QStringLiteral("同"), QStringLiteral("m"), QByteArray()));
    const QString path = bak(QStringLiteral("dup.bak"));
    ASSERT_TRUE(backup(path)) << db.GetLastError().toStdString();
    const QStringList before = DumpDataFile(db);

    EXPECT_FALSE(restore(path));
    const QString error = db.GetLastError();
    EXPECT_TRUE(error.startsWith(QStringLiteral("往表[BakDemo]中插入下列记录出错！\n"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("\nK：b\nT：同\n"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("B：无\n"), Qt::CaseInsensitive)) << error.toStdString();
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(DumpDataFile(db), before);
    EXPECT_EQ(count(QStringLiteral("BakDemo"), QStringLiteral("Where T='同'")), 2);
    EXPECT_FALSE(QFileInfo::exists(db.SideDatabaseName(QStringLiteral("rs"))));
    EXPECT_TRUE(rec.messages.isEmpty()) << rec.messages.join(u'\n').toStdString();
}

// Archive fields that the new data file's table lacks: every such row is stored without them and
// reported with "×" before what was left out, until No silences the rest of that table; the
// next table reports again.
TEST_P(BackupRestoreTest, FieldsTheTableLacksAreReportedWithACrossAndLeftOut)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("Alter Table SysTab Add Extra Integer")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Alter Table BakDemo Add Extra Integer")));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(insertDemo(QStringLiteral("r%1").arg(i), i, i / 2.0, QStringLiteral("行%1").arg(i), QStringLiteral("m"),
                               QByteArray(i == 1 ? "b" : "")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Update BakDemo Set Extra=N*10")));
    const QString path = bak(QStringLiteral("extra.bak"));
    ASSERT_TRUE(backup(path)) << db.GetLastError().toStdString();

    QStringList asked;
    QList<bool> answers{false, true, false};
    CQoMDBBak doc(&db, 3, 2024, QStringLiteral("管理员(101)"));
    doc.SetRowReport([&](const QString& text) {
        asked << text;
        return answers.isEmpty() || answers.takeFirst();
    });
    ASSERT_TRUE(doc.ReadArchiveFile(path, CQoMDBBak::ModeRestore)) << db.GetLastError().toStdString();
    ASSERT_EQ(asked.size(), 3) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("往表[SysTab]中插入下列记录出错！\n"), Qt::CaseInsensitive));
    EXPECT_TRUE(asked[0].contains(QStringLiteral("\n×Extra：0\n"), Qt::CaseInsensitive)) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("往表[BakDemo]中插入下列记录出错！\nN：1\n×Extra：10\nR：0.500000\n"),
                                    Qt::CaseInsensitive))
        << asked[1].toStdString();
    EXPECT_TRUE(asked[1].endsWith(QStringLiteral("\nB：二进制流\n继续报错吗？"), Qt::CaseInsensitive)) << asked[1].toStdString();
    EXPECT_TRUE(asked[2].contains(QStringLiteral("×Extra：20\n"), Qt::CaseInsensitive)) << asked[2].toStdString();
    EXPECT_TRUE(asked[2].endsWith(QStringLiteral("\nB：无\n继续报错吗？"), Qt::CaseInsensitive)) << asked[2].toStdString();

    // Every row came back, without the field.
    EXPECT_EQ(count(QStringLiteral("BakDemo")), 3);
    EXPECT_EQ(scalar(QStringLiteral("Select T From BakDemo Where N=3")), QStringLiteral("行3"));
    EXPECT_EQ(scalar(QStringLiteral("Select NA From SysTab")), QStringLiteral("某单位/A:B"));
    CQoDbColArray columns;
    ASSERT_GT(db.GetTableColumns(QStringLiteral("BakDemo"), columns), 0);
    for (const CQoDbCol& c : columns)
        EXPECT_NE(c.field.toLower(), QStringLiteral("extra"));
}

TEST_P(BackupRestoreTest, AnEmptyFileIsNoArchive)
{
    const QString path = bak(QStringLiteral("empty.bak"));
    ASSERT_TRUE(writeAll(path, QByteArray()));
    for (int mode : {0, 1, 2}) {
        CQoMDBBak doc(&db, 3, 2024, QString());
        EXPECT_FALSE(doc.ReadArchiveFile(path, mode)) << mode;
        EXPECT_EQ(db.GetLastError(), QStringLiteral("读取文件出错"));
    }
}

// A value beyond 32 bits would wrap in the archive's integer: the backup fails instead, and the
// archive that was there stays byte for byte.
TEST_P(BackupRestoreTest, AWideIntegerFailsTheBackupAndKeepsTheOldArchive)
{
    const QString path = bak(QStringLiteral("w.bak"));
    ASSERT_TRUE(backup(path));
    const QByteArray old = readAll(path);
    ASSERT_TRUE(db.Execute(QStringLiteral("Create Table Wide (X BigInt)")));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into Wide (X) Values (1099511627776)")));
    EXPECT_FALSE(backup(path));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("1099511627776"))) << db.GetLastError().toStdString();
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(bakDir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("w.bak")), QStringList{QStringLiteral("w.bak")});
}

TEST_P(BackupRestoreTest, TheSwapWaitsForTheDataFileToItself)
{
    const QString path = bak(QStringLiteral("s.bak"));
    ASSERT_TRUE(backup(path));
    ASSERT_TRUE(db.Execute(QStringLiteral("Insert Into BakDemo (K,N) Values ('new',1)")));
    const QStringList before = DumpDataFile(db);
    OtherUser other;
    ASSERT_TRUE(enter(other));
    EXPECT_FALSE(restore(path));
    EXPECT_TRUE(db.GetLastError().contains(QStringLiteral("无法替换"))) << db.GetLastError().toStdString();
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(DumpDataFile(db), before);
    other.Leave();
    // A leftover of the refused attempt goes with the next one.
    EXPECT_TRUE(restore(path)) << db.GetLastError().toStdString();
    EXPECT_EQ(count(QStringLiteral("BakDemo")), 0);
}

TEST_P(BackupRestoreTest, EveryDeclaredColumnIsOfAnArchiveKind)
{
    QList<CQoTable> tables;
    session->GetTables(tables);
    ASSERT_GT(tables.size(), 10);
    for (const CQoTable& t : tables) {
        const CQoTableDef def = t.record.BuildTableDef(t.nTab);
        for (const CQoDbCol& c : def.columns) {
            if (c.IsStored()) {
                EXPECT_GE(CQoMDBBak::ValueKind(c.type), 0) << def.name.toStdString() << '.' << c.field.toStdString();
            }
        }
    }
    EXPECT_EQ(count(QStringLiteral("QoExcusive")), 0);
}

QOLT_ENGINE_SUITE(BackupRestoreTest);
