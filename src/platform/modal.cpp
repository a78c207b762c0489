// Program end from any state.
#include "platform/modal.h"

#include <QApplication>

namespace pex
{

namespace
{
bool g_terminating = false;
}

bool terminating()
{
    return g_terminating;
}

void terminate()
{
    g_terminating = true;
    // exit() ends every running event loop, the nested ones of Pause and of modal windows too.
    QCoreApplication::exit(0);
}

} // namespace pex
