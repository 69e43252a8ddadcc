#pragma once

#include <QString>

// One function-tree item of a module, and the request a document opened for it receives.
struct CQoOpenRequest {
    int number = 0;          // nForm of the document's template
    int spare = 0;           // the table document keeps its template's packed flags here
    QString caption;         // the item's text: the document's title and its name in messages
    QString title;           // the template's title (the stored one once templates are merged)
    int noNew = 0;           // the item cannot make a new document
    QString rightCode;       // two digits of the module, two of the right; empty: none needed
    int icon = 0;            // image id; 0 for a folder
    int rightGranted = 1;
    int captionFromTemplate = 0; // the item shows the stored template's title as its text
    int module = 0;
    int key = 0;             // the key of its document template, or a folder's key
    int flag = 0;            // nFlag of the document's templates
    int copiesAllowed = 0;
    int visible = 1;
    int available = 1;       // 0: what the item opens is not part of this program yet
    int documentItem = 1;    // opens a document; otherwise it runs a module function
    int parentKey = 0;       // 0 for a top item of the module

    // The copy a document keeps: everything but the spare field.
    CQoOpenRequest ForDocument() const
    {
        CQoOpenRequest copy = *this;
        copy.spare = 0;
        return copy;
    }
};
