#pragma once

#include "vouchers/BillSource.h"

#include <QList>
#include <QString>

#include <functional>

class CQodbs;
class CYsBkCerDlg;
class QWidget;

// The voucher maker over the bills of the bill book and the voucher a bill went into, opened.

// 43047 on a bill list: the voucher maker over the selected bills of the kind. Returns the
// dialog's result.
int MakeVouchersFromBills(CQodbs* db, QString* unit, int kind, const QList<QoBillKey>& bills,
                          QWidget* parent = nullptr);
// How the maker is shown (modally by default); tests put a scripted operator here. Returns
// the one it replaces.
using QoBillMakerRunner = std::function<int(CYsBkCerDlg& dlg)>;
QoBillMakerRunner SetBillMakerRunner(QoBillMakerRunner runner);

// A bill with a voucher opens the voucher; false when it has none.
bool OpenBillVoucher(CQodbs* db, const QString& unit, const QoBillKey& bill);
