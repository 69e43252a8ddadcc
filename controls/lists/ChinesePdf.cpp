/*
 * Starts a libharu document and prepares it for Chinese text before handing it to the caller.
 */
#include "controls/lists/ChinesePdf.h"

#include "foundation/util/MessageSink.h"

namespace {

void ignorePdfError(HPDF_STATUS, HPDF_STATUS, void*) { }

} // namespace

HPDF_Doc NewChinesePdf()
{
    HPDF_Doc pdf = HPDF_New(ignorePdfError, nullptr);
    if (!pdf) {
        QoShowMessage(QStringLiteral("创建pdf失败！"), QoMsgKind::Error);
        return nullptr;
    }
    // Fonts and encodings must be registered before HPDF_GetFont can find them by name.
    HPDF_UseCNSFonts(pdf);
    HPDF_UseCNTFonts(pdf);
    HPDF_UseCNSEncodings(pdf);
    HPDF_UseCNTEncodings(pdf);
    return pdf;
}
