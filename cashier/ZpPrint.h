#pragma once

#include "views/QoPrint.h"

// The bank forms of one bill kind (cheques, receipt and payment documents, deposit, remittance
// and payment-in slips): the template list of the kind and the default fields of each template.
// A template's key is 8000 + 100 × kind + b, b being the bank code for kinds 1, 3, 4 and 5, the
// sub-kind for kind 2 and 0 for kind 6.
class CZpPrint : public CQoPrint {
public:
    // list -1 serves the layout editor, which chooses the template itself.
    CZpPrint(CQodbs* db, int kind, int list = -1) : CQoPrint(db, list), m_kind(kind) {}

    static int TemplateKey(int kind, int b) { return 8000 + 100 * kind + b; }

    // The kind's templates: one per bank of XmBank in code order, one per sub-kind of receipt and
    // payment documents, one for payment-in slips.
    int GetDefaultPages(QStringList& lists, QStringList& names, QStringList& numbers) override;
    // The variable list of the key's kind (offered for placing), then the default layout. The
    // kind becomes the key's.
    int GetDefaultFields(int list, QStringList& names, QStringList& contents, QStringList& numbers) override;
    // The kind's operation right and log task: 50 + 2 × kind.
    int GetLogType() override { return 2; }
    QString GetKindCode(QString& code) override;
    int GetLogTask() override { return 50 + 2 * m_kind; }

    int Kind() const { return m_kind; }

private:
    int m_kind;
};

// The print variable of a cash deposit slip's notes of one face value (in fen): "#" + letter +
// the face value as "%df" below 10 fen, "%dj" in jiao below 1 yuan, "%dy" in yuan; the letter s
// gives the count, e the money with decimals, n the money as digits, q the digits without fen
// and jiao. 100 yuan and "s" give "#s100y".
QString CashNoteVariable(QChar letter, int faceValue);
