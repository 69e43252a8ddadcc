#pragma once

#include <QString>
#include <QStringList>

class CAutCer;
class CQodbs;

// The checks of the template line dialog before a line is stored. kind is the template's
// kind; unit the unit whose chart the accounts are checked in. false with the message and
// the column of the field at fault (a CAutCer position).
bool CheckTemplateLine(CQodbs* db, int kind, const CAutCer& line, const QString& unit, QString& message,
                       int& field);

// Copies the lines of the source template (read through the source connection, a data file
// opened by a normal login) into the target template, all or none: a line whose number the
// target already uses takes the target's highest number plus one; a line the source lacks is
// skipped. Each is logged "从%s粘贴第%s行分录". pasted receives the numbers given. false with
// the reason in the target connection.
bool PasteTemplateLines(CQodbs* db, CQodbs* source, const QString& sourceName, const QString& sourceTemplate,
                        const QStringList& lineNumbers, const QString& targetTemplate, QStringList* pasted = nullptr);
