// Shows the broker family's look (a main dialog with a job list, a log list and the EXIT
// button, and the yes/no question box) and saves screen pictures of it into a folder.
// Run it on a real or virtual X server; docs/look/take-screenshots does that under Xvfb.
#include "MorvelDecorate.h"

#include "LookShot.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <cstdio>

using namespace MorvelDecorate;

namespace {

// One job-list row; statusColor becomes the text colour of the status cell.
struct JobRow {
    const char* status;
    COLORREF statusColor;
    int image;
    const char* interval;  // seconds, or the hour of a daily job, as the broker shows it
    const char* name;
    const char* lastRun;
};

// A dialog with two lists, an exit button and two labels, all parented to it and placed at fixed
// coordinates.
class BrokerLook : public CMorvelDialog {
public:
    BrokerLook() : CMorvelDialog(128, nullptr), jobs(this), logs(this), exitButton(this), jobLabel(this), logLabel(this)
    {
        setWindowTitle(QStringLiteral("Morvel Broker"));
        resize(700, 600);
        jobLabel.setText(QStringLiteral("Job List"));
        logLabel.setText(QStringLiteral("Log List"));
        exitButton.setText(QStringLiteral("EXIT"));
        PlaceControl(&jobLabel, 10, 10, 50, 20);
        PlaceControl(&jobs, 10, 35, 660, 268);
        PlaceControl(&logLabel, 10, 320, 60, 20);
        PlaceControl(&logs, 10, 345, 660, 150);
        PlaceControl(&exitButton, 582, 505, 90, 27);
        // Each list gets its header set-up after being placed, with a different argument for each
        // list.
        jobs.ListCtrlHeaderSetting(1);
        logs.ListCtrlHeaderSetting(2);
        exitButton.ButtonNoSetting();

        // Five rows; the loop below counts to 5 to match.
        const JobRow rows[] = {
            {"Run", 0xFF0000, 0, "60", "Orders to the warehouse database", "2026-12-14 18:20:05"},
            {"Run", 0xFF0000, 1, "2", "Nightly customer archive", "2026-12-14 02:00:00"},
            {"Stop", 0x0000FF, 0, "900", "Price list to the web shop", "2026-12-13 17:45:10"},
            {"Run", 0xFF0000, 0, "30", "Stock levels from the remote agent", "2026-12-14 18:19:40"},
            {"Run", 0xFF0000, 1, "6", "Monthly sales summary", "2026-12-01 06:00:00"},
        };
        for (int i = 0; i < 5; ++i) {
            const JobRow& r = rows[i];
            // Column 0 holds the 1-based row number as the label, and later cells use the row
            // InsertItem returns.
            const int row = jobs.InsertItem(i, QString::number(i + 1));
            // Only the status cell gets a text colour; kNoColor is passed for its second colour.
            jobs.SetItemText(row, 1, QString::fromLatin1(r.status), r.statusColor, kNoColor);
            jobs.SetItemText(row, 2, QString::fromLatin1(r.interval));
            // The image goes into the interval column, next to its text.
            jobs.SetItemImage(row, 2, r.image, kFalse);
            jobs.SetItemText(row, 3, QString::fromLatin1(r.name));
            jobs.SetItemText(row, 4, QString::fromLatin1(r.lastRun));
        }
        // Each log line carries a level that is passed to InsertLog as it stands, in the order
        // shown.
        const struct {
            const char* text;
            int level;
        } lines[] = {{"[18:19:40] No. 4 Job Start", 3},
                     {"[18:19:41] No. 4 Job End", 3},
                     {"[18:20:01] No. 1 Job Start", 3},
                     {"[18:20:03] Destination query failed: duplicate key, row rolled back", 2},
                     {"[18:20:05] No. 1 Job End", 3}};
        for (const auto& line : lines)
            logs.InsertLog(QString::fromLatin1(line.text), line.level);
    }

    CMorvelListCtrl jobs;
    CMorvelListCtrl logs;
    CMorvelButton exitButton;
    QLabel jobLabel;
    QLabel logLabel;
};

class QuestionLook : public CMorvelDialog {
public:
    // The question box is parented to the broker dialog it asks about.
    explicit QuestionLook(QWidget* parent) : CMorvelDialog(129, parent), question(this), yes(this), no(this)
    {
        setWindowTitle(QStringLiteral("Morvel Broker"));
        resize(400, 150);
        question.setText(QStringLiteral("Are you sure you want to exit Morvel Broker?"));
        // The label's font is set explicitly rather than left to the dialog.
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(11);
        font.setWeight(QFont::Black);
        question.setFont(font);
        question.setAlignment(Qt::AlignCenter);
        yes.setText(QStringLiteral("Yes"));
        no.setText(QStringLiteral("No"));
        PlaceControl(&question, 10, 8, 360, 40);
        // The two buttons sit side by side under the question and get their own set-ups after
        // placement.
        PlaceControl(&yes, 80, 55, 90, 30);
        PlaceControl(&no, 204, 55, 90, 30);
        yes.ButtonYesSetting();
        no.ButtonNoSetting();
    }
    QLabel question;
    CMorvelButton yes;
    CMorvelButton no;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: MorvelLook <folder for the pictures>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    BrokerLook broker;
    // The notification target is registered before the dialog is shown.
    SetMorvelMainWindow(&broker);
    broker.move(40, 40);
    broker.show();
    broker.activateWindow();
    // Focus and the selection of row 1 are set before the grab, so the picture shows a focused
    // list with a selected row.
    broker.jobs.setFocus();
    broker.jobs.SetCurSel(1);
    bool ok = SaveWindowPicture(&broker, folder + QStringLiteral("/broker-dialog.png"));

    // The question box opens over the broker dialog and becomes the active window.
    QuestionLook question(&broker);
    question.move(190, 265);
    question.show();
    question.activateWindow();
    ok &= SaveWindowPicture(&question, folder + QStringLiteral("/question-box.png"));
    // The broker is grabbed a second time while the question box is still active, which gives its
    // inactive look.
    ok &= SaveWindowPicture(&broker, folder + QStringLiteral("/broker-dialog-inactive.png"));
    return ok ? 0 : 1;
}
