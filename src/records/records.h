// Record entry: a single player's result into the main window's copy of the records.
#pragma once

#include "records/scorefile.h"

// Copies a slot into Form1->Scores at the slot of the main window's current difficulty and picture
// set; only those 80 bytes change.
void StoreScores(const TScoreSlot &slot);
