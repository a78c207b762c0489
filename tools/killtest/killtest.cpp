// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The kill test: saves of score.dat and data.ini, each made by a child process with the program's own
// code and killed with SIGKILL at a random moment, in a writable folder and in one that takes no new
// file (where both files are written in place). After each kill the file must hold its old or its new
// content whole; in place, data.ini may also be half-way, but then never empty and with every key
// but the one being written reading as before. Prints the counts; exits 1 when a file was torn.
//
//   build/killtest [saves per case, 1000] [seed] [--qsavefile]
//
//   build/killtest --copies [seconds per folder, 10] [seed]
//
// With --copies, three copies of the program save at once, each its own counter into data.ini (a key
// of its own) and score.dat (a slot of its own), telling each pair of saves once it is done; the
// copies are killed at random moments, 2 to 30 ms apart, and started again, for some seconds in a
// normal folder, one that takes no new file, and a shared one (1777) with a stranger's .pexilon.lock
// and read locks of every kind on the player's own files. No acknowledged save may be lost: each copy
// finds, before it saves again, the counter it told last (a copy started again: the last one its
// killed predecessor told), and at the end each file holds at least the last one told.
//
// With --qsavefile each save is made by Qt's QSaveFile instead (opened Unbuffered, with the direct
// write fallback where the folder takes no new file, writing the whole new content), under the same
// kills and the same checks: the measurement docs/saving.md cites for keeping our own writer.
//
// Run as root, the child takes an ordinary user's file identity (as the tests' AsOrdinaryUser
// does), since root ignores a folder's permission bits. Each save starts from a freshly made old
// file, so the trials are independent; settings files mix short names with names of up to 2047
// characters, and half of them carry comments of some KB, so that both ways of writing in place
// (within one page, across pages) are met.
#include "platform/files/appdir.h"
#include "platform/files/fileio.h"
#include "platform/files/inifile.h"
#include "records/scorefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

std::mt19937_64 rng;
bool withQSaveFile = false;

// The whole new content through QSaveFile, as an application following Qt's advice would save it.
void saveWithQSaveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() ||
        !f.commit())
        throw pex::Error(f.errorString());
}

int uniform(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

qint64 nowNs()
{
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the old content as root, in place, before the child starts.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

QByteArray randomName(int length)
{
    QByteArray n;
    for (int i = 0; i < length; ++i)
        n.append(char(uniform(0, 1) ? uniform('a', 'z') : uniform('A', 'Z')));
    return n;
}

QByteArray randomNameOfSomeLength()
{
    const int kind = uniform(0, 9);
    return randomName(kind < 3 ? uniform(0, 20) : kind < 5 ? uniform(1000, 1500) : uniform(1800, 2047));
}

const char *const Keys[] = { "hard", "col", "pl1", "pl2", "nabor" };

// A settings file: the five keys in some order, as the program leaves one, and in half the files a few
// KB of comment lines among them, as a player who edits the file might leave one. The two names of at
// most 2047 characters alone hardly make a file longer than a page; the comments make many.
QByteArray randomIni()
{
    std::vector<QByteArray> lines{ "hard=" + QByteArray::number(uniform(0, 1)),
                                   "col=" + QByteArray::number(uniform(0, 1)),
                                   "pl1=" + randomNameOfSomeLength(), "pl2=" + randomNameOfSomeLength(),
                                   "nabor=" + QByteArray::number(uniform(0, 4)) };
    if (uniform(0, 1)) {
        QByteArray comments;
        const int size = uniform(1000, 6000);
        while (comments.size() < size)
            comments += "; " + randomName(uniform(10, 70)) + "\r\n";
        comments.chop(2);
        lines.push_back(comments);
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    QByteArray file = "[sets]\r\n";
    for (const QByteArray &l : lines)
        file += l + "\r\n";
    return file;
}

pex::TScoreRecord randomRecord()
{
    pex::TScoreRecord r = pex::defaultScoreRecord();
    for (pex::TScoreSlot &slot : r.Table.Slots) {
        int misses = uniform(0, 10);
        for (pex::TScoreEntry &e : slot.Places) {
            e.Name = pex::copyName12(QString::fromLatin1(randomName(uniform(1, 12))));
            e.MissCount = misses;
            misses += uniform(0, 10);
        }
    }
    r.Trailer = uniform(1, 9);
    return r;
}

QList<std::optional<QByteArray>> keyValues(const QByteArray &file)
{
    QList<std::optional<QByteArray>> out;
    for (const char *k : Keys)
        out << pex::ini::findValue(file, "sets", k);
    return out;
}

void becomeOrdinaryUser()
{
    if (::geteuid() == 0) {
        ::setfsgid(65534);
        ::setfsuid(65534);
    }
}

// One save in a child process. The child tells the parent over a pipe that it starts, then saves.
// With delayNs < 0 the child is left to finish; otherwise it is killed that long after it started.
// Returns true when the child was killed before it had ended.
template <typename Save> bool saveInChild(Save save, qint64 delayNs, qint64 *tookNs = nullptr)
{
    int ready[2];
    if (::pipe(ready) != 0)
        std::exit(2);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        becomeOrdinaryUser();
        const char go = 'g';
        (void)!::write(ready[1], &go, 1);
        int code = 0;
        try {
            save();
        } catch (const pex::Error &e) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(e.text()));
            code = 1;
        }
        ::_exit(code);
    }
    ::close(ready[1]);
    char go;
    while (::read(ready[0], &go, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    const qint64 started = nowNs();
    if (delayNs >= 0) {
        // Spinning, not sleeping: a sleep could not hit moments a few microseconds apart.
        while (nowNs() - started < delayNs) {
        }
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (tookNs)
        *tookNs = nowNs() - started;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a save failed without being killed\n");
        std::exit(2);
    }
    return WIFSIGNALED(status);
}

struct Counts {
    int kills = 0, old = 0, fresh = 0, between = 0, torn = 0, ended = 0;
    int acrossPages = 0; // in-place updates of data.ini that move lines across pages (four writes)
};

struct Case {
    bool ini;
    bool refusing;
};

// A save of the case's file, from a freshly made old content; returns the old and the new content
// and the function the child runs.
struct Trial {
    QByteArray old, updated;
    std::function<void()> save;
    int writtenKey = -1;
};

Trial makeTrial(const Case &c, const QString &path)
{
    Trial t;
    if (c.ini) {
        // A value that is already there is no save at all: the program writes nothing then.
        QByteArray value;
        do {
            t.old = randomIni();
            t.writtenKey = uniform(0, 4);
            if (t.writtenKey == 2 || t.writtenKey == 3)
                value = randomNameOfSomeLength();
            else
                value = QByteArray::number(t.writtenKey == 4 ? uniform(-3, 9) : uniform(0, 1));
            t.updated = pex::ini::withValue(t.old, "sets", Keys[t.writtenKey], pex::ini::storedForm(value));
        } while (t.updated == t.old);
        const QString key = QString::fromLatin1(Keys[t.writtenKey]);
        t.save = [path, key, value, updated = t.updated] {
            if (withQSaveFile)
                saveWithQSaveFile(path, updated);
            else
                pex::IniFile(path).writeString(QStringLiteral("sets"), key, QString::fromLatin1(value));
        };
    } else {
        const pex::TScoreRecord before = randomRecord();
        t.old = pex::scoreRecordBytes(before);
        // A result that takes a place: fewer misses than the slot's last place.
        const int slot = uniform(0, 9);
        const int32_t misses = uniform(0, before.Table.Slots[slot].Places[4].MissCount - 1);
        const auto name = pex::copyName12(QString::fromLatin1(randomName(uniform(1, 12))));
        pex::TScoreRecord after = before;
        pex::enterResult(after.Table.Slots[slot], misses, name);
        t.updated = pex::scoreRecordBytes(after);
        t.save = [path, slot, misses, name, updated = t.updated] {
            if (withQSaveFile)
                return saveWithQSaveFile(path, updated);
            pex::updateScoreFile(path, [&](pex::TScoreRecord &record, bool) {
                return pex::enterResult(record.Table.Slots[slot], misses, name) > 0;
            });
        };
    }
    return t;
}

// The new files of killed saves still there: ours (".<name>.*") and QSaveFile's ("<name>.XXXXXX").
int leftovers(const QString &folder, const QString &name)
{
    const QRegularExpression theirs(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(name)));
    int n = 0;
    for (const QString &f : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        n += f.startsWith(QLatin1Char('.') + name + QLatin1Char('.')) || theirs.match(f).hasMatch();
    return n;
}

Counts run(const Case &c, const QString &folder, int kills, int *leftAfter, qint64 *window)
{
    const QString name = c.ini ? QStringLiteral("data.ini") : QStringLiteral("score.dat");
    const QString path = folder + QLatin1Char('/') + name;
    // How long a save takes here (flushing to disk makes it vary with the machine's load): kills are
    // spread over that time and a little beyond it.
    std::vector<qint64> took;
    for (int i = 0; i < 25; ++i) {
        Trial t = makeTrial(c, path);
        putFile(path, t.old);
        qint64 ns = 0;
        saveInChild(t.save, -1, &ns);
        took.push_back(ns);
    }
    std::sort(took.begin(), took.end());
    *window = took[took.size() * 9 / 10] * 5 / 4; // the time most saves take here, and a quarter more

    Counts n;
    for (int i = 0; i < kills; ++i) {
        Trial t = makeTrial(c, path);
        putFile(path, t.old);
        if (c.ini && c.refusing &&
            pex::ini::inPlacePatch(t.old, t.updated, pex::pageSize()).writes.size() > 1)
            ++n.acrossPages;
        // Log-uniform: as many kills between 1 and 10 us, where the writes of an in-place update
        // follow each other, as between 1 and 10 ms, where the system flushes the file to disk.
        const double logDelay =
            std::uniform_real_distribution<double>(std::log(1000.0), std::log(double(*window)))(rng);
        const qint64 delay = qint64(std::exp(logDelay));
        ++n.kills;
        if (!saveInChild(t.save, delay))
            ++n.ended;
        const QByteArray now = readAll(path);
        if (!c.ini) {
            const QByteArray first = now.left(804);
            if (now.size() >= 804 && first == t.old)
                ++n.old;
            else if (now.size() >= 804 && first == t.updated)
                ++n.fresh;
            else
                ++n.torn;
            continue;
        }
        if (now == t.old) {
            ++n.old;
        } else if (now == t.updated) {
            ++n.fresh;
        } else if (c.refusing && !now.isEmpty()) {
            QList<std::optional<QByteArray>> was = keyValues(t.old), is = keyValues(now);
            was.removeAt(t.writtenKey);
            is.removeAt(t.writtenKey);
            if (was == is)
                ++n.between;
            else
                ++n.torn;
        } else {
            ++n.torn;
        }
    }
    // The next save after the last kill removes what killed saves left behind.
    Trial t = makeTrial(c, path);
    putFile(path, t.old);
    saveInChild(t.save, -1);
    *leftAfter = leftovers(folder, name);
    return n;
}

// ---- --copies -----------------------------------------------------------------------------------

// A copy: from the counter its key holds on, saves counter + 1 to both files and tells "<n>\n"; each
// time it finds a counter in a file below the one it (or, before it started, its predecessor) told
// last, an acknowledged save was lost, and it tells "L\n".
[[noreturn]] void copyLoop(const QString &folder, int index, int told, int floor)
{
    becomeOrdinaryUser();
    const pex::UseDataFiles files(folder);
    const QString key = QStringLiteral("c%1").arg(index);
    const QString ini = folder + QStringLiteral("/data.ini"), score = folder + QStringLiteral("/score.dat");
    const auto tell = [&](const QByteArray &line) {
        if (::write(told, line.constData(), size_t(line.size())) != line.size())
            ::_exit(1);
    };
    const auto inIni = [&] {
        return pex::ini::findValue(pex::IniFile(ini).readBytes(), "sets", key.toLatin1())
            .value_or("0")
            .toInt();
    };
    int last = floor;
    for (int n = inIni() + 1;; ++n) {
        try {
            if (inIni() < last)
                tell("L\n");
            pex::IniFile(ini).writeInteger(QStringLiteral("sets"), key, n);
            pex::updateScoreFile(score, [&](pex::TScoreRecord &record, bool) {
                int32_t &counter = record.Table.Slots[size_t(index)].Places[0].MissCount;
                if (counter < last)
                    tell("L\n");
                counter = n;
                return true;
            });
        } catch (const pex::Error &e) {
            std::fprintf(stderr, "copy %d: %s\n", index, qPrintable(e.text()));
            ::_exit(1);
        }
        tell(QByteArray::number(n) + '\n');
        last = n;
    }
}

struct Copy {
    pid_t pid = 0;
    int pipe = -1;
    QByteArray pending;
    int acknowledged = 0, told = 0, lost = 0;
};

void startCopy(Copy &c, const QString &folder, int index)
{
    int p[2];
    if (::pipe(p) != 0)
        std::exit(2);
    c.pid = ::fork();
    if (c.pid == 0) {
        ::close(p[0]);
        copyLoop(folder, index, p[1], c.acknowledged);
    }
    ::close(p[1]);
    c.pipe = p[0];
}

// Reads what a copy told; with `to end`, all of it until the copy is gone.
void readTold(Copy &c, bool toEnd)
{
    ::fcntl(c.pipe, F_SETFL, toEnd ? 0 : O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(c.pipe, buffer, sizeof buffer)) > 0;)
        c.pending.append(buffer, n);
    for (qsizetype nl; (nl = c.pending.indexOf('\n')) >= 0; c.pending.remove(0, nl + 1)) {
        if (c.pending.startsWith('L')) {
            ++c.lost;
            continue;
        }
        c.acknowledged = std::max(c.acknowledged, c.pending.left(nl).toInt());
        ++c.told;
    }
}

void stopCopy(Copy &c)
{
    ::kill(c.pid, SIGKILL);
    readTold(c, true);
    ::waitpid(c.pid, nullptr, 0);
    ::close(c.pipe);
    c.pending.clear(); // a line cut by the kill was never told whole
}

// One folder: the copies run, killed and started again, for `seconds`; returns the saves lost.
int copiesIn(const QString &folder, const char *what, int seconds)
{
    constexpr int Copies = 3;
    Copy copies[Copies];
    for (int i = 0; i < Copies; ++i)
        startCopy(copies[i], folder, i);
    int kills = 0;
    for (const qint64 end = nowNs() + qint64(seconds) * 1000000000; nowNs() < end;) {
        ::usleep(useconds_t(uniform(2000, 30000)));
        Copy &victim = copies[uniform(0, Copies - 1)];
        const int index = int(&victim - copies);
        stopCopy(victim);
        ++kills;
        startCopy(victim, folder, index);
        for (Copy &c : copies)
            readTold(c, false);
    }
    int acknowledged = 0, lost = 0;
    for (Copy &c : copies) {
        stopCopy(c);
        acknowledged += c.told;
        lost += c.lost;
    }
    const QByteArray ini = readAll(folder + QStringLiteral("/data.ini"));
    const pex::TScoreRecord score = pex::scoreRecordFromBytes(readAll(folder + QStringLiteral("/score.dat")));
    for (int i = 0; i < Copies; ++i) {
        const int inIni = pex::ini::findValue(ini, "sets", "c" + QByteArray::number(i)).value_or("0").toInt();
        const int inScore = score.Table.Slots[size_t(i)].Places[0].MissCount;
        lost += (inIni < copies[i].acknowledged) + (inScore < copies[i].acknowledged);
    }
    std::printf("%s: %d copies, %d kills, %d acknowledged saves of each file, %d of them lost\n", what,
                Copies, kills, acknowledged, lost);
    std::fflush(stdout);
    return lost;
}

int copiesTest(int seconds)
{
    char base[] = "/tmp/pexilon-killtest.XXXXXX";
    if (!::mkdtemp(base))
        return 2;
    ::chmod(base, 0755);
    const QString top = QString::fromLatin1(base);
    const uid_t player = ::geteuid() == 0 ? 65534 : ::geteuid();
    // The player's own locks live in a runtime folder of the player's.
    const QString runtime = top + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    (void)!::chown(QFile::encodeName(runtime).constData(), player, player);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    int lost = 0;
    for (const char *kind : { "normal", "refusing", "shared" }) {
        const QString folder = top + QLatin1Char('/') + QLatin1String(kind);
        const bool shared = std::strcmp(kind, "shared") == 0;
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), shared ? 01777 : 0777);
        for (const char *name : { "/data.ini", "/score.dat" }) {
            const QString file = folder + QLatin1String(name);
            putFile(file, std::strcmp(name, "/data.ini") == 0
                              ? QByteArray("[sets]\r\n")
                              : pex::scoreRecordBytes(pex::defaultScoreRecord()));
            ::chmod(QFile::encodeName(file).constData(), shared ? 0644 : 0666);
            (void)!::chown(QFile::encodeName(file).constData(), player, player);
        }
        pid_t reader = 0;
        if (shared) {
            // A stranger's lock file (for an ordinary user, a link in its place, which is not used
            // either) and a stranger's read locks of every kind on both files.
            const QString lock = folder + QStringLiteral("/.pexilon.lock");
            if (::geteuid() == 0) {
                putFile(lock, QByteArray());
                (void)!::chown(QFile::encodeName(lock).constData(), 12345, 12345);
            } else {
                QFile::link(QStringLiteral("/etc/hostname"), lock);
            }
            int ready[2];
            if (::pipe(ready) != 0)
                return 2;
            reader = ::fork();
            if (reader == 0) {
                if (::geteuid() == 0 && (::setgid(12345) != 0 || ::setuid(12345) != 0))
                    ::_exit(1);
                for (const char *name : { "/data.ini", "/score.dat" }) {
                    const QByteArray path = QFile::encodeName(folder + QLatin1String(name));
                    const int posix = ::open(path.constData(), O_RDONLY),
                              ofd = ::open(path.constData(), O_RDONLY);
                    struct flock fl = {};
                    fl.l_type = F_RDLCK;
                    fl.l_whence = SEEK_SET;
                    if (::fcntl(posix, F_SETLK, &fl) != 0 || ::fcntl(ofd, F_OFD_SETLK, &fl) != 0 ||
                        ::flock(posix, LOCK_SH) != 0)
                        ::_exit(1);
                }
                (void)!::write(ready[1], "y", 1);
                ::pause();
                ::_exit(0);
            }
            char c = 0;
            ::close(ready[1]);
            if (::read(ready[0], &c, 1) != 1)
                return 2;
            ::close(ready[0]);
        }
        if (std::strcmp(kind, "refusing") == 0)
            ::chmod(QFile::encodeName(folder).constData(), 0555);
        lost += copiesIn(folder,
                         shared         ? "a shared folder, strangers' read locks on the player's own files"
                         : *kind == 'r' ? "a folder that takes no new file"
                                        : "a normal folder",
                         seconds);
        if (reader > 0) {
            ::kill(reader, SIGKILL);
            ::waitpid(reader, nullptr, 0);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QDir(top).removeRecursively();
    return lost ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--copies") == 0) {
        rng.seed(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : (unsigned long long)::time(nullptr));
        return copiesTest(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10);
    }
    withQSaveFile = argc > 1 && std::strcmp(argv[argc - 1], "--qsavefile") == 0;
    argc -= withQSaveFile ? 1 : 0;
    const int kills = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const unsigned long long seed =
        argc > 2 ? std::strtoull(argv[2], nullptr, 10) : (unsigned long long)::time(nullptr);
    rng.seed(seed);
    std::printf("kill test: %d saves per case, each killed at a random moment (seed %llu)%s\n", kills, seed,
                withQSaveFile ? ", each save made by QSaveFile" : "");
    std::fflush(stdout);

    char base[] = "/tmp/pexilon-killtest.XXXXXX";
    if (!::mkdtemp(base))
        return 2;
    ::chmod(base, 0755);
    bool torn = false;
    for (const Case c :
         { Case{ false, false }, Case{ false, true }, Case{ true, false }, Case{ true, true } }) {
        const QString folder =
            QString::fromLatin1(base) + (c.refusing ? "/refusing" : "/normal") + (c.ini ? "-ini" : "-score");
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0777);
        const QString file = folder + (c.ini ? "/data.ini" : "/score.dat");
        putFile(file, QByteArray());
        ::chmod(QFile::encodeName(file).constData(), 0666);
        // The player's own file, as the game makes it: a save gives the new file the old one's owner,
        // and where it cannot (another's file) writes in place, which the folder that takes no new
        // file tries.
        if (::geteuid() == 0)
            (void)!::chown(QFile::encodeName(file).constData(), 65534, 65534);
        if (c.refusing)
            ::chmod(QFile::encodeName(folder).constData(), 0555);
        int left = 0;
        qint64 window = 0;
        const Counts n = run(c, folder, kills, &left, &window);
        torn |= n.torn > 0;
        std::printf("%s %s: %d kills, %d old, %d new, ", c.ini ? "data.ini" : "score.dat",
                    c.refusing ? "in a folder that takes no new file" : "in a normal folder", n.kills, n.old,
                    n.fresh);
        if (c.ini && c.refusing)
            std::printf("%d half-way (readable, every other key intact), ", n.between);
        std::printf(
            "%d torn\n    (kills from 1 us to %.0f us after the save began (the time 90%% of saves take "
            "here, "
            "and a quarter), evenly on a log scale; %d saves had ended before their kill; leftover temp "
            "files "
            "after the next save: %d)\n",
            n.torn, window / 1000.0, n.ended, left);
        if (c.ini && c.refusing)
            std::printf(
                "    (%d of these saves moved lines across pages, in four writes; the others wrote once)\n",
                n.acrossPages);
        std::fflush(stdout);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    QDir(QString::fromLatin1(base)).removeRecursively();
    return torn ? 1 : 0;
}
