#pragma once

class CQodbs;
class QComboBox;
class QString;

// The transfer templates' window side: the fillers of the template dialog's combos and the
// month the vouchers of a template are written in, asked in a check list.

// "%d %s" items for the digits 0, 1, 2 while a text is not empty.
void FillTemplateKindCombo(QComboBox* combo);
void FillUseTimeCombo(QComboBox* combo);
void FillBalanceModeCombo(QComboBox* combo, int kind);

// The month of the vouchers to write: the months after the last closed one up to the end of
// the following year, offered in a check list. month receives "yyyymm", date the month's
// last day. false when cancelled.
bool AskVoucherMonth(CQodbs* db, QString& date, QString& month);

// The templates' tables and settlement check (InstallTransferTemplateServices), the template
// dialog with the voucher window's template commands, and the month question.
void InstallTransferTemplates();
