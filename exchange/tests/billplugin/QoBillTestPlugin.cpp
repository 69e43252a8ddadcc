// A bill plug-in for the tests: two rows for any period, the interface's name as a caption,
// and a dialog that names the interface without showing anything.
#include "exchange/QoBillPlugin.h"

#include <QDate>
#include <QObject>

class QoBillTestPlugin : public QObject, public IQoBillPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QoBillPlugin_iid)
    Q_INTERFACES(IQoBillPlugin)

public:
    int InterfaceVersion() const override { return kQoBillInterfaceVersion; }

    int Request(QoBillRequest& request) override
    {
        if (request.beginDate.isEmpty()) {
            request.error = QStringLiteral("没有日期");
            return -1;
        }
        request.fields = {QStringLiteral("rq"), QStringLiteral("na"), QStringLiteral("je")};
        request.captions = {QStringLiteral("日期"), QStringLiteral("摘要"), QStringLiteral("金额")};
        request.types = {64, 130, 5};
        const QDate day = QDate::fromString(request.beginDate, QStringLiteral("yyyyMMdd"));
        request.rows = {{day, request.unitIdent, 1.5}, {day, QStringLiteral("第二行"), -2}};
        return 2;
    }

    int ModifyDlg(QWidget*, int add, QoBillRequest& request) override
    {
        if (request.drv.size() < 2)
            return 0;
        request.drv[1] = add ? QStringLiteral("新插件接口") : QStringLiteral("改过的插件接口");
        return 1;
    }
};

#include "QoBillTestPlugin.moc"
