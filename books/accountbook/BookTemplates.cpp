/*
 * Ties the account book keys 104 and 105 to one document and view pair, so the two books differ
 * here only in the key given to the template. InstallAccountBooks registers a maker for each key,
 * and the two open functions ask for a document by the same key and pass the conditions on
 * unchanged.
 */
#include "books/accountbook/BookTemplates.h"

#include "accounts/CwDataType.h"
#include "books/accountbook/CwBookDoc.h"
#include "books/accountbook/CwBookView.h"
#include "books/accountbook/CwDayBookDoc.h"
#include "documents/DocTemplate.h"

namespace {

CQoDocTemplate* makeTemplate(int key)
{
    return new CQoDocTemplate([]() -> CVrlDoc* { return new CCwBookDoc; }, nullptr,
                              [](CVrlDoc* doc) -> QWidget* {
                                  // Any document other than a CCwBookDoc gives null here, and the
                                  // template then gets no view.
                                  auto* book = dynamic_cast<CCwBookDoc*>(doc);
                                  return book ? new CCwBookView(book) : nullptr;
                              },
                              key, 1);
}

} // namespace

CQoDocTemplate* MakeStandardBookTemplate()
{
    return makeTemplate(104);
}

CQoDocTemplate* MakeActiveBookTemplate()
{
    return makeTemplate(105);
}

CVrlDoc* OpenStandardBook(const QStringList& conditions)
{
    return OpenDocumentForKey(104, QStringLiteral("标准账簿"), conditions);
}

CVrlDoc* OpenActiveBook(const QStringList& conditions)
{
    return OpenDocumentForKey(105, QStringLiteral("活动账簿"), conditions);
}

void InstallAccountBooks()
{
    SetAccountingTemplateMaker(104, [](int) { return MakeStandardBookTemplate(); });
    SetAccountingTemplateMaker(105, [](int) { return MakeActiveBookTemplate(); });
    SetAccountingTemplateMaker(CCwDayBookDoc::kTemplateKey, [](int) { return MakeDayBookTemplate(); });
}
