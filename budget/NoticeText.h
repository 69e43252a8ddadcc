#pragma once

#include <QList>
#include <QString>

class CQodbs;
class CQords;

// Pieces of the composed indicator notice (CYsZb::ComposeNoticeText). Missing code-table rows
// give empty names; nothing here reports an error.

// The unit of the rows' group 2 (K2) in the units table (type 1002) of the header's unit; with
// "等单位" behind it when the rows name more than one (an empty code counts as one of its own).
QString ComposeNoticeAddressee(CQodbs* db, const QList<CQords>& rows, const QString& unit);
// The first row with a code in the group when every row with one has the same: its index; -1
// when none has a code, -2 when the codes differ.
int FindCommonAuxiliaryRow(int group, const QList<CQords>& rows);
// The item and its ancestors in the code table of the type: "（01类）一般公共服务、（0101款）…",
// each level's own code segment with 类, 款, 项, 目, 节, 叶 by depth; "" when not found.
QString FormatItemChain(int type, const QString& unit, const QString& code, CQodbs* db);
// A month or day in Chinese numerals: 5 五, 10 十, 15 十五, 25 二十五.
QString DayToChinese(int number);
