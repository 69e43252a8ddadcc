#pragma once

// Puts the program together: every module, its services and its windows, in the order they
// depend on each other. The program's main() calls it once before the first login, and the
// road tests call it to walk the same program.
void InstallProgram();
