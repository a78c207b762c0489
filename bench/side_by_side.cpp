// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Side by side: starts each program as a fresh process from a fresh folder, round after round, on
// the X display named by DISPLAY, and prints the median, the spread and the ratio to the first
// program of what a user meets: how soon the window comes up, the memory it holds, and what it
// costs while it sits idle. Usually run through `./dev bench`, which builds it, the game and the
// bare window and gives it a private Xvfb when there is no display.
//
//   side_by_side [--runs N] [--idle S] [--settle S] [--no-board] [--startup] [--server-pid PID]
//                [--verbose] [--no-warm-up] [--yardsticks K] NAME=PROGRAM [NAME=PROGRAM ...]
//
// (9 rounds, 10 s of idle time after 2 s of settling, one yardstick, unless told otherwise.)
// The first K programs are the yardsticks of the ratios (./dev bench gives two: the bare window and
// the plain form), and every program after them is given as a ratio to each. The programs take turns,
// the order rotating each round (with two, each starts first in every other round), so that
// neither the order nor a busy moment of the machine falls on one of them. Every figure is given
// as the median with the spread (min–max) of the rounds; a ratio is the median of the rounds' own
// ratios (each round's programs ran within seconds of each other, under much the same load), with
// its spread; and the start-up figures are also split by the program's place in the round, so that
// an advantage of going first or second shows.
//
// Each figure is taken from outside the program, the same way for every program:
//  - window mapped: from just before fork() to the MapNotify of the program's first top-level window
//    (the one whose _NET_WM_PID is the child), seen through SubstructureNotify on the root window;
//  - first paint: to the first DamageNotify on that window. A DAMAGE object is put on every
//    top-level window as soon as it is created, so no drawing is missed; Qt creates its windows
//    without a background, so mapping draws nothing and the first damage is the program's first
//    frame reaching the X server;
//  - CPU to first paint: the program's CPU time (all threads) when its first frame arrived. On a
//    machine shared with other work the wall times above swing widely, this one much less;
//  - page faults and waits to first paint: the process's minor and major page faults, and the
//    voluntary context switches of its threads (each a wait: for a reply of the X server, for a
//    lock, for a file), when its first frame arrived. These two hardly depend on the machine's load;
//  - peak memory: VmHWM in /proc/PID/status at the end of the idle phase (and of the board phase);
//  - idle CPU: the process's CPU clock (clock_getcpuclockid: every thread, also those that ended)
//    over --idle seconds, starting --settle seconds after the first paint;
//  - wake-ups: voluntary and involuntary context switches of every thread in /proc/PID/task over the
//    same seconds, and those of SDL's audio thread (named "SDLAudio...") alone;
//  - screen updates: DamageNotify events on the window over the same seconds (re-armed after each);
//  - X server CPU, when --server-pid names the server (./dev bench passes its private Xvfb's).
// --verbose adds, for every run, the figures of each thread and the resident memory by mapping.
// Then, unless --no-board, a click (XTEST) at 121 + 46, 69 + 12 inside the window, the middle of the
// game's "Играть": the dealt board hides and freezes the ticker, and the figures are taken again.
// The bare window has nothing there, so for it the second phase is simply more idle time.
// --startup leaves out the idle phases and the click: each run ends at the first paint, for the
// start-up figures alone (a few seconds a run instead of some 25).
//
// The folder is new for every run, so the game finds no data.ini or score.dat, as a new user does;
// the executable is copied (not linked: the game finds its folder through /proc/self/exe, which
// would lead a symbolic link back to the build tree). The page cache is warm: one uncounted start
// of each program comes first (--no-warm-up leaves it out), so these are the starts of a program
// used a moment ago, not of the first start after booting. Benchmarks print figures; this never
// fails on slow figures, only when it cannot measure at all.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

struct Options {
    int runs = 9;
    double idle = 10;
    double settle = 2;
    bool board = true;
    int serverPid = 0;
    bool verbose = false;
    bool warmUp = true;
    bool startupOnly = false;
    int clickX = 121 + 46, clickY = 69 + 12;
    size_t yardsticks = 1;
};

struct Program {
    std::string name;
    std::string path;
};

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// CPU time of a whole process in milliseconds, or NaN when it cannot be read.
double processCpuMs(int pid)
{
    clockid_t id;
    timespec ts{};
    if (pid <= 0 || clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &ts) != 0)
        return NAN;
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

std::string readFile(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long statusKiB(int pid, const char *field)
{
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

// Minor plus major page faults of a whole process so far (/proc/PID/stat), or -1.
long processFaults(int pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos)
        return -1;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt.
    std::istringstream fields(stat.substr(paren + 1));
    std::string field;
    long minor = -1, major = -1;
    for (int i = 1; i <= 10 && fields >> field; ++i) {
        if (i == 8)
            minor = std::atol(field.c_str());
        if (i == 10)
            major = std::atol(field.c_str());
    }
    return minor < 0 || major < 0 ? -1 : minor + major;
}

// Voluntary context switches of the process's threads so far: the times one of them waited.
long processWaits(int pid)
{
    long waits = 0;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::istringstream status(readFile(entry.path() / "status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                waits += std::atol(line.c_str() + line.find(':') + 1);
    }
    return ec ? -1 : waits;
}

struct ThreadSample {
    std::string name;
    long long switches = 0; // voluntary + involuntary
    double cpuMs = 0;       // from schedstat
};

struct Snapshot {
    double at = 0;
    double cpuMs = NAN;
    double serverCpuMs = NAN;
    std::map<int, ThreadSample> threads;
};

Snapshot snapshot(int pid, int serverPid)
{
    Snapshot s;
    s.at = nowMs();
    s.cpuMs = processCpuMs(pid);
    s.serverCpuMs = serverPid > 0 ? processCpuMs(serverPid) : NAN;
    std::error_code ec;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto &entry : fs::directory_iterator(tasks, ec)) {
        ThreadSample t;
        t.name = readFile(entry.path() / "comm");
        if (!t.name.empty() && t.name.back() == '\n')
            t.name.pop_back();
        std::istringstream status(readFile(entry.path() / "status"));
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                t.switches += std::atoll(line.c_str() + line.find(':') + 1);
        t.cpuMs = std::atof(readFile(entry.path() / "schedstat").c_str()) / 1e6;
        s.threads[std::atoi(entry.path().filename().c_str())] = t;
    }
    return s;
}

// Resident memory of the process by what it maps (a file, the heap, anonymous memory), largest
// first: where a program's memory beyond another's lies.
std::string residentByMapping(int pid)
{
    std::istringstream in(readFile("/proc/" + std::to_string(pid) + "/smaps"));
    std::map<std::string, long> kib;
    std::string line, name;
    while (std::getline(in, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
            // "start-end perms offset dev inode   name"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields, name);
            name.erase(0, name.find_first_not_of(' '));
            if (name.empty())
                name = "[anonymous]";
            name = fs::path(name).filename().string();
        } else if (line.rfind("Rss:", 0) == 0) {
            kib[name] += std::atol(line.c_str() + 4);
        }
    }
    std::vector<std::pair<long, std::string>> sorted;
    long total = 0;
    for (const auto &[n, k] : kib) {
        sorted.push_back({ k, n });
        total += k;
    }
    std::sort(sorted.rbegin(), sorted.rend());
    std::ostringstream out;
    char row[160];
    for (size_t i = 0; i < sorted.size() && i < 20; ++i) {
        std::snprintf(row, sizeof row, "      %7.2f MiB  %s\n", double(sorted[i].first) / 1024,
                      sorted[i].second.c_str());
        out << row;
    }
    std::snprintf(row, sizeof row, "      %7.2f MiB  in all\n", double(total) / 1024);
    out << row;
    return out.str();
}

bool isSoundThread(const std::string &name)
{
    return name.rfind("SDLAudio", 0) == 0;
}

struct Phase {
    double cpuPct = NAN;
    double wakeups = NAN;
    double soundWakeups = NAN;
    double updates = NAN;
    double serverPct = NAN;
    double peakMiB = NAN;
    std::string detail; // per thread, for --verbose
};

Phase compare(const Snapshot &a, const Snapshot &b, int updates, int pid)
{
    Phase p;
    const double seconds = (b.at - a.at) / 1e3;
    p.cpuPct = (b.cpuMs - a.cpuMs) / 10 / seconds;
    p.serverPct = (b.serverCpuMs - a.serverCpuMs) / 10 / seconds;
    long long all = 0, sound = 0;
    bool soundSeen = false;
    std::ostringstream detail;
    for (const auto &[tid, t] : b.threads) {
        const auto before = a.threads.find(tid);
        const long long switches = t.switches - (before == a.threads.end() ? 0 : before->second.switches);
        const double cpu = t.cpuMs - (before == a.threads.end() ? 0 : before->second.cpuMs);
        all += switches;
        if (isSoundThread(t.name)) {
            sound += switches;
            soundSeen = true;
        }
        char line[160];
        std::snprintf(line, sizeof line, "      %-16s %7.1f wake-ups/s  %6.3f %% cpu\n", t.name.c_str(),
                      double(switches) / seconds, cpu / 10 / seconds);
        detail << line;
    }
    p.wakeups = double(all) / seconds;
    p.soundWakeups = soundSeen ? double(sound) / seconds : 0;
    p.updates = updates / seconds;
    p.peakMiB = double(statusKiB(pid, "VmHWM:")) / 1024;
    p.detail = detail.str();
    return p;
}

struct Run {
    bool ok = false;
    bool first = false; // the first program started in its round
    std::string error;
    double mapMs = NAN, paintMs = NAN, paintCpuMs = NAN, paintFaults = NAN, paintWaits = NAN;
    Phase idle, board;
    std::string maps;      // resident memory by mapping at the end of the idle phase, for --verbose
    std::string boardMaps; // the same at the end of the board phase
};

// One X connection for the whole benchmark: it watches every top-level window being created,
// mapped and drawn into, and gives the click.
class Display
{
public:
    bool open(std::string &error)
    {
        int screenNo = 0;
        conn = xcb_connect(nullptr, &screenNo);
        if (xcb_connection_has_error(conn)) {
            error = "cannot connect to the X display (DISPLAY is '" +
                    std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "')";
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screenNo; ++i)
            xcb_screen_next(&it);
        root = it.data->root;

        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(conn, &xcb_damage_id);
        if (!damage || !damage->present) {
            error = "the X server has no DAMAGE extension";
            return false;
        }
        damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), nullptr));
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(conn, &xcb_test_id);
        hasXtest = xtest && xtest->present;

        const char name[] = "_NET_WM_PID";
        auto *atom = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, sizeof name - 1, name), nullptr);
        netWmPid = atom ? atom->atom : XCB_NONE;
        free(atom);

        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn);
        return true;
    }

    // Forgets the windows of the run before.
    void reset(int childPid)
    {
        for (const auto &[watched, damage] : damages)
            xcb_damage_destroy(conn, damage);
        damages.clear();
        // Whatever the run before left on its way is read and dropped here.
        free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
        while (xcb_generic_event_t *ev = xcb_poll_for_event(conn))
            free(ev);
        firstDamage.clear();
        pid = childPid;
        window = XCB_NONE;
        mappedAt = -1;
        counting = false;
        updates = 0;
        xcb_flush(conn);
    }

    // Handles X events until `until` (a nowMs() time) or until `done` says so.
    void pump(double until, const std::function<bool()> &done = {})
    {
        const int fd = xcb_get_file_descriptor(conn);
        while (!(done && done())) {
            xcb_flush(conn);
            const double left = until - nowMs();
            if (left <= 0 || xcb_connection_has_error(conn))
                return;
            pollfd p{ fd, POLLIN, 0 };
            poll(&p, 1, int(std::ceil(std::min(left, 50.0))));
            while (xcb_generic_event_t *ev = xcb_poll_for_event(conn)) {
                handle(ev);
                free(ev);
            }
        }
    }

    bool clickAt(int x, int y)
    {
        if (!hasXtest || window == XCB_NONE)
            return false;
        auto *at = xcb_translate_coordinates_reply(conn, xcb_translate_coordinates(conn, window, root, 0, 0),
                                                   nullptr);
        if (!at)
            return false;
        const int16_t rx = int16_t(at->dst_x + x), ry = int16_t(at->dst_y + y);
        free(at);
        xcb_test_fake_input(conn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, rx, ry, 0);
        pump(nowMs() + 50);
        xcb_test_fake_input(conn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        pump(nowMs() + 30);
        xcb_test_fake_input(conn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn);
        return true;
    }

    double firstPaint() const
    {
        const auto it = firstDamage.find(window);
        return it == firstDamage.end() ? -1 : it->second.at;
    }
    double firstPaintCpu() const
    {
        const auto it = firstDamage.find(window);
        return it == firstDamage.end() ? NAN : it->second.cpuMs;
    }
    double firstPaintFaults() const
    {
        const auto it = firstDamage.find(window);
        return it == firstDamage.end() || it->second.faults < 0 ? NAN : double(it->second.faults);
    }
    double firstPaintWaits() const
    {
        const auto it = firstDamage.find(window);
        return it == firstDamage.end() || it->second.waits < 0 ? NAN : double(it->second.waits);
    }

    xcb_window_t window = XCB_NONE; // the program's window, once mapped
    double mappedAt = -1;
    bool counting = false;
    int updates = 0;

private:
    int windowPid(xcb_window_t w)
    {
        auto *r = xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        int found = 0;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            found = int(*static_cast<uint32_t *>(xcb_get_property_value(r)));
        free(r);
        return found;
    }

    // The child's window: `w` itself, or under a reparenting window manager a window inside it.
    xcb_window_t childWindow(xcb_window_t w, int depth = 0)
    {
        if (windowPid(w) == pid)
            return w;
        if (depth >= 3)
            return XCB_NONE;
        auto *tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr);
        if (!tree)
            return XCB_NONE;
        xcb_window_t found = XCB_NONE;
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i)
            found = childWindow(kids[i], depth + 1);
        free(tree);
        return found;
    }

    void handle(xcb_generic_event_t *ev)
    {
        const double at = nowMs();
        const uint8_t type = ev->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto *e = reinterpret_cast<xcb_create_notify_event_t *>(ev);
            if (pid > 0 && e->parent == root && !damages.count(e->window)) {
                const xcb_damage_damage_t d = xcb_generate_id(conn);
                xcb_damage_create(conn, d, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                damages[e->window] = d;
                xcb_flush(conn);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            auto *e = reinterpret_cast<xcb_map_notify_event_t *>(ev);
            if (pid > 0 && window == XCB_NONE) {
                const xcb_window_t w = childWindow(e->window);
                if (w != XCB_NONE) {
                    window = w;
                    mappedAt = at;
                }
            }
        } else if (type == damageEvent) {
            auto *e = reinterpret_cast<xcb_damage_notify_event_t *>(ev);
            // Window ids come back when a program ends and the next one starts: an event of the run
            // before, still on its way, must not pass for the new window's first frame.
            const auto mine = damages.find(e->drawable);
            if (mine == damages.end() || mine->second != e->damage)
                return;
            if (!firstDamage.count(e->drawable))
                firstDamage[e->drawable] = { at, processCpuMs(pid), processFaults(pid), processWaits(pid) };
            if (counting && e->drawable == window)
                ++updates;
            xcb_damage_subtract(conn, e->damage, XCB_NONE, XCB_NONE); // report the next drawing too
        }
        // Errors (a window gone before its damage object was made or destroyed) change nothing.
    }

    xcb_connection_t *conn = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t netWmPid = XCB_NONE;
    uint8_t damageEvent = 0;
    bool hasXtest = false;
    int pid = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> damages;
    struct Seen {
        double at, cpuMs;
        long faults, waits;
    };
    std::map<xcb_window_t, Seen> firstDamage;
};

bool exited(int pid, int &status)
{
    return waitpid(pid, &status, WNOHANG) == pid;
}

std::string tail(const fs::path &log)
{
    std::string text = readFile(log);
    if (text.size() > 600)
        text = "..." + text.substr(text.size() - 600);
    return text;
}

// One start of the program from a new folder; with `measure` false it ends at the first paint.
Run runOnce(Display &x, const Program &program, const Options &o, bool measure = true)
{
    Run run;
    std::string tmpl = (fs::temp_directory_path() / "pexbench.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        run.error = "cannot make a folder in " + fs::temp_directory_path().string();
        return run;
    }
    const fs::path dir = tmpl;
    const fs::path exe = dir / fs::path(program.path).filename();
    const fs::path log = dir / "output.txt";
    std::error_code ec;
    fs::copy_file(program.path, exe, ec);
    if (ec) {
        run.error = "cannot copy " + program.path + ": " + ec.message();
        fs::remove_all(dir, ec);
        return run;
    }

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        execl(exe.c_str(), exe.filename().c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    x.reset(pid);
    int status = 0;
    bool gone = false;
    x.pump(start + 30000, [&] { return x.firstPaint() >= 0 || (gone = exited(pid, status)); });

    if (x.firstPaint() < 0) {
        run.error = gone ? "the program ended before it painted a window" : "no window painted within 30 s";
    } else {
        run.mapMs = x.mappedAt - start;
        run.paintMs = x.firstPaint() - start;
        run.paintCpuMs = x.firstPaintCpu();
        run.paintFaults = x.firstPaintFaults();
        run.paintWaits = x.firstPaintWaits();
        run.ok = true;
    }
    if (run.ok && measure) {
        auto phase = [&] {
            x.pump(nowMs() + o.settle * 1e3);
            const Snapshot a = snapshot(pid, o.serverPid);
            x.updates = 0;
            x.counting = true;
            x.pump(a.at + o.idle * 1e3);
            x.counting = false;
            const Snapshot b = snapshot(pid, o.serverPid);
            return compare(a, b, x.updates, pid);
        };
        run.idle = phase();
        if (o.verbose)
            run.maps = residentByMapping(pid);
        if (o.board) {
            if (x.clickAt(o.clickX, o.clickY)) {
                run.board = phase();
                if (o.verbose)
                    run.boardMaps = residentByMapping(pid);
            } else
                run.error = "could not click (no XTEST extension?)";
        }
    }

    if (!gone) {
        kill(pid, SIGTERM);
        const double until = nowMs() + 5000;
        while (!(gone = exited(pid, status)) && nowMs() < until)
            x.pump(nowMs() + 20);
        if (!gone) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
    }
    x.reset(0);
    if (!run.ok)
        run.error += "; its output:\n" + tail(log);
    fs::remove_all(dir, ec);
    return run;
}

struct Stats {
    double median = NAN, min = NAN, max = NAN;
};

Stats stats(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double d) { return std::isnan(d); }), v.end());
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

struct Metric {
    const char *label;
    const char *format; // printf format of one value
    std::function<double(const Run &)> value;
};

std::string cell(const Stats &s, const char *format)
{
    if (std::isnan(s.median))
        return "–";
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, format, s.median);
    std::snprintf(b, sizeof b, format, s.min);
    std::snprintf(c, sizeof c, format, s.max);
    return std::string(a) + " (" + b + "–" + c + ")";
}

void usage()
{
    std::fprintf(stderr, "usage: side_by_side [--runs N] [--idle SECONDS] [--settle SECONDS] [--no-board]\n"
                         "                    [--startup] [--server-pid PID] [--verbose] [--no-warm-up]\n"
                         "                    [--yardsticks K] NAME=PROGRAM [NAME=PROGRAM ...]\n"
                         "The first K programs (1 unless told) are the yardsticks of the ratios.\n");
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char * {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--runs")
            o.runs = std::max(1, std::atoi(next()));
        else if (a == "--idle")
            o.idle = std::max(0.5, std::atof(next()));
        else if (a == "--settle")
            o.settle = std::max(0.0, std::atof(next()));
        else if (a == "--no-board")
            o.board = false;
        else if (a == "--server-pid")
            o.serverPid = std::atoi(next());
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--no-warm-up")
            o.warmUp = false;
        else if (a == "--startup")
            o.startupOnly = true;
        else if (a == "--yardsticks")
            o.yardsticks = size_t(std::max(1, std::atoi(next())));
        else if (a.find('=') != std::string::npos && a[0] != '-') {
            Program p{ a.substr(0, a.find('=')), a.substr(a.find('=') + 1) };
            if (access(p.path.c_str(), X_OK) != 0) {
                std::fprintf(stderr, "%s: not an executable file\n", p.path.c_str());
                return 2;
            }
            programs.push_back(p);
        } else {
            usage();
            return 2;
        }
    }
    if (programs.empty()) {
        usage();
        return 2;
    }
    o.yardsticks = std::min(o.yardsticks, programs.size());

    Display x;
    std::string error;
    if (!x.open(error)) {
        std::fprintf(stderr, "side_by_side: %s\n", error.c_str());
        return 1;
    }
    const char *audio = std::getenv("SDL_AUDIODRIVER");
    if (o.startupOnly)
        o.board = false;
    std::printf("Side by side on DISPLAY=%s, SDL_AUDIODRIVER=%s: %d rounds", std::getenv("DISPLAY"),
                audio ? audio : "(SDL's choice)", o.runs);
    if (o.startupOnly)
        std::printf(", each start to its first paint\n");
    else
        std::printf("; idle %.0f s after %.0f s of settling%s\n", o.idle, o.settle,
                    o.board ? "; then a click on \"Играть\" and the same with a board" : "");
    for (const Program &p : programs)
        std::printf("  %-10s %s\n", p.name.c_str(), p.path.c_str());
    std::fflush(stdout);

    // One start of each that is not counted: the first start after a build or a while of other work
    // reads the libraries from disk, which would fall on whichever program goes first.
    if (o.warmUp)
        for (const Program &p : programs)
            runOnce(x, p, o, false);

    // runs[program][round]
    std::vector<std::vector<Run>> runs(programs.size());
    for (int round = 0; round < o.runs; ++round) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t i = (k + size_t(round)) % programs.size();
            Run r = runOnce(x, programs[i], o, !o.startupOnly);
            r.first = k == 0;
            if (!r.ok) {
                std::printf("round %d %-10s FAILED: %s\n", round + 1, programs[i].name.c_str(),
                            r.error.c_str());
            } else {
                std::printf(
                    "round %d %-10s %s mapped %6.1f ms, painted %6.1f ms (cpu %5.1f ms, %5.0f faults, "
                    "%4.0f waits)",
                    round + 1, programs[i].name.c_str(), r.first ? "first " : "second", r.mapMs, r.paintMs,
                    r.paintCpuMs, r.paintFaults, r.paintWaits);
                if (!o.startupOnly)
                    std::printf(", peak %5.1f MiB, idle %5.2f %% %6.1f wake-ups/s %4.1f updates/s",
                                r.idle.peakMiB, r.idle.cpuPct, r.idle.wakeups, r.idle.updates);
                if (o.board)
                    std::printf(" | board %5.2f %% %6.1f wake-ups/s %4.1f updates/s", r.board.cpuPct,
                                r.board.wakeups, r.board.updates);
                std::printf("\n");
                if (o.verbose && !o.startupOnly) {
                    std::printf("    idle, resident memory by mapping:\n%s", r.maps.c_str());
                    std::printf("    idle, per thread:\n%s", r.idle.detail.c_str());
                    if (o.board)
                        std::printf("    with a board, per thread:\n%s    with a board, resident memory by "
                                    "mapping:\n%s",
                                    r.board.detail.c_str(), r.boardMaps.c_str());
                }
            }
            std::fflush(stdout);
            runs[i].push_back(r);
        }
    }

    std::vector<Metric> startup = {
        { "window mapped, ms", "%.1f", [](const Run &r) { return r.mapMs; } },
        { "first paint, ms", "%.1f", [](const Run &r) { return r.paintMs; } },
        { "CPU to first paint, ms", "%.1f", [](const Run &r) { return r.paintCpuMs; } },
        { "page faults to first paint", "%.0f", [](const Run &r) { return r.paintFaults; } },
        { "waits to first paint", "%.0f", [](const Run &r) { return r.paintWaits; } },
    };
    std::vector<Metric> metrics = startup;
    if (!o.startupOnly) {
        metrics.push_back({ "peak memory, MiB", "%.1f", [](const Run &r) { return r.idle.peakMiB; } });
        metrics.push_back({ "idle CPU, % of a core", "%.2f", [](const Run &r) { return r.idle.cpuPct; } });
        metrics.push_back({ "wake-ups/s, all threads", "%.1f", [](const Run &r) { return r.idle.wakeups; } });
        metrics.push_back(
            { "wake-ups/s, sound thread", "%.1f", [](const Run &r) { return r.idle.soundWakeups; } });
        metrics.push_back({ "screen updates/s", "%.1f", [](const Run &r) { return r.idle.updates; } });
        if (o.serverPid > 0)
            metrics.push_back({ "X server CPU, %", "%.2f", [](const Run &r) { return r.idle.serverPct; } });
    }
    if (o.board) {
        metrics.push_back(
            { "board: peak memory, MiB", "%.1f", [](const Run &r) { return r.board.peakMiB; } });
        metrics.push_back({ "board: CPU, % of a core", "%.2f", [](const Run &r) { return r.board.cpuPct; } });
        metrics.push_back({ "board: wake-ups/s, all", "%.1f", [](const Run &r) { return r.board.wakeups; } });
        metrics.push_back(
            { "board: wake-ups/s, sound", "%.1f", [](const Run &r) { return r.board.soundWakeups; } });
        metrics.push_back(
            { "board: screen updates/s", "%.1f", [](const Run &r) { return r.board.updates; } });
        if (o.serverPid > 0)
            metrics.push_back(
                { "board: X server CPU, %", "%.2f", [](const Run &r) { return r.board.serverPct; } });
    }

    auto statsOf = [](const std::vector<Run> &list, const Metric &m, int onlyFirst = -1) {
        std::vector<double> values;
        for (const Run &r : list)
            if (r.ok && (onlyFirst < 0 || r.first == bool(onlyFirst)))
                values.push_back(m.value(r));
        return stats(values);
    };

    // Each program after the yardsticks against each yardstick; with one yardstick, every other
    // program against it.
    std::vector<std::pair<size_t, size_t>> pairs; // (program, yardstick)
    for (size_t y = 0; y < o.yardsticks; ++y)
        for (size_t i = y + 1; i < programs.size(); ++i)
            if (i >= o.yardsticks || o.yardsticks == 1)
                pairs.push_back({ i, y });
    std::string yardstickNames = programs[0].name;
    for (size_t y = 1; y < o.yardsticks; ++y)
        yardstickNames += (y + 1 == o.yardsticks ? " and " : ", ") + programs[y].name;
    std::printf(
        "\nMedian (min–max) of %d rounds; a ratio is the median (min–max) of each round's ratio to %s.\n\n",
        o.runs, yardstickNames.c_str());
    std::printf("| figure |");
    for (const Program &p : programs)
        std::printf(" %s |", p.name.c_str());
    for (const auto &[i, y] : pairs)
        std::printf(" %s / %s |", programs[i].name.c_str(), programs[y].name.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < programs.size() + pairs.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Metric &m : metrics) {
        std::printf("| %s |", m.label);
        for (const auto &list : runs)
            std::printf(" %s |", cell(statsOf(list, m), m.format).c_str());
        for (const auto &[i, y] : pairs) {
            std::vector<double> ratios;
            for (size_t round = 0; round < runs[y].size() && round < runs[i].size(); ++round) {
                const Run &a = runs[y][round], &b = runs[i][round];
                if (a.ok && b.ok && m.value(a) > 0 && !std::isnan(m.value(b)))
                    ratios.push_back(m.value(b) / m.value(a));
            }
            const Stats r = stats(ratios);
            if (std::isnan(r.median))
                std::printf(" – |");
            else
                std::printf(" %.2f× (%.2f–%.2f) |", r.median, r.min, r.max);
        }
        std::printf("\n");
    }

    // The same start-up figures by the program's place in its round.
    std::printf("\nBy place in the round: median (min–max) of the rounds a program started first, and "
                "of those it started later.\n\n| figure |");
    for (const Program &p : programs)
        std::printf(" %s first | %s later |", p.name.c_str(), p.name.c_str());
    std::printf("\n|---|");
    for (size_t i = 0; i < 2 * programs.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const Metric &m : startup) {
        std::printf("| %s |", m.label);
        for (const auto &list : runs)
            std::printf(" %s | %s |", cell(statsOf(list, m, 1), m.format).c_str(),
                        cell(statsOf(list, m, 0), m.format).c_str());
        std::printf("\n");
    }
    return 0;
}
