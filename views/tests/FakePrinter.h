#pragma once

#include "views/PaperSizes.h"

#include "foundation/util/QoRegKey.h"
#include "controls/app/KelApp.h"

// One printer, "测试打印机", with A4, Letter and A5, no sizes of its own choosing, unprintable
// margins of 4.2 mm on every side and 600 dots per inch. Installed for the life of the object;
// the custom paper kept for it is forgotten at both ends.
class CFakePrinterDriver : public CQoPrinterDriver {
public:
    CFakePrinterDriver()
    {
        forgetCustomPaper();
        m_previous = SetQoPrinterDriver(this);
    }
    ~CFakePrinterDriver() override
    {
        SetQoPrinterDriver(m_previous);
        forgetCustomPaper();
    }

    static QString Name() { return QStringLiteral("测试打印机"); }

    QString DefaultPrinter() override { return present ? Name() : QString(); }
    bool HasPrinter(const QString& name) override { return present && name == Name(); }
    QList<QoPaperForm> PaperSizes(const QString& printer) override
    {
        if (!HasPrinter(printer))
            return {};
        QList<QoPaperForm> forms{{QStringLiteral("A4"), 10, 2100, 2970, QPageSize(QPageSize::A4)},
                                 {QStringLiteral("Letter"), 3, 2159, 2794, QPageSize(QPageSize::Letter)},
                                 {QStringLiteral("A5"), 12, 1480, 2100, QPageSize(QPageSize::A5)}};
        if (anySize)
            forms << QoPaperForm{QStringLiteral("自定义尺寸"), kQoUserPaperId, 0, 0, QPageSize()};
        return forms;
    }
    bool Measure(const QString& printer, const QoPaperForm& paper, bool landscape, QoPrinterMetrics& out) override
    {
        if (!HasPrinter(printer))
            return false;
        ++measured;
        lastPaper = paper;
        int w = paper.width;
        int h = paper.length;
        // Without sizes of its own choosing the printer falls back to A4.
        if (paper.id == kQoUserPaperId && !anySize) {
            w = 2100;
            h = 2970;
        }
        if (landscape)
            std::swap(w, h);
        out = QoPrinterMetrics{w, h, w - 2 * margin, h - 2 * margin, margin, margin, margin, margin, 600, 600};
        return true;
    }

    bool present = true;
    bool anySize = false;
    int margin = 42;
    int measured = 0;
    QoPaperForm lastPaper;

private:
    static void forgetCustomPaper()
    {
        CQoRegKey().DeleteKeyTree(QoRegRoot::CurrentUser, GetKelApp()->GetRegistryPath() + QStringLiteral("\\PaperForms"));
    }
    CQoPrinterDriver* m_previous = nullptr;
};
