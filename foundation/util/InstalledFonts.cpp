#include "foundation/util/InstalledFonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

struct Substitute {
    const char16_t* family;
    const char* faces[2];
};

// Song, Kai and Fangsong are serif faces on paper; Hei is the sans face.
const Substitute kSubstitutes[] = {
    {u"宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {u"黑体", {"Noto Sans CJK SC", "Noto Serif CJK SC"}},
    {u"楷体", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
    {u"仿宋", {"Noto Serif CJK SC", "Noto Sans CJK SC"}},
};

bool haveFontDatabase()
{
    // The font database needs the GUI platform; command-line tools run on a core application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

CVrlFont::~CVrlFont() = default;

void CVrlFont::AddFaceName(const QString& name)
{
    if (!m_names.contains(name, Qt::CaseSensitive))
        m_names.append(name);
}

void InstallChineseFontSubstitutes()
{
    for (const Substitute& s : kSubstitutes) {
        QStringList faces;
        for (const char* face : s.faces)
            faces << QString::fromLatin1(face);
        QFont::insertSubstitutions(QString::fromUtf16(s.family), faces);
    }
}

int GetInstalledFontNames(QStringList& names)
{
    names.clear();
    // names is already empty at this point, so a run without a GUI application keeps nothing from
    // an earlier call.
    if (!haveFontDatabase())
        return 0;
    InstallChineseFontSubstitutes();

    CVrlFont context;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        context.AddFaceName(family);
    for (const Substitute& s : kSubstitutes) {
        const QString family = QString::fromUtf16(s.family);
        const QStringList faces = QFont::substitutes(family);
        for (const QString& face : faces) {
            // Qt stores substitute names in lower case, so "noto serif cjk sc" has to match a
            // reported "Noto Serif CJK SC".
            if (families.contains(face, Qt::CaseInsensitive)) {
                // The requested name goes in, not the face; one installed face is enough.
                context.AddFaceName(family);
                break;
            }
        }
    }
    names = context.m_names;
    return int(names.size());
}

QString FindInstalledFont(const QString& family)
{
    QStringList names;
    GetInstalledFontNames(names);
    for (const QString& name : names) {
        // Every name begins with the empty text, so an empty family returns the first name of the
        // list.
        if (name.startsWith(family, Qt::CaseSensitive))
            return name;
    }
    return QString();
}
