#pragma once

#include <QString>

#include <functional>

// Report passwords: at most 20 ASCII letters and digits, compared without regard to case. The
// data file keeps only a salted Argon2id hash of the upper-cased text, made with the
// program's password cost.
inline constexpr int kBbPasswordMaxLength = 20;

// The hash of a typed password, "" when the text breaks the rule or cannot be hashed.
QString HashReportPassword(const QString& typed);
// Whether the stored value is a hash (as opposed to the clear text older data files hold).
bool IsReportPasswordHash(const QString& stored);
// Whether the typed password matches the stored value. A clear stored value of the allowed
// characters matches without regard to case; a value that is neither denies.
bool VerifyReportPassword(const QString& typed, const QString& stored);
// The form to store: a hash stays, "" stays, clear text becomes its hash. false when a clear
// text cannot be hashed (then stored is left as it was).
bool SealReportPassword(QString& stored);

// The report as a password prompt names it: "%d(%s)" of its number and name, as its window's
// title does.
QString ReportPasswordLabel(int nNo, const QString& name);
// The line of the prompt that says which password of which report it asks for, so that the
// operator knows what to type also in a run over many reports; "" without a report.
QString ReportPasswordRequest(const QString& reportLabel, bool readPassword);

// Shows the password prompt for the stored value with the request line; true only when the
// prompt ends with OK.
using QoBbPasswordPrompt = std::function<bool(const QString& stored, const QString& request)>;
// Installs the prompt (the report dialogs do at start-up, tests their own) and returns the
// one it replaces. Without a prompt every protected report is refused.
QoBbPasswordPrompt SetReportPasswordPrompt(QoBbPasswordPrompt prompt);
bool AskReportPassword(const QString& stored, const QString& request = QString());
