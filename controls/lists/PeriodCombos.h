#pragma once

#include <QString>

class CQoEdit;
class QComboBox;
class QWidget;

// The period texts of a unit and period dialog: a single date or a from-to range, as texts of
// 4 (year) and 2 (month, day) digits, and what the dialog allows.
struct QoPeriodMembers {
    QString year, month, day;
    QString yearFrom, yearTo, monthFrom, monthTo, dayFrom, dayTo;
    // When 0 the period is not checked at all.
    int periodInUse = 1;
    // The "至" check box (2013): the "to" combos are shown and read.
    int rangeEndShown = 0;
    int emptyYearAllowed = 0;
    int emptyMonthAllowed = 0;
    int emptyDayAllowed = 1;
};

// The combos are found in the dialog by their ids: 2004/2005/2006 single year/month/day,
// 2007/2008/2009 from, 2010/2011/2012 to, 2013 the "至" check box. A dialog holds only those it
// needs.

// Years offered: for yearly data files from the start year - e to the current year + e + 1 (e is
// 1 when the dialog has a day combo), else the calendar year - 10 for 15 years.
void FillYearCombo(QWidget* dlg, QComboBox* combo, QString& year, bool addEmpty);
void FillMonthCombo(QString& month, QComboBox* combo, bool addEmpty);
// Takes the changed combo's text into its member and refills the day combos that depend on it.
void FillPeriodCombos(QoPeriodMembers& m, QWidget* dlg, bool addEmpty, int changedId);
// Fills every period combo of the dialog from the members and shows the "to" combos per "至".
void LayoutPeriodCombos(QWidget* dlg, QoPeriodMembers& m);
// Shows and enables the "to" combos (2010-2012) when the flag is set, else hides and disables them.
void ShowPeriodEndCombos(QWidget* dlg, int show);
// The first four (year) or two (month) characters of the selection; false with a message and
// the focus on the combo when it is empty and that is not allowed.
bool ReadYearCombo(QComboBox* combo, QString& year, bool allowEmpty);
bool ReadMonthCombo(QComboBox* combo, QString& month, bool allowEmpty);
// Reads, checks and normalises the period of the dialog's combos into the members. 1 accepts;
// 0 refuses after a message (error icon) with the focus on the offending combo.
int GetPeriodSelection(QWidget* dlg, QoPeriodMembers& m);

// The message of a date text's error code ("时间位数不足", "年份太小", "月份超界", "日期超界");
// 0 when the text is a valid day.
int DateTextError(QString& date, QString& message);
// The control's text (edit or combo) checked as a day; on error the message and the focus.
bool CheckDateCtrl(QWidget* ctrl, QString& text);
// Joins year, month and day texts as "%4s%2s%2s" and checks the day. On error the message goes
// to message when given, else to the operator, and the focus to the faulty part's control.
bool ParseDateText(QWidget* monthCtrl, QWidget* yearCtrl, QWidget* dayCtrl, QString& date, QString* message = nullptr);
// Both ends of a range; an end before its start gives "起止时间倒置！".
bool ReadDateRange(QWidget* monthFrom, QWidget* monthTo, QWidget* yearFrom, QWidget* yearTo, QWidget* dayFrom,
                   QWidget* dayTo, QString& from, QString& to);
// The first three characters of the selected entry (an operator number).
int GetComboSelPrefix3(QComboBox* combo, QString& out);

// Sets the three date edits to digits only (4, 2 and 2 of them) and fills them from a date text
// of year, month and day (YYYYMMDD).
void SetDateEditFormat(CQoEdit* dayEdit, const QString& date, CQoEdit* yearEdit, CQoEdit* monthEdit);
