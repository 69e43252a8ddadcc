/*
 * Lets the operator maintain the voucher classes through a list dialog and an edit dialog for one
 * class. The list reads its rows from the database on each reload and opens the edit dialog for
 * adding and modifying; the edit dialog moves values between its fields and a class record, checks
 * them and saves through the record's own transactions. When the list dialog is closed it compares
 * the number of classes with the number at opening, and resets the stored page layouts if voucher
 * numbers have gained or lost their letters. Database errors are held back during a save and shown
 * once afterwards.
 */
#include "accounts/CCerClsDlg.h"

#include "accounts/CCwPrjDlg.h"
#include "accounts/ListDlgButtons.h"
#include "accounts/CQoPrj.h"
#include "codetables/CQodw.h"
#include "codetables/PeriodChecks.h"
#include "controls/app/CommandIds.h"
#include "controls/app/CtrlFonts.h"
#include "controls/app/CtrlIds.h"
#include "controls/app/UiPrompts.h"
#include "controls/dialogs/CQoEdit.h"
#include "controls/dialogs/DlgButtons.h"
#include "foundation/database/QoListServices.h"
#include "foundation/database/QoTransaction.h"
#include "foundation/database/Qodbs.h"
#include "foundation/database/RecordSql.h"
#include "foundation/util/MessageSink.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The rule lists in the order of the dialog's rows, with their labels and picker buttons.
struct RuleRow {
    // Serves both as the column of the class record and as the slot in m_edits, so the order of
    // the rows on screen is free of the order of the columns.
    int column;
    const char* label;
    int editId;
    int buttonId;
};
// Must-have comes before must-not on each side here, the reverse of the column order in the
// record. The labels are UTF-8 bytes and have to be converted with fromUtf8.
const RuleRow kRules[] = {
    {CCerCls::ColDebitMust, "&1.借方必有：", 1094, 1223},  {CCerCls::ColDebitNot, "&2.借方必无：", 1095, 1224},
    {CCerCls::ColCreditMust, "&3.贷方必有：", 1096, 1225}, {CCerCls::ColCreditNot, "&4.贷方必无：", 1097, 1226},
    {CCerCls::ColVoucherMust, "&5.凭证必有：", 1098, 1227}, {CCerCls::ColVoucherNot, "&6.凭证必无：", 1099, 1228},
};

// The list's columns after the letters and the description: per side, must-have then must-not.
const int kListRules[] = {CCerCls::ColDebitMust, CCerCls::ColDebitNot, CCerCls::ColCreditMust,
                          CCerCls::ColCreditNot, CCerCls::ColVoucherMust, CCerCls::ColVoucherNot};

// Blanks inside the text go too, so "A B" becomes "AB". Only these four characters are dropped; a
// full-width space, for one, stays.
QString stripBlanks(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c != u' ' && c != u'\n' && c != u'\t' && c != u'\r')
            out += c;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// One class

CCerClsModifyDlg::CCerClsModifyDlg(CQodbs* db, const QString& letters, bool adding, QWidget* parent)
    : CQoAppDlg(767, nullptr, db, parent)
    , m_oldLetters(letters)
    , m_adding(adding)
{
    // The buddy makes the label's "&" key move the focus to the field, as a label cannot take it
    // itself.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* top = new QGridLayout;
    m_edits[CCerCls::ColLetters] = new CQoEdit(this);
    m_edits[CCerCls::ColName] = new CQoEdit(this);
    SetCtrlId(m_edits[CCerCls::ColLetters], 1092);
    SetCtrlId(m_edits[CCerCls::ColName], 1093);
    top->addWidget(label(QStringLiteral("&Z.类别字："), m_edits[CCerCls::ColLetters]), 0, 0);
    top->addWidget(m_edits[CCerCls::ColLetters], 0, 1);
    top->addWidget(label(QStringLiteral("&C.说  明："), m_edits[CCerCls::ColName]), 1, 0);
    top->addWidget(m_edits[CCerCls::ColName], 1, 1);

    auto* group = new QGroupBox(QStringLiteral("凭证应借、应贷科目限制"), this);
    auto* rules = new QGridLayout(group);
    int row = 0;
    for (const RuleRow& r : kRules) {
        auto* edit = new CQoEdit(group);
        SetCtrlId(edit, r.editId);
        m_edits[r.column] = edit;
        auto* pick = new QPushButton(QStringLiteral("…"), group);
        pick->setFixedWidth(28);
        SetCtrlId(pick, r.buttonId);
        // A copy for the lambda to capture by value, so that each button keeps the column of its
        // own row after the loop has moved on.
        const int column = r.column;
        connect(pick, &QPushButton::clicked, this, [this, column] { PickAccounts(column); });
        auto* l = new QLabel(QString::fromUtf8(r.label), group);
        l->setBuddy(edit);
        rules->addWidget(l, row, 0);
        rules->addWidget(edit, row, 1);
        rules->addWidget(pick, row, 2);
        ++row;
    }
    m_sample = new QLabel(group);
    SetCtrlId(m_sample, 1229);
    m_sample->setFrameShape(QFrame::Box);
    // A label does not normally fill its background, so without this the colour that paintSample
    // puts in the palette would not show.
    m_sample->setAutoFillBackground(true);
    m_sample->setMinimumHeight(20);
    auto* colour = new QPushButton(QStringLiteral("…"), group);
    colour->setFixedWidth(28);
    SetCtrlId(colour, 1230);
    connect(colour, &QPushButton::clicked, this, [this] { OnChooseColor(); });
    // The sample takes no focus: the label's key goes to the button that changes the colour.
    rules->addWidget(label(QStringLiteral("&K.凭证背景色："), colour), row, 0);
    rules->addWidget(m_sample, row, 1);
    rules->addWidget(colour, row, 2);

    auto* buttons = new QHBoxLayout;
    AddOkCancelButtons(buttons, this, QStringLiteral("&S.确认")).ok->setDefault(true);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(group);
    lay->addLayout(buttons);
    resize(430, 420);
}

CQoEdit* CCerClsModifyDlg::Edit(int column) const
{
    // Only columns 0 to 7 have an edit field. The background colour, column 8, is shown by the
    // sample and answers null like any other number out of range.
    return column >= 0 && column < 8 ? m_edits[column] : nullptr;
}

void CCerClsModifyDlg::OnInitDialog()
{
    CQoAppDlg::OnInitDialog();
    setWindowTitle(m_adding ? QStringLiteral("增加凭证类别...") : QStringLiteral("修改凭证类别..."));
    m_edits[CCerCls::ColLetters]->SetInputFormat(QStringLiteral("STRING"), 6);
    m_edits[CCerCls::ColName]->SetInputFormat(QStringLiteral("STRING"), 60);
    // Account codes, ";" between them and the two SQL wildcards.
    for (const RuleRow& r : kRules)
        m_edits[r.column]->SetInputFormat(QStringLiteral("STRING 1234567890;_%"), 255);
    // A new class starts from the column defaults, an existing one is read afresh by its old
    // letters. The fields are filled from the record only after that.
    if (m_adding)
        m_class.InitSchema();
    else
        m_class.LoadByLetters(m_oldLetters, Db(), false);
    toControls();
}

void CCerClsModifyDlg::toControls()
{
    // Overwrites all eight fields from the record. Anything typed since the last fromControls is
    // lost, so handlers that end here call fromControls first.
    for (int c = 0; c < 8; ++c)
        m_edits[c]->setText(m_class.GetStr(c));
    paintSample();
}

void CCerClsModifyDlg::fromControls()
{
    // The colour is not read back, because OnChooseColor writes it to the record directly.
    for (int c = 0; c < 8; ++c)
        m_class.GetStr(c) = m_edits[c]->text();
}

void CCerClsModifyDlg::paintSample()
{
    QPalette palette = m_sample->palette();
    // The colour is stored as a number and has to be converted before Qt can use it. The palette
    // is a copy, which is why it is set on the label again.
    palette.setColor(QPalette::Window, ColorOfColorRef(int(m_class.GetLong(CCerCls::ColBackground))));
    m_sample->setPalette(palette);
    m_sample->update();
}

void CCerClsModifyDlg::PickAccounts(int column)
{
    // Saves what has been typed in all the fields, since an accepted choice refills every one of
    // them from the record.
    fromControls();
    CCwPrjDlg picker(Db(), 3, QoAccountLedger, this, m_class.GetStr(column).trimmed());
    if (picker.exec() == QDialog::Accepted) {
        // The picker's code replaces the whole list of this column and is not appended to it. It
        // is opened with the present list, and cancelling leaves that list as it was.
        m_class.GetStr(column) = picker.Record().GetCode();
        toControls();
    }
    m_edits[column]->setFocus();
}

void CCerClsModifyDlg::OnChooseColor()
{
    // As in PickAccounts, typed text goes to the record before toControls rewrites the fields. A
    // cancelled choice leaves the stored colour unchanged.
    fromControls();
    QColor colour = ColorOfColorRef(int(m_class.GetLong(CCerCls::ColBackground)));
    if (QoChooseColor(this, colour))
        m_class.GetLong(CCerCls::ColBackground) = ColorRefOf(colour);
    toControls();
}

int CCerClsModifyDlg::CheckAndAccept()
{
    fromControls();
    if (m_class.GetStr(CCerCls::ColName).trimmed().isEmpty()) {
        QoShowMessage(QStringLiteral("类别说明不能为空，请重输!"), QoMsgKind::Error);
        m_edits[CCerCls::ColName]->setFocus();
        return 0;
    }
    QString& letters = m_class.GetStr(CCerCls::ColLetters);
    if (letters.isEmpty() || letters.size() > 6) {
        QoShowMessage(QStringLiteral("类别字不能为空，或不能超过%1个字符!").arg(QStringLiteral("6")), QoMsgKind::Error);
        m_edits[CCerCls::ColLetters]->setFocus();
        return 0;
    }
    letters = stripBlanks(letters.toUpper());
    // Splitting and joining again drops empty entries, so ";1001;;1002;" is stored as "1001;1002".
    // The order of the six columns plays no part here.
    for (const int c : kListRules)
        m_class.GetStr(c) = m_class.GetStr(c).split(u';', Qt::SkipEmptyParts).join(u';');
    CQodbs* db = Db();
    // AddClass and ModifyClass run the same check inside their transaction. Running it here first
    // reports a conflict before anything is written and puts the focus among the account rules.
    if (!m_class.ValidateClass(db)) {
        QoShowMessage(db->GetLastError(), QoMsgKind::Error);
        m_edits[CCerCls::ColDebitNot]->setFocus();
        return 0;
    }
    QString notice;
    bool ok = false;
    {
        // The block ends the quiet period before any message is shown below, so a failed save is
        // reported once, by this dialog.
        CQoShowErrors quiet(db, false);
        ok = m_adding ? m_class.AddClass(db, &notice) : m_class.ModifyClass(m_oldLetters, db);
    }
    if (!ok) {
        QoShowMessage(db->GetLastError().isEmpty() ? QStringLiteral("有错误") : db->GetLastError(), QoMsgKind::Error);
        m_edits[CCerCls::ColLetters]->setFocus();
    } else if (!notice.isEmpty()) {
        QoShowMessage(notice, QoMsgKind::Info);
    }
    // Shows the values as they were normalised, with upper-case letters and tidied lists, also
    // after a failed save. The dialog then stays open, because 0 is returned.
    toControls();
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// The list

CCerClsList::CCerClsList(QWidget* parent)
    : CQoListCtrl(parent)
{
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void CCerClsList::BuildContextMenu(QMenu* menu)
{
    for (const int id : {QoCmd::Copy, QoCmd::Cut, QoCmd::Paste}) {
        // The menu comes with the general list commands. A command that is not in it gives null
        // and is passed over.
        if (QAction* a = FindMenuCommand(menu, id))
            menu->removeAction(a);
    }
}

bool CCerClsList::mayChange() const
{
    // Both the module right and the access to the unit are needed; IsCmdAllowed asks this for
    // adding, modifying and deleting.
    return GetQoListServices().CheckModuleRight(1, 14, false) != 0 && CheckUnitAccess(QString(), false);
}

int CCerClsList::IsCmdAllowed(int commandId)
{
    // The list allows several rows to be selected, but modifying, deleting and opening work on one
    // class, so any count other than 1 disables them. Opening does not need the right to change.
    const int selected = int(selectedItems().size());
    switch (commandId) {
    case QoCmd::New: return mayChange() ? 1 : 0;
    case QoCmd::Modify:
    case QoCmd::Delete: return selected == 1 && mayChange() ? 1 : 0;
    case QoCmd::Open: return selected == 1 ? 1 : 0;
    case QoCmd::Copy:
    case QoCmd::Cut:
    case QoCmd::Paste: return 0;
    default: return 1;
    }
}

void CCerClsList::SetupColumns()
{
    QStringList captions{QStringLiteral("类别字"), QStringLiteral("说明")};
    QList<int> widths{80, 120};
    const QString sides = QStringLiteral("借方贷方凭证");
    for (int side = 0; side < 3; ++side) {
        // Must-have comes before must-not, as in kListRules. Reload fills the cells in that order,
        // so changing one without the other would put account lists under the wrong captions.
        for (const QString& kind : {QStringLiteral("有"), QStringLiteral("无")}) {
            captions << sides.mid(side * 2, 2) + QStringLiteral("必%1").arg(kind);
            widths << 100;
        }
    }
    SetColumns(widths, captions);
}

void CCerClsList::Reload()
{
    clear();
    // One colour per row, in row order, applied together once all the rows exist.
    QList<QColor> colours;
    QList<CQords> classes;
    CCerCls all;
    all.Select(Db(), QString(), &classes);
    for (const CQords& c : std::as_const(classes)) {
        QStringList texts{c.GetStr(CCerCls::ColLetters), c.GetStr(CCerCls::ColName)};
        for (const int column : kListRules)
            texts << c.GetStr(column);
        AddRow(texts);
        colours << ColorOfColorRef(int(c.GetLong(CCerCls::ColBackground)));
    }
    SetRowColours(colours);
    // With no rows there is nothing to select, and the buttons that need a selected class must
    // follow. The cast gives null when the list sits in another kind of window, and the refresh is
    // skipped.
    if (topLevelItemCount() == 0) {
        if (auto* dlg = qobject_cast<CQoVrlDlg*>(window()))
            dlg->UpdateCmdButtons();
    }
}

void CCerClsList::AddItem()
{
    if (!IsCmdEnabled(QoCmd::New) || !CheckYearOpen())
        return;
    // One class after another, until the operator cancels.
    for (;;) {
        // Each round gets a new dialog with empty old letters, so nothing carries over from the
        // class just saved.
        CCerClsModifyDlg dlg(Db(), QString(), true, this);
        if (dlg.exec() != QDialog::Accepted)
            break;
        Reload();
        SelectListItemText(this, dlg.SavedLetters(), false);
    }
}

void CCerClsList::ModifyItem()
{
    if (!IsCmdEnabled(QoCmd::Modify) || !CheckYearOpen())
        return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty())
        return;
    // The first cell holds the letters, which are the key of the class. They go in as the old
    // letters, so the row is still found if the operator changes them.
    CCerClsModifyDlg dlg(Db(), chosen.first()->text(0), false, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    Reload();
    SelectListItemText(this, dlg.SavedLetters(), false);
}

void CCerClsList::OnDelete()
{
    if (!IsCmdEnabled(QoCmd::Delete) || !CheckYearOpen())
        return;
    QStringList letters;
    GetSelectedTexts(letters);
    if (letters.isEmpty())
        return;
    // Only an explicit yes goes on; no and cancel both leave the class alone.
    if (QoAskQuestion(QStringLiteral("真的要删除吗？"), QoMsgYesNoCancel) != QoAnswerYes)
        return;
    CCerCls work;
    QString notice;
    bool ok = false;
    {
        // Errors stay silent while the class is deleted and are shown by showNotice after the
        // block. On failure the list is not reloaded and keeps its selection.
        CQoShowErrors quiet(Db(), false);
        ok = work.DeleteClass(letters.first(), Db(), &notice);
    }
    if (!ok) {
        showNotice(Db()->GetLastError().isEmpty() ? QStringLiteral("有错误") : Db()->GetLastError());
        return;
    }
    // The notice is filled only when the last class was deleted and voucher numbers have lost
    // their letters.
    if (!notice.isEmpty())
        QoShowMessage(notice, QoMsgKind::Info);
    Reload();
    SelectListItemText(this, letters.first(), true);
}

void CCerClsList::showNotice(const QString& text)
{
    QoShowMessage(text, QoMsgKind::Error);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CCerClsDlg::CCerClsDlg(CQodbs* db, QWidget* parent)
    : CQoVrlDlg(766, nullptr, db, parent)
{
    setWindowTitle(QStringLiteral("凭证类别"));
    m_list = new CCerClsList(this);
    SetCtrlId(m_list, 1094);
    m_list->SetDb(db);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_list, 1);
    // The three ids go to the add, modify and delete buttons, and InitLinkedList ties the same ids
    // to their commands, so the two places must agree.
    lay->addLayout(MakeListDlgButtons(this, 1095, 1096, 1097));
    resize(620, 320);
}

void CCerClsDlg::InitLinkedList()
{
    AddCmdButton(1095, QoCmd::New);
    AddCmdButton(1096, QoCmd::Modify);
    AddCmdButton(1097, QoCmd::Delete);
}

void CCerClsDlg::OnInitDialog()
{
    CQoVrlDlg::OnInitDialog();
    // Taken before the operator can change anything; reject compares against it. A failed count is
    // -1, which later turns the comparison off.
    m_classesAtOpening = CCerCls::CountByLetters(Db(), QString());
    m_list->SetupColumns();
    m_list->Reload();
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
    UpdateCmdButtons();
}

int CCerClsDlg::CheckAndAccept()
{
    // Confirming the list dialog edits the selected class instead of closing the window. The
    // answer is 0, the same one the edit dialog gives when it refuses to close.
    m_list->RunCommand(QoCmd::Modify);
    return 0;
}

void CCerClsDlg::reject()
{
    const int now = CCerCls::CountByLetters(Db(), QString());
    // What matters is whether there are classes at all, not how many. Going from 0 to 2 or from 1
    // to 0 resets the layouts, going from 2 to 5 does not, and a failed count on either side skips
    // the step.
    if (now >= 0 && m_classesAtOpening >= 0 && (now > 0) != (m_classesAtOpening > 0)) {
        QoShowMessage(QStringLiteral("由于%1了凭证类别字，凭证编辑等与凭证号有关的页面将改变成默认设置！")
                          .arg(now > 0 ? QStringLiteral("设置") : QStringLiteral("撤销")),
                      QoMsgKind::Info);
        CQodbs* db = Db();
        CQoShowErrors quiet(db, false);
        if (!ResetVoucherNumberTemplates(db)) {
            QoShowMessage(db->GetLastError().isEmpty() ? QStringLiteral("有错误") : db->GetLastError(),
                          QoMsgKind::Error);
        }
        // Set even when the reset failed, so a further call does not announce the same change
        // again. The dialog closes in either case.
        m_classesAtOpening = now;
    }
    CQoVrlDlg::reject();
}

void RunVoucherClassDialog(CQodbs* db)
{
    // The active window becomes the parent, and exec returns only when the dialog has been closed.
    CCerClsDlg dlg(db, QApplication::activeWindow());
    dlg.exec();
}
