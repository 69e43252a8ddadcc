#pragma once

#include <QString>

// The sample data file a newcomer starts from: the government chart of accounts of the
// administrative and public institutions (政府会计制度), built on first use from the chart
// the program carries, with the program's own account import.

// The sample's file name in the sample folder.
QString GovernmentSampleFileName();

// Makes the sample in folder unless a sample of this program's version is already there; a
// sample of another version is replaced. true when the sample is there afterwards. A failure
// leaves no half-made file (the reason in error, when given).
bool EnsureGovernmentSample(const QString& folder, QString* error = nullptr);
