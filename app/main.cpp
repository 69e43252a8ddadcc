#include <QApplication>
#include <QMainWindow>

// The program's entry. The application object, login and main frame replace this
// plain window as they are built.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("verolan");
    QApplication::setApplicationName("Qolt");
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("澜启星财政预算和会计软件"));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
