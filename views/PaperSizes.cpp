/*
 * Finds the papers a printer can take, turns their sizes into text and back, and checks that a
 * requested paper with its margins can be printed. Printer queries go through the driver that
 * QoPrinterDriver() returns, one pointer shared by the whole program. CheckPrinterPaper joins the
 * parts: EnsurePaperForm looks the size up, MeasurePrinter measures the page the printer gives,
 * and the two are compared before a layout is built. One custom size per printer lives in the
 * user's settings, written by AddCustomForm and read back by ListPaperForms.
 */
#include "views/PaperSizes.h"

#include "controls/app/KelApp.h"
#include "controls/app/PrintHooks.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/QoRegKey.h"

#include <QComboBox>
#include <QMarginsF>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// The system's printers through Qt print support.
class CSystemPrinterDriver : public CQoPrinterDriver {
public:
    QString DefaultPrinter() override { return QPrinterInfo::defaultPrinterName(); }

    bool HasPrinter(const QString& name) override
    {
        return !name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name);
    }

    // An unknown printer gives an empty list. Sides are rounded to whole tenths, so 215.9 mm
    // becomes 2159. The order matters, because findForm takes the first paper that matches.
    QList<QoPaperForm> PaperSizes(const QString& printer) override
    {
        QList<QoPaperForm> forms;
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (info.isNull())
            return forms;
        const QList<QPageSize> sizes = info.supportedPageSizes();
        // The index keeps the ids of custom sizes apart: a custom size at index 2 gets 1002, while
        // A4, whose Qt id is 0, gets 1.
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QPageSize& size = sizes[i];
            const QSizeF mm = size.size(QPageSize::Millimeter);
            QoPaperForm form;
            form.name = size.name().left(64);
            // Ids below 256 are the standard sizes; the printer's own named sizes come after.
            form.id = size.id() == QPageSize::Custom ? 1000 + int(i) : int(size.id()) + 1;
            form.width = int(std::lround(mm.width() * 10));
            form.length = int(std::lround(mm.height() * 10));
            form.pageSize = size;
            forms << form;
        }
        // This entry has no sides and matches() accepts it for any size, so it has to follow the
        // real papers or it would be chosen before them.
        if (info.supportsCustomPageSizes())
            forms << QoPaperForm{QStringLiteral("自定义尺寸"), kQoUserPaperId, 0, 0, QPageSize()};
        return forms;
    }

    // The page is measured after the orientation is applied, so A4 in landscape comes back as
    // about 2970 by 2100. Nothing is written to the result when the printer cannot be opened.
    bool Measure(const QString& printer, const QoPaperForm& paper, bool landscape, QoPrinterMetrics& out) override
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (info.isNull())
            return false;
        QPrinter device(info, QPrinter::HighResolution);
        if (!device.isValid())
            return false;
        // Papers built from numbers alone have no valid page size and are made here from their
        // tenths; ExactMatch keeps Qt from replacing them with a standard size that is merely
        // close.
        const QPageSize size = paper.pageSize.isValid()
                                   ? paper.pageSize
                                   : QPageSize(QSizeF(paper.width / 10.0, paper.length / 10.0), QPageSize::Millimeter,
                                               QString(), QPageSize::ExactMatch);
        device.setPageSize(size);
        device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPageLayout layout = device.pageLayout();
        // minimumMargins() answers in the layout's own units, unlike fullRect(), which is told the
        // unit, so the layout must be switched to millimetres first.
        layout.setUnits(QPageLayout::Millimeter);
        const QRectF full = layout.fullRect(QPageLayout::Millimeter);
        const QMarginsF minimum = layout.minimumMargins();
        // Rounds down, but the small addition saves values that floating point leaves just under a
        // whole tenth: 209.99999999 mm gives 2100 instead of 2099, while 4.23 mm still gives 42.
        const auto tenths = [](double mm) { return int(std::floor(mm * 10 + 1e-6)); };
        out.physicalWidth = tenths(full.width());
        out.physicalHeight = tenths(full.height());
        out.left = tenths(minimum.left());
        out.top = tenths(minimum.top());
        out.right = tenths(minimum.right());
        out.bottom = tenths(minimum.bottom());
        out.printableWidth = qMax(0, out.physicalWidth - out.left - out.right);
        out.printableHeight = qMax(0, out.physicalHeight - out.top - out.bottom);
        out.dpiX = device.resolution();
        out.dpiY = device.resolution();
        return true;
    }
};

// Returns a reference to the pointer so that SetQoPrinterDriver can exchange it in place. Null
// means that the system driver is in use.
CQoPrinterDriver*& installedDriver()
{
    static CQoPrinterDriver* driver = nullptr;
    return driver;
}

// The leading number of the text (a sign, digits, at most one point) times ten, rounded halves
// away from zero; the characters it took.
int leadingTenths(const QString& text, int& taken)
{
    // For "210.5 x 297" five characters are taken and the result is 2105. Without a leading number
    // nothing is taken and the result is 0; a lone sign is taken but also gives 0. Only ASCII
    // digits count, and a second point ends the number.
    int i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool point = false;
    while (i < text.size() && ((text[i].isDigit() && text[i].unicode() < 128) || (!point && text[i] == u'.'))) {
        point = point || text[i] == u'.';
        ++i;
    }
    taken = i;
    bool ok = false;
    const double value = text.left(i).toDouble(&ok);
    if (!ok)
        return 0;
    return int(std::round(value * 10));
}

QString customFormKey()
{
    return GetKelApp()->GetRegistryPath() + QStringLiteral("\\PaperForms");
}

// The tolerance is strict: 2109 matches 2100, 2110 does not. The sides are not swapped here, so
// width and length must be given for the upright paper, as the forms list them.
bool matches(const QoPaperForm& form, int width, int length)
{
    return form.id == kQoUserPaperId || (qAbs(form.width - width) < 10 && qAbs(form.length - length) < 10);
}

// The first match in list order wins, and the output stays untouched when there is none. A match
// on the "any size" entry returns the form as listed, without the requested sides.
bool findForm(const QString& printer, int width, int length, QoPaperForm& found)
{
    QList<QoPaperForm> forms;
    ListPaperForms(printer, forms);
    for (const QoPaperForm& form : std::as_const(forms)) {
        if (matches(form, width, length)) {
            found = form;
            return true;
        }
    }
    return false;
}

// Only the physical size, at 0 and 1, is compared. Either order of the sides is accepted because a
// landscape page is measured turned: 2970 by 2100 fits a request for 2100 by 2970.
bool fits(const QoPrintRequest& measured, int width, int length)
{
    const auto near = [](int a, int b) { return qAbs(a - b) < 10; };
    return (near(measured[0], width) && near(measured[1], length))
           || (near(measured[0], length) && near(measured[1], width));
}

// The printer's own page size is preferred to one rebuilt from numbers. Only the program's custom
// paper carries its name into the new size.
QPageSize pageSizeOf(const QoPaperForm& form, int width, int length)
{
    if (form.pageSize.isValid())
        return form.pageSize;
    const QString name = form.id == kQoCustomFormId ? form.name : QString();
    return QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter, name, QPageSize::ExactMatch);
}

} // namespace

// The fixed six decimals guarantee a point in the text, so stripping zeros stops there and cannot
// eat the zeros of a whole number: 2100 goes from "210.000000" to "210." to "210", and 2105 ends
// as "210.5".
QString PlainMillimetres(int tenths)
{
    QString text = QString::number(tenths / 10.0, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString QoCustomFormName()
{
    return QStringLiteral("澜启星自定义纸");
}

CQoPrinterDriver* QoPrinterDriver()
{
    static CSystemPrinterDriver system;
    return installedDriver() ? installedDriver() : &system;
}

// The replaced driver is handed back, not deleted, so a caller can restore it later. A null result
// means the system driver was in use, and passing that null back restores it.
CQoPrinterDriver* SetQoPrinterDriver(CQoPrinterDriver* driver)
{
    return std::exchange(installedDriver(), driver);
}

QString PaperSizeText(int width, int length)
{
    return QStringLiteral("%1 x %2").arg(PlainMillimetres(width), PlainMillimetres(length));
}

void FillPaperSizeCombo(QComboBox* combo, int width, int length)
{
    if (!combo)
        return;
    // The box must be editable before the end of the function, since setEditText has no effect on
    // a box that is not.
    combo->setEditable(true);
    combo->clear();
    const QString printer = QoPrinterDriver()->DefaultPrinter();
    if (!printer.isEmpty()) {
        QList<QoPaperForm> forms;
        ListPaperForms(printer, forms);
        for (const QoPaperForm& form : std::as_const(forms)) {
            // The entry that takes any size has no size to choose.
            if (form.width <= 0 || form.length <= 0)
                continue;
            combo->addItem(QStringLiteral("%1 %2").arg(PaperSizeText(form.width, form.length), form.name));
        }
    }
    const QString wanted = PaperSizeText(width, length);
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).startsWith(wanted)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // The selection is cleared before the text is set, because changing the index also changes the
    // edit text and would wipe out the wanted size.
    combo->setCurrentIndex(-1);
    combo->setEditText(wanted + QStringLiteral(" 自定义"));
}

// The width must stand at the very start of the text. For "210 x 297 A4" the first call yields
// 2100, the loop drops " x ", and the second yields 2970. The loop stops only at a digit, so a
// sign before the length is dropped too.
void ReadPaperSizeText(const QString& text, int& width, int& length)
{
    QString rest = text.trimmed();
    int taken = 0;
    width = leadingTenths(rest, taken);
    rest = rest.mid(taken);
    while (!rest.isEmpty() && !(rest[0] >= u'0' && rest[0] <= u'9'))
        rest.remove(0, 1);
    length = leadingTenths(rest, taken);
}

// Width and length are written even when the size is refused. Only the first failing test is
// reported. A margin sum equal to the side passes: with 300 left and 300 right, a width of 600 is
// accepted and 599 is refused.
int ParsePaperSizeText(QComboBox* combo, int& width, int& length, const int* margins, bool checkMinimum)
{
    ReadPaperSizeText(combo ? combo->currentText() : QString(), width, length);
    QString message;
    if (checkMinimum && (width < 500 || length < 500))
        message = QStringLiteral("纸张太小！");
    else if (margins && width < margins[0] + margins[2])
        message = QStringLiteral("纸张宽度无法与纸边距匹配！");
    else if (margins && length < margins[1] + margins[3])
        message = QStringLiteral("纸张长度无法与纸边距匹配！");
    if (message.isEmpty())
        return 1;
    QoShowMessage(message, QoMsgKind::Error);
    if (combo)
        combo->setFocus();
    return 0;
}

// The stored value has the form "width,length". Text that does not split into two positive
// integers is ignored, so an empty value adds nothing. The custom paper is appended last, so
// findForm reaches it only after the driver's papers, including an "any size" entry, have failed
// to match.
int ListPaperForms(const QString& printer, QList<QoPaperForm>& forms)
{
    forms = QoPrinterDriver()->PaperSizes(printer);
    QString kept;
    CQoRegKey().ReadString(QoRegRoot::CurrentUser, customFormKey(), printer, kept);
    const QStringList parts = kept.split(u',');
    if (parts.size() == 2) {
        const int width = parts[0].toInt();
        const int length = parts[1].toInt();
        if (width > 0 && length > 0) {
            QoPaperForm form{QoCustomFormName(), kQoCustomFormId, width, length, QPageSize()};
            form.pageSize = pageSizeOf(form, width, length);
            forms << form;
        }
    }
    return int(forms.size());
}

// An "any size" entry shows up as 0.0×0.0, since it is listed without sides.
int ShowPrinterForms(const QString& printer)
{
    QList<QoPaperForm> forms;
    const int n = ListPaperForms(printer, forms);
    QString text = QStringLiteral("宽×长(mm)\t名称\n");
    for (const QoPaperForm& form : std::as_const(forms))
        text += QStringLiteral("%1×%2\t%3\n")
                    .arg(form.width / 10.0, 0, 'f', 1)
                    .arg(form.length / 10.0, 0, 'f', 1)
                    .arg(form.name);
    QoShowMessage(text, QoMsgKind::Info);
    return n;
}

// The printer's name is the value name in the settings, so a new size replaces the one kept for
// that printer before.
int AddCustomForm(const QString& printer, int width, int length)
{
    if (!QoPrinterDriver()->HasPrinter(printer)) {
        QoShowMessage(QStringLiteral("打开打印机“%1”失败！").arg(printer), QoMsgKind::Error);
        return 0;
    }
    // The size is the program's own: it lives in the settings and goes with each print job, so the
    // printer's installed papers are never changed.
    if (!CQoRegKey().WriteString(QoRegRoot::CurrentUser, customFormKey(), printer,
                                 QStringLiteral("%1,%2").arg(width).arg(length))) {
        QoShowMessage(QStringLiteral("设置纸张格式失败！"), QoMsgKind::Error);
        return 0;
    }
    return 1;
}

// The second search reads the size back from the settings, so success means that it is really
// listed and not just written. A message is shown on each way to 0.
int EnsurePaperForm(const QString& printer, int width, int length, QoPaperForm& found)
{
    if (findForm(printer, width, length, found))
        return 1;
    if (!AddCustomForm(printer, width, length))
        return 0;
    if (findForm(printer, width, length, found))
        return 1;
    QoShowMessage(QStringLiteral("该打印机不支持这种规格的纸张！"), QoMsgKind::Error);
    return 0;
}

// The whole request is replaced, including the margins and the orientation that came in; slot 8
// then holds the horizontal resolution. Callers must copy what they still need beforehand. On
// failure the request is left as it was.
int MeasurePrinter(const QString& printer, const QoPaperForm& paper, int orientation, QoPrintRequest& request)
{
    QoPrinterMetrics m;
    if (!QoPrinterDriver()->Measure(printer, paper, orientation != 0, m))
        return 0;
    request = {m.physicalWidth, m.physicalHeight, m.printableWidth, m.printableHeight, m.left, m.top,
               m.right,         m.bottom,         m.dpiX,           m.dpiY};
    return 1;
}

int CheckPrinterPaper(const QString& printer, QoPrintRequest& request, QPageLayout* layout)
{
    CQoPrinterDriver* driver = QoPrinterDriver();
    if (!driver->HasPrinter(printer)) {
        QoShowMessage(QStringLiteral("测试打印机“%1”失败！").arg(printer), QoMsgKind::Error);
        return 0;
    }
    // The inputs are copied now because MeasurePrinter overwrites their slots on each pass.
    const int orientation = request[8];
    const int width = request[0];
    const int length = request[1];
    const int margins[4] = {request[4], request[5], request[6], request[7]};
    // Both sides at -1 ask for the list of papers instead of a check, and the result is 0 as no
    // paper was accepted.
    if (width == -1 && length == -1) {
        ShowPrinterForms(printer);
        return 0;
    }
    QoPaperForm paper;
    if (!EnsurePaperForm(printer, width, length, paper))
        return 0;
    // The printer's "any size" entry is listed without a size: it takes the one asked for.
    if (paper.id == kQoUserPaperId) {
        paper.width = width;
        paper.length = length;
    }
    // Two passes at most. If the page measured for a listed paper has other sides than requested,
    // the second pass offers the bare size instead; a paper already offered as "any size" gets no
    // second try.
    for (int pass = 0;; ++pass) {
        if (!MeasurePrinter(printer, paper, orientation, request)) {
            QoShowMessage(QStringLiteral("测试打印机“%1”失败！").arg(printer), QoMsgKind::Error);
            return 0;
        }
        if (fits(request, width, length))
            break;
        if (paper.id == kQoUserPaperId || pass > 0) {
            QoShowMessage(QStringLiteral("打印机不支持这种规格的纸张！"), QoMsgKind::Error);
            return 0;
        }
        paper = QoPaperForm{QString(), kQoUserPaperId, width, length, QPageSize()};
    }
    // Margins are skipped only when all four are -1. A single -1 is compared like any other value
    // and is refused unless the printer reports less.
    if (!(margins[0] == -1 && margins[1] == -1 && margins[2] == -1 && margins[3] == -1)) {
        const QString sides[4] = {QStringLiteral("左"), QStringLiteral("上"), QStringLiteral("右"), QStringLiteral("下")};
        for (int i = 0; i < 4; ++i) {
            // Equality is refused as well: with 42 unprintable tenths on the left, a requested
            // margin of 42 fails and 43 passes.
            if (request[4 + i] >= margins[i]) {
                QoShowMessage(QStringLiteral("%1边距太小！").arg(sides[i]), QoMsgKind::Error);
                return 0;
            }
        }
    }
    if (layout) {
        const QPageSize size = pageSizeOf(paper, width, length);
        // Margins of -1 become 0 here, as a layout needs real values.
        const QMarginsF mm(qMax(0, margins[0]) / 10.0, qMax(0, margins[1]) / 10.0, qMax(0, margins[2]) / 10.0,
                           qMax(0, margins[3]) / 10.0);
        *layout = QPageLayout(size, orientation ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                              QPageLayout::Millimeter);
        // When the page cannot hold the margins, setMargins refuses them and the layout is given
        // none.
        if (!layout->setMargins(mm))
            layout->setMargins(QMarginsF());
    }
    return 1;
}

void InstallPaperChecks()
{
    QoPrintHooks hooks;
    hooks.defaultPrinter = [] { return QoPrinterDriver()->DefaultPrinter(); };
    // Arranges the record in the order CheckPrinterPaper reads: sides at 0 and 1, margins at 4 to
    // 7, orientation at 8. The zeros are placeholders that the measuring fills. A refused paper
    // gives no layout and leaves the extra request unwritten.
    hooks.checkPaper = [](const QoPaperRecord& paper, const QString& printer, void* extra) -> std::optional<QPageLayout> {
        QoPrintRequest request{paper.width, paper.height, 0, 0, paper.left, paper.top, paper.right, paper.bottom,
                               paper.landscape ? 1 : 0, 0};
        QPageLayout layout;
        if (!CheckPrinterPaper(printer, request, &layout))
            return std::nullopt;
        if (extra)
            *static_cast<QoPrintRequest*>(extra) = request;
        return layout;
    };
    SetQoPrintHooks(std::move(hooks));
}
