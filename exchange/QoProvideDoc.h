#pragma once

#include "codetables/CQodw.h"
#include "documents/VrlDoc.h"
#include "foundation/util/QoProvide.h"

#include <QList>
#include <QString>
#include <QStringList>

class CCtrlThread;
class CQodbs;

// What one provision run needs, taken on the window's thread before the worker starts: the
// worker reads nothing of the document or the view.
struct CQoProvideRun {
    QString runFolder;          // R: the output folder, the unit name and today's date
    QString chosenUnit;         // the chosen unit's code; "" for "全部" or the data file
    bool allLeaves = false;     // "所选择单位的所有末级单位"
    QString unitName;           // the unit-name condition
    QString ledgerName;         // the account-set name condition
    QList<CQoProvide> groups;   // the groups with the states of the tree
    int year = 0;               // the data file's year
    QString ext;                // the data-file extension
    QString periodYear;         // the view's period
    QString periodMonth;
};

// The facts of a run as it went: the unit folders made, in order, and the number of units.
struct CQoProvideOutcome {
    QStringList unitFolders;
    int units = 0;
};

// The worker: every unit's data file, then every selected group of it handed to its module.
// Reports progress through the task (none without one) and opens no window. Its result: true
// when there were units to provide.
bool ProvideDataTask(CQodbs* db, const CQoProvideRun& run, CCtrlThread* task, CQoProvideOutcome* outcome = nullptr);

// The nine characters no file name may hold, made full-width.
QString ProvideFileNameText(const QString& text);

// 数据提供: hands the data of the chosen unit (or of its leaf units) to other programs as a
// dated folder with one folder per unit and per provision group. Conditions: unit name,
// account-set name, folder, the all-leaves flag, the clear-password flag, the selected keys
// (";"-joined), the period (year and month).
class CQoProvideDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 997;
    static constexpr int kProvideCommand = 43029;
    // The stored conditions: the unit's and the book's names, the folder, the all-leaves and
    // clear-password flags, the chosen items (";"-separated keys) and the month.
    enum {
        CondUnitName,
        CondLedgerName,
        CondFolder,
        CondAllLeaves,
        CondClearPassword,
        CondSelection,
        CondPeriod,
        kConditionCount
    };

    void InitDefaults() override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    bool IsCommandEnabled(int commandId) override;
    bool OnCommand(int commandId) override;

    // The remembered query, read from the condition list on opening and written back to it
    // on closing, each entry as it was stored.
    struct Choices {
        QString unitName;
        QString ledgerName;
        QString folder;
        bool allLeaves = false;
        bool clearPassword = false;
        QString selection; // the chosen items' keys, ";"-joined
        QString period;    // year and month
    };
    Choices choices;

    CQodw& Unit() { return m_unit; }
    QList<CQoProvide>& Groups() { return m_groups; }
    QStringList& Selection() { return m_selection; }
    int SelectedGroups() const { return m_selectedGroups; }
    void SetSelectedGroups(int n) { m_selectedGroups = n; }

private:
    CQodw m_unit;
    QList<CQoProvide> m_groups;
    QStringList m_selection;
    int m_selectedGroups = 0;
};
