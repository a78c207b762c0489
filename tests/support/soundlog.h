// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Hears the game's sounds in a test: a game given sink() plays every sound into this log instead of
// the device, with its name, its mode and the moment it started on the game's clock. A synchronous sound lets
// its own length pass on that clock with no event handled, as the real device blocks the GUI thread.
#pragma once

#include "platform/sound/sound.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct HeardSound {
    QString name;        // the resource name, as the game asked for it
    pex::PlayMode mode;  // Async or Sync
    qint64 at = 0;       // when it started, on pex::clock
    qint64 lengthMs = 0; // how long the wave lasts
    // "CLICK async", "TADA sync"
    QString text() const;
};

class SoundLog
{
public:
    SoundLog() = default;
    SoundLog(const SoundLog &) = delete;
    SoundLog &operator=(const SoundLog &) = delete;

    // For the game (GameInputs::sound); valid while this log lives.
    pex::SoundSink sink();

    const QList<HeardSound> &sounds() const { return sounds_; }
    // The sounds heard so far as "NAME mode" texts, oldest first.
    QStringList texts() const;
    void clear() { sounds_.clear(); }

    // Runs as each sound starts, before a synchronous one lets its time pass: what the player sees
    // and hears at that moment.
    std::function<void(const HeardSound &)> onPlay;

private:
    QList<HeardSound> sounds_;
};
