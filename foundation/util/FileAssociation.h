#pragma once

#include <QString>

// Registers a data-file type with the desktop for the current user: a shared-mime-info type
// "application/x-<ext>" for "*.<ext>" and a desktop entry "<ext>File.desktop" that opens such
// a file with the program, both under the user's XDG data folder. Nothing machine-wide is
// written, and nothing happens unless the application calls it.
//
// mode "3.5", or a mode beginning with "S" or "s", writes nothing and succeeds. extra is not
// read. TRUE when both entries were written (and the desktop's caches, where their tools are
// installed, were brought up to date). An extension other than letters, digits, "_", "+" and
// "-", or a program path with control characters, is refused.
bool RegisterFileAssociation(const QString& ext, const QString& description, const QString& program,
                             const QString& mode, const QString& extra);

