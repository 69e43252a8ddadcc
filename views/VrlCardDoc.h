#pragma once

#include "documents/VrlDoc.h"
#include "views/VrlCard.h"
#include "views/VrlPrint.h"

#include <QList>
#include <QString>

class CQoArchive;
class CQoPdfDoc;
class CVrlCardFrmView;
class QWidget;

// A document that shows one printed card: the bills and the annual account-book printing build
// its cells from their data and define the variables their texts use. The cells keep their
// variables; drawing puts the values into copies.
class CVrlCardDoc : public CVrlDoc {
    Q_OBJECT
public:
    CVrlCardDoc();
    ~CVrlCardDoc() override;

    // A new card's paper and margins, then the base.
    void InitDocument() override;
    // The card is edited only in a form view over it: without one it is read-only.
    int IsReadOnly() override;
    // The check before saving, of the document's own data: 0 when nothing is wrong, else the
    // reason in text. The bills check their fields here; the base has nothing to check. Saving
    // is SaveData, which the bills replace in the same way: the form's controls write into the
    // document as they change, so the document saves with or without a view.
    virtual int CheckBeforeSave(QString& text);

    virtual QString GetCardTitle(QString& text, int variant);
    // The title band's height in cell units.
    virtual int GetTitleHeight(int variant);
    // The card as one PDF page; the entry counts the page.
    virtual int DrawPdfPage(CQoArchive& entry, CQoPdfDoc& pdf);

    // The card's settings kind: the template flag × 10 + the variant.
    int CardKind() const { return m_request.flag * 10 + variant; }
    // Copies of the title cell and cells with every variable of the document replaced by its
    // value (in list order, every occurrence).
    void SubstituteVariables(CVrlCell& title, QList<CVrlCell>& cells) const;
    // The first cell whose text is exactly the text; -1 when none.
    int FindCell(const QString& text) const;
    CVrlCardFrmView* FormView() const;

    // Writes the card into a new PDF file at path; false after the writer's message.
    bool ExportPdf(const QString& path);
    // Save As: a PDF file (the only type a card writes), logged once the file is in place.
    bool SaveCardAs(QWidget* parent);

    int variant = 0;
    CVrlCard card;
    CVrlCell titleCell;
    QList<CVrlCell> cells;
};

// A card printed without a view: the caller fills the card, the title cell, the cells and the
// overlay flag and calls Print.
class CVrlCardPrint : public CVrlPrint {
public:
    // The right to print documents (which the driver's other jobs check too), the page from the
    // card's paper and the printer dialog.
    bool OnPreparePrinting(QoPrintInfo& info) override;
    void OnPrint(QPainter& painter, QoPrintInfo& info) override;
    virtual Qt::PenStyle GetPenStyle() { return Qt::SolidLine; }

    bool overlay = false;
    CVrlCard card;
    CVrlCell titleCell;
    QList<CVrlCell> cells;
};

// Draws the card on a print page: the device of a printed card (pen a quarter millimetre wide).
void PrintCardPage(QPainter& painter, const CVrlCard& card, const CVrlCell& title, const QList<CVrlCell>& cells,
                   bool overlay, Qt::PenStyle pen);
