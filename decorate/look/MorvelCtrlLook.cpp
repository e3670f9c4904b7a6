// The older build's look: a main dialog with its job and error lists, the about box and the
// question box, saved as screen pictures into a folder (see docs/look/take-screenshots).
#include "MorvelCtrl.h"

#include "LookShot.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <cstdio>

using namespace MorvelCtrl;

namespace {

// A dialog with two list controls placed at fixed coordinates inside it.
class MainLook : public CMorvelDialog {
public:
    // Both lists are built with the dialog as parent before the body places them.
    MainLook() : CMorvelDialog(128, nullptr), jobs(this), errors(this)
    {
        setWindowTitle(QStringLiteral("Morvel Broker"));
        resize(700, 460);
        PlaceControl(&jobs, 10, 10, 660, 220);
        PlaceControl(&errors, 10, 245, 660, 140);
    }
    void Fill()
    {
        // Both lists get their set-up calls before the first row goes in.
        jobs.JobListCtrlSetting();
        errors.ErrorListCtrlSetting();
        const char* names[] = {"Orders to the warehouse database", "Nightly customer archive",
                               "Price list to the web shop"};
        for (int i = 0; i < 3; ++i) {
            // The cells below are addressed with the row number InsertItem returns, not with i.
            const int row = jobs.InsertItem(i, QString::number(i + 1));
            jobs.SetItemText(row, 1, QStringLiteral("Run"), 0xFF0000, kNoColor);
            // The interval in seconds, or the hour of the daily job, as the broker shows it.
            jobs.SetItemText(row, 2, i == 1 ? QStringLiteral("2") : QString::number(60 * (i + 1)));
            // The second row's interval "2" is paired with image 1; the other rows use image 0.
            jobs.SetItemImage(row, 2, i == 1 ? 1 : 0, false);
            jobs.SetItemText(row, 3, QString::fromLatin1(names[i]));
            jobs.SetItemText(row, 4, QStringLiteral("2026-12-14 18:2%1:00").arg(i));
        }
        errors.ErrLog(QStringLiteral("[18:20:03] Destination query failed: duplicate key, row rolled back"));
    }
    CMorvelListCtrl jobs;
    CMorvelListCtrl errors;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A wrong argument count exits with 2, which keeps usage errors apart from a failed save (1).
    if (argc != 2) {
        std::fprintf(stderr, "usage: MorvelCtrlLook <folder for the pictures>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Creates the folder along with any missing parents. Its result is not checked, so a failure
    // only shows later as a failed save.
    QDir().mkpath(folder);

    MainLook main;
    // The notification target is set before the lists are filled and shown.
    SetMorvelMainWindow(&main);
    main.Fill();
    main.move(40, 40);
    main.show();
    main.activateWindow();
    // ok is combined with &=, so every picture is still attempted and any failed save ends with
    // exit code 1.
    bool ok = SaveWindowPicture(&main, folder + QStringLiteral("/older-build-dialog.png"));

    // The about box is parented to the main dialog and filled through its public fields before it
    // is shown.
    CMorvelAbout about(&main);
    about.m_strTitle = QStringLiteral("Morvel Broker");
    about.m_strVersion = QStringLiteral("Version " MORVEL_VERSION_TEXT);
    about.m_strDescription = QStringLiteral("Moves rows between databases, a remote query agent and web hosts on timers.");
    about.m_strLink = QStringLiteral("Morvel Broker manual: press F1");
    about.show();
    about.activateWindow();
    ok &= SaveWindowPicture(&about, folder + QStringLiteral("/older-build-about.png"));
    return ok ? 0 : 1;
}
