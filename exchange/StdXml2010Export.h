#pragma once

#include <QString>

class CQodbs;

// The file names of the audit interface of 2010.
QString GetAuditXmlArchiveFileName(); // "公共档案.xml"
QString GetAuditXmlLedgerFileName();  // "总账.xml"

// The namespace of a variant of the audit interface of 2010 (0 enterprises "SOE", 1
// administrative units "PSGA").
QString GetAuditXmlNamespace(int variant);

// Writes one unit's accounting year of the open data file as the audit interface files of 2010
// into the folder, "公共档案.xml" first and "总账.xml" after it; variant 0 for enterprises, 1
// for administrative units. An empty unit code exports every unit's rows together. clockYear
// is the year the staff dates are reckoned from (0: the database clock's). false with the
// message as the connection's last error when a table cannot be read or a file not saved.
bool ExportStdXml2010(CQodbs* db, int variant, int year, const QString& unit, const QString& folder,
                      int clockYear = 0);
