#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <array>

class QComboBox;

// Paper sizes of the printers, the paper-size box of the page set-up dialogs and the check of a
// paper before printing. Sizes and margins are integers in tenths of a millimetre (A4 is
// 2100 × 2970).

// A paper a printer offers. Id 256 stands for a size the printer takes whatever it is.
struct QoPaperForm {
    QString name;
    int id = 0;
    int width = 0;
    int length = 0;
    // The page size to give the printer; invalid for a size made from width and length.
    QPageSize pageSize;
};

constexpr int kQoUserPaperId = 256;
// The id under which the program's own custom paper is listed.
constexpr int kQoCustomFormId = 0x7000;
// The name of the program's custom paper, kept per printer in the settings.
QString QoCustomFormName();

// What a printer gives on a paper: physical size, printable size and the unprintable margins in
// tenths of a millimetre, and its resolution in dots per inch.
struct QoPrinterMetrics {
    int physicalWidth = 0;
    int physicalHeight = 0;
    int printableWidth = 0;
    int printableHeight = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int dpiX = 0;
    int dpiY = 0;
};

// The printers as the paper functions see them. The system's asks Qt print support (CUPS); tests
// install one of their own.
class CQoPrinterDriver {
public:
    virtual ~CQoPrinterDriver() = default;
    // The default printer's name; empty when there is none.
    virtual QString DefaultPrinter() = 0;
    virtual bool HasPrinter(const QString& name) = 0;
    // The printer's papers in the driver's order.
    virtual QList<QoPaperForm> PaperSizes(const QString& printer) = 0;
    // Sets the printer to the paper and orientation and measures the page it gives; false when
    // the printer cannot be set up.
    virtual bool Measure(const QString& printer, const QoPaperForm& paper, bool landscape, QoPrinterMetrics& out) = 0;
};

// The installed driver, or the system's.
CQoPrinterDriver* QoPrinterDriver();
// Installs a driver (none: the system's again) and returns the one it replaces.
CQoPrinterDriver* SetQoPrinterDriver(CQoPrinterDriver* driver);

// The print request of the check: in, paper width and length (or -1), margins left, top, right,
// bottom (or -1) at 0, 1, 4 to 7 and the orientation at 8 (nonzero landscape); out, the physical
// size, the printable size, the unprintable margins and the dots per inch horizontally and
// vertically, in that order.
using QoPrintRequest = std::array<int, 10>;

// Tenths of a millimetre as a plain number of millimetres: up to six decimals, no trailing zeros.
QString PlainMillimetres(int tenths);
// "%s x %s" of the size in millimetres, as plain numbers.
QString PaperSizeText(int width, int length);
// Fills the box with the default printer's papers and selects the size (or shows it with
// " 自定义" when no paper has it).
void FillPaperSizeCombo(QComboBox* combo, int width, int length);
// Reads a size text: the two leading numbers, in tenths of a millimetre; a paper name or the
// " 自定义" after them is ignored.
void ReadPaperSizeText(const QString& text, int& width, int& length);
// Reads the box's size and tests it against the minimum (50 mm) and the margins (left, top,
// right, bottom; none: not tested). 1 when accepted; 0 after a message with the focus put back
// into the box.
int ParsePaperSizeText(QComboBox* combo, int& width, int& length, const int* margins, bool checkMinimum);

// The printer's papers: the driver's, then the program's custom paper when one is kept for it.
int ListPaperForms(const QString& printer, QList<QoPaperForm>& forms);
// Shows the printer's papers in a message; their number.
int ShowPrinterForms(const QString& printer);
// 1 when the printer has, or was given, a paper of the size (less than 1 mm off either way);
// the paper found.
int EnsurePaperForm(const QString& printer, int width, int length, QoPaperForm& found);
// Keeps the program's custom paper of the size for the printer (nothing is installed on the
// printer itself); nonzero on success.
int AddCustomForm(const QString& printer, int width, int length);
// Sets the printer to the paper and orientation and writes the measures into the request.
int MeasurePrinter(const QString& printer, const QoPaperForm& paper, int orientation, QoPrintRequest& request);
// The check before printing: the printer must take the paper (in either orientation) and every
// requested margin must exceed the unprintable one. 1 with the request measured and, when asked
// for, the page layout to print with; 0 after a message.
int CheckPrinterPaper(const QString& printer, QoPrintRequest& request, QPageLayout* layout = nullptr);

// Makes the application's paper check and default printer those of the driver. The extra
// pointer of the application's check, when given, is a QoPrintRequest that receives the measures.
void InstallPaperChecks();
