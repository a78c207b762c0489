// The welcome text of the idle screen.
#include "ticker/welcometext.h"

QStringList WelcomeText()
{
    return { QStringLiteral("Pexilon") };
}
