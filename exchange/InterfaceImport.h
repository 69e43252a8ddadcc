#pragma once

#include <QString>
#include <QStringList>

class CQoQuestion;
class CQodbs;

// The interface kinds of a folder of interface data, by the index of their names.
enum QoInterfaceKind {
    QoInterfaceNone = -1,
    QoInterfaceNational = 0,   // GB/T 19581-2004: "GSSM.TXT" or its XML form
    QoInterfaceAudit = 1,      // CSTA/ABM 98001: "Format.ini"
    QoInterfaceXml2010 = 2,    // GB/T 24589.1-2010 (enterprises)
    QoInterfaceXml2010Gov = 3, // GB/T 24589.2-2010 (administrative units)
    QoInterfaceXml2004 = 4,    // the XML form of the national set, as exported
};

// The name of an interface standard ("" outside 0 to 4) and the description file of a kind.
QString GetStdInterfaceName(int kind);
QString GetStdFormatFileName(int kind);

// What a folder of interface data holds.
struct CQoInterfaceProbe {
    int kind = QoInterfaceNone;
    QString file;       // the descriptor or XML file found
    QString unitName;   // the ledger's unit
    int year = 0;
    QString descriptor; // the descriptor's text, lines joined with "\n" (empty for XML)
    QString message;    // why nothing was found
    QStringList names;  // what is shown of the ledger, name by name
    QStringList values;
};

// Looks in the folder (never below it) for a ledger: a descriptor "GSSM.TXT" or "Format.ini"
// (in any case) or an XML file of a national standard, in file-name order. true when one was
// found. The readers may show an error while a "GSSM.TXT" is read.
bool ProbeInterfaceFolder(const QString& folder, CQoInterfaceProbe& probe);

// The name of the folder of the ledger's unit below the target folder: the name with the
// characters no file name takes made full-width, "未指定核算单位" for no usable name.
QString InterfaceUnitFolderName(const QString& unitName);

// One conversion of a folder of interface data into a new data file.
struct CQoInterfaceImport {
    QString source;   // the folder of interface data
    QString target;   // the folder below which the unit's folder gets the new data file
    QString password; // the new data file's administrator password, typed twice
    QString confirm;
};

struct CQoInterfaceImportResult {
    QString created;  // the new data file
    QString refusal;  // why not, for the caller to show as an error
    QString report;   // what the conversion left out and went on without, to show as a warning
    QString listFile; // the conversion list of what was left out (WriteConversionList), "" for none
};

// Converts the ledger of the source folder into the new SQLite data file
// "<target>/<unit>/<year>.<ext>" through the new-file runner (CreateBookFile): the modules'
// tables and first rows, the unit's name through the book writer and the readers of the kind's
// files (the text sets' books name the reviewer "103" of their posted vouchers) in one transaction; it is built under a temporary name and
// takes its final name only when complete, a data file it replaces going to the trash then.
// What the conversion left out is listed, one line of the report a row, in the unit folder's
// conversion list as the conversions list theirs (WriteConversionList; the earlier list goes to
// the trash where a data file was replaced); a refused or failed import leaves the folder as it
// was. The open data file, its year and operator stay as they are; on success it gets the log
// line "从标准接口数据文件中导入：%s". Questions (the replacement of an existing file, the
// go-ahead) come back through question. 1 converted, 0 refused, failed, or waiting for an answer.
int ImportInterfaceData(const CQoInterfaceImport& request, CQoInterfaceImportResult& result,
                        CQoQuestion* question = nullptr);

// Installs the data exchange's answers to the accounting module's interface steps and the
// accounting modules' structure upgrade and copy of books; InstallDataExchange (InterfaceDlgs.h)
// adds the windows.
void InstallDataExchangeServices();

// The answer to an interface step of the accounting module (module 1; others have nothing to
// do). Exports: 3 and 5 append the descriptor to out, 4 and 5 write the data files; text is
// the unit code, text2 "flag\tyear\tfolder"; 20 and 22 the 2010 ledger, 34 the 2004 XML one.
// db is the connection to work on. The imports go through ImportInterfaceData.
int RunInterfaceStep(CQodbs* db, int moduleId, int step, const QString& text, const QString& text2, QString& out);
