/*
 * Sends the font, colour and save-name questions through three replaceable functions held in
 * function-local statics. Each starts empty, and while it is empty the matching question returns
 * false or an empty name at once. InstallQoUiPrompts fills all three with Qt dialogs, and each
 * setter hands back the previous chooser so that a caller can restore it later.
 */
#include "controls/app/UiPrompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

namespace {
QoFontChooser& fontChooser()
{
    static QoFontChooser chooser;
    return chooser;
}
QoColorChooser& colorChooser()
{
    static QoColorChooser chooser;
    return chooser;
}
QoSaveFileChooser& saveFileChooser()
{
    static QoSaveFileChooser chooser;
    return chooser;
}

// The colour parameter has no name because Qt's font dialog picks no text colour; the caller's
// colour stays as it was.
bool fontDialog(QWidget* parent, QFont& font, QColor&)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    if (ok)
        font = chosen;
    return ok;
}

bool colorDialog(QWidget* parent, QColor& colour)
{
    const QColor chosen = QColorDialog::getColor(colour, parent);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

QString saveFileDialog(QWidget* parent, const QString& proposed, const QStringList& filters, int& filterIndex,
                       const QString& defaultSuffix)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // An index outside the list, such as -1, preselects nothing and leaves the dialog on its own
    // initial filter.
    if (filterIndex >= 0 && filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(filterIndex));
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // Written only after acceptance, so a cancelled dialog leaves the caller's index alone.
    filterIndex = filters.indexOf(dialog.selectedNameFilter());
    return dialog.selectedFiles().constFirst();
}
} // namespace

QoFontChooser SetQoFontChooser(QoFontChooser chooser)
{
    return std::exchange(fontChooser(), std::move(chooser));
}

QoColorChooser SetQoColorChooser(QoColorChooser chooser)
{
    return std::exchange(colorChooser(), std::move(chooser));
}

QoSaveFileChooser SetQoSaveFileChooser(QoSaveFileChooser chooser)
{
    return std::exchange(saveFileChooser(), std::move(chooser));
}

bool QoChooseFont(QWidget* parent, QFont& font, QColor& colour)
{
    return fontChooser() ? fontChooser()(parent, font, colour) : false;
}

bool QoChooseColor(QWidget* parent, QColor& colour)
{
    return colorChooser() ? colorChooser()(parent, colour) : false;
}

QString QoAskSaveFileName(QWidget* parent, const QString& proposed, const QStringList& filters, int& filterIndex,
                          const QString& defaultSuffix)
{
    return saveFileChooser() ? saveFileChooser()(parent, proposed, filters, filterIndex, defaultSuffix) : QString();
}

void InstallQoUiPrompts()
{
    SetQoFontChooser(fontDialog);
    SetQoColorChooser(colorDialog);
    SetQoSaveFileChooser(saveFileDialog);
}
