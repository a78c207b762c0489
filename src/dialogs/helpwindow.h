// SPDX-FileCopyrightText: 2026 The Pexilon developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help window: the rules of the game under a two-toned title.
#pragma once

#include <QDialog>
#include <QSize>
#include <QStringList>

class QPlainTextEdit;

namespace pex
{

class TwoToneLabel;

class HelpWindow : public QDialog
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    // The rules as shown, line by line.
    static QStringList helpLines();

private:
    // On a screen too low for it: no higher than room, the rules scrolled.
    void fitInto(QSize room);
    // Escape closes the window, whatever has the focus; other keys go on to the text.
    bool keyDown(int key);

    TwoToneLabel *titleLabel;
    QPlainTextEdit *rulesText;
};

} // namespace pex
