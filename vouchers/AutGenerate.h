#pragma once

#include <QString>

class CQodbs;

// Writes the vouchers of a template for the month (yyyymm, dated its last day) into the
// accounting book: for every leaf internal unit (one voucher for all of them, or one per unit
// when each voucher keeps one unit), all in one transaction, numbered in the template's
// voucher class. Messages are shown after the transaction. written (when given) receives the
// number of vouchers. false when nothing could be written.
bool GenerateTemplateVouchers(CQodbs* db, const QString& templateCode, const QString& month, int* written = nullptr);

// The templates' tables in the accounting module and their settlement check for the month end.
void InstallTransferTemplates();
