// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The standard error box and the handler guard.
#include "platform/process/errors.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <new>

#include <sys/mman.h>

namespace pex
{

Error::Error(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar('.'))
        return message + QLatin1Char('.');
    return message;
}

namespace
{

// Where a line too wide for the box may break: after a folder's separator, a blank or a sign that
// ends a part of a name. Elsewhere only when none of these is near.
bool breaksAfter(QChar c)
{
    return c == QLatin1Char('/') || c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(':');
}

// One line of the message as lines of at most `width` pixels.
QStringList brokenLine(const QString &line, const QFontMetrics &metrics, int width)
{
    QStringList out;
    QString rest = line;
    while (metrics.horizontalAdvance(rest) > width) {
        // The longest start that fits, then back to a place where it may break, if one lies in
        // its last third (else the line breaks where it is full).
        qsizetype fits = 1;
        for (qsizetype n = 2; n <= rest.size() && metrics.horizontalAdvance(rest.left(n)) <= width; ++n)
            fits = n;
        qsizetype cut = fits;
        for (qsizetype i = fits; i > fits * 2 / 3; --i)
            if (breaksAfter(rest.at(i - 1))) {
                cut = i;
                break;
            }
        out << rest.left(cut);
        rest = rest.mid(cut);
    }
    out << rest;
    return out;
}

} // namespace

QString fittedErrorText(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n')))
        out << brokenLine(line, metrics, std::max(width, metrics.averageCharWidth() * 8));
    // Too many for the screen: the first and the last ones, which say what failed and name the
    // file, and an ellipsis for those between.
    lines = std::max(lines, 3);
    if (out.size() > lines) {
        const qsizetype head = (lines - 1) / 2, tail = lines - 1 - head;
        out = out.mid(0, head) + QStringList{ QStringLiteral("\u2026") } + out.mid(out.size() - tail);
    }
    return out.join(QLatin1Char('\n'));
}

void showErrorBox(const QString &message)
{
    const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QWidget *parent = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, caption, QString(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    // A plain text breaks only at blanks, so a long path would run off the right edge of the box and
    // of the screen: lines are broken to fit the widest box the message box makes on this screen,
    // less its icon and margins, and lines that would not fit the screen's height are left out. The
    // box is then made at least as wide as its widest line: left to itself it makes its text as
    // narrow as half the screen, and a path that cannot break at a blank is cut at that edge.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    const int widest = area.width() <= 1024 ? area.width() : std::min(area.width() - 480, 1000);
    const int icon = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics metrics = label ? label->fontMetrics() : box.fontMetrics();
    const int lines = (area.height() - 160) / std::max(1, metrics.lineSpacing());
    const QString text = fittedErrorText(errorBoxText(message), metrics, widest - icon - 96, lines);
    box.setText(text);
    if (label) {
        int wide = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            wide = std::max(wide, metrics.horizontalAdvance(line));
        label->setMinimumWidth(wide + 2 * label->margin() + 1);
    }
    box.exec();
}

namespace
{

// Address space held back for the error box. Out of memory (a limit on the program's address space
// or data, as `prlimit --as` or `ulimit -v` sets), the box could not be made and shown: what is held
// back is given up for it, and held again once the box has closed. Only reserved, never touched, it
// takes no memory. The box took less than 1 MiB under X and offscreen (tests/tst_errors.cpp shows
// it in a process left 256 KiB of address space); a long text or a large screen takes more.
constexpr size_t kReserve = 4 << 20;

void *hold()
{
    void *at =
        mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return at == MAP_FAILED ? nullptr : at;
}

void *held = hold();

// Shows the box whatever memory is left; where even that does not do, the message goes to the
// standard error stream.
void showAtAnyCost(const QString &message)
{
    if (held)
        munmap(held, kReserve);
    held = nullptr;
    try {
        showErrorBox(message);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    held = hold();
}

} // namespace

bool guard(const std::function<void()> &fn)
{
    // The message is taken out of the exception before anything else runs: with no memory left,
    // making its text may itself fail.
    QString message = QStringLiteral("Out of memory");
    try {
        fn();
        return true;
    } catch (const Error &e) {
        message = e.text();
    } catch (const std::bad_alloc &) {
    } catch (const std::exception &e) {
        try {
            message = QString::fromLocal8Bit(e.what());
        } catch (const std::bad_alloc &) {
        }
    }
    showAtAnyCost(message);
    return false;
}

} // namespace pex
