#pragma once

#include <QString>

// Facts about the test run that every test program shares.
namespace TestEnv {

// A folder private to this test program, removed when it ends.
QString tempRoot();

// The shared reference data folder (the government chart of accounts and the like).
QString sharedDataDir();

} // namespace TestEnv
