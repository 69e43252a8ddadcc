/*
 * Resolves an icon number to a QIcon, trying the packaged picture first and then a standard pixmap
 * of the application's style.
 */
#include "controls/lists/ResourceIcons.h"

#include <QApplication>
#include <QFile>
#include <QStyle>

QIcon QoResourceIcon(unsigned id)
{
    const QString packaged = QStringLiteral(":/qolt/icons/%1.png").arg(id);
    // A QIcon made from a missing path paints nothing, so the file is tested first; number 500
    // looks for ":/qolt/icons/500.png".
    if (QFile::exists(packaged))
        return QIcon(packaged);
    QStyle::StandardPixmap picture = QStyle::SP_FileIcon;
    switch (id) {
    case 500: picture = QStyle::SP_DirClosedIcon; break; // closed folder
    case 501: picture = QStyle::SP_DirOpenIcon; break;   // open folder
    case 506: picture = QStyle::SP_ComputerIcon; break;  // a server, an internal unit
    case 128: picture = QStyle::SP_DesktopIcon; break;   // the program
    case 580: picture = QStyle::SP_MessageBoxCritical; break; // forbidden, cannot be taken
    case 581: picture = QStyle::SP_DialogApplyButton; break;  // permitted
    default: break;
    }
    return QApplication::style()->standardIcon(picture);
}
