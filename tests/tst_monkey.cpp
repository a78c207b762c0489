// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The monkey: a real main window under thousands of seeded random clicks, keys, dialog openings and
// closings, Finish and Play, in all four modes, with every timer running, and the game's invariants
// checked around every event.
//
// The events go through the window system as a player's do (QTEST_QPA_MOUSE_HANDLING): a click on a
// window behind a modal one is dropped, and a click lands on whatever is drawn at its point. Every
// step is a timer of its own, so steps keep coming inside the game's waits and inside modal windows,
// as a player's clicks do; that is also how the monkey closes the windows it opened.
//
// In the test suite it runs with a fixed seed on the game's virtual clock, free-running: the waits,
// the timers and the fanfare take the game's time but no wall time, so a few seconds of the game
// pass in a fraction of that, and the input limit below holds to the millisecond. The deal there
// is seeded from the monkey's seed too. For a long run on the real clock
// (./dev monkey, in the sanitizer build):
//   tst_monkey --minutes 10 --seed 42
// prints its progress every minute and a report at the end, and exits non-zero on a fault; the
// monkey's own choices follow the seed, the game's deal is re-seeded from the clock.
#define QTEST_QPA_MOUSE_HANDLING

#include "app/mainwindow.h"
#include "dialogs/dialogs.h"
#include "game/board.h"
#include "platform/files/appdir.h"
#include "platform/media/resources.h"
#include "platform/process/clock.h"
#include "platform/process/signals.h"
#include "platform/sound/sound.h"
#include "support/controls.h"
#include "support/gameclock.h"
#include "support/gamewindow.h"
#include "support/pinnedchance.h"
#include "support/soundlog.h"
#include "ticker/secretpanel.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <malloc.h>
#include <map>
#include <random>
#include <set>
#include <unistd.h>

namespace
{

// The longest that tile input may stay off: a miss's half-second and one row shift (38 steps of
// 15 ms). The long run allows a little room for a busy machine; the short run, on the virtual
// clock, allows nothing more.
constexpr qint64 kMissAndShiftMs = 500 + 38 * 15;
constexpr qint64 kInputOffLimitMs = kMissAndShiftMs + 350;

// How long each mode of the short run lasts on the game's clock.
constexpr qint64 kShortRunMs = 20000;

// The heap in use, live allocations only (exact under AddressSanitizer; glibc's count also holds
// its small caches of freed blocks): it tells a leak from memory the allocator keeps. Qt's pixmap
// cache is emptied first. It keeps up to 10 MiB of drawn style elements, keyed among other things
// by the palette, so every new dialog adds entries until the limit: a cache filling up, not a leak.
// Read the resident size before this.
#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes();
long rawHeapKiB()
{
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
long rawHeapKiB()
{
    const struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
}
#endif
long heapInUseKiB()
{
    QPixmapCache::clear();
    return rawHeapKiB();
}

long residentKiB()
{
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long size = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return got == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The four modes, in the order the reports give them.
const char *const ModeNames[4] = { "1 player easy", "1 player hard", "2 players easy", "2 players hard" };

struct Report {
    quint64 events = 0;
    std::map<QString, int> kinds;   // events by kind
    std::map<QString, int> faults;  // fault text -> times seen
    QStringList firstFaults;        // the first few, with the events that led to them
    std::array<int, 4> games{};     // deals by mode: 1 player easy, 1 hard, 2 easy, 2 hard
    std::array<int, 4> finished{};  // games ended by their last pair, by mode
    int gamesToTheEnd = 0;          // ended by their last pair
    int recordsEntered = 0;         // results that changed score.dat
    std::map<QString, int> windows; // modal windows seen, by name
    qint64 warmAtMs = -1;           // when the run was warm (-1: never)
    qint64 maxInputOffMs = 0;
    qint64 inputOffLimitMs = 0;
    long rssStartKiB = 0, rssWarmKiB = 0, rssEndKiB = 0;
    long heapWarmKiB = 0, heapEndKiB = 0;
    qint64 ms = 0;     // on the game's clock
    qint64 wallMs = 0; // on the wall clock
};

class Monkey : public QObject
{
public:
    // Each game is finished once it has run for a random time up to longestGameMs (unless its
    // last pair comes first); a short run keeps its games short, so that it plays every mode.
    // onlyMode (0 to 3: 1 player easy, 1 hard, 2 easy, 2 hard) keeps every deal in one mode;
    // -1 takes the modes in turn.
    // scorePath is the records file, whose changes tell the results entered.
    Monkey(pex::MainWindow *form, quint32 seed, qint64 longestGame, qint64 inputOffLimit, int mode = -1,
           const QString &scoreFile = QString())
        : w(form), rng(seed), longestGameMs(longestGame), inputOffLimitMs(inputOffLimit), onlyMode(mode),
          scorePath(scoreFile)
    {
        report.inputOffLimitMs = inputOffLimit;
        scoreBytes = readScore();
    }

    // Runs for ms milliseconds; progress (every minute) goes to stdout when asked for.
    Report run(qint64 ms, bool progress)
    {
        durationMs = ms;
        printProgress = progress;
        report.rssStartKiB = residentKiB();
        // A game left on the board by an earlier run is that run's.
        gameTiles = endTiles = lookedGame = tile(1);
        endCounted = true;
        clock.start();
        wallClock.start();
        lastSampleMs = 0;
        pex::Timer::singleShot(0, this, [this] { step(); });
        outer.exec();
        finished = true;
        report.ms = clock.elapsed();
        report.wallMs = wallClock.elapsed();
        report.rssEndKiB = residentKiB();
        report.heapEndKiB = heapInUseKiB();
        return report;
    }

private:
    // ---- the steps ----------------------------------------------------------------------------

    void step()
    {
        if (finished)
            return;
        const qint64 now = clock.elapsed();
        // A run kept to one mode goes on until it has played a game in it to its end (within reason).
        const bool modeDone = onlyMode < 0 || report.finished[size_t(onlyMode)] > 0 || now >= 8 * durationMs;
        if (now >= durationMs && modeDone) {
            drain();
            return;
        }
        // The next step is set up first, so that it comes even while this one waits in a handler.
        pex::Timer::singleShot(nextGap(), this, [this] { step(); });
        if (printProgress && now >= nextProgressMs) {
            nextProgressMs += 60000;
            const long resident = residentKiB();
            std::printf("monkey: %3lld s, %llu events, resident %ld KiB, heap in use %ld KiB "
                        "(pixmap cache included), %lld widgets, faults %zu\n",
                        now / 1000, (unsigned long long)report.events, resident, rawHeapKiB(),
                        (long long)QApplication::allWidgets().size(), report.faults.size());
            std::fflush(stdout);
        }
        if (report.rssWarmKiB == 0 && warm()) {
            report.rssWarmKiB = residentKiB();
            report.heapWarmKiB = heapInUseKiB();
            report.warmAtMs = now;
            if (printProgress) {
                std::printf("monkey: warm at %lld s\n", now / 1000);
                std::fflush(stdout);
            }
        }
        look();
        check("before");
        act();
        check("after");
    }

    // After the time is up: no new events; open windows are closed until every wait has returned.
    void drain()
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        outer.quit();
        pex::Timer::singleShot(20, this, [this] { step(); });
    }

    int nextGap()
    {
        const int r = pick(1000);
        if (r < 850)
            return pick(2); // a quick hand
        if (r < 990)
            return 2 + pick(20); // a moment
        return 100 + pick(400);  // a pause, so that the timers of the game have their say
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool chance(int percent) { return pick(100) < percent; }

    // ---- the events ---------------------------------------------------------------------------

    void note(const QString &kind, const QString &detail = QString())
    {
        ++report.events;
        ++report.kinds[kind];
        recent.push_back(QStringLiteral("%1 %2 %3").arg(report.events).arg(kind, detail));
        if (recent.size() > 25)
            recent.pop_front();
    }

    // A click at a point of a widget, delivered to its window as the window system would.
    void clickAt(QWidget *widget, QPoint at, bool doubleClick = false,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        QPointer<QWidget> target = widget;
        if (!target || !target->window()->windowHandle())
            return;
        QWindow *window = target->window()->windowHandle();
        const QPoint inWindow = window->mapFromGlobal(target->mapToGlobal(at));
        if (!QRect(QPoint(0, 0), window->size()).contains(inWindow))
            return;
        // The exit button ends the program (its own tests are elsewhere); Finish is pressed on
        // purpose only, so that some games last to their last pair.
        if (target->window() == w) {
            const QPoint inForm = target == w ? at : target->mapTo(w, at);
            if (ui::button(w, "Button9")->isVisible() &&
                ui::button(w, "Button9")->geometry().contains(inForm))
                return;
            if (!pressingFinish && ui::button(w, "Button2")->isVisible() &&
                ui::button(w, "Button2")->geometry().contains(inForm))
                return;
        }
        if (doubleClick)
            QTest::mouseDClick(window, button, Qt::NoModifier, inWindow);
        else
            QTest::mouseClick(window, button, Qt::NoModifier, inWindow);
    }

    void clickCentre(QWidget *widget) { clickAt(widget, widget->rect().center()); }

    void clickSoon(int ms, int position)
    {
        pex::Timer::singleShot(ms, this, [this, position] {
            if (!finished && gameBoard() && tile(position))
                clickCentre(tile(position));
        });
    }

    void key(QWidget *window)
    {
        if (!window || !window->windowHandle())
            return;
        static const Qt::Key keys[] = { Qt::Key_Escape,  Qt::Key_Return,    Qt::Key_Space,  Qt::Key_Tab,
                                        Qt::Key_Backtab, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left,
                                        Qt::Key_Right,   Qt::Key_Up,        Qt::Key_Down,   Qt::Key_Home,
                                        Qt::Key_End,     Qt::Key_F1,        Qt::Key_Menu };
        static const QString letters = QStringLiteral("abcxyzABCQ019 .-_Жжёщ!?\"'<>&é€");
        const int r = pick(100);
        if (r < 45) {
            const QString t = letters.mid(pick(int(letters.size())), 1);
            note(QStringLiteral("type"), t);
            QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, t, Qt::NoModifier);
        } else if (r < 55) {
            static const Qt::Key withCtrl[] = { Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z };
            const Qt::Key k = withCtrl[pick(5)];
            note(QStringLiteral("ctrl-key"), QKeySequence(k).toString());
            QTest::keyClick(window->windowHandle(), k, Qt::ControlModifier);
        } else {
            const Qt::Key k = keys[pick(int(std::size(keys)))];
            // Space and Enter press the button with the focus: like the clicks, they leave the exit
            // button alone, and Finish to the moments chosen for it.
            if ((k == Qt::Key_Space || k == Qt::Key_Return) && window == w &&
                (w->focusWidget() == ui::button(w, "Button9") ||
                 (!pressingFinish && w->focusWidget() == ui::button(w, "Button2"))))
                return;
            note(QStringLiteral("key"), QKeySequence(k).toString());
            QTest::keyClick(window->windowHandle(), k);
        }
    }

    void act()
    {
        // A popup menu (an edit's context menu) first: a key or a click outside closes it.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            note(QStringLiteral("popup"), popup->metaObject()->className());
            if (chance(50))
                QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
            else
                popup->close();
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            actOnModal(modal);
            return;
        }
        modalSeen = nullptr;
        const int r = pick(1000);
        if (gameBoard() && ui::button(w, "Button2")->isVisible()) {
            if (tile(1) != gameTiles) {
                gameTiles = tile(1);
                // A quarter of the games are given up with Finish at some moment; the others are
                // played until their last pair (or for very long).
                gameEndsAtMs = clock.elapsed() + (chance(25) ? pick(int(longestGameMs)) : 10 * longestGameMs);
                ++report.games[size_t(shownMode())];
            }
            if (clock.elapsed() > gameEndsAtMs && chance(5))
                finish();
            else if (r < 150)
                clickTile();
            else if (r < 620)
                playFromMemory();
            else if (r < 640)
                doubleClickTile();
            else if (r < 660)
                twoQuickTiles();
            else if (r < 663)
                openWindow();
            else if (r < 800)
                clickWidget();
            else if (r < 850)
                clickAnywhere();
            else
                key(w);
            return;
        }
        if (ui::image(w, "Image1")->isVisible()) {
            if (tile(1) != endTiles) {
                endTiles = tile(1);
                waitForTheTimer = chance(longestGameMs > 5000 ? 40 : 10);
            }
            if (!waitForTheTimer && r < 50) {
                note(QStringLiteral("end picture"));
                clickAt(ui::image(w, "Image1"), QPoint(pick(ui::image(w, "Image1")->width()),
                                                       pick(ui::image(w, "Image1")->height())));
            } else if (r < 600) {
                note(QStringLiteral("wait"));
            } else if (r < 620) {
                openWindow();
            } else if (r < 850) {
                clickWidget();
            } else {
                key(w);
            }
            return;
        }
        // Idle.
        if (r < 120)
            play();
        else if (r < 150)
            openWindow();
        else if (r < 600)
            clickWidget();
        else if (r < 700)
            clickAnywhere();
        else if (r < 720)
            rightClickEdit();
        else
            key(w);
    }

    void actOnModal(QWidget *modal)
    {
        if (modal != modalSeen) {
            modalSeen = modal;
            ++report.windows[modal->objectName()];
            // Most windows are closed soon; some stay open past the end screen's three seconds.
            modalUntilMs = clock.elapsed() + (chance(3) ? 3000 + pick(1500) : pick(150));
            if (modal->objectName() == QLatin1String("ErrorBox")) {
                const auto *box = qobject_cast<QMessageBox *>(modal);
                fault(QStringLiteral("error box: %1").arg(box ? box->text() : QString()));
            }
        }
        const bool due = clock.elapsed() >= modalUntilMs;
        const int r = pick(100);
        if (!due) {
            if (r < 30) {
                note(QStringLiteral("modal click"), modal->objectName());
                clickAt(modal, QPoint(pick(modal->width()), pick(modal->height())));
            } else if (r < 35) {
                note(QStringLiteral("main window click"), modal->objectName());
                clickAnywhere(); // a window system drops it: the main window is blocked
            } else {
                note(QStringLiteral("modal wait"), modal->objectName());
            }
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            note(QStringLiteral("error box OK"));
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                clickCentre(ok);
            return;
        }
        if (r < 40) {
            note(QStringLiteral("modal key"), modal->objectName());
            key(modal);
        } else if (r < 75) {
            note(QStringLiteral("modal Escape"), modal->objectName());
            QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
        } else {
            note(QStringLiteral("modal close box"), modal->objectName());
            modal->close();
        }
    }

    std::vector<int> tilesShown() const
    {
        std::vector<int> out;
        for (int p = 1; p <= 40; ++p)
            if (pex::Image *t = tile(p); t && !t->isHidden())
                out.push_back(p);
        return out;
    }

    void clickTile()
    {
        const int p = 1 + pick(40);
        note(QStringLiteral("tile"), QString::number(p));
        if (pex::Image *t = tile(p))
            clickAt(t, QPoint(pick(34), pick(34)));
    }

    // A player who remembers the pictures seen: the partner of the face-up first tile where it has
    // been seen, else one of a pair seen, else a tile not seen yet. The board is read as the window
    // shows it: the tiles by their names, a picture by what the tile shows.
    void playFromMemory()
    {
        const std::vector<int> shown = tilesShown();
        if (shown.empty())
            return;
        std::vector<int> facesUp, unseen;
        for (int p : shown) {
            if (tile(p)->pictureName.toUpper() != QLatin1String("NULL"))
                facesUp.push_back(p);
            else if (!memory.count(p))
                unseen.push_back(p);
        }
        int target = 0;
        auto partnerOf = [&](int p) {
            const auto seen = memory.find(p);
            if (seen == memory.end())
                return 0;
            for (const auto &[q, picture] : memory)
                if (q != p && picture == seen->second &&
                    std::find(shown.begin(), shown.end(), q) != shown.end())
                    return q;
            return 0;
        };
        if (facesUp.size() >= 2) {
            note(QStringLiteral("wait for the tiles"));
            return;
        }
        if (facesUp.size() == 1) {
            target = partnerOf(facesUp.front());
        } else {
            for (int p : shown)
                if (memory.count(p) && partnerOf(p)) {
                    target = p;
                    break;
                }
        }
        if (!target) {
            const std::vector<int> &from = unseen.empty() ? shown : unseen;
            target = from[size_t(pick(int(from.size())))];
            if (facesUp.size() == 1 && target == facesUp.front())
                return;
        }
        note(QStringLiteral("remembered tile"), QString::number(target));
        clickCentre(tile(target));
    }

    void doubleClickTile()
    {
        const std::vector<int> shown = tilesShown();
        if (shown.empty())
            return;
        const int p = shown[size_t(pick(int(shown.size())))];
        if (chance(50)) {
            note(QStringLiteral("double-click"), QString::number(p));
            clickAt(tile(p), QPoint(pick(34), pick(34)), true);
        } else {
            const int later = pick(45);
            note(QStringLiteral("bouncing click"), QStringLiteral("%1 +%2 ms").arg(p).arg(later));
            clickSoon(later, p);
            clickCentre(tile(p));
        }
    }

    void twoQuickTiles()
    {
        const int a = 1 + pick(40), b = 1 + pick(40), later = pick(40);
        note(QStringLiteral("two quick tiles"), QStringLiteral("%1 %2 +%3 ms").arg(a).arg(b).arg(later));
        clickSoon(later, b);
        if (pex::Image *t = tile(a))
            clickCentre(t);
    }

    void finish()
    {
        note(QStringLiteral("finish"));
        pressingFinish = true;
        clickCentre(ui::button(w, "Button2"));
        pressingFinish = false;
    }

    void openWindow()
    {
        QList<pex::SpeedButton *> buttons;
        for (pex::SpeedButton *b : { ui::button(w, "Button5"), ui::button(w, "Button6"),
                                     ui::button(w, "Button8"), ui::button(w, "Button10") })
            if (b->isVisible())
                buttons << b;
        if (buttons.isEmpty())
            return;
        pex::SpeedButton *b = buttons[pick(int(buttons.size()))];
        note(QStringLiteral("open window"), b->objectName());
        clickCentre(b);
    }

    // The modes in turn, so that a short run plays all four.
    void play()
    {
        if (!ui::button(w, "Button1")->isVisible())
            return; // a deal under way already (this step came inside its wait)
        const int mode = onlyMode >= 0 ? onlyMode : int(playCount++ % 4);
        note(QStringLiteral("play"), QString::number(mode));
        // Steps that come inside these clicks may click the settings too: set them until they hold.
        const auto inMode = [&] { return shownMode() == mode; };
        for (int attempt = 0; attempt < 5 && !inMode(); ++attempt) {
            clickCentre(mode < 2 ? static_cast<QWidget *>(ui::radioButton(w, "RadioButton1"))
                                 : ui::radioButton(w, "RadioButton2"));
            clickCentre(ui::radioGroup(w, "skill")->item(mode % 2));
        }
        if (!inMode() || !ui::button(w, "Button1")->isVisible() || QApplication::activeModalWidget())
            return;
        clickCentre(ui::button(w, "Button1"));
    }

    void clickWidget()
    {
        QList<QWidget *> shown;
        for (QWidget *c : w->findChildren<QWidget *>())
            if (c->isVisible() && c != ui::button(w, "Button9") && c != ui::button(w, "Button2") &&
                c->width() > 0 && c->height() > 0)
                shown << c;
        if (shown.isEmpty())
            return;
        QWidget *c = shown[pick(int(shown.size()))];
        note(QStringLiteral("widget click"),
             c->objectName().isEmpty() ? c->metaObject()->className() : c->objectName());
        clickAt(c, QPoint(pick(c->width()), pick(c->height())));
    }

    void clickAnywhere()
    {
        const QPoint at(pick(w->width()), pick(w->height()));
        note(QStringLiteral("click"), QStringLiteral("%1,%2").arg(at.x()).arg(at.y()));
        clickAt(w, at);
    }

    void rightClickEdit()
    {
        QList<pex::Edit *> edits;
        for (pex::Edit *e : { ui::edit(w, "Edit1"), ui::edit(w, "Edit2"), ui::edit(w, "Edit3") })
            if (e->isVisible() && e->isEnabled())
                edits << e;
        if (edits.isEmpty())
            return;
        pex::Edit *e = edits[pick(int(edits.size()))];
        note(QStringLiteral("right click"), e->objectName());
        clickAt(e, e->rect().center(), false, Qt::RightButton);
    }

    // ---- the invariants -----------------------------------------------------------------------

    bool gameBoard() const { return tile(1) != nullptr; }

    // The tile of a position as the board shows it; null between games.
    pex::Image *tile(int position) const
    {
        return board->findChild<pex::Image *>(QStringLiteral("Tile%1").arg(position),
                                              Qt::FindDirectChildrenOnly);
    }

    // The mode the settings show: 0 one player easy, 1 one player hard, 2 and 3 two players.
    int shownMode() const
    {
        return (ui::radioButton(w, "RadioButton2")->isChecked() ? 2 : 0) +
               (ui::radioGroup(w, "skill")->item(1)->isChecked() ? 1 : 0);
    }

    QByteArray readScore() const
    {
        QFile f(scorePath);
        return !scorePath.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // What the player sees, after each step: the pictures of the tiles face up, remembered by
    // position until their pair is found; a game played to its end (the end picture over a board
    // whose tiles are all gone), by the mode it was dealt in; a result that changed score.dat.
    void look()
    {
        if (gameBoard()) {
            if (tile(1) != lookedGame) {
                lookedGame = tile(1);
                memory.clear();
                lookedMode = shownMode();
                endCounted = false;
            }
            bool allGone = true;
            for (int p = 1; p <= 40; ++p) {
                const pex::Image *t = tile(p);
                if (!t)
                    continue;
                if (t->isHidden()) {
                    memory.erase(p);
                    continue;
                }
                allGone = false;
                const QString picture = t->pictureName.toUpper();
                if (picture != QLatin1String("NULL"))
                    memory[p] = picture;
            }
            if (!endCounted && allGone && ui::image(w, "Image1")->isVisible()) {
                endCounted = true;
                ++report.finished[size_t(lookedMode)];
                ++report.gamesToTheEnd;
            }
        }
        if (!scorePath.isEmpty() &&
            (QApplication::activeModalWidget() || ui::image(w, "Image1")->isVisible())) {
            const QByteArray now = readScore();
            if (now != scoreBytes) {
                if (now.size() == 804 && scoreBytes.size() == 804)
                    ++report.recordsEntered;
                scoreBytes = now;
            }
        }
    }

    // Warm once a minute has passed, every kind of window has been open and a game has been played
    // to its end in every mode: fonts, glyphs and the windows' resources have been loaded once.
    bool warm() const
    {
        return clock.elapsed() >= 60000 && report.windows.size() >= 4 &&
               std::all_of(report.finished.begin(), report.finished.end(), [](int n) { return n > 0; });
    }

    void fault(const QString &text)
    {
        if (report.faults[text]++ == 0 && report.firstFaults.size() < 10) {
            QStringList lines{
                QStringLiteral("%1 (at event %2); the events before it:").arg(text).arg(report.events)
            };
            for (const QString &e : recent)
                lines << QStringLiteral("    ") + e;
            report.firstFaults << lines.join(QLatin1Char('\n'));
        }
    }

    static QString showing(const pex::Image *tile) { return tile->pictureName.toUpper(); }

    void check(const char *when)
    {
        Q_UNUSED(when);
        const qint64 now = clock.elapsed();
        const bool modalOpen = QApplication::activeModalWidget() != nullptr;

        // Nothing drawn outside the board and the windows: no tile of the game is a window of its
        // own, and every window shown is one the game opens.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top == w)
                continue;
            const QString cls = QLatin1String(top->metaObject()->className());
            if (!(qobject_cast<QDialog *>(top) || cls == QLatin1String("QTipLabel") ||
                  cls == QLatin1String("QMenu")))
                fault(QStringLiteral("a stray window is shown: %1 %2").arg(cls, top->objectName()));
        }
        if (ui::image(w, "Image1")->isVisible() &&
            ui::image(w, "Image1")->geometry() != QRect(0, 0, 340, 226))
            fault(QStringLiteral("the end picture does not cover the board"));
        if (ui::button(w, "Button1")->isVisible() && ui::button(w, "Button2")->isVisible())
            fault(QStringLiteral("Play and Finish both shown"));
        if (ui::button(w, "Button1")->isVisible() &&
            (gameBoard() || ui::radioGroup(w, "skill")->isHidden() || ui::groupBox(w, "colvo")->isHidden() ||
             ui::radioGroup(w, "nabor")->isHidden() || ui::ticker(w)->isHidden()))
            fault(QStringLiteral("the idle screen is incomplete or shows a board"));

        if (!gameBoard()) {
            inputOffMs = 0;
            // The preview has pictures of its own: no tile of the board outlives its game.
            for (int p = 1; p <= 40; ++p)
                if (ui::boardOf(w).tile(p))
                    fault(QStringLiteral("a tile outlives its game"));
            for (pex::Image *stray :
                 ui::panel(w, "Panel1")->findChildren<pex::Image *>(Qt::FindDirectChildrenOnly))
                if (stray != ui::image(w, "Image1"))
                    fault(QStringLiteral("a tile is left on the idle board"));
            if (ui::button(w, "Button1")->isVisible() && ui::timer(w, "Timer1")->isActive())
                fault(QStringLiteral("the end timer runs on the idle screen"));
            lastSampleMs = now;
            return;
        }

        // One tile per position, in its row, the rows in order: each row's tiles stand 38 pixels
        // apart, the leftmost from its column at rest to one column on during a shift.
        std::set<const pex::Image *> distinct;
        for (int p = 1; p <= 40; ++p) {
            const pex::Image *t = ui::boardOf(w).tile(p);
            if (!t) {
                fault(QStringLiteral("a position without a tile"));
                continue;
            }
            distinct.insert(t);
            if (ui::boardOf(w).placeOf(t) != p)
                fault(QStringLiteral("a tile in another tile's place"));
            if (t->parentWidget() != ui::panel(w, "Panel1"))
                fault(QStringLiteral("a tile outside the board"));
        }
        if (distinct.size() != 40)
            fault(QStringLiteral("one tile at two positions"));
        const int onBoard =
            int(ui::panel(w, "Panel1")->findChildren<pex::Image *>(Qt::FindDirectChildrenOnly).size());
        if (onBoard != 41) // the forty and the end picture
            fault(QStringLiteral("%1 pictures on the board instead of 41").arg(onBoard));
        for (int r = 0; r < 5; ++r) {
            std::array<int, 8> xs{};
            for (int c = 0; c < 8; ++c) {
                const pex::Image *t = ui::boardOf(w).tile(r * 8 + c + 1);
                if (!t)
                    return;
                xs[size_t(c)] = t->x();
                if (t->y() != pex::boardTop(r))
                    fault(QStringLiteral("a tile left its row"));
            }
            std::sort(xs.begin(), xs.end());
            bool spaced = xs[0] >= pex::boardLeft(0) && xs[0] < pex::boardLeft(1);
            for (int c = 1; c < 8; ++c)
                spaced = spaced && xs[size_t(c)] - xs[size_t(c - 1)] == 38;
            if (!spaced)
                fault(QStringLiteral("a row's tiles out of their columns"));
        }

        // The counters agree with the board and with what the labels show.
        if (ui::boardOf(w).game().hits(-1) + ui::boardOf(w).game().hits(+1) +
                ui::boardOf(w).game().pairsLeft() !=
            20)
            fault(QStringLiteral("hits and pairs left do not make 20"));
        auto shows = [&](const pex::Label *l, int n, const char *count) {
            if (l->text() != QString::number(n))
                fault(QStringLiteral("%1 shows %2 for %3 (%4 players)")
                          .arg(l->objectName(), l->text(), QLatin1String(count))
                          .arg(ui::settingsOf(w).playerCount()));
        };
        if (ui::settingsOf(w).playerCount() == 1) {
            shows(ui::label(w, "Label2"), ui::boardOf(w).game().misses(-1), "the misses");
            shows(ui::label(w, "Label12"), ui::boardOf(w).game().hits(-1), "the hits");
        } else {
            shows(ui::label(w, "Label9"), ui::boardOf(w).game().misses(-1), "the first player's misses");
            shows(ui::label(w, "Label2"), ui::boardOf(w).game().misses(+1), "the second player's misses");
            shows(ui::label(w, "Label12"), ui::boardOf(w).game().hits(-1), "the first player's hits");
            shows(ui::label(w, "Label7"), ui::boardOf(w).game().hits(+1), "the second player's hits");
        }

        if (ui::image(w, "Image1")->isVisible()) {
            for (int p = 1; p <= 40; ++p)
                if (ui::boardOf(w).tile(p) && !ui::boardOf(w).tile(p)->isHidden())
                    fault(QStringLiteral("a tile shown on the end screen"));
        }
        if (!ui::button(w, "Button2")->isVisible()) { // the game is over: by its last pair or by Finish
            inputOffMs = 0;
            lastSampleMs = now;
            return;
        }
        if (ui::boardOf(w).game().pairsLeft() == 0)
            fault(QStringLiteral("all pairs found and the game goes on"));

        // The tiles hidden are exactly the pairs found.
        std::map<int, int> hiddenByPicture;
        int hidden = 0;
        std::vector<int> facesUp;
        for (int p = 1; p <= 40; ++p) {
            if (ui::boardOf(w).tile(p)->isHidden()) {
                ++hidden;
                ++hiddenByPicture[ui::boardOf(w).game().picture(p)];
            } else if (showing(ui::boardOf(w).tile(p)) != QLatin1String("NULL")) {
                facesUp.push_back(p);
            }
        }
        if (hidden != 2 * (20 - ui::boardOf(w).game().pairsLeft()))
            fault(QStringLiteral("the tiles hidden are not the pairs found"));
        for (const auto &[picture, n] : hiddenByPicture)
            if (n != 2)
                fault(QStringLiteral("a tile hidden without its partner"));

        // At most two faces up; a third only while a found pair waits its 30 ms to vanish (a click
        // on another tile then is a second pick against the same first tile).
        if (facesUp.size() > 2) {
            std::map<int, int> byPicture;
            for (int p : facesUp)
                ++byPicture[ui::boardOf(w).game().picture(p)];
            const bool pairWaiting =
                std::any_of(byPicture.begin(), byPicture.end(), [](const auto &e) { return e.second == 2; });
            if (facesUp.size() > 3 || !pairWaiting)
                fault(QStringLiteral("%1 faces up").arg(facesUp.size()));
        }

        // Tile input is never off for longer than a miss and a shift (time in a modal window,
        // which holds the waits under it, does not count).
        if (!ui::boardOf(w).game().inputEnabled()) {
            if (!modalOpen && !modalWasOpen)
                inputOffMs += now - lastSampleMs;
            report.maxInputOffMs = std::max(report.maxInputOffMs, inputOffMs);
            if (inputOffMs > inputOffLimitMs)
                fault(QStringLiteral("tile input off for more than a miss and a shift"));
        } else {
            inputOffMs = 0;
        }
        modalWasOpen = modalOpen;
        lastSampleMs = now;
    }

    pex::MainWindow *w;
    std::mt19937 rng;
    qint64 longestGameMs;
    qint64 inputOffLimitMs;
    int onlyMode;
    QPointer<pex::Image> gameTiles, endTiles; // tell one game from the next
    qint64 gameEndsAtMs = 0;
    bool waitForTheTimer = false;
    Report report;
    // The game's clock, from the start of the run: real in the long run, virtual in the suite's.
    struct {
        qint64 from = 0;
        void start() { from = pex::clock::now(); }
        qint64 elapsed() const { return pex::clock::now() - from; }
    } clock;
    QElapsedTimer wallClock;
    QEventLoop outer;
    qint64 durationMs = 0;
    bool finished = false;
    bool printProgress = false;
    qint64 nextProgressMs = 60000;
    std::deque<QString> recent;
    QWidget *modalSeen = nullptr;
    qint64 modalUntilMs = 0;
    quint64 playCount = 0;
    qint64 lastSampleMs = 0;
    qint64 inputOffMs = 0;
    bool modalWasOpen = false;
    QString scorePath;
    QByteArray scoreBytes;
    pex::Panel *board = ui::panel(w, "Panel1");
    std::map<int, QString> memory; // position -> picture seen there, in the game being played
    QPointer<pex::Image> lookedGame;
    int lookedMode = 0;
    bool endCounted = false;
    bool pressingFinish = false;
};

QString describe(const Report &r)
{
    QStringList lines;
    lines << (r.ms == r.wallMs || !pex::clock::isVirtual()
                  ? QStringLiteral("events run: %1 in %2 s").arg(r.events).arg(r.ms / 1000.0, 0, 'f', 1)
                  : QStringLiteral("events run: %1 in %2 s of the game's virtual clock (%3 s of wall time)")
                        .arg(r.events)
                        .arg(r.ms / 1000.0, 0, 'f', 1)
                        .arg(r.wallMs / 1000.0, 0, 'f', 1));
    QStringList kinds;
    for (const auto &[k, n] : r.kinds)
        kinds << QStringLiteral("%1 %2").arg(k).arg(n);
    lines << QStringLiteral("  by kind: ") + kinds.join(QStringLiteral(", "));
    QStringList dealt, finished;
    for (size_t m = 0; m < 4; ++m) {
        dealt << QStringLiteral("%1 %2").arg(QLatin1String(ModeNames[m])).arg(r.games[m]);
        finished << QStringLiteral("%1 %2").arg(QLatin1String(ModeNames[m])).arg(r.finished[m]);
    }
    lines << QStringLiteral("games dealt: ") + dealt.join(QStringLiteral(", "));
    lines << QStringLiteral("games finished (played to their last pair): ") +
                 finished.join(QStringLiteral(", "));
    lines << QStringLiteral("records entered: %1").arg(r.recordsEntered);
    QStringList windows;
    for (const auto &[k, n] : r.windows)
        windows << QStringLiteral("%1 %2").arg(k).arg(n);
    lines << QStringLiteral("windows opened: ") + windows.join(QStringLiteral(", "));
    lines << QStringLiteral("longest time tile input was off: %1 ms (limit %2)")
                 .arg(r.maxInputOffMs)
                 .arg(r.inputOffLimitMs);
    lines << (r.warmAtMs < 0 ? QStringLiteral("warm point: not reached")
                             : QStringLiteral("warm point: at %1 s").arg(r.warmAtMs / 1000));
    lines << QStringLiteral("resident memory: %1 KiB at the start, %2 KiB once warm, %3 KiB at the end (%4%5 "
                            "KiB since warm)")
                 .arg(r.rssStartKiB)
                 .arg(r.rssWarmKiB)
                 .arg(r.rssEndKiB)
                 .arg(r.rssEndKiB >= r.rssWarmKiB ? QStringLiteral("+") : QString())
                 .arg(r.rssEndKiB - r.rssWarmKiB);
    lines << QStringLiteral(
                 "heap in use (Qt's pixmap cache emptied): %1 KiB once warm, %2 KiB at the end (%3%4 KiB)")
                 .arg(r.heapWarmKiB)
                 .arg(r.heapEndKiB)
                 .arg(r.heapEndKiB >= r.heapWarmKiB ? QStringLiteral("+") : QString())
                 .arg(r.heapEndKiB - r.heapWarmKiB);
    lines << QStringLiteral("faults: %1").arg(r.faults.size());
    for (const auto &[f, n] : r.faults)
        lines << QStringLiteral("  %1 (%2 times)").arg(f).arg(n);
    for (const QString &f : r.firstFaults)
        lines << f;
    return lines.join(QLatin1Char('\n'));
}

// The main window as the program's entry builds it, its files in a folder of its own.
struct World {
    QTemporaryDir dir;
    pex::UseDataFiles files{ dir.path() };
    std::unique_ptr<pex::MainWindow> form;
    QString scorePath() const { return dir.filePath(QStringLiteral("score.dat")); }
    // Deals from the game's own shuffle, seeded from seed; sounds go to sound (none: the device).
    explicit World(std::optional<quint32> seed = std::nullopt, pex::SoundSink sound = {})
    {
        pex::res::registerFonts();
        pex::prepareSound();
        form = std::make_unique<pex::MainWindow>(
            pex::GameInputs{ .chance = std::make_unique<PinnedChance>(std::nullopt, QList<int>{}, seed),
                             .sound = std::move(sound) });
        form->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(form.get());
    }
};

} // namespace

class TestMonkey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPixmapCache::setCacheLimit(1024); // as the program's entry does
    }

    void shortSeededRun()
    {
        // Some seconds of the game in each of the four modes, one window throughout.
        VirtualClock virtualClock(VirtualClock::Pace::FreeRunning);
        SoundLog sounds;
        World world(20240611, sounds.sink());
        quint64 events = 0;
        int records = 0;
        for (int mode = 0; mode < 4; ++mode) {
            Monkey monkey(world.form.get(), 20240611 + mode, 10000, kMissAndShiftMs, mode, world.scorePath());
            const Report r = monkey.run(kShortRunMs, false);
            const QString text = describe(r);
            qInfo().noquote() << text;
            QVERIFY2(r.faults.empty(), qPrintable(text));
            QVERIFY2(r.finished[size_t(mode)] > 0, qPrintable(text));
            records += r.recordsEntered;
            events += r.events;
        }
        QVERIFY(events >= 10000);
        QVERIFY(records > 0);
        QVERIFY(sounds.texts().contains(QStringLiteral("TADA sync")));
        QVERIFY(sounds.texts().contains(QStringLiteral("FAIL async")));
    }
};

// The offscreen platform says at every popup menu that it cannot raise it or grab the keyboard;
// in a long run those lines would bury the progress.
void quietPlatform(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
}

int main(int argc, char *argv[])
{
    // ./dev monkey: tst_monkey --minutes M --seed S
    if (argc >= 2 && qstrcmp(argv[1], "--minutes") == 0) {
        const double minutes = argc >= 3 ? std::atof(argv[2]) : 1.0;
        const quint32 seed = argc >= 5 && qstrcmp(argv[3], "--seed") == 0
                                 ? quint32(std::strtoul(argv[4], nullptr, 10))
                                 : quint32(std::random_device{}());
        qInstallMessageHandler(quietPlatform);
        static char name[] = "tst_monkey";
        int qtArgc = 1;
        char *qtArgv[] = { name, nullptr };
        QApplication app(qtArgc, qtArgv);
        // As the program's entry does.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPixmapCache::setCacheLimit(1024);
        pex::endOnQuitSignals();
        std::printf("monkey: %.1f minutes, seed %u, resident %ld KiB before the window\n", minutes, seed,
                    residentKiB());
        std::fflush(stdout);
        World world;
        Monkey monkey(world.form.get(), seed, 40000, kInputOffLimitMs, -1, world.scorePath());
        const Report r = monkey.run(qint64(minutes * 60000), true);
        std::printf("%s\n", qPrintable(describe(r)));
        // What a run of ten minutes or more must show: every mode played to its end, every window
        // opened, a result entered, the warm point reached, and after it no more than 1 MiB more
        // heap in use (exact under AddressSanitizer, where ./dev monkey runs).
        QStringList missing;
        if (minutes >= 10) {
            for (size_t m = 0; m < 4; ++m)
                if (r.finished[m] == 0)
                    missing
                        << QStringLiteral("no game finished in the mode %1").arg(QLatin1String(ModeNames[m]));
            if (r.windows.size() < 4)
                missing << QStringLiteral("not every window opened");
            if (r.recordsEntered == 0)
                missing << QStringLiteral("no record entered");
            if (r.warmAtMs < 0)
                missing << QStringLiteral("the warm point was not reached");
        }
        if (r.warmAtMs >= 0 && r.heapEndKiB - r.heapWarmKiB > 1024)
            missing << QStringLiteral("the heap grew by %1 KiB after the warm point")
                           .arg(r.heapEndKiB - r.heapWarmKiB);
        for (const QString &m : missing)
            std::printf("monkey: FAILED: %s\n", qPrintable(m));
        world.form.reset();
        pex::shutdownSound();
        return r.faults.empty() && missing.isEmpty() ? 0 : 1;
    }
    QApplication app(argc, argv);
    TestMonkey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monkey.moc"
