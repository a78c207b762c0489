// The one game state of the program, shared by the deal, the picks, the row shift, the game end,
// the records entry and the preview.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace pex
{
class Image;
}

// Players are numbered -1 (the first, or the single player) and +1 (the second).
// Index 0 exists only so that the player's number can be the index; it is never used.
struct PerPlayer {
    int &operator[](int player) { return v[player + 1]; }
    int operator[](int player) const { return v[player + 1]; }
    std::array<int, 3> v{};
};

extern int PlayerCount;
extern int CurrentPlayer;
extern PerPlayer Misses;
extern PerPlayer Hits;
extern int PairsLeft;
extern std::array<int, 6> RowHead; // indexed 1..5
extern int ShiftRow;
extern bool AwaitingFirstPick;
extern bool InputEnabled;
extern int FirstTag;
extern int FirstPosition;
extern char SetLetter;
extern const std::array<int, 41> BaseTags; // indexed 1..40: 1, 1, 2, 2, ..., 20, 20
extern std::array<int, 41> DealtTags;      // indexed 1..40
// Indexed 1..40. Guarded pointers: a tile released while a click handling still waits in a Pause
// reads as null there instead of dangling.
extern std::array<QPointer<pex::Image>, 41> Tiles;

// Deals: copies BaseTags into DealtTags and exchanges 267 random pairs of entries, the generator
// re-seeded from the clock first.
void ShuffleTags();

namespace pex
{

// A uniformly distributed integer from 1 to n, from the generator ShuffleTags re-seeds.
int randomFrom1To(int n);

// The row for the next row shift, 1 to 5, from the same generator.
int drawShiftRow();

// Test seams of the one generator, never called by the program. A test pins what chance decides:
// every deal seeds the generator with this number instead of the clock (none: the clock again);
void seedDealsForTests(std::optional<quint32> seed);
// every deal lays the pictures out as given instead of shuffling them: 40 picture numbers, position 1
// first, apart by spaces or line breaks ("1 1 2 2 ...", or five lines of eight as the board shows
// them). False, and nothing changed, unless it holds each of 1 to 20 exactly twice. Empty: shuffled.
bool fixDealForTests(const QString &layout);
// the next row shifts take these rows (1 to 5), one each, before drawing from the generator again.
void fixShiftRowsForTests(const QList<int> &rows);

// The board geometry: tiles stand 38 px apart (34 px and a 4 px gap); the left edge of column k
// (0..7) and the top edge of row r (0..4).
inline constexpr int TilePitch = 38;
constexpr int boardLeft(int column)
{
    return column * TilePitch + 20;
}
constexpr int boardTop(int row)
{
    return row * TilePitch + 20;
}

// The position that follows p within its row of eight, wrapping from the row's last to its first.
constexpr int nextInRow(int p)
{
    return p % 8 == 0 ? p - 7 : p + 1;
}

// Fills Tiles with forty picture controls of 34 × 34 pixels at their board places on parent, the one
// at position i named name followed by i. Each is made ready by prepare(tile, i) (its picture, tag and
// click) before it is given to parent and shown, so that it is first drawn with its picture loaded.
void createTiles(QWidget *parent, const QString &name,
                 const std::function<void(Image *tile, int position)> &prepare);
// Destroys the forty tiles, position 1 first, and empties Tiles.
void releaseTiles();

// Back to the values at program start (tests that run several programs in one process).
void resetGameState();

} // namespace pex
