#pragma once

#include <QString>
#include <QStringList>

class CQodbs;
class CQoQuestion;

// The 25 accounting parameters of each accounting module (1 the accounting books, 2 the
// cashier's). A value is the number of the chosen option, counted from 0 in the parameter's
// option list; a missing stored row means the default.
inline constexpr int kQoAccountingParameters = 25;
// The SysCsTab group of the parameters (CsN the module, CsNa the index).
inline constexpr int kQoParameterCs = 4010;

// names: 50 texts, 2i the name and 2i+1 the options (";"-separated) of index i; defaults: 25.
// The parameters 4 to 17 belong to the cashier books only.
void DefineAccountingParameters(int moduleId, QStringList& names, QStringList& defaults);
// The indexes the module's parameter dialog offers.
QList<int> OfferedAccountingParameters(int moduleId);

// The value of the module's parameter. Without a connection the module's cached set answers
// (loaded from the open data file once); with one the whole set is read again from that data
// file first, so work that writes the books reads with its connection and never acts on a
// value another operator has changed since.
QString GetAccountingParameter(int moduleId, int index, CQodbs* db = nullptr);
int GetAccountingParameterInt(int moduleId, int index, CQodbs* db = nullptr);
// Forgets the module's cached set.
void UnloadAccountingParameters(int moduleId);

// The option text of a value.
QString GetParameterOptionText(int moduleId, int index, int option);

// Changes one parameter to the option: checks, asks for consent (the question), backs the data
// file up, then in one transaction carries the change into the data (bill numbers, the voucher
// directory), replaces the stored row and logs it. 1 changed, 2 nothing to change (the option
// holds already), 0 refused or failed with the reason in the connection and nothing changed;
// 0 with the question raised when the operator's consent is still needed.
int ChangeAccountingParameter(CQodbs* db, int moduleId, int index, int option, CQoQuestion* question);
