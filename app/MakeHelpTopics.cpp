// Writes the help topics from the README into the help folder beside the program, at every
// build, so that the help the program shows is the README's own text.
#include "controls/app/HelpTopics.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The HTML is made by the text document of Qt's GUI library, which needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "用法：qolt-help-topics README.md 帮助文件夹\n");
        return 2;
    }
    QString error;
    const int written = WriteHelpTopics(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &error);
    if (written < 0) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    if (written == 0) {
        std::fprintf(stderr, "README.md 里没有帮助主题（“<!-- 帮助主题：标题 -->”）\n");
        return 1;
    }
    return 0;
}
