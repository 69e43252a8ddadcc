#pragma once

#include "calculator/Caculate.h"
#include "foundation/database/Qodbs.h"
#include "foundation/records/CQords.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>

struct QoLedgerQuestion;

// Error codes of the accounting calculator beyond the evaluator's own.
enum QoCalcChildError : int {
    QoCalcBadCellRef = -200,
    QoCalcNoDefaultReport = -201,
    QoCalcNoReport = -202,
    QoCalcTooManyFiles = -203,
    QoCalcOpenFailed = -206,
    QoCalcBadPeriod = -207,
    QoCalcNoBlock = -208,
    QoCalcNoList = -209,
    QoCalcBadEntry = -210,
    QoCalcBadDefaultReport = -211,
    QoCalcBadDefaultFile = -212,
    QoCalcBadDefaultUnit = -213,
    // A variable that refers to itself, directly or through others.
    QoCalcTooDeep = -214,
    // Wrong argument counts, report names that do not split, unknown auxiliary letters.
    QoCalcBadArgument = -215,
};

// One report context: a report's cells as loaded for a unit and a secondary host.
class CCaculateChildData {
public:
    virtual ~CCaculateChildData() = default;

    // Loads the report through the report services. The context is set whatever the outcome;
    // a report that could not be loaded stays marked failed, so later references fail too.
    bool Load(const QString& unitCode, const QString& hostCode, const QString& reportName);
    void Set(const QString& unitCode, const QString& titleText, const QString& hostCode, const QString& reportName,
             int rowCount, int columnCount, const QStringList& cellTexts);
    void Copy(const CCaculateChildData& other);
    // Adds the other report's numbers, each × 10^-scale, into the cells of the common size
    // whose mask entry (first member) is 0 or more; cells that are not numbers stay.
    void AddCells(const CCaculateChildData& other, const QList<QPair<int, int>>& mask, int scale, int decimals);
    bool Matches(const QString& unitCode, const QString& hostCode, const QString& reportName) const
    {
        return name == reportName && unit == unitCode && host == hostCode;
    }

    int isSet = 0;
    // Set and loaded without success.
    bool failed = false;
    QString unit;
    QString title;
    QString host;
    QString name;
    int reserved1 = 0;
    int reserved2 = 0;
    QStringList cells;
    int rows = 0;
    int columns = 0;
};

// The calculator behind every formula that reads the books or the reports: user variables,
// context functions (data file, unit, secondary host, report names and periods), data-file
// and account names, period lengths, ledger functions; every other name goes to the modules.
class CCaculateChild : public CCaculate {
public:
    CCaculateChild();
    ~CCaculateChild() override;

    bool GetError(int& code, QString& message, int& position) const override;
    bool GetVariable(const QString& name, QString& value, int& type) override;
    bool CallFunction(const QString& name, const QString& args, QString& value, int& type) override;
    void CopyContextTo(CCaculate& target) const override;
    bool PrepareDefaults() override;
    std::unique_ptr<CCaculate> NewCalculator() const override;

    // The connection the ledger functions read: the own one while bound to another data file.
    CQodbs* GetDb();
    // Binds the ledger functions to the data file: the open one, or another existing data file
    // of this program opened read-only on the own connection.
    virtual bool ConnectDataFile(const QString& dataFile);
    // ConnectDataFile, with -206 on failure.
    bool OpenDataFile(const QString& dataFile);
    // Makes the report the current context, loading it when no context holds it (-202).
    bool SelectReport(const QString& unit, const QString& host, const QString& reportName);

    // -200 when the text is not a cell or an area.
    bool ParseCellRef(const QString& text, int& column, int& row);
    bool ParseCellRange(const QString& text, int& column1, int& row1, int& column2, int& row2);

    // Function groups. The first three answer claimed names only.
    bool EvalContextFunction(const QString& name, const QString& args, QString& value, int& type);
    bool EvalDataFileInfo(const QString& args, QString& value, int& type);
    bool EvalAccountName(const QString& name, const QString& args, QString& value, int& type);
    // 0 the name is no ledger function here, 1 success, -1 failure.
    int EvalLedgerFunction(const QString& name, const QString& args, QString& value, int& type);
    // 1 success, -1 failure.
    int EvalPeriodLength(const QString& name, const QString& args, QString& value, int& type);
    int EvalBudgetDifference(const QString& args, QString& value, int& type);

    // Ledger argument helpers.
    bool ParseLedgerArgs(const QString& args, int fixedCount, int book, QStringList& fixed, QString& period,
                         QString& dataFile, QString& units, QString& hosts, QString& flags);
    // A period of 4, 6 or 8 digits, or two joined by ":"; a year alone means its first to its
    // last month. -207 on failure.
    bool ParsePeriod(const QString& text, QString& first, QString& last);
    // The secondary host's codes as a part of the question, where a host table is bound.
    void AddHostCondition(QoLedgerQuestion& question, const QString& hosts);

    int useOwnConnection = 0;
    CQodbs ownConnection;
    QString unitCode;
    QString hostTable;
    QString hostCode;
    QList<CQords> variables;
    CCaculateChildData defaultReport;
    std::array<CCaculateChildData, 5> recentReports;
    CCaculateChildData currentReport;
    int sumColumn = 0;
    int sumRow = 0;
    // How many calculators stand above this one; a variable deeper than the limit fails.
    int nestingDepth = 0;

protected:
    bool FailWith(int code);
};

// Decodes a ledger function name into book, measure, main code, direction, amount kind and
// carry-forward digits. With canonical set the name becomes its canonical spelling, else its
// main code. False when the name is no ledger function name.
bool ParseLedgerFuncCode(QString& name, QString& direction, QString& amountKind, QString& digits, int& book,
                         int& measure, bool canonical);
