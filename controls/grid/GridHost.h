#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the grid asks of the application and its dialogs; the calculators come through
// controls/app/Calculators.h and the application object. The application installs these at
// start-up; tests install answering functions. Whatever is not installed answers in the safe
// way: no open database, no right, no file chosen.
struct CQoGridHost {
    // An open data file: printing, page setup and export need one to find their title.
    std::function<bool()> isDatabaseOpen;
    // The current operator's right (module, right, show the refusal message).
    std::function<bool(int module, int right, bool showMessage)> checkModuleRight;
    // One operation-log row on the open connection.
    std::function<void(const QString& text)> logEvent;
    // The save-as file dialog: the proposed name and the offered types ("Excel文件|xlsx"
    // with their type numbers); false when cancelled, else the path and the chosen type.
    std::function<bool(const QString& proposedName, const QList<QPair<int, QString>>& types, QString& path,
                       int& type)>
        askSaveAsFile;
    // The open-file dialog of the row import: the initial path in, the chosen path out.
    std::function<bool(const QString& title, const QString& filter, QString& path)> askOpenFile;
};

// The installed services; SetGridHost returns the previous ones so tests can restore them.
CQoGridHost& GridHost();
CQoGridHost SetGridHost(const CQoGridHost& host);

// The value of a plain arithmetic expression of numbers, + - * / and brackets; false when
// the text is no such expression. Nothing else in the program works out such a text until
// the formula calculator is installed.
bool EvaluateArithmetic(const QString& expression, double& value);
