#include "app/InstallProgram.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/BFont.h"
#include "controls/dialogs/MsgDlg.h"
#include "shell/Qolt.h"
#include "views/QoImgPrint.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

// The program's entry: the application object lives beside the QApplication for the whole run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("verolan");
    QApplication::setApplicationName("Qolt");
    // Qt's own dialogs (choosing files, printing, the preview) speak Chinese like the rest.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // Messages and questions reach the person through the program's own message dialog.
    InstallMessageDialogs();
    // Save As and colours are chosen in the platform's own dialogs, fonts in the program's
    // "字体" dialog; the picture viewer prints through the print driver.
    InstallQoUiPrompts();
    InstallFontDialog();
    InstallImagePrinter();
    InstallProgram();
    CQolt qolt;
    // QApplication has taken its own options out of argv by now.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!qolt.InitInstance(args))
        return 0;
    const int result = QApplication::exec();
    qolt.ExitInstance();
    return result;
}
