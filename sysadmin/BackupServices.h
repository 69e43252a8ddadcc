#pragma once

#include <QString>

// Whether an archive name belongs to the year and the product's data-file extension.
bool IsListedBackup(const QString& fileName, int year, const QString& ext);

// Installs the archive writer of the automatic backups.
void InstallBackupServices();
