// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Errors of the program and the one place where they are shown.
//
// Handlers report failures by throwing pex::Error. Qt's own frames are not exception-safe,
// so no exception may unwind through them: every slot the program connects goes through
// guarded(), which catches at the handler's boundary and shows the standard error box.
// The handler's later steps do not run; what it changed before the throw stays changed.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <functional>
#include <stdexcept>

namespace pex
{

class Error : public std::runtime_error
{
public:
    explicit Error(const QString &text);
    QString text() const { return text_; }

private:
    QString text_;
};

// The text shown in the error box: a full stop is added when the last character sorts after
// it (letters and digits do), so "File not found" reads "File not found." and "Disk full!" stays.
QString errorBoxText(const QString &message);

// Shows the standard error box: caption the executable's name, stop icon, one OK button. The text is
// broken into lines that fit the screen (fittedErrorText()).
void showErrorBox(const QString &message);

// The text as the error box shows it: each line broken into lines of at most `width` pixels in that
// font (after a folder separator, a blank or a sign between parts of a name where one is near), and
// at most `lines` of them, the middle ones left out for an ellipsis where there are more.
QString fittedErrorText(const QString &text, const QFontMetrics &metrics, int width, int lines);

// Runs fn; an exception is caught here and shown in the error box, std::bad_alloc as
// "Out of memory" (the box is shown then too). Returns false when one was.
bool guard(const std::function<void()> &fn);

// Wraps fn so that calling the result runs it under guard(); use it for every connect().
// The signal's arguments are not passed on: the handlers take none.
template <typename F> auto guarded(F fn)
{
    return [fn = std::move(fn)]() { guard(fn); };
}

} // namespace pex
