#pragma once

#include "codetables/CQodw.h"
#include "documents/VrlDoc.h"
#include "exchange/QoDrvGrid.h"

#include <functional>
#include <memory>

class CQoDrvDlg;

// 外部数据读取接口: the rows one external data interface delivers for a date or a date range
// and a unit. Conditions: begin date, end date, the date-range flag, the interface code, the
// file chosen for a file interface.
class CQoDrvDoc : public CVrlDoc {
    Q_OBJECT
public:
    static constexpr int kTemplateKey = 998;
    static constexpr int kChooseSourceCommand = 43034;
    // The stored conditions: the first and last day, the range flag, the interface's code and
    // the source file the operator chose.
    enum { CondBegin, CondEnd, CondRange, CondInterface, CondSource, kConditionCount };

    CQoDrvDoc();
    ~CQoDrvDoc() override;

    void InitDefaults() override;
    int AskConditions(int openMode) override;
    void SaveConditions() override;
    void GetCommandTip(int commandId, int* hide, QString& text) override;
    bool OnCommand(int commandId) override;
    bool IsCommandEnabled(int commandId) override;

    // Command 43034: the file of an Excel or XBase interface; true when one was chosen.
    bool OnChooseSource();
    // The period as the view shows it ("yyyymmdd" each); without the range the end is the begin.
    void SetPeriod(const QString& begin, const QString& end, bool range);

    // The remembered query, read from the condition list on opening and written back to it
    // on closing, each entry as it was stored.
    struct Choices {
        QString begin;         // the first day, "yyyymmdd"
        QString end;           // the last day, shown when the range is
        bool range = false;    // a range of days rather than one day
        QString interfaceCode; // the interface (the collector, in the collector's document)
        QString source;        // the file chosen for a file interface
    };
    Choices choices;

    CQoDrvGrid* Grid() { return m_grid.get(); }
    CQodw& Unit() { return m_unit; }

    // How the definitions dialog is run (tests replace it): true when it ended with "打开".
    using DrvDialogRunner = std::function<bool(CQoDrvDlg& dlg)>;
    static DrvDialogRunner SetDialogRunner(DrvDialogRunner runner);
    // The file-open question of command 43034 (tests replace it): the path, empty when cancelled.
    using DrvFilePicker = std::function<QString(const QString& initial, const QString& filter)>;
    static DrvFilePicker SetFilePicker(DrvFilePicker picker);

private:
    std::unique_ptr<CQoDrvGrid> m_grid;
    CQodw m_unit;
};
