#pragma once

#include <QIcon>

// The picture for one of the program's numbered icons: the packaged picture ":/qolt/icons/<id>.png" when there is
// one, else a picture of the current style that says the same (folders, data files, forbidden and permitted rows),
// and a plain document for any other number, so that no tree or list row goes without its icon.
QIcon QoResourceIcon(unsigned id);
