/*
 * Exports a unit and the units below it as a tree of folders, with data files written only for
 * units that have none below them. ExportInterfaceData reads the unit list once and hands the
 * starting unit to UnitExport::Run, which makes the folder, calls itself for the direct children
 * and ends at writeLeaf. There the session's module steps produce the files of the chosen
 * standard. Failures of single units gather in the result while their siblings go on; an existing
 * top folder stops the run with a question until its replacement is granted.
 */
#include "exchange/InterfaceExport.h"

#include "exchange/InterfaceImport.h"

#include "accounts/ModuleStepHooks.h"
#include "codetables/CQodw.h"
#include "foundation/database/CQoList.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/util/CharWidth.h"
#include "foundation/util/QoQuestion.h"
#include "foundation/util/QoStdioFile.h"
#include "shell/AppAccessors.h"
#include "shell/AppSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Windows' attribute number of a folder, which the question has always shown.
constexpr int kFolderAttribute = 16;

// Turns characters that would split or spoil a path into their full-width forms: "甲/乙" becomes
// "甲／乙", one folder instead of two levels.
QString fileNamePart(const QString& text)
{
    return ToFullWidthChars(text.trimmed(), QStringLiteral("/\\:?*\"<>|"));
}

// Holds the request and the result by reference, so both must outlive it. The only state that
// changes during the walk is m_parentCode.
class UnitExport {
public:
    UnitExport(CQodbs* db, const CQoInterfaceExport& request, CQoInterfaceExportResult& result, CQoQuestion* question)
        : m_db(db)
        , m_request(request)
        , m_result(result)
        , m_question(question)
    {
    }

    // A leaf answers whether it was written; a unit with children answers true whatever became of
    // them, and errorCount tells the rest. An empty code stands for the data file as a whole.
    bool Run(const QList<CQords>& units, const CQodw& unit, const QString& folder, bool top)
    {
        const QString code = unit.GetCode().trimmed();
        const QString name = code.isEmpty() ? GetCurrentUnitName() : unit.GetName().trimmed();
        // Unit "01" 甲 exported by kind 2 gets "01甲_国标2010(企业)"; its child "0102" 乙 drops the
        // parent's two characters and gets "02乙". The year is not part of the name, so another
        // year's export by the same standard meets the same folder.
        QString part;
        if (top)
            part = code + name + u'_' + GetStdInterfaceFolderSuffix(m_request.kind);
        else
            part = code.mid(m_parentCode.size()) + name;
        // A unit's name never leads outside the folder it is exported into.
        part = fileNamePart(part);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            part = QStringLiteral("_");
        const QString path = QDir(folder).filePath(part);
        // Only the top folder is asked about, since the lower ones lie inside it and go with it.
        if (top && QFileInfo(path).isDir()) {
            // Unasked, an earlier export is never replaced.
            if (!m_question)
                return false;
            // Without a grant the question is raised and the run ends before anything on disk has
            // changed; the granted run comes back here and goes on.
            if (!m_question->IsGranted(1)) {
                m_question->Raise(
                    QStringLiteral("%1“%2”已存在，要删除它吗？").arg(kFolderAttribute).arg(QDir::toNativeSeparators(path)), 1);
                return false;
            }
            if (!QFile::moveToTrash(path)) {
                m_result.refusal = QStringLiteral("删除“%1”失败").arg(QDir::toNativeSeparators(path));
                return false;
            }
        }
        if (!QDir().mkpath(path))
            return collect(label(unit), QStringLiteral("创建文件夹“%1”失败").arg(QDir::toNativeSeparators(path)));

        QList<CQords> children;
        for (const CQords& row : units) {
            // A row that names itself as its parent would recurse without end, and so would one
            // with an empty code, which stands for the whole again; both are left out.
            if (row.GetParent().trimmed() == code && !row.GetCode().trimmed().isEmpty() && row.GetCode().trimmed() != code)
                children << row;
        }
        if (!children.isEmpty()) {
            const QString before = m_parentCode;
            m_parentCode = code;
            for (const CQords& child : std::as_const(children))
                Run(units, CQodw(child), path, false);
            // Needed by the next sibling: after "0101" and its children, "0102" would otherwise
            // lose four characters instead of the two of "01".
            m_parentCode = before;
            return true;
        }
        return exportLeaf(unit, path);
    }

private:
    QString label(const CQodw& unit) const
    {
        const QString code = unit.GetCode().trimmed();
        return code.isEmpty() ? GetCurrentUnitName() : QStringLiteral("%1(%2)").arg(code, unit.GetName().trimmed());
    }
    // Returns false so that a caller can note the failure and leave in one statement.
    bool collect(const QString& label, const QString& why)
    {
        m_result.errors += QStringLiteral("%1：%2\n").arg(label, why);
        ++m_result.errorCount;
        return false;
    }
    // A leaf that fails leaves no folder behind: a folder with some of its files would read later
    // as a complete export without, say, its vouchers.
    bool exportLeaf(const CQodw& unit, const QString& path)
    {
        if (writeLeaf(unit, path))
            return true;
        QDir(path).removeRecursively();
        return false;
    }
    // Kind 0 takes two steps, 3 for the descriptor and 4 for the data; kind 1 is complete after
    // step 5; kinds 2, 3 and 4 take the single step 20, 22 or 34.
    bool writeLeaf(const CQodw& unit, const QString& path)
    {
        CQoSession* app = GetQoSession();
        const QString code = unit.GetCode().trimmed();
        const int kind = m_request.kind;
        const int flag = kind == 0 ? 0 : 1;
        // The path is filled in last, so a "%1" within a folder name is not replaced by a later
        // argument. Kind 0 passes only the first two fields to its descriptor step, for example
        // "0\t2023".
        const QString args = QStringLiteral("%1\t%2\t%3").arg(flag).arg(m_request.year).arg(path);
        QString out;
        if (kind == 0 || kind == 1) {
            // The audit set's one step writes its data files and answers the descriptor.
            const int step = kind == 0 ? 3 : 5;
            // Cleared before each step so that the error text reported afterwards is not one left
            // by earlier work.
            m_db->SetErrorText(QString());
            if (!app->CallModulesTableStep(step, code, QoConnectionValue(m_db), kind == 0 ? args.section(u'\t', 0, 1) : args,
                                           out, QString()))
                return kind == 0 ? false : collect(label(unit), m_db->GetLastError());
            const QString name = GetStdFormatFileName(kind);
            if (!CQoStdioFile::WriteTextFile(QDir(path).filePath(name), out, kind == 0))
                return collect(label(unit), QStringLiteral("创建格式文件“%1”失败").arg(name));
            if (kind == 1)
                return true;
        }
        // Indexed by kind, which ExportInterfaceData has limited to 0 to 4. The entry for kind 1
        // is a placeholder, as that kind has returned above.
        static const int dataSteps[] = {4, 0, 20, 22, 34};
        m_db->SetErrorText(QString());
        if (!app->CallModulesTableStep(dataSteps[kind], code, QoConnectionValue(m_db), args, out, QString()))
            return collect(label(unit), m_db->GetLastError());
        return true;
    }

    CQodbs* m_db;
    const CQoInterfaceExport& m_request;
    CQoInterfaceExportResult& m_result;
    CQoQuestion* m_question;
    QString m_parentCode;
};

} // namespace

// The suffix lets one unit's exports by different standards stand side by side.
QString GetStdInterfaceFolderSuffix(int kind)
{
    switch (kind) {
    case 0: return QStringLiteral("国标2004");
    case 1: return QStringLiteral("协标1998");
    case 2: return QStringLiteral("国标2010(企业)");
    case 3: return QStringLiteral("国标2010(行政事业)");
    case 4: return QStringLiteral("国标2004(XML)");
    default: return QString();
    }
}

int ExportInterfaceData(CQodbs* db, const CQoInterfaceExport& request, CQoInterfaceExportResult& result,
                        CQoQuestion* question)
{
    // Done ahead of the checks, so that an early return leaves no result or question of a previous
    // run.
    result = CQoInterfaceExportResult();
    if (question)
        question->Withdraw();
    if (!db || !GetQoSession() || request.kind < 0 || request.kind > 4)
        return 0;
    QList<CQords> units;
    CQodw reader;
    if (reader.FindByCode(db, QString(), 1, &units) < 0)
        return 0;
    // Left as it is when no unit was asked for: its empty code makes Run start at the data file as
    // a whole.
    CQodw unit;
    if (!request.unitCode.isEmpty()) {
        const auto found = std::find_if(units.cbegin(), units.cend(), [&](const CQords& row) {
            // Only the row's code is trimmed, so the request must bring its code without
            // surrounding spaces.
            return row.GetCode().trimmed() == request.unitCode;
        });
        if (found == units.cend())
            return 0;
        unit = CQodw(*found);
    }
    CQoShowErrors quiet(db, false);
    UnitExport run(db, request, result, question);
    return run.Run(units, unit, request.folder.trimmed(), true) ? 1 : 0;
}
