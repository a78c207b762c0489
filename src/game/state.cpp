// The one game state of the program.
#include "game/state.h"

#include "platform/widgets/controls.h"

#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <deque>
#include <random>

// Holds the board, score and turn values as plain globals, together with the single random
// generator that deals and row shifts draw from. ShuffleTags fills DealtTags, createTiles puts the
// controls into Tiles, and releaseTiles destroys them. Values pinned for tests are consulted
// before chance; resetGameState neither clears them nor re-seeds the generator.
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
// Halving i + 1 gives neighbours the same tag: 1 and 2 get 1, 3 and 4 get 2, 39 and 40 get 20.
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

// What tests have pinned (see state.h); the program leaves all three empty.
std::optional<quint32> g_seed;
std::optional<std::array<int, 41>> g_layout;
std::deque<int> g_rows;
} // namespace

int pex::randomFrom1To(int n)
{
    return std::uniform_int_distribution<int>(1, n)(generator());
}

void ShuffleTags()
{
    DealtTags = BaseTags;
    // Seeded even when a layout is pinned, so that rows drawn after the deal still repeat under a
    // pinned seed.
    generator().seed(g_seed ? *g_seed
                            : unsigned(std::chrono::system_clock::now().time_since_epoch().count()));
    if (g_layout) {
        DealtTags = *g_layout;
        return;
    }
    // Swapping keeps two of each tag whatever is drawn; when a equals b the swap changes nothing.
    for (int i = 0; i < 267; ++i) {
        const int a = pex::randomFrom1To(40);
        const int b = pex::randomFrom1To(40);
        std::swap(DealtTags[a], DealtTags[b]);
    }
}

namespace pex
{

int drawShiftRow()
{
    if (!g_rows.empty()) {
        const int row = g_rows.front();
        g_rows.pop_front();
        return row;
    }
    return randomFrom1To(5);
}

void seedDealsForTests(std::optional<quint32> seed)
{
    g_seed = seed;
}

bool fixDealForTests(const QString &layout)
{
    const QStringList numbers = layout.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (numbers.isEmpty()) {
        g_layout.reset();
        return true;
    }
    if (numbers.size() != 40)
        return false;
    std::array<int, 41> tags{};
    std::array<int, 21> count{};
    for (int i = 1; i <= 40; ++i) {
        bool ok = false;
        tags[size_t(i)] = numbers[i - 1].toInt(&ok);
        // The range tests run before ++count, which would otherwise index outside the array. Forty
        // numbers from twenty values, none used more than twice, leave exactly two of each.
        if (!ok || tags[size_t(i)] < 1 || tags[size_t(i)] > 20 || ++count[size_t(tags[size_t(i)])] > 2)
            return false;
    }
    g_layout = tags;
    return true;
}

void fixShiftRowsForTests(const QList<int> &rows)
{
    g_rows.assign(rows.begin(), rows.end());
}

} // namespace pex

void pex::resetGameState()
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

namespace pex
{

void createTiles(QWidget *parent, const QString &name,
                 const std::function<void(Image *tile, int position)> &prepare)
{
    for (int i = 1; i <= 40; ++i) {
        auto *tile = new Image;
        Tiles[i] = tile;
        tile->setObjectName(name + QString::number(i));
        // Position 10 is column 1, row 1, which puts the tile at 58, 58.
        tile->setGeometry(boardLeft((i - 1) % 8), boardTop((i - 1) / 8), 34, 34);
        prepare(tile, i);
        // Parented last, so that it is first drawn with its picture already loaded.
        tile->setParent(parent);
        tile->show();
    }
}

void releaseTiles()
{
    for (int i = 1; i <= 40; ++i) {
        // A tile already destroyed with its parent reads as null here, and deleting null does
        // nothing.
        delete Tiles[i].data();
        Tiles[i] = nullptr;
    }
}

} // namespace pex
