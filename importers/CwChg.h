#pragma once

#include "importers/ConversionRun.h"
#include "importers/CwGrp.h"

#include "foundation/database/QoConnInfo.h"

#include <QStringList>

#include <functional>

class CQodbs;
struct CQoSourcePackageEntry;

// What the conversion dialog hands to the search for sets (CCwChg::ProbeSources) and to a run:
// the kind of database and its data source, the sets found, and during a run the set chosen,
// the year, the year's source and its new data file. The rows a converter leaves out gather in
// PassedOver for the conversion list.
struct CCwChgState {
    int DbKind = 0;
    QString DataSource;          // the folder of an Access kind
    CQodbs* SourceDb = nullptr;  // the dialog's connection; during a run the year's source
    CQodbs* TargetDb = nullptr;  // during a run: the year's new data file
    QList<CCwGrp> FoundSets;
    int ChosenSet = -1;
    int Year = 0;
    QStringList PassedOver;
    bool Converted = false;      // the year was converted by a converter that knows the set
};

// A conversion run: the probes that find account sets of other packages, and the converters.
// A fresh one is made for each search or conversion and dropped after it; the sets a search
// finds gather in FoundSets.
class CCwChg : public CCwGrp {
public:
    // Runs the probes of a kind of database and appends what they find to FoundSets: kind 0,
    // the probes of Access files under the folder dataSource; kind 1, the probes of server
    // packages on the open connection.
    void ProbeSources(int kind, const QString& dataSource, CQodbs* connection);

    // The path is a file of a set found already in this run.
    bool IsKnownSourceFile(const QString& path) const;

    // A set of the package whose probe runs, its number and name those of the package table.
    CCwGrp NewFoundSet() const;
    // A set found on a server joins FoundSets under a name no set found has yet (UniqueSetName).
    void AddServerSet(CCwGrp set);

    // The Access-file packages and 用友U8 on SQL Server. A converter reads one year of the set
    // from source into the new data file target: true when the year went through (rows left
    // out and statements that failed are listed in passedOver), false when the file cannot be
    // used.
    // 用友7x: one "zw.mdb" per year folder under the set's folder.
    void ProbeYongyou7x(const QString& folder);
    static bool ConvertYongyou7x(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 用友U8: one "UFDATA.MDB" per year folder, or the databases of a SQL Server (Connection).
    void ProbeYongyouU8File(const QString& folder);
    void ProbeYongyouU8Sql();
    bool ConvertYongyouU8(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 金算盘: one file holding every year.
    void ProbeJinsuanpan(const QString& folder);
    static bool ConvertJinsuanpan(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // A9: one file, one table prefix per set (kept in SetCode).
    void ProbeA9(const QString& folder);
    bool ConvertA9(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // Places a set of a year folder: a set of the same name (without case) lacking the year
    // takes it; one holding it makes the name longer by "1" and the search goes on.
    void PlaceYearFolderSet(CCwGrp set);
    // The packages that keep one Access file per year folder (<set>/<year>/<baseName>.mdb):
    // a file that holds the tables named (";"-joined) joins the set of its folder's name.
    void ProbeYearFolderFiles(const QString& folder, const QString& baseName, const QString& tables);

    // Visits the files under the folder, sub-folders first where the walk meets them, and
    // gives each to probeFile. A folder's walk ends at a file found already, so a folder that
    // held one package's file is not searched further by the next probes. Symbolic links are
    // not followed.
    void WalkFolder(const QString& folder, const std::function<void(const QString& path)>& probeFile);

    // 南极星: one database per account set; each row of UnitInfo is a set of its own, with
    // its own tables of accounts, balances and vouchers by year and month.
    void ProbeNanjixing();
    bool ConvertNanjixing(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 管家婆: one database per account set; each branch of sType is a set of its own.
    void ProbeGuanjiapo();
    bool ConvertGuanjiapo(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 征东农合社: one database per cooperative, every year in it.
    void ProbeZhengdong();
    bool ConvertZhengdong(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 金蝶K3: one SQL Server database per account set, every year in it.
    void ProbeJindieK3();
    bool ConvertJindieK3(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 用友畅捷T+: one SQL Server database per account set, every year in it.
    void ProbeChangjieTplus();
    bool ConvertChangjieTplus(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

    // 金蝶KIS: one Access file per account set; the years run from FCurrYear on, twelve
    // periods each, as far as the greatest period used.
    void ProbeJindieKis(const QString& folder);
    void ProbeJindieKisFile(const QString& path);

    // 速达: one database per set holding every year, found by its options table; accounts and
    // items keep the source's ids in their notes.
    void ProbeSuda();
    bool ConvertSuda(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 速达3x: as 速达, with auxiliary items, currencies and balances by item.
    void ProbeSuda3x();
    bool ConvertSuda3x(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 浪潮: tables owned by a login (10.0) or by dbo (Sybase layout), a year's own tables
    // suffixed with the year; the owner is kept in Qualifier.
    void ProbeLsconf();
    bool ConvertLsconf(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // SQL Server packages kept as a database per unit and year or per account set. A converter
    // reads one year of the set from source into the new data file target; true when the year
    // went through (rows left out are listed in passedOver).
    // 新中大: one database per unit and year ("<unit><year>"), a voucher table per month.
    void ProbeXinzhongda();
    static bool ConvertXinzhongda(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 新中大银色快车: as 新中大, the unit code inside the name and the unit in "PUBDATA".
    void ProbeXinzhongdaYinse();
    static bool ConvertXinzhongdaYinse(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 农友: a main database listing the account sets, each with a database "cwdb<ID>"; one set per
    // account set (UnitCode its ID).
    void ProbeNongyou();
    bool ConvertNongyou(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

    // The sets the probes of the state's kind find, appended to its FoundSets.
    void ProbeSources(CCwChgState& state);
    // One year of the chosen set into the state's target by its package's converter; false
    // (the reason in the target's last error) when the set or its package has no converter or
    // the year could not be converted.
    bool ConvertChosen(CCwChgState& state);

    // 同步远方 (SQL Server): one database per set, its auxiliary kinds defined in "auxdefine".
    void ProbeTongbuyuanfang();
    bool ConvertTongbuyuanfang(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 一体化 (kind 6, an Oracle schema): every level-4 organisation is a set, cashier's sets too.
    void ProbeYitihua();
    bool ConvertYitihua(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

    // 金蝶KIS: one year of a KIS file into a new data file; the rows left out are listed.
    // false only when the source is no KIS file.
    static bool ConvertJindieKis(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

    // 用友R9 on SQL Server: one set per unit and account set of a database's catalogue, or one
    // per older database; a year of it with its cashier's books.
    void ProbeYongyouR9();
    bool ConvertYongyouR9(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);
    // 用友票据通 on SQL Server: one set per database; a year of its cashier's books only.
    void ProbePiaojutong();
    bool ConvertPiaojutong(CQodbs* source, CQodbs* target, int year, QStringList& passedOver);

private:
    // The package whose probe ProbeSources runs, none between probes.
    const CQoSourcePackageEntry* m_probing = nullptr;
};

// Opens a source of a conversion read-only: kind 0 an Access file, kinds 1 and 5 a database
// behind an ODBC data source named in info, kind 6 the schema of the login behind an ODBC data
// source (name only names it); other kinds are not read.
bool OpenConversionSource(CQodbs& source, int kind, const QString& name, const CQoConnInfo& info);

// One run of the state's chosen set: for each of its years the year's source is opened (the
// state's kind, the set's file or database of the year, the settings of sourceInfo) and the
// reader of the set's package fills the year's new data file in unitFolder.
// A year whose source does not open, or that no converter converts, leaves no file of its own;
// the folder's files are replaced as RunConversion replaces them, with replaceConsented.
CCwChgRunResult ConvertChosenSet(CCwChgState& state, const CQoConnInfo& sourceInfo, const QString& unitFolder,
                                 const QString& password, bool replaceConsented = false);

// The list of auxiliary id columns of a 一体化 account's ASSISTANT_ELEMENT for the set with the
// internal code unitCode: the common part before the first "&", joined by "," with the set's own
// part ("&" + unitCode, one separator, up to the next "|").
QString YitihuaElementList(const QString& text, const QString& unitCode);
