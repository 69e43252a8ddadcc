#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtPlugin>

class QWidget;

// What a bill plug-in ("QoBill_*" in the program's plug-in folder) sees of an external data
// interface and hands back: plain values only, so that a plug-in depends on nothing of the
// program but this header. A plug-in answers the version it was built for; one of another
// version is not loaded.
inline constexpr int kQoBillInterfaceVersion = 1;

struct QoBillRequest {
    int version = kQoBillInterfaceVersion;
    QString beginDate; // "yyyymmdd"
    QString endDate;
    QString unitCode;     // the organisation unit's code ("" for the data file itself)
    QString unitIdent;    // its identification code
    QStringList drv;      // the interface record: KNO, NA, DRV, DSN, UID, PWD, DBA and SEN as text
    // Filled by the plug-in: one entry per column, then the rows with one value per column.
    QStringList fields;
    QStringList captions;
    QList<int> types;     // 130 text, 5 number, 3 integer, 64 date
    QList<QVariantList> rows;
    QString error;        // why a request failed, for the program to show
};

class IQoBillPlugin {
public:
    virtual ~IQoBillPlugin() = default;
    virtual int InterfaceVersion() const = 0;
    // Fills the columns and rows for the request's interface, dates and unit; negative on failure.
    virtual int Request(QoBillRequest& request) = 0;
    // Lets the operator edit the interface record (add 1 for a new one); nonzero when confirmed,
    // with the record in request.drv.
    virtual int ModifyDlg(QWidget* parent, int add, QoBillRequest& request) = 0;
};

#define QoBillPlugin_iid "cn.lanqixing.QoBill/1"
Q_DECLARE_INTERFACE(IQoBillPlugin, QoBillPlugin_iid)
