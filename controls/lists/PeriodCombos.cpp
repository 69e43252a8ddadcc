/*
 * Fills, links and reads the year, month and day combos of a dialog, found by control id, and
 * checks typed dates. LayoutPeriodCombos fills the combos from a QoPeriodMembers, FillPeriodCombos
 * refills the day combos after a year or month has changed, and GetPeriodSelection reads
 * everything back into the same struct as a consistent period. Entries begin with their digits
 * ("2024年", "03月"), so selecting by prefix and cutting off the first characters are inverse steps.
 * The fillers write back into the text they are given when it is not among the entries.
 */
#include "controls/lists/PeriodCombos.h"

#include "controls/dialogs/CQoEdit.h"

#include "controls/app/CommandIds.h"
#include "controls/app/CtrlIds.h"
#include "controls/lists/DataFileHooks.h"
#include "controls/lists/DefaultPeriod.h"
#include "foundation/util/DateText.h"
#include "foundation/util/MessageSink.h"
#include "foundation/util/TextPieces.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

namespace {

QComboBox* combo(QWidget* dlg, int id)
{
    return qobject_cast<QComboBox*>(FindCtrl(dlg, id));
}

bool hasCtrl(QWidget* dlg, int id)
{
    return FindCtrl(dlg, id) != nullptr;
}

void refuse(const QString& text, QWidget* focus)
{
    QoShowMessage(text, QoMsgKind::Error);
    if (focus)
        focus->setFocus();
}

// Selects the first entry that begins with the text; -1 when none does. An empty text matches
// only the empty entry, however it was made (a null entry text does not begin with "").
int selectStarting(QComboBox* c, const QString& text)
{
    for (int i = 0; i < c->count(); ++i)
        if (text.isEmpty() ? c->itemText(i).isEmpty() : c->itemText(i).startsWith(text)) {
            c->setCurrentIndex(i);
            return i;
        }
    return -1;
}

// Pads to two digits, 7 to "07", so that entries can be matched by prefix and texts compared in
// date order.
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Without a year or a month the length of the month is unknown, and the combo keeps the entries it
// has.
void fillDayCombo(QComboBox* c, const QString& year, const QString& month, QString& day, bool addEmpty)
{
    if (!c || year.isEmpty() || month.isEmpty())
        return;
    const int days = DaysInMonth(year.toInt(), month.toInt());
    c->clear();
    if (addEmpty)
        c->addItem(QString());
    for (int d = 1; d <= days; ++d)
        c->addItem(two(d) + QStringLiteral("日"));
    // A day past the end of the new month moves to its last day: "31" becomes "30" when the month
    // changes to one of 30 days.
    if (!day.isEmpty() && day.toInt() > days)
        day = two(days);
    // A day that is not offered falls back to the first entry, and the caller's text follows it:
    // "01", or empty when the empty entry comes first.
    if (selectStarting(c, day) < 0 && c->count() > 0) {
        c->setCurrentIndex(0);
        day = c->itemText(0).left(2);
    }
}

QString ctrlText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    // Other widgets are asked for their "text" property; a null control or one without that
    // property gives an empty text.
    return w ? w->property("text").toString() : QString();
}

void focusCtrl(QWidget* w)
{
    if (w)
        w->setFocus();
}

} // namespace

void FillYearCombo(QWidget* dlg, QComboBox* c, QString& year, bool addEmpty)
{
    if (!c)
        return;
    // The extra year at each end is offered for the sake of periods given to the day;
    // GetPeriodSelection refuses these two years when the day is left empty. With a start year of
    // 2020 and a current year of 2023, a dialog with a day combo offers 2019 to 2025, one without
    // 2020 to 2024.
    const int e = (hasCtrl(dlg, 2006) || hasCtrl(dlg, 2009) || hasCtrl(dlg, 2012)) ? 1 : 0;
    int first, last;
    if (IsYearlyDataFile()) {
        first = GetStartYear() - e;
        last = GetCurrentYear() + e + 1;
    } else {
        first = QDate::currentDate().year() - 10;
        last = first + 14;
    }
    c->clear();
    if (addEmpty)
        c->addItem(QString());
    // Four digits are kept for small years as well, because ReadYearCombo cuts the year off as the
    // first four characters.
    for (int y = first; y <= last; ++y)
        c->addItem(QString::number(y).rightJustified(4, QLatin1Char('0')) + QStringLiteral("年"));
    // An empty year begins every entry; it matches only the empty entry, and otherwise the data
    // file's year is shown rather than the first year offered, which lies outside the data file.
    if ((addEmpty || !year.isEmpty()) && selectStarting(c, year) >= 0)
        return;
    // The given year is not on offer, so the caller's text is replaced and will agree with what
    // the combo shows.
    year = QString::number(IsYearlyDataFile() ? GetCurrentYear() : QDate::currentDate().year());
    if (selectStarting(c, year) >= 0)
        return;
    if (c->count() > 0) {
        c->setCurrentIndex(0);
        year = GetLeadingDigits(c->itemText(0));
    }
}

void FillMonthCombo(QString& month, QComboBox* c, bool addEmpty)
{
    if (!c)
        return;
    c->clear();
    if (addEmpty)
        c->addItem(QString());
    for (int mo = 1; mo <= 12; ++mo)
        c->addItem(two(mo) + QStringLiteral("月"));
    if (addEmpty && month.isEmpty()) {
        c->setCurrentIndex(0);
        return;
    }
    // Characters 4 and 5 of the default period are its month, so "202403" gives "03". The same
    // path replaces a month text that matches no entry.
    if (month.isEmpty() || selectStarting(c, month) < 0) {
        // A month the dialog must have opens on the books' month, not on January.
        month = GetDefaultPeriod().mid(4, 2);
        if (selectStarting(c, month) < 0) {
            c->setCurrentIndex(0);
            month = QStringLiteral("01");
        }
    }
}

// First brings the member of the changed combo up to date, then refills the dependent day combos
// from the members. A day id takes the first step alone, since nothing depends on a day; an id
// outside 2004 to 2012 does nothing.
void FillPeriodCombos(QoPeriodMembers& m, QWidget* dlg, bool addEmpty, int changedId)
{
    QString* members[] = {&m.year, &m.month, &m.day, &m.yearFrom, &m.monthFrom, &m.dayFrom,
                          &m.yearTo, &m.monthTo, &m.dayTo};
    if (changedId >= 2004 && changedId <= 2012) {
        if (QComboBox* c = combo(dlg, changedId)) {
            // The ids run in the order of the array, in threes of year, month and day. Id 2008
            // gives k = 4, which is monthFrom, and 4 % 3 = 1 takes two characters; id 2007 gives k
            // = 3, yearFrom, and takes four.
            const int k = changedId - 2004;
            *members[k] = c->currentText().left(k % 3 == 0 ? 4 : 2);
        }
    }
    const bool emptyDay = m.emptyDayAllowed != 0;
    switch (changedId) {
    case 2004:
    case 2005:
        // Without a single month combo the single year serves both ends of a range, so a change of
        // year can alter both day lists, for instance in February.
        if (hasCtrl(dlg, 2005)) {
            fillDayCombo(combo(dlg, 2006), m.year, m.month, m.day, emptyDay);
        } else {
            fillDayCombo(combo(dlg, 2009), m.year, m.monthFrom, m.dayFrom, emptyDay);
            fillDayCombo(combo(dlg, 2012), m.year, m.monthTo, m.dayTo, emptyDay);
        }
        break;
    case 2007:
    case 2008:
        // A dialog with from and to months but no from year takes the year from the single year
        // combo.
        fillDayCombo(combo(dlg, 2009), hasCtrl(dlg, 2007) ? m.yearFrom : m.year, m.monthFrom, m.dayFrom, emptyDay);
        break;
    case 2010:
    case 2011:
        fillDayCombo(combo(dlg, 2012), hasCtrl(dlg, 2010) ? m.yearTo : m.year, m.monthTo, m.dayTo, emptyDay);
        break;
    default:
        break;
    }
    Q_UNUSED(addEmpty);
}

void ShowPeriodEndCombos(QWidget* dlg, int show)
{
    for (int id : {2010, 2011, 2012})
        if (QWidget* w = FindCtrl(dlg, id)) {
            w->setVisible(show != 0);
            w->setEnabled(show != 0);
        }
}

void LayoutPeriodCombos(QWidget* dlg, QoPeriodMembers& m)
{
    struct Group {
        int yearId, monthId;
        QString* year;
        QString* month;
    };
    const Group groups[] = {{2007, 2008, &m.yearFrom, &m.monthFrom},
                            {2010, 2011, &m.yearTo, &m.monthTo},
                            {2004, 2005, &m.year, &m.month}};
    // The single group has to come last. Where one year combo serves both ends, FillYearCombo may
    // still replace m.year in that round, and the following refill for id 2004 then builds both
    // range day combos on the final year.
    for (const Group& g : groups) {
        // Month and year are settled before the day combos are filled, because fillDayCombo needs
        // both and gives up when one is empty.
        FillMonthCombo(*g.month, combo(dlg, g.monthId), m.emptyMonthAllowed != 0);
        FillYearCombo(dlg, combo(dlg, g.yearId), *g.year, m.emptyYearAllowed != 0);
        if (hasCtrl(dlg, g.yearId))
            FillPeriodCombos(m, dlg, m.emptyDayAllowed != 0, g.yearId);
        else if (hasCtrl(dlg, g.monthId))
            FillPeriodCombos(m, dlg, m.emptyDayAllowed != 0, g.monthId);
    }
    if (auto* check = qobject_cast<QAbstractButton*>(FindCtrl(dlg, QoCtrl::PeriodLast)))
        check->setChecked(m.rangeEndShown != 0);
    ShowPeriodEndCombos(dlg, m.rangeEndShown);
}

bool ReadYearCombo(QComboBox* c, QString& year, bool allowEmpty)
{
    // Cuts "2024年" to "2024". The text is stored before the check, so a refused call leaves it
    // empty.
    year = c->currentText().left(4);
    if (year.isEmpty() && !allowEmpty) {
        refuse(QStringLiteral("未选择年度！"), c);
        return false;
    }
    return true;
}

bool ReadMonthCombo(QComboBox* c, QString& month, bool allowEmpty)
{
    month = c->currentText().left(2);
    if (month.isEmpty() && !allowEmpty) {
        refuse(QStringLiteral("未选择月份！"), c);
        return false;
    }
    return true;
}

// Works in passes over the combo groups: read, check, then complete and align the members. The
// members are overwritten while reading, so after a refusal they hold a partly read period and not
// the previous one.
int GetPeriodSelection(QWidget* dlg, QoPeriodMembers& m)
{
    // A period that is not in use is accepted with the members untouched.
    if (!m.periodInUse)
        return 1;
    if (auto* check = qobject_cast<QAbstractButton*>(FindCtrl(dlg, QoCtrl::PeriodLast)))
        m.rangeEndShown = check->isChecked() ? 1 : 0;

    struct Group {
        int yearId, monthId, dayId;
        QString* year;
        QString* month;
        QString* day;
    };
    const Group from{2007, 2008, 2009, &m.yearFrom, &m.monthFrom, &m.dayFrom};
    const Group to{2010, 2011, 2012, &m.yearTo, &m.monthTo, &m.dayTo};
    const Group single{2004, 2005, 2006, &m.year, &m.month, &m.day};
    // The "to" group is read only when the range end is shown; otherwise its combos are hidden and
    // could refuse the period for an empty field the operator cannot see.
    QList<Group> groups{from};
    if (m.rangeEndShown)
        groups << to;
    groups << single;

    // 1. Read every combo of the groups in use.
    for (const Group& g : groups) {
        // Cleared first, so that a part without a combo in this dialog does not keep its old text.
        g.year->clear();
        g.month->clear();
        g.day->clear();
        if (QComboBox* c = combo(dlg, g.yearId))
            if (!ReadYearCombo(c, *g.year, m.emptyYearAllowed))
                return 0;
        if (QComboBox* c = combo(dlg, g.monthId))
            if (!ReadMonthCombo(c, *g.month, m.emptyMonthAllowed))
                return 0;
        if (QComboBox* c = combo(dlg, g.dayId)) {
            *g.day = c->currentText().left(2);
            if (g.day->isEmpty() && !m.emptyDayAllowed) {
                refuse(QStringLiteral("未选择日期！"), c);
                return 0;
            }
        }
    }
    // 2. A month needs a year and a day needs a month.
    for (const Group& g : groups) {
        // A range without its own year combo borrows the single year. This needs the second pass:
        // the single group is read last, so m.year is known only once the first pass is over.
        if (g.yearId != 2004 && !hasCtrl(dlg, g.yearId))
            *g.year = m.year;
        if (!g.month->isEmpty() && g.year->isEmpty()) {
            refuse(QStringLiteral("未选择年度时，不能选择月份！"), FindCtrl(dlg, g.monthId));
            return 0;
        }
        if (!g.day->isEmpty() && g.month->isEmpty()) {
            refuse(QStringLiteral("未选择月份时，不能选择日期！"), FindCtrl(dlg, g.dayId));
            return 0;
        }
    }
    // 3. Without "至" the range is the from date.
    if (!m.rangeEndShown) {
        // Done before the open ends are completed, so a lone from date counts as a range of one
        // day and its end is not stretched to the last year.
        m.yearTo = m.yearFrom;
        m.monthTo = m.monthFrom;
        m.dayTo = m.dayFrom;
    }
    // 4, 5. Open ends.
    if (m.yearFrom.isEmpty() && !m.yearTo.isEmpty())
        m.yearFrom = QString::number(GetStartYear());
    else if (!m.yearFrom.isEmpty() && m.yearTo.isEmpty())
        m.yearTo = QString::number(GetCurrentYear() + 1);
    // A missing day is completed to the edge of its month: a to-month of 04 without a day becomes
    // 30 when a from day is given. Without a to-month its length is unknown and the day stays
    // empty.
    if (m.dayFrom.isEmpty() && !m.dayTo.isEmpty())
        m.dayFrom = QStringLiteral("01");
    else if (!m.dayFrom.isEmpty() && m.dayTo.isEmpty() && !m.monthTo.isEmpty())
        m.dayTo = two(DaysInMonth(m.yearTo.toInt(), m.monthTo.toInt()));
    // 6. A reversed range is turned round.
    if (m.yearFrom + m.monthFrom + m.dayFrom > m.yearTo + m.monthTo + m.dayTo) {
        // The comparison joins year, month and day as text, which sorts like a date when the parts
        // are filled: "20240310" is greater than "20240205". All three parts change places
        // together, or the dates would be mixed.
        SwapStrings(m.yearFrom, m.yearTo);
        SwapStrings(m.monthFrom, m.monthTo);
        SwapStrings(m.dayFrom, m.dayTo);
    }
    // 7. The single and the range texts agree.
    auto align = [&](int singleId, int fromId, int toId, QString& s, QString& f, QString& t) {
        // With a single combo its text goes to those range ends that have no combo of their own.
        // Without one the single text is taken from the range.
        if (hasCtrl(dlg, singleId)) {
            if (!hasCtrl(dlg, fromId))
                f = s;
            if (!hasCtrl(dlg, toId))
                t = s;
        } else {
            // The from text is assigned second and so wins when both ends have a combo.
            if (hasCtrl(dlg, toId))
                s = t;
            if (hasCtrl(dlg, fromId))
                s = f;
        }
    };
    align(2004, 2007, 2010, m.year, m.yearFrom, m.yearTo);
    align(2005, 2008, 2011, m.month, m.monthFrom, m.monthTo);
    align(2006, 2009, 2012, m.day, m.dayFrom, m.dayTo);
    // 8. The outermost years are offered only for periods given to the day.
    if (IsYearlyDataFile()) {
        // These are the two extra years FillYearCombo offers when there is a day combo: 2019 and
        // 2025 for a start year of 2020 and a current year of 2023.
        const QString outside[] = {QString::number(GetStartYear() - 1), QString::number(GetCurrentYear() + 2)};
        struct DayYear {
            int dayId, yearId;
            const QString* day;
            const QString* year;
        };
        const DayYear checks[] = {{2006, 2004, &m.day, &m.year},
                                  {2009, 2007, &m.dayFrom, &m.yearFrom},
                                  {2012, 2010, &m.dayTo, &m.yearTo}};
        for (const DayYear& c : checks) {
            if (!hasCtrl(dlg, c.dayId) || !c.day->isEmpty())
                continue;
            if (*c.year == outside[0] || *c.year == outside[1]) {
                refuse(QStringLiteral("本数据文件中没有%1年度数据！").arg(*c.year), FindCtrl(dlg, c.yearId));
                return 0;
            }
        }
    }
    return 1;
}

// Any code other than -1 to -4 clears the message, so an old text does not survive a valid date.
int DateTextError(QString& date, QString& message)
{
    const int code = ValidateDateText(date);
    switch (code) {
    case -1:
        message = QStringLiteral("时间位数不足");
        break;
    case -2:
        message = QStringLiteral("年份太小");
        break;
    case -3:
        message = QStringLiteral("月份超界");
        break;
    case -4:
        message = QStringLiteral("日期超界");
        break;
    default:
        message.clear();
        break;
    }
    return code;
}

// The text is handed back even when the check fails.
bool CheckDateCtrl(QWidget* ctrl, QString& text)
{
    text = ctrlText(ctrl);
    QString message;
    if (DateTextError(text, message) == 0)
        return true;
    refuse(message, ctrl);
    return false;
}

bool ParseDateText(QWidget* monthCtrl, QWidget* yearCtrl, QWidget* dayCtrl, QString& date, QString* message)
{
    // Short parts are padded with blanks on the left, which keeps each part in its place: 2024, 3
    // and 5 give "2024 3 5".
    date = QStringLiteral("%1%2%3").arg(ctrlText(yearCtrl), 4).arg(ctrlText(monthCtrl), 2).arg(ctrlText(dayCtrl), 2);
    QString text;
    const int code = DateTextError(date, text);
    if (code == 0)
        return true;
    // A caller that passes message shows it itself; the focus moves in both cases.
    if (message)
        *message = text;
    else
        QoShowMessage(text, QoMsgKind::Error);
    // Code -2 blames the year and -3 the month; the rest, a text that is too short included, go to
    // the day control.
    focusCtrl(code == -2 ? yearCtrl : code == -3 ? monthCtrl : dayCtrl);
    return false;
}

bool ReadDateRange(QWidget* monthFrom, QWidget* monthTo, QWidget* yearFrom, QWidget* yearTo, QWidget* dayFrom,
                   QWidget* dayTo, QString& from, QString& to)
{
    // The second end is not checked once the first has failed, so the operator gets one message at
    // a time.
    if (!ParseDateText(monthFrom, yearFrom, dayFrom, from) || !ParseDateText(monthTo, yearTo, dayTo, to))
        return false;
    if (from > to) {
        refuse(QStringLiteral("起止时间倒置！"), dayTo);
        return false;
    }
    return true;
}

int GetComboSelPrefix3(QComboBox* c, QString& out)
{
    // Takes "001" from an entry such as "001张三" made by FillOperatorCombo. No selection gives an
    // empty text, and the result is 1 either way.
    out = c->currentIndex() >= 0 ? c->currentText().left(3) : QString();
    return 1;
}

void SetDateEditFormat(CQoEdit* dayEdit, const QString& date, CQoEdit* yearEdit, CQoEdit* monthEdit)
{
    const struct {
        CQoEdit* edit;
        int from, length;
    } parts[] = {{yearEdit, 0, 4}, {monthEdit, 4, 2}, {dayEdit, 6, 2}};
    // "20240315" is split into 2024, 03 and 15. A null edit is skipped, and a date that is too
    // short leaves the later edits empty.
    for (const auto& part : parts) {
        if (!part.edit)
            continue;
        part.edit->SetInputFormat(QStringLiteral("STRING DIGIT"), part.length);
        part.edit->setMaxLength(part.length);
        part.edit->setText(date.mid(part.from, part.length));
    }
}
