/*
 * Checks how a period is chosen from year, month and day combos and read back. Simple pages built
 * from control ids are laid out from a set of period members, changed by choosing entries, and
 * read again, which may swap, complete or refuse the dates. The same rules are then tested inside
 * dialogs, where a refused period has to keep the dialog open and the base check comes before the
 * dialog's own. Further tests cover the unit code kept in the registry and the stored dialog
 * position. Messages are recorded so that refusals can be compared by their text.
 */
#include "controls/lists/PeriodCombos.h"
#include "controls/lists/QoVrlDlg.h"

#include "controls/app/CtrlIds.h"
#include "controls/lists/tests/FakeDataFile.h"
#include "foundation/util/AppRegPath.h"
#include "foundation/util/QoRegKey.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The parent must already have a layout. The control id is what the period functions and FindCtrl
// use to find the combo.
QComboBox* addCombo(QWidget* parent, int id)
{
    auto* c = new QComboBox(parent);
    SetCtrlId(c, id);
    parent->layout()->addWidget(c);
    return c;
}

// Gives null when no control has the id or when it is not a combo, such as the check box 2013.
QComboBox* cb(QWidget* w, int id)
{
    return qobject_cast<QComboBox*>(FindCtrl(w, id));
}

// Picks an entry by the start of its text, so "2023" finds "2023年". The empty entry is looked up
// by exact match, since each text starts with an empty prefix. A failed check here leaves this
// helper but not the calling test.
void choose(QWidget* w, int id, const QString& prefix)
{
    QComboBox* c = cb(w, id);
    const int i = prefix.isEmpty() ? c->findText(QString()) : c->findText(prefix, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << id << " " << prefix.toStdString();
    c->setCurrentIndex(i);
}

QStringList items(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// A page with the period controls of the given ids.
struct PeriodPage {
    // The id 2013 becomes the check box and the others become combos. The layout is created first
    // because the controls are added to it.
    explicit PeriodPage(std::initializer_list<int> ids)
    {
        new QVBoxLayout(&page);
        for (int id : ids) {
            if (id == 2013) {
                auto* check = new QCheckBox(QStringLiteral("至"), &page);
                SetCtrlId(check, 2013);
                page.layout()->addWidget(check);
            } else {
                addCombo(&page, id);
            }
        }
    }
    QWidget page;
};

} // namespace

// December to January of one year, as a function over the combos: the range is turned round.
TEST(PeriodSelection, ReversedMonthRangeIsSwapped)
{
    FakeDataFile fake;
    MessageRecorder rec;
    PeriodPage p{2007, 2008, 2010, 2011, 2013};
    QoPeriodMembers m;
    m.rangeEndShown = 1;
    LayoutPeriodCombos(&p.page, m);
    // In a range the combos offer 2021 to 2024. The single date further down offers one more year
    // at each end.
    EXPECT_EQ(items(cb(&p.page, 2007)).join(','), QStringLiteral("2021年,2022年,2023年,2024年"));
    choose(&p.page, 2007, "2023");
    choose(&p.page, 2008, "12");
    choose(&p.page, 2010, "2023");
    choose(&p.page, 2011, "01");
    ASSERT_EQ(GetPeriodSelection(&p.page, m), 1) << rec.messages.join('|').toStdString();
    // The choices were 202312 to 202301. Both ends are swapped as whole dates, year and month
    // together.
    EXPECT_EQ(m.yearFrom + m.monthFrom + "-" + m.yearTo + m.monthTo, "202301-202312");
    EXPECT_TRUE(m.dayFrom.isEmpty() && m.dayTo.isEmpty());
    EXPECT_EQ(m.year, "2023") << "without a single year combo the single year follows the range";
}

// The book dialogs' row: one year combo, the months and days of both ends. December before
// January is turned round on OK as well; the range takes the single year.
TEST(PeriodSelection, BookRowReversedMonthsAreSwapped)
{
    FakeDataFile fake;
    MessageRecorder rec;
    PeriodPage p{2004, 2008, 2009, 2011, 2012, 2013};
    QoPeriodMembers m;
    // The page has no year combo for either end of the range, so this year has to supply both.
    m.year = QStringLiteral("2023");
    m.monthFrom = m.monthTo = QStringLiteral("01");
    m.rangeEndShown = 1;
    LayoutPeriodCombos(&p.page, m);
    // The start becomes December while the end stays at January, so the range is reversed until it
    // is read.
    choose(&p.page, 2008, "12");
    ASSERT_EQ(GetPeriodSelection(&p.page, m), 1) << rec.messages.join('|').toStdString();
    EXPECT_EQ(m.yearFrom + m.monthFrom + "-" + m.yearTo + m.monthTo, "202301-202312");
    // Year, month and day digits of fixed width compare as text in date order.
    EXPECT_LE(m.yearFrom + m.monthFrom + m.dayFrom, m.yearTo + m.monthTo + m.dayTo);
}

TEST(PeriodSelection, WithoutRangeEndTheToDateIsTheFromDate)
{
    FakeDataFile fake;
    PeriodPage p{2007, 2008, 2009, 2010, 2011, 2012, 2013};
    QoPeriodMembers m;
    m.yearFrom = "2022";
    m.monthFrom = "02";
    // February 2022 has 28 days, so the layout already corrects the members before anything is
    // read.
    m.dayFrom = "30";
    m.yearTo = "2023";
    m.monthTo = "07";
    LayoutPeriodCombos(&p.page, m);
    EXPECT_EQ(m.dayFrom, "28") << "the day is cut to the month";
    // Without the end of the range its controls are disabled. The July 2023 given above is then
    // ignored, and the end date becomes a copy of the start, 20220228.
    EXPECT_FALSE(FindCtrl(&p.page, 2012)->isEnabled());
    ASSERT_EQ(GetPeriodSelection(&p.page, m), 1);
    EXPECT_EQ(m.yearTo + m.monthTo + m.dayTo, "20220228");
}

TEST(PeriodSelection, OnlyTheToDayGivenMakesTheFromDayTheFirst)
{
    FakeDataFile fake;
    PeriodPage p{2007, 2008, 2009, 2010, 2011, 2012, 2013};
    QoPeriodMembers m;
    m.rangeEndShown = 1;
    LayoutPeriodCombos(&p.page, m);
    choose(&p.page, 2007, "2023");
    choose(&p.page, 2008, "03");
    choose(&p.page, 2010, "2023");
    choose(&p.page, 2011, "04");
    // The last argument names the combo that was changed. The days are filled again for March and
    // April before a day is chosen.
    FillPeriodCombos(m, &p.page, true, 2008);
    FillPeriodCombos(m, &p.page, true, 2011);
    choose(&p.page, 2009, "");
    choose(&p.page, 2012, "15");
    ASSERT_EQ(GetPeriodSelection(&p.page, m), 1);
    // The start had no day and the end had the 15th. The missing day becomes the 1st, so that both
    // ends are full dates.
    EXPECT_EQ(m.yearFrom + m.monthFrom + m.dayFrom + "-" + m.yearTo + m.monthTo + m.dayTo, "20230301-20230415");
}

// A document that never chose a year (a new book) shows the data file's year, not the first
// year offered, which lies before the data file and is refused on OK.
TEST(PeriodSelection, AnEmptyYearShowsTheDataFilesYear)
{
    FakeDataFile fake;
    MessageRecorder rec;
    PeriodPage p{2004, 2008, 2009, 2011, 2012, 2013};
    QoPeriodMembers m;
    LayoutPeriodCombos(&p.page, m);
    EXPECT_EQ(cb(&p.page, 2004)->currentText(), QStringLiteral("2023年"));
    EXPECT_EQ(m.year, "2023");
    ASSERT_EQ(GetPeriodSelection(&p.page, m), 1) << rec.messages.join('|').toStdString();
    EXPECT_EQ(m.year, "2023");
}

// A month without a day (its day cut from "202304") shows the empty day, not the first of the
// month, and reads back as the month.
TEST(PeriodSelection, AMonthWithoutADayKeepsTheDayEmpty)
{
    FakeDataFile fake;
    MessageRecorder rec;
    PeriodPage p{2004, 2005, 2006};
    QoPeriodMembers m;
    const QString period = QStringLiteral("202304");
    m.year = period.left(4);
    m.month = period.mid(4, 2);
    // The text has just six characters, so nothing is left from position 6 and the day is empty.
    m.day = period.mid(6, 2);
    LayoutPeriodCombos(&p.page, m);
    EXPECT_EQ(cb(&p.page, 2006)->currentText(), QString());
    ASSERT_EQ(GetPeriodSelection(&p.page, m), 1) << rec.messages.join('|').toStdString();
    EXPECT_EQ(m.year + m.month + m.day, "202304");
}

struct RefusalCase {
    // Used as the suffix of the test name, so it has to be unique and may hold only letters,
    // digits and underscores.
    const char* name;
    const char* year;
    const char* month;
    const char* day;
    const char* message; // empty: accepted
};

class PeriodRefusals : public ::testing::TestWithParam<RefusalCase> {};

// A single date with empty years and months allowed, in a yearly data file of 2021-2023: the
// day combo offers 2020 and 2025 too, for periods given to the day only.
TEST_P(PeriodRefusals, SingleDate)
{
    const RefusalCase c = GetParam();
    FakeDataFile fake;
    MessageRecorder rec;
    PeriodPage p{2004, 2005, 2006};
    QoPeriodMembers m;
    m.emptyYearAllowed = 1;
    m.emptyMonthAllowed = 1;
    LayoutPeriodCombos(&p.page, m);
    // The first entry is skipped because it is the empty one that emptyYearAllowed adds.
    EXPECT_EQ(items(cb(&p.page, 2004)).mid(1).join(','),
              QStringLiteral("2020年,2021年,2022年,2023年,2024年,2025年"));
    choose(&p.page, 2004, c.year);
    choose(&p.page, 2005, c.month);
    // Year and month are passed on before the day is chosen, so that the day combo offers the days
    // of that month. The 31st of May depends on this.
    FillPeriodCombos(m, &p.page, true, 2004);
    FillPeriodCombos(m, &p.page, true, 2005);
    // A case without a day leaves the day combo as the refill left it.
    if (!QString(c.day).isEmpty())
        choose(&p.page, 2006, c.day);
    const int result = GetPeriodSelection(&p.page, m);
    if (QString(c.message).isEmpty()) {
        EXPECT_EQ(result, 1) << rec.messages.join('|').toStdString();
    } else {
        EXPECT_EQ(result, 0);
        // Comparing the whole list also requires that a refusal shows one message and not several.
        EXPECT_EQ(rec.messages, QStringList{QString::fromUtf8(c.message)});
    }
}

// The first-year cases differ in the day: 2020 with month 05 alone is refused, while 20200531 is
// accepted.
INSTANTIATE_TEST_SUITE_P(Cases, PeriodRefusals,
                         ::testing::Values(RefusalCase{"MonthWithoutYear", "", "05", "", "未选择年度时，不能选择月份！"},
                                           RefusalCase{"EarliestYearWithoutDay", "2020", "05", "",
                                                       "本数据文件中没有2020年度数据！"},
                                           RefusalCase{"LatestYearWithoutDay", "2025", "", "",
                                                       "本数据文件中没有2025年度数据！"},
                                           RefusalCase{"EarliestYearWithDay", "2020", "05", "31", ""},
                                           RefusalCase{"OrdinaryYear", "2022", "", "", ""}),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST(DateTexts, ErrorsByCodeAndReversedRange)
{
    MessageRecorder rec;
    // The cases cover the length, the year, the month and the day in turn: seven digits, the year
    // 1800, month 13, and 31 February. The last one is the final day of February 2023 and gives no
    // message.
    const struct {
        const char* date;
        const char* message;
    } cases[] = {{"2023041", "时间位数不足"}, {"18000101", "年份太小"}, {"20231301", "月份超界"}, {"20230231", "日期超界"},
                 {"20230228", ""}};
    for (const auto& c : cases) {
        // Both strings are new for each case, so a message from the case before cannot be mistaken
        // for this one.
        QString d = c.date, msg;
        DateTextError(d, msg);
        EXPECT_EQ(msg, QString::fromUtf8(c.message)) << c.date;
    }
    QWidget w;
    QLineEdit y1("2023"), m1("05"), d1("02"), y2("2023"), m2("04"), d2("30");
    QString from, to;
    // The arguments go by months, years and days, not by date. The range is 20230502 to 20230430,
    // which is refused here and not swapped as in the combos.
    EXPECT_FALSE(ReadDateRange(&m1, &m2, &y1, &y2, &d1, &d2, from, to));
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("起止时间倒置！")});
    m2.setText("06");
    EXPECT_TRUE(ReadDateRange(&m1, &m2, &y1, &y2, &d1, &d2, from, to));
    EXPECT_EQ(from + "-" + to, "20230502-20230630");
    // Month 13 is reported through the message argument when one is passed.
    m1.setText("13");
    QString message;
    EXPECT_FALSE(ParseDateText(&m1, &y1, &d1, from, &message));
    EXPECT_EQ(message, QStringLiteral("月份超界"));
}

namespace {

class PeriodDlg : public CQoVrlDlg {
public:
    // A unit pointer given by the caller is handed to the base. It has to stay valid for as long
    // as the dialog is in use.
    explicit PeriodDlg(QString* unit = nullptr)
        : CQoVrlDlg(4321, unit)
    {
        // The constructor of the layout installs it on the dialog, and addCombo reaches it through
        // layout(). The local name is not needed after that.
        auto* lay = new QVBoxLayout(this);
        Q_UNUSED(lay);
        for (int id : {2001, 2007, 2008, 2010, 2011})
            addCombo(this, id);
        auto* check = new QCheckBox(QStringLiteral("至"), this);
        SetCtrlId(check, 2013);
        layout()->addWidget(check);
        auto* ok = new QPushButton(QStringLiteral("&S.确定"), this);
        // The id 1 marks the OK button. A test below makes it the default button by this id.
        SetCtrlId(ok, 1);
        layout()->addWidget(ok);
        m_period.rangeEndShown = 1;
    }
};

} // namespace

TEST(PeriodDialog, OkStaysOpenOnARefusedPeriodAndRemembersTheUnit)
{
    FakeDataFile fake;
    MessageRecorder rec;
    const QString key = GetAppRegPath() + QStringLiteral("\\Dlgdw");
    CQoRegKey reg;
    // A unit stored by an earlier run would fill the first dialog, which is expected to start
    // without one.
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
    {
        PeriodDlg d;
        // Both options are set before the dialog is shown, so that the empty year can be chosen at
        // all.
        d.m_period.emptyYearAllowed = 1;
        d.m_period.emptyMonthAllowed = 1;
        d.show();
        EXPECT_TRUE(d.UnitCode().isEmpty());
        EXPECT_TRUE(FindCtrl(&d, 2011)->isVisible()) << "至 is ticked";
        choose(&d, 2007, "");
        choose(&d, 2008, "03");
        d.SetUnitCode("0102");
        d.OnOK();
        EXPECT_EQ(rec.messages, QStringList{QStringLiteral("未选择年度时，不能选择月份！")});
        EXPECT_TRUE(d.isVisible());
        // The new start, March 2022, lies after the end, December 2021. OK accepts this and swaps
        // the ends to 202112-202203.
        choose(&d, 2007, "2022");
        choose(&d, 2010, "2021");
        choose(&d, 2011, "12");
        d.OnOK();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(d.m_period.yearFrom + d.m_period.monthFrom + "-" + d.m_period.yearTo + d.m_period.monthTo,
                  "202112-202203");
    }
    QString stored;
    // The unit is stored under the dialog's number, and the dialog has been destroyed by the time
    // it is read.
    ASSERT_TRUE(reg.ReadString(QoRegRoot::CurrentUser, key, "4321", stored));
    EXPECT_EQ(stored, "0102");
    {
        PeriodDlg d;
        d.show();
        EXPECT_EQ(d.UnitCode(), "0102");
        d.SetUnitCode("0103");
        d.reject();
    }
    reg.ReadString(QoRegRoot::CurrentUser, key, "4321", stored);
    EXPECT_EQ(stored, "0103") << "a cancelled dialog keeps the unit too";
    {
        // The caller's unit takes precedence over the stored "0103".
        QString callers = "9999";
        PeriodDlg d(&callers);
        d.show();
        EXPECT_EQ(d.UnitCode(), "9999");
        d.reject();
    }
    reg.ReadString(QoRegRoot::CurrentUser, key, "4321", stored);
    EXPECT_EQ(stored, "0103") << "a unit handed in by the caller is never remembered";
    reg.DeleteKeyTree(QoRegRoot::CurrentUser, key);
}

namespace {

// A range typed into date edits, checked by the dialog's own CheckAndAccept, next to the
// period combos that the base checks first.
class DateRangeDlg : public PeriodDlg {
public:
    DateRangeDlg()
    {
        // The loop runs over the addresses of the six pointers, so that each one is set to a new
        // edit.
        for (QLineEdit** e : {&yearFrom, &monthFrom, &dayFrom, &yearTo, &monthTo, &dayTo}) {
            *e = new QLineEdit(this);
            layout()->addWidget(*e);
        }
    }
    // Returning 0 keeps the dialog open. ReadDateRange has shown its message by then.
    int CheckAndAccept() override
    {
        QString from, to;
        return ReadDateRange(monthFrom, monthTo, yearFrom, yearTo, dayFrom, dayTo, from, to) ? 1 : 0;
    }
    // Takes dates of eight digits and splits them four, two and two over the edits.
    void type(const QString& from, const QString& to)
    {
        yearFrom->setText(from.left(4));
        monthFrom->setText(from.mid(4, 2));
        dayFrom->setText(from.mid(6, 2));
        yearTo->setText(to.left(4));
        monthTo->setText(to.mid(4, 2));
        dayTo->setText(to.mid(6, 2));
    }
    void pressEnter()
    {
        // The key goes to the dialog itself, whichever edit has the focus. sendEvent returns after
        // the event is handled, so the result can be checked at once.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(this, &press);
    }
    QLineEdit *yearFrom, *monthFrom, *dayFrom, *yearTo, *monthTo, *dayTo;
};

// How Enter reaches OK: the dialog makes OK its default button, or Enter stops moving on.
enum class EnterRoute { DefaultButton, NoNextControl };

} // namespace

class EnterInPeriodDialog : public ::testing::TestWithParam<EnterRoute> {
protected:
    // The options come before show() and the choices after it: the combos are created without
    // entries, and by then they offer the years and months that choose() looks for.
    void SetUp() override
    {
        d.m_period.emptyYearAllowed = 1;
        d.m_period.emptyMonthAllowed = 1;
        if (GetParam() == EnterRoute::DefaultButton)
            d.SetDefaultId(1);
        else
            d.SetNextCtrlMode(0);
        d.show();
        choose(&d, 2007, "2022");
        choose(&d, 2008, "03");
    }
    // The data file and the recorder are declared before the dialog, so they are created earlier
    // and outlive it.
    FakeDataFile fake;
    MessageRecorder rec;
    DateRangeDlg d;
};

TEST_P(EnterInPeriodDialog, ReversedDatesKeepTheDialogOpen)
{
    // The combos hold a valid period from SetUp, so the base check passes and the reversed dates
    // are what CheckAndAccept refuses.
    d.type("20230501", "20230401");
    d.dayTo->setFocus();
    d.pressEnter();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("起止时间倒置！")});
    EXPECT_TRUE(d.isVisible());
    d.type("20230401", "20230501");
    d.pressEnter();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_P(EnterInPeriodDialog, TheBasePeriodCheckRunsBeforeTheDialogsOwn)
{
    // The dates are in order, so the month without a year in the combos is the sole reason to
    // refuse. A good result from the dialog's own check must not close it.
    d.type("20230401", "20230501");
    choose(&d, 2007, "");
    d.pressEnter();
    EXPECT_EQ(rec.messages, QStringList{QStringLiteral("未选择年度时，不能选择月份！")});
    EXPECT_TRUE(d.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Routes, EnterInPeriodDialog,
                         ::testing::Values(EnterRoute::DefaultButton, EnterRoute::NoNextControl));

namespace {

class PlacedDlg : public CQoAppDlg {
public:
    PlacedDlg()
        : CQoAppDlg(4322)
    {
        new QVBoxLayout(this);
        for (int id : {2007, 2008})
            addCombo(this, id);
        auto* ok = new QPushButton(QStringLiteral("&S.确定"), this);
        SetCtrlId(ok, 1);
        layout()->addWidget(ok);
        m_period.emptyYearAllowed = 1;
        m_period.emptyMonthAllowed = 1;
    }
};

// Records what the dialogs ask of the position store.
struct PositionLog {
    // The three hooks replace the real store and write each call as text, such as "place 4322 3".
    // They point to this object, so it has to outlive the dialogs that use it.
    PositionLog()
    {
        QoDlgPosStore s;
        s.placeDialog = [this](int id, QWidget*, int mode) { calls << QStringLiteral("place %1 %2").arg(id).arg(mode); };
        s.restore = [this](int id, QWidget*) { calls << QStringLiteral("restore %1").arg(id); };
        s.remember = [this](int id, QWidget*) { calls << QStringLiteral("remember %1").arg(id); };
        m_old = SetQoDlgPosStore(s);
    }
    ~PositionLog() { SetQoDlgPosStore(m_old); }
    QStringList calls;
    QoDlgPosStore m_old;
};

} // namespace

TEST(AppDialog, PlacedThroughTheStoreAndRememberedOnlyWhenOkCloses)
{
    FakeDataFile fake;
    MessageRecorder rec;
    PositionLog log;
    {
        PlacedDlg d;
        d.show();
        // With the default placement mode, showing the dialog asks the store to restore its
        // position.
        EXPECT_EQ(log.calls, QStringList{"restore 4322"});
        choose(&d, 2007, "");
        choose(&d, 2008, "03");
        d.OnOK();
        EXPECT_TRUE(d.isVisible()) << "the period check of the base runs first";
        // The refused OK has added no entry: the position is remembered when the dialog closes,
        // not at each attempt.
        EXPECT_EQ(log.calls.size(), 1);
        choose(&d, 2007, "2022");
        d.OnOK();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(log.calls.value(1), "remember 4322");
    }
    log.calls.clear();
    {
        PlacedDlg d;
        // With this mode the dialog is placed and its position is not restored. Cancelling it adds
        // no entry, so it accounts for just the first of the three expected below.
        d.m_placementMode = 3;
        d.show();
        d.reject();
        PlacedDlg e;
        // With this flag a cancelled dialog is remembered too, which gives the last entry.
        e.m_rememberOnCancel = 1;
        e.show();
        e.reject();
    }
    EXPECT_EQ(log.calls, (QStringList{"place 4322 3", "restore 4322", "remember 4322"}));
}
