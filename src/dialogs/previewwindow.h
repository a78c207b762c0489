// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The preview window: the twenty pictures of one picture set, each twice and beside its twin, in the
// board's geometry, so that the players can look at a set before they play it.
#pragma once

#include <QDialog>

#include <array>

namespace pex
{

class Image;

class PreviewWindow : public QDialog
{
    Q_OBJECT
public:
    // The set by its media letter ('A' to 'E'). Raises "Resource %s not found" for a picture that
    // cannot be loaded.
    explicit PreviewWindow(char setLetter, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // The picture of place 1 to 40, as the board numbers its places.
    Image *picture(int place) const { return pictures.at(size_t(place - 1)); }
    // Escape closes the window; arrows, Tab, Home and End go from picture to picture; any other key
    // does nothing.
    bool keyDown(int key);
    // Moves the reading, and the focus, to this picture (1 to 20); the mark shows from now on.
    void readPicture(int number);

    std::array<Image *, 40> pictures{};
    int reading = 1; // the picture (1 to 20) being read: its first twin has the keyboard focus
    // The mark round the picture being read shows only once the keyboard has moved it: a player
    // who only looks sees the pictures alone, nothing drawn over them.
    bool markShown = false;
};

} // namespace pex
