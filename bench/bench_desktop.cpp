// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Benchmark: what the desktop integration adds to a start of the game: silencing the libraries'
// chatter (first call in a fresh process, as the game makes it) and choosing the folder of the
// game's files, beside a writable executable's folder and in the player's folder. Prints medians.
// The first calls include Qt's own first-use costs (file name encoding, standard paths) that the
// game pays at start-up anyway, and the file system's cost of creating and removing the probe.
//
//   cmake -B build -DPEXILON_BENCH=ON && cmake --build build --target bench_desktop &&
//   build/bench/bench_desktop
#include "platform/files/appdir.h"
#include "platform/process/quiet.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SDL_version linked;
    SDL_GetVersion(&linked); // SDL, and with it ALSA, are loaded as in the game
    // One first call in this fresh process, as the game makes it once per start.
    if (argc > 1 && qstrcmp(argv[1], "--once") == 0) {
        const QString folder = QString::fromLocal8Bit(argv[2]);
        const auto t0 = Clock::now();
        if (folder.isEmpty())
            pex::quietLibraryChatter();
        else
            pex::chooseDataDir(folder, false, folder);
        std::printf("%.1f\n", micros(Clock::now() - t0));
        return 0;
    }
    auto firstCall = [](const QString &folder) {
        std::vector<double> times;
        for (int i = 0; i < 15; ++i) {
            QProcess self;
            self.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--once"), folder });
            self.waitForFinished();
            times.push_back(self.readAllStandardOutput().trimmed().toDouble());
        }
        return median(times);
    };

    QTemporaryDir tmp;
    const QString writable = tmp.filePath(QStringLiteral("game")),
                  home = tmp.filePath(QStringLiteral("home"));
    QDir().mkpath(writable);
    QDir().mkpath(home);
    qputenv("XDG_DATA_HOME", QFile::encodeName(home)); // inherited by the fresh processes
    // A folder that is not there takes no files, as a read-only one: the player's folder is chosen.
    const QString unwritable = tmp.filePath(QStringLiteral("missing"));
    std::printf("first call in a fresh process, medians of 15:\n");
    std::printf("  quietLibraryChatter:                     %7.1f us\n", firstCall(QString()));
    std::printf("  chooseDataDir, writable folder:          %7.1f us\n", firstCall(writable));
    std::printf("  chooseDataDir, the player's folder:      %7.1f us\n", firstCall(unwritable));
    return 0;
}
