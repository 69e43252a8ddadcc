#include "codetables/TemplateDataFile.h"

#include "foundation/database/Qodbs.h"

bool OpenTemplateDataFile(CQodbs& tmpl, CQodbs* db, const QString& name, int kind, bool writable)
{
    tmpl.SetKind(kind < 0 ? db->GetKind() : kind);
    // A template is only read, unless its mapping table is being saved: nothing else done
    // here may change another account set.
    tmpl.SetReadOnly(!writable);
    if (!tmpl.Open(name, db->GetConnInfo())) {
        db->SetErrorText(QStringLiteral("打开模板账套数据文件“%1”失败！").arg(name));
        return false;
    }
    if (tmpl.TableOrColumnExists(QStringLiteral("SysTab;SysCsTab")) != 3) {
        tmpl.Close();
        db->SetErrorText(QStringLiteral("“%1”不是澜启星数据文件").arg(name));
        return false;
    }
    return true;
}
