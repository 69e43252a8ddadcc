#pragma once

#include <QString>

// The program's settings key, below which every remembered value of the controls lives
// (read and written through CQoRegKey). The application object sets it at start-up from
// its base key, internal name and version name, joined by "\".

// The current settings key. Until the application sets one, it is
// "Software\verolan\<application name>" followed by "\<application version>" when the
// application has a version.
QString GetAppRegPath();

// Sets the settings key; "/" is read as "\". An empty path brings the default back.
void SetAppRegPath(const QString& path);
