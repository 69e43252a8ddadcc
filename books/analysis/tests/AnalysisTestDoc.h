#pragma once

#include "books/analysis/CkRptDoc.h"

// An analysis document of March 2023 made as its template makes it: module 1, the key and the
// form number of its request, keyed by the account with empty rows left out.
template <typename Base>
class AnalysisTestDoc : public Base {
public:
    AnalysisTestDoc(CQodbs* db, int key, int kind = 0)
    {
        this->SetDb(db);
        this->SetModuleNumber(1);
        this->SetDocKey(key);
        CQoOpenRequest request;
        request.key = key;
        request.flag = key;
        request.number = kind;
        this->SetRequest(request);
        QStringList& c = this->Conditions();
        c = QStringList(CCkRptDoc::kConditionCount, QString());
        c[2] = QStringLiteral("202303");
        c[6] = QStringLiteral("1");
        c[43] = QStringLiteral("15");
    }
    void load()
    {
        this->InitDefaults();
        this->BeforeLoad();
        this->LoadData();
        this->FillBody(1);
    }
    // The shown cell of the row by column caption.
    QString cell(int row, const QString& caption) const
    {
        const int p = int(captions().indexOf(caption));
        return p < 0 ? QStringLiteral("<no column>") : this->Rows().at(row).value(p);
    }
    // The cell of the row whose code at row key 0 is code.
    QString cell(const QString& code, const QString& caption) const
    {
        for (int row = 0; row < this->RowCount(); ++row)
            if (this->Rows().at(row).value(this->ShownCount()) == code)
                return cell(row, caption);
        return QStringLiteral("<no row>");
    }
    QString total(const QString& caption)
    {
        QStringList totals;
        this->BuildTotalsRow(0, -1, totals);
        const int p = int(captions().indexOf(caption));
        return p < 0 ? QStringLiteral("<no column>") : totals.value(p);
    }
    // The codes at row key 0 of the body rows (an empty table keeps one blank row, left out).
    QStringList codes() const
    {
        QStringList out;
        for (const QStringList& r : this->Rows())
            if (!r.value(this->ShownCount()).isEmpty())
                out << r.value(this->ShownCount());
        return out;
    }
    // The captions of the shown columns.
    QStringList captions() const
    {
        QStringList out;
        for (int p = 0; p < this->ShownCount(); ++p)
            out << this->Template().columns.at(this->ColumnMap().at(p)).GetName();
        return out;
    }
};
