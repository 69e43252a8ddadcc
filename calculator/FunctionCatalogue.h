#pragma once

#include "controls/lists/FunctionRecords.h"

#include <QList>
#include <QString>

#include <cstddef>

// Where the function wizard is opened, which decides the functions it offers.
enum QoWizardMode : int {
    QoWizardReport = 0,       // report cells, report formulas and audit formulas
    QoWizardVoucherTpl = 1,   // automatic voucher templates; the default
    QoWizardSummary = 2,      // summary reports of the books
    QoWizardSummaryKind = 3,  // one kind of those summary reports
    QoWizardModule = 4,
    QoWizardColumnValue = 5,  // column values of table documents
    QoWizardAll = 6,
};

// The function wizard's catalogue for one place: the parameter descriptions, the functions
// and the tree of categories they are shown in. Built in code each time; the ledger names are
// generated from the letter codes that the ledger functions decode, and a book family is
// offered only when its module is registered.
class CQoFunctionCatalogue {
public:
    struct Node {
        QString text;
        int parent = -1;
        QList<int> children;
        // The function of a leaf, -1 for a category or group.
        int function = -1;
    };

    void Build(int mode);

    int Mode() const { return m_mode; }
    const QList<QOFUNCS>& Params() const { return m_params; }
    const QList<QOFUN>& Functions() const { return m_functions; }
    const QList<Node>& Nodes() const { return m_nodes; }
    // The root nodes (categories) in their order.
    QList<int> Roots() const;
    // The function of the name, without regard to case; -1 when none.
    int FindFunction(const QString& name) const;
    // The parameter description of the function's row (0-based), or null.
    const QOFUNCS* ParamOf(const QOFUN& function, int row) const;

private:
    void addParam(const QString& caption, const QString& help = QString(), int pickerType = -1, int pickerKind = -1);
    void buildParams();
    int addNode(int parent, const QString& text);
    void addFunction(int parent, const QString& description, const QString& name, const QString& params,
                     int required);
    // One function row of a fixed table: its name, description, parameter numbers and how many
    // of them are required.
    struct CQoFunctionEntry {
        const char* name;
        const char* description;
        const char* params;
        int required;
    };
    template <std::size_t N>
    void addFunctions(int parent, const CQoFunctionEntry (&entries)[N]);
    void addLedgerFamilies();
    void addVoucherFunctions();
    void addReportFunctions();
    void addAssetFunctions();
    void addWageFunctions();
    void addInventoryFunctions();
    void addAccountNameFunctions();
    void addDataFileFunctions();
    void addMathFunctions();
    void addBasicFunctions();
    bool modeIn(std::initializer_list<int> modes) const;

    int m_mode = 1;
    QList<QOFUNCS> m_params;
    QList<QOFUN> m_functions;
    QList<Node> m_nodes;
};
