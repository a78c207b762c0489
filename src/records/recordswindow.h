// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The records window: the five places of one difficulty and picture set, read from score.dat at
// every opening, with the row of a new entry blinking.
#pragma once

#include "records/scorefile.h"

#include <QDialog>
#include <QPointer>

#include <array>

namespace pex
{

class Label;
class Panel;
class Timer;
class RecordsWindow : public QDialog
{
    Q_OBJECT
public:
    // The table of this difficulty and picture set (0 to 4; another index shows the first set),
    // with the row of blinkPlace (1 to 5) blinking, or none for 0. Reads score.dat now; a failed
    // read is shown in the error box and leaves the window without rows.
    RecordsWindow(bool hardMode, int pictureSet, int blinkPlace, QWidget *parent = nullptr);

    // What a screen reader says when the window opens, after its title: which table, each place,
    // the new one.
    QString reading() const;

private:
    void readRows();
    void relateLabels();
    void blinkTick();
    void closeByClick();

    Label *headingLabel;
    Panel *tablePanel;
    Label *placeHeading, *nameHeading, *missesHeading;
    std::array<Label *, 5> placeLabels{};
    // The rows read from the file; empty when the read failed.
    std::array<QPointer<Label>, 5> nameLabels, missLabels;
    Timer *blinkTimer;

    const bool hardMode_;
    const int pictureSet_;
    const int blinkPlace_;
    TScoreTable shownTable{};
};

// Opens the records window modally over parent (none: a window of its own) and returns once it has
// closed and is gone.
void showRecords(QWidget *parent, bool hardMode, int pictureSet, int blinkPlace = 0);

} // namespace pex
