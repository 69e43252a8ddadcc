#pragma once

#include "accounts/CQoPrj.h"
#include "foundation/database/CQoList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class CQodbs;
class CQoQuestion;
class QWidget;

// The trail of the merges into cashier accounts ("并账轨迹", table XmMerge): one row per source
// account of a target account, so that the same merge can be run again.
class CXmMergeTable : public CQoList {
public:
    CXmMergeTable()
        : CQoList(QStringLiteral("CXmMerge"))
    {
    }
    int GetColumns(CQoDbColArray& columns) const override;
    QString GetCaption(int nTab) const override;
    QString GetColumnUseText(CQodbs* db, int nTab, const CQoDbCol& column) const override;
    int GetFieldRelations(CQodbs* db, int nTab, QList<CFieldRalate>& relations) const override;
};

class CXmMerge : public CQords {
public:
    enum { ColCode = 0, ColPath = 1, ColType = 2, ColSource = 3 };

    CXmMerge();
    explicit CXmMerge(const CQords& record);
    // A trail row: the target, the source account set (empty: this data file), the book
    // module (1 accounting, 2 cashier) and the source account.
    CXmMerge(const QString& target, const QString& path, int type, const QString& source);
};

// ---- Trail helpers ----
// " Where " and the book rows of the code prefix of KNO and, with the period, the dates (8
// digits compare T, fewer the first characters of TT); "" when there is nothing to filter.
QString BuildMergeRowCondition(const QString& code, bool period, const QString& begin, const QString& end);
// The rows of the record's table whose KNO begins with the code; their number or -1.
int SelectRowsOfAccount(const CQords& record, CQodbs* db, const QString& code, QList<CQords>& out);
// Deletes the rows of the record's table whose KNO begins with the code; true when it ran.
bool DeleteRowsOfAccount(const CQords& record, CQodbs* db, const QString& code);
// The targets that have a trail, in code order; their number or -1.
int ListMergeTargets(CQodbs* db, QStringList& out);
// Deletes the target's rows of the cashier book (with the period, only those of the period);
// the rows deleted, -1 on failure.
int DeleteMergedBookRows(CQodbs* db, const QString& code, bool period, const QString& begin, const QString& end);
// The book modules a source row may name: the cashier module first, then the accounting
// module when it is registered and enabled. Their number.
int ListBookModules(QList<int>& ids, QStringList& names);
// The module whose caption the text is (exact); -1 when none, or fallback when given.
int ModuleIdOfCaption(const QString& text, int fallback = -1);

// The merge of source accounts into one cashier account. Other data files are opened only
// through a normal login to them and kept for the run; this data file, reached by any path,
// is never opened twice.
class CXmMerger {
public:
    explicit CXmMerger(CQodbs* db, QWidget* parent = nullptr);
    ~CXmMerger();

    // The target cashier account and the unit it is checked in.
    QString target;
    QString unit;
    // The period: begin and end as "yyyymm" or "yyyymmdd".
    bool period = false;
    QString begin;
    QString end;
    // The grid's rows in order (the target column is ignored; rows without a source account
    // are skipped).
    QList<CXmMerge> rows;

    // Loads and checks the target; false with the reason as the connection's error.
    bool CheckTarget();
    const CQoPrj& TargetAccount() const { return m_target; }

    // Where a row's data file is: "" for this data file; the file or database otherwise.
    // False with "数据文件“%s”不存在！" when it does not exist.
    bool ResolveSourcePath(const QString& pathText, QString& resolved);
    // The connection of a row's source (this data file's for an empty path or the same file);
    // null with "打开数据文件“%s”失败！" when the login is refused.
    CQodbs* OpenSourceDataFile(const QString& pathText);

    // Checks every row and collects the valid ones into items; false with the reason as the
    // connection's error and the failing row (0-based) in failedRow (-1 when none).
    bool CollectMergeItems(QList<CXmMerge>& items, int* failedRow = nullptr);

    // The whole merge with its checks, in a transaction of its own from the deletion of the
    // target's rows to the trail and the log line. The operator's consent is a question left in
    // question: a run that passes the checks raises it and returns Cancelled, a run with it
    // granted checks again and merges. The data files opened for the checks stay open while the
    // question waits, so the run after a Yes logs in to none of them again. Nothing is shown:
    // report receives what the operator is to be told, the summary of the merge or the refusal
    // (empty while the question waits). Where the dialog puts the focus after a refusal: 3 the
    // target button, 1090 the grid, 0 nowhere.
    enum Result { Merged, Refused, Cancelled };
    Result MergeAccountRecords(CQoQuestion& question, QString* report, int* focus = nullptr, int* failedRow = nullptr);
    int Deleted() const { return m_deleted; }
    int Inserted() const { return m_inserted; }

private:
    bool isOwnFile(const QString& resolved) const;
    bool runMerge(const QList<CXmMerge>& items);

    CQodbs* m_db;
    QWidget* m_parent;
    CQoPrj m_target;
    QHash<QString, std::shared_ptr<CQodbs>> m_sources;
    int m_deleted = 0;
    int m_inserted = 0;
};
