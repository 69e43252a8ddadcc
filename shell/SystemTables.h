#pragma once

// Registers the table classes of the system itself (the identity row, the system parameters,
// operators, rights, disabled menus, the operation log, the coded-table base and the record
// grants) and names the tables that unit and operator columns refer to. The application
// object calls it once when it is made; a second call changes nothing.
void RegisterSystemTables();
