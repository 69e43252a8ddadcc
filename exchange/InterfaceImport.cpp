#include "exchange/InterfaceImport.h"

#include "exchange/ConvertedBook.h"
#include "exchange/ConvertedBookWriter.h"
#include "exchange/CwUpgrade.h"
#include "exchange/ImportChecks.h"
#include "exchange/InterfaceReaders.h"
#include "exchange/TextImport.h"

#include "accounts/ModuleStepHooks.h"
#include "exchange/StdTextExport.h"
#include "exchange/StdXml2004Export.h"
#include "exchange/StdXml2004Import.h"
#include "exchange/StdXml2010Export.h"
#include "exchange/StdXml2010Import.h"
#include "exchange/StdXmlReader.h"
#include "foundation/database/SqlConditions.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/DataFileBuild.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoStdioFile.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"
#include "shell/Opr.h"
#include "shell/QoLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <utility>

namespace {

constexpr int kReplaceConsent = 1;
constexpr int kConvertConsent = 2;
const QString kNoUnitName = QStringLiteral("未指定核算单位");

// The texts of the direct children of the ledger element "电子账簿" below the root; false when
// the file is no XML or has no such element. root receives the root's name.
bool readXmlLedger(const QString& path, QString& root, QHash<QString, QString>& values)
{
    QFile file(path);
    if (!CheckImportFileSize(path, nullptr) || !file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement())
        return false;
    root = xml.name().toString();
    while (xml.readNextStartElement()) {
        if (xml.name() != QStringLiteral("电子账簿")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            QString text;
            if (!ReadStdXmlElementText(xml, text))
                return false;
            if (!values.contains(name))
                values.insert(name, text.trimmed());
        }
        return !xml.hasError();
    }
    return false;
}

// An XML ledger of a national standard: kind 0 for the 2004 form, 2 or 3 for the 2010 ones.
bool probeXml(const QString& path, CQoInterfaceProbe& probe)
{
    QString root;
    QHash<QString, QString> v;
    if (!readXmlLedger(path, root, v))
        return false;
    const auto add = [&](const QString& name) {
        if (v.contains(name)) {
            probe.names << name;
            probe.values << v.value(name);
        }
    };
    if (root == QStringLiteral("公共档案")) {
        for (const char* name : {"会计核算单位", "单位性质", "单位类型", "开发单位", "会计年度", "标准版本号"})
            add(QString::fromUtf8(name));
        if (v.contains(QStringLiteral("单位性质")))
            probe.kind = QoInterfaceXml2010;
        else if (v.contains(QStringLiteral("单位类型")))
            probe.kind = QoInterfaceXml2010Gov;
        else
            return false;
        probe.unitName = v.value(QStringLiteral("会计核算单位"));
        if (probe.unitName.isEmpty())
            probe.unitName = v.value(QStringLiteral("电子账簿名称"));
        probe.year = v.value(QStringLiteral("会计年度")).toInt();
    } else {
        for (const char* name : {"电子账簿名称", "单位性质", "开发单位", "年度", "版本号"})
            add(QString::fromUtf8(name));
        probe.kind = QoInterfaceNational;
        probe.unitName = v.value(QStringLiteral("电子账簿名称"));
        probe.year = v.value(QStringLiteral("年度")).toInt();
    }
    probe.file = path;
    return true;
}

bool probeFailed(CQoInterfaceProbe& probe, const QString& message)
{
    probe.kind = QoInterfaceNone;
    probe.message = message;
    probe.names.clear();
    probe.values.clear();
    return false;
}

bool probeDescriptor(const QString& folder, const QString& path, CQoInterfaceProbe& probe)
{
    CQoStdioFile file;
    QString why;
    // A descriptor is a page of text: one beyond the bound, or with a line beyond it, is none.
    if (!CheckImportFileSize(path, &why, kQoDescriptorMaxBytes) || !file.Open(path, CQoStdioFile::modeRead))
        return probeFailed(probe, QStringLiteral("载入格式文件“%1”失败！").arg(QDir::toNativeSeparators(path))
                                      + (why.isEmpty() ? QString() : u'\n' + why));
    probe.descriptor = file.ReadAll().replace(u'\r', u'\n');
    if (file.LineTooLong())
        return probeFailed(probe, QStringLiteral("载入格式文件“%1”失败！").arg(QDir::toNativeSeparators(path)));
    probe.file = path;
    const bool national = QFileInfo(path).fileName().compare(QStringLiteral("GSSM.TXT"), Qt::CaseInsensitive) == 0;
    if (national) {
        const QStringList wanted {QStringLiteral("会计核算单位"), QStringLiteral("开发单位"), QStringLiteral("版本号"),
                                  QStringLiteral("年度")};
        CQoInterfaceTable ledger;
        if (!ledger.Open(CQoInterfaceTable::Gssm, probe.descriptor, folder, QStringLiteral("电子账簿"), wanted,
                         {true, false, false, true}))
            return probeFailed(probe, QStringLiteral("格式文件“%1”中没有有效信息！").arg(QDir::toNativeSeparators(path)));
        if (!ledger.Next())
            return probeFailed(probe, QStringLiteral("电子账簿文件没有有效信息！"));
        for (int i = 0; i < wanted.size(); ++i) {
            probe.names << wanted.at(i);
            probe.values << ledger.Field(i);
        }
        probe.unitName = ledger.Field(0);
        probe.year = ledger.Field(3).toInt();
        probe.kind = QoInterfaceNational;
        return true;
    }
    QString section = GetIniSection(probe.descriptor, QStringLiteral("帐套"));
    if (section.isEmpty())
        section = GetIniSection(probe.descriptor, QStringLiteral("账套"));
    if (section.isEmpty())
        return probeFailed(probe, QStringLiteral("格式文件“%1”中无帐套信息！").arg(QDir::toNativeSeparators(path)));
    for (const char* name : {"单位名称", "会计年度", "软件名称", "软件版本"}) {
        probe.names << QString::fromUtf8(name);
        probe.values << GetIniValue(section, probe.names.last());
    }
    probe.unitName = probe.values.at(0);
    probe.year = probe.values.at(1).toInt();
    probe.kind = QoInterfaceAudit;
    return true;
}

// The errors the readers tell while the new data file is filled are held back: a failed import
// gives them as its reason in its one message; a run that succeeds tells them when it ends.
class HeldReaderErrors {
public:
    HeldReaderErrors()
    {
        m_previous = SetQoMessageHandler([this](QoMsgKind kind, const QString& text) {
            if (kind == QoMsgKind::Error)
                m_errors << text;
            else if (m_previous)
                m_previous(kind, text);
            else
                qWarning().noquote() << text;
        });
    }
    ~HeldReaderErrors()
    {
        SetQoMessageHandler(std::move(m_previous));
        for (const QString& text : std::as_const(m_errors))
            QoShowMessage(text, QoMsgKind::Error);
    }
    HeldReaderErrors(const HeldReaderErrors&) = delete;
    HeldReaderErrors& operator=(const HeldReaderErrors&) = delete;

    // The errors held so far, as the reason the connection's failure gives (before its own).
    void GiveAsReason(CQodbs* db)
    {
        if (m_errors.isEmpty())
            return;
        QStringList reasons = std::exchange(m_errors, {});
        if (!db->GetLastError().isEmpty())
            reasons << db->GetLastError();
        db->SetErrorText(reasons.join(u'\n'));
    }

private:
    QoMessageHandler m_previous;
    QStringList m_errors;
};

// The ledger's files into the data file, by the interface kind the probe found: the national
// set's text files or its XML form, the audit set's text files (its calendar is the import's
// own), or a 2010 ledger. report receives what the readers left out, once they have read it
// all; false when a file cannot be read or a row is not written.
bool importLedgerFiles(CQodbs* db, int kind, int year, const QString& file, const QString& descriptor, QString& report)
{
    switch (kind) {
    case QoInterfaceNational:
    case QoInterfaceAudit: {
        // What the files held that could not be taken is told when the conversion ends.
        CQoImportTally tally;
        bool done = false;
        if (kind == QoInterfaceNational && QFileInfo(file).suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0) {
            done = ImportStdXml2004(db, year, file, &tally);
        } else {
            const CQoImportSource source {db, QFileInfo(file).absolutePath(), descriptor, year, &tally};
            done = ImportTextSet(kind == QoInterfaceNational, source);
        }
        if (done)
            report = tally.Report();
        return done;
    }
    case QoInterfaceXml2010:
    case QoInterfaceXml2010Gov: {
        QString told;
        if (!ImportStdXml2010(db, kind == QoInterfaceXml2010Gov ? 1 : 0, year, file, &told))
            return false;
        report = told;
        return true;
    }
    default:
        db->SetErrorText(QStringLiteral("没有标准接口数据文件"));
        return false;
    }
}

} // namespace

QString GetStdInterfaceName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("国标GB/T 19581 2004");
    case 1: return QStringLiteral("协标CSTA/ABM 98001");
    case 2: return QStringLiteral("国标GB/T 24589.1－2010(企业)");
    case 3: return QStringLiteral("国标GB/T 24589.2－2010(行政事业)");
    case 4: return QStringLiteral("国标GB/T 19581 2004(XML)");
    default: return QString();
    }
}

QString GetStdFormatFileName(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("GSSM.TXT");
    case 1: return QStringLiteral("Format.ini");
    default: return QStringLiteral("公共档案.xml");
    }
}

bool ProbeInterfaceFolder(const QString& folder, CQoInterfaceProbe& probe)
{
    probe = CQoInterfaceProbe();
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        return probeFailed(probe, QStringLiteral("查找文件失败"));
    // The folder's own regular files only: a link could lead anywhere on the disk.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        const QString name = entry.fileName();
        if (entry.suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0) {
            probe.names.clear();
            probe.values.clear();
            if (probeXml(entry.filePath(), probe))
                break;
            continue;
        }
        if (name.compare(QStringLiteral("GSSM.TXT"), Qt::CaseInsensitive) == 0
            || name.compare(QStringLiteral("Format.ini"), Qt::CaseInsensitive) == 0) {
            if (!probeDescriptor(folder, entry.filePath(), probe))
                return false;
            break;
        }
    }
    if (probe.kind == QoInterfaceNone)
        return probeFailed(probe, QStringLiteral("没有标准接口数据文件"));
    probe.names.prepend(QStringLiteral("接口标准"));
    probe.values.prepend(GetStdInterfaceName(probe.kind));
    probe.names.prepend(QStringLiteral("数据文件"));
    probe.values.prepend(QDir::toNativeSeparators(probe.file));
    return true;
}

QString InterfaceUnitFolderName(const QString& unitName)
{
    const QString name = ToFullWidthChars(unitName.trimmed(), QStringLiteral("/\\:?*\"<>|"));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return kNoUnitName;
    return name;
}

int ImportInterfaceData(const CQoInterfaceImport& request, CQoInterfaceImportResult& result, CQoQuestion* question)
{
    result = CQoInterfaceImportResult();
    if (question)
        question->Withdraw();
    const auto refuse = [&result](const QString& text) {
        result.refusal = text;
        return 0;
    };
    CQoSession* app = GetQoSession();
    if (!app)
        return 0;
    if (request.source.trimmed().isEmpty())
        return refuse(QStringLiteral("没有指定文件夹名！"));
    CQoInterfaceProbe probe;
    if (!ProbeInterfaceFolder(request.source, probe))
        return refuse(probe.message);
    if (probe.year < 1900 || probe.year > 9999)
        return refuse(QStringLiteral("会计年度“%1”不合适！").arg(probe.year));
    const QString target = request.target.trimmed();
    if (target.isEmpty())
        return refuse(QStringLiteral("没有指定文件夹名！"));

    const QDir unitDir(QDir(target).filePath(InterfaceUnitFolderName(probe.unitName)));
    const QString finalName = unitDir.filePath(QStringLiteral("%1.%2").arg(probe.year).arg(app->GetDataFileExt()));
    const QString shown = QDir::toNativeSeparators(finalName);
    const QFileInfo existing(finalName);
    if (existing.isDir())
        return refuse(QStringLiteral("即将转换成的目标文件“%1”是一个已经存在的文件夹！").arg(shown));

    // The password before any question: the new data file never starts with an administrator
    // anyone could log in as, and no answer is asked for a run that could not go on.
    if (const QString why = RefuseAdministratorPassword(request.password, request.confirm); !why.isEmpty())
        return refuse(why);

    const bool replacing = existing.exists();
    const int consent = replacing ? kReplaceConsent : kConvertConsent;
    if (question && !question->IsGranted(consent)) {
        question->Raise(replacing ? QStringLiteral("目标文件：“%1”已存在，要覆盖它吗？").arg(shown)
                                  : QStringLiteral("转换后的目标文件：“%1”，真的要转换吗？").arg(shown),
                        consent);
        return 0;
    }
    const QString cannotCreate = QStringLiteral("创建目标数据文件：“%1”失败！").arg(shown);
    CQoNewBookFile file;
    file.folder = unitDir.path();
    file.year = probe.year;
    file.password = request.password;
    // The operator agreed to the replacement above (or the caller asks nobody).
    file.replaceConsented = true;
    CQoNewBookResult made;
    const auto fill = [&](CQodbs* db, QStringList& left, HeldReaderErrors& held) {
        // The unit and the ledger, with the reviewer of its posted vouchers, come in together or
        // not at all. The ledger's unit is the name its file gives, at the whole width of the
        // identity row's name; the ledger's readers name the file's operators by their codes.
        CQoConvertedBook unit;
        unit.year = probe.year;
        unit.unitName = probe.unitName;
        unit.unitNameWidth = kQoUnitNameWidth;
        unit.unitNameFromSource = true;
        unit.operatorCodes = true;
        QStringList unitLeft;
        bool ok = CheckAndWriteConvertedBook(db, unit, unitLeft);
        const CQoImportSource source {db, request.source, probe.descriptor, probe.year};
        if (ok && probe.kind == QoInterfaceAudit)
            ok = ImportAccountingCalendar(source);
        ok = ok && importLedgerFiles(db, probe.kind, probe.year, probe.file, probe.descriptor, result.report);
        if (!ok) {
            held.GiveAsReason(db);
            return false;
        }
        // What the ledger's steps left out is the year's conversion list.
        left = result.report.split(u'\n', Qt::SkipEmptyParts);
        return true;
    };
    bool created = false;
    {
        HeldReaderErrors held;
        created = CreateBookFile(file, [&](CQodbs* db, QStringList& left) { return fill(db, left, held); }, made);
    }
    if (!created)
        return refuse(cannotCreate + u'\n' + made.error);
    result.created = made.created;
    // The list of an earlier run goes as the conversions' does where a data file was replaced.
    QMap<int, QStringList> listed;
    if (!made.passedOver.isEmpty())
        listed.insert(probe.year, made.passedOver);
    result.listFile = WriteConversionList(file.folder, listed, replacing);
    if (CQodbs* open = app->GetDb(); open && open->IsOpen())
        WriteQoLog(open, 0, 45, QStringLiteral("从标准接口数据文件中导入：%1").arg(shown));
    return 1;
}

int RunInterfaceStep(CQodbs* db, int moduleId, int step, const QString& text, const QString& text2, QString& out)
{
    if (moduleId != 1 || !db)
        return 1;
    switch (step) {
    case 3:
    case 4:
    case 5: {
        const QStringList args = text2.split(u'\t');
        const int flag = args.value(0).toInt();
        const int year = args.value(1).toInt();
        const QString folder = args.value(2);
        int done = 1;
        if (step != 4)
            done = RunStdTextExportStep(db, moduleId, step == 3 ? 3 : 5, text, flag, year, folder, out);
        if (done == 1 && step != 3 && !folder.isEmpty())
            done = RunStdTextExportStep(db, moduleId, step == 4 ? 4 : 6, text, flag, year, folder, out);
        return done == 1 ? 1 : 0;
    }
    case 20:
    case 22: {
        const QStringList args = text2.split(u'\t');
        return ExportStdXml2010(db, step == 22 ? 1 : 0, args.value(1).toInt(), text, args.value(2)) ? 1 : 0;
    }
    case 34: {
        const QStringList args = text2.split(u'\t');
        return ExportStdXml2004(db, args.value(1).toInt(), text, args.value(2)) ? 1 : 0;
    }
    default:
        break;
    }
    return 1;
}

void InstallDataExchangeServices()
{
    SetDataExchangeStepHandler([](int moduleId, int step, const QString& text, const QVariant& value,
                                  const QString& text2, QString& out) {
        auto* db = static_cast<CQodbs*>(value.value<void*>());
        CQoSession* app = GetQoSession();
        if (!db && app)
            db = app->GetDb();
        return RunInterfaceStep(db, moduleId, step, text, text2, out);
    });
    InstallAccountingUpgrade();
}
