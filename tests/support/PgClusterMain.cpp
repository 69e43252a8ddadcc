// Starts and stops the one PostgreSQL cluster that all test cases of a ctest run share:
//   qolt_pg_cluster start <facts folder>   (the run's setup)
//   qolt_pg_cluster stop <facts folder>    (the run's cleanup, also after failed cases)

#include "tests/support/PgTestServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: qolt_pg_cluster start|stop <facts folder>\n");
        return 2;
    }
    if (args[1] == QLatin1String("stop")) {
        PgTestServer::stopSharedCluster(args[2]);
        return 0;
    }
    QString message;
    const bool ok = PgTestServer::startSharedCluster(args[2], &message);
    std::fprintf(ok ? stdout : stderr, "%s\n", qPrintable(message));
    return ok ? 0 : 1;
}
