// The one game state of the program.
#include "game/state.h"

#include "platform/controls.h"

#include <chrono>
#include <random>

int PlayerCount = 1;
int CurrentPlayer = 1;
PerPlayer Misses;
PerPlayer Hits;
int PairsLeft = 20;
std::array<int, 6> RowHead{};
int ShiftRow = 0;
bool AwaitingFirstPick = true;
bool InputEnabled = true;
int FirstTag = 0;
int FirstPosition = 0;
char SetLetter = 'A';
const std::array<int, 41> BaseTags = [] {
    std::array<int, 41> t{};
    for (int i = 1; i <= 40; ++i)
        t[i] = (i + 1) / 2;
    return t;
}();
std::array<int, 41> DealtTags{};
std::array<QPointer<pex::Image>, 41> Tiles;

namespace
{
std::mt19937 &generator()
{
    static std::mt19937 gen;
    return gen;
}
} // namespace

int RandomFrom1To(int n)
{
    return std::uniform_int_distribution<int>(1, n)(generator());
}

void ShuffleTags()
{
    DealtTags = BaseTags;
    generator().seed(unsigned(std::chrono::system_clock::now().time_since_epoch().count()));
    for (int i = 0; i < 267; ++i) {
        const int a = RandomFrom1To(40);
        const int b = RandomFrom1To(40);
        std::swap(DealtTags[a], DealtTags[b]);
    }
}

void ResetGameState()
{
    PlayerCount = 1;
    CurrentPlayer = 1;
    Misses = {};
    Hits = {};
    PairsLeft = 20;
    RowHead = {};
    ShiftRow = 0;
    AwaitingFirstPick = true;
    InputEnabled = true;
    FirstTag = 0;
    FirstPosition = 0;
    SetLetter = 'A';
    DealtTags = {};
    Tiles = {};
}
