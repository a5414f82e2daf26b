/*
 * Checks the period helpers against the shop's São Paulo calendar. presetRange turns a preset key
 * and an instant into a Period that runs from local midnight to 23:59:59 with both bounds in UTC,
 * and daysPeriod does the same for a span of dates. pageCount and isCapped cover list paging.
 * MovementFilterState is driven through a sequence of chip calls, and after each call the test
 * checks which fields of its FinancialFilter changed. Each data-driven slot pairs a _data table of
 * rows with a body that fetches them.
 */
#include "features/financial/movement_periods.h"

#include "support/test_main.h"

#include <QCoreApplication>

using namespace movement_periods;

namespace {

// Every local time built here and every expected text is read in this zone, so a UTC instant is
// judged by the shop's calendar day.
const QTimeZone saoPaulo("America/Sao_Paulo");

// For example, local(2025, 3, 31, 22, 30) is 01:30 UTC on 1 April, which is the case the "today
// late in the evening" row relies on.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), saoPaulo);
}

// A period as the shop reads it: both bounds in São Paulo's clock.
QString localText(const Period &period)
{
    // Both bounds are converted back to São Paulo before formatting, so rows can state wall-clock
    // text even though the bounds themselves are UTC.
    return period.start.toTimeZone(saoPaulo).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
           + QStringLiteral(" – ")
           + period.end.toTimeZone(saoPaulo).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Inclusive at both ends to match an end of 23:59:59: a movement at exactly 23:59:59 counts, while
// 00:00:00 of the next day does not.
bool contains(const Period &period, const QDateTime &instant)
{
    return instant >= period.start && instant <= period.end;
}

} // namespace

// The period presets in the shop's calendar, the paging of the financial lists, and how the
// movements tab's chips change its filter.
class MovementPeriodsTest : public QObject
{
    Q_OBJECT

private slots:
    void presetsCoverWholeLocalDays_data();
    void presetsCoverWholeLocalDays();
    void boundsAreUtcAndHoldTheLastMinuteOfTheDay();
    void unknownKeysGiveNoPeriod();
    void chipLabelsDependOnTheFuturePresets();
    void pagingHoldsTenPagesOfThirty_data();
    void pagingHoldsTenPagesOfThirty();
    void chipsChangeOnlyWhatTheyName();
    void customRangeAndPickableDates();
};

// Each row gives a preset key, the instant passed as now, and the expected span as São Paulo
// wall-clock text.
void MovementPeriodsTest::presetsCoverWholeLocalDays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");

    const QDateTime march10 = local(2025, 3, 10, 15, 0);
    // Past presets end today and count today as one of their days, so "7d" on 10 March starts on
    // the 4th (4 to 10 is seven days). Future presets start today, so "next7" ends on the 16th.
    QTest::newRow("7d") << "7d" << march10 << "04/03/2025 00:00:00 – 10/03/2025 23:59:59";
    QTest::newRow("next7") << "next7" << march10 << "10/03/2025 00:00:00 – 16/03/2025 23:59:59";
    QTest::newRow("today") << "today" << march10 << "10/03/2025 00:00:00 – 10/03/2025 23:59:59";
    // 24 to 28 February is five days and 1 to 10 March is ten, which makes fifteen.
    QTest::newRow("15d") << "15d" << march10 << "24/02/2025 00:00:00 – 10/03/2025 23:59:59";
    // 22 days of March (10 to 31) plus 8 of April make thirty, so the span ends on 8 April.
    QTest::newRow("next30") << "next30" << march10 << "10/03/2025 00:00:00 – 08/04/2025 23:59:59";
    // Month and year boundaries.
    QTest::newRow("yesterday on the first of a month")
        << "yesterday" << local(2025, 3, 1, 8, 0) << "28/02/2025 00:00:00 – 28/02/2025 23:59:59";
    // Five minutes past local midnight already counts as the new year, so "yesterday" is the last
    // day of the previous year.
    QTest::newRow("yesterday on new year's day")
        << "yesterday" << local(2025, 1, 1, 0, 5) << "31/12/2024 00:00:00 – 31/12/2024 23:59:59";
    // 2024 is a leap year, so 29 February days plus 1 March make thirty and the span starts on 1
    // February.
    QTest::newRow("30d over a leap february")
        << "30d" << local(2024, 3, 1, 12, 0) << "01/02/2024 00:00:00 – 01/03/2024 23:59:59";
    // 25 to 31 December is seven days and 1 to 8 January is eight, which makes fifteen across the
    // year change.
    QTest::newRow("next15 into next year")
        << "next15" << local(2025, 12, 25, 9, 0) << "25/12/2025 00:00:00 – 08/01/2026 23:59:59";
    // At 22:30 in São Paulo it is already tomorrow in UTC: today is still the shop's day.
    QTest::newRow("today late in the evening")
        << "today" << local(2025, 3, 31, 22, 30) << "31/03/2025 00:00:00 – 31/03/2025 23:59:59";
    // This is the same instant as 22:30 local on 31 March, given in UTC. The expected span matches
    // the row above, so now must be taken into the shop's zone before its date is used.
    QTest::newRow("today given in UTC after midnight there")
        << "today" << QDateTime(QDate(2025, 4, 1), QTime(1, 30), Qt::UTC)
        << "31/03/2025 00:00:00 – 31/03/2025 23:59:59";
    // Local midnight itself already belongs to the new day.
    QTest::newRow("today right at local midnight")
        << "today" << local(2025, 4, 1, 0, 0) << "01/04/2025 00:00:00 – 01/04/2025 23:59:59";
}

void MovementPeriodsTest::presetsCoverWholeLocalDays()
{
    QFETCH(QString, key);
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);
    // Every key in the table is a known preset, so an empty optional fails the row before it is
    // dereferenced.
    const std::optional<Period> period = presetRange(key, now, saoPaulo);
    QVERIFY(period);
    QCOMPARE(localText(*period), expected);
}

void MovementPeriodsTest::boundsAreUtcAndHoldTheLastMinuteOfTheDay()
{
    const Period today = *presetRange(QStringLiteral("today"), local(2025, 3, 31, 10, 0), saoPaulo);
    // The spec check proves the bounds are stored in UTC, not merely equal as instants.
    QCOMPARE(today.start.timeSpec(), Qt::UTC);
    QCOMPARE(today.end.timeSpec(), Qt::UTC);
    // Local midnight is 03:00 UTC, and 23:59:59 local on the 31st is 02:59:59 UTC on 1 April.
    QCOMPARE(today.start, QDateTime(QDate(2025, 3, 31), QTime(3, 0), Qt::UTC));
    QCOMPARE(today.end, QDateTime(QDate(2025, 4, 1), QTime(2, 59, 59), Qt::UTC));

    // A movement at 23:30 on the last day of March belongs to March (it is April in UTC), and
    // one at midnight belongs to April.
    const Period march = daysPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31), saoPaulo);
    // QDateTime compares instants, so a local time and a UTC bound compare correctly: 23:30 local
    // is 02:30 UTC on 1 April, which is still before the end bound.
    QVERIFY(contains(march, local(2025, 3, 31, 23, 30)));
    QVERIFY(contains(march, local(2025, 3, 1, 0, 0)));
    QVERIFY(!contains(march, local(2025, 4, 1, 0, 0)));
    // One second before the month starts falls outside it.
    QVERIFY(!contains(march, local(2025, 2, 28, 23, 59, 59)));
    QVERIFY(contains(today, local(2025, 3, 31, 23, 30)));
    // The same check across the year boundary.
    const Period december = daysPeriod(QDate(2024, 12, 1), QDate(2024, 12, 31), saoPaulo);
    QVERIFY(contains(december, local(2024, 12, 31, 23, 30)));
    QVERIFY(!contains(december, local(2025, 1, 1, 0, 0)));
}

void MovementPeriodsTest::unknownKeysGiveNoPeriod()
{
    const QDateTime now = local(2025, 3, 10, 15, 0);
    // The list holds chip keys that are not presets ("all", "custom"), an empty key and near
    // misses. Each must give no period, and QVERIFY2 prints the failing key.
    for (const char *key : {"all", "custom", "", "8d", "month"})
        QVERIFY2(!presetRange(QString::fromLatin1(key), now, saoPaulo), key);
}

void MovementPeriodsTest::chipLabelsDependOnTheFuturePresets()
{
    QStringList movements;
    // With false the labels are those of the movements tab, which has no future presets; "Período"
    // is the label of the last chip.
    for (const Preset &preset : presets(false))
        movements.append(preset.label);
    QCOMPARE(movements, (QStringList{"Hoje", "Ontem", "7 dias", "15 dias", "30 dias", "Período"}));
    QStringList accounts;
    // With true the future presets sit between the past ones and "custom".
    for (const Preset &preset : presets(true))
        accounts.append(preset.key);
    QCOMPARE(accounts, (QStringList{"today", "yesterday", "7d", "15d", "30d", "next7", "next15",
                                    "next30", "custom"}));
    // When future presets are shown, the third chip's label changes from "7 dias" to "Últ. 7".
    QCOMPARE(presets(true).at(2).label, QStringLiteral("Últ. 7"));
}

void MovementPeriodsTest::pagingHoldsTenPagesOfThirty_data()
{
    // Pages hold thirty rows and there are at most ten. For example, 31 rows give 2 pages, and 301
    // rows give 10 pages with capped true.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("capped");
    // Zero rows still give one page.
    QTest::newRow("none") << qint64(0) << 1 << false;
    QTest::newRow("one page") << qint64(30) << 1 << false;
    QTest::newRow("one more") << qint64(31) << 2 << false;
    QTest::newRow("accounts") << qint64(45) << 2 << false;
    // 300 rows fill exactly ten pages and are not capped; only a total past 300 is capped.
    QTest::newRow("limit") << qint64(300) << 10 << false;
    QTest::newRow("past the limit") << qint64(301) << 10 << true;
    QTest::newRow("far past") << qint64(5000) << 10 << true;
}

void MovementPeriodsTest::pagingHoldsTenPagesOfThirty()
{
    QFETCH(qint64, total);
    QFETCH(int, pages);
    QFETCH(bool, capped);
    QCOMPARE(pageCount(total), pages);
    QCOMPARE(isCapped(total), capped);
}

void MovementPeriodsTest::chipsChangeOnlyWhatTheyName()
{
    const QDateTime now = local(2025, 3, 10, 15, 0);
    MovementFilterState state;
    // A new state starts as the "all" selection.
    QVERIFY(state.isAll());

    state.setPreset(QStringLiteral("7d"), now, saoPaulo);
    // The 7-day bounds are kept so later chips can be shown to leave them unchanged.
    const FinancialFilter week = state.filter;
    QVERIFY(!state.isAll());
    QCOMPARE(state.periodKey, QStringLiteral("7d"));

    // "Entradas" keeps the period and its chip; "Pendentes" then drops the type.
    state.setType(QStringLiteral("in"), true);
    // Choosing a type keeps the period key and its bounds.
    QCOMPARE(state.filter.movementType, QStringLiteral("in"));
    QCOMPARE(state.periodKey, QStringLiteral("7d"));
    QCOMPARE(state.filter.from, week.from);
    state.setPending(true);
    // Pending replaces the type filter: movementType becomes empty while the period end stays.
    QVERIFY(!state.filter.movementType);
    QCOMPARE(state.filter.status, QStringLiteral("pending"));
    QCOMPARE(state.filter.to, week.to);

    // "Saídas" drops the status; unselecting it clears only the type.
    state.setCategory(QStringLiteral("c1"));
    // Choosing a type clears the status set by pending.
    state.setType(QStringLiteral("out"), true);
    QVERIFY(!state.filter.status);
    // Unselecting a type clears only the type; the category set just before it stays.
    state.setType(QStringLiteral("out"), false);
    QVERIFY(!state.filter.movementType);
    QCOMPARE(state.filter.categoryId, QStringLiteral("c1"));
    // nullopt clears the category.
    state.setCategory(std::nullopt);
    QVERIFY(!state.filter.categoryId);

    // Tapping the selected "Hoje" again applies it again, a day later too.
    state.setPreset(QStringLiteral("today"), now, saoPaulo);
    // Tapping the same preset again recomputes it from the new now instead of being ignored, so
    // the bounds move to 11 March.
    state.setPreset(QStringLiteral("today"), now.addDays(1), saoPaulo);
    QCOMPARE(state.periodKey, QStringLiteral("today"));
    QCOMPARE(state.filter.from->toTimeZone(saoPaulo).date(), QDate(2025, 3, 11));

    state.setType(QStringLiteral("in"), true);
    // selectAll resets the whole filter to its default, even after a type was just set.
    state.selectAll();
    QVERIFY(state.isAll());
    QCOMPARE(state.periodKey, QStringLiteral("all"));
    QCOMPARE(state.filter, FinancialFilter{});
}

void MovementPeriodsTest::customRangeAndPickableDates()
{
    MovementFilterState state;
    // A custom range covers its first and last dates in full local days.
    state.setCustom(QDate(2025, 2, 1), QDate(2025, 2, 28), saoPaulo);
    QCOMPARE(state.periodKey, QStringLiteral("custom"));
    QCOMPARE(localText({*state.filter.from, *state.filter.to}),
             QStringLiteral("01/02/2025 00:00:00 – 28/02/2025 23:59:59"));
    QCOMPARE(state.filter.from->timeSpec(), Qt::UTC);

    // With today on 10 March 2025, the pickable range is expected to run from 1 January 2020 to 1
    // January 2026.
    QCOMPARE(firstPickableDate(QDate(2025, 3, 10)), QDate(2020, 1, 1));
    QCOMPARE(lastPickableDate(QDate(2025, 3, 10)), QDate(2026, 1, 1));
}

VENDIMO_TEST_MAIN(MovementPeriodsTest, QCoreApplication)
#include "movement_periods_test.moc"
