// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Program entry: the game's run (app/startup.h); exit code 0 in every case.
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return pex::runGame(argc, argv);
}
