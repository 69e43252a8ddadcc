#pragma once

#include "documents/DocTemplate.h"

#include <QString>

#include <memory>

class CQobbDoc;

// The document template of reports (key 304): a report document in its frame with the report
// view.
std::unique_ptr<CQoDocTemplate> MakeReportTemplate();

// Opens a report through the template (reportNo below 0: a new report): the document, or null
// when the template makes no report documents, or the report could not be made, loaded or was
// refused.
CQobbDoc* OpenReport(CQoDocTemplate& docTemplate, int reportNo, const QString& subNo, const QString& unit,
                     const QString& host, bool readOnly, bool visible);

// The report through the application's report template; without one "没有安装报表处理模块！".
CQobbDoc* OpenReportDocument(int reportNo, const QString& subNo, const QString& unit, const QString& host,
                             bool readOnly);
