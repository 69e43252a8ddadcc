#pragma once

#include <QString>
#include <QStringList>

// Printed forms ask for Chinese faces by family name ("黑体", "楷体", "仿宋"); these functions tell
// which faces are installed so that a caller can fall back to what is there.

// The names gathered during one enumeration of the installed families: each name once, in the
// order the platform reports them.
class CVrlFont {
public:
    virtual ~CVrlFont();

    void AddFaceName(const QString& name);

    QStringList m_names;
};

// Makes the Windows family names 宋体, 黑体, 楷体 and 仿宋 resolve to the Noto CJK faces, so that
// fonts stored by name in templates and settings render with an installed face. Safe to call again.
void InstallChineseFontSubstitutes();

// Fills names with the installed font families, followed by those of 宋体, 黑体, 楷体 and 仿宋
// whose substitute face is installed; returns their number. Without a GUI application there is
// no font database and the list stays empty.
int GetInstalledFontNames(QStringList& names);

// The first installed name that begins with the family name (case-sensitive); empty when none does.
QString FindInstalledFont(const QString& family);
