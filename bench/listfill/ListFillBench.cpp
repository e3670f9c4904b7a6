// Fills shown skinned lists the way the broker does, from a worker thread and from the GUI
// thread, and prints each time and the worker's ratio to the GUI thread. A run ends when the
// window has painted the last row, so neither side is timed before the user could see it.
#include "MorvelDecorate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

using namespace MorvelDecorate;

namespace {

constexpr int kRows = 10000;

// Counts the paint events of the object it watches; returning false lets each paint go through.
class PaintCounter : public QObject {
public:
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One job row of five columns; the third column's text and image alternate with the parity of i.
void AddJobRow(CMorvelListCtrl& list, int i)
{
    const int row = list.InsertItem(i, QString::number(i + 1));
    list.SetItemText(row, 1, QStringLiteral("Run"), 0xFF0000, kNoColor);
    list.SetItemText(row, 2, i % 2 ? QStringLiteral("Hour") : QStringLiteral("Interval"));
    list.SetItemImage(row, 2, i % 2, kFalse);
    list.SetItemText(row, 3, QStringLiteral("Orders to the warehouse database %1").arg(i));
    list.SetItemText(row, 4, QStringLiteral("2026-12-14 18:20:05"));
}

void AddLogLine(CMorvelListCtrl& list, int i)
{
    list.InsertLog(QStringLiteral("[18:20:05] No. %1 Job End").arg(i), 3);
}

// One way of filling: `setUp` goes to ListCtrlHeaderSetting, `add` adds row i, and `fromWorker`
// chooses the thread that calls it.
struct Case {
    const char* name;
    int setUp;  // 1 job list, 2 log list
    std::function<void(CMorvelListCtrl&, int)> add;
    bool fromWorker;
};

struct Times {
    double calls;    // until the last call returned
    double painted;  // until the window painted the last row
};

// Each run gets a fresh shown list. The 20 ms wait lets it settle before the counter is installed,
// and the clock starts only after that.
Times RunOnce(const Case& c)
{
    CMorvelListCtrl list;
    list.resize(700, 300);
    list.ListCtrlHeaderSetting(c.setUp);
    list.show();
    QTest::qWait(20);
    PaintCounter counter;
    list.viewport()->installEventFilter(&counter);

    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> callsDone{0};
    if (c.fromWorker) {
        std::atomic<bool> done{false};
        // The GUI thread keeps handling events, waiting up to 5 ms at a time, until the worker
        // sets `done`; the join follows.
        std::thread worker([&] {
            for (int i = 0; i < kRows; ++i)
                c.add(list, i);
            callsDone = clock.nsecsElapsed();
            done = true;
        });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        worker.join();
    } else {
        for (int i = 0; i < kRows; ++i)
            c.add(list, i);
        callsDone = clock.nsecsElapsed();
    }
    // The last changes reach the view and the window paints them.
    while (list.model()->rowCount() != kRows)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // Forcing an update and waiting for a paint after it makes the `painted` time include a paint
    // of the full list, not an earlier one.
    const int paintsBefore = counter.paints;
    list.viewport()->update();
    while (counter.paints == paintsBefore)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    // Both times come from the same clock, in seconds.
    const Times times{callsDone / 1e9, clock.nsecsElapsed() / 1e9};

    const int last = kRows - 1;
    const QString expected = c.setUp == 1 ? QStringLiteral("Orders to the warehouse database %1").arg(last)
                                          : QStringLiteral("[18:20:05] No. %1 Job End").arg(last);
    // The text column is 3 in the job list and 0 in the log list; a wrong count or a wrong last
    // text ends the benchmark with 1.
    if (list.GetItemCount() != kRows || list.GetItemText(last, c.setUp == 1 ? 3 : 0) != expected) {
        std::fprintf(stderr, "%s: the list does not hold the rows it was given\n", c.name);
        std::exit(1);
    }
    return times;
}

// Sorts a copy; with an even count it returns the upper middle value, for example index 2 of 4. It
// needs at least one value, which rounds >= 1 ensures.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // There is always at least one round: an argument of 0 or one that is not a number gives 1,
    // and no argument gives 5.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const Case cases[] = {
        {"job rows, GUI thread", 1, AddJobRow, false},
        {"job rows, worker", 1, AddJobRow, true},
        {"log lines, GUI thread", 2, AddLogLine, false},
        {"log lines, worker", 2, AddLogLine, true},
    };
    std::vector<std::vector<double>> calls(std::size(cases));
    std::vector<std::vector<double>> painted(std::size(cases));
    for (int round = 0; round < rounds; ++round) {  // interleaved: GUI, worker, GUI, worker ...
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Times times = RunOnce(cases[i]);
            calls[i].push_back(times.calls);
            painted[i].push_back(times.painted);
        }
    }

    std::printf("%d rows a fill, %d rounds interleaved, platform %s; medians:\n", kRows, rounds,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  %-24s %14s %14s\n", "", "calls done", "last row shown");
    for (size_t i = 0; i < std::size(cases); ++i)
        std::printf("  %-24s %12.3f s %12.3f s\n", cases[i].name, Median(calls[i]), Median(painted[i]));
    // Indices 1 over 0 and 3 over 2 pair each worker case with its GUI-thread case; a ratio above
    // 1 means the worker took longer.
    std::printf("  worker / GUI thread until shown: job rows %.2fx, log lines %.2fx\n",
                Median(painted[1]) / Median(painted[0]), Median(painted[3]) / Median(painted[2]));
    return 0;
}
