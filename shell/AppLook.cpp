/*
 * Turns a style id into colours: findLook looks the id up in a fixed table, and its row fills a
 * single style sheet for the main frame and the background of its document areas. AppLookMenuText
 * and ApplyAppLook share that lookup, so an id without a row yields an empty text or leaves the
 * frame untouched. RestoredAppLook compares with the header's constants and not with the table, so
 * both have to change together when a style is added.
 */
#include "shell/AppLook.h"

#include <QMdiArea>
#include <QWidget>

namespace {

struct LookColours {
    const char* bar;       // menu bar, tool bar, status bar and pane titles
    const char* border;    // lines between the bars
    const char* text;      // text on the bars
    const char* workspace; // the empty document area
};

// menuText is UTF-8 and its "&" marks the access key. A row with an empty text can still be
// applied by its id.
struct Look {
    int id;
    const char* menuText;
    LookColours colours;
};

// The Windows-era visual managers become colour schemes of the bars and the workspace.
const Look kLooks[] = {
    {43187, "Windows 2000(&2)", {"#d4d0c8", "#808080", "#000000", "#808080"}},
    {43188, "Office XP(&X)", {"#f0eeea", "#a0a0a0", "#000000", "#8c8c8c"}},
    {43189, "Windows XP(&W)", {"#ece9d8", "#aca899", "#000000", "#7f9db9"}},
    {43190, "Office 2003(&3)", {"#c4daf6", "#6593cf", "#15428b", "#90a8c8"}},
    {43191, "Visual Studio 200&5", {"#eeede5", "#c5c2b8", "#000000", "#a4a29a"}},
    {43192, "Visual Studio 200&8", {"#e0e6f0", "#9aa6bd", "#000000", "#9fabc0"}},
    {43193, "蓝色样式(&B)", {"#bfdbff", "#8db2e3", "#15428b", "#a3c2ea"}},
    {43194, "黑色样式(&L)", {"#535353", "#3b3b3b", "#ffffff", "#2f2f2f"}},
    {43195, "银色样式(&S)", {"#dde0e5", "#a5acb5", "#000000", "#b0b6bf"}},
    {43196, "水绿色样式(&A)", {"#c9e2e0", "#8fbcb8", "#0d3c3a", "#98c2be"}},
    {43197, "", {"#dfe9f5", "#a0b3cc", "#1e395b", "#aebfd6"}},
};

// The pointer leads into the static table, so it stays valid for the whole run. Null means that no
// row has this id.
const Look* findLook(int id)
{
    for (const Look& look : kLooks) {
        if (look.id == id)
            return &look;
    }
    return nullptr;
}

} // namespace

QString AppLookMenuText(int id)
{
    const Look* look = findLook(id);
    return look ? QString::fromUtf8(look->menuText) : QString();
}

// The lower bound is the default and not the first id: 43188 has a row but comes back as 43190,
// while 43195 is kept.
int RestoredAppLook(int stored)
{
    return stored < QoAppLookDefault || stored > QoAppLookLast ? QoAppLookDefault : stored;
}

void ApplyAppLook(QWidget* frame, int id)
{
    const Look* look = findLook(id);
    if (!frame || !look)
        return;
    const LookColours& c = look->colours;
    const QString bars = QStringLiteral("QMenuBar, QToolBar, QStatusBar { background: %1; color: %3; }"
                                        "QMenuBar::item { background: transparent; color: %3; }"
                                        "QToolBar { border-bottom: 1px solid %2; }"
                                        "QToolBar QToolButton { color: %3; }"
                                        // A button whose command cannot run must look so.
                                        "QToolBar QToolButton:disabled { color: %2; }"
                                        "QStatusBar { border-top: 1px solid %2; }"
                                        "QStatusBar QLabel { color: %3; padding: 0 4px; }"
                                        "QDockWidget::title { background: %1; padding: 3px; border-bottom: 1px solid %2; }"
                                        "QDockWidget { color: %3; }"
                                        // Wide enough to grab and drag.
                                        "QMainWindow::separator { background: %2; width: 6px; height: 6px; }");
    // The new sheet replaces the frame's previous one, so repeated switching does not pile up
    // rules. The three texts go in by one arg call as %1 bar, %2 border and %3 text.
    frame->setStyleSheet(bars.arg(QString::fromLatin1(c.bar), QString::fromLatin1(c.border),
                                  QString::fromLatin1(c.text)));
    // Only the document areas that exist now get the workspace colour, so one created later needs
    // another call.
    for (QMdiArea* area : frame->findChildren<QMdiArea*>())
        area->setBackground(QColor(QString::fromLatin1(c.workspace)));
    frame->setProperty("qoAppLook", id);
}
