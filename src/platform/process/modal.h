// Windows other than the main one are created on demand, shown modally and destroyed again.
#pragma once

#include "platform/process/errors.h"

#include <QDialog>
#include <QPointer>
#include <memory>

namespace pex
{

// Places the window centred on the desktop when it is first shown (later shows, such as a restore
// after minimising, leave it where it is).
void centreOnScreen(QWidget *window);

// True once the program has been told to end: waits and modal windows then return at once,
// so that no handler still running can hold the program up.
bool terminating();

// Ends the program with exit code 0 from any state, also from inside a Pause or a modal window.
void terminate();

// Creates the window with make() (its creation errors are shown by the window itself), stores it
// in ref while it exists, shows it modally and destroys it, also when showing it raised.
template <typename W, typename Make> void showModalWindow(W *&ref, Make make)
{
    std::unique_ptr<W> window(make());
    ref = window.get();
    struct Reset {
        W *&r;
        ~Reset() { r = nullptr; }
    } reset{ ref };
    if (!terminating())
        guard([&] { window->exec(); });
}

} // namespace pex
