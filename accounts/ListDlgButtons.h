#pragma once

class QDialog;
class QHBoxLayout;

// The bottom row of the set-up dialogs that keep a list: "&A.增加", "&R.修改" and "&D.删除"
// with the given control ids, then "&X.关闭" at the right, which closes the dialog.
QHBoxLayout* MakeListDlgButtons(QDialog* dlg, int addId, int modifyId, int deleteId);
