#pragma once

#include <QList>

struct CQoTable;

// The management module's tables (module 0), which every module of the data file leans on, in
// the order the module lists them: the identity, parameters, print settings, operators, units
// and external units, rights, the operators' units, menus, formula variables, the operation log
// and the business months; then `administration`, the module's own tables of the system
// administration, which its library brings; then the seven tables of the document templates in
// the order they are always processed, the auxiliary-subject groups and their subject tables,
// the staff photographs and the currencies.
void GetManagementTables(QList<CQoTable>& out, const QList<CQoTable>& administration = {});
