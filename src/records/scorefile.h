// score.dat: the records of single-player games, 804 bytes of fixed little-endian layout.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#pragma pack(push, 1)
struct TScoreEntry {
    std::array<char, 12> Name{}; // Windows-1251, zero-padded; 12 characters have no terminator
    int32_t MissCount = 0;
};
struct TScoreSlot {
    std::array<TScoreEntry, 5> Places; // place 1 (the best) first
};
struct TScoreTable {
    std::array<TScoreSlot, 10> Slots; // slot 5 * difficulty + picture set
};
struct TScoreRecord {
    TScoreTable Table;
    int32_t Trailer = 0; // never interpreted, written back as loaded
};
#pragma pack(pop)
static_assert(sizeof(TScoreEntry) == 16 && sizeof(TScoreSlot) == 80 && sizeof(TScoreTable) == 800 &&
              sizeof(TScoreRecord) == 804);
