// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The authors window: who made the game, its name and version, and a small dancing skeleton.
#pragma once

#include <QByteArray>
#include <QDialog>

#include <optional>

class QPushButton;

namespace pex
{

class Animate;
class Label;

class AuthorsWindow : public QDialog
{
    Q_OBJECT
public:
    // Builds the window and starts the clip: the stored "SCELET", or the one given as bytes. A clip
    // that cannot be opened is reported in the error box ("Cannot open AVI") and the window is
    // shown without it.
    explicit AuthorsWindow(QWidget *parent = nullptr, std::optional<QByteArray> clipBytes = std::nullopt);

private:
    void startClip(const std::optional<QByteArray> &clipBytes);
    void describeForScreenReaders();
    // Escape closes the window, whatever has the focus; other keys go on to the button.
    bool keyDown(int key);

    Label *creditLabels[4]; // each contributor, by nickname and full name
    Label *roleLabels[4];   // what that contributor did, one role a line
    Label *productLabel;
    Label *versionLabel;
    QPushButton *closeButton;
    Animate *clip;
};

} // namespace pex
