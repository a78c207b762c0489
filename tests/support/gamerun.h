// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The built game as a player starts it: a copy of the executable in a folder of the test's choosing,
// a home and a temporary folder of the test's own, and an ordinary user's identity when the tests
// run as root. For the tests that need the real program rather than its objects.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// The identity the tests take on when they run as root: nobody, as AsOrdinaryUser uses it.
constexpr uid_t OrdinaryUid = 65534;
constexpr gid_t OrdinaryGid = 65534;

// Puts a copy of the built game into folder as "pexilon"; returns its path, or an empty string.
inline QString copyGame(const QString &builtGame, const QString &folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("pexilon"));
    QFile::remove(target);
    if (!QFile::copy(builtGame, target) || ::chmod(QFile::encodeName(target).constData(), 0755) != 0)
        return QString();
    return target;
}

// Gives a folder to the ordinary user, so that the game started by startGame() may write there.
inline bool giveToOrdinaryUser(const QString &folder)
{
    if (::geteuid() != 0)
        return true;
    return ::chown(QFile::encodeName(folder).constData(), OrdinaryUid, OrdinaryGid) == 0;
}

// The environment of a player's start: offscreen, the given audio driver, HOME and TMPDIR in the
// test's own folders, no XDG folders set (so that the defaults under HOME and TMPDIR apply).
inline QProcessEnvironment playerEnvironment(const QString &home, const QString &tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    for (const char *name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                              "AUDIODEV", "SDL_AUDIO_DEVICE_NAME" })
        env.remove(QString::fromLatin1(name));
    return env;
}

// Starts the game; as the ordinary user when the tests run as root.
inline void startGame(QProcess &game, const QString &program, const QProcessEnvironment &env)
{
    game.setProgram(program);
    game.setWorkingDirectory(QDir::rootPath()); // the working folder must play no part
    game.setProcessEnvironment(env);
    game.setChildProcessModifier([] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(OrdinaryGid) != 0 || ::setuid(OrdinaryUid) != 0))
            ::_exit(126);
    });
    game.start();
}

// Ends the game as a desktop session does at logout: SIGTERM, and SIGKILL when it is still there
// after a while (a build that does not yet end on SIGTERM).
inline void endGame(QProcess &game)
{
    if (game.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(game.processId()), SIGTERM);
    if (!game.waitForFinished(1500)) {
        game.kill();
        game.waitForFinished(5000);
    }
}
