// The welcome text of the idle screen.
#pragma once

#include <QStringList>

QStringList WelcomeText();
