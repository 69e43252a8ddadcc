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
    // The captions of the shown columns.
    QStringList captions() const
    {
        QStringList out;
        for (int p = 0; p < this->ShownCount(); ++p)
            out << this->Template().columns.at(this->ColumnMap().at(p)).GetName();
        return out;
    }
};
