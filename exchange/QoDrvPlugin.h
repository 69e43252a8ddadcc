#pragma once

#include <QString>

class CQoDrv;
class CQoDrvData;
class IQoBillPlugin;
class QPluginLoader;
class QWidget;
struct QoBillRequest;

// The plug-in of the name from the plug-in folder, or null (no such plug-in, a name that is
// not a plain "QoBill_*" title, or another interface version).
IQoBillPlugin* LoadBillPlugin(const QString& name, QPluginLoader& loader);
void FillBillRequest(QoBillRequest& request, const CQoDrvData& reader);
void TakeBillRecord(const QoBillRequest& request, CQoDrv& drv);
// The reader's rows from the plug-in its interface names: their number, -1 on failure.
int FetchFromBillPlugin(CQoDrvData& reader);
// The plug-in's own dialog for the reader's interface record; nonzero when confirmed, the
// record then holding what the plug-in set. 0 also when the plug-in cannot be loaded.
int EditWithBillPlugin(CQoDrvData& reader, int add, QWidget* parent);
